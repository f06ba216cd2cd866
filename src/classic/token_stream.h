// IES text preparation and the token stream.
//
// The file text becomes a stream of tokens separated by single blanks (runs of
// more than 64 separators leave empty tokens); readers take numbers off its
// front with BeginRead / NextNumber / EndRead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/numeric.h"

namespace orbicand {

// No TAB, CR, LF or comma; no leading blank; ends with a blank unless empty.
using TokenStream = std::string;

// One reader's walk over the stream. It refers to the stream's text, which
// nothing changes while the read lasts. `next` is the 0-based index just after
// the last blank consumed (0 before the first token).
struct TokenRead {
  std::string_view text;
  std::size_t next = 0;
};

TokenStream PrepareIesText(std::string_view fileText);

TokenRead BeginRead(const TokenStream& stream);
std::string_view NextToken(TokenRead& read);
Extended ParseNumber(std::string_view token);
Extended NextNumber(TokenRead& read);
void EndRead(const TokenRead& read, TokenStream& stream);

// 10^n correctly rounded to extended precision (a table built at compile
// time, src/classic/powers_of_ten.cpp); infinite beyond the format's range, and
// 1 / 10^-n for negative n.
Extended PowerOfTen(int n);

}  // namespace orbicand
