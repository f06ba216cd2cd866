#include "converter/light_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "documents/report.h"
#include "common/showable.h"
#include "common/version.h"

namespace orbicand {
namespace {

// One table per option value: its name on the command line and what it means.
struct ProjectionRow {
  std::string_view name;
  Projection projection;
  std::string_view description;
};
constexpr ProjectionRow kProjections[] = {
    {"latlong", Projection::kLatLong, "lat-long light map"},         {"cube", Projection::kCube, "cube light map"},
    {"octahedral", Projection::kOctahedral, "octahedral light map"}, {"spot", Projection::kSpot, "spot light cookie"},
    {"profile", Projection::kProfile, "intensity profile"},
};

struct FormatRow {
  std::string_view name;
  LightMapFormat format;
  std::string_view extension;
  double largest;  // the largest value the pixels hold
};
constexpr FormatRow kFormats[] = {
    {"exr", LightMapFormat::kExrHalf, "exr", 65504.0}, {"exr32", LightMapFormat::kExrFloat, "exr", 3.4e38},
    {"png", LightMapFormat::kPng16, "png", 1.0},       {"png8", LightMapFormat::kPng8, "png", 1.0},
    {"hdr", LightMapFormat::kHdr, "hdr", 1.7e38},      {"tif", LightMapFormat::kTiff, "tif", 3.4e38},
};

struct ScaleRow {
  std::string_view name;
  ScaleMode mode;
};
constexpr ScaleRow kScales[] = {{"candela", ScaleMode::kCandela},
                                {"peak", ScaleMode::kPeak},
                                {"klm", ScaleMode::kKlm},
                                {"unit-flux", ScaleMode::kUnitFlux}};

struct FrameRow {
  std::string_view name;
  Frame frame;
};
constexpr FrameRow kFrames[] = {{"y-up", Frame::kYUp}, {"z-up", Frame::kZUp}};

// The cube's faces in OpenEXR's order, for --cube-faces.
constexpr std::string_view kFaceNames[] = {"px", "nx", "py", "ny", "pz", "nz"};

constexpr double kWidestDefaultCone = 160;
constexpr int kDefaultSize = 512;
constexpr int kDefaultLatLongSize = 1024;
constexpr int kSmallestSize = 8;
constexpr int kLargestSize = 16384;

template <typename Row, std::size_t N>
const Row* Find(const Row (&rows)[N], std::string_view name) {
  for (const Row& r : rows)
    if (r.name == name) return &r;
  return nullptr;
}

template <typename Row, std::size_t N>
std::string Names(const Row (&rows)[N]) {
  std::string s;
  for (const Row& r : rows) s += (s.empty() ? "" : ", ") + std::string(r.name);
  return s;
}

const FormatRow& RowOf(LightMapFormat f) {
  for (const FormatRow& r : kFormats)
    if (r.format == f) return r;
  return kFormats[0];
}

// A whole decimal number, or nothing.
std::optional<double> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool ParseProjections(const std::string& list, LightMapSettings& s, std::string& error) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t colon = item.find(':');
    const std::string name = item.substr(0, colon);
    const ProjectionRow* row = Find(kProjections, name);
    if (!row) {
      error = "unknown projection " + ShowableName(item) + " (" + Names(kProjections) + ")";
      return false;
    }
    ProjectionRequest request{row->projection, 0};
    if (colon != std::string::npos) {
      const std::optional<double> angle = Number(item.substr(colon + 1));
      if (row->projection != Projection::kSpot || !angle || !(*angle > 0 && *angle < 180)) {
        error = "bad projection " + ShowableName(item) + " (spot:ANGLE takes a cone angle above 0 and below 180)";
        return false;
      }
      request.spotAngle = *angle;
    }
    s.projections.push_back(request);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// The value of an option "--name VALUE" or "--name=VALUE".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value,
               std::string& error) {
  const std::string& a = args[i];
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= args.size()) {
    error = "option " + std::string(name) + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

bool Named(const std::string& a, std::string_view name) {
  return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

std::string Figure(double v, int digits = 9) {
  if (!std::isfinite(v)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

// The factor back to candela for the scale, or an error.
double FactorFor(ScaleMode mode, const Distribution& d, const Photometry& p, std::string& error) {
  double factor = 1;
  std::string_view lacking;
  switch (mode) {
    case ScaleMode::kCandela: return 1;
    case ScaleMode::kPeak:
      factor = PeakIntensity(d);
      lacking = "the file has no light to scale by (peak 0)";
      break;
    case ScaleMode::kKlm:
      factor = (p.absolute ? p.flux : p.ratedLumens) / 1000;
      lacking = p.absolute ? "the file has no flux to scale by" : "the file gives no rated lamp lumens to scale by";
      break;
    case ScaleMode::kUnitFlux:
      factor = p.flux;
      lacking = "the file has no flux to scale by";
      break;
  }
  if (!(factor > 0) || !std::isfinite(factor)) error = std::string(lacking);
  return factor;
}

EncodedMap Encode(LightMapFormat format, const FloatImage& image, const MapLabel& label, unsigned workers) {
  switch (format) {
    case LightMapFormat::kExrHalf: return EncodeExr(image, label, true, workers);
    case LightMapFormat::kExrFloat: return EncodeExr(image, label, false, workers);
    case LightMapFormat::kPng16: return EncodePng(image, label, 16);
    case LightMapFormat::kPng8: return EncodePng(image, label, 8);
    case LightMapFormat::kHdr: return EncodeRadiance(image, label);
    case LightMapFormat::kTiff: return EncodeFloatTiff(image, label);
  }
  return {};
}

// The spot's cone: as asked, or the report's wider field angle rounded up
// to a whole degree. A light that spreads wider is no spot: its cookie gets
// the widest cone engines' spot lights take, where the plane at unit
// distance still shows it (at 179 degrees the beam would shrink to a dot).
double SpotAngle(const ProjectionRequest& r, const Photometry& p, std::string& error) {
  if (r.spotAngle > 0) return r.spotAngle;
  const double field = std::ceil(std::max(p.plane0.field, p.plane90.field));
  if (!(field > 0)) error = "the file has no field angle for the spot cookie; give spot:ANGLE";
  return std::min(field, kWidestDefaultCone);
}

}  // namespace

bool TakeLightMapOption(const std::vector<std::string>& args, std::size_t& i, LightMapSettings& s, bool& given,
                        std::string& error) {
  const std::string& a = args[i];
  std::string value;
  if (a == "--cube-faces") {
    s.cubeFaces = given = true;
    return true;
  }
  constexpr std::string_view kValued[] = {"--map", "--size", "--format", "--scale", "--frame", "--rotate"};
  const auto option =
      std::find_if(std::begin(kValued), std::end(kValued), [&](std::string_view n) { return Named(a, n); });
  if (option == std::end(kValued)) return false;
  given = true;
  if (!TakeValue(args, i, *option, value, error)) return true;
  const std::string_view name = *option;
  if (name == "--map") {
    ParseProjections(value, s, error);
  } else if (name == "--size") {
    const std::optional<double> n = Number(value);
    if (!n || *n != std::floor(*n) || *n < kSmallestSize || *n > kLargestSize)
      error = "bad size " + ShowableName(value) + " (a whole number from 8 to 16384)";
    else
      s.size = static_cast<int>(*n);
  } else if (name == "--format") {
    if (const FormatRow* row = Find(kFormats, value))
      s.format = row->format;
    else
      error = "unknown format " + ShowableName(value) + " (" + Names(kFormats) + ")";
  } else if (name == "--scale") {
    if (const ScaleRow* row = Find(kScales, value))
      s.scale = row->mode;
    else
      error = "unknown scale " + ShowableName(value) + " (" + Names(kScales) + ")";
  } else if (name == "--frame") {
    if (const FrameRow* row = Find(kFrames, value))
      s.frame = row->frame;
    else
      error = "unknown frame " + ShowableName(value) + " (" + Names(kFrames) + ")";
  } else {
    const std::optional<double> deg = Number(value);
    if (!deg || std::fabs(*deg) > 1e6)
      error = "bad rotation " + ShowableName(value) + " (degrees)";
    else
      s.rotation = *deg;
  }
  return true;
}

std::string CheckLightMapSettings(const LightMapSettings& s) {
  if (s.projections.empty()) return "--size, --format, --scale, --frame, --rotate and --cube-faces go with --map";
  const bool latlong = std::any_of(s.projections.begin(), s.projections.end(),
                                   [](const ProjectionRequest& r) { return r.projection == Projection::kLatLong; });
  if (latlong && s.size % 2 != 0) return "a latlong map needs an even size";
  const FormatRow& format = RowOf(s.format);
  if (!CanWrite(s.format)) return "this build cannot write --format " + std::string(format.name) + " (use hdr)";
  const ScaleMode scale = ScaleOf(s);
  if (format.largest <= 1.0 && scale != ScaleMode::kPeak)
    return "--format " + std::string(format.name) + " holds values from 0 to 1 only: it cannot hold --scale " +
           std::string(ScaleName(scale)) + " (use --scale peak)";
  return "";
}

ScaleMode ScaleOf(const LightMapSettings& s) {
  if (s.scale) return *s.scale;
  return RowOf(s.format).largest <= 1.0 ? ScaleMode::kPeak : ScaleMode::kCandela;
}

std::string_view ScaleName(ScaleMode mode) {
  for (const ScaleRow& r : kScales)
    if (r.mode == mode) return r.name;
  return "";
}
std::string_view ProjectionName(Projection projection) {
  for (const ProjectionRow& r : kProjections)
    if (r.projection == projection) return r.name;
  return "";
}
std::string_view FrameName(Frame frame) { return frame == Frame::kYUp ? "y-up" : "z-up"; }
std::string_view ExtensionOf(LightMapFormat format) { return RowOf(format).extension; }

ScaledMap BakeScaledMap(const Distribution& d, const Photometry& photometry, const LightMapSettings& s,
                        const ProjectionRequest& request, unsigned workers) {
  ScaledMap out;
  if (d.Empty() || !photometry.valid) {
    out.error = "no complete candela table for a light map";
    return out;
  }
  out.scale = ScaleOf(s);
  out.factor = FactorFor(out.scale, d, photometry, out.error);
  MapGeometry& g = out.geometry;
  g.projection = request.projection;
  g.size = s.size;
  g.frame = s.frame;
  g.rotation = s.rotation;
  if (s.size == 0) g.size = g.projection == Projection::kLatLong ? kDefaultLatLongSize : kDefaultSize;
  if (g.projection == Projection::kSpot) g.spotAngle = SpotAngle(request, photometry, out.error);
  if (!out.error.empty()) return out;

  out.map = BakeLightMap(d, g, workers);
  out.flux = IntegratedFlux(out.map.values, g, workers);
  for (float& v : out.map.values) v = static_cast<float>(v / out.factor);
  return out;
}

LightMapOutcome BuildLightMaps(const Luminaire& file, const Photometry& photometry, const LightMapSettings& s,
                               const std::string& sourceName, unsigned workers) {
  LightMapOutcome outcome;
  const Distribution d = MakeDistribution(file);
  const FormatRow& format = RowOf(s.format);

  for (const ProjectionRequest& request : s.projections) {
    ScaledMap scaled = BakeScaledMap(d, photometry, s, request, workers);
    if (!scaled.error.empty()) {
      outcome.error = scaled.error;
      return outcome;
    }
    const MapGeometry& g = scaled.geometry;
    const LightMap& map = scaled.map;
    const double factor = scaled.factor, flux = scaled.flux;
    const ScaleMode scale = scaled.scale;
    const float largest =
        map.values.empty() ? 0.0f : *std::max_element(map.values.begin(), map.values.end());
    if (largest > format.largest) {
      outcome.error = "the brightest pixel (" + Figure(largest, 6) + ") is more than --format " +
                      std::string(format.name) + " holds (" + Figure(format.largest, 6) +
                      "): use --format exr32 or another --scale";
      return outcome;
    }

    const std::string projection(ProjectionName(g.projection));
    MapLabel label;
    label.candelaPerUnit = factor;
    label.projection = projection;
    label.frame = FrameName(g.frame);
    label.rotation = g.rotation;
    label.scale = ScaleName(scale);
    label.source = sourceName;
    label.software = "orbicand-convert " ORBICAND_VERSION_TEXT;
    const std::string extension = "." + std::string(format.extension);
    std::string json = ",\"projection\":" + Json(projection) + ",\"width\":" + std::to_string(map.width) +
                       ",\"height\":" + std::to_string(map.height) + ",\"frame\":" + Json(label.frame) +
                       ",\"rotation\":" + Figure(g.rotation) + ",\"scale\":" + Json(label.scale) +
                       ",\"candelaPerUnit\":" + Figure(factor, 17) + ",\"flux\":" + Figure(flux);
    if (g.projection == Projection::kSpot) json += ",\"coneAngle\":" + Figure(g.spotAngle);
    const std::string description = std::string(Find(kProjections, projection)->description) + " (" +
                                    std::to_string(map.width) + " x " + std::to_string(map.height) + ", " +
                                    label.scale + ")";

    // The images to write: the whole map, or the cube's six faces apart.
    const bool faces = g.projection == Projection::kCube && s.cubeFaces;
    for (int part = 0; part < (faces ? 6 : 1); ++part) {
      FloatImage image{map.width, faces ? g.size : map.height, map.values.data()};
      if (faces) image.values += static_cast<std::size_t>(part) * static_cast<std::size_t>(g.size * g.size);
      label.envmap = faces                                  ? EnvmapKind::kNone
                     : g.projection == Projection::kLatLong ? EnvmapKind::kLatLong
                     : g.projection == Projection::kCube    ? EnvmapKind::kCube
                                                            : EnvmapKind::kNone;
      EncodedMap encoded = Encode(s.format, image, label, workers);
      if (!encoded.error.empty()) {
        outcome.error = encoded.error;
        return outcome;
      }
      const std::string ending =
          "_" + projection + (faces ? "_" + std::string(kFaceNames[part]) : std::string()) + extension;
      outcome.files.push_back({ending, description, std::move(encoded.bytes), json});
    }
  }
  return outcome;
}

std::string LightMapHelp() {
  std::string lacking;
  for (const FormatRow& r : kFormats)
    if (!CanWrite(r.format)) lacking += (lacking.empty() ? "" : ", ") + std::string(r.name);
  return "Light maps for renderers and engines:\n"
         "      --map LIST       projections, comma-separated: latlong (N x N/2), cube (N x 6N,\n"
         "                       OpenEXR's strip), octahedral (N x N, pbrt-v4's equal-area square),\n"
         "                       spot or spot:ANGLE (N x N cookie, cone angle; default the field\n"
         "                       angle), profile (N x 1); NAME_latlong.exr, NAME_cube.exr, ...\n"
         "      --size N         N from 8 to 16384 (default 512; latlong 1024)\n"
         "      --format FMT     exr (half float, default), exr32, png (16-bit), png8, hdr, tif\n"
         "      --scale MODE     candela (default; png: peak), peak, klm (cd per 1000 lamp lumens),\n"
         "                       unit-flux (the map integrates to 1)\n"
         "      --frame F        y-up (default: nadir -Y, C0 +X, C90 -Z) or z-up (nadir -Z, C0 +X,\n"
         "                       C90 +Y)\n"
         "      --rotate DEG     turn the luminaire: its C0 plane to azimuth DEG\n"
         "      --cube-faces     the cube as six files NAME_cube_px ... NAME_cube_nz\n"
         "      (each pixel is the mean intensity over its solid angle; every file stores\n"
         "      the factor back to candela)\n" +
         (lacking.empty() ? std::string() : "      This build cannot write: " + lacking + ".\n");
}

}  // namespace orbicand
