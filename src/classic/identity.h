// The texts by which the tool names itself: in its files, its banner and its
// closing box. The version comes from the one declaration in CMakeLists.txt.
#pragma once

#include <string>
#include <string_view>

#include "common/version.h"

namespace orbicand {

inline constexpr std::string_view kWebAddress = "orbicand.org";
// Program name and version, then our notice, a date and our address: 44
// characters of 7-bit ASCII.
inline constexpr std::string_view kIdentification = "LUXGLOBE v" ORBICAND_VERSION_TEXT " (c)Orbicand 2026 orbicand.org";
inline constexpr std::string_view kMakerNotice = "(c) 2026 Orbicand developers";
static_assert(kIdentification.size() == 44);

// The console's title: name, version and the release's build code.
inline constexpr std::string_view kTitle = "Orbicand; V." ORBICAND_VERSION_TEXT ":160901";
inline constexpr std::string_view kErrorHeading = "unknown";

// The TIFF Software text and its NUL.
inline std::string IdentificationText() { return std::string(kIdentification) + '\0'; }

}  // namespace orbicand
