/*
 * Maps projection and frame names to their enums through small constant tables, and bakes one
 * requested projection into a scaled map. BakeScaledMap rejects an empty or invalid table, gets
 * the candela factor for the scale, fills a MapGeometry from the request, bakes the map, sums its
 * flux while the pixels are still candela, and only then divides every pixel by the factor. An
 * error from the factor or the spot angle stops it before baking.
 */
#include "maps/request.h"

#include <algorithm>
#include <cmath>

namespace orbicand {
namespace {

struct ProjectionRow {
  std::string_view name;
  Projection projection;
  std::string_view description;
};
// The order of these rows is the order ProjectionNames lists them in.
constexpr ProjectionRow kProjections[] = {
    {"latlong", Projection::kLatLong, "lat-long light map"},         {"cube", Projection::kCube, "cube light map"},
    {"octahedral", Projection::kOctahedral, "octahedral light map"}, {"spot", Projection::kSpot, "spot light cookie"},
    {"profile", Projection::kProfile, "intensity profile"},
};

struct FrameRow {
  std::string_view name;
  Frame frame;
};
constexpr FrameRow kFrames[] = {{"y-up", Frame::kYUp}, {"z-up", Frame::kZUp}};

constexpr int kDefaultSize = 512;
constexpr int kDefaultLatLongSize = 1024;
// A light that spreads wider is no spot: its cookie gets the widest cone
// engines' spot lights take, where the plane at unit distance still shows it
// (at 179 degrees the beam would shrink to a dot).
constexpr double kWidestDefaultCone = 160;

// Joins the rows' names with ", ": for kFrames this gives "y-up, z-up".
template <typename Row, std::size_t N>
std::string Names(const Row (&rows)[N]) {
  std::string s;
  for (const Row& r : rows) s += (s.empty() ? "" : ", ") + std::string(r.name);
  return s;
}

// Dereferences the find without checking for the end, so every projection passed in needs a row in
// kProjections.
const ProjectionRow& RowOf(Projection projection) {
  return *std::find_if(std::begin(kProjections), std::end(kProjections),
                       [&](const ProjectionRow& r) { return r.projection == projection; });
}

// The spot's cone: as asked, or the report's wider field angle rounded up to
// a whole degree, at most the widest cone.
double SpotAngle(const ProjectionRequest& r, const Photometry& p, std::string& error) {
  // A positive angle that was asked for is used as given, without the kWidestDefaultCone cap.
  if (r.spotAngle > 0) return r.spotAngle;
  // Fields of 47.3 and 52.1 degrees give 53; a field of 170 gives 160 after the cap below.
  const double field = std::ceil(std::max(p.plane0.field, p.plane90.field));
  // The negated test also catches NaN. The error makes BakeScaledMap return before baking, so the
  // returned angle is then unused.
  if (!(field > 0)) error = "the file has no field angle for the spot cookie; give spot:ANGLE";
  return std::min(field, kWidestDefaultCone);
}

}  // namespace

std::string_view ProjectionName(Projection projection) { return RowOf(projection).name; }
std::string_view ProjectionDescription(Projection projection) { return RowOf(projection).description; }

std::optional<Projection> FindProjection(std::string_view name) {
  for (const ProjectionRow& r : kProjections)
    if (r.name == name) return r.projection;
  return std::nullopt;
}
std::string ProjectionNames() { return Names(kProjections); }

std::string_view FrameName(Frame frame) {
  for (const FrameRow& r : kFrames)
    if (r.frame == frame) return r.name;
  return "";
}
std::optional<Frame> FindFrame(std::string_view name) {
  for (const FrameRow& r : kFrames)
    if (r.name == name) return r.frame;
  return std::nullopt;
}
std::string FrameNames() { return Names(kFrames); }

ScaledMap BakeScaledMap(const Distribution& d, const Photometry& photometry, const LightMapRequest& r,
                        const ProjectionRequest& projection, ScaleMode scale, unsigned workers) {
  ScaledMap out;
  if (d.Empty() || !photometry.valid) {
    out.error = "no complete candela table for a light map";
    return out;
  }
  out.scale = scale;
  // Any error this sets is only checked once the geometry is filled, so a failed result still
  // carries its geometry.
  out.factor = CandelaFactor(scale, d, photometry, out.error);
  MapGeometry& g = out.geometry;
  g.projection = projection.projection;
  // A size of 0 means the default: 1024 wide for latlong, 512 for every other projection.
  g.size = r.size != 0 ? r.size : g.projection == Projection::kLatLong ? kDefaultLatLongSize : kDefaultSize;
  g.frame = r.frame;
  g.rotation = r.rotation;
  if (g.projection == Projection::kSpot) g.spotAngle = SpotAngle(projection, photometry, out.error);
  if (!out.error.empty()) return out;

  out.map = BakeLightMap(d, g, workers);
  // Summed before the division below, so the flux is in lumens whatever the scale.
  out.flux = IntegratedFlux(out.map.values, g, workers);
  // Each pixel becomes candela / factor, so candela = pixel x factor; with kCandela the factor is
  // 1 and the pixels are unchanged.
  for (float& v : out.map.values) v = static_cast<float>(v / out.factor);
  return out;
}

}  // namespace orbicand
