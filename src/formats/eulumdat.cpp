#include "formats/eulumdat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace orbicand {
namespace {

constexpr int kHeaderLines = 26;
constexpr int kLinesPerLampSet = 6;
constexpr int kDirectRatios = 10;
constexpr int kMaxPlanes = 3600;       // a tenth of a degree all around
constexpr int kMaxGammaAngles = 1801;  // a tenth of a degree, nadir to zenith
constexpr int kMaxLampSets = 100;
constexpr std::size_t kMaxLdtText = 78;  // the longest text line EULUMDAT allows
constexpr std::size_t kMaxLm63Line = 256;

// ---------------------------------------------------------------- reading

struct Line {
  int number = 0;  // 1-based
  std::string text;
};

std::string Trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// The text's lines, a UTF-8 byte-order mark and CR before LF removed, blank
// lines at the end dropped.
std::vector<Line> SplitLines(std::string_view text, std::vector<std::string>& warnings) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({static_cast<int>(lines.size()) + 1, std::string(line)});
    start = end + 1;
  }
  int blank = 0;
  while (!lines.empty() && Trimmed(lines.back().text).empty()) {
    lines.pop_back();
    ++blank;
  }
  if (blank > 1) warnings.push_back(std::to_string(blank) + " blank lines at the end: ignored");
  return lines;
}

class LineReader {
 public:
  LineReader(const std::vector<Line>& lines, LdtFile& ldt) : lines_(lines), ldt_(ldt) {}

  bool AtEnd() const { return next_ >= lines_.size(); }
  std::size_t Left() const { return lines_.size() - next_; }
  int LineNumber() const { return next_ < lines_.size() ? lines_[next_].number : static_cast<int>(lines_.size()) + 1; }

  std::optional<std::string> Text(std::string_view what) {
    if (AtEnd()) return Fail(what, "the file ends");
    return lines_[next_++].text;
  }

  std::optional<double> Number(std::string_view what) {
    if (AtEnd()) return Fail<double>(what, "the file ends");
    const Line& line = lines_[next_++];
    std::string token = Trimmed(line.text);
    if (const std::size_t space = token.find_first_of(" \t"); space != std::string::npos) {
      ldt_.warnings.push_back("line " + std::to_string(line.number) + ": more than one value (" + std::string(what) +
                              "): the first is read");
      token.resize(space);
    }
    if (token.find(',') != std::string::npos && token.find('.') == std::string::npos) {
      std::replace(token.begin(), token.end(), ',', '.');
      ldt_.warnings.push_back("line " + std::to_string(line.number) + ": decimal comma read as a point");
    }
    const char* first = token.data();
    if (!token.empty() && token[0] == '+') ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, token.data() + token.size(), value);
    if (token.empty() || ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) {
      --next_;
      return Fail<double>(what, "expected a number, found \"" + line.text + "\"");
    }
    return value;
  }

  std::optional<int> Whole(std::string_view what, int lowest, int highest) {
    const int line = LineNumber();
    const std::optional<double> v = Number(what);
    if (!v) return std::nullopt;
    if (*v != std::floor(*v) || *v < lowest || *v > highest) {
      ldt_.error = "line " + std::to_string(line) + ": " + std::string(what) + " must be a whole number from " +
                   std::to_string(lowest) + " to " + std::to_string(highest);
      return std::nullopt;
    }
    return static_cast<int>(*v);
  }

  bool Numbers(std::size_t count, std::string_view what, std::vector<double>& out) {
    out.clear();
    for (std::size_t k = 0; k < count; ++k) {
      const std::optional<double> v = Number(what);
      if (!v) return false;
      out.push_back(*v);
    }
    return true;
  }

 private:
  template <typename T = std::string>
  std::optional<T> Fail(std::string_view what, const std::string& why) {
    if (ldt_.error.empty()) ldt_.error = "line " + std::to_string(LineNumber()) + ": " + std::string(what) + ": " + why;
    return std::nullopt;
  }

  const std::vector<Line>& lines_;
  LdtFile& ldt_;
  std::size_t next_ = 0;
};

bool ReadHeader(LineReader& in, LdtFile& f) {
  auto text = [&](std::string& field, std::string_view what) {
    if (const auto t = in.Text(what)) field = *t;
    return f.error.empty();
  };
  auto number = [&](double& field, std::string_view what) {
    if (const auto v = in.Number(what)) field = *v;
    return f.error.empty();
  };
  auto whole = [&](int& field, std::string_view what, int lowest, int highest) {
    if (const auto v = in.Whole(what, lowest, highest)) field = *v;
    return f.error.empty();
  };
  return text(f.company, "company") && whole(f.ityp, "type indicator Ityp", 0, 3) &&
         whole(f.isym, "symmetry indicator Isym", 0, 4) && whole(f.mc, "number of C planes Mc", 1, kMaxPlanes) &&
         number(f.dc, "C plane step Dc") && whole(f.ng, "number of gamma angles Ng", 1, kMaxGammaAngles) &&
         number(f.dg, "gamma step Dg") && text(f.reportNumber, "report number") &&
         text(f.luminaireName, "luminaire name") && text(f.luminaireNumber, "luminaire number") &&
         text(f.fileName, "file name") && text(f.dateUser, "date and user") &&
         number(f.luminaireLength, "luminaire length") && number(f.luminaireWidth, "luminaire width") &&
         number(f.luminaireHeight, "luminaire height") && number(f.areaLength, "luminous area length") &&
         number(f.areaWidth, "luminous area width") && number(f.areaHeightC0, "luminous area height C0") &&
         number(f.areaHeightC90, "luminous area height C90") && number(f.areaHeightC180, "luminous area height C180") &&
         number(f.areaHeightC270, "luminous area height C270") && number(f.dff, "downward flux fraction DFF") &&
         number(f.lorl, "light output ratio LORL") && number(f.conversionFactor, "conversion factor") &&
         number(f.tilt, "measurement tilt");
}

// One lamp set of `lines` lines (6, or fewer when the file lacks some: the
// missing ones are the last, taken as empty).
bool ReadLampSet(LineReader& in, LdtFile& f, int lines) {
  LdtLampSet set;
  const std::string_view names[] = {"lamp count", "lamp type", "lamp flux", "colour", "colour rendering", "wattage"};
  for (int k = 0; k < lines; ++k) {
    if (k == 0 || k == 2 || k == 5) {
      const auto v = in.Number(names[k]);
      if (!v) return false;
      (k == 0 ? set.count : k == 2 ? set.flux : set.watts) = *v;
    } else {
      const auto t = in.Text(names[k]);
      if (!t) return false;
      (k == 1 ? set.type : k == 3 ? set.colour : set.colourRendering) = *t;
    }
  }
  f.lampSets.push_back(set);
  return true;
}

// Whether the angle lists read as angle lists: C ascending within [0, 360),
// gamma ascending within [0, 180].
bool AnglesPlausible(const LdtFile& f) {
  auto ascending = [](const std::vector<double>& a) {
    return std::adjacent_find(a.begin(), a.end(), std::greater_equal<>()) == a.end();
  };
  auto within = [](const std::vector<double>& a, double low, double high) {
    return std::all_of(a.begin(), a.end(), [&](double x) { return x >= low && x <= high; });
  };
  return ascending(f.cAngles) && within(f.cAngles, 0, 360) && ascending(f.gammaAngles) && within(f.gammaAngles, 0, 180);
}

}  // namespace

int StoredPlanes(int isym, int mc) {
  switch (isym) {
    case 1: return 1;
    case 2:
    case 3: return mc / 2 + 1;
    case 4: return mc / 4 + 1;
    default: return mc;
  }
}

namespace {

// The file read with lamp sets of `setLines` lines each.
LdtFile ReadWith(const std::vector<Line>& lines, std::vector<std::string> warnings, int setLines) {
  LdtFile f;
  f.warnings = std::move(warnings);
  LineReader in(lines, f);
  if (!ReadHeader(in, f)) return f;
  if ((f.isym == 2 || f.isym == 3) && f.mc % 2 != 0) {
    f.error =
        "line 4: Isym " + std::to_string(f.isym) + " needs an even number of C planes, not " + std::to_string(f.mc);
    return f;
  }
  if (f.isym == 4 && f.mc % 4 != 0) {
    f.error = "line 4: Isym 4 needs a number of C planes divisible by 4, not " + std::to_string(f.mc);
    return f;
  }
  const std::optional<int> sets = in.Whole("number of lamp sets", 1, kMaxLampSets);
  if (!sets) return f;
  if (setLines < kLinesPerLampSet && *sets != 1) {
    f.error = "the lamp sets are short of lines";
    return f;
  }
  if (setLines < kLinesPerLampSet)
    f.warnings.push_back("lamp set 1 lacks " + std::to_string(kLinesPerLampSet - setLines) +
                         " line(s): the last fields are taken as empty");
  for (int k = 0; k < *sets; ++k)
    if (!ReadLampSet(in, f, setLines)) return f;
  if (!in.Numbers(kDirectRatios, "direct ratio", f.directRatios) ||
      !in.Numbers(static_cast<std::size_t>(f.mc), "C angle", f.cAngles) ||
      !in.Numbers(static_cast<std::size_t>(f.ng), "gamma angle", f.gammaAngles))
    return f;
  for (int p = 0, stored = StoredPlanes(f.isym, f.mc); p < stored; ++p) {
    std::vector<double> plane;
    if (!in.Numbers(static_cast<std::size_t>(f.ng), "intensity", plane)) return f;
    f.intensities.push_back(std::move(plane));
  }
  if (!in.AtEnd())
    f.warnings.push_back(std::to_string(in.Left()) + " line(s) after the intensities (from line " +
                         std::to_string(in.LineNumber()) + "): ignored");
  return f;
}

}  // namespace

LdtFile ReadLdt(std::string_view text) {
  std::vector<std::string> warnings;
  const std::vector<Line> lines = SplitLines(text, warnings);
  LdtFile f = ReadWith(lines, warnings, kLinesPerLampSet);
  if (f.error.empty() && AnglesPlausible(f)) return f;
  // A lamp set short of its last line or two, as some writers leave it: taken
  // only when the angle lists then fall into place.
  for (int lacking = 1; lacking <= 2; ++lacking) {
    LdtFile shorter = ReadWith(lines, warnings, kLinesPerLampSet - lacking);
    if (shorter.error.empty() && AnglesPlausible(shorter)) return shorter;
  }
  if (f.error.empty()) f.warnings.push_back("the angles do not ascend within 0..360 (C) and 0..180 (gamma)");
  return f;
}

bool LooksLikeLdt(std::string_view text) {
  // LM-63 files have a TILT= line; EULUMDAT files have numbers on lines 2 to 7.
  std::vector<std::string> ignored;
  const std::vector<Line> lines = SplitLines(text.substr(0, 4096), ignored);
  for (const Line& l : lines) {
    std::string upper = Trimmed(l.text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper.rfind("TILT", 0) == 0 && upper.find('=') != std::string::npos) return false;
  }
  if (lines.size() < 8) return false;
  for (int k = 1; k <= 6; ++k) {
    const std::string t = Trimmed(lines[static_cast<std::size_t>(k)].text);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || (end != t.data() + t.size() && t.find(',') == std::string::npos))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------- the mapping

namespace {

// One table: each text field of EULUMDAT and the LM-63 keyword that carries it.
// Keywords beginning with "_LDT" are ours (LM-63 allows user keywords that
// begin with "_"): they keep what LM-63 has no place for, so that a file
// converted to LM-63 and back loses nothing.
struct TextField {
  std::string LdtFile::*field;
  std::string_view keyword;
};
constexpr TextField kTextFields[] = {
    {&LdtFile::company, "MANUFAC"},         {&LdtFile::reportNumber, "TEST"},
    {&LdtFile::luminaireName, "LUMINAIRE"}, {&LdtFile::luminaireNumber, "LUMCAT"},
    {&LdtFile::fileName, "_LDT_FILENAME"},  {&LdtFile::dateUser, "ISSUEDATE"},
};
struct NumberField {
  double LdtFile::*field;
  std::string_view keyword;
};
constexpr NumberField kNumberFields[] = {
    {&LdtFile::luminaireLength, "_LDT_LUMINAIRE_LENGTH"},
    {&LdtFile::luminaireWidth, "_LDT_LUMINAIRE_WIDTH"},
    {&LdtFile::luminaireHeight, "_LDT_LUMINAIRE_HEIGHT"},
    {&LdtFile::areaHeightC90, "_LDT_AREA_HEIGHT_C90"},
    {&LdtFile::areaHeightC180, "_LDT_AREA_HEIGHT_C180"},
    {&LdtFile::areaHeightC270, "_LDT_AREA_HEIGHT_C270"},
    {&LdtFile::dff, "_LDT_DFF"},
    {&LdtFile::lorl, "_LDT_LORL"},
    {&LdtFile::tilt, "_LDT_TILT"},
};
// Luminous area length, width and C0 height (mm) are LM-63's luminous
// opening (metres); Ityp, the lamp sets' texts and the direct ratios are
// keywords of their own below.

std::string Figure(double v, int digits = 10) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

std::optional<double> ParseFigure(const std::string& s) {
  const std::string t = Trimmed(s);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The angles of the planes Isym stores, from the file's C angles.
std::vector<double> StoredAngles(const LdtFile& f) {
  const std::size_t stored = static_cast<std::size_t>(StoredPlanes(f.isym, f.mc));
  if (f.isym == 1) return {0.0};
  std::size_t first = 0;
  if (f.isym == 3) {  // C90..C270: from the plane at 90 degrees
    const auto at90 = std::find(f.cAngles.begin(), f.cAngles.end(), 90.0);
    first = at90 != f.cAngles.end() ? static_cast<std::size_t>(at90 - f.cAngles.begin()) : f.cAngles.size() / 4;
  }
  std::vector<double> angles;
  for (std::size_t k = 0; k < stored; ++k)
    angles.push_back(first + k < f.cAngles.size() ? f.cAngles[first + k] : f.cAngles.back());
  return angles;
}

double LampFlux(const LdtFile& f) {
  double flux = 0;
  for (const LdtLampSet& s : f.lampSets) flux += s.flux;
  return flux;
}

bool Absolute(const LdtFile& f) {
  return std::any_of(f.lampSets.begin(), f.lampSets.end(), [](const LdtLampSet& s) { return s.count < 0; });
}

}  // namespace

Lm63File LdtToLm63(const LdtFile& ldt) {
  Lm63File f;
  f.versionLine = "IES:LM-63-2019";
  f.maxLineLength = static_cast<int>(kMaxLm63Line);
  for (const TextField& t : kTextFields) f.keywords.emplace_back(std::string(t.keyword), ldt.*t.field);
  f.keywords.emplace_back("TESTLAB", "not stated");
  std::string lamps, colours, rendering, counts;
  for (const LdtLampSet& s : ldt.lampSets) {
    lamps += (lamps.empty() ? "" : " + ") + s.type;
    colours += (colours.empty() ? "" : " | ") + s.colour;
    rendering += (rendering.empty() ? "" : " | ") + s.colourRendering;
  }
  f.keywords.emplace_back("LAMP", lamps);
  f.keywords.emplace_back("_LDT_ITYP", std::to_string(ldt.ityp));
  f.keywords.emplace_back("_LDT_COLOUR", colours);
  f.keywords.emplace_back("_LDT_COLOUR_RENDERING", rendering);
  for (const NumberField& n : kNumberFields) f.keywords.emplace_back(std::string(n.keyword), Figure(ldt.*n.field));
  std::string ratios;
  for (const double r : ldt.directRatios) ratios += (ratios.empty() ? "" : " ") + Figure(r);
  f.keywords.emplace_back("_LDT_DIRECT_RATIOS", ratios);
  for (const LdtLampSet& s : ldt.lampSets)
    f.keywords.emplace_back("_LDT_LAMP_SET", Figure(s.count) + " " + Figure(s.flux) + " " + Figure(s.watts));

  f.hasTilt = true;
  f.tilt = "NONE";
  const double flux = LampFlux(ldt);
  const bool absolute = Absolute(ldt);
  double lampCount = 0, watts = 0;
  for (const LdtLampSet& s : ldt.lampSets) {
    lampCount += std::max(0.0, s.count);
    watts += s.watts;
  }
  f.lamps = absolute || lampCount <= 0 ? 1 : lampCount;
  f.lumensPerLamp = absolute ? -1 : flux / f.lamps;
  f.multiplier = ldt.conversionFactor;
  f.photometricType = 1;
  f.unitsType = 2;
  f.width = ldt.areaWidth / 1000;
  f.length = ldt.areaLength / 1000;
  f.height = ldt.areaHeightC0 / 1000;
  f.ballastFactor = 1;
  f.futureUse = 1.00001;  // file generation type: undefined
  f.inputWatts = watts;
  f.verticalAngles = ldt.gammaAngles;
  f.horizontalAngles = StoredAngles(ldt);
  for (const auto& plane : ldt.intensities) {
    std::vector<double> candela;
    for (const double v : plane) candela.push_back(v * flux / 1000);
    f.candela.push_back(std::move(candela));
  }
  // A full circle closes at 360 degrees, as LM-63 has it.
  if (ldt.isym == 0 && f.horizontalAngles.size() > 1 && f.horizontalAngles.front() == 0 &&
      f.horizontalAngles.back() < 360) {
    f.horizontalAngles.push_back(360);
    f.candela.push_back(f.candela.front());
  }
  f.verticalCount = static_cast<int>(f.verticalAngles.size());
  f.horizontalCount = static_cast<int>(f.horizontalAngles.size());
  f.complete = !f.candela.empty();
  f.warnings = ldt.warnings;
  return f;
}

// ---------------------------------------------------------------- LM-63 to LDT

namespace {

// Type C planes around the whole circle [0, 360), by the file's symmetry.
struct Circle {
  std::vector<double> angles;
  std::vector<std::vector<double>> values;
};

std::optional<Circle> WholeCircle(const Lm63File& f, std::string& error) {
  std::map<double, std::vector<double>> planes;
  for (std::size_t j = 0; j < f.horizontalAngles.size() && j < f.candela.size(); ++j)
    planes[f.horizontalAngles[j]] = f.candela[j];
  if (planes.empty()) {
    error = "no candela table";
    return std::nullopt;
  }
  const double first = planes.begin()->first, last = planes.rbegin()->first;
  std::map<double, std::vector<double>> circle;
  auto put = [&](double angle, const std::vector<double>& v) {
    angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    circle.emplace(angle, v);
  };
  if (planes.size() == 1) {
    put(0, planes.begin()->second);
  } else if (first == 0 && last == 90) {
    for (const auto& [a, v] : planes) {
      put(a, v);
      put(180 - a, v);
      put(180 + a, v);
      put(360 - a, v);
    }
  } else if (first == 0 && last == 180) {
    for (const auto& [a, v] : planes) {
      put(a, v);
      put(360 - a, v);
    }
  } else if (first == 90 && last == 270) {
    for (const auto& [a, v] : planes) {
      put(a, v);
      put(180 - a, v);
    }
  } else if (first == 0 && last == 360) {
    for (const auto& [a, v] : planes) put(a, v);
  } else {
    error = "its horizontal angles (" + Figure(first) + " to " + Figure(last) +
            ") cover neither the whole circle nor a symmetric part of it";
    return std::nullopt;
  }
  Circle c;
  for (const auto& [a, v] : circle) {
    c.angles.push_back(a);
    c.values.push_back(v);
  }
  return c;
}

// Whether the mirror image of every plane under `mirror` is a plane with the same values.
template <typename Mirror>
bool SymmetricUnder(const Circle& c, Mirror mirror) {
  for (std::size_t k = 0; k < c.angles.size(); ++k) {
    const double m = std::fmod(std::fmod(mirror(c.angles[k]), 360.0) + 360.0, 360.0);
    const auto at = std::find(c.angles.begin(), c.angles.end(), m);
    if (at == c.angles.end() || c.values[static_cast<std::size_t>(at - c.angles.begin())] != c.values[k]) return false;
  }
  return true;
}

bool Has(const Circle& c, double angle) { return std::find(c.angles.begin(), c.angles.end(), angle) != c.angles.end(); }

// The parts of a text joined by `separator`.
std::vector<std::string> Parts(const std::string& text, std::string_view separator) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return parts;
    at = next + separator.size();
  }
}

// The lamp sets an LM-63 file converted from EULUMDAT keeps in its keywords.
std::vector<LdtLampSet> KeptLampSets(const Lm63File& f) {
  std::vector<LdtLampSet> sets;
  for (const auto& [key, value] : f.keywords) {
    if (key != "_LDT_LAMP_SET") continue;
    const std::vector<std::string> numbers = Parts(value, " ");
    if (numbers.size() != 3) return {};
    LdtLampSet set;
    const auto count = ParseFigure(numbers[0]), flux = ParseFigure(numbers[1]), watts = ParseFigure(numbers[2]);
    if (!count || !flux || !watts) return {};
    set.count = *count;
    set.flux = *flux;
    set.watts = *watts;
    sets.push_back(set);
  }
  const std::vector<std::string> types = Parts(KeywordValue(f, "LAMP"), " + ");
  const std::vector<std::string> colours = Parts(KeywordValue(f, "_LDT_COLOUR"), " | ");
  const std::vector<std::string> rendering = Parts(KeywordValue(f, "_LDT_COLOUR_RENDERING"), " | ");
  for (std::size_t k = 0; k < sets.size(); ++k) {
    sets[k].type = k < types.size() ? types[k] : "";
    sets[k].colour = k < colours.size() ? colours[k] : "";
    sets[k].colourRendering = k < rendering.size() ? rendering[k] : "";
  }
  return sets;
}

// The symmetry that stores the fewest planes and reproduces every value.
int ChooseIsym(const Circle& c) {
  if (std::all_of(c.values.begin(), c.values.end(), [&](const auto& v) { return v == c.values.front(); })) return 1;
  const bool about0 = SymmetricUnder(c, [](double a) { return 360 - a; }) && Has(c, 0) && Has(c, 180);
  const bool about90 = SymmetricUnder(c, [](double a) { return 180 - a; }) && Has(c, 90) && Has(c, 270);
  if (about0 && about90) return 4;
  if (about0) return 2;
  if (about90) return 3;
  return 0;
}

}  // namespace

LdtFile Lm63ToLdt(const Lm63File& f, const LdtFigures& figures) {
  LdtFile ldt;
  if (f.photometricType != 1) {
    ldt.error = "only type C photometry has an EULUMDAT form (this file is type " +
                std::string(f.photometricType == 2 ? "B" : "A") + ")";
    return ldt;
  }
  if (!f.complete || f.candela.empty()) {
    ldt.error = "no complete candela table";
    return ldt;
  }
  const std::optional<Circle> circle = WholeCircle(f, ldt.error);
  if (!circle) return ldt;
  for (const TextField& t : kTextFields) ldt.*t.field = KeywordValue(f, t.keyword);
  for (const NumberField& n : kNumberFields)
    if (const auto v = ParseFigure(KeywordValue(f, n.keyword))) ldt.*n.field = *v;
  ldt.isym = ChooseIsym(*circle);
  const auto ityp = ParseFigure(KeywordValue(f, "_LDT_ITYP"));
  ldt.ityp = ityp && *ityp >= 0 && *ityp <= 3 ? static_cast<int>(*ityp) : (ldt.isym == 1 ? 1 : 3);
  ldt.mc = ldt.isym == 1 && circle->angles.size() == 1 ? 1 : static_cast<int>(circle->angles.size());
  ldt.cAngles = circle->angles;
  ldt.dc = ldt.mc > 1 ? circle->angles[1] - circle->angles[0] : 0;
  for (std::size_t k = 2; k < ldt.cAngles.size(); ++k)
    if (ldt.cAngles[k] - ldt.cAngles[k - 1] != ldt.dc) ldt.dc = 0;  // irregular
  ldt.gammaAngles = f.verticalAngles;
  ldt.ng = static_cast<int>(ldt.gammaAngles.size());
  ldt.dg = ldt.ng > 1 ? ldt.gammaAngles[1] - ldt.gammaAngles[0] : 0;
  for (std::size_t k = 2; k < ldt.gammaAngles.size(); ++k)
    if (ldt.gammaAngles[k] - ldt.gammaAngles[k - 1] != ldt.dg) ldt.dg = 0;
  ldt.areaLength = f.length * (f.unitsType == 1 ? 304.8 : 1000);
  ldt.areaWidth = f.width * (f.unitsType == 1 ? 304.8 : 1000);
  ldt.areaHeightC0 = f.height * (f.unitsType == 1 ? 304.8 : 1000);
  if (KeywordValue(f, "_LDT_AREA_HEIGHT_C90").empty())
    ldt.areaHeightC90 = ldt.areaHeightC180 = ldt.areaHeightC270 = ldt.areaHeightC0;
  ldt.conversionFactor = 1;

  // The lamp sets: those the file keeps from EULUMDAT, else one as the
  // file's lamps give it (absolute photometry as a count of -1).
  const bool absolute = f.lumensPerLamp == -1;
  ldt.lampSets = KeptLampSets(f);
  if (ldt.lampSets.empty()) {
    LdtLampSet set;
    set.count = absolute ? -1 : f.lamps;
    set.flux = absolute ? figures.flux : f.lamps * f.lumensPerLamp;  // absolute: the luminaire's flux
    set.type = KeywordValue(f, "LAMP");
    set.colour = KeywordValue(f, "_LDT_COLOUR");
    set.colourRendering = KeywordValue(f, "_LDT_COLOUR_RENDERING");
    set.watts = f.inputWatts;
    ldt.lampSets.push_back(set);
  }
  double lampFlux = 0;
  for (const LdtLampSet& set : ldt.lampSets) lampFlux += set.flux;
  std::vector<double> ratios;
  for (std::size_t at = 0;;) {  // the direct ratios the file keeps, else none known
    const std::string all = KeywordValue(f, "_LDT_DIRECT_RATIOS");
    if (at >= all.size()) break;
    const std::size_t space = std::min(all.find(' ', at), all.size());
    if (const auto v = ParseFigure(all.substr(at, space - at))) ratios.push_back(*v);
    at = space + 1;
  }
  ldt.directRatios = ratios.size() == kDirectRatios ? ratios : std::vector<double>(kDirectRatios, 0.0);

  // Stated in the file when it came from EULUMDAT, else what the intensities give.
  if (KeywordValue(f, "_LDT_LORL").empty()) ldt.lorl = lampFlux > 0 ? 100 * figures.flux / lampFlux : 100;
  if (KeywordValue(f, "_LDT_DFF").empty()) ldt.dff = figures.flux > 0 ? 100 * figures.downwardFlux / figures.flux : 0;

  // Intensities in cd/klm of the lamp flux.
  const double perKlm = lampFlux > 0 ? 1000 / lampFlux : 1;
  std::size_t first = 0, count = circle->angles.size();
  if (ldt.isym == 1) count = 1;
  if (ldt.isym == 2 || ldt.isym == 4) {
    const double lastAngle = ldt.isym == 2 ? 180 : 90;
    count = static_cast<std::size_t>(std::find(circle->angles.begin(), circle->angles.end(), lastAngle) -
                                     circle->angles.begin()) +
            1;
  }
  if (ldt.isym == 3) {
    first = static_cast<std::size_t>(std::find(circle->angles.begin(), circle->angles.end(), 90.0) -
                                     circle->angles.begin());
    count = static_cast<std::size_t>(std::find(circle->angles.begin(), circle->angles.end(), 270.0) -
                                     circle->angles.begin()) -
            first + 1;
  }
  for (std::size_t p = first; p < first + count; ++p) {
    std::vector<double> plane;
    for (const double v : circle->values[p]) plane.push_back(v * f.multiplier * perKlm);
    ldt.intensities.push_back(std::move(plane));
  }
  if (StoredPlanes(ldt.isym, ldt.mc) != static_cast<int>(ldt.intensities.size())) {
    ldt.isym = 0;  // a symmetric grid of uneven spacing: every plane stored
    ldt.intensities.clear();
    for (const auto& v : circle->values) {
      std::vector<double> plane;
      for (const double x : v) plane.push_back(x * f.multiplier * perKlm);
      ldt.intensities.push_back(std::move(plane));
    }
  }
  return ldt;
}

// ---------------------------------------------------------------- writing

namespace {

// Text for one line of a written file: line breaks and other control
// characters (a field read from a file may hold a bare CR) become blanks, so
// that a field never starts a line of its own.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) c = ' ';
  return out;
}

}  // namespace

std::string WriteLdt(const LdtFile& f) {
  std::string out;
  auto line = [&](const std::string& s) { out += OneLine(s.substr(0, kMaxLdtText)) + "\r\n"; };
  auto number = [&](double v) { out += Figure(v) + "\r\n"; };
  line(f.company);
  number(f.ityp);
  number(f.isym);
  number(f.mc);
  number(f.dc);
  number(f.ng);
  number(f.dg);
  for (const std::string* s : {&f.reportNumber, &f.luminaireName, &f.luminaireNumber, &f.fileName, &f.dateUser})
    line(*s);
  for (const double v :
       {f.luminaireLength, f.luminaireWidth, f.luminaireHeight, f.areaLength, f.areaWidth, f.areaHeightC0,
        f.areaHeightC90, f.areaHeightC180, f.areaHeightC270, f.dff, f.lorl, f.conversionFactor, f.tilt})
    number(v);
  number(static_cast<double>(f.lampSets.size()));
  for (const LdtLampSet& s : f.lampSets) {
    number(s.count);
    line(s.type);
    number(s.flux);
    line(s.colour);
    line(s.colourRendering);
    number(s.watts);
  }
  for (const double v : f.directRatios) number(v);
  for (const double v : f.cAngles) number(v);
  for (const double v : f.gammaAngles) number(v);
  for (const auto& plane : f.intensities)
    for (const double v : plane) out += Figure(v, 7) + "\r\n";
  return out;
}

std::string WriteLm63(const Lm63File& f) {
  std::string out = "IES:LM-63-2019\r\n";
  // The keywords LM-63-2019 requires come first when the file lacks them.
  std::vector<std::pair<std::string, std::string>> keywords;
  for (const std::string_view required : {"TEST", "TESTLAB", "ISSUEDATE", "MANUFAC"})
    if (!std::any_of(f.keywords.begin(), f.keywords.end(), [&](const auto& k) { return k.first == required; }))
      keywords.emplace_back(std::string(required), "not stated");
  keywords.insert(keywords.end(), f.keywords.begin(), f.keywords.end());
  // Keyword lines of at most 256 characters; longer values go on [MORE] lines.
  for (const auto& [key, value] : keywords) {
    std::string head = "[" + OneLine(key) + "] ";
    std::string rest = OneLine(value);
    for (bool first = true; first || !rest.empty(); first = false) {
      // Split at a blank, which the reader puts back when it joins the lines.
      const std::size_t room = kMaxLm63Line - head.size();
      std::size_t cut = rest.size() <= room ? rest.size() : rest.rfind(' ', room);
      if (cut == std::string::npos || cut == 0) cut = std::min(room, rest.size());
      out += head + rest.substr(0, cut) + "\r\n";
      rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
      head = "[MORE] ";
    }
  }
  // Numbers separated by spaces, lines kept under 256 characters.
  auto numbers = [&](const std::vector<double>& values, int digits) {
    std::string row;
    for (const double v : values) {
      const std::string n = Figure(v, digits);
      if (!row.empty() && row.size() + 1 + n.size() > kMaxLm63Line) {
        out += row + "\r\n";
        row.clear();
      }
      row += (row.empty() ? "" : " ") + n;
    }
    out += row + "\r\n";
  };
  if (f.hasTiltTable) {
    const Lm63TiltTable& t = f.tiltTable;
    out += "TILT=INCLUDE\r\n";
    numbers({static_cast<double>(t.geometry), static_cast<double>(t.angles.size())}, 10);
    numbers(t.angles, 10);
    numbers(t.factors, 10);
  } else {
    out += "TILT=NONE\r\n";
  }
  numbers({f.lamps, f.lumensPerLamp, f.multiplier, static_cast<double>(f.verticalAngles.size()),
           static_cast<double>(f.horizontalAngles.size()), static_cast<double>(f.photometricType),
           static_cast<double>(f.unitsType), f.width, f.length, f.height},
          10);
  numbers({f.ballastFactor, f.futureUse, f.inputWatts}, 10);
  numbers(f.verticalAngles, 10);
  numbers(f.horizontalAngles, 10);
  for (const auto& plane : f.candela) numbers(plane, 7);
  return out;
}

}  // namespace orbicand
