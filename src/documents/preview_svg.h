// The preview of a luminaire: a floor plan with isolux lines and a picture of
// a wall and the floor in front of it (raster panels, embedded as PNG), and
// its figures as vector text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/little_endian.h"
#include "photometry/illuminance.h"

namespace orbicand {

// 8-bit RGB, row-major, top row first.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// The plan in false colour (dark blue through orange to pale yellow) by the
// fixed tone map; the wall view as a warm grey photograph by the same map,
// metre lines darker, an unlit surface faintly visible.
RgbImage PlanColours(const PlanGrid& plan);
RgbImage ViewColours(const View& view);
// Both panels side by side (the plan left, the view right, tops aligned).
RgbImage SideBySide(const RgbImage& left, const RgbImage& right);
// Half the width and height, each pixel the mean of four (for thumbnails).
RgbImage Halved(const RgbImage& image);

// The isolux levels drawn on a plan: up to six values of 1, 2, 5 x 10^k
// from the largest below the plan's maximum downwards.
std::vector<double> IsoluxLevels(double maximum);

struct PreviewPicture {
  std::string title;                                       // shown as it is (escaped here)
  std::vector<std::pair<std::string, std::string>> facts;  // label, value
  std::string planCaption;
  PlanGrid plan;
  ByteString planPng;
  int viewWidth = 0, viewHeight = 0;
  ByteString viewPng;
};
std::string BuildPreviewSvg(const PreviewPicture& picture);

}  // namespace orbicand
