/*
 * Works out LORL and DFF from the intensities and compares them with EULUMDAT's stated values,
 * warning when they differ by more than kStatedTolerance.
 */
#include "photometry/comparison.h"

#include <cmath>

#include "common/number_text.h"

namespace orbicand {

LdtComparison CompareLdt(const Luminaire& l, const Photometry& p, double downwardFlux) {
  LdtComparison c;
  // Any other format returns all zeros and no warnings.
  if (!l.eulumdat) return c;
  double lampFlux = 0;
  for (const LampSet& set : l.lampSets) lampFlux += set.flux;
  c.lorlStated = l.eulumdat->lorl;
  // 800 lm of flux over 1000 lamp lumens gives 80 %. Zero lamp flux gives 0, which warns whenever
  // more than 2 % is stated.
  c.lorlComputed = lampFlux > 0 ? 100 * p.flux / lampFlux : 0;
  c.dffStated = l.eulumdat->dff;
  c.dffComputed = p.flux > 0 ? 100 * downwardFlux / p.flux : 0;
  auto percent = [](double v) { return NumberText(v, 4) + " %"; };
  auto check = [&](const char* name, double stated, double computed) {
    // A difference of exactly 2 points does not warn.
    if (std::fabs(stated - computed) > kStatedTolerance)
      c.warnings.push_back(std::string(name) + " stated " + percent(stated) + " but the intensities give " +
                           percent(computed));
  };
  check("LORL", c.lorlStated, c.lorlComputed);
  check("DFF", c.dffStated, c.dffComputed);
  return c;
}

}  // namespace orbicand
