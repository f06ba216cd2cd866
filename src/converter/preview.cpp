/*
 * Builds the --preview output for one luminaire from its distribution. It chooses a plan setting,
 * computes the illuminance grid on the floor or ceiling and a wall view, colours both and encodes
 * them as PNG. It then lays them out with the figures in an SVG and, when asked, a halved
 * side-by-side PNG thumbnail. It also writes the figures as JSON fields. Any encoding failure
 * returns at once with `error` set, keeping whatever was filled in before it.
 */
#include "converter/preview.h"

#include "common/number_text.h"
#include "formats/text_encoding.h"

#include <cmath>
#include <cstdio>

#include "documents/report.h"
#include "encode/encode.h"
#include "documents/preview_svg.h"

namespace orbicand {
namespace {

// Formats the number through NumberText with `digits`, then appends the unit text.
std::string Figure(double v, const char* unit, int digits = 4) { return NumberText(v, digits) + unit; }

// `which` picks the beam or the field member of Spread, so one helper writes both rows: each
// plane's angle followed by its plane pair.
std::string Angles(const Spread& zero, const Spread& ninety, double Spread::*which) {
  return Figure(zero.*which, " deg") + " (C0-180), " + Figure(ninety.*which, " deg") + " (C90-270)";
}

}  // namespace

Preview BuildPreview(const Luminaire& file, const Photometry& p, const std::string& fileName, double mount,
                     bool withPng) {
  Preview out;
  const Distribution d = MakeDistribution(file);
  // Without a candela table or valid photometry there is nothing to light the plan with, so no
  // picture is attempted.
  if (d.Empty() || !p.valid) {
    out.error = "no complete candela table for a preview";
    return out;
  }
  // The plan setting is chosen first, from the distribution and the user's mount. The grid,
  // figures, view and captions all depend on it.
  out.plan = ChoosePlan(d, mount);
  const PlanGrid plan = PlanIlluminance(d, out.plan, kPlanPixels);
  out.figures = FiguresOf(plan, d, out.plan);
  const View view = WallView(d, out.plan, kViewWidth, kViewHeight);
  const RgbImage planColours = PlanColours(plan), viewColours = ViewColours(view);
  const EncodedMap planPng = EncodeRgbPng(planColours.width, planColours.height, planColours.rgb.data());
  const EncodedMap viewPng = EncodeRgbPng(viewColours.width, viewColours.height, viewColours.rgb.data());
  // Both panels are encoded before any error is reported. When both fail, the plan's error is the
  // one returned.
  if (!planPng.error.empty() || !viewPng.error.empty()) {
    out.error = planPng.error.empty() ? viewPng.error : planPng.error;
    return out;
  }
  const char* surface = out.plan.ceiling ? "ceiling" : "floor";
  PreviewPicture picture;
  picture.title = ShowableText(LuminaireName(file, fileName));
  picture.plan = plan;
  picture.planPng = planPng.bytes;
  picture.viewPng = viewPng.bytes;
  picture.viewWidth = kViewWidth;
  picture.viewHeight = kViewHeight;
  picture.planCaption = std::string(out.plan.ceiling ? "Ceiling " : "Floor ") + Figure(out.plan.distance, " m") +
                        (out.plan.ceiling ? " above" : " below") + ": " + out.plan.rule;
  picture.facts = {
      {"Maker", ShowableText(KeywordValue(file, "MANUFAC"))},
      {"Luminous flux", Figure(p.flux, " lm", 5)},
      {"Peak intensity", Figure(p.peak, " cd", 5)},
      {"Beam angle (50 %)", Angles(p.plane0, p.plane90, &Spread::beam)},
      {"Field angle (10 %)", Angles(p.plane0, p.plane90, &Spread::field)},
      {"Mounting", out.plan.rule},
      {std::string(out.plan.ceiling ? "Above" : "Below") + " the luminaire", Figure(out.figures.below, " lx")},
      {std::string("On the ") + surface + " plotted",
       "max " + Figure(out.figures.maximum, " lx") + ", mean " + Figure(out.figures.mean, " lx")},
  };
  out.svg = BuildPreviewSvg(picture);
  if (withPng) {
    // Reuses the colour images made for the SVG, so the thumbnail shows the same two panels.
    const RgbImage both = Halved(SideBySide(planColours, viewColours));  // thumbnail size
    const EncodedMap png = EncodeRgbPng(both.width, both.height, both.rgb.data());
    if (!png.error.empty()) {
      out.error = png.error;
      return out;
    }
    out.png = png.bytes;
  }
  auto figure = [](double v) { return NumberText(v, 9); };
  // Starts with a comma and has no braces, so the caller can splice these fields into its own JSON
  // object.
  out.json = ",\"surface\":\"" + std::string(surface) + "\",\"mountingHeight\":" + figure(out.plan.distance) +
             ",\"illuminanceBelow\":" + figure(out.figures.below) + ",\"maximum\":" + figure(out.figures.maximum) +
             ",\"mean\":" + figure(out.figures.mean) + ",\"planHalfWidth\":" + figure(plan.halfWidth) +
             ",\"rule\":" + Json(out.plan.rule);
  return out;
}

}  // namespace orbicand
