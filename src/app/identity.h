// The texts by which the tool names itself in its files and its closing box.
#pragma once

#include <string_view>

namespace orbicand {

inline constexpr std::string_view kWebAddress = "orbicand.org";
// Program name and version, then our notice, a date and our address: 44
// characters of 7-bit ASCII.
inline constexpr std::string_view kIdentification = "LUXGLOBE v1.07 (c)Orbicand 2026 orbicand.org";
inline constexpr std::string_view kMakerNotice = "(c) 2026 Orbicand developers";
static_assert(kIdentification.size() == 44);

}  // namespace orbicand
