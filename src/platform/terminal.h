// The text console: an 80-column screen with the 16-colour palette, raw key
// input, and the alternate screen for the dialog and the closing box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/screen.h"

namespace orbicand {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The six console operations; colours persist until the next SetColours.
  virtual void ClearScreen() = 0;
  virtual void SetColours(int foreground, int background) = 0;
  virtual void WriteText(std::string_view text) = 0;
  virtual void NewLine() = 0;
  virtual void EraseBack() = 0;
  virtual void ShowCursor(bool visible) = 0;

  // The next key press; nothing when the input has ended.
  virtual std::optional<Key> ReadKey() = 0;

  // Full-screen views drawn over the console and removed again, leaving the
  // console's transcript as it was.
  virtual bool Interactive() const = 0;  // keys from a terminal and a screen to draw on
  virtual void EnterOverlay() = 0;
  virtual void LeaveOverlay() = 0;
  virtual void Raw(std::string_view bytes) = 0;  // drawing inside the overlay
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  // A whole line of keys up to Enter, for when input is not a terminal;
  // nothing when the input ends before a character.
  std::optional<std::string> ReadInputLine();
  // Plain text for when output is not a terminal.
  virtual void PlainOutput(std::string_view text) = 0;
};

// True when the standard error output is a terminal (progress lines go there).
bool ErrorOutputIsTerminal();

// The process's terminal, set up raw with its state saved and restored on
// every way out (normal exit, SIGINT/SIGTERM/SIGHUP, crash signals).
Terminal& ProcessTerminal();

}  // namespace orbicand
