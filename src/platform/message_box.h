// A modal information box with an OK button.
#pragma once

#include <string_view>

#include "platform/terminal.h"

namespace orbicand {

// Lines of `text` are separated by CR LF. Returns when the user acknowledges
// the box (Enter, Space or Esc), or when the input has ended.
void ShowInformationBox(Terminal& terminal, std::string_view text, std::string_view caption);

}  // namespace orbicand
