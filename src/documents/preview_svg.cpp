// Preview SVG, 960 x 560 user units:
//
//   (20, 30)   title
//   (20, 50)   plan panel 400 x 400: the plan raster, metre grid, isolux lines
//              labelled in lux, a scale bar, C0 to the right and C90 up
//   (20, 472)  the plan's caption
//   (440, 50)  wall view 500 wide, its caption under it
//   (440, ...) the figures, one row each
#include "documents/preview_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include "common/number_text.h"

#include "documents/markup.h"

namespace orbicand {
namespace {

constexpr double kWidth = 960, kHeight = 560;
constexpr double kPlanX = 20, kPlanY = 50, kPlanSize = 400;
constexpr double kViewX = 440, kViewY = 50, kViewWidth = 500;
constexpr int kMaxLevels = 6;
// Counted in bytes, so a title of multi-byte UTF-8 characters is cut after fewer visible
// characters; the ellipsis Title appends adds three more bytes.
constexpr std::size_t kLongestTitle = 76;  // bytes of the title that fit the page

struct Stop {
  double at;
  std::array<double, 3> rgb;
};
// Stops in rising order from 0 to 1; PlanColours' search relies on that order, and its clamp gives
// values below 0 or above 1 the end colours.
constexpr Stop kPlanRamp[] = {
    {0.0, {12, 14, 28}}, {0.33, {70, 50, 140}}, {0.66, {230, 120, 40}}, {1.0, {255, 245, 200}}};
constexpr std::array<double, 3> kWarmWhite = {255, 244, 222};
constexpr std::array<double, 3> kBackground = {20, 20, 24};
constexpr double kAmbient = 0.05;  // an unlit surface's share of white
// Applied to the linear value before gamma, so a metre line shows at 0.6^(1/2.2), about 79 %, of
// its surface's brightness.
constexpr double kGridDarker = 0.6;
constexpr double kDisplayGamma = 2.2;

unsigned char Byte(double v) { return static_cast<unsigned char>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

std::string Fixed(double v, int decimals = 1) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

std::string Lux(double v) { return NumberText(v, 6) + " lx"; }

// The segments of the plan where the illuminance crosses `level` (marching
// squares over the pixel centres), in panel coordinates.
// Labels sit where each line crosses a ray from the centre to the lower
// right, so that the nested lines' labels stand apart.
constexpr double kLabelRayX = 0.866, kLabelRayY = 0.5;

// Walks every cell of four neighbouring pixel centres, (n-1)^2 cells for an n x n plan; each cell
// edge whose ends lie on opposite sides of `level` gives a crossing by linear interpolation, and
// crossings are joined in pairs as separate M/L segments rather than one continuous line. The
// label point is the midpoint, ahead of the centre along the ray, that lies nearest the ray;
// labelY stays untouched when none qualifies.
std::string IsoluxPath(const PlanGrid& g, double level, double& labelX, double& labelY) {
  // Panel units per pixel: with n = 100 each pixel is 4 units wide and the first pixel centre sits
  // at 20 + 0.5 * 4 = 22.
  const double step = kPlanSize / g.n;
  auto x = [&](double c) { return kPlanX + (c + 0.5) * step; };
  auto y = [&](double r) { return kPlanY + (r + 0.5) * step; };
  std::string path;
  // -1 marks that no label point was found; IsoluxLines draws a label only when labelX >= 0.
  labelX = -1;
  double nearest = INFINITY;
  const double cx = kPlanX + kPlanSize / 2, cy = kPlanY + kPlanSize / 2;
  for (int r = 0; r + 1 < g.n; ++r)
    for (int c = 0; c + 1 < g.n; ++c) {
      // Corners: top-left, top-right, bottom-right, bottom-left.
      const double v[4] = {g.At(r, c), g.At(r, c + 1), g.At(r + 1, c + 1), g.At(r + 1, c)};
      const double px[4] = {x(c), x(c + 1), x(c + 1), x(c)}, py[4] = {y(r), y(r), y(r + 1), y(r + 1)};
      std::vector<std::pair<double, double>> crossings;
      for (int e = 0; e < 4; ++e) {
        const int f = (e + 1) % 4;
        // A corner exactly at `level` counts as above it; since the two ends then differ, v[f] -
        // v[e] is never zero. With v[e] = 80, v[f] = 120 and level 100, t = 0.5 and the crossing
        // falls midway along the edge.
        if ((v[e] >= level) != (v[f] >= level)) {
          const double t = (level - v[e]) / (v[f] - v[e]);
          crossings.emplace_back(px[e] + t * (px[f] - px[e]), py[e] + t * (py[f] - py[e]));
        }
      }
      // Going round a cell the side changes an even number of times, so there are 0, 2 or 4
      // crossings; with 4 (a saddle) they are joined in the order found, the first edge's with the
      // second's and the third's with the fourth's.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        path += "M" + Fixed(crossings[k].first) + " " + Fixed(crossings[k].second) + "L" +
                Fixed(crossings[k + 1].first) + " " + Fixed(crossings[k + 1].second);
        const double mx = (crossings[k].first + crossings[k + 1].first) / 2;
        const double my = (crossings[k].second + crossings[k + 1].second) / 2;
        // `along` is the midpoint's distance along the ray from the centre, `off` its distance
        // from the ray's line; (0.866, 0.5) points 30 degrees below the C0 direction because SVG's
        // y grows downwards.
        const double along = (mx - cx) * kLabelRayX + (my - cy) * kLabelRayY;
        const double off = std::fabs(-(mx - cx) * kLabelRayY + (my - cy) * kLabelRayX);
        if (along > 0 && off < nearest) nearest = off, labelX = mx, labelY = my;
      }
    }
  return path;
}

// A half width of up to 8 m gives 1 m lines, up to 20 m gives 2 m, beyond that 5 m; a 10 m half
// width thus shows lines at -10, -8, ..., 10.
double GridStep(double halfWidth) { return halfWidth <= 8 ? 1 : halfWidth <= 20 ? 2 : 5; }

}  // namespace

// Each value is tone-mapped and coloured within the ramp segment that holds it: for t = 0.5 the
// search stops at k = 2 (0.33 to 0.66), u is about 0.52 and red is 70 + 0.52 * 160, about 152.
// Pixels follow the order of plan.lux.
RgbImage PlanColours(const PlanGrid& plan) {
  RgbImage out{plan.n, plan.n, {}};
  out.rgb.reserve(plan.lux.size() * 3);
  for (const double e : plan.lux) {
    const double t = ToneMapped(e);
    std::size_t k = 1;
    while (k + 1 < std::size(kPlanRamp) && t > kPlanRamp[k].at) ++k;
    const Stop &a = kPlanRamp[k - 1], &b = kPlanRamp[k];
    const double u = std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0);
    for (int channel = 0; channel < 3; ++channel)
      out.rgb.push_back(
          Byte(a.rgb[static_cast<std::size_t>(channel)] +
               u * (b.rgb[static_cast<std::size_t>(channel)] - a.rgb[static_cast<std::size_t>(channel)])));
  }
  return out;
}

RgbImage ViewColours(const View& view) {
  RgbImage out{view.width, view.height, {}};
  out.rgb.reserve(view.lux.size() * 3);
  for (std::size_t k = 0; k < view.lux.size(); ++k) {
    if (view.surface[k] == Surface::kNothing) {
      for (const double c : kBackground) out.rgb.push_back(Byte(c));
      continue;
    }
    double value = kAmbient + (1 - kAmbient) * ToneMapped(view.lux[k]);
    if (view.surface[k] == Surface::kGridLine) value *= kGridDarker;
    const double display = std::pow(value, 1 / kDisplayGamma);
    for (const double c : kWarmWhite) out.rgb.push_back(Byte(c * display));
  }
  return out;
}

// The output is zero-filled first, so the area below the shorter panel stays black; rows are
// copied from the top, which aligns the tops.
RgbImage SideBySide(const RgbImage& left, const RgbImage& right) {
  RgbImage out{left.width + right.width, std::max(left.height, right.height), {}};
  out.rgb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 0);
  auto paste = [&](const RgbImage& image, int x0) {
    for (int y = 0; y < image.height; ++y)
      std::copy_n(image.rgb.begin() + static_cast<std::ptrdiff_t>(y) * image.width * 3, image.width * 3,
                  out.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * out.width + x0) * 3);
  };
  paste(left, 0);
  paste(right, left.width);
  return out;
}

// An odd width or height loses its last column or row through integer division; adding 2 before
// dividing by 4 rounds the mean, e.g. 10, 11, 11, 11 gives 45 / 4 = 11.
RgbImage Halved(const RgbImage& image) {
  RgbImage out{image.width / 2, image.height / 2, {}};
  out.rgb.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  auto at = [&](int x, int y, int c) {
    return static_cast<int>(
        image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
                      3 +
                  static_cast<std::size_t>(c)]);
  };
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 3; ++c)
        out.rgb.push_back(static_cast<unsigned char>((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                                      at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 2) /
                                                     4));
  return out;
}

// Tries 5, 2 and 1 times each decade from the maximum's own downwards and keeps values below 95 %
// of the maximum, so the levels fall: 340 lx gives 200, 100, 50, 20, 10, 5; for 1000 lx, 1000
// itself is skipped and the six run from 500 to 10. A maximum that is zero, negative, NaN or
// infinite gives none.
std::vector<double> IsoluxLevels(double maximum) {
  std::vector<double> levels;
  if (!(maximum > 0) || !std::isfinite(maximum)) return levels;
  double decade = std::pow(10.0, std::floor(std::log10(maximum)));
  for (int guard = 0; guard < 60 && static_cast<int>(levels.size()) < kMaxLevels; ++guard) {
    for (const double m : {5.0, 2.0, 1.0}) {
      const double level = m * decade;
      if (level < maximum * 0.95 && static_cast<int>(levels.size()) < kMaxLevels) levels.push_back(level);
    }
    decade /= 10;
  }
  return levels;
}

namespace {

std::string Opening() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         Fixed(kWidth, 0) + "\" height=\"" + Fixed(kHeight, 0) + "\" viewBox=\"0 0 " + Fixed(kWidth, 0) + " " +
         Fixed(kHeight, 0) + "\" font-family=\"sans-serif\">\n" +
         "  <rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

// A title longer than the page is shortened with an ellipsis, at a whole character.
std::string Title(std::string title) {
  // Only titles over 76 bytes are cut: trailing continuation bytes (10xxxxxx), then a lead byte
  // left without them, are removed so no partial UTF-8 sequence remains before the ellipsis.
  if (title.size() > kLongestTitle) {
    title.resize(kLongestTitle);
    while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80) title.pop_back();
    if (!title.empty() && static_cast<unsigned char>(title.back()) >= 0xC0) title.pop_back();
    title += "\u2026";
  }
  return "  <text class=\"title\" x=\"20\" y=\"30\" font-size=\"18\" font-weight=\"bold\">" + EscapeMarkup(title) +
         "</text>\n";
}

// The PNG goes inline as a base64 data address; preserveAspectRatio none stretches it over the
// 400-unit square, and pixelated rendering keeps each cell a sharp block.
std::string PlanRaster(const PreviewPicture& p) {
  return "  <image class=\"plan\" x=\"" + Fixed(kPlanX, 0) + "\" y=\"" + Fixed(kPlanY, 0) + "\" width=\"" +
         Fixed(kPlanSize, 0) + "\" height=\"" + Fixed(kPlanSize, 0) +
         "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" href=\"data:image/png;base64," +
         Base64(p.planPng) + "\"/>\n";
}

// Lines every `step` metres across the plan.
std::string MetreGrid(const PreviewPicture& p, double step) {
  const double perMetre = kPlanSize / (2 * p.plan.halfWidth);
  std::string s = "  <g class=\"grid\" stroke=\"#ffffff\" stroke-opacity=\"0.25\" stroke-width=\"0.7\">\n";
  // Starts at the most negative multiple of `step` inside the plan, so the lines sit at multiples
  // of the step from the centre: half width 9 with step 2 draws at -8, -6, ..., 8.
  for (double m = -std::floor(p.plan.halfWidth / step) * step; m <= p.plan.halfWidth; m += step) {
    const double at = kPlanX + (m + p.plan.halfWidth) * perMetre, atY = kPlanY + (m + p.plan.halfWidth) * perMetre;
    s += "    <line x1=\"" + Fixed(at) + "\" y1=\"" + Fixed(kPlanY) + "\" x2=\"" + Fixed(at) + "\" y2=\"" +
         Fixed(kPlanY + kPlanSize) + "\"/><line x1=\"" + Fixed(kPlanX) + "\" y1=\"" + Fixed(atY) + "\" x2=\"" +
         Fixed(kPlanX + kPlanSize) + "\" y2=\"" + Fixed(atY) + "\"/>\n";
  }
  return s + "  </g>\n";
}

// The isolux lines at round levels below the plan's maximum, each labelled.
std::string IsoluxLines(const PreviewPicture& p) {
  double maximum = 0;
  for (const double e : p.plan.lux) maximum = std::max(maximum, e);
  std::string s = "  <g class=\"isolux\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1.1\">\n";
  std::string labels;
  for (const double level : IsoluxLevels(maximum)) {
    double lx = 0, ly = 0;
    const std::string path = IsoluxPath(p.plan, level, lx, ly);
    if (path.empty()) continue;
    s += "    <path d=\"" + path + "\"/>\n";
    // Labels are collected apart and written after every path in their own outlined group, so no
    // line crosses a label; the clamps keep the text 44 units from the right edge and below the
    // compass at kPlanY + 16.
    if (lx >= 0)
      labels += "    <text class=\"isolux-label\" x=\"" + Fixed(std::min(lx + 3, kPlanX + kPlanSize - 44)) + "\" y=\"" +
                Fixed(std::max(ly - 3, kPlanY + 28)) + "\">" + EscapeMarkup(Lux(level)) + "</text>\n";
  }
  return s +
         "  </g>\n  <g font-size=\"11\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"2.5\" "
         "paint-order=\"stroke\">\n" +
         labels + "  </g>\n";
}

// The scale bar of one grid step, the compass and the plan's caption.
std::string ScaleAndCaption(const PreviewPicture& p, double step) {
  // The bar is one grid step long: 2 m on a 10 m half width gives 2 * 400 / 20 = 40 units, drawn
  // 14 units above the panel's bottom with its label 5 units above it.
  const double bar = step * kPlanSize / (2 * p.plan.halfWidth), barX = kPlanX + 12, barY = kPlanY + kPlanSize - 14;
  return "  <g class=\"scale\" stroke=\"#ffffff\" stroke-width=\"2\"><line x1=\"" + Fixed(barX) + "\" y1=\"" +
         Fixed(barY) + "\" x2=\"" + Fixed(barX + bar) + "\" y2=\"" + Fixed(barY) + "\"/></g>\n" +
         "  <g font-size=\"11\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"2.5\" paint-order=\"stroke\">"
         "<text x=\"" +
         Fixed(barX) + "\" y=\"" + Fixed(barY - 5) + "\">" + Fixed(step, 0) + " m</text><text class=\"compass\" x=\"" +
         Fixed(kPlanX + kPlanSize - 6) + "\" y=\"" + Fixed(kPlanY + 16) +
         "\" text-anchor=\"end\">&#8593; C90 &#8594; C0</text></g>\n" + "  <text class=\"caption\" x=\"" +
         Fixed(kPlanX) + "\" y=\"" + Fixed(kPlanY + kPlanSize + 22) + "\" font-size=\"12\">" +
         EscapeMarkup(p.planCaption) + "</text>\n";
}

// The wall view, its caption, and the figures below it.
std::string WallViewAndFacts(const PreviewPicture& p) {
  // Keeps the view's aspect ratio at 500 units wide: a 400 x 300 image gets 375; a zero viewWidth
  // gives height 0, so the caption follows right below kViewY.
  const double viewHeight = p.viewWidth > 0 ? kViewWidth * p.viewHeight / p.viewWidth : 0;
  std::string s = "  <image class=\"view\" x=\"" + Fixed(kViewX, 0) + "\" y=\"" + Fixed(kViewY, 0) + "\" width=\"" +
                  Fixed(kViewWidth, 0) + "\" height=\"" + Fixed(viewHeight) +
                  "\" preserveAspectRatio=\"none\" href=\"data:image/png;base64," + Base64(p.viewPng) + "\"/>\n";
  // The caption sits 20 units below the image, the first fact 26 below the caption and each
  // further one 18 lower, the bold value 170 units right of its label.
  double y = kViewY + viewHeight + 20;
  s += "  <text class=\"caption\" x=\"" + Fixed(kViewX) + "\" y=\"" + Fixed(y) +
       "\" font-size=\"12\">A wall 2 m away and the floor, seen from 6 m back; display 1 - exp(-E / 150 lx)</text>\n";
  y += 26;
  for (const auto& [label, value] : p.facts) {
    s += "  <text class=\"fact\" x=\"" + Fixed(kViewX) + "\" y=\"" + Fixed(y) + "\" font-size=\"13\">" +
         EscapeMarkup(label) + "</text><text class=\"value\" x=\"" + Fixed(kViewX + 170) + "\" y=\"" + Fixed(y) +
         "\" font-size=\"13\" font-weight=\"bold\">" + EscapeMarkup(value) + "</text>\n";
    y += 18;
  }
  return s;
}

}  // namespace

// Concatenation order is paint order, so grid, isolux lines, labels and scale draw over the
// raster; one grid step serves both grid and scale bar, so the bar measures one grid spacing.
std::string BuildPreviewSvg(const PreviewPicture& p) {
  const double step = GridStep(p.plan.halfWidth);
  return Opening() + Title(p.title) + PlanRaster(p) + MetreGrid(p, step) + IsoluxLines(p) + ScaleAndCaption(p, step) +
         WallViewAndFacts(p) + "</svg>\n";
}

}  // namespace orbicand
