/*
 * Reads the light map options from the command line into one LightMapRequest and checks them.
 * TakeLightMapOption matches an argument against --cube-faces or the table of valued options. It
 * takes the value, joined by '=' or from the next argument, and hands it to that option's setter,
 * which writes one field or returns a message. CheckLightMapRequest runs once every option is read
 * and judges the values together. FormatOf and ScaleOf fill in the defaults the request leaves
 * open, so later code sees the same format and scale the check saw.
 */
#include "converter/light_map_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/showable.h"

namespace orbicand {
namespace {

// A decimal number, or nothing.
std::optional<double> Number(const std::string& text) {
  // Without this guard an empty text would leave `end` at its start, which is also its end, and
  // would read as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod must consume the whole text, so "12px" stops at 'p' and gives nothing. "inf" and "nan"
  // parse but are not finite, so they are refused too.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string UnknownFormat(std::string_view name) {
  std::string names;
  // The message lists every format's name, comma-separated, so the user sees the choices.
  for (const LightMapFormat& f : LightMapFormats()) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return "unknown format " + ShowableName(std::string(name)) + " (" + names + ")";
}

// PNG's integer levels: a map in them must be scaled to its peak.
bool HoldsZeroToOneOnly(const LightMapFormat& format) { return format.largest <= 1.0; }

// One item of --map's list: NAME or spot:ANGLE.
std::string AddProjection(LightMapRequest& r, const std::string& item) {
  // With no colon, `colon` is npos and substr takes the whole item as the name. With a colon, the
  // name is the text before the first one.
  const std::size_t colon = item.find(':');
  const std::optional<Projection> projection = FindProjection(item.substr(0, colon));
  if (!projection) return "unknown projection " + ShowableName(item) + " (" + ProjectionNames() + ")";
  ProjectionRequest request{*projection, 0};
  if (colon != std::string::npos) {
    const std::optional<double> angle = Number(item.substr(colon + 1));
    // An angle is allowed only after spot and must lie strictly between 0 and 180. "spot:40" gives
    // spotAngle 40, while "latlong:40", "spot:0", "spot:180" and "spot:" are refused. Without a
    // colon spotAngle stays 0.
    if (*projection != Projection::kSpot || !angle || !(*angle > 0 && *angle < 180))
      return "bad projection " + ShowableName(item) +
             " (spot:ANGLE takes a cone angle above 0 and below 180; without ANGLE the field angle, at most 160)";
    request.spotAngle = *angle;
  }
  // Projections are appended in the order given, and a duplicate is kept as it is.
  r.projections.push_back(request);
  return "";
}

// The value of an option "--name VALUE" or "--name=VALUE".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value,
               std::string& error) {
  const std::string& a = args[i];
  // This is the "=VALUE" form: the name must be followed directly by '='. "--size=64" gives "64",
  // and "--size=" gives an empty value that is passed on to the reader.
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
    return true;
  }
  // Otherwise the value is the next argument, whatever it holds, even "--map". `i` is advanced
  // past it so the caller does not read it again as an option.
  if (i + 1 >= args.size()) {
    error = "option " + std::string(name) + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

// True for the bare name or the name followed by '='. "--map" and "--map=cube" match "--map", but
// "--mapping" does not.
bool Named(const std::string& a, std::string_view name) {
  return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

// The options that take a value, each with its reader.
struct ValuedOption {
  std::string_view name;
  std::string (*read)(LightMapRequest& r, const std::string& value);
};
// The lambdas capture nothing, so they convert to the plain function pointer the table holds.
// --size and --rotate parse their number here and also pass the text on for the message.
constexpr ValuedOption kValued[] = {
    {"--map", [](LightMapRequest& r, const std::string& v) { return AddProjections(r, v); }},
    {"--size", [](LightMapRequest& r, const std::string& v) { return SetSize(r, Number(v), v); }},
    {"--format", [](LightMapRequest& r, const std::string& v) { return SetFormat(r, v); }},
    {"--scale", [](LightMapRequest& r, const std::string& v) { return SetScale(r, v); }},
    {"--frame", [](LightMapRequest& r, const std::string& v) { return SetFrame(r, v); }},
    {"--rotate", [](LightMapRequest& r, const std::string& v) { return SetRotation(r, Number(v), v); }},
};

}  // namespace

bool TakeLightMapOption(const std::vector<std::string>& args, std::size_t& i, LightMapRequest& r, bool& given,
                        std::string& error) {
  const std::string& a = args[i];
  // Matched exactly: "--cube-faces=yes" is none of these options and returns false.
  if (a == "--cube-faces") {
    r.cubeFaces = given = true;
    return true;
  }
  const auto option =
      std::find_if(std::begin(kValued), std::end(kValued), [&](const ValuedOption& o) { return Named(a, o.name); });
  if (option == std::end(kValued)) return false;
  // `given` is set even when the value later proves wrong, so the caller knows a map option was
  // present.
  given = true;
  std::string value;
  // When the value is missing, TakeValue has already set `error`. Otherwise the reader's result
  // replaces `error`, and "" means success. Either way true is returned, since the argument was a
  // light map option.
  if (TakeValue(args, i, option->name, value, error)) error = option->read(r, value);
  return true;
}

std::string AddProjections(LightMapRequest& r, std::string_view list) {
  std::size_t start = 0;
  for (;;) {
    // The list is split at each comma and items are added left to right, stopping at the first bad
    // one. Items before the bad one stay in `r`. An empty item, as in "latlong,,cube" or after a
    // trailing comma, goes on as an empty name.
    const std::size_t comma = list.find(',', start);
    const std::string item(
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (std::string error = AddProjection(r, item); !error.empty()) return error;
    if (comma == std::string_view::npos) return "";
    start = comma + 1;
  }
}

std::string SetSize(LightMapRequest& r, std::optional<double> size, std::string_view asGiven) {
  // A missing number, a fraction such as 64.5, or a size outside the inclusive bounds is refused.
  // The range is checked before the cast to int, so a huge value never reaches it.
  if (!size || *size != std::floor(*size) || *size < kSmallestMapSize || *size > kLargestMapSize)
    return "bad size " + ShowableName(std::string(asGiven)) + " (a whole number from " +
           std::to_string(kSmallestMapSize) + " to " + std::to_string(kLargestMapSize) + ")";
  r.size = static_cast<int>(*size);
  return "";
}

std::string SetFormat(LightMapRequest& r, std::string_view name) {
  if (!FindLightMapFormat(name)) return UnknownFormat(name);
  // The name is stored as given, and FormatOf looks it up again when it is needed.
  r.format = name;
  return "";
}

std::string SetScale(LightMapRequest& r, std::string_view name) {
  const std::optional<ScaleMode> scale = FindScale(name);
  if (!scale) return "unknown scale " + ShowableName(std::string(name)) + " (" + ScaleNames() + ")";
  // The scale is kept as an optional, so a request without --scale lets ScaleOf choose one by
  // format.
  r.scale = scale;
  return "";
}

std::string SetFrame(LightMapRequest& r, std::string_view name) {
  const std::optional<Frame> frame = FindFrame(name);
  if (!frame) return "unknown frame " + ShowableName(std::string(name)) + " (" + FrameNames() + ")";
  r.frame = *frame;
  return "";
}

std::string SetRotation(LightMapRequest& r, std::optional<double> degrees, std::string_view asGiven) {
  constexpr double kLargestRotation = 1e6;  // degrees
  // Any sign and any number of turns pass, so -90 and 450 are both kept as given. Only a magnitude
  // above 1e6 is refused.
  if (!degrees || !std::isfinite(*degrees) || std::fabs(*degrees) > kLargestRotation)
    return "bad rotation " + ShowableName(std::string(asGiven)) + " (degrees)";
  r.rotation = *degrees;
  return "";
}

std::string CheckLightMapRequest(const LightMapRequest& r) {
  // Without a projection no map is made, so the other map options given alone are refused.
  if (r.projections.empty()) return "--size, --format, --scale, --frame, --rotate and --cube-faces go with --map";
  const bool latlong = std::any_of(r.projections.begin(), r.projections.end(),
                                   [](const ProjectionRequest& p) { return p.projection == Projection::kLatLong; });
  // Any latlong projection needs an even size, since that map is N x N/2: 1024 passes and 1023 is
  // refused.
  if (latlong && r.size % 2 != 0) return "a latlong map needs an even size";
  // An unknown name is refused here, because FormatOf would otherwise quietly fall back to the
  // default.
  if (!r.format.empty() && !FindLightMapFormat(r.format)) return UnknownFormat(r.format);
  const LightMapFormat& format = FormatOf(r);
  if (!format.writable) return "this build cannot write --format " + std::string(format.name) + " (use hdr)";
  const ScaleMode scale = ScaleOf(r);
  // With no --scale, ScaleOf already picks peak for such a format. So this fails only when another
  // scale was asked for explicitly, as in --format png --scale candela.
  if (HoldsZeroToOneOnly(format) && scale != ScaleMode::kPeak)
    return "--format " + std::string(format.name) + " holds values from 0 to 1 only: it cannot hold --scale " +
           std::string(ScaleName(scale)) + " (use --scale peak)";
  return "";
}

const LightMapFormat& FormatOf(const LightMapRequest& r) {
  // An empty or unknown name gives the default format.
  const LightMapFormat* named = r.format.empty() ? nullptr : FindLightMapFormat(r.format);
  return named ? *named : DefaultLightMapFormat();
}

ScaleMode ScaleOf(const LightMapRequest& r) {
  if (r.scale) return *r.scale;
  // The scale asked for wins. Otherwise the choice follows the resolved format: peak for one
  // holding 0 to 1 only, candela for the rest.
  return HoldsZeroToOneOnly(FormatOf(r)) ? ScaleMode::kPeak : ScaleMode::kCandela;
}

std::string LightMapHelp() {
  std::string lacking;
  // Collects the formats this build cannot write. The help names them only when there are any.
  for (const LightMapFormat& f : LightMapFormats())
    if (!f.writable) lacking += (lacking.empty() ? "" : ", ") + std::string(f.name);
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
