/*
 * Checks key decoding and screen output. In terminal mode KeyDecoder turns escape sequences into
 * single key codes and holds an unfinished sequence until more bytes or a flush arrive. In stream
 * mode every byte is a character and any line end is Enter. ScreenEncoder tracks the cursor column
 * across 80-column rows, erases backwards across a row break and builds colour sequences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/screen.h"

namespace orbicand {
namespace {

// Feeds all bytes at once, then flushes so a trailing lone escape still comes out as character 27.
std::vector<Key> Decode(bool terminal, const std::string& bytes, bool flush = true) {
  KeyDecoder d(terminal);
  d.Feed(bytes);
  if (flush) d.Flush();
  std::vector<Key> keys;
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

const Key C(int c) { return Key::Char(c); }
const Key K(KeyCode k) { return Key::Code(k); }

// Both DEL and BS decode to 8. Modifier parameters such as ;5 are dropped, and an escape followed
// by a letter gives kAlt with no separate letter.
TEST(KeyDecoder, TerminalSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      // characters and control keys
      {"letters", "a1", {C('a'), C('1')}},
      {"enter is CR", "\r", {C(13)}},
      {"LF is a control key", "\n", {C(10)}},
      {"DEL and BS are Backspace", std::string("\x7f\x08", 2), {C(8), C(8)}},
      {"ctrl keys", "\x03\x1c\x1a", {C(3), C(28), C(26)}},
      {"8-bit bytes", "\xe9", {C(0xe9)}},
      // escape sequences: one key, no character
      {"arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {K(KeyCode::kUp), K(KeyCode::kDown), K(KeyCode::kRight), K(KeyCode::kLeft)}},
      {"ss3 arrows and keys", "\x1bOA\x1bOH\x1bOP", {K(KeyCode::kUp), K(KeyCode::kHome), K(KeyCode::kFunction)}},
      {"tilde keys",
       "\x1b[5~\x1b[6~\x1b[1~\x1b[4~\x1b[3~\x1b[15~",
       {K(KeyCode::kPageUp), K(KeyCode::kPageDown), K(KeyCode::kHome), K(KeyCode::kEnd), K(KeyCode::kDelete),
        K(KeyCode::kFunction)}},
      {"modified arrow", "\x1b[1;5C", {K(KeyCode::kRight)}},
      {"alt+letter", "\x1bx", {K(KeyCode::kAlt)}},
      {"lone escape on flush", "\x1b", {C(27)}},
      {"escape escape then arrow", "\x1b\x1b[A", {C(27), K(KeyCode::kUp)}},
      {"sequence then text", "\x1b[Ahi", {K(KeyCode::kUp), C('h'), C('i')}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(true, c.bytes), c.keys) << c.name;
}

// The decoder stays pending after the escape and after the [, and yields a key only once the final
// byte arrives.
TEST(KeyDecoder, PendingEscapeWaitsForMoreBytes) {
  KeyDecoder d(true);
  d.Feed("\x1b");
  EXPECT_TRUE(d.Pending());
  EXPECT_FALSE(d.HasKey());
  d.Feed("[");
  EXPECT_TRUE(d.Pending());
  d.Feed("B");
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.TakeKey(), K(KeyCode::kDown));
}

TEST(KeyDecoder, StreamMode) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  // CR LF folds into one Enter, but LF CR gives two, since only LF right after CR is absorbed.
  const Case cases[] = {
      {"LF is Enter", "3\n", {C('3'), C(13)}},
      {"CR is Enter", "3\r", {C('3'), C(13)}},
      {"CR LF is one Enter", "3\r\n\r\n", {C('3'), C(13), C(13)}},
      {"LF CR is two", "\n\r", {C(13), C(13)}},
      {"escape bytes are keys", "\x1b[A", {C(27), C('['), C('A')}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(false, c.bytes), c.keys) << c.name;
}

// After 80 characters the column is 81, one past the row's end.
TEST(ScreenEncoder, WrapsAtEightyColumns) {
  ScreenEncoder s(false);
  s.WriteText(std::string(80, 'x'));
  EXPECT_EQ(s.Column(), 81);
  s.NewLine();
  // An 80-character text and NewLine leave one empty row.
  EXPECT_EQ(s.Take(), std::string(80, 'x') + "\n\n");
  s.WriteText(std::string(80, 'a'));
  s.WriteText(std::string(80, 'b'));
  s.NewLine();
  EXPECT_EQ(s.Take(), std::string(80, 'a') + "\n" + std::string(80, 'b') + "\n\n");
}

// After 81 characters the cursor is at column 2 of the next row. The first erase clears column 1.
// The second goes up a row to column 80 and leaves Column at 80.
TEST(ScreenEncoder, EraseBackAcrossARow) {
  ScreenEncoder s(true);
  s.WriteText(std::string(80, 'x'));
  s.WriteText("y");
  s.Take();
  s.EraseBack();
  EXPECT_EQ(s.Take(), "\x1b[1G \x1b[1G");
  s.EraseBack();
  EXPECT_EQ(s.Take(), "\x1b[A\x1b[80G \x1b[80G");
  EXPECT_EQ(s.Column(), 80);
}

// Each sequence resets attributes before setting the foreground, then the background.
TEST(ScreenEncoder, Colours) {
  EXPECT_EQ(ScreenEncoder::ColourSequence(15, 1), "\x1b[0;97;44m");
  EXPECT_EQ(ScreenEncoder::ColourSequence(14, 4), "\x1b[0;93;41m");
  EXPECT_EQ(ScreenEncoder::ColourSequence(7, 0), "\x1b[0;37;40m");
  ScreenEncoder s(true);
  s.SetColours(16, 4);  // 16 or more leaves that colour unchanged
  EXPECT_EQ(s.Foreground(), 7);
  EXPECT_EQ(s.Background(), 4);
}

}  // namespace
}  // namespace orbicand
