// Text preparation, token reading and number parsing on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "classic/token_stream.h"

using namespace orbicand;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TokenStream stream = PrepareIesText(text);
  // The stream's properties hold for any text.
  if (stream.find_first_of("\t\r\n,") != std::string::npos) std::abort();
  if (!stream.empty() && stream.back() != ' ') std::abort();
  // No leading blank, but where a TILT=INCLUDE block was taken off: like any
  // read, that leaves the tail after the last blank taken.
  if (!stream.empty() && stream.front() == ' ' && text.find("TILT=") == std::string_view::npos) std::abort();
  // Reads that run out restart; each leaves a tail of the stream. (A tail may
  // begin with the second blank of a long separator run: an empty token.)
  for (int take : {13, 7, 50}) {
    const std::size_t before = stream.size();
    TokenRead read = BeginRead(stream);
    for (int i = 0; i < take; ++i) (void)NextNumber(read);
    EndRead(read, stream);
    if (stream.size() > before || (!stream.empty() && stream.back() != ' ')) std::abort();
  }
  // Any token parses to a defined value, never not-a-number.
  const Extended v = ParseNumber(text.substr(0, 20000));
  if (v != v) std::abort();
  return 0;
}
