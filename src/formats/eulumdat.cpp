/*
 * Reads EULUMDAT text into an LdtFile, turns that into a Luminaire with LM-63 fields and keywords,
 * builds an LdtFile back from a type C Luminaire, and writes an LdtFile as CRLF-terminated text.
 * Reading flows SplitLines → LineReader → ReadHeader, ReadLampSet and the angle and intensity
 * lists, with the first error kept in the LdtFile. ReadLdt repeats the read with shorter lamp sets
 * when the angles don't come out ascending. The kTextFields and kNumberFields member-pointer
 * tables are shared by the mapping in both directions, so each field goes to and from the same
 * keyword. LdtOfLuminaire runs its layout steps in a fixed order, because later steps read the
 * Isym, keywords and lamp sets set by earlier ones.
 */
#include "formats/eulumdat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "formats/lm63.h"
#include "formats/written_text.h"

namespace orbicand {
namespace {

// Lines in one full lamp set; ReadLdt also tries sets of this minus one and minus two.
constexpr int kLinesPerLampSet = 6;
// LayOutFigures replaces a keyword list of any other length with this many zeros.
constexpr int kDirectRatios = 10;
constexpr int kMaxPlanes = 3600;       // a tenth of a degree all around
constexpr int kMaxGammaAngles = 1801;  // a tenth of a degree, nadir to zenith
// Upper bound passed to Whole for the lamp set count.
constexpr int kMaxLampSets = 100;
constexpr std::size_t kMaxLdtText = 78;  // the longest text line EULUMDAT allows

// ---------------------------------------------------------------- reading

struct Line {
  // Counted before trailing blank lines are dropped, so messages name the line as it stands in the
  // text.
  int number = 0;  // 1-based
  std::string text;
};

// Strips spaces and tabs at both ends but CR only at the end; for example " 12\r" gives "12".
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
  // A final line with no newline is still kept; text ending in "\n" adds no empty line, so
  // "a\nb\n" gives two lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({static_cast<int>(lines.size()) + 1, std::string(line)});
    start = end + 1;
  }
  // A single trailing blank line is dropped without a warning; only two or more are reported.
  int blank = 0;
  while (!lines.empty() && Trimmed(lines.back().text).empty()) {
    lines.pop_back();
    ++blank;
  }
  if (blank > 1) warnings.push_back(std::to_string(blank) + " blank lines at the end: ignored");
  return lines;
}

// Cursor over the split lines that records warnings and errors in the LdtFile it was given. It
// holds both by reference, so they must outlive it.
class LineReader {
 public:
  LineReader(const std::vector<Line>& lines, LdtFile& ldt) : lines_(lines), ldt_(ldt) {}

  bool AtEnd() const { return next_ >= lines_.size(); }
  std::size_t Left() const { return lines_.size() - next_; }
  // Past the end it returns one more than the line count, for example 31 for 30 lines, so "the
  // file ends" messages name the line that is missing.
  int LineNumber() const { return next_ < lines_.size() ? lines_[next_].number : static_cast<int>(lines_.size()) + 1; }

  // Returns the raw line untrimmed and moves on to the next.
  std::optional<std::string> Text(std::string_view what) {
    if (AtEnd()) return Fail(what, "the file ends");
    return lines_[next_++].text;
  }

  // Reads the line's first token as a number, with a warning when more tokens follow. On failure
  // it steps back, so the error names the offending line.
  std::optional<double> Number(std::string_view what) {
    if (AtEnd()) return Fail<double>(what, "the file ends");
    const Line& line = lines_[next_++];
    std::string token = Trimmed(line.text);
    if (const std::size_t space = token.find_first_of(" \t"); space != std::string::npos) {
      ldt_.warnings.push_back("line " + std::to_string(line.number) + ": more than one value (" + std::string(what) +
                              "): the first is read");
      token.resize(space);
    }
    // The comma counts as a decimal point only when there is no point: "1,5" becomes 1.5, but
    // "1,234.5" is left as it is and then fails at the comma.
    if (token.find(',') != std::string::npos && token.find('.') == std::string::npos) {
      std::replace(token.begin(), token.end(), ',', '.');
      ldt_.warnings.push_back("line " + std::to_string(line.number) + ": decimal comma read as a point");
    }
    const char* first = token.data();
    // std::from_chars does not accept a leading plus sign.
    if (!token.empty() && token[0] == '+') ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, token.data() + token.size(), value);
    // The end check rejects trailing characters such as "12abc". The finiteness check rejects
    // "inf" and "nan", which from_chars accepts.
    if (token.empty() || ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) {
      --next_;
      return Fail<double>(what, "expected a number, found \"" + line.text + "\"");
    }
    return value;
  }

  // The line number is taken before Number advances. A number out of range writes its own error
  // straight into the file: 2.5 fails the whole-number test, and 5 fails the range 0 to 4.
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

  // Clears out first; on a failure it stops at once, and out keeps the values read so far.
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
  // Keeps only the first error, so later failures in the chain do not mask the cause.
  template <typename T = std::string>
  std::optional<T> Fail(std::string_view what, const std::string& why) {
    if (ldt_.error.empty()) ldt_.error = "line " + std::to_string(LineNumber()) + ": " + std::string(what) + ": " + why;
    return std::nullopt;
  }

  const std::vector<Line>& lines_;
  LdtFile& ldt_;
  std::size_t next_ = 0;
};

// Reads the 25 fixed header lines in file order. Each lambda returns whether the error is still
// empty, so the && chain stops at the first failure.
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
  // Fields are placed by position: 0, 2 and 5 are numbers, the rest text. When fewer lines are
  // read, the later fields keep the LdtLampSet defaults.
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
  // adjacent_find with >= finds any pair that does not strictly ascend, so {0, 15, 15} fails; an
  // empty list passes.
  auto ascending = [](const std::vector<double>& a) {
    return std::adjacent_find(a.begin(), a.end(), std::greater_equal<>()) == a.end();
  };
  // Both bounds are inclusive.
  auto within = [](const std::vector<double>& a, double low, double high) {
    return std::all_of(a.begin(), a.end(), [&](double x) { return x >= low && x <= high; });
  };
  return ascending(f.cAngles) && within(f.cAngles, 0, 360) && ascending(f.gammaAngles) && within(f.gammaAngles, 0, 180);
}

}  // namespace

// Planes stored for an Isym: with Mc 24, Isym 1 stores 1, Isym 2 and 3 store 13, Isym 4 stores 7,
// and any other value stores all 24.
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
  // Each call starts again from the same SplitLines warnings, so a rejected attempt leaves no
  // warnings behind.
  LdtFile f;
  f.warnings = std::move(warnings);
  LineReader in(lines, f);
  if (!ReadHeader(in, f)) return f;
  // These checks make StoredPlanes' Mc/2+1 and Mc/4+1 match exactly half and a quarter of the
  // circle.
  if ((f.isym == 2 || f.isym == 3) && f.mc % 2 != 0) {
    f.error =
        "line 4: Isym " + std::to_string(f.isym) + " needs an even number of C planes, not " + std::to_string(f.mc);
    return f;
  }
  if (f.isym == 4 && f.mc % 4 != 0) {
    f.error = "line 4: Isym 4 needs a number of C planes divisible by 4, not " + std::to_string(f.mc);
    return f;
  }
  // Read after the 25 header lines and before the lamp sets.
  const std::optional<int> sets = in.Whole("number of lamp sets", 1, kMaxLampSets);
  if (!sets) return f;
  // Short lamp sets are accepted only when there is a single set.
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
  // One list of Ng intensities for each plane the symmetry stores, in file order.
  for (int p = 0, stored = StoredPlanes(f.isym, f.mc); p < stored; ++p) {
    std::vector<double> plane;
    if (!in.Numbers(static_cast<std::size_t>(f.ng), "intensity", plane)) return f;
    f.intensities.push_back(std::move(plane));
  }
  // Extra lines after the last intensity are ignored with a warning, not treated as an error.
  if (!in.AtEnd())
    f.warnings.push_back(std::to_string(in.Left()) + " line(s) after the intensities (from line " +
                         std::to_string(in.LineNumber()) + "): ignored");
  return f;
}

}  // namespace

// The full six-line reading is returned when it has no error and its angles are plausible.
LdtFile ReadLdt(std::string_view text) {
  std::vector<std::string> warnings;
  const std::vector<Line> lines = SplitLines(text, warnings);
  LdtFile f = ReadWith(lines, warnings, kLinesPerLampSet);
  if (f.error.empty() && AnglesPlausible(f)) return f;
  // A lamp set short of its last line or two, as some writers leave it: taken
  // only when the angle lists then fall into place.
  for (int lacking = 1; lacking <= 2; ++lacking) {
    // Shortening a set moves every later line, so the direct ratios and angles come from other
    // lines. The angle test decides which reading fits.
    LdtFile shorter = ReadWith(lines, warnings, kLinesPerLampSet - lacking);
    if (shorter.error.empty() && AnglesPlausible(shorter)) return shorter;
  }
  // When no reading passes, the full reading is returned: with its error, or else with this
  // warning.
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
  // At least eight lines are needed, since lines[1] to lines[6] are read below.
  if (lines.size() < 8) return false;
  for (int k = 1; k <= 6; ++k) {
    const std::string t = Trimmed(lines[static_cast<std::size_t>(k)].text);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Trailing text passes only when the line has a comma, as in "7,5", where from_chars stops at
    // the comma; a leading "+" fails here.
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
  // Pointer to the EulumdatFields member that the keyword carries.
  std::string EulumdatFields::*field;
  std::string_view keyword;
};
// Keywords without "_" are also LM-63 keywords, and MapTexts copies only those.
constexpr TextField kTextFields[] = {
    {&EulumdatFields::company, "MANUFAC"},         {&EulumdatFields::reportNumber, "TEST"},
    {&EulumdatFields::luminaireName, "LUMINAIRE"}, {&EulumdatFields::luminaireNumber, "LUMCAT"},
    {&EulumdatFields::fileName, "_LDT_FILENAME"},  {&EulumdatFields::dateUser, "ISSUEDATE"},
};
struct NumberField {
  double EulumdatFields::*field;
  std::string_view keyword;
};
// Numeric fields with no LM-63 place, kept only as "_LDT" keywords.
constexpr NumberField kNumberFields[] = {
    {&EulumdatFields::luminaireLength, "_LDT_LUMINAIRE_LENGTH"},
    {&EulumdatFields::luminaireWidth, "_LDT_LUMINAIRE_WIDTH"},
    {&EulumdatFields::luminaireHeight, "_LDT_LUMINAIRE_HEIGHT"},
    {&EulumdatFields::areaHeightC90, "_LDT_AREA_HEIGHT_C90"},
    {&EulumdatFields::areaHeightC180, "_LDT_AREA_HEIGHT_C180"},
    {&EulumdatFields::areaHeightC270, "_LDT_AREA_HEIGHT_C270"},
    {&EulumdatFields::dff, "_LDT_DFF"},
    {&EulumdatFields::lorl, "_LDT_LORL"},
    {&EulumdatFields::tilt, "_LDT_TILT"},
};
// Luminous area length, width and C0 height (mm) are LM-63's luminous
// opening (metres); Ityp, the lamp sets' texts and the direct ratios are
// keywords of their own below.

constexpr double kMillimetresPerMetre = 1000;
// EULUMDAT intensities are per 1000 lamp lumens.
constexpr double kLumensPerKilolumen = 1000;
constexpr double kMillimetresPerFoot = 304.8;
// LM-63 units type values for feet and metres.
constexpr int kUnitsFeet = 1, kUnitsMetres = 2;
// Photometric type C; Unwritable names type 2 as B and any other non-C type as A.
constexpr int kTypeC = 1;

std::string Figure(double v) { return WrittenNumber(v); }

// Stricter than LineReader::Number: no decimal comma, no leading "+", no warnings. Empty text,
// trailing text or a non-finite value gives nullopt.
std::optional<double> ParseFigure(const std::string& s) {
  const std::string t = Trimmed(s);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The angles of the planes Isym stores, from the file's C angles.
std::vector<double> StoredAngles(const LdtFile& f) {
  // Isym 1 gives {0}. For Isym 3 the list starts at the 90-degree plane, or when there is none at
  // index size/4, e.g. 6 of 24. Indexes past the end repeat the last angle.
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

// Sums flux over all sets, whatever their count sign.
double LampFlux(const std::vector<LampSet>& sets) {
  double flux = 0;
  for (const LampSet& s : sets) flux += s.flux;
  return flux;
}

// A negative lamp count in any set marks the file as absolute photometry.
bool Absolute(const std::vector<LampSet>& sets) {
  return std::any_of(sets.begin(), sets.end(), [](const LampSet& s) { return s.count < 0; });
}

// The texts under LM-63's names, for titles and cards.
void MapTexts(const LdtFile& ldt, Luminaire& l) {
  // The lamp types join with " + ", for example "T5 + LED".
  for (const TextField& t : kTextFields)
    if (t.keyword.front() != '_') l.keywords.emplace_back(std::string(t.keyword), ldt.*t.field);
  std::string lamps;
  for (const LampSet& s : ldt.lampSets) lamps += (lamps.empty() ? "" : " + ") + s.type;
  l.keywords.emplace_back("LAMP", lamps);
}

// LM-63's header: the lamps as one count with a mean flux (absolute
// photometry as -1), the luminous area as the opening in metres.
void MapHeader(const LdtFile& ldt, Luminaire& l) {
  // Sets with negative counts add nothing to lampCount but do add their watts.
  const double flux = LampFlux(ldt.lampSets);
  const bool absolute = Absolute(ldt.lampSets);
  double lampCount = 0, watts = 0;
  for (const LampSet& s : ldt.lampSets) {
    lampCount += std::max(0.0, s.count);
    watts += s.watts;
  }
  l.hasTilt = true;
  l.tilt = "NONE";
  // Example: counts 2 and 1 with fluxes 3000 and 1500 give 4500 lm over 3 lamps, 1500 lm per lamp.
  // Absolute photometry or a zero count makes it 1 lamp.
  l.lamps = absolute || lampCount <= 0 ? 1 : lampCount;
  l.lumensPerLamp = absolute ? -1 : flux / l.lamps;
  l.multiplier = ldt.conversionFactor;
  l.photometricType = kTypeC;
  l.unitsType = kUnitsMetres;
  // Millimetres to metres: a 600 mm width becomes 0.6.
  l.width = ldt.areaWidth / kMillimetresPerMetre;
  l.length = ldt.areaLength / kMillimetresPerMetre;
  l.height = ldt.areaHeightC0 / kMillimetresPerMetre;
  l.ballastFactor = 1;
  l.futureUse = kUndefinedGeneration;
  l.inputWatts = watts;
}

bool AllFinite(const std::vector<std::vector<double>>& table) {
  for (const auto& plane : table)
    for (const double v : plane)
      if (!std::isfinite(v)) return false;
  return true;
}

// The stored planes in candela; a full circle closes at 360 degrees, as LM-63 has it.
void MapTable(const LdtFile& ldt, Luminaire& l) {
  // Candela = cd/klm × lamp flux / 1000 × conversion factor; for example 250 cd/klm at 4000 lm and
  // factor 1 gives 1000 cd.
  const double flux = LampFlux(ldt.lampSets);
  l.verticalAngles = ldt.gammaAngles;
  l.horizontalAngles = StoredAngles(ldt);
  for (const auto& plane : ldt.intensities) {
    std::vector<double> candela;
    for (const double v : plane) candela.push_back(v * flux / kLumensPerKilolumen * ldt.conversionFactor);
    l.candela.push_back(std::move(candela));
  }
  // A full-circle table starting at 0 and ending short of 360 gets a 360-degree plane copied from
  // the 0 plane.
  if (ldt.isym == 0 && l.horizontalAngles.size() > 1 && l.horizontalAngles.front() == 0 &&
      l.horizontalAngles.back() < 360) {
    l.horizontalAngles.push_back(360);
    l.candela.push_back(l.candela.front());
  }
  l.verticalCount = static_cast<int>(l.verticalAngles.size());
  l.horizontalCount = static_cast<int>(l.horizontalAngles.size());
  // Complete only when there is a table and every product stayed finite.
  l.complete = !l.candela.empty() && AllFinite(l.candela);
  if (!l.candela.empty() && !l.complete)
    l.warnings.push_back("the intensities times the lamp flux and the conversion factor are too large for a number");
}

}  // namespace

// Texts first, then header, then table; each step appends to or sets distinct Luminaire fields.
Luminaire LuminaireOfLdt(const LdtFile& ldt) {
  Luminaire l;
  l.format = SourceFormat::kEulumdat;
  l.edition = "EULUMDAT";
  MapTexts(ldt, l);
  MapHeader(ldt, l);
  MapTable(ldt, l);
  l.lampSets = ldt.lampSets;
  // Copies the EulumdatFields part of the LdtFile, which EulumdatAsLm63Keywords and AsRead later
  // read back.
  l.eulumdat = static_cast<const EulumdatFields&>(ldt);
  l.warnings = ldt.warnings;
  return l;
}

// Expects l.eulumdat to be set, since it is dereferenced. Unlike MapTexts, this writes every text
// field, the "_LDT" ones included.
std::vector<Keyword> EulumdatAsLm63Keywords(const Luminaire& l) {
  const EulumdatFields& e = *l.eulumdat;
  std::vector<Keyword> k;
  for (const TextField& t : kTextFields) k.emplace_back(std::string(t.keyword), e.*t.field);
  k.emplace_back("TESTLAB", "not stated");
  std::string lamps, colours, rendering;
  for (const LampSet& s : l.lampSets) {
    lamps += (lamps.empty() ? "" : " + ") + s.type;
    // Colours and colour renderings join with " | ", lamp types with " + ", one entry per set in
    // set order.
    colours += (colours.empty() ? "" : " | ") + s.colour;
    rendering += (rendering.empty() ? "" : " | ") + s.colourRendering;
  }
  k.emplace_back("LAMP", lamps);
  k.emplace_back("_LDT_ITYP", std::to_string(e.ityp));
  k.emplace_back("_LDT_COLOUR", colours);
  k.emplace_back("_LDT_COLOUR_RENDERING", rendering);
  for (const NumberField& n : kNumberFields) k.emplace_back(std::string(n.keyword), Figure(e.*n.field));
  std::string ratios;
  for (const double r : e.directRatios) ratios += (ratios.empty() ? "" : " ") + Figure(r);
  k.emplace_back("_LDT_DIRECT_RATIOS", ratios);
  for (const LampSet& s : l.lampSets)
    k.emplace_back("_LDT_LAMP_SET", Figure(s.count) + " " + Figure(s.flux) + " " + Figure(s.watts));
  return k;
}

// ---------------------------------------------------------------- luminaire to LDT

namespace {

// Type C planes around the whole circle [0, 360), by the luminaire's symmetry.
struct Circle {
  // Ascending, since they come from a std::map; values[k] belongs to angles[k].
  std::vector<double> angles;
  std::vector<std::vector<double>> values;
};

// Keys by angle, so a repeated angle keeps its last plane; pairs beyond the shorter of the angle
// and candela lists are ignored. The first and last angles pick how the stored part is mirrored
// around the circle.
std::optional<Circle> WholeCircle(const Luminaire& f, std::string& error) {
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
    // Folds any angle into [0, 360): 360 becomes 0 and -90 becomes 270. emplace keeps the first
    // plane put at an angle, so a 360 plane never replaces the one at 0.
    angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    circle.emplace(angle, v);
  };
  if (planes.size() == 1) {
    put(0, planes.begin()->second);
  } else if (first == 0 && last == 90) {
    // A quarter from 0 to 90 is mirrored into four: a plane at 30 is put at 30, 150, 210 and 330.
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
    // A half from 90 to 270 is mirrored about the 90 to 270 line: 180 goes to 0, and 270 goes to
    // -90, folded to 270.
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
    // The mirrored angle is folded into [0, 360) just as put does, so the search can match it
    // exactly.
    const double m = std::fmod(std::fmod(mirror(c.angles[k]), 360.0) + 360.0, 360.0);
    const auto at = std::find(c.angles.begin(), c.angles.end(), m);
    // Angles and values are compared with exact equality.
    if (at == c.angles.end() || c.values[static_cast<std::size_t>(at - c.angles.begin())] != c.values[k]) return false;
  }
  return true;
}

bool Has(const Circle& c, double angle) { return std::find(c.angles.begin(), c.angles.end(), angle) != c.angles.end(); }

// The symmetry that stores the fewest planes and reproduces every value.
int ChooseIsym(const Circle& c) {
  // Equal planes all around need only one stored plane.
  if (std::all_of(c.values.begin(), c.values.end(), [&](const auto& v) { return v == c.values.front(); })) return 1;
  // Symmetry about the 0 to 180 plane counts only when both 0 and 180 are planes, so
  // LayOutIntensities finds them; likewise 90 and 270 below.
  const bool about0 = SymmetricUnder(c, [](double a) { return 360 - a; }) && Has(c, 0) && Has(c, 180);
  const bool about90 = SymmetricUnder(c, [](double a) { return 180 - a; }) && Has(c, 90) && Has(c, 270);
  if (about0 && about90) return 4;
  if (about0) return 2;
  if (about90) return 3;
  return 0;
}

// Why a luminaire has no EULUMDAT form ("" when it has one).
std::string Unwritable(const Luminaire& f) {
  // Empty when the luminaire can be written; LdtOfLuminaire stops on any other text.
  if (f.photometricType != kTypeC)
    return "only type C photometry has an EULUMDAT form (this file is type " +
           std::string(f.photometricType == 2 ? "B" : "A") + ")";
  if (!f.complete || f.candela.empty()) return "no complete candela table";
  return "";
}

// The texts and numbers the luminaire's keywords keep (ours, from an
// EULUMDAT file converted to LM-63, and LM-63's own names).
void FieldsFromKeywords(const Luminaire& f, LdtFile& ldt) {
  // Text fields take whatever KeywordValue returns. Number fields change only when their keyword
  // parses, else they keep the LdtFile defaults.
  for (const TextField& t : kTextFields) ldt.*t.field = KeywordValue(f, t.keyword);
  for (const NumberField& n : kNumberFields)
    if (const auto v = ParseFigure(KeywordValue(f, n.keyword))) ldt.*n.field = *v;
  const auto ityp = ParseFigure(KeywordValue(f, "_LDT_ITYP"));
  // A kept Ityp of 0 to 3 is used, fractions truncated; otherwise Isym 1 gives 1 and any other
  // Isym 3, so Isym must be chosen first.
  ldt.ityp = ityp && *ityp >= 0 && *ityp <= 3 ? static_cast<int>(*ityp) : (ldt.isym == 1 ? 1 : 3);
}

// Mc, Dc, Ng and Dg of the circle and the gamma angles; a step of 0 when irregular.
void LayOutAngles(const Luminaire& f, const Circle& circle, LdtFile& ldt) {
  ldt.mc = ldt.isym == 1 && circle.angles.size() == 1 ? 1 : static_cast<int>(circle.angles.size());
  ldt.cAngles = circle.angles;
  // The first difference is kept only if every later step equals it: 0, 15, 30, 45 gives 15, while
  // 0, 10, 30 gives 0.
  ldt.dc = ldt.mc > 1 ? circle.angles[1] - circle.angles[0] : 0;
  for (std::size_t k = 2; k < ldt.cAngles.size(); ++k)
    if (ldt.cAngles[k] - ldt.cAngles[k - 1] != ldt.dc) ldt.dc = 0;
  ldt.gammaAngles = f.verticalAngles;
  ldt.ng = static_cast<int>(ldt.gammaAngles.size());
  ldt.dg = ldt.ng > 1 ? ldt.gammaAngles[1] - ldt.gammaAngles[0] : 0;
  for (std::size_t k = 2; k < ldt.gammaAngles.size(); ++k)
    if (ldt.gammaAngles[k] - ldt.gammaAngles[k - 1] != ldt.dg) ldt.dg = 0;
}

// The luminous opening in millimetres, the same height all around unless
// the keywords keep the other three.
void LayOutArea(const Luminaire& f, LdtFile& ldt) {
  // Any units type other than feet is taken as metres; 2 feet becomes 609.6 mm.
  const double perUnit = f.unitsType == kUnitsFeet ? kMillimetresPerFoot : kMillimetresPerMetre;
  ldt.areaLength = f.length * perUnit;
  ldt.areaWidth = f.width * perUnit;
  ldt.areaHeightC0 = f.height * perUnit;
  // When the keyword exists, FieldsFromKeywords has already set the three heights, so they are
  // left alone.
  if (KeywordValue(f, "_LDT_AREA_HEIGHT_C90").empty())
    ldt.areaHeightC90 = ldt.areaHeightC180 = ldt.areaHeightC270 = ldt.areaHeightC0;
  // Intensities are computed from candela straight, so no further factor applies.
  ldt.conversionFactor = 1;
}

// The luminaire's lamp sets; absolute photometry's one set, whose flux
// LM-63 does not state, takes the luminaire's flux.
void LayOutLamps(const Luminaire& f, const LdtFigures& figures, LdtFile& ldt) {
  // Only a single absolute set with zero flux takes the luminaire's flux.
  ldt.lampSets = f.lampSets;
  if (ldt.lampSets.size() == 1 && ldt.lampSets[0].count < 0 && ldt.lampSets[0].flux == 0)
    ldt.lampSets[0].flux = figures.flux;
}

// The direct ratios the keywords keep, else none known; LORL and DFF stated
// when the file came from EULUMDAT, else what the intensities give.
void LayOutFigures(const Luminaire& f, const LdtFigures& figures, LdtFile& ldt) {
  // Splits the keyword at spaces and skips pieces that don't parse; a list of other than ten
  // values gives zeros.
  std::vector<double> ratios;
  for (std::size_t at = 0;;) {
    const std::string all = KeywordValue(f, "_LDT_DIRECT_RATIOS");
    if (at >= all.size()) break;
    const std::size_t space = std::min(all.find(' ', at), all.size());
    if (const auto v = ParseFigure(all.substr(at, space - at))) ratios.push_back(*v);
    at = space + 1;
  }
  ldt.directRatios = ratios.size() == kDirectRatios ? ratios : std::vector<double>(kDirectRatios, 0.0);
  const double lampFlux = LampFlux(ldt.lampSets);
  // LORL is luminaire flux over lamp flux in percent: 3200 of 4000 lm gives 80. A lamp flux of
  // zero or less gives 100.
  if (KeywordValue(f, "_LDT_LORL").empty()) ldt.lorl = lampFlux > 0 ? 100 * figures.flux / lampFlux : 100;
  // DFF is the downward share of the luminaire flux in percent, and 0 when there is no flux.
  if (KeywordValue(f, "_LDT_DFF").empty()) ldt.dff = figures.flux > 0 ? 100 * figures.downwardFlux / figures.flux : 0;
}

// The intensities in cd/klm of the lamp flux, for the planes Isym stores
// (every plane when the grid is symmetric but unevenly spaced).
void LayOutIntensities(const Circle& circle, LdtFile& ldt) {
  // With 2000 lm of lamps the factor is 0.5, so 800 cd becomes 400 cd/klm; without lamp flux the
  // candela are stored unchanged.
  const double lampFlux = LampFlux(ldt.lampSets);
  const double perKlm = lampFlux > 0 ? kLumensPerKilolumen / lampFlux : 1;
  auto find = [&](double angle) {
    return static_cast<std::size_t>(std::find(circle.angles.begin(), circle.angles.end(), angle) -
                                    circle.angles.begin());
  };
  // Isym 2 keeps the planes 0 to 180, Isym 4 keeps 0 to 90, and Isym 3 keeps 90 to 270. ChooseIsym
  // only picks these when those planes exist.
  std::size_t first = 0, count = circle.angles.size();
  if (ldt.isym == 1) count = 1;
  if (ldt.isym == 2) count = find(180) + 1;
  if (ldt.isym == 4) count = find(90) + 1;
  if (ldt.isym == 3) {
    first = find(90);
    count = find(270) - first + 1;
  }
  auto store = [&](std::size_t from, std::size_t n) {
    ldt.intensities.clear();
    for (std::size_t p = from; p < from + n; ++p) {
      std::vector<double> plane;
      for (const double v : circle.values[p]) plane.push_back(v * perKlm);
      ldt.intensities.push_back(std::move(plane));
    }
  };
  store(first, count);
  // When the planes taken differ in number from what StoredPlanes expects for the Isym and Mc,
  // Isym 0 is used and every plane is stored.
  if (StoredPlanes(ldt.isym, ldt.mc) != static_cast<int>(ldt.intensities.size())) {
    ldt.isym = 0;
    store(0, circle.values.size());
  }
}

// An EULUMDAT luminaire: the file as it was read.
LdtFile AsRead(const Luminaire& l) {
  // The EULUMDAT fields kept at reading are copied over; lamp sets and gamma angles come from the
  // luminaire.
  LdtFile ldt;
  static_cast<EulumdatFields&>(ldt) = *l.eulumdat;
  ldt.lampSets = l.lampSets;
  ldt.gammaAngles = l.verticalAngles;
  return ldt;
}

}  // namespace

// A luminaire read from EULUMDAT goes back as read. Others need type C and a complete table, then
// go through the steps in order: Isym before FieldsFromKeywords, keywords before the area, lamps
// before figures and intensities.
LdtFile LdtOfLuminaire(const Luminaire& f, const LdtFigures& figures) {
  if (f.format == SourceFormat::kEulumdat && f.eulumdat) return AsRead(f);
  LdtFile ldt;
  ldt.error = Unwritable(f);
  if (!ldt.error.empty()) return ldt;
  const std::optional<Circle> circle = WholeCircle(f, ldt.error);
  if (!circle) return ldt;
  ldt.isym = ChooseIsym(*circle);
  FieldsFromKeywords(f, ldt);
  LayOutAngles(f, *circle, ldt);
  LayOutArea(f, ldt);
  LayOutLamps(f, figures, ldt);
  LayOutFigures(f, figures, ldt);
  LayOutIntensities(*circle, ldt);
  return ldt;
}

// ---------------------------------------------------------------- writing

std::string WriteLdt(const LdtFile& f) {
  std::string out;
  // Each text line is cut to 78 bytes and passed through OneLine; every line ends in CRLF.
  auto line = [&](const std::string& s) { out += OneLine(s.substr(0, kMaxLdtText)) + "\r\n"; };
  auto number = [&](double v) { out += Figure(v) + "\r\n"; };
  line(f.company);
  // The order mirrors ReadHeader, so ReadLdt reads the output field for field.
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
  // The lamp set count is the list's size, and each set's six lines follow in ReadLampSet's order.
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
  // As many angles and intensities are written as the lists hold, not Mc and Ng. Keeping them
  // consistent is up to the caller.
  for (const double v : f.cAngles) number(v);
  for (const double v : f.gammaAngles) number(v);
  for (const auto& plane : f.intensities)
    for (const double v : plane) out += WrittenNumber(v, 7) + "\r\n";
  return out;
}

}  // namespace orbicand
