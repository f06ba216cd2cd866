// The EULUMDAT reader on arbitrary bytes, and what a file it reads becomes:
// its LM-63 model written and read back, and EULUMDAT written again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/eulumdat.h"
#include "formats/lm63.h"

using namespace orbicand;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)LooksLikeLdt(text);
  const LdtFile ldt = ReadLdt(text);
  if (!ldt.error.empty()) return 0;
  const Luminaire model = LuminaireOfLdt(ldt);
  if (!model.complete) return 0;  // intensities beyond what a number holds: refused
  const Luminaire read = ReadLm63(WriteLm63(model));
  if (!read.complete || read.candela.size() != model.candela.size()) std::abort();
  const LdtFile back = LdtOfLuminaire(read, {1000, 500});
  if (back.error.empty() && !ReadLdt(WriteLdt(back)).error.empty()) std::abort();
  return 0;
}
