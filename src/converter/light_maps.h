// The converter's light maps for renderers and engines (--map): what the
// options ask for, and each map's file bytes and report. Pure: nothing here
// reads or writes files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "luminaire/luminaire.h"
#include "encode/encode.h"
#include "maps/light_map.h"
#include "photometry/figures.h"

namespace orbicand {

enum class ScaleMode { kCandela, kPeak, kKlm, kUnitFlux };

struct ProjectionRequest {
  Projection projection = Projection::kLatLong;
  double spotAngle = 0;  // spot: the full cone angle; 0: the field angle from the report
};

struct LightMapSettings {
  std::vector<ProjectionRequest> projections;  // empty: no light maps
  int size = 0;                                // 0: 512 (latlong 1024)
  LightMapFormat format = LightMapFormat::kExrHalf;
  std::optional<ScaleMode> scale;  // unset: by format (peak for PNG, else candela)
  Frame frame = Frame::kYUp;
  double rotation = 0;
  bool cubeFaces = false;  // six files instead of one strip
};

// Takes a light map option at args[i] (and its value, joined by '=' or the
// next argument). Returns false when args[i] is none of them; sets `error`
// when it is one but its value is wrong.
bool TakeLightMapOption(const std::vector<std::string>& args, std::size_t& i, LightMapSettings& s, bool& given,
                        std::string& error);
// The checks across options, once all are read ("" when all is well).
std::string CheckLightMapSettings(const LightMapSettings& s);

ScaleMode ScaleOf(const LightMapSettings& s);
std::string_view ScaleName(ScaleMode mode);
std::string_view ProjectionName(Projection projection);
std::string_view FrameName(Frame frame);
std::string_view ExtensionOf(LightMapFormat format);

// One projection of the request baked and scaled: the pixels its file holds
// (candela / factor), or the reason there are none.
struct ScaledMap {
  std::string error;
  MapGeometry geometry;
  LightMap map;
  ScaleMode scale = ScaleMode::kCandela;
  double factor = 1;  // candela per unit
  double flux = 0;    // lumens the map integrates to, in candela
};
ScaledMap BakeScaledMap(const Distribution& d, const Photometry& photometry, const LightMapSettings& s,
                        const ProjectionRequest& request, unsigned workers);

// One file to write.
struct LightMapFile {
  std::string ending;  // "_latlong.exr", "_cube_px.png", ...
  std::string description;
  ByteString bytes;
  std::string json;  // the map's report, less its path: ",\"projection\":..."
};

// The maps of one input, or the reason there are none.
struct LightMapOutcome {
  std::string error;
  std::vector<LightMapFile> files;
};
LightMapOutcome BuildLightMaps(const Luminaire& file, const Photometry& photometry, const LightMapSettings& s,
                               const std::string& sourceName, unsigned workers);

// The light map options for --help.
std::string LightMapHelp();

}  // namespace orbicand
