/*
 * Turns 8-bit text into UTF-8 and makes it printable. TextToUtf8 keeps text that DecodeUtf8
 * accepts sequence by sequence, and otherwise maps every byte through Windows1252ToUtf8, whose
 * output AppendUtf8 builds, so the result always decodes. ShowableText relies on that: it decodes
 * the converted text again and escapes control code points.
 */
#include "formats/text_encoding.h"

#include <cstdint>

namespace orbicand {
namespace {

constexpr char32_t kReplacement = 0xFFFD;  // for the five bytes Windows-1252 leaves undefined

// Windows-1252's 0x80-0x9F.
constexpr char32_t kHighControls[32] = {
    0x20AC,       kReplacement, 0x201A, 0x0192, 0x201E, 0x2026,       0x2020, 0x2021,        // 80-87
    0x02C6,       0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,  // 88-8F
    kReplacement, 0x2018,       0x2019, 0x201C, 0x201D, 0x2022,       0x2013, 0x2014,        // 90-97
    0x02DC,       0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178,        // 98-9F
};

// Writes c as one to four UTF-8 bytes; for example 0xE9 gives 0xC3 0xA9. Callers here pass only
// code points up to U+FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the UTF-8 sequence at `i` and its code point, or 0 when the
// bytes there are not a well-formed sequence (overlong forms, surrogates and
// values above U+10FFFF are not).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  // Requires i < s.size(). A lead byte of 0x80-0xBF or 0xF8-0xFF fails at once, and code is
  // overwritten even when 0 is returned. Example: E2 82 AC gives code 2, then 0x82, then 0x20AC,
  // which is above the minimum 0x800, so the length is 3.
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // C0 80 decodes to 0, below its minimum of 0x80, so this overlong form is refused.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsControl(char32_t c) { return c < 32 || c == 127 || (c >= 0x80 && c <= 0x9F); }

}  // namespace

// Empty text is valid; one bad sequence anywhere makes the whole text invalid.
bool IsValidUtf8(std::string_view text) {
  char32_t code = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = DecodeUtf8(text, i, code);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    // Bytes outside 0x80-0x9F keep their value as the code point, so 0xA0-0xFF become two UTF-8
    // bytes and the reserve is only a lower bound.
    AppendUtf8(out, c >= 0x80 && c <= 0x9F ? kHighControls[c - 0x80] : char32_t{c});
  }
  return out;
}

std::string TextToUtf8(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

std::string ShowableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string utf8 = TextToUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  char32_t code = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // n is never 0 here, because utf8 is valid UTF-8.
    const std::size_t n = DecodeUtf8(utf8, i, code);
    if (IsControl(code)) {
      out += code < 0x80 ? "\\x" : "\\u00";
      out += kHex[(code >> 4) & 15];
      out += kHex[code & 15];
    } else {
      out.append(utf8, i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace orbicand
