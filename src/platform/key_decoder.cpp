/*
 * Turns raw input bytes into a queue of keys. Feed passes each byte to FeedByte. In stream mode
 * each byte becomes a key at once. In terminal mode an ESC starts a sequence that is held in
 * partial_ until FinishSequence maps its final byte to a key, or until Flush settles it. Callers
 * drain keys_ with HasKey and TakeKey, in that order.
 */
#include "platform/keys.h"

namespace orbicand {

// Precondition: HasKey() is true, because front() and pop_front() on an empty deque are undefined.
Key KeyDecoder::TakeKey() {
  const Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::Feed(std::string_view bytes) {
  for (const char c : bytes) FeedByte(static_cast<unsigned char>(c));
}

void KeyDecoder::Flush() {
  if (partial_.empty()) return;
  if (partial_.size() == 1) {
    keys_.push_back(Key::Char(kEscapeChar));
  } else {
    keys_.push_back(Key::Code(KeyCode::kFunction));
  }
  partial_.clear();
}

void KeyDecoder::FeedByte(unsigned char b) {
  if (!terminal_) {
    // A pipe: CR, LF and CR LF are one Enter each; every other byte is a key.
    if (b == '\n' && afterCr_) {
      afterCr_ = false;
      return;
    }
    // A CR is remembered so that an LF right after it is swallowed: "\r\n" gives one Enter, but
    // "\n\n" gives two.
    afterCr_ = b == '\r';
    // CR passes through as character 13, which is kEnterChar; LF is mapped to Enter as well.
    keys_.push_back(Key::Char(b == '\n' ? kEnterChar : (b == 127 ? kBackspaceChar : b)));
    return;
  }
  if (partial_.empty()) {
    if (b == kEscapeChar) {
      partial_.push_back(static_cast<char>(b));
    } else {
      keys_.push_back(Key::Char(b == 127 ? kBackspaceChar : b));
    }
    return;
  }
  partial_.push_back(static_cast<char>(b));
  if (partial_.size() == 2) {
    if (b == '[' || b == 'O') return;  // CSI or SS3 follows
    if (b == kEscapeChar) {
      // ESC ESC: the first was a lone Escape; the second may start a sequence.
      keys_.push_back(Key::Char(kEscapeChar));
      partial_.assign(1, static_cast<char>(kEscapeChar));
      return;
    }
    // The second byte is consumed with the ESC, so ESC 'x' gives one kAlt key and no 'x'.
    keys_.push_back(Key::Code(KeyCode::kAlt));  // Alt + key
    partial_.clear();
    return;
  }
  // SS3 ends at its third byte, whatever that byte is; for example, ESC O A is Up.
  if (partial_[1] == 'O') {  // SS3: one final byte
    FinishSequence();
    return;
  }
  // Parameter bytes such as digits and ';' fall outside 0x40..0x7E and keep collecting, so ESC [ 5
  // ~ ends at '~'.
  if (b >= 0x40 && b <= 0x7E)
    FinishSequence();  // CSI final byte
  else if (partial_.size() > 32)
    FinishSequence();  // runaway sequence
}

void KeyDecoder::FinishSequence() {
  const char final = partial_.back();
  // The parameters lie between "ESC [" and the final byte: for ESC [ 3 ; 5 ~ they are "3;5". For a
  // three-byte SS3 sequence this takes zero bytes, giving an empty string.
  const std::string params = partial_.substr(2, partial_.size() - 3);
  KeyCode code = KeyCode::kFunction;
  switch (final) {
    case 'A': code = KeyCode::kUp; break;
    case 'B': code = KeyCode::kDown; break;
    case 'C': code = KeyCode::kRight; break;
    case 'D': code = KeyCode::kLeft; break;
    case 'H': code = KeyCode::kHome; break;
    case 'F': code = KeyCode::kEnd; break;
    case '~': {
      // Only the number before the first ';' counts, so a modifier is ignored: "3;5" gives "3",
      // which is kDelete.
      const std::string n = params.substr(0, params.find(';'));
      if (n == "1" || n == "7")
        code = KeyCode::kHome;
      else if (n == "4" || n == "8")
        code = KeyCode::kEnd;
      else if (n == "2")
        code = KeyCode::kInsert;
      else if (n == "3")
        code = KeyCode::kDelete;
      else if (n == "5")
        code = KeyCode::kPageUp;
      else if (n == "6")
        code = KeyCode::kPageDown;
      break;
    }
    // An unknown final byte leaves the key as kFunction.
    default: break;
  }
  keys_.push_back(Key::Code(code));
  partial_.clear();
}

}  // namespace orbicand
