#include "classic/sphere.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orbicand {
namespace {

constexpr int kRows = 360;
constexpr int kColumns = 720;
constexpr double kDegree = std::numbers::pi / 180.0;

template <int N>
constexpr std::array<int, N> Indices() {
  std::array<int, N> indices{};
  for (int i = 0; i < N; ++i) indices[static_cast<std::size_t>(i)] = i;
  return indices;
}
constexpr std::array<int, kRows> kEveryRow = Indices<kRows>();
constexpr std::array<int, kColumns> kEveryColumn = Indices<kColumns>();

// The planes in angle order (planes of one angle keep their file order) and
// their angles, which the mixes search.
struct SortedPlanes {
  std::vector<Plane> planes;
  std::vector<float> angles;
};

SortedPlanes SortByAngle(const std::vector<Plane>& planesInFileOrder) {
  SortedPlanes sorted{planesInFileOrder, {}};
  std::stable_sort(sorted.planes.begin(), sorted.planes.end(),
                   [](const Plane& x, const Plane& y) { return x.angle < y.angle; });
  for (const Plane& p : sorted.planes) sorted.angles.push_back(p.angle);
  return sorted;
}

// The two planes' profiles a mix names, and its weight: bin k of the blend
// is (1 - t) lower + t upper in double, stored as single, and the lower
// plane's value itself where t is 0.
struct Blend {
  const IntensityProfile* lower;
  const IntensityProfile* upper;
  double t;

  static float Mixed(float a, float b, double t) {
    return static_cast<float>((1.0 - t) * static_cast<double>(a) + t * static_cast<double>(b));
  }
  float operator()(int bin) const {
    const auto k = static_cast<std::size_t>(bin);
    return t == 0.0 ? (*lower)[k] : Mixed((*lower)[k], (*upper)[k], t);
  }
  // `count` bins from `bin` on, each written `stride` values after the one
  // before: the same values, in loops the compiler vectorises.
  void Bins(int bin, std::size_t count, float* out, std::size_t stride) const {
    const float* a = lower->data() + bin;
    const float* b = upper->data() + bin;
    if (t == 0.0) {
      for (std::size_t k = 0; k < count; ++k) out[k * stride] = a[k];
      return;
    }
    for (std::size_t k = 0; k < count; ++k) out[k * stride] = Mixed(a[k], b[k], t);
  }
};

Blend BlendOf(const SortedPlanes& sorted, const std::vector<IntensityProfile>& profiles, const PlaneMix& m) {
  return {&profiles[sorted.planes[m.lower].profile], &profiles[sorted.planes[m.upper].profile], m.t};
}

// Rows that follow one another in the grid and in the map: `count` rows from
// grid row `first`, map row `row`.
struct RowRun {
  std::size_t first;
  std::size_t count;
  int row;
};

std::vector<RowRun> RunsOf(std::span<const int> rows) {
  std::vector<RowRun> runs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!runs.empty() && rows[i] == runs.back().row + static_cast<int>(runs.back().count))
      ++runs.back().count;
    else
      runs.push_back({i, 1, rows[i]});
  }
  return runs;
}

// Type C: a column is one horizontal angle, so each column blends the same
// two planes bin by bin, and the planes' symmetry says which two. A run of
// rows is a run of bins, a loop the compiler vectorises (the whole map is
// one run).
void FillTypeC(const SortedPlanes& sorted, const std::vector<IntensityProfile>& profiles, SphereGrid grid,
               std::span<float> values) {
  const Symmetry symmetry = ClassifySymmetry(sorted.angles);
  const std::vector<RowRun> runs = RunsOf(grid.rows);
  const std::size_t stride = grid.columns.size();
  for (std::size_t j = 0; j < grid.columns.size(); ++j) {
    const Blend blend = BlendOf(sorted, profiles, MixForAngle(grid.columns[j] / 2.0, sorted.angles, symmetry));
    for (const RowRun& run : runs) blend.Bins(run.row + 1, run.count, values.data() + run.first * stride + j, stride);
  }
}

// Types A and B. Axes of the luminaire: z up, x towards the map's 0 degree
// column, y towards its 90 degree column. The photometric axis (vertical 0,
// horizontal 0) points down (-z), so the beam lands at the map's top row as
// a downlight's does; a positive vertical angle tilts towards +x and a
// positive horizontal angle towards +y.
//   Type B (polar axis y, horizontal): vertical angle V turns the plane
//     about y; horizontal angle H is measured in the plane towards +y.
//     d = cos H (sin V x - cos V z) + sin H y
//   Type A (polar axis x): horizontal angle H turns the plane about x;
//     vertical angle V is measured in the plane towards +x.
//     d = cos V (sin H y - cos H z) + sin V x

// The sine and cosine of the angle a row or a column stands for: the
// vertical angle (r + 1)/2 of row r, the horizontal angle c/2 of column c.
struct SineCosine {
  double sin, cos;
};
SineCosine OfRow(int r) {
  const double v = (r + 1) / 2.0 * kDegree;
  return {std::sin(v), std::cos(v)};
}
SineCosine OfColumn(int c) {
  const double h = c / 2.0 * kDegree;
  return {std::sin(h), std::cos(h)};
}

// The direction of a pixel in the type's own angles, in degrees.
struct TypeAngles {
  double vertical, horizontal;
};
TypeAngles AnglesInType(PhotometricType type, SineCosine row, SineCosine column) {
  const double dx = row.sin * column.cos, dy = row.sin * column.sin, dz = -row.cos;
  if (type == PhotometricType::kB)
    return {std::atan2(dx, -dz) / kDegree, std::asin(std::clamp(dy, -1.0, 1.0)) / kDegree};
  return {std::asin(std::clamp(dx, -1.0, 1.0)) / kDegree, std::atan2(dy, -dz) / kDegree};
}

// A horizontal angle brought into the planes' range. Planes that start at 0
// describe one side only: the other side is its mirror image (H and -H alike).
double FoldHorizontal(double horizontal, const std::vector<float>& angles, bool mirrored) {
  if (mirrored) horizontal = std::fabs(horizontal);
  return std::clamp(horizontal, static_cast<double>(angles.front()), static_cast<double>(angles.back()));
}

void FillTypesAB(const SortedPlanes& sorted, const std::vector<IntensityProfile>& profiles, PhotometricType type,
                 SphereGrid grid, std::span<float> values) {
  const bool mirrored = sorted.angles.front() >= 0.0f;
  // Each column's sine and cosine once, not once in every row.
  std::vector<SineCosine> columns;
  columns.reserve(grid.columns.size());
  for (const int c : grid.columns) columns.push_back(OfColumn(c));
  for (std::size_t i = 0; i < grid.rows.size(); ++i) {
    const SineCosine row = OfRow(grid.rows[i]);
    for (std::size_t j = 0; j < grid.columns.size(); ++j) {
      const TypeAngles a = AnglesInType(type, row, columns[j]);
      const PlaneMix m = MixBetween(FoldHorizontal(a.horizontal, sorted.angles, mirrored), sorted.angles);
      values[i * grid.columns.size() + j] =
          BlendOf(sorted, profiles, m)(AngleBin(static_cast<float>(a.vertical + 90.0)));
    }
  }
}

}  // namespace

SphereGrid WholeSphereGrid() { return {kEveryRow, kEveryColumn}; }

SphereMap BuildSphereMap(const std::vector<Plane>& planesInFileOrder, const std::vector<IntensityProfile>& profiles,
                         PhotometricType type) {
  SphereMap map;
  ComputeSphereValues(planesInFileOrder, profiles, type, WholeSphereGrid(), map.values);
  return map;
}

void ComputeSphereValues(const std::vector<Plane>& planesInFileOrder, const std::vector<IntensityProfile>& profiles,
                         PhotometricType type, SphereGrid grid, std::span<float> values) {
  // Without planes the map is dark.
  if (planesInFileOrder.empty()) {
    std::fill(values.begin(), values.end(), 0.0f);
    return;
  }
  const SortedPlanes sorted = SortByAngle(planesInFileOrder);
  if (type == PhotometricType::kC)
    FillTypeC(sorted, profiles, grid, values);
  else
    FillTypesAB(sorted, profiles, type, grid, values);
}

float SphereMaximum(const SphereMap& map) { return SphereMaximum(std::span<const float>(map.values)); }

float SphereMaximum(std::span<const float> values) {
  // One value after the other: a value that is not a number takes the place
  // of the maximum, as in the profile's maximum. A block in which the maximum
  // is at least every value (no new maximum, no value that is not a number)
  // changes nothing and is passed over whole.
  constexpr std::size_t kBlock = 16;
  float maximum = 0.0f;
  std::size_t i = 0;
  for (; i + kBlock <= values.size(); i += kBlock) {
    bool unchanged = true;
    for (std::size_t j = 0; j < kBlock; ++j) unchanged &= maximum >= values[i + j];
    if (unchanged) continue;
    for (std::size_t j = 0; j < kBlock; ++j)
      if (!(maximum >= values[i + j])) maximum = values[i + j];
  }
  for (; i < values.size(); ++i)
    if (!(maximum >= values[i])) maximum = values[i];
  return maximum;
}

}  // namespace orbicand
