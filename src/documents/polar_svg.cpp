// Polar candela diagram:
//
//   600 x 680 user units; the diagram is centred at (300, 320) with radius 250
//   for the outermost ring; a title line above, the caption below.
//   Curves: polylines of (angle, candela) with 0 degrees straight down,
//   angles to the right of the axis for the 0 (90) plane, to the left for 180 (270).
#include "documents/polar_svg.h"

#include "common/number_text.h"
#include "documents/markup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace orbicand {
namespace {

constexpr double kCentreX = 300, kCentreY = 320, kRadius = 250;
constexpr double kWidth = 600, kHeight = 680;

std::string Escape(const std::string& text) { return EscapeMarkup(text); }

std::string Number(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", x);
  return buffer;
}

std::string Label(double candela) { return NumberText(candela, 6) + " cd"; }

std::string Curve(const std::vector<double>& angles, const std::vector<double>& right, const std::vector<double>& left,
                  double scale, double outer, const char* colour, const char* dashes) {
  // Left side from the outside in, then the right side from the axis out: one line through the axis.
  std::vector<double> a, v;
  for (std::size_t k = angles.size(); k-- > 0;) {
    a.push_back(-angles[k]);
    v.push_back(k < left.size() ? left[k] : 0);
  }
  for (std::size_t k = 0; k < angles.size(); ++k) {
    a.push_back(angles[k]);
    v.push_back(k < right.size() ? right[k] : 0);
  }
  std::string points;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double rad = std::fabs(a[k]) * std::numbers::pi / 180.0;
    // Negative, huge and undefined values stay within the diagram.
    const double r = (std::isfinite(v[k]) ? std::clamp(v[k], 0.0, outer) : v[k] > 0 ? outer : 0.0) * scale;
    const double side = a[k] < 0 ? -1 : 1;
    points += Number(kCentreX + side * r * std::sin(rad)) + "," + Number(kCentreY + r * std::cos(rad)) + " ";
  }
  return std::string("  <polyline fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"2.5\"" +
         (dashes ? std::string(" stroke-dasharray=\"") + dashes + "\"" : std::string()) + " points=\"" + points +
         "\"/>\n";
}

}  // namespace

double RingStep(double maximum) {
  if (!(maximum > 0) || !std::isfinite(maximum)) return 1;
  // About four rings: the smallest round step of at least a quarter of the maximum.
  const double rough = maximum / 4;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

double PlottedMaximum(const PolarCurves& c) {
  double maximum = 0;
  for (const std::vector<double>* curve : {&c.right0, &c.left0, &c.right90, &c.left90, &c.rightPeak, &c.leftPeak})
    for (const double v : *curve)
      if (std::isfinite(v)) maximum = std::max(maximum, v);
  return maximum;
}

namespace {

std::string Rings(int rings, double step, double scale) {
  std::string s;
  for (int k = 1; k <= rings; ++k) {
    const double r = k * step * scale;
    s += "  <circle cx=\"" + Number(kCentreX) + "\" cy=\"" + Number(kCentreY) + "\" r=\"" + Number(r) +
         "\" fill=\"none\" stroke=\"#c8c8c8\" stroke-width=\"1\"/>\n";
  }
  return s;
}

// Each ring's value just inside the ring, beside the upward axis; far from
// the angle labels, which stand outside the outermost ring.
std::string RingLabels(int rings, double step, double scale) {
  std::string s;
  for (int k = 1; k <= rings; ++k) {
    const double r = k * step * scale;
    s += "  <text class=\"ring-label\" x=\"" + Number(kCentreX + 4) + "\" y=\"" + Number(kCentreY - r + 13) +
         "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">" + Label(k * step) + "</text>\n";
  }
  return s;
}

// Spokes every 30 degrees and their angles outside the outermost ring.
std::string Spokes() {
  std::string s;
  for (int a = 0; a < 360; a += 30) {
    const double rad = a * std::numbers::pi / 180.0;
    const double x = kCentreX + kRadius * std::sin(rad), y = kCentreY + kRadius * std::cos(rad);
    s += "  <line x1=\"" + Number(kCentreX) + "\" y1=\"" + Number(kCentreY) + "\" x2=\"" + Number(x) + "\" y2=\"" +
         Number(y) + "\" stroke=\"#e0e0e0\" stroke-width=\"1\"/>\n";
    const int shown = a <= 180 ? a : 360 - a;
    s += "  <text class=\"angle-label\" text-anchor=\"middle\" x=\"" +
         Number(kCentreX + (kRadius + 18) * std::sin(rad)) + "\" y=\"" +
         Number(kCentreY + (kRadius + 18) * std::cos(rad) + 4) + "\">" + std::to_string(shown) + "\xc2\xb0</text>\n";
  }
  return s;
}

// A long title is set smaller, and squeezed only when even that is too wide,
// so that it stays within the picture's width.
std::string TitleFit(const std::string& utf8) {
  constexpr double kFontSize = 14, kSmallest = 10, kAdvance = 0.6;  // a character's width in font sizes
  constexpr double kWidthAvailable = kWidth - 40;
  std::size_t characters = 0;
  for (const char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const double width = characters * kAdvance * kFontSize;
  if (width <= kWidthAvailable) return "";
  const double size = std::max(kSmallest, kFontSize * kWidthAvailable / width);
  std::string fit = " font-size=\"" + Number(size) + "\"";
  if (characters * kAdvance * size > kWidthAvailable)
    fit += " textLength=\"" + Number(kWidthAvailable) + "\" lengthAdjust=\"spacingAndGlyphs\"";
  return fit;
}

std::string Degrees(double a) { return NumberText(a, 6) + "\xc2\xb0"; }

}  // namespace

namespace {

// Rings from the largest value drawn; without one, the rings for 1 cd.
struct RingLayout {
  int rings = 1;
  double step = 1, outer = 1, scale = 1;
};
RingLayout LayoutOf(const PolarCurves& c) {
  const double plotted = PlottedMaximum(c);
  const double top = plotted > 0 ? plotted : 1.0;
  RingLayout l;
  l.step = RingStep(top);
  l.rings = std::max(1, static_cast<int>(std::ceil(top / l.step - 1e-9)));
  l.outer = l.rings * l.step;
  l.scale = kRadius / l.outer;
  return l;
}

}  // namespace

std::string BuildPolarSvg(const PolarCurves& c, const std::string& caption, double peak) {
  const RingLayout layout = LayoutOf(c);
  const int rings = layout.rings;
  const double step = layout.step, outer = layout.outer, scale = layout.scale;

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) + "\" height=\"" + Number(kHeight) +
       "\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(kHeight) + "\">\n";
  s += "  <rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  s += "  <g font-family=\"sans-serif\" font-size=\"12\" fill=\"#404040\">\n";
  s += Rings(rings, step, scale) + Spokes();
  s += "  </g>\n";
  s += Curve(c.angles90, c.right90, c.left90, scale, outer, kPlane90Colour, "8 5");
  if (c.hasPeakPlane) s += Curve(c.anglesPeak, c.rightPeak, c.leftPeak, scale, outer, kPeakPlaneColour, "2 4");
  s += Curve(c.angles0, c.right0, c.left0, scale, outer, kPlane0Colour, nullptr);
  s += "  <g font-family=\"sans-serif\" font-size=\"12\" fill=\"#404040\">\n" + RingLabels(rings, step, scale) +
       "  </g>\n";
  s += "  <g font-family=\"sans-serif\" font-size=\"14\" fill=\"#202020\">\n";
  s += "    <text class=\"title\" x=\"20\" y=\"28\"" + TitleFit(caption) + ">" + Escape(caption) + "</text>\n";
  s += std::string("    <text x=\"20\" y=\"") + Number(kHeight - 40) + "\"><tspan fill=\"" + kPlane0Colour +
       "\">\xe2\x80\x94 0\xc2\xb0\xe2\x80\x93"
       "180\xc2\xb0 plane</tspan>   <tspan fill=\"" +
       kPlane90Colour +
       "\">- - 90\xc2\xb0\xe2\x80\x93"
       "270\xc2\xb0 plane</tspan>";
  if (c.hasPeakPlane)
    s += std::string("   <tspan fill=\"") + kPeakPlaneColour + "\">\xc2\xb7\xc2\xb7\xc2\xb7 " + Degrees(c.peakPlane) +
         "\xe2\x80\x93" + Degrees(c.peakPlane + 180) + " plane (peak)</tspan>";
  s += "</text>\n";
  s += "    <text x=\"20\" y=\"" + Number(kHeight - 18) + "\">Peak " + Label(peak) + "</text>\n";
  s += "  </g>\n</svg>\n";
  return s;
}

std::string BuildPolarThumbnail(const PolarCurves& c) {
  // The diagram's rings and curves without text, to sit inline in a page.
  const RingLayout layout = LayoutOf(c);
  const int rings = layout.rings;
  const double step = layout.step, outer = layout.outer, scale = layout.scale;
  std::string s = "<svg class=\"polar\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" +
                  Number(kCentreX - kRadius - 10) + " " + Number(kCentreY - kRadius - 10) + " " +
                  Number(2 * kRadius + 20) + " " + Number(2 * kRadius + 20) + "\">\n" + Rings(rings, step, scale);
  s += Curve(c.angles90, c.right90, c.left90, scale, outer, kPlane90Colour, "8 5");
  if (c.hasPeakPlane) s += Curve(c.anglesPeak, c.rightPeak, c.leftPeak, scale, outer, kPeakPlaneColour, "2 4");
  s += Curve(c.angles0, c.right0, c.left0, scale, outer, kPlane0Colour, nullptr);
  return s + "</svg>\n";
}

}  // namespace orbicand
