// What the user sees and types in the console: banner, menu, report lines,
// rules, the invalid-option line, the error screen and the closing box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classic/map_kinds.h"
#include "common/errors.h"
#include "platform/terminal.h"

namespace orbicand {

// Centred to 80 columns; the odd blank goes to the right. Longer texts are
// returned unchanged.
std::string CentreText(std::string_view text);

// The option is the first field of the typed line: a quoted text, or the text
// up to the first comma less trailing blanks; "0" when empty.
std::string FirstField(std::string_view line);

// The menu, one line each: Quit, then two lines per map kind.
std::vector<std::string> MenuLines();

// The five lines of the closing box joined by CR LF, cut to 254 characters.
std::string ClosingBoxText(int version);
std::string ClosingBoxCaption(std::string_view title);

void ShowBanner(Terminal& t, std::string_view title);
// The edited entry of one line: at most 10000 characters, Backspace erases,
// other control characters and keys without a character are ignored. End of
// input ends the entry.
std::string ReadLine(Terminal& t);
std::string ReadMenuOption(Terminal& t);
void ShowCreated(Terminal& t, const MapKind& kind, std::string_view name);
void ShowRule(Terminal& t, char mark);
void ShowInvalidOption(Terminal& t, std::string_view option);
void ShowErrorScreen(Terminal& t, std::string_view heading, ErrorNumber number);
void WaitKey(Terminal& t);
void ShowClosingBox(Terminal& t, std::string_view title, int version);

}  // namespace orbicand
