#include "platform/screen.h"

namespace orbicand {
namespace {

// Console palette index (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8..15 their bright forms) to the ANSI colour number.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string ScreenEncoder::ColourSequence(int foreground, int background) {
  std::string s = "\x1b[0";
  if (foreground >= 0 && foreground < 16) {
    s.push_back(';');
    s.append(std::to_string((foreground < 8 ? 30 : 90) + kAnsiOf[foreground % 8]));
  }
  if (background >= 0 && background < 16) {
    s.push_back(';');
    s.append(std::to_string((background < 8 ? 40 : 100) + kAnsiOf[background % 8]));
  }
  s.push_back('m');
  return s;
}

std::string ScreenEncoder::CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void ScreenEncoder::ClearScreen() {
  if (ansi_) out_ += ColourSequence(foreground_, background_) + "\x1b[2J\x1b[H";
  column_ = 1;
}

void ScreenEncoder::SetColours(int foreground, int background) {
  if (foreground >= 0 && foreground < 16) foreground_ = foreground;
  if (background >= 0 && background < 16) background_ = background;
  if (ansi_) out_ += ColourSequence(foreground_, background_);
}

void ScreenEncoder::ResolveWrap() {
  // The previous text filled column 80: the cursor stands at column 1 of the
  // next row, scrolling when it was the bottom row.
  if (column_ > kConsoleColumns) {
    out_ += ansi_ ? "\r\n" : "\n";
    column_ = 1;
  }
}

void ScreenEncoder::WriteText(std::string_view text) {
  for (const char c : text) {
    ResolveWrap();
    if (Visible(column_)) out_ += c;
    ++column_;
  }
}

std::string ScreenEncoder::CursorColumn(int column) const {
  const int shown = Visible(column) ? column : visible_;
  return "\x1b[" + std::to_string(shown) + "G";
}

void ScreenEncoder::NewLine() {
  ResolveWrap();
  out_ += ansi_ ? "\r\n" : "\n";
  column_ = 1;
}

void ScreenEncoder::EraseBack() {
  if (!ansi_) {
    column_ = column_ == 1 ? kConsoleColumns : column_ - 1;
    return;
  }
  if (column_ == 1) {
    // Back to the last cell of the row above.
    column_ = kConsoleColumns;
    out_ += "\x1b[A";
    if (Visible(column_)) out_ += CursorColumn(column_) + " ";
    out_ += CursorColumn(column_);
    return;
  }
  --column_;
  // A cell beyond the terminal's width is not shown: only the count moves.
  if (Visible(column_)) out_ += CursorColumn(column_) + " ";
  out_ += CursorColumn(column_);
}

void ScreenEncoder::ShowCursor(bool visible) {
  if (ansi_) out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
}

std::string ScreenEncoder::Take() {
  std::string s;
  s.swap(out_);
  return s;
}

}  // namespace orbicand
