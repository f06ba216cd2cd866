#include "formats/lm63.h"

#include "common/showable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace orbicand {
namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number as LM-63 writes it: optional sign, digits with one point, optional
// E exponent. The whole token must be the number.
std::optional<double> StrictNumber(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;  // "inf" and "nan" are words, not LM-63 numbers
  return value;
}

// A header field that should be a small whole number; anything else (huge,
// not a number) is 0, which the checks below then report.
int SmallInt(double x) {
  if (!(x >= -1e9 && x <= 1e9)) return 0;
  return static_cast<int>(x);
}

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
std::size_t ReadVersionLine(const std::vector<std::string_view>& lines, Lm63File& f) {
  std::size_t next = 0;
  if (!lines.empty()) {
    const std::string_view first = Trim(lines[0]);
    if (first.rfind("IESNA", 0) == 0 || first.rfind("IES:", 0) == 0) {
      if (lines[0].front() == ' ' || lines[0].front() == '\t') f.warnings.push_back("blank before the version line");
      f.versionLine = std::string(first);
      next = 1;
    }
  }
  const bool modern =
      f.versionLine.find("2002") != std::string::npos || f.versionLine.find("2019") != std::string::npos;
  f.maxLineLength = modern ? 256 : 132;
  return next;
}

// Keyword lines and free text up to and including the TILT line; returns the
// index of the line after it.
std::size_t ReadHeaderLines(const std::vector<std::string_view>& lines, std::size_t i, Lm63File& f) {
  for (; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.rfind("TILT=", 0) == 0) {
      f.hasTilt = true;
      f.tilt = std::string(Trim(line.substr(5)));
      return i + 1;
    }
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos) {
        const std::string key(line.substr(1, close - 1));
        const std::string value(Trim(line.substr(close + 1)));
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
  f.warnings.push_back("no TILT= line: the file holds no photometric data");
  return i;
}

void CheckLineLengths(const std::vector<std::string_view>& lines, Lm63File& f) {
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (lines[n].size() > static_cast<std::size_t>(f.maxLineLength))
      f.warnings.push_back("line " + std::to_string(n + 1) + " has " + std::to_string(lines[n].size()) +
                           " characters, more than the " + std::to_string(f.maxLineLength) + " the format allows");
}

// The data's tokens (blanks, TABs and commas separate them): the numbers, and
// the tokens that are not numbers, shown, with where the first one stood.
struct DataTokens {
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
  explicit NumberReader(const std::vector<double>& numbers) : numbers_(numbers) {}
  double Take() {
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

void ReadTiltTable(NumberReader& in, Lm63File& f) {
  f.hasTiltTable = true;
  f.tiltTable.geometry = SmallInt(in.Take());
  const double n = in.Take();
  const std::size_t count = n > 0 && n < 1e6 ? static_cast<std::size_t>(n) : 0;
  for (std::size_t k = 0; k < count; ++k) f.tiltTable.angles.push_back(in.Take());
  for (std::size_t k = 0; k < count; ++k) f.tiltTable.factors.push_back(in.Take());
}

// The 13 header numbers, the angle lists and the candela table.
void ReadPhotometricData(NumberReader& in, std::size_t total, Lm63File& f) {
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
  const std::size_t available = in.Left();
  auto count = [&](double x, const char* what) {
    if (!(x >= 0) || x != std::floor(x)) {
      f.warnings.push_back(std::string("the number of ") + what + " is not a count");
      return 0;
    }
    // Never more than the file could hold: the rest would be missing anyway.
    return static_cast<int>(std::min({x, static_cast<double>(available) + 1, 1e9}));
  };
  f.verticalCount = count(verticals, "vertical angles");
  f.horizontalCount = count(horizontals, "horizontal angles");
  for (int k = 0; k < f.verticalCount; ++k) f.verticalAngles.push_back(in.Take());
  for (int k = 0; k < f.horizontalCount; ++k) f.horizontalAngles.push_back(in.Take());
  const std::size_t table = static_cast<std::size_t>(f.verticalCount) * static_cast<std::size_t>(f.horizontalCount);
  if (table <= available) {
    f.candela.assign(static_cast<std::size_t>(f.horizontalCount),
                     std::vector<double>(static_cast<std::size_t>(f.verticalCount)));
    for (auto& plane : f.candela)
      for (double& v : plane) v = in.Take();
  } else {
    in.MarkMissing();
  }
  if (in.Missing()) {
    f.warnings.push_back("the counts declare more numbers than the file holds (" + std::to_string(total) +
                         " numbers after the TILT line)");
  } else if (total > in.Taken()) {
    f.warnings.push_back(std::to_string(total - in.Taken()) + " numbers after the end of the candela table");
  }
  f.complete = !in.Missing();
}

void ReportNotNumbers(const DataTokens& d, std::size_t declared, Lm63File& f) {
  if (d.notNumbers.empty()) return;
  std::string list;
  for (std::size_t k = 0; k < d.notNumbers.size() && k < 5; ++k) list += (k ? ", '" : "'") + d.notNumbers[k] + "'";
  if (d.notNumbers.size() > 5) list += ", ...";
  f.warnings.push_back(
      (d.numbersBeforeBad >= declared ? "trailing tokens after the data: " : "tokens that are not numbers: ") + list);
}

// Plausibility of what was read.
void CheckPlausibility(Lm63File& f) {
  const bool typeC = f.photometricType == 1;
  if (f.hasTilt && f.photometricType != 1 && f.photometricType != 2 && f.photometricType != 3)
    f.warnings.push_back("photometric type " + std::to_string(f.photometricType) + " is not 1 (C), 2 (B) or 3 (A)");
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
  checkOrder(f.verticalAngles, "vertical", typeC ? 0 : -90, typeC ? 180 : 90);
  checkOrder(f.horizontalAngles, "horizontal", typeC ? 0 : -90, typeC ? 360 : 90);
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
constexpr GenerationType kGenerationTypes[] = {
    {1.00001, "undefined"},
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
void Check2019(Lm63File& f) {
  if (!IsLm63Of2019(f)) return;
  for (const char* required : {"TEST", "TESTLAB", "ISSUEDATE", "MANUFAC"})
    if (std::none_of(f.keywords.begin(), f.keywords.end(), [&](const auto& k) { return k.first == required; }))
      f.warnings.push_back(std::string("LM-63-2019 requires the keyword [") + required + "]");
  if (f.hasTilt && f.tilt != "NONE" && f.tilt != "INCLUDE")
    f.warnings.push_back("TILT=" + f.tilt + ": LM-63-2019 no longer allows a TILT file name");
  if (f.complete && !FileGenerationTypeName(f.futureUse))
    f.warnings.push_back("file generation type " + std::to_string(f.futureUse) + " is none of LM-63-2019's");
}

}  // namespace

std::string KeywordValue(const Lm63File& file, std::string_view key) {
  for (const auto& [k, v] : file.keywords)
    if (k == key) return v;
  return "";
}

bool IsLm63Of2019(const Lm63File& file) { return file.versionLine.find("LM-63-2019") != std::string::npos; }

const char* FileGenerationTypeName(double value) {
  for (const GenerationType& t : kGenerationTypes)
    if (std::fabs(value - t.value) < 5e-7) return t.name;
  return nullptr;
}

Lm63File ReadLm63(std::string_view text) {
  Lm63File f;
  const std::vector<std::string_view> lines = SplitLines(text);
  const std::size_t headerStart = ReadVersionLine(lines, f);
  const std::size_t dataStart = ReadHeaderLines(lines, headerStart, f);
  CheckLineLengths(lines, f);

  const DataTokens data = SplitData(lines, dataStart);
  NumberReader in(data.numbers);
  if (f.hasTilt && f.tilt == "INCLUDE") ReadTiltTable(in, f);
  if (f.hasTilt) ReadPhotometricData(in, data.numbers.size(), f);
  ReportNotNumbers(data, in.Taken(), f);
  CheckPlausibility(f);
  Check2019(f);
  return f;
}

}  // namespace orbicand
