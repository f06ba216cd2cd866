// Where a direction lands in the written light maps, read back through
// OpenEXR: the lat-long and cube maps through OpenEXR's own direction
// functions, the octahedral map through pbrt-v4's published equal-area
// mapping, the spot cookie through its projection formula. A luminaire that
// lights one quadrant (C 0..90, gamma 0..90) must light exactly the pixels
// whose directions lie in it, in the documented frame.
#include <OpenEXR/ImfDoubleAttribute.h>
#include <OpenEXR/ImfEnvmap.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

#include "formats/lm63.h"
#include "converter/light_maps.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
using Vec = std::array<double, 3>;

// Light of 1000 cd for C in 0..90 and gamma in 0..90, none elsewhere, on a
// 5 degree grid (so the light fades to nothing within 5 degrees outside).
std::string QuadrantFile() {
  std::ostringstream s;
  s << "IESNA:LM-63-2002\nTILT=NONE\n1 -1 1 37 73 1 2 0 0 0\n1 1 10\n";
  for (int k = 0; k <= 180; k += 5) s << k << " ";
  s << "\n";
  for (int c = 0; c <= 360; c += 5) s << c << " ";
  s << "\n";
  for (int c = 0; c <= 360; c += 5) {
    for (int k = 0; k <= 180; k += 5) s << (c <= 90 && k <= 90 ? 1000 : 0) << " ";
    s << "\n";
  }
  return s.str();
}

// The documented frames: nadir, C0 and C90 directions.
struct Axes {
  Vec nadir, c0, c90;
};
Axes AxesOf(Frame frame) {
  if (frame == Frame::kYUp) return {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}};
  return {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
}
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Check {
  int lit = 0, dark = 0;
};

// The pixel's value against the quadrant, given its direction (output frame)
// and how far (degrees) the pixel's own extent and centre may stray.
void CheckPixel(const Vec& direction, float value, const Axes& axes, double rotation, double margin,
                const std::string& where, Check& check) {
  const double length = std::sqrt(Dot(direction, direction));
  const double gamma = std::acos(std::clamp(Dot(direction, axes.nadir) / length, -1.0, 1.0)) / kDeg;
  double c = std::atan2(Dot(direction, axes.c90), Dot(direction, axes.c0)) / kDeg - rotation;
  c = std::fmod(std::fmod(c, 360.0) + 360.0, 360.0);
  if (gamma < 2 * margin) return;  // around the nadir every C meets
  const double cMargin = margin / std::sin(std::min(gamma, 180 - gamma) * kDeg);
  const bool inside = gamma < 90 - margin && c > cMargin && c < 90 - cMargin;
  const bool outside = gamma > 95 + margin || (c > 95 + cMargin && c < 355 - cMargin);
  if (inside) {
    ++check.lit;
    EXPECT_GT(value, 500.0f) << where << " gamma " << gamma << " C " << c;
  } else if (outside) {
    ++check.dark;
    EXPECT_EQ(value, 0.0f) << where << " gamma " << gamma << " C " << c;
  }
}

// pbrt-v4's equal-area square to sphere, as published (Clarberg's mapping).
Vec PbrtEqualAreaSquareToSphere(double px, double py) {
  const double u = 2 * px - 1, v = 2 * py - 1;
  const double up = std::fabs(u), vp = std::fabs(v);
  const double signedDistance = 1 - (up + vp);
  const double d = std::fabs(signedDistance);
  const double r = 1 - d;
  const double phi = (r == 0 ? 1 : (vp - up) / r + 1) * kPi / 4;
  const double z = std::copysign(1 - r * r, signedDistance);
  const double cosPhi = std::copysign(std::cos(phi), u), sinPhi = std::copysign(std::sin(phi), v);
  return {cosPhi * r * std::sqrt(std::max(0.0, 2 - r * r)), sinPhi * r * std::sqrt(std::max(0.0, 2 - r * r)), z};
}

struct ReadBack {
  Imf::Header header;
  int width = 0, height = 0;
  std::vector<float> red;
  float At(int x, int y) const { return red[static_cast<std::size_t>(y * width + x)]; }
};
ReadBack ReadExr(const std::string& path) {
  Imf::InputFile file(path.c_str());
  ReadBack r;
  r.header = file.header();
  const Imath::Box2i dw = r.header.dataWindow();
  r.width = dw.max.x - dw.min.x + 1;
  r.height = dw.max.y - dw.min.y + 1;
  r.red.resize(static_cast<std::size_t>(r.width * r.height));
  Imf::FrameBuffer frame;
  frame.insert("R", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(r.red.data()), sizeof(float),
                               sizeof(float) * static_cast<std::size_t>(r.width)));
  file.setFrameBuffer(frame);
  file.readPixels(dw.min.y, dw.max.y);
  return r;
}

struct Case {
  Projection projection;
  Frame frame;
  double rotation;
};

TEST(LightMapOrientation, QuadrantLandsWhereTheFrameSays) {
  const Luminaire file = ReadLm63(QuadrantFile());
  const Photometry photometry = ComputePhotometry(file);
  TempFolder folder;
  const Case cases[] = {
      {Projection::kLatLong, Frame::kYUp, 0},      {Projection::kLatLong, Frame::kZUp, 0},
      {Projection::kLatLong, Frame::kYUp, 90},     {Projection::kCube, Frame::kYUp, 0},
      {Projection::kCube, Frame::kZUp, 30},        {Projection::kOctahedral, Frame::kYUp, 0},
      {Projection::kOctahedral, Frame::kZUp, 200}, {Projection::kSpot, Frame::kYUp, 0},
      {Projection::kSpot, Frame::kYUp, 45},
  };
  for (const Case& c : cases) {
    LightMapRequest s;
    s.projections = {{c.projection, 90}};
    s.size = 256;
    s.format = "exr32";
    s.frame = c.frame;
    s.rotation = c.rotation;
    const LightMapOutcome outcome = BuildLightMaps(file, photometry, s, "quadrant.ies", 2);
    ASSERT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.files.size(), 1u);
    const std::string path = folder.Path("map" + outcome.files[0].ending);
    WriteFile(path, outcome.files[0].bytes);
    const ReadBack map = ReadExr(path);
    EXPECT_EQ(map.header.typedAttribute<Imf::DoubleAttribute>("candelaPerUnit").value(), 1.0);
    const Axes axes = AxesOf(c.frame);
    const std::string where = outcome.files[0].ending + " rotation " + std::to_string(c.rotation);
    Check check;
    const Imath::Box2i dw = map.header.dataWindow();
    switch (c.projection) {
      case Projection::kLatLong: {
        ASSERT_TRUE(Imf::hasEnvmap(map.header));
        EXPECT_EQ(Imf::envmap(map.header), Imf::ENVMAP_LATLONG);
        ASSERT_EQ(map.width, 256);
        ASSERT_EQ(map.height, 128);
        for (int y = 0; y < map.height; ++y)
          for (int x = 0; x < map.width; ++x) {
            const Imath::V3f d =
                Imf::LatLongMap::direction(dw, Imath::V2f(static_cast<float>(x), static_cast<float>(y)));
            // z-up: OpenEXR's picture with its axes renamed (x, y, z) -> (y, z, x).
            const Vec v = c.frame == Frame::kYUp ? Vec{d.x, d.y, d.z} : Vec{d.z, d.x, d.y};
            CheckPixel(v, map.At(x, y), axes, c.rotation, 2 * 180.0 / 128, where, check);
          }
        break;
      }
      case Projection::kCube: {
        ASSERT_TRUE(Imf::hasEnvmap(map.header));
        EXPECT_EQ(Imf::envmap(map.header), Imf::ENVMAP_CUBE);
        ASSERT_EQ(Imf::CubeMap::sizeOfFace(dw), 256);
        for (int face = 0; face < 6; ++face)
          for (int j = 0; j < 256; ++j)
            for (int i = 0; i < 256; ++i) {
              const auto f = static_cast<Imf::CubeMapFace>(face);
              const Imath::V2f inFace(static_cast<float>(i), static_cast<float>(j));
              const Imath::V2f at = Imf::CubeMap::pixelPosition(f, dw, inFace);
              const Imath::V3f d = Imf::CubeMap::direction(f, dw, inFace);
              CheckPixel({d.x, d.y, d.z}, map.At(static_cast<int>(at.x), static_cast<int>(at.y)), axes, c.rotation,
                         2 * 115.0 / 256, where, check);
            }
        break;
      }
      case Projection::kOctahedral: {
        EXPECT_FALSE(Imf::hasEnvmap(map.header));
        for (int y = 0; y < map.height; ++y)
          for (int x = 0; x < map.width; ++x) {
            const Vec w = PbrtEqualAreaSquareToSphere((x + 0.5) / 256, (y + 0.5) / 256);
            // pbrt-v4's goniometric light swaps y and z of the light's space.
            CheckPixel({w[0], w[2], w[1]}, map.At(x, y), axes, c.rotation, 3 * 203.0 / 256, where, check);
          }
        break;
      }
      default: {  // the spot's plane at unit distance below, seen from above: C0 right, C90 up
        const double t = std::tan(45 * kDeg);
        for (int y = 0; y < map.height; ++y)
          for (int x = 0; x < map.width; ++x) {
            const double right = (2 * (x + 0.5) / 256 - 1) * t, up = (1 - 2 * (y + 0.5) / 256) * t;
            const Axes plan = AxesOf(Frame::kZUp);
            CheckPixel({right, up, -1}, map.At(x, y), plan, c.rotation, 2 * (2 * t / 256) / kDeg, where, check);
          }
      }
    }
    EXPECT_GT(check.lit, map.width * map.height / 50) << where;
    EXPECT_GT(check.dark, map.width * map.height / 10) << where;
  }
}

}  // namespace
}  // namespace orbicand
