// The 80-column console on a byte-stream terminal: console operations in,
// bytes out. Pure: it keeps its own cursor column and wraps at column 80
// itself, so the layout holds whatever the terminal's width. On a terminal
// narrower than 80 columns each row is clipped at its width: what lies beyond
// is not sent, so nothing overwrites the last column.
#pragma once

#include <string>
#include <string_view>

namespace orbicand {

inline constexpr int kConsoleColumns = 80;

class ScreenEncoder {
 public:
  // ANSI: escape sequences for colours, clearing and cursor moves; plain:
  // text and line ends only (output that is not a terminal).
  explicit ScreenEncoder(bool ansi) : ansi_(ansi) {}

  void ClearScreen();
  void SetColours(int foreground, int background);
  void WriteText(std::string_view text);
  void NewLine();
  // Blanks the cell before the cursor and moves the cursor onto it, to the end
  // of the previous row when the cursor stands in column 1.
  void EraseBack();
  void ShowCursor(bool visible);

  // The terminal's width (0 or 80 and more: every column is shown).
  void SetVisibleColumns(int columns) { visible_ = columns; }

  // Bytes produced since the last call.
  std::string Take();

  int Column() const { return column_; }  // 1..81; 81: after the last column
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  // The sequence that puts the cursor at a row and column (from 1).
  static std::string CursorTo(int row, int column);

  // The SGR sequence for a console colour pair (index 16 or more: unchanged).
  static std::string ColourSequence(int foreground, int background);

 private:
  void ResolveWrap();
  bool Visible(int column) const { return !ansi_ || visible_ <= 0 || column <= visible_; }
  // The cursor at `column`, or at the last visible column when it lies beyond.
  std::string CursorColumn(int column) const;

  bool ansi_;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  int visible_ = 0;
  std::string out_;
};

}  // namespace orbicand
