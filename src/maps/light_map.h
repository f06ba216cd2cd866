// Light maps for renderers and engines: the distribution projected onto an
// image, each pixel the mean intensity (candela) over the pixel's own solid
// angle.
//
// Output frames (the luminaire's nadir, C0 and C90 planes):
//   y-up: nadir -Y, C0 +X, C90 -Z      z-up: nadir -Z, C0 +X, C90 +Y
// A rotation of R degrees turns the luminaire about the vertical so that its
// C0 plane lies at azimuth R (counter-clockwise seen from above).
//
// Projections, image position (x, y) in pixels from the top-left corner:
//   latlong     W x W/2. Longitude lon = pi - 2 pi x / W, latitude
//               lat = pi/2 - pi y / H. y-up as OpenEXR's lat-long maps:
//               (sin lon cos lat, sin lat, cos lon cos lat); z-up:
//               (cos lon cos lat, sin lon cos lat, sin lat). Zenith at the
//               top, nadir at the bottom row.
//   cube        N x 6N: OpenEXR's vertical strip, faces +X -X +Y -Y +Z -Z
//               from the top, each in OpenEXR's orientation.
//   octahedral  N x N: pbrt-v4's equal-area square (u, v) = (x/N, y/N) for its
//               goniometric light, which swaps y and z: the light-space
//               direction is (w.x, w.z, w.y) of w = EqualAreaSquareToSphere(u, v).
//   spot        N x N: the plane at unit distance below the luminaire, seen
//               from above: C0 to the right, C90 up, the nadir at the centre;
//               the square spans the cone's full angle across.
//   profile     N x 1: pixel i the intensity at gamma = (i + 1/2) 180 / N
//               degrees, averaged over C. (Frame and rotation do not apply.)
#pragma once

#include <string_view>
#include <vector>

#include "photometry/distribution.h"

namespace orbicand {

enum class Projection { kLatLong, kCube, kOctahedral, kSpot, kProfile };
enum class Frame { kYUp, kZUp };

struct MapGeometry {
  Projection projection = Projection::kLatLong;
  int size = 512;  // N (latlong: the width)
  Frame frame = Frame::kYUp;
  double rotation = 0;    // degrees added to every C
  double spotAngle = 60;  // full cone angle, degrees (spot only)
};

int MapWidth(const MapGeometry& g);
int MapHeight(const MapGeometry& g);

// The direction through image position (x, y), in the output frame (spot:
// the luminaire's frame before rotation), and the solid angle per unit of
// image area there.
struct ImagePoint {
  Direction direction;
  double density = 0;
};
ImagePoint PointOfImage(const MapGeometry& g, double x, double y);

// The solid angle of pixel (x, y) (profile: of its ring of gamma), steradians.
double PixelSolidAngle(const MapGeometry& g, int x, int y);
// The same for a whole row, with fewer arctangents.
std::vector<double> RowSolidAngles(const MapGeometry& g, int y);

// The flux a map integrates to: the sum of pixel x solid angle (lumens, for
// candela pixels). `workers` threads share the rows; the sum is the same for any number.
double IntegratedFlux(const std::vector<float>& values, const MapGeometry& g, unsigned workers = 1);

// An output-frame direction in the luminaire's frame.
Direction ToLuminaire(const MapGeometry& g, const Direction& w);

// Row-major, top row first.
struct LightMap {
  int width = 0;
  int height = 0;
  std::vector<float> values;  // mean candela over each pixel
};

// `workers` threads share the rows.
LightMap BakeLightMap(const Distribution& d, const MapGeometry& g, unsigned workers = 1);

}  // namespace orbicand
