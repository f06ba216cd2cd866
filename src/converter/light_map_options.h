// The light map options (--map, --size, --format, --scale, --frame, --rotate,
// --cube-faces) read into one request and checked. The Python module builds
// its request through the same value readers and checks, so that a bad value
// gets the command line's message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encode/formats.h"
#include "maps/request.h"

namespace orbicand {

// Takes a light map option at args[i] (and its value, joined by '=' or the
// next argument). Returns false when args[i] is none of them; sets `error`
// when it is one but its value is wrong.
bool TakeLightMapOption(const std::vector<std::string>& args, std::size_t& i, LightMapRequest& r, bool& given,
                        std::string& error);

// Each value of the request, read and checked as the command line reads it;
// each returns "" or the message. `asGiven`: the value as the user wrote it.
std::string AddProjections(LightMapRequest& r, std::string_view list);  // "latlong,spot:40"
std::string SetSize(LightMapRequest& r, std::optional<double> size, std::string_view asGiven);
std::string SetFormat(LightMapRequest& r, std::string_view name);
std::string SetScale(LightMapRequest& r, std::string_view name);
std::string SetFrame(LightMapRequest& r, std::string_view name);
std::string SetRotation(LightMapRequest& r, std::optional<double> degrees, std::string_view asGiven);
// The checks across the values, once all are read ("" when all is well).
std::string CheckLightMapRequest(const LightMapRequest& r);

// The format the request names (the default when it names none), and its
// scale (when none is asked for: peak for formats that hold 0 to 1 only,
// else candela).
const LightMapFormat& FormatOf(const LightMapRequest& r);
ScaleMode ScaleOf(const LightMapRequest& r);

// The light map options for --help.
std::string LightMapHelp();

}  // namespace orbicand
