// A whole pass from arbitrary file bytes: the first byte picks the option.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classic/identity.h"
#include "classic/pass.h"
#include "classic/hdr_writer.h"

using namespace orbicand;

namespace {

std::uint32_t U32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// The TIFF header parses back to its own counts and offsets.
void CheckTiff(const std::string& h, std::size_t entries, std::uint32_t stripBytes) {
  if (h.substr(0, 4) != std::string("II\x2a\0", 4) || U32(h, 4) != 8) std::abort();
  if (static_cast<std::size_t>(static_cast<unsigned char>(h[8]) | static_cast<unsigned char>(h[9]) << 8) != entries)
    std::abort();
  std::uint32_t strip = 0, count = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = 10 + 12 * i;
    const unsigned tag = static_cast<unsigned char>(h[at]) | static_cast<unsigned char>(h[at + 1]) << 8;
    if (tag == 273) strip = U32(h, at + 8);
    if (tag == 279) count = U32(h, at + 8);
  }
  if (strip != h.size() || count != stripBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kOptions[] = {"1", "2", "3", "4", "5", "10", "4 5", "0"};
  const std::string option = kOptions[data[0] % 8];
  // Bit 3 of the first byte: the full-sphere pass from every plane.
  const bool full = (data[0] & 8) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const LocalDateTime now{2026, 12, 13, 1, 2, 3};
  // A small memory figure keeps huge declared counts to error 7.
  constexpr std::uint64_t kBudget = 16u << 20;
  auto pass = [&] {
    return full ? ComputeFullPass(text, option, now, kBudget) : ComputePass(text, option, now, kBudget);
  };
  const PassImages a = pass();
  if (a.error != 0) {
    if (a.error != 7 && a.error != 9) std::abort();
    return 0;
  }
  if (a.greyPixels.size() != 259200 || a.floatPixels.size() != 1036800) std::abort();
  if ((!full && a.hdrScanlines.size() != 18720) || a.hdrHeader != BuildHdrHeader(kWebAddress)) std::abort();
  CheckTiff(a.greyTiffHeader, 16, 259200);
  CheckTiff(a.floatTiffHeader, 17, 1036800);
  // The full-sphere grey maps' levels, found by steps, equal the direct
  // computation, and the maps coded on two threads equal those coded on one.
  if (full && (option == "1" || option == "2")) {
    const SphereProfile sphere = ComputeSphereProfile(text, kBudget);
    const GreyLevels levels(sphere.maximum, option == "2");
    for (std::size_t i = 0; i < sphere.map.values.size(); i += 7) {
      const float v = sphere.map.values[i];
      if (levels(v) != GreyLevel(v, sphere.maximum, option == "2")) std::abort();
    }
    const MapEncoding encoding = option == "1" ? MapEncoding::kGreyLinear : MapEncoding::kGreyGamma;
    if (BuildSphereImage(encoding, sphere, now, 2).Pixels() != a.greyPixels) std::abort();
    if (BuildSphereImage(MapEncoding::kRgbe, sphere, now, 2).Pixels() != a.hdrScanlines) std::abort();
  }
  const PassImages b = pass();
  if (a.greyPixels != b.greyPixels || a.floatPixels != b.floatPixels || a.hdrScanlines != b.hdrScanlines ||
      a.greyTiffHeader != b.greyTiffHeader)
    std::abort();
  return 0;
}
