// The strict reader, the photometric figures, the report and the polar
// diagram on arbitrary bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/report.h"
#include "ies/lm63.h"
#include "image/polar_svg.h"
#include "profile/photometry.h"

using namespace orbicand;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Lm63File file = ReadLm63(text);
  const Photometry p = ComputePhotometry(file);
  const std::string json = JsonReport("fuzz.ies", file, p);
  if (json.empty() || json.front() != '{' || json.back() != '}') std::abort();
  // JSON texts hold no raw control bytes.
  for (const char c : json)
    if (static_cast<unsigned char>(c) < 32) std::abort();
  (void)TextReport("fuzz.ies", file, p);
  if (p.valid) {
    const std::string svg = BuildPolarSvg(ComputePolarCurves(file), LuminaireName(file, "fuzz"), p.peak);
    if (svg.find("</svg>") == std::string::npos) std::abort();
  }
  return 0;
}
