// The dialog and the information box when there is no screen to draw on:
// input that is not a terminal gives the path as one line, and the box is
// printed as text. The same on every OS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace orbicand {

// The lines of a text joined by CR LF, each shown with its control bytes escaped.
std::vector<std::string> ShowableLines(std::string_view text);

// One line is the path, completed against the current folder; an empty line
// or the end of input cancels ("*.ies"). A path over 255 characters is refused
// and another line read.
std::string ChooseInputFileFromLine(Terminal& terminal);

// The caption, the text's lines and an OK mark; returns after one line.
void ShowInformationAsText(Terminal& terminal, std::string_view text, std::string_view caption);

}  // namespace orbicand
