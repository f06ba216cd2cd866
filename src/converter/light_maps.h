// The converter's light maps for renderers and engines (--map): each map of
// a request baked, checked, labelled, described and encoded. Pure: nothing
// here reads or writes files.
#pragma once

#include <string>
#include <vector>

#include "converter/light_map_options.h"
#include "luminaire/luminaire.h"
#include "photometry/figures.h"

namespace orbicand {

// One file to write.
struct LightMapFile {
  std::string ending;  // "_latlong.exr", "_cube_px.png", ...
  std::string description;
  ByteString bytes;
  std::string json;  // the map's report, less its path: ",\"projection\":..."
  std::string note;  // "" or why the file is not in the format the request implies
};

// The maps of one input, or the reason there are none.
struct LightMapOutcome {
  std::string error;
  std::vector<LightMapFile> files;
};
LightMapOutcome BuildLightMaps(const Luminaire& file, const Photometry& photometry, const LightMapRequest& r,
                               const std::string& sourceName, unsigned workers);

}  // namespace orbicand
