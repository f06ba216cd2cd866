#include "classic/token_stream.h"

#include <array>
#include <cstdint>
#include <limits>

namespace orbicand {
namespace {

constexpr std::string_view kTiltMark = "TILT=";
constexpr std::size_t kBlanksPerRun = 64;  // n separators leave ceil(n/64) blanks

bool IsSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// The value of a TILT line, blanks and TABs trimmed off both ends.
std::string_view TrimBlanksTabs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Removes `count` tokens from the front of a prepared stream, or every token
// there is when the stream holds fewer.
void DropTokens(TokenStream& stream, std::int64_t count) {
  std::size_t pos = 0;
  while (count > 0 && pos < stream.size()) {
    const std::size_t blank = stream.find(' ', pos);
    if (blank == std::string::npos) {
      pos = stream.size();
      break;
    }
    pos = blank + 1;
    --count;
  }
  // As any read does, this leaves the text after the last blank taken: after
  // a run of more than 64 separators that is the run's second blank, an
  // empty token.
  stream.erase(0, pos);
}

}  // namespace

TokenStream PrepareIesText(std::string_view fileText) {
  // The data begins after the line end (LF, or CR for CR-only files) that
  // follows the first upper-case "TILT="; without either, the whole text is used.
  std::size_t start = 0;
  bool tiltInclude = false;
  const std::size_t tilt = fileText.find(kTiltMark);
  if (tilt != std::string_view::npos) {
    const std::size_t lineEnd = fileText.find_first_of("\r\n", tilt);
    if (lineEnd != std::string_view::npos) start = lineEnd + 1;
    // The TILT value runs to the line end, or to the end of the text.
    const std::size_t valueBegin = tilt + kTiltMark.size();
    const std::size_t valueEnd = lineEnd == std::string_view::npos ? fileText.size() : lineEnd;
    tiltInclude = TrimBlanksTabs(fileText.substr(valueBegin, valueEnd - valueBegin)) == "INCLUDE";
  }
  const std::string_view body = fileText.substr(start);

  // One pass: every run of n separators (the appended final blank included)
  // becomes ceil(n/64) blanks; the blanks in front of the first token vanish.
  TokenStream out;
  out.reserve(body.size() + 1);
  std::size_t run = 0;
  auto flushRun = [&] {
    if (run > 0 && !out.empty()) out.append((run + kBlanksPerRun - 1) / kBlanksPerRun, ' ');
    run = 0;
  };
  for (const char ch : body) {
    if (IsSeparator(static_cast<unsigned char>(ch))) {
      ++run;
    } else {
      flushRun();
      out.push_back(ch);
    }
  }
  ++run;  // the appended blank
  flushRun();

  // A TILT=INCLUDE block (geometry, the number of tilt angles N, N angles and
  // N factors) is lamp tilt data, not photometry: it is taken off the front.
  if (tiltInclude) {
    TokenRead read = BeginRead(out);
    NextToken(read);
    const std::int32_t n = ToCount(ParseNumber(NextToken(read)));
    const std::int64_t angles = n > 0 ? n : 0;
    DropTokens(out, 2 + 2 * angles);
  }
  return out;
}

TokenRead BeginRead(const TokenStream& stream) { return TokenRead{stream, 0}; }

std::string_view NextToken(TokenRead& read) {
  const std::size_t blank = read.text.find(' ', read.next);
  if (blank == std::string_view::npos) {
    // Every token has been taken: this one is empty and the read starts over.
    read.next = 0;
    return {};
  }
  const std::string_view token = read.text.substr(read.next, blank - read.next);
  read.next = blank + 1;
  return token;
}

Extended NextNumber(TokenRead& read) { return ParseNumber(NextToken(read)); }

void EndRead(const TokenRead& read, TokenStream& stream) {
  // The read referred to `stream` itself, so its rest is a tail of it.
  stream.erase(0, read.next);
}

namespace {

// A based integer after "&": &H hex, &B binary, &O/&Q octal, anything else octal.
Extended ParseBasedInteger(std::string_view s, std::size_t i) {
  unsigned base = 8;
  if (i < s.size()) {
    switch (s[i]) {
      case 'H':
      case 'h':
        base = 16;
        ++i;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++i;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        base = 8;
        ++i;
        break;
      default: break;
    }
  }
  auto digitValue = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
    return 99;
  };
  std::uint64_t value = 0;
  bool overflow = false;
  bool any = false;
  bool leadingZero = false;
  while (i < s.size() && digitValue(s[i]) < base) {
    const unsigned d = digitValue(s[i]);
    if (!any) leadingZero = d == 0;
    any = true;
    if (value > (std::numeric_limits<std::uint64_t>::max() - d) / base) overflow = true;
    value = value * base + d;
    ++i;
  }
  if (!any || overflow) return 0;

  enum class Suffix { kNone, kPercent, kAmp, kAmpAmp, kQuestion };
  Suffix suffix = Suffix::kNone;
  if (i < s.size()) {
    if (s[i] == '%') {
      suffix = Suffix::kPercent;
    } else if (s[i] == '&') {
      suffix = (i + 1 < s.size() && s[i + 1] == '&') ? Suffix::kAmpAmp : Suffix::kAmp;
    } else if (s[i] == '?') {
      suffix = Suffix::kQuestion;
    }
  }

  constexpr std::uint64_t kBit63 = 1ull << 63;
  if (suffix == Suffix::kQuestion) return (value & kBit63) ? 0.0L : static_cast<Extended>(value);
  if (value & kBit63) return static_cast<Extended>(static_cast<std::int64_t>(value));
  if (!leadingZero) {
    if (value < (1ull << 16) && (value & 0x8000u) && suffix != Suffix::kAmp && suffix != Suffix::kAmpAmp)
      return static_cast<Extended>(static_cast<std::int64_t>(value) - 65536);
    if (value >= (1ull << 16) && value < (1ull << 32) && (value & 0x80000000u) && suffix != Suffix::kAmpAmp)
      return static_cast<Extended>(static_cast<std::int64_t>(value) - 4294967296LL);
  }
  return static_cast<Extended>(value);
}

}  // namespace

Extended ParseNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  if (i == s.size()) return 0;
  if (s[i] == '&') return ParseBasedInteger(s, i + 1);

  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  const Extended zero = negative ? -0.0L : 0.0L;

  // Mantissa: digits with at most one point.
  std::uint64_t m = 0;               // the first 18 significant digits
  std::int64_t significant = 0;      // n
  std::int64_t beforePoint = 0;      // significant digits before the point
  std::int64_t zerosAfterPoint = 0;  // zeros between the point and the first significant digit
  bool anyDigit = false;
  bool seenPoint = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    const unsigned d = static_cast<unsigned>(c - '0');
    if (significant == 0 && d == 0) {
      if (seenPoint) ++zerosAfterPoint;
      continue;
    }
    if (significant < 18) m = m * 10 + d;
    ++significant;
    if (!seenPoint) ++beforePoint;
  }
  if (!anyDigit) return zero;

  // Exponent after E, e, D or d; clamped as it is read.
  std::int64_t x = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      negativeExponent = s[i] == '-';
      ++i;
    }
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      x = std::min<std::int64_t>(9999, (10 * x + (s[i] - '0')) % 65536);
    if (negativeExponent) x = -x;
  }

  if (significant == 0) return zero;
  const std::int64_t p = beforePoint > 0 ? beforePoint : -zerosAfterPoint;
  const std::int64_t k = p + x;
  Extended value;
  if (k >= 4933) {
    value = 0x1p127L;
  } else if (k <= -4933) {
    value = 0;
  } else {
    const std::int64_t e = k - std::min<std::int64_t>(significant, 18);
    const auto mantissa = static_cast<Extended>(m);
    value = e >= 0 ? mantissa * PowerOfTen(static_cast<int>(e)) : mantissa / PowerOfTen(static_cast<int>(-e));
  }
  return negative ? -value : value;
}

}  // namespace orbicand
