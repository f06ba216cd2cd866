// The full-sphere pass in the steps it is built of, for callers that look at
// part of its maps: the planes read from the file, then a row at a time the
// grey levels and the HDR scanlines. ComputeSphereProfile, BuildSphereImage
// and ComputeFullPass (pass.h) are made of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "classic/profile.h"
#include "classic/sphere.h"
#include "common/errors.h"
#include "common/little_endian.h"
#include "luminaire/symmetry.h"

namespace orbicand {

// The file's horizontal planes and their profiles, from which BuildSphereMap
// (or ComputeSphereValues, for some pixels) makes the map. Error 9 or 7 when
// the lists cannot be created, 7 when the profiles do not fit the memory.
struct SpherePlanes {
  ErrorNumber error = error::kNone;
  PhotometricType type = PhotometricType::kC;
  std::vector<Plane> planes;
  std::vector<IntensityProfile> profiles;
};
SpherePlanes ReadSpherePlanes(std::string_view fileText, std::uint64_t availableBytes);

// One raster row of a grey map: the level of each of 720 values.
void SphereGreyRow(const GreyLevels& levels, const float* values, char* row);

// The HDR scanlines of `rows` rows of 720 values, row-major, appended to
// `out`; `factor`, when given, scales each value first. Rows coded apart and
// joined in order give the bytes of the rows coded at once, which is how
// threads share a map (a chunk of kRowsPerChunk rows each).
void AppendSphereScanlines(ByteString& out, const float* values, int rows, std::optional<float> factor);

}  // namespace orbicand
