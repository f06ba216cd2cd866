// The console tool's main loop.
#pragma once

#include <string>
#include <string_view>

#include "numeric.h"
#include "platform/terminal.h"

namespace orbicand {

inline constexpr int kVersionNumber = 107;
inline constexpr const char* kTitle = "Orbicand; V.1.07:160901";
inline constexpr const char* kErrorHeading = "unknown";

// True when the typed option sorts before "1" or after "5", byte by byte.
bool OptionOutOfRange(std::string_view option);

// The input path less its last four characters, whatever they are.
std::string BaseName(std::string_view path);

// Empty, or containing "*" or "?": refused with 64 before the file system is asked.
bool BreaksNameRule(std::string_view name);

// Banner, passes, end sequence; returns the exit code (0).
int RunLoop(Terminal& terminal);

}  // namespace orbicand
