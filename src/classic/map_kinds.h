// The maps the tool writes, one row each: how the user names a map (menu key,
// command-line flags), the file it becomes (ending), what it is called in
// messages, and how its image is built. Everything else reads this table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbicand {

// A map kind inside the program; its menu key and flags exist only at the edges.
enum class MapOption { kGobo, kGoboGamma, kHdr, kHdrAdjusted, kFloat };

// How the pixels are built from the intensities.
enum class MapEncoding {
  kGreyLinear,    // 8-bit grey, level = 255 v / maximum
  kGreyGamma,     // 8-bit grey through the power 2.2
  kRgbe,          // Radiance RGBE of the candela values
  kRgbeAdjusted,  // Radiance RGBE after scaling the maximum to 2.71828
  kFloat,         // 32-bit float TIFF of the candela values
};

struct MapKind {
  MapOption option;
  std::string_view menuKey;      // typed at the menu; "-KEY" on the command line
  std::string_view longFlag;     // the converter's long option
  std::string_view ending;       // appended to the base name
  std::string_view description;  // "Created NAME as DESCRIPTION."
  std::string_view menuTitle;    // first menu line, before "(*ENDING)"
  std::string_view menuUse;      // second menu line
  std::string_view createdMark;  // the console's mark in front of "Created"
  std::string_view helpSummary;  // the converter's --help line, before ", NAME"
  std::string_view helpNote;     // after the name, in parentheses (may be empty)
  MapEncoding encoding;
};

inline constexpr MapKind kMapKinds[] = {
    {MapOption::kGobo, "1", "--gobo", ".tif", "8-bit greyscale Gobo/Mask", "Convert Candela to 8-bit spherical linear",
     "to use as Gobo or Mask [v: light at bottom].", ">> ", "8-bit linear grey TIFF", "light at the bottom",
     MapEncoding::kGreyLinear},
    {MapOption::kGoboGamma, "2", "--gobo-gamma", "_G.tif", "8-bit greyscale Gobo/Mask with Gamma 2.2",
     "Convert Candela to 8-bit spherical with Gamma 2.2", "to use as Gobo or Mask [v: light at bottom].", ">> ",
     "8-bit grey TIFF through the power 2.2", "", MapEncoding::kGreyGamma},
    {MapOption::kHdr, "3", "--hdr", ".hdr", "96-bit HDRI", "Convert Candela values to 96-bit spherical",
     "to use for IBL [^: light on top].", ">> ", "Radiance RGBE with true candela", "light on top", MapEncoding::kRgbe},
    {MapOption::kHdrAdjusted, "4", "--hdr-adjusted", "_CA.hdr", "96-bit HDRI with Candela adjusted",
     "Convert Candela values to 96-bit spherical", "with adjusted Candela values to use for IBL [^: light on top].",
     ">> ", "Radiance RGBE scaled so the peak is 2.71828", "", MapEncoding::kRgbeAdjusted},
    {MapOption::kFloat, "5", "--float", "_32.tif", "32-bit single float greyscale file",
     "Convert to 32-bit monochrome single float", "with true Candela values.", ">>> ",
     "32-bit float grey TIFF with true candela", "", MapEncoding::kFloat},
};

// The ending's prefix of the full-sphere maps: NAME_full.tif, ...
inline constexpr std::string_view kFullSphereEnding = "_full";

const MapKind& KindOf(MapOption option);

// The kind whose menu key equals the text exactly, if any.
std::optional<MapOption> OptionForMenuKey(std::string_view key);

}  // namespace orbicand
