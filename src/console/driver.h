// The console tool's main loop.
#pragma once

#include <string>
#include <string_view>

#include "classic/identity.h"
#include "common/errors.h"
#include "platform/files.h"
#include "platform/terminal.h"

namespace orbicand {

// True when the typed option sorts before "1" or after "5", byte by byte.
bool OptionOutOfRange(std::string_view option);

// The input path less its last four characters, or the whole path when
// those would include a path separator or leave an empty file name.
std::string BaseName(std::string_view path);

// Empty, or containing "*" or "?": refused with 64 before the file system is asked.
bool BreaksNameRule(std::string_view name);

// The whole input file, after the name rule.
FileError LoadInputFile(const std::string& path, std::string& text);

// The name rule, then the file: never the input itself (70), replaced
// through a temporary file so a failure leaves nothing partial.
FileError WriteOutputFile(const std::string& name, const std::string& inputPath, std::string_view header,
                          std::string_view pixels);

// The exit status of a run: 0 after "0" or an empty entry, 1 after an
// invalid option, and the error number after the error screen.
inline constexpr int kExitDone = 0;
inline constexpr int kExitInvalidOption = 1;

// Banner, passes, end sequence; returns the exit status.
int RunLoop(Terminal& terminal);

}  // namespace orbicand
