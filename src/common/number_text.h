// Numbers as text: the one way reports, pages, JSON and written files show a
// number. `digits` significant digits as printf's %g gives them (the shorter
// of fixed and exponent notation, no trailing zeros); 17 digits read back as
// the same double.
//
// A value that is not finite (not a number, infinite) has no digits: it is
// shown as "null", which JSON reads as no value and a person as none, never
// as a number it is not.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace orbicand {

inline constexpr int kExactDigits = 17;

inline std::string NumberText(double v, int digits) {
  if (!std::isfinite(v)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

}  // namespace orbicand
