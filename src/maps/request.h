// What light maps to make (--map and its options), as one typed request:
// parsed once from the command line, or built from the Python module's
// arguments, through the same checks (converter/light_map_options.h). The
// maps know no file format: the request names its format as the table of
// formats (encode/formats.h) names it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/light_map.h"
#include "maps/scale.h"
#include "photometry/figures.h"

namespace orbicand {

struct ProjectionRequest {
  Projection projection = Projection::kLatLong;
  double spotAngle = 0;  // spot: the full cone angle; 0: the field angle from the report
};

struct LightMapRequest {
  std::vector<ProjectionRequest> projections;  // empty: no light maps
  int size = 0;                                // 0: 512 (latlong 1024)
  std::string format;                          // --format's name; "": the default (exr, or exr32 where needed)
  std::optional<ScaleMode> scale;              // unset: by format (peak for PNG, else candela)
  Frame frame = Frame::kYUp;
  double rotation = 0;     // degrees
  bool cubeFaces = false;  // six files instead of one strip
};

// --size's bounds.
inline constexpr int kSmallestMapSize = 8;
inline constexpr int kLargestMapSize = 16384;

// The names on the command line, in the files and in the reports.
std::string_view ProjectionName(Projection projection);
std::string_view ProjectionDescription(Projection projection);  // "lat-long light map", ...
std::optional<Projection> FindProjection(std::string_view name);
std::string ProjectionNames();  // "latlong, cube, ...", for messages
std::string_view FrameName(Frame frame);
std::optional<Frame> FindFrame(std::string_view name);
std::string FrameNames();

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
ScaledMap BakeScaledMap(const Distribution& d, const Photometry& photometry, const LightMapRequest& r,
                        const ProjectionRequest& projection, ScaleMode scale, unsigned workers);

}  // namespace orbicand
