// Keyboard input as keys: bytes in, keys out. Pure: no file descriptor and no
// clock, so every byte sequence can be tested.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace orbicand {

enum class KeyCode {
  kCharacter,  // a key that yields `character` (control characters included)
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kFunction,  // F1..F12 and other keys of an escape sequence
  kAlt,       // a key pressed with Alt: yields no character
  kResize,    // not a key: the terminal's size changed, views redraw
};

struct Key {
  KeyCode code = KeyCode::kCharacter;
  int character = -1;  // 0..255 for kCharacter, -1 otherwise

  bool operator==(const Key&) const = default;
  static Key Char(int c) { return Key{KeyCode::kCharacter, c}; }
  static Key Code(KeyCode k) { return Key{k, -1}; }
};

inline constexpr int kEnterChar = 13;
inline constexpr int kBackspaceChar = 8;
inline constexpr int kEscapeChar = 27;

class KeyDecoder {
 public:
  // Terminal mode decodes escape sequences, CR is Enter and DEL is Backspace.
  // Stream mode (input that is not a terminal) takes bytes as they are, with
  // CR, LF and CR LF each one Enter.
  explicit KeyDecoder(bool terminalMode) : terminal_(terminalMode) {}

  void Feed(std::string_view bytes);
  // No more bytes came for a while: a lone ESC is the Escape key, and an
  // unfinished sequence is dropped as one key without a character.
  void Flush();
  // True while the bytes so far may be the start of a longer sequence.
  bool Pending() const { return !partial_.empty(); }

  bool HasKey() const { return !keys_.empty(); }
  Key TakeKey();

 private:
  void FeedByte(unsigned char b);
  void FinishSequence();

  bool terminal_;
  bool afterCr_ = false;
  std::string partial_;
  std::deque<Key> keys_;
};

}  // namespace orbicand
