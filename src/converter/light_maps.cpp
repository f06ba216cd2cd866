#include "converter/light_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/version.h"
#include "documents/report.h"

namespace orbicand {
namespace {

// The cube's faces in OpenEXR's order, for --cube-faces.
constexpr std::string_view kFaceNames[] = {"px", "nx", "py", "ny", "pz", "nz"};

std::string Figure(double v, int digits = 9) {
  if (!std::isfinite(v)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

// The format a map is written in, or why it cannot be written.
struct FormatChoice {
  const LightMapFormat* format = nullptr;
  std::string fallback;  // why the map is not in the default format ("" when it is, or was asked for)
  std::string error;
};

// The brightest pixel must fit the format asked for. Without --format, the
// default (half float) gives way to the wide default (32-bit float) for a
// map it cannot hold; a format asked for refuses it.
FormatChoice ChooseFormat(const LightMapRequest& r, const LightMap& map) {
  const float brightest = map.values.empty() ? 0.0f : *std::max_element(map.values.begin(), map.values.end());
  const LightMapFormat& format = FormatOf(r);
  if (brightest <= format.largest) return {&format, "", ""};
  const LightMapFormat& wide = WideDefaultLightMapFormat();
  if (r.format.empty() && brightest <= wide.largest)
    return {&wide,
            "the brightest pixel (" + Figure(brightest, 6) + ") is more than the default " + std::string(format.name) +
                " holds (" + Figure(format.largest, 6) + ")",
            ""};
  return {nullptr, "",
          "the brightest pixel (" + Figure(brightest, 6) + ") is more than --format " + std::string(format.name) +
              " holds (" + Figure(format.largest, 6) + "): use --format exr32 or another --scale"};
}

// What every file of the map states: the factor back to candela and the frame.
MapLabel LabelOf(const ScaledMap& scaled, const std::string& sourceName) {
  const MapGeometry& g = scaled.geometry;
  MapLabel label;
  label.candelaPerUnit = scaled.factor;
  label.projection = ProjectionName(g.projection);
  label.frame = FrameName(g.frame);
  label.rotation = g.rotation;
  label.scale = ScaleName(scaled.scale);
  label.source = sourceName;
  label.software = "orbicand-convert " ORBICAND_VERSION_TEXT;
  return label;
}

// What the converter says of the map: its --json fields and its description.
struct MapReport {
  std::string json;
  std::string description;
};

// One file of the map: the whole map, or one face of the cube (`face`, "px"
// ... "nz"), whose size is the file's.
MapReport Describe(const ScaledMap& scaled, const MapLabel& label, const FormatChoice& choice,
                   std::string_view face = "") {
  const MapGeometry& g = scaled.geometry;
  const LightMap& map = scaled.map;
  const int width = map.width, height = face.empty() ? map.height : g.size;
  std::string json = ",\"projection\":" + Json(label.projection) +
                     (face.empty() ? std::string() : ",\"face\":" + Json(std::string(face))) +
                     ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
                     ",\"frame\":" + Json(label.frame) +
                     ",\"rotation\":" + Figure(g.rotation) + ",\"scale\":" + Json(label.scale) +
                     ",\"candelaPerUnit\":" + Figure(scaled.factor, 17) + ",\"flux\":" + Figure(scaled.flux);
  if (g.projection == Projection::kSpot) json += ",\"coneAngle\":" + Figure(g.spotAngle);
  if (!choice.fallback.empty())
    json += ",\"format\":" + Json(std::string(choice.format->name)) + ",\"note\":" + Json(choice.fallback);
  const std::string description = std::string(ProjectionDescription(g.projection)) +
                                  (face.empty() ? std::string() : " face " + std::string(face)) + " (" +
                                  std::to_string(width) + " x " + std::to_string(height) + ", " + label.scale + ")";
  return {json, description};
}

EnvmapKind EnvmapOf(Projection projection) {
  switch (projection) {
    case Projection::kLatLong: return EnvmapKind::kLatLong;
    case Projection::kCube: return EnvmapKind::kCube;
    default: return EnvmapKind::kNone;
  }
}

// The files of the map: the whole map, or the cube's six faces apart (which
// are no cube map each). Returns "" or why one cannot be encoded.
std::string EncodeParts(const ScaledMap& scaled, MapLabel label, const FormatChoice& choice, bool cubeFaces,
                        unsigned workers, std::vector<LightMapFile>& files) {
  const MapGeometry& g = scaled.geometry;
  const LightMap& map = scaled.map;
  const bool faces = g.projection == Projection::kCube && cubeFaces;
  const std::size_t faceValues = static_cast<std::size_t>(g.size) * static_cast<std::size_t>(g.size);
  const std::string note =
      choice.fallback.empty() ? "" : "written as " + std::string(choice.format->name) + ": " + choice.fallback;
  label.envmap = faces ? EnvmapKind::kNone : EnvmapOf(g.projection);
  for (int part = 0; part < (faces ? 6 : 1); ++part) {
    FloatImage image{map.width, faces ? g.size : map.height, map.values.data()};
    if (faces) image.values += static_cast<std::size_t>(part) * faceValues;
    EncodedMap encoded = choice.format->encode(image, label, workers);
    if (!encoded.error.empty()) return encoded.error;
    const std::string_view face = faces ? kFaceNames[part] : "";
    const std::string ending = "_" + label.projection + (faces ? "_" + std::string(face) : "") + "." +
                               std::string(choice.format->extension);
    const MapReport report = Describe(scaled, label, choice, face);
    files.push_back({ending, report.description, std::move(encoded.bytes), report.json, note});
  }
  return "";
}

}  // namespace

LightMapOutcome BuildLightMaps(const Luminaire& file, const Photometry& photometry, const LightMapRequest& r,
                               const std::string& sourceName, unsigned workers) {
  LightMapOutcome outcome;
  auto failed = [&](std::string error) {
    outcome.error = std::move(error);
    outcome.files.clear();
    return outcome;
  };
  const Distribution d = MakeDistribution(file);
  for (const ProjectionRequest& projection : r.projections) {
    const ScaledMap scaled = BakeScaledMap(d, photometry, r, projection, ScaleOf(r), workers);
    if (!scaled.error.empty()) return failed(scaled.error);
    const FormatChoice choice = ChooseFormat(r, scaled.map);
    if (!choice.error.empty()) return failed(choice.error);
    const MapLabel label = LabelOf(scaled, sourceName);
    if (std::string error = EncodeParts(scaled, label, choice, r.cubeFaces, workers, outcome.files);
        !error.empty())
      return failed(error);
  }
  return outcome;
}

}  // namespace orbicand
