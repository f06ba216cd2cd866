// The file-open dialog.
#pragma once

#include <string>

#include "platform/terminal.h"

namespace orbicand {

inline constexpr const char* kDialogTitle = "LUXGLOBE - Open IES file!";
inline constexpr const char* kDialogFilterText = "IES-files|*.ies";
inline constexpr const char* kCancelledName = "*.ies";
inline constexpr std::size_t kMaxPathLength = 255;

// Asks for the IES file; returns its full path, or "*.ies" when cancelled.
std::string ChooseInputFile(Terminal& terminal);

}  // namespace orbicand
