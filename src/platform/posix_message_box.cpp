/*
 * Shows the information box on the alternate screen and waits for a key to dismiss it.
 * ShowInformationBox splits the text with ShowableLines and uses the text form when the terminal
 * is not interactive. Otherwise it redraws BoxDrawing at the current size before each key is read,
 * so a resize key gives a new layout.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "common/showable.h"
#include "platform/line_mode.h"
#include "platform/message_box.h"

namespace orbicand {

namespace {

// The box centred on a screen of `rows` x `cols`, as bytes.
std::string BoxDrawing(const std::vector<std::string>& lines, const std::string& title, int rows, int cols) {
  std::size_t inner = title.size() + 2;
  for (const auto& l : lines) inner = std::max(inner, l.size());
  // The inner width fits the title plus 2, or the longest line, plus 4 for padding. It is capped
  // at cols - 2, but is never below 10. With lines of up to 30 characters on 80 columns, inner is
  // 34 and width is 36.
  inner = std::min<std::size_t>(inner + 4, static_cast<std::size_t>(std::max(10, cols - 2)));
  const int width = static_cast<int>(inner) + 2;
  const int height = static_cast<int>(lines.size()) + 6;
  // Centred, but clamped to row and column 1, so a box larger than the screen starts at the
  // corner.
  const int top = std::max(1, (rows - height) / 2 + 1);
  const int left = std::max(1, (cols - width) / 2 + 1);
  auto fit = [&](const std::string& s) {
    // Each row is cut or padded to exactly inner characters, so a line that is too long is cut off
    // at the right.
    std::string f = s.substr(0, inner);
    return f + std::string(inner - f.size(), ' ');
  };
  std::string s = "\x1b[?25l\x1b[0m\x1b[2J\x1b[0;30;47m";
  s +=
      ScreenEncoder::CursorTo(top, left) + "\x1b[0;97;44m" + fit(" i  " + title).insert(0, " ") + " " + "\x1b[0;30;47m";
  int row = top + 1;
  s += ScreenEncoder::CursorTo(row++, left) + " " + fit("") + " ";
  for (const auto& l : lines) s += ScreenEncoder::CursorTo(row++, left) + " " + fit("  " + l) + " ";
  s += ScreenEncoder::CursorTo(row++, left) + " " + fit("") + " ";
  const std::string ok = "[  OK  ]";
  // For width 36 and left 23, the 8-character OK mark starts at column 23 + 14 = 37.
  const int okLeft = left + (width - static_cast<int>(ok.size())) / 2;
  s += ScreenEncoder::CursorTo(row, left) + " " + fit("") + " " + ScreenEncoder::CursorTo(row, okLeft) +
       "\x1b[0;97;40m" + ok + "\x1b[0;30;47m";
  ++row;
  s += ScreenEncoder::CursorTo(row, left) + " " + fit("") + " " + "\x1b[0m";
  return s;
}

}  // namespace

void ShowInformationBox(Terminal& terminal, std::string_view text, std::string_view caption) {
  const std::vector<std::string> lines = ShowableLines(text);
  const std::string title = ShowableName(caption);
  if (!terminal.Interactive()) {
    ShowInformationAsText(terminal, text, caption);
    return;
  }
  terminal.EnterOverlay();
  for (;;) {
    // Drawn again when the terminal's size changes.
    terminal.Raw(BoxDrawing(lines, title, terminal.Rows(), terminal.Columns()));
    const std::optional<Key> key = terminal.ReadKey();
    // The end of input dismisses the box too.
    if (!key) break;
    if (key->code == KeyCode::kCharacter &&
        (key->character == kEnterChar || key->character == ' ' || key->character == kEscapeChar))
      break;
  }
  // BoxDrawing hides the cursor, so colours and the cursor are restored before the overlay is
  // left.
  terminal.Raw("\x1b[0m\x1b[?25h");
  terminal.LeaveOverlay();
}

}  // namespace orbicand
