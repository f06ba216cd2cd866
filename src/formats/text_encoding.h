// The 8-bit text of photometric files as UTF-8. Text that is valid UTF-8
// stays as it is; anything else is read as the Western 8-bit character set
// (Windows-1252, whose upper half is Latin-1's with typographic marks in
// 0x80-0x9F), as files written by Windows programs are.
#pragma once

#include <string>
#include <string_view>

namespace orbicand {

bool IsValidUtf8(std::string_view text);
std::string Windows1252ToUtf8(std::string_view text);
std::string TextToUtf8(std::string_view text);

// TextToUtf8 with control characters (below 32, 127, and U+0080-U+009F)
// shown as \xNN or \u00NN, for terminals.
std::string ShowableText(std::string_view text);

}  // namespace orbicand
