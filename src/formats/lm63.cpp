/*
 * Turns LM-63 text into a Luminaire and writes a Luminaire back as LM-63-2019. ReadLm63 splits the
 * text into lines, takes an optional version line, then keyword and free-text lines up to TILT=.
 * Every later token goes into one list of numbers, which a NumberReader hands out in file order:
 * the tilt table, the 13 header numbers, the angles, then the candela table. The reader never
 * stops on bad input; each deviation becomes a warning, and the plausibility and 2019 checks run
 * after reading. Lm63TableProblem later recognises some of those warnings by their exact text. The
 * writer emits the version line, the keywords, TILT, and the numbers with the table divided by the
 * multiplier again.
 */
#include "formats/lm63.h"

#include "common/showable.h"
#include "formats/eulumdat.h"
#include "formats/written_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace orbicand {
namespace {

// The warnings that say why a file holds no whole table.
constexpr std::string_view kNoTilt = "no TILT= line: the file holds no photometric data";
// Lm63TableProblem matches kNotACount as a suffix and kTooFewNumbers as a prefix, because the
// warnings built from them carry more text around them; changing any of these four texts changes
// what it recognises.
constexpr std::string_view kNotACount = " is not a count";
constexpr std::string_view kTooFewNumbers = "the counts declare more numbers than the file holds";
constexpr std::string_view kTooLarge = "the candela values times the multiplier are too large for a number";

// A lone LF, a lone CR and a CR LF pair each end one line, so "a\r\nb\n" gives {"a", "b"} and
// "a\n\nb" gives {"a", "", "b"}; a final line ending adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      // Skipping the LF of a CR LF pair keeps it from ending a second, empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Text after the last line ending still forms a line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Only blanks and TABs are stripped; line endings are already gone after SplitLines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number as LM-63 writes it: optional sign, digits with one point, optional
// E exponent. The whole token must be the number.
std::optional<double> StrictNumber(std::string_view token) {
  // std::from_chars does not accept a leading '+', so it is dropped here; a token that is only "+"
  // is then empty and rejected.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The parse must use the whole token, so "12abc" or "1.5.2" is not a number.
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;  // "inf" and "nan" are words, not LM-63 numbers
  return value;
}

// A header field that should be a small whole number; anything else (huge,
// not a number) is 0, which the checks below then report.
int SmallInt(double x) {
  // The negated test also sends NaN to 0, and the bound keeps the cast inside int's range; other
  // values are truncated toward zero, so 2.7 becomes 2.
  if (!(x >= -1e9 && x <= 1e9)) return 0;
  return static_cast<int>(x);
}

// At most the first 40 characters are kept, with control characters in caret notation: TAB (9)
// becomes "^I" (9 + 64 = 'I'), and DEL becomes "^?".
std::string Shown(std::string_view token) {
  std::string s;
  for (const char ch : token.substr(0, 40)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) {
      s += "^";
      s += static_cast<char>(c == 127 ? '?' : c + 64);
    } else {
      s += ch;
    }
  }
  return s;
}

// The version line, if the file has one; returns the index of the next line.
std::size_t ReadVersionLine(const std::vector<std::string_view>& lines, Luminaire& f) {
  std::size_t next = 0;
  if (!lines.empty()) {
    const std::string_view first = Trim(lines[0]);
    if (first.rfind("IESNA", 0) == 0 || first.rfind("IES:", 0) == 0) {
      if (lines[0].front() == ' ' || lines[0].front() == '\t') f.warnings.push_back("blank before the version line");
      f.edition = std::string(first);
      next = 1;
    }
  }
  return next;
}

// Keyword lines and free text up to and including the TILT line; returns the
// index of the line after it.
std::size_t ReadHeaderLines(const std::vector<std::string_view>& lines, std::size_t i, Luminaire& f) {
  for (; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    // The TILT line ends the header; whatever follows "TILT=" (NONE, INCLUDE or a file name) is
    // kept trimmed.
    if (line.rfind("TILT=", 0) == 0) {
      f.hasTilt = true;
      f.tilt = std::string(Trim(line.substr(5)));
      return i + 1;
    }
    // A "[" line without "]" is not a keyword and ends up in otherLines, as do empty lines.
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos) {
        const std::string key(line.substr(1, close - 1));
        const std::string value(Trim(line.substr(close + 1)));
        // [MORE] appends to the previous keyword's value with a blank, which WriteKeywordLines
        // relies on when it splits long values at blanks; a [MORE] before any keyword is kept as a
        // keyword named MORE.
        if (key == "MORE" && !f.keywords.empty()) {
          f.keywords.back().second += " " + value;
        } else {
          f.keywords.emplace_back(key, value);
        }
        continue;
      }
    }
    f.otherLines.emplace_back(line);
  }
  // Without a TILT line the index returned is lines.size(), so SplitData sees no data and no
  // photometric numbers are read.
  f.warnings.emplace_back(kNoTilt);
  return i;
}

// The longest line the edition allows.
std::size_t MaxLineLength(const Luminaire& f) {
  // An edition naming 2002 or 2019 allows 256 characters; 1995, 1986 or no version line allows
  // 132.
  const bool modern = f.edition.find("2002") != std::string::npos || f.edition.find("2019") != std::string::npos;
  return modern ? 256 : 132;
}

void CheckLineLengths(const std::vector<std::string_view>& lines, Luminaire& f) {
  const std::size_t longest = MaxLineLength(f);
  // Every line is checked, data lines included, and reported 1-based.
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (lines[n].size() > longest)
      f.warnings.push_back("line " + std::to_string(n + 1) + " has " + std::to_string(lines[n].size()) +
                           " characters, more than the " + std::to_string(longest) + " the format allows");
}

// The data's tokens (blanks, TABs and commas separate them): the numbers, and
// the tokens that are not numbers, shown, with where the first one stood.
struct DataTokens {
  // numbersBeforeBad counts the numbers that came before the first non-number token;
  // ReportNotNumbers compares it with how many numbers were used, to tell junk inside the data
  // from junk after it.
  std::vector<double> numbers;
  std::vector<std::string> notNumbers;
  std::size_t numbersBeforeBad = 0;
};
DataTokens SplitData(const std::vector<std::string_view>& lines, std::size_t i) {
  DataTokens d;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
  for (; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    std::size_t p = 0;
    while (p < line.size()) {
      while (p < line.size() && separator(line[p])) ++p;
      std::size_t e = p;
      while (e < line.size() && !separator(line[e])) ++e;
      if (e > p) {
        const std::string_view token = line.substr(p, e - p);
        if (const auto v = StrictNumber(token)) {
          d.numbers.push_back(*v);
        } else {
          // Recorded only at the first bad token.
          if (d.notNumbers.empty()) d.numbersBeforeBad = d.numbers.size();
          d.notNumbers.push_back(Shown(token));
        }
      }
      p = e;
    }
  }
  return d;
}

// Takes the numbers in order; past the end it gives 0 and remembers that
// something was missing.
class NumberReader {
 public:
  // Keeps a reference, so the numbers vector must outlive the reader; in ReadLm63 both live in the
  // same scope.
  explicit NumberReader(const std::vector<double>& numbers) : numbers_(numbers) {}
  double Take() {
    // Past the end Take returns 0 and sets the flag, so reading carries on and leaves zeros;
    // whether the data was complete is decided once, at the end.
    if (next_ < numbers_.size()) return numbers_[next_++];
    missing_ = true;
    return 0;
  }
  void MarkMissing() { missing_ = true; }
  std::size_t Taken() const { return next_; }
  std::size_t Left() const { return numbers_.size() - std::min(next_, numbers_.size()); }
  bool Missing() const { return missing_; }

 private:
  const std::vector<double>& numbers_;
  std::size_t next_ = 0;
  bool missing_ = false;
};

void ReadTiltTable(NumberReader& in, Luminaire& f) {
  f.hasTiltTable = true;
  f.tiltTable.geometry = SmallInt(in.Take());
  const double n = in.Take();
  // Only a count in (0, 1e6) reads angles and factors, truncated (3.5 reads 3); zero, negative or
  // huge counts leave both lists empty.
  const std::size_t count = n > 0 && n < 1e6 ? static_cast<std::size_t>(n) : 0;
  for (std::size_t k = 0; k < count; ++k) f.tiltTable.angles.push_back(in.Take());
  for (std::size_t k = 0; k < count; ++k) f.tiltTable.factors.push_back(in.Take());
}

// The 13 header numbers, the angle lists and the candela table.
void ReadPhotometricData(NumberReader& in, std::size_t total, Luminaire& f) {
  // These 13 Take calls must stay in this order, the order the file lists the header numbers.
  f.lamps = in.Take();
  f.lumensPerLamp = in.Take();
  f.multiplier = in.Take();
  const double verticals = in.Take(), horizontals = in.Take();
  f.photometricType = SmallInt(in.Take());
  f.unitsType = SmallInt(in.Take());
  f.width = in.Take();
  f.length = in.Take();
  f.height = in.Take();
  f.ballastFactor = in.Take();
  f.futureUse = in.Take();
  f.inputWatts = in.Take();
  // What is left after the header: angles and table must come from these numbers.
  const std::size_t available = in.Left();
  auto count = [&](double x, const char* what) {
    // Negative and fractional counts warn and become 0.
    if (!(x >= 0) || x != std::floor(x)) {
      f.warnings.push_back(std::string("the number of ") + what + std::string(kNotACount));
      return 0;
    }
    // Never more than the file could hold: the rest would be missing anyway.
    return static_cast<int>(std::min({x, static_cast<double>(available) + 1, 1e9}));
  };
  f.verticalCount = count(verticals, "vertical angles");
  f.horizontalCount = count(horizontals, "horizontal angles");
  for (int k = 0; k < f.verticalCount; ++k) f.verticalAngles.push_back(in.Take());
  for (int k = 0; k < f.horizontalCount; ++k) f.horizontalAngles.push_back(in.Take());
  // Each count is at most available + 1, so the product fits; a table larger than everything left,
  // such as 10 × 10 with 50 numbers, is not allocated and is marked missing at once.
  const std::size_t table = static_cast<std::size_t>(f.verticalCount) * static_cast<std::size_t>(f.horizontalCount);
  if (table <= available) {
    f.candela.assign(static_cast<std::size_t>(f.horizontalCount),
                     std::vector<double>(static_cast<std::size_t>(f.verticalCount)));
    for (auto& plane : f.candela)
      for (double& v : plane) v = in.Take();
  } else {
    in.MarkMissing();
  }
  // The total includes the tilt table's numbers, since it counts everything after the TILT line.
  if (in.Missing()) {
    f.warnings.push_back(std::string(kTooFewNumbers) + " (" + std::to_string(total) + " numbers after the TILT line)");
  } else if (total > in.Taken()) {
    f.warnings.push_back(std::to_string(total - in.Taken()) + " numbers after the end of the candela table");
  }
  f.complete = !in.Missing();
}

// Only the first five bad tokens are listed; the first one's position alone decides whether they
// are called trailing or not numbers.
void ReportNotNumbers(const DataTokens& d, std::size_t declared, Luminaire& f) {
  if (d.notNumbers.empty()) return;
  std::string list;
  for (std::size_t k = 0; k < d.notNumbers.size() && k < 5; ++k) list += (k ? ", '" : "'") + d.notNumbers[k] + "'";
  if (d.notNumbers.size() > 5) list += ", ...";
  f.warnings.push_back(
      (d.numbersBeforeBad >= declared ? "trailing tokens after the data: " : "tokens that are not numbers: ") + list);
}

// Plausibility of what was read.
void CheckPlausibility(Luminaire& f) {
  const bool typeC = f.photometricType == 1;
  // Only checked when a TILT line was found, since otherwise the type was never read.
  if (f.hasTilt && f.photometricType != 1 && f.photometricType != 2 && f.photometricType != 3)
    f.warnings.push_back("photometric type " + std::to_string(f.photometricType) + " is not 1 (C), 2 (B) or 3 (A)");
  // Each list gets at most one order warning and one range warning; equal neighbours also count as
  // out of order.
  auto checkOrder = [&](const std::vector<double>& a, const char* what, double low, double high) {
    for (std::size_t k = 1; k < a.size(); ++k)
      if (!(a[k] > a[k - 1])) {
        f.warnings.push_back(std::string(what) + " angles are not in ascending order");
        break;
      }
    for (const double x : a)
      if (x < low || x > high) {
        f.warnings.push_back(std::string(what) + " angle " + std::to_string(x) + " is out of range");
        break;
      }
  };
  // Type C allows vertical 0..180 and horizontal 0..360; types B and A allow -90..90 for both.
  checkOrder(f.verticalAngles, "vertical", typeC ? 0 : -90, typeC ? 180 : 90);
  checkOrder(f.horizontalAngles, "horizontal", typeC ? 0 : -90, typeC ? 360 : 90);
  // Counted before ApplyMultiplier runs, on the values as the file holds them.
  std::size_t negatives = 0;
  for (const auto& plane : f.candela)
    for (const double v : plane) negatives += v < 0;
  if (negatives) f.warnings.push_back(std::to_string(negatives) + " negative candela values");
  if (f.hasTilt && f.multiplier <= 0) f.warnings.push_back("the candela multiplier is not positive");
  if (f.hasTilt && f.lumensPerLamp < 0 && f.lumensPerLamp != -1)
    f.warnings.push_back("lumens per lamp is negative but not -1 (absolute photometry)");
}

}  // namespace

namespace {

// LM-63-2019's file generation types.
struct GenerationType {
  double value;
  const char* name;
};
// The values differ by at least 1e-5, so FileGenerationTypeName's 5e-7 tolerance matches at most
// one of them.
constexpr GenerationType kGenerationTypes[] = {
    {kUndefinedGeneration, "undefined"},
    {1.00010, "computer simulation"},
    {1.00000, "test at an unaccredited lab"},
    {1.00100, "test at an unaccredited lab, lumen scaled"},
    {1.01000, "test at an unaccredited lab, interpolated angle set"},
    {1.01100, "test at an unaccredited lab, interpolated angle set, lumen scaled"},
    {1.10000, "test at an accredited lab"},
    {1.10100, "test at an accredited lab, lumen scaled"},
    {1.11000, "test at an accredited lab, interpolated angle set"},
    {1.11100, "test at an accredited lab, interpolated angle set, lumen scaled"},
};

// What the 2019 edition asks beyond the earlier ones.
void Check2019(Luminaire& f) {
  if (!IsLm63Of2019(f)) return;
  // Only presence is checked; an empty value satisfies it.
  for (const char* required : {"TEST", "TESTLAB", "ISSUEDATE", "MANUFAC"})
    if (std::none_of(f.keywords.begin(), f.keywords.end(), [&](const auto& k) { return k.first == required; }))
      f.warnings.push_back(std::string("LM-63-2019 requires the keyword [") + required + "]");
  if (f.hasTilt && f.tilt != "NONE" && f.tilt != "INCLUDE")
    f.warnings.push_back("TILT=" + f.tilt + ": LM-63-2019 no longer allows a TILT file name");
  // Only a complete read has a meaningful futureUse; a short file would leave it 0 from
  // NumberReader.
  if (f.complete && !FileGenerationTypeName(f.futureUse))
    f.warnings.push_back("file generation type " + std::to_string(f.futureUse) + " is none of LM-63-2019's");
}

}  // namespace

namespace {

// The table in candela: the file's values times its multiplier. A product
// too large for a number leaves no table to compute from.
void ApplyMultiplier(Luminaire& f) {
  // Multiplies the table in place, so after this the model holds candela, not file values.
  bool finite = true;
  for (auto& plane : f.candela)
    for (double& v : plane) finite = std::isfinite(v *= f.multiplier) && finite;
  // An incomplete read already carries the warning that explains it, so overflow adds none.
  if (finite || !f.complete) return;
  f.complete = false;
  f.warnings.emplace_back(kTooLarge);
}

// The parts of a text joined by `separator`.
std::vector<std::string> Parts(const std::string& text, std::string_view separator) {
  // Empty text gives one empty part, and adjacent separators give empty parts; "a + b" split on "
  // + " gives {"a", "b"}.
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return parts;
    at = next + separator.size();
  }
}

// The lamp sets a file converted from EULUMDAT keeps in keywords of ours
// ("_LDT_LAMP_SET count flux watts"; types, colours and colour renderings
// joined in [LAMP], [_LDT_COLOUR], [_LDT_COLOUR_RENDERING]); none when one is
// malformed.
std::vector<LampSet> KeptLampSets(const Luminaire& f) {
  std::vector<LampSet> sets;
  for (const auto& [key, value] : f.keywords) {
    if (key != "_LDT_LAMP_SET") continue;
    // Split on single blanks, so "2  1000 40" yields four parts and is rejected.
    const std::vector<std::string> numbers = Parts(value, " ");
    // One malformed set discards all of them, and LampSetsOf falls back to the header.
    if (numbers.size() != 3) return {};
    const auto count = StrictNumber(numbers[0]), flux = StrictNumber(numbers[1]), watts = StrictNumber(numbers[2]);
    if (!count || !flux || !watts) return {};
    LampSet set;
    set.count = *count;
    set.flux = *flux;
    set.watts = *watts;
    sets.push_back(set);
  }
  const std::vector<std::string> types = Parts(KeywordValue(f, "LAMP"), " + ");
  const std::vector<std::string> colours = Parts(KeywordValue(f, "_LDT_COLOUR"), " | ");
  const std::vector<std::string> rendering = Parts(KeywordValue(f, "_LDT_COLOUR_RENDERING"), " | ");
  // Sets beyond the listed types, colours or renderings get empty texts.
  for (std::size_t k = 0; k < sets.size(); ++k) {
    sets[k].type = k < types.size() ? types[k] : "";
    sets[k].colour = k < colours.size() ? colours[k] : "";
    sets[k].colourRendering = k < rendering.size() ? rendering[k] : "";
  }
  return sets;
}

// The file's lamps: the sets it keeps, else one set as its header gives it
// (absolute photometry as a count of -1, its flux unknown here).
std::vector<LampSet> LampSetsOf(const Luminaire& f) {
  std::vector<LampSet> sets = KeptLampSets(f);
  if (!sets.empty()) return sets;
  const bool absolute = f.lumensPerLamp == -1;
  LampSet set;
  // Relative photometry gives flux as lamps × lumens per lamp: 2 lamps of 1500 lm give 3000 lm.
  set.count = absolute ? -1 : f.lamps;
  set.flux = absolute ? 0 : f.lamps * f.lumensPerLamp;
  set.type = KeywordValue(f, "LAMP");
  set.colour = KeywordValue(f, "_LDT_COLOUR");
  set.colourRendering = KeywordValue(f, "_LDT_COLOUR_RENDERING");
  set.watts = f.inputWatts;
  return {set};
}

// ---------------------------------------------------------------- writing

constexpr std::string_view kEdition2019 = "IES:LM-63-2019";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMaxWrittenLine = 256;
constexpr int kHeaderDigits = 10;
constexpr int kCandelaDigits = 7;

// The keywords LM-63-2019 requires come first when the file lacks them;
// values longer than a line go on [MORE] lines, split at a blank, which the
// reader puts back when it joins them.
void WriteKeywordLines(const std::vector<Keyword>& given, std::string& out) {
  std::vector<Keyword> keywords;
  // Missing required keywords come first, valued "not stated", before the luminaire's own.
  for (const std::string_view required : {"TEST", "TESTLAB", "ISSUEDATE", "MANUFAC"})
    if (!std::any_of(given.begin(), given.end(), [&](const auto& k) { return k.first == required; }))
      keywords.emplace_back(std::string(required), "not stated");
  keywords.insert(keywords.end(), given.begin(), given.end());
  for (const auto& [key, value] : keywords) {
    std::string head = "[" + OneLine(key) + "] ";
    std::string rest = OneLine(value);
    // Runs at least once, so an empty value still writes its "[KEY] " line.
    for (bool first = true; first || !rest.empty(); first = false) {
      const std::size_t room = kMaxWrittenLine - head.size();
      // Cuts at the last blank within the room left after the head: with "[LAMP] " (7 characters)
      // the room is 249, so a 300-character value with a blank at 240 writes 240 characters, then
      // "[MORE] " and the rest.
      std::size_t cut = rest.size() <= room ? rest.size() : rest.rfind(' ', room);
      // No blank to cut at, or only one at position 0, cuts hard at the room.
      if (cut == std::string::npos || cut == 0) cut = std::min(room, rest.size());
      out += head + rest.substr(0, cut) + std::string(kLineEnd);
      // The blank at the cut is dropped; the reader's [MORE] join puts one back.
      rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
      head = "[MORE] ";
    }
  }
}

// Numbers separated by blanks, lines kept within the longest allowed.
void WriteNumbers(const std::vector<double>& values, int digits, std::string& out) {
  std::string row;
  for (const double v : values) {
    const std::string n = WrittenNumber(v, digits);
    // Greedy packing: a number starts a new line only when it would push the current one past 256
    // characters.
    if (!row.empty() && row.size() + 1 + n.size() > kMaxWrittenLine) {
      out += row + std::string(kLineEnd);
      row.clear();
    }
    row += (row.empty() ? "" : " ") + n;
  }
  // An empty list still writes an empty line, which the reader skips as it holds no tokens.
  out += row + std::string(kLineEnd);
}

void WriteTilt(const Luminaire& l, std::string& out) {
  if (!l.hasTiltTable) {
    out += "TILT=NONE" + std::string(kLineEnd);
    return;
  }
  const TiltTable& t = l.tiltTable;
  out += "TILT=INCLUDE" + std::string(kLineEnd);
  // The count is the number of angles, so it always matches the angles line that follows.
  WriteNumbers({static_cast<double>(t.geometry), static_cast<double>(t.angles.size())}, kHeaderDigits, out);
  WriteNumbers(t.angles, kHeaderDigits, out);
  WriteNumbers(t.factors, kHeaderDigits, out);
}

// The header's 13 numbers, the angles, and the table as the multiplier
// wants it (a multiplier of 0 keeps nothing to divide: the table is written
// in candela, with a multiplier of 1).
void WritePhotometricData(const Luminaire& l, std::string& out) {
  // Dividing by 0 or by a non-finite multiplier would ruin the table, so the table is then written
  // in candela with a multiplier of 1.
  const bool divisible = l.multiplier != 0 && std::isfinite(l.multiplier);
  const double multiplier = divisible ? l.multiplier : 1;
  // The angle counts come from the vectors, not from verticalCount and horizontalCount.
  WriteNumbers({l.lamps, l.lumensPerLamp, multiplier, static_cast<double>(l.verticalAngles.size()),
                static_cast<double>(l.horizontalAngles.size()), static_cast<double>(l.photometricType),
                static_cast<double>(l.unitsType), l.width, l.length, l.height},
               kHeaderDigits, out);
  // Only an LM-63 source of an earlier edition has its future-use number replaced; other sources
  // write futureUse as it is.
  const bool earlierEdition = l.format == SourceFormat::kIes && !IsLm63Of2019(l);
  WriteNumbers({l.ballastFactor, earlierEdition ? kUndefinedGeneration : l.futureUse, l.inputWatts}, kHeaderDigits,
               out);
  WriteNumbers(l.verticalAngles, kHeaderDigits, out);
  WriteNumbers(l.horizontalAngles, kHeaderDigits, out);
  for (const auto& plane : l.candela) {
    std::vector<double> written = plane;
    // Undoes ApplyMultiplier: with a multiplier of 2, a file value of 50 is 100 in the model and
    // is written as 50 again.
    for (double& v : written) v /= multiplier;
    WriteNumbers(written, kCandelaDigits, out);
  }
}

}  // namespace

const char* FileGenerationTypeName(double value) {
  for (const GenerationType& t : kGenerationTypes)
    if (std::fabs(value - t.value) < 5e-7) return t.name;
  return nullptr;
}

// Each step below only adds warnings, so the returned luminaire always carries what could be read.
Luminaire ReadLm63(std::string_view text) {
  Luminaire f;
  f.format = SourceFormat::kIes;
  const std::vector<std::string_view> lines = SplitLines(text);
  const std::size_t headerStart = ReadVersionLine(lines, f);
  const std::size_t dataStart = ReadHeaderLines(lines, headerStart, f);
  CheckLineLengths(lines, f);

  const DataTokens data = SplitData(lines, dataStart);
  NumberReader in(data.numbers);
  // A TILT naming a file puts no tilt numbers in this file, so only INCLUDE reads a table.
  if (f.hasTilt && f.tilt == "INCLUDE") ReadTiltTable(in, f);
  // Without a TILT line no photometric data is read at all.
  if (f.hasTilt) ReadPhotometricData(in, data.numbers.size(), f);
  // Passing what was consumed lets junk after a full table be called trailing.
  ReportNotNumbers(data, in.Taken(), f);
  CheckPlausibility(f);
  Check2019(f);
  // Runs after the checks, so they see the file's own values, and before LampSetsOf.
  ApplyMultiplier(f);
  f.lampSets = LampSetsOf(f);
  return f;
}

std::string Lm63TableProblem(const Luminaire& l) {
  // A complete read can still have zero angles; that case gets the last message below.
  if (l.complete && !l.candela.empty() && !l.verticalAngles.empty()) return "";
  for (const std::string& w : l.warnings)
    if (w == kNoTilt || w.starts_with(kTooFewNumbers) || w.ends_with(kNotACount) || w == kTooLarge) return w;
  return "the counts declare no candela values";
}

std::vector<Keyword> Lm63Keywords(const Luminaire& l) {
  // Only an EULUMDAT source that carries its EULUMDAT fields is converted; otherwise the
  // luminaire's own keywords are written.
  if (l.format == SourceFormat::kEulumdat && l.eulumdat) return EulumdatAsLm63Keywords(l);
  return l.keywords;
}

std::string WriteLm63(const Luminaire& l) {
  // Always the 2019 version line, whatever edition the source had.
  std::string out = std::string(kEdition2019) + std::string(kLineEnd);
  WriteKeywordLines(Lm63Keywords(l), out);
  WriteTilt(l, out);
  WritePhotometricData(l, out);
  return out;
}

}  // namespace orbicand
