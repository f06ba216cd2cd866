// Names shown on a terminal: control bytes (below 32, and 127) are shown as
// \xNN, never sent raw, so that a crafted name cannot drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace orbicand {

inline std::string ShowableName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace orbicand
