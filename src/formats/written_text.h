// What the writers of text formats share: a field on one line, and numbers.
#pragma once

#include <string>
#include <string_view>

#include "common/number_text.h"

namespace orbicand {

// Text for one line of a written file: line breaks and other control
// characters (a field read from a file may hold a bare CR) become blanks, so
// that a field never starts a line of its own.
inline std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) c = ' ';
  return out;
}

// A number as the text formats write it: 10 significant digits unless a
// field wants fewer.
inline std::string WrittenNumber(double v, int digits = 10) { return NumberText(v, digits); }

}  // namespace orbicand
