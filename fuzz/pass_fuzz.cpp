// A pass from arbitrary file bytes. The first byte picks the option (bits
// 0-2), the pass (bit 3: the full-sphere pass from every plane) and, for the
// full-sphere pass, which probed row is coded (bits 4-7); the rest is the
// file.
//
// A map is 259200 pixels, too many for every input under the sanitizers, so
// the target runs the passes' own steps on what decides the maps' bytes: the
// default maps repeat one value along each row, so each row is checked once;
// the full-sphere map is computed at a grid of probe pixels by the code that
// computes the whole map, and rows made of those values are turned into grey
// levels and HDR scanlines by the code that does it for the map's rows. That
// the whole maps are made of these rows and probes, the unit tests show
// (tests/classic/pass_test.cpp, sphere_test.cpp); building them here, even
// for one input in sixteen, took the rate back down to a few hundred a
// second, because the fuzzer keeps mutating the inputs that reach them.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classic/full_pass.h"
#include "classic/hdr_writer.h"
#include "classic/identity.h"
#include "classic/pass.h"
#include "classic/photometric_record.h"
#include "classic/raster.h"
#include "classic/tiff_writer.h"

using namespace orbicand;

namespace {

const LocalDateTime kNow{2026, 12, 13, 1, 2, 3};
// The memory figure: a pass's fixed lists and 64 bytes per byte of the file.
// A number takes two bytes of text at least and four in a list, and a plane
// of twelve numbers or more brings the 1444 bytes of its profile along, so
// the lists and profiles of every sample file fit, and files that declare
// more than their text holds reach both sides of the figure. Counts declared
// far beyond the text end in error 7, as they would on a machine with less
// memory, instead of in loops over numbers the file does not hold; with a
// fixed 16 MB those loops took most of the time.
std::uint64_t BudgetFor(std::string_view text) { return kFixedPassBytes + 64u * text.size(); }

void Check(bool holds) {
  if (!holds) std::abort();
}

std::uint32_t U32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// The TIFF header parses back to its own counts and offsets.
void CheckTiff(const std::string& h, std::size_t entries, std::uint32_t stripBytes) {
  Check(h.substr(0, 4) == std::string("II\x2a\0", 4) && U32(h, 4) == 8);
  Check(static_cast<std::size_t>(static_cast<unsigned char>(h[8]) | static_cast<unsigned char>(h[9]) << 8) == entries);
  std::uint32_t strip = 0, count = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = 10 + 12 * i;
    const unsigned tag = static_cast<unsigned char>(h[at]) | static_cast<unsigned char>(h[at + 1]) << 8;
    if (tag == 273) strip = U32(h, at + 8);
    if (tag == 279) count = U32(h, at + 8);
  }
  Check(strip == h.size() && count == stripBytes);
}

void CheckHeaders() {
  CheckTiff(BuildGreyTiffHeader(kNow, kIdentification), 16, kMapPixels);
  CheckTiff(BuildFloatTiffHeader(kNow, kIdentification), 17, 4 * kMapPixels);
  Check(BuildHdrHeader(kWebAddress).ends_with("\n-Y 360 +X 720\n"));
}

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// --- The default pass ---

// The profile one default pass reads, bit for bit.
bool SameProfile(const PassProfile& a, const PassProfile& b) {
  using Bits = std::array<std::uint32_t, kBins + 1>;
  return a.error == b.error && SameBits(a.maximum, b.maximum) &&
         std::bit_cast<Bits>(a.profile) == std::bit_cast<Bits>(b.profile);
}

// Each row's grey entry, value and pair follow from the profile as the
// option asks: grey entry k from bin 361 - k, adjusted values scaled by the
// factor of the unadjusted maximum, the pair of each shown value. (A row
// whose value has the bits of the row before must have its entries too:
// only the first of a run is worked out again.)
void CheckDefaultRows(const PassProfile& pass, PassChoice choice, const PassRows& rows) {
  const float factor = AdjustmentFactor(pass.maximum);
  for (std::size_t k = 1; k <= kBins; ++k) {
    const float grey = pass.profile[kBins + 1 - k];
    if (k == 1 || !SameBits(grey, pass.profile[kBins + 2 - k]))
      Check(rows.grey[k] == (choice.grey ? GreyLevel(grey, pass.maximum, choice.gamma) : 0));
    else
      Check(rows.grey[k] == rows.grey[k - 1]);
    Check(SameBits(rows.profile[k], choice.adjusted ? pass.profile[k] * factor : pass.profile[k]));
    if (k == 1 || !SameBits(rows.profile[k], rows.profile[k - 1])) {
      const RgbePair pair = EncodeRgbeValue(rows.profile[k]);
      Check(rows.rgbe.mantissa[k] == pair.mantissa && rows.rgbe.exponent[k] == pair.exponent);
    } else {
      Check(rows.rgbe.mantissa[k] == rows.rgbe.mantissa[k - 1] && rows.rgbe.exponent[k] == rows.rgbe.exponent[k - 1]);
    }
  }
}

// --- The full-sphere pass ---

// The probe: rows at the poles, either side of the horizon and between;
// columns either side of every quarter turn (where the symmetries fold),
// half-degree columns among them, and the octants between.
constexpr std::array<int, 13> kProbeRows = {0, 1, 44, 89, 134, 178, 179, 180, 224, 269, 314, 358, 359};
constexpr std::array<int, 34> kProbeColumns = {0,   1,   2,   45,  89,  90,  91,  135, 179, 180, 181, 225,
                                               269, 270, 271, 315, 359, 360, 361, 405, 449, 450, 451, 495,
                                               539, 540, 541, 585, 629, 630, 631, 675, 718, 719};
constexpr SphereGrid kProbe{kProbeRows, kProbeColumns};

// Two whole rows from one probed row: each column holding the value of the
// probed column at or before it (runs, as a map's row has), and the probed
// values over and over (few runs, long stretches of literal bytes).
std::vector<float> RowsFromProbe(const std::vector<float>& probe, std::size_t probeRow) {
  const float* values = &probe[probeRow * kProbeColumns.size()];
  std::vector<float> rows(2 * kMapWidth);
  std::size_t held = 0;
  for (int c = 0; c < kMapWidth; ++c) {
    while (held + 1 < kProbeColumns.size() && kProbeColumns[held + 1] <= c) ++held;
    rows[static_cast<std::size_t>(c)] = values[held];
    rows[kMapWidth + static_cast<std::size_t>(c)] = values[static_cast<std::size_t>(c) % kProbeColumns.size()];
  }
  return rows;
}

// Run-length scanlines decoded back to each pixel's mantissa and exponent;
// every count must be one the format allows and every row exactly 720 wide.
std::vector<RgbePair> DecodeScanlines(const std::string& bytes, int rows) {
  std::vector<RgbePair> pixels(static_cast<std::size_t>(rows) * kMapWidth);
  std::size_t at = 0;
  const auto next = [&] {
    Check(at < bytes.size());
    return static_cast<std::uint8_t>(bytes[at++]);
  };
  for (int r = 0; r < rows; ++r) {
    Check(next() == 2 && next() == 2 && next() == (kMapWidth >> 8) && next() == (kMapWidth & 0xFF));
    std::array<std::array<std::uint8_t, kMapWidth>, 4> components{};
    for (auto& component : components) {
      for (std::size_t x = 0; x < component.size();) {
        const std::uint8_t count = next();
        Check(count != 0);
        const std::size_t n = count > 128 ? count - 128u : count;
        Check(x + n <= component.size());
        if (count > 128) {
          const std::uint8_t b = next();
          for (std::size_t i = 0; i < n; ++i) component[x++] = b;
        } else {
          for (std::size_t i = 0; i < n; ++i) component[x++] = next();
        }
      }
    }
    for (std::size_t c = 0; c < kMapWidth; ++c) {
      Check(components[0][c] == components[1][c] && components[0][c] == components[2][c]);
      pixels[static_cast<std::size_t>(r) * kMapWidth + c] = RgbePair{components[0][c], components[3][c]};
    }
  }
  Check(at == bytes.size());
  return pixels;
}

// The full-sphere pass up to its values: the planes read, the probe's
// values and their maximum.
struct SphereProbe {
  SpherePlanes read;
  std::vector<float> values;
  float maximum = 0;
};

SphereProbe ProbeSphere(std::string_view text) {
  SphereProbe probe;
  probe.read = ReadSpherePlanes(text, BudgetFor(text));
  if (probe.read.error) return probe;
  const SpherePlanes& read = probe.read;
  probe.values.resize(kProbe.Size());
  ComputeSphereValues(read.planes, read.profiles, read.type, kProbe, probe.values);
  probe.maximum = SphereMaximum(probe.values);
  return probe;
}

std::vector<std::uint32_t> BitsOf(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  for (const float v : values) bits.push_back(std::bit_cast<std::uint32_t>(v));
  return bits;
}

bool SameProbe(const SphereProbe& a, const SphereProbe& b) {
  if (a.read.error != b.read.error || a.read.type != b.read.type || a.read.planes.size() != b.read.planes.size() ||
      a.read.profiles.size() != b.read.profiles.size())
    return false;
  for (std::size_t i = 0; i < a.read.planes.size(); ++i)
    if (!SameBits(a.read.planes[i].angle, b.read.planes[i].angle) ||
        a.read.planes[i].profile != b.read.planes[i].profile)
      return false;
  for (std::size_t i = 0; i < a.read.profiles.size(); ++i)
    if (std::memcmp(a.read.profiles[i].data(), b.read.profiles[i].data(), sizeof(IntensityProfile)) != 0) return false;
  return BitsOf(a.values) == BitsOf(b.values) && SameBits(a.maximum, b.maximum);
}

// Every plane shows a profile that was read.
void CheckPlanes(const SpherePlanes& read) {
  Check(!read.planes.empty() && !read.profiles.empty());
  for (const Plane& p : read.planes) Check(p.profile < read.profiles.size());
}

// The levels found by steps equal the direct computation for every probed
// value, and the grey rows (which look up each run of one value once) hold
// each value's level.
void CheckGrey(const SphereProbe& probe, const std::vector<float>& rows, bool gamma) {
  const GreyLevels levels(probe.maximum, gamma);
  for (std::size_t i = 0; i < probe.values.size(); ++i) {
    const float v = probe.values[i];
    if (i == 0 || !SameBits(v, probe.values[i - 1])) Check(levels(v) == GreyLevel(v, probe.maximum, gamma));
  }
  std::string grey(rows.size(), '\0');
  for (std::size_t r = 0; r < rows.size() / kMapWidth; ++r)
    SphereGreyRow(levels, &rows[r * kMapWidth], &grey[r * kMapWidth]);
  for (std::size_t i = 0; i < rows.size(); ++i) Check(static_cast<std::uint8_t>(grey[i]) == levels(rows[i]));
}

// The rows' scanlines decode to each value's pair (scaled first when the map
// is adjusted), and the rows coded one by one give the bytes of all of them
// coded at once.
void CheckScanlines(const std::vector<float>& rows, std::optional<float> factor) {
  const int rowCount = static_cast<int>(rows.size() / kMapWidth);
  std::string together;
  AppendSphereScanlines(together, rows.data(), rowCount, factor);
  const std::vector<RgbePair> pixels = DecodeScanlines(together, rowCount);
  RgbePair pair{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == 0 || !SameBits(rows[i], rows[i - 1])) pair = EncodeRgbeValue(factor ? rows[i] * *factor : rows[i]);
    Check(pixels[i].mantissa == pair.mantissa && pixels[i].exponent == pair.exponent);
  }
  std::string apart;
  for (int r = 0; r < rowCount; ++r)
    AppendSphereScanlines(apart, &rows[static_cast<std::size_t>(r) * kMapWidth], 1, factor);
  Check(apart == together);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kOptions[] = {"1", "2", "3", "4", "5", "10", "4 5", "0"};
  const PassChoice choice = ChoiceOf(kOptions[data[0] % 8]);
  const bool full = (data[0] & 8) != 0;
  const std::size_t probeRow = (data[0] >> 4) % kProbeRows.size();
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckHeaders();
  // Errors are the lists' (9, 7) only, and the file is read the same twice.
  // What follows from the values is checked against its own definition.
  if (full) {
    const SphereProbe probe = ProbeSphere(text);
    Check(SameProbe(ProbeSphere(text), probe));
    if (probe.read.error) {
      Check(probe.read.error == 7 || probe.read.error == 9);
      return 0;
    }
    CheckPlanes(probe.read);
    const std::vector<float> rows = RowsFromProbe(probe.values, probeRow);
    if (choice.grey) CheckGrey(probe, rows, choice.gamma);
    CheckScanlines(rows, choice.adjusted ? std::optional<float>(AdjustmentFactor(probe.maximum)) : std::nullopt);
  } else {
    const PassProfile pass = ComputePassProfile(text, BudgetFor(text));
    Check(SameProfile(ComputePassProfile(text, BudgetFor(text)), pass));
    if (pass.error) {
      Check(pass.error == 7 || pass.error == 9);
      return 0;
    }
    CheckDefaultRows(pass, choice, RowsOf(pass, choice));
  }
  return 0;
}
