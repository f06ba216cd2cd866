/*
 * Renders one read luminaire file and its computed photometry as a plain-text report or as one
 * JSON object, and the EULUMDAT fields in both forms. TextReport joins four sections (source,
 * header numbers, figures, warnings), and any of them may come out empty; JsonReport writes every
 * key in a fixed order, with null where a value is absent. File text goes through ShowableText for
 * text output and through TextToUtf8 and Json for JSON. Numbers go through NumberText, asked for 6
 * digits in text and 9 in JSON. LdtTextReport and LdtJson dereference l.eulumdat, so they may only
 * be called for a file that has those fields.
 */
#include "documents/report.h"

#include "common/number_text.h"
#include "formats/lm63.h"
#include "formats/text_encoding.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace orbicand {
namespace {

// Text reports use the 6 digits given here; the JSON writers pass 9.
std::string Fmt(double x, int digits = 6) { return NumberText(x, digits); }

}  // namespace

std::string Json(const std::string& utf8) {
  std::string out = "\"";
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 32) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// For file text, which TextToUtf8 converts before Json escapes it.
std::string JsonText(const std::string& text) { return Json(TextToUtf8(text)); }

namespace {

std::string JsonArray(const std::vector<double>& values) {
  std::string s = "[";
  for (std::size_t k = 0; k < values.size(); ++k) s += (k ? "," : "") + Fmt(values[k], 9);
  return s + "]";
}

// The reader's warnings, then what the figures show.
std::vector<std::string> AllWarnings(const Luminaire& f, const Photometry& p) {
  // The reader's warnings come first, then the photometry's; the text and JSON reports both use
  // this order.
  std::vector<std::string> all = f.warnings;
  all.insert(all.end(), p.warnings.begin(), p.warnings.end());
  return all;
}

// The candela table, one array per horizontal plane in file order, in candela, each value the shortest text that reads
// back as the same double; null when the file does not hold the table complete.
std::string JsonCandela(const Luminaire& f) {
  // An incomplete table is written as null, not in part.
  if (!f.complete || f.candela.empty()) return "null";
  std::string s = "[";
  char buffer[32];
  for (std::size_t plane = 0; plane < f.candela.size(); ++plane) {
    s += plane ? ",[" : "[";
    for (std::size_t k = 0; k < f.candela[plane].size(); ++k) {
      const double v = f.candela[plane][k];
      // to_chars without a format gives the shortest text that reads back as the same double; NaN
      // and infinities become 0 because JSON has no literal for them.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(v) ? v : 0.0).ptr;
      s += (k ? "," : "") + std::string(buffer, end);
    }
    s += "]";
  }
  return s + "]";
}

// LM-63's photometric type numbers: 1 is type C, 2 type B, 3 type A; any other value reads as
// unknown.
const char* TypeName(int type) {
  switch (type) {
    case 1: return "C";
    case 2: return "B";
    case 3: return "A";
    default: return "unknown";
  }
}

// The first and last angle as held, plus the count, e.g. "0 to 90 (19)" for vertical angles every
// 5 degrees.
std::string Range(const std::vector<double>& a) {
  if (a.empty()) return "none";
  return Fmt(a.front()) + " to " + Fmt(a.back()) + " (" + std::to_string(a.size()) + ")";
}

}  // namespace

// Joins the MANUFAC, LUMINAIRE and LUMCAT keywords: all three give "M N (C)", LUMCAT alone gives
// the bare catalogue number, and none of them gives the file name without its directories.
std::string LuminaireName(const Luminaire& f, const std::string& fileName) {
  auto keyword = [&](std::string_view key) -> std::string {
    for (const auto& [k, v] : f.keywords)
      if (k == key && !v.empty()) return v;
    return {};
  };
  // "MAKER NAME (CATALOGUE NUMBER)", of what the file names.
  const std::string maker = keyword("MANUFAC"), name = keyword("LUMINAIRE"), catalogue = keyword("LUMCAT");
  std::string title = maker;
  if (!name.empty()) title += (title.empty() ? "" : " ") + name;
  if (!catalogue.empty()) title += title.empty() ? catalogue : " (" + catalogue + ")";
  if (title.empty()) title = std::filesystem::path(fileName).filename().string();
  return ShowableText(title);
}

namespace {

// A report shows a file's free text, not pages of it.
constexpr std::size_t kShownOtherLines = 20;
constexpr std::size_t kShownLineLength = 132;  // the longest line LM-63 allowed before 2002

// A line cut at a whole UTF-8 character, marked when cut.
std::string Shortened(std::string line) {
  // A line longer than 132 bytes is cut to 132; trailing continuation bytes and a lead byte left
  // without them are dropped, and an ellipsis marks the cut.
  if (line.size() <= kShownLineLength) return line;
  line.resize(kShownLineLength);
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
  if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.pop_back();
  return line + "\u2026";
}

// Another format than LM-63 shows its own fields (LdtTextReport), not the
// LM-63 lines it is written as.
bool FromLm63(const Luminaire& f) { return f.format == SourceFormat::kIes; }

// The source, its keywords and other header lines, its TILT.
std::string TextSource(const Luminaire& f) {
  // A file without a version line is shown as LM-63-1986.
  std::string s = "  Format:            " +
                  (f.edition.empty() ? std::string("LM-63-1986 (no version line)") : ShowableText(f.edition)) + "\n";
  // Other formats stop after the format line.
  if (!FromLm63(f)) return s;
  const std::vector<Keyword> keywords = Lm63Keywords(f);
  if (!keywords.empty()) {
    s += "  Keywords:\n";
    for (const auto& [k, v] : keywords) {
      std::string key = "[" + ShowableText(k) + "]";
      // Bracketed keys are padded to 14 columns so that short keys' values line up; a longer key
      // pushes its value further right.
      key.resize(std::max<std::size_t>(key.size(), 14), ' ');
      s += "    " + key + " " + ShowableText(v) + "\n";
    }
  }
  if (!f.otherLines.empty()) {
    s += "  Other header lines:\n";
    // At most 20 lines are listed; with 25, the report adds "(5 more lines not shown; ...)".
    const std::size_t shown = std::min(f.otherLines.size(), kShownOtherLines);
    for (std::size_t k = 0; k < shown; ++k) s += "    " + Shortened(ShowableText(f.otherLines[k])) + "\n";
    if (shown < f.otherLines.size())
      s += "    (" + std::to_string(f.otherLines.size() - shown) + " more lines not shown; --json has them all)\n";
  }
  s += "  TILT:              " + (f.hasTilt ? ShowableText(f.tilt) : std::string("(none)")) + "\n";
  if (f.hasTiltTable) {
    s += "  Tilt table:        geometry " + std::to_string(f.tiltTable.geometry) + ", " +
         std::to_string(f.tiltTable.angles.size()) + " angles\n    angles: ";
    for (const double a : f.tiltTable.angles) s += Fmt(a) + " ";
    s += "\n    factors:";
    for (const double a : f.tiltTable.factors) s += " " + Fmt(a);
    s += "\n";
  }
  return s;
}

// The 13 header numbers by name, and the angles' ranges.
std::string TextAngles(const Luminaire& f) {
  return "  Vertical angles:   " + Range(f.verticalAngles) + "\n" +
         "  Horizontal angles: " + Range(f.horizontalAngles) + "\n";
}

std::string TextHeader(const Luminaire& f) {
  // Without a TILT line neither header numbers nor angle ranges are shown, for any format; other
  // formats that have one get only the angle ranges.
  if (!f.hasTilt) return "";
  if (!FromLm63(f)) return TextAngles(f);
  std::string s = "  Header numbers:\n";
  s += "    Number of lamps          " + Fmt(f.lamps) + "\n";
  // A value of exactly -1 is labelled absolute photometry.
  s += "    Lumens per lamp          " + Fmt(f.lumensPerLamp) +
       (f.lumensPerLamp == -1 ? " (absolute photometry)" : "") + "\n";
  s += "    Candela multiplier       " + Fmt(f.multiplier) + "\n";
  s += "    Vertical angles          " + std::to_string(f.verticalCount) + "\n";
  s += "    Horizontal angles        " + std::to_string(f.horizontalCount) + "\n";
  s += "    Photometric type         " + std::to_string(f.photometricType) + " (" + TypeName(f.photometricType) + ")\n";
  s += "    Units type               " + std::to_string(f.unitsType) +
       (f.unitsType == 1   ? " (feet)"
        : f.unitsType == 2 ? " (metres)"
                           : "") +
       "\n";
  s += "    Width, length, height    " + Fmt(f.width) + ", " + Fmt(f.length) + ", " + Fmt(f.height) + "\n";
  s += "    Ballast factor           " + Fmt(f.ballastFactor) + "\n";
  // For LM-63-2019 files the field is named file generation type, with its name in brackets when
  // FileGenerationTypeName knows the value; otherwise it is shown as future use.
  if (IsLm63Of2019(f)) {
    const char* kind = FileGenerationTypeName(f.futureUse);
    s += "    File generation type     " + Fmt(f.futureUse) + (kind ? " (" + std::string(kind) + ")" : "") + "\n";
  } else {
    s += "    Future use               " + Fmt(f.futureUse) + "\n";
  }
  s += "    Input watts              " + Fmt(f.inputWatts) + "\n";
  return s + TextAngles(f);
}

// Symmetry, peak, flux, beam and field, efficacy.
std::string TextFigures(const Luminaire& f, const Photometry& p) {
  // Invalid photometry gives no figures section at all.
  if (!p.valid) return "";
  std::string s = "  Symmetry:          " + p.symmetry + "\n";
  s += "  Peak:              " + Fmt(p.peak) + " cd at vertical " + Fmt(p.peakVertical) + ", horizontal " +
       Fmt(p.peakHorizontal) + "\n";
  s += "  Luminous flux:     " + Fmt(p.flux) + " lm";
  // Absolute photometry takes precedence; otherwise rated lumens and efficiency appear only when
  // the rated lumens are positive, the efficiency as a percentage, so 0.853 prints as 85.3 %.
  if (p.absolute)
    s += " (absolute photometry)";
  else if (p.ratedLumens > 0)
    s += " (rated " + Fmt(p.ratedLumens) + " lm, efficiency " + Fmt(100 * p.efficiency, 4) + " %)";
  s += "\n";
  // Any type other than 2 (B) or 3 (A), unknown ones included, is described in C-plane terms.
  const bool typeC = f.photometricType != 2 && f.photometricType != 3;
  const std::string n0 = typeC ? "0-180 plane" : "horizontal 0 plane",
                    n90 = typeC ? "90-270 plane" : "vertical 0 plane";
  s += "  Beam angle (50 %): " + n0 + " " + Fmt(p.plane0.beam, 4) + " deg, " + n90 + " " + Fmt(p.plane90.beam, 4) +
       " deg\n";
  s += "  Field angle (10%): " + n0 + " " + Fmt(p.plane0.field, 4) + " deg, " + n90 + " " + Fmt(p.plane90.field, 4) +
       " deg\n";
  if (p.efficacy > 0) s += "  Efficacy:          " + Fmt(p.efficacy, 4) + " lm/W\n";
  return s;
}

std::string TextWarnings(const Luminaire& f, const Photometry& p) {
  const std::vector<std::string> warnings = AllWarnings(f, p);
  if (warnings.empty()) return "";
  std::string s = "  Warnings:\n";
  for (const auto& w : warnings) s += "    - " + ShowableText(w) + "\n";
  return s;
}

}  // namespace

std::string TextReport(const std::string& name, const Luminaire& f, const Photometry& p) {
  // Each section builder returns empty text when it has nothing to show, so a missing section
  // leaves no blank lines.
  return "File: " + ShowableText(name) + "\n" + TextSource(f) + TextHeader(f) + TextFigures(f, p) + TextWarnings(f, p);
}

std::string JsonReport(const std::string& name, const Luminaire& f, const Photometry& p) {
  // Every key is written each time and in the same order, null where the value is lacking;
  // keywords and other lines appear in full, whereas the text report shortens them.
  std::string s = "{\"file\":" + Json(TextToUtf8(name));
  s += ",\"version\":" + (f.edition.empty() ? std::string("null") : Json(TextToUtf8(f.edition)));
  s += ",\"keywords\":[";
  // Lm63Keywords is used here for every format, whereas the text report lists keywords only for
  // LM-63 files.
  const std::vector<Keyword> keywords = Lm63Keywords(f);
  for (std::size_t k = 0; k < keywords.size(); ++k)
    s += std::string(k ? "," : "") + "{\"key\":" + Json(TextToUtf8(keywords[k].first)) +
         ",\"value\":" + Json(TextToUtf8(keywords[k].second)) + "}";
  s += "],\"otherLines\":[";
  for (std::size_t k = 0; k < f.otherLines.size(); ++k) s += (k ? "," : "") + Json(TextToUtf8(f.otherLines[k]));
  s += "],\"tilt\":" + (f.hasTilt ? Json(TextToUtf8(f.tilt)) : std::string("null"));
  if (f.hasTiltTable)
    s += ",\"tiltTable\":{\"geometry\":" + std::to_string(f.tiltTable.geometry) +
         ",\"angles\":" + JsonArray(f.tiltTable.angles) + ",\"factors\":" + JsonArray(f.tiltTable.factors) + "}";
  else
    s += ",\"tiltTable\":null";
  s += ",\"header\":{\"lamps\":" + Fmt(f.lamps, 9) + ",\"lumensPerLamp\":" + Fmt(f.lumensPerLamp, 9) +
       ",\"multiplier\":" + Fmt(f.multiplier, 9) + ",\"verticalCount\":" + std::to_string(f.verticalCount) +
       ",\"horizontalCount\":" + std::to_string(f.horizontalCount) +
       ",\"photometricType\":" + std::to_string(f.photometricType) + ",\"unitsType\":" + std::to_string(f.unitsType) +
       ",\"width\":" + Fmt(f.width, 9) + ",\"length\":" + Fmt(f.length, 9) + ",\"height\":" + Fmt(f.height, 9) +
       ",\"ballastFactor\":" + Fmt(f.ballastFactor, 9) + ",\"futureUse\":" + Fmt(f.futureUse, 9) +
       ",\"inputWatts\":" + Fmt(f.inputWatts, 9) + "}";
  // A name only for LM-63-2019 files whose value FileGenerationTypeName recognises; null
  // otherwise.
  s += ",\"fileGenerationType\":" + (IsLm63Of2019(f) && FileGenerationTypeName(f.futureUse)
                                         ? Json(FileGenerationTypeName(f.futureUse))
                                         : std::string("null"));
  s += ",\"verticalAngles\":" + JsonArray(f.verticalAngles);
  s += ",\"horizontalAngles\":" + JsonArray(f.horizontalAngles);
  s += ",\"candela\":" + JsonCandela(f);
  if (p.valid) {
    // ratedLumens is null for absolute photometry; efficiency is null then too and when rated
    // lumens are not positive; efficacy is null when not positive; symmetry goes to Json without
    // TextToUtf8.
    s += ",\"photometry\":{\"symmetry\":" + Json(p.symmetry) + ",\"peakCandela\":" + Fmt(p.peak, 9) +
         ",\"peakVertical\":" + Fmt(p.peakVertical, 9) + ",\"peakHorizontal\":" + Fmt(p.peakHorizontal, 9) +
         ",\"flux\":" + Fmt(p.flux, 9) + ",\"absolute\":" + (p.absolute ? "true" : "false") +
         ",\"ratedLumens\":" + (p.absolute ? "null" : Fmt(p.ratedLumens, 9)) +
         ",\"efficiency\":" + (p.absolute || p.ratedLumens <= 0 ? "null" : Fmt(p.efficiency, 9)) +
         ",\"efficacy\":" + (p.efficacy > 0 ? Fmt(p.efficacy, 9) : "null") +
         ",\"beamAngle0\":" + Fmt(p.plane0.beam, 9) + ",\"beamAngle90\":" + Fmt(p.plane90.beam, 9) +
         ",\"fieldAngle0\":" + Fmt(p.plane0.field, 9) + ",\"fieldAngle90\":" + Fmt(p.plane90.field, 9) + "}";
  } else {
    s += ",\"photometry\":null";
  }
  s += ",\"warnings\":[";
  const std::vector<std::string> warnings = AllWarnings(f, p);
  for (std::size_t k = 0; k < warnings.size(); ++k) s += (k ? "," : "") + Json(TextToUtf8(warnings[k]));
  return s + "]}";
}

namespace {

// With 4 digits and a spaced percent sign, matching the text report's efficiency.
std::string Percent(double v) { return Fmt(v, 4) + " %"; }

}  // namespace

// Lists the EULUMDAT fields one per row, then each lamp set numbered from 1, the direct ratios
// separated by spaces, and the stated light output ratio and downward flux fraction beside the
// computed ones.
std::string LdtTextReport(const Luminaire& l, const LdtComparison& c) {
  const EulumdatFields& f = *l.eulumdat;
  auto row = [](const char* name, const std::string& value) {
    std::string line = std::string("    ") + name;
    // Pads the indented name to 30 columns so the values line up, always leaving at least one
    // space: "    Company" (11 characters) gets 19 spaces.
    line.resize(std::max<std::size_t>(line.size() + 1, 30), ' ');
    return line + ShowableText(value) + "\n";
  };
  std::string s = "  EULUMDAT fields:\n";
  s += row("Company", f.company);
  s += row("Type indicator Ityp", std::to_string(f.ityp));
  s += row("Symmetry indicator Isym", std::to_string(f.isym));
  s += row("C planes Mc, step Dc", std::to_string(f.mc) + ", " + Fmt(f.dc));
  s += row("Gamma angles Ng, step Dg", std::to_string(f.ng) + ", " + Fmt(f.dg));
  s += row("Report number", f.reportNumber);
  s += row("Luminaire name", f.luminaireName);
  s += row("Luminaire number", f.luminaireNumber);
  s += row("File name", f.fileName);
  s += row("Date, user", f.dateUser);
  s += row("Luminaire L x W x H (mm)",
           Fmt(f.luminaireLength) + " x " + Fmt(f.luminaireWidth) + " x " + Fmt(f.luminaireHeight));
  s += row("Luminous area L x W (mm)", Fmt(f.areaLength) + " x " + Fmt(f.areaWidth));
  s += row("Area heights C0/90/180/270", Fmt(f.areaHeightC0) + ", " + Fmt(f.areaHeightC90) + ", " +
                                             Fmt(f.areaHeightC180) + ", " + Fmt(f.areaHeightC270));
  s += row("Conversion factor", Fmt(f.conversionFactor));
  s += row("Measurement tilt", Fmt(f.tilt));
  for (std::size_t k = 0; k < l.lampSets.size(); ++k) {
    const LampSet& set = l.lampSets[k];
    // The whole row value, lamp type and colour texts included, goes through ShowableText inside
    // row.
    s += row(("Lamp set " + std::to_string(k + 1)).c_str(), Fmt(set.count) + " x " + set.type + ", " + Fmt(set.flux) +
                                                                " lm, " + Fmt(set.watts) + " W, colour " + set.colour +
                                                                ", CRI " + set.colourRendering);
  }
  std::string ratios;
  for (const double r : f.directRatios) ratios += (ratios.empty() ? "" : " ") + Fmt(r);
  s += row("Direct ratios", ratios);
  s += row("LORL stated, computed", Percent(c.lorlStated) + ", " + Percent(c.lorlComputed));
  s += row("DFF stated, computed", Percent(c.dffStated) + ", " + Percent(c.dffComputed));
  return s;
}

// The same fields as LdtTextReport, texts through JsonText, dimensions as arrays ordered length,
// width, height and the heights as C0, C90, C180, C270.
std::string LdtJson(const Luminaire& l, const LdtComparison& c) {
  const EulumdatFields& f = *l.eulumdat;
  std::string s =
      "{\"company\":" + JsonText(f.company) + ",\"ityp\":" + std::to_string(f.ityp) +
      ",\"isym\":" + std::to_string(f.isym) + ",\"mc\":" + std::to_string(f.mc) + ",\"dc\":" + Fmt(f.dc, 9) +
      ",\"ng\":" + std::to_string(f.ng) + ",\"dg\":" + Fmt(f.dg, 9) + ",\"reportNumber\":" + JsonText(f.reportNumber) +
      ",\"luminaireName\":" + JsonText(f.luminaireName) + ",\"luminaireNumber\":" + JsonText(f.luminaireNumber) +
      ",\"fileName\":" + JsonText(f.fileName) + ",\"dateUser\":" + JsonText(f.dateUser) +
      ",\"luminaireDimensions\":" + JsonArray({f.luminaireLength, f.luminaireWidth, f.luminaireHeight}) +
      ",\"luminousArea\":" + JsonArray({f.areaLength, f.areaWidth}) +
      ",\"luminousAreaHeights\":" + JsonArray({f.areaHeightC0, f.areaHeightC90, f.areaHeightC180, f.areaHeightC270}) +
      ",\"conversionFactor\":" + Fmt(f.conversionFactor, 9) + ",\"tilt\":" + Fmt(f.tilt, 9) + ",\"lampSets\":[";
  for (std::size_t k = 0; k < l.lampSets.size(); ++k) {
    const LampSet& set = l.lampSets[k];
    s += std::string(k ? "," : "") + "{\"count\":" + Fmt(set.count, 9) + ",\"type\":" + JsonText(set.type) +
         ",\"flux\":" + Fmt(set.flux, 9) + ",\"colour\":" + JsonText(set.colour) +
         ",\"colourRendering\":" + JsonText(set.colourRendering) + ",\"watts\":" + Fmt(set.watts, 9) + "}";
  }
  s += "],\"directRatios\":" + JsonArray(f.directRatios) + ",\"lorlStated\":" + Fmt(c.lorlStated, 9) +
       ",\"lorlComputed\":" + Fmt(c.lorlComputed, 9) + ",\"dffStated\":" + Fmt(c.dffStated, 9) +
       ",\"dffComputed\":" + Fmt(c.dffComputed, 9) + "}";
  return s;
}

}  // namespace orbicand
