// The strict reader, the photometric figures, the report and the polar
// diagram on arbitrary bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "converter/light_maps.h"
#include "documents/report.h"
#include "formats/lm63.h"
#include "documents/polar_svg.h"
#include "photometry/figures.h"

using namespace orbicand;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Luminaire file = ReadLm63(text);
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
    // A light map, small, of the projection, format and scale the first bytes choose.
    const auto formats = LightMapFormats();
    LightMapRequest s;
    constexpr Projection kProjections[] = {Projection::kLatLong, Projection::kCube, Projection::kOctahedral,
                                           Projection::kSpot, Projection::kProfile};
    s.projections = {{kProjections[size > 2 ? data[2] % 5 : 0], 0}};
    s.size = 8;
    s.format = formats[size > 0 ? data[0] % formats.size() : 0].name;
    s.scale = size > 1 ? static_cast<ScaleMode>(data[1] % 4) : ScaleMode::kCandela;
    if (CheckLightMapRequest(s).empty()) {
      const LightMapOutcome maps = BuildLightMaps(file, p, s, "fuzz.ies", 1);
      for (const LightMapFile& m : maps.files)
        if (m.bytes.empty()) std::abort();
    }
  }
  return 0;
}
