/*
 * Shows an information message in a Windows message box, or as plain text on the terminal when the
 * console is not interactive.
 */
#include <windows.h>

#include <string>

#include "platform/line_mode.h"
#include "platform/message_box.h"

namespace orbicand {

void ShowInformationBox(Terminal& terminal, std::string_view text, std::string_view caption) {
  if (!terminal.Interactive()) {
    ShowInformationAsText(terminal, text, caption);
    return;
  }
  const std::string t(text), c(caption);
  MessageBoxA(nullptr, t.c_str(), c.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace orbicand
