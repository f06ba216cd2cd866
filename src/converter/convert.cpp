/*
 * Runs the batch converter. It parses the command line into ConvertSettings, picks each input's
 * output base name, converts the inputs on several threads and writes maps, reports, format
 * conversions, previews and a catalogue page. RunConvert calls ParseConvertArguments, then
 * ChooseOutputBases, then OrderedConversion::Run. Run hands input indices to threads through an
 * atomic counter, and each thread runs ConvertOne, which gathers its messages in a FileReport
 * instead of printing them. Outcomes are stored by index under a mutex, and the main thread prints
 * them strictly in input order, so the output does not depend on which thread finishes first. With
 * --catalog, the cards collected in that order become DIR/index.html after every file is done.
 */
#include "converter/convert.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "classic/identity.h"
#include "classic/pass.h"
#include "console/driver.h"
#include "converter/input.h"
#include "converter/preview.h"
#include "documents/catalog_html.h"
#include "documents/polar_svg.h"
#include "documents/report.h"
#include "formats/text_encoding.h"
#include "photometry/distribution.h"
#include "photometry/figures.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace orbicand {
namespace {

constexpr std::string_view kProgram = "orbicand-convert: ";
// Sizes the per-kind selection array and bounds the kind indices that KindForFlag returns.
constexpr std::size_t kKindCount = std::size(kMapKinds);

// The value of --output-dir, from "--output-dir=DIR" or the next argument.
bool TakeOutputDir(const std::vector<std::string>& args, std::size_t& i, ParseResult& r) {
  const std::string& a = args[i];
  constexpr std::string_view kJoined = "--output-dir=";
  // rfind(prefix, 0) == 0 is a prefix test. The joined form takes the rest of the argument, which
  // may be empty. The separate form advances i, so the main loop does not also read the value as
  // an input file.
  if (a.rfind(kJoined, 0) == 0) {
    r.settings.outputDir = a.substr(kJoined.size());
  } else if (i + 1 < args.size()) {
    r.settings.outputDir = args[++i];
  } else {
    r.error = "option " + a + " needs a folder";
    return false;
  }
  // Checked after either form, so both "--output-dir=" and "-o ''" are refused.
  if (r.settings.outputDir.empty()) {
    r.error = "the output folder name is empty";
    return false;
  }
  return true;
}

// The options that switch something on, by their names.
struct Switch {
  std::string_view name;
  std::string_view shortName;
  // A pointer to a bool member, so one table row can switch on any flag; SwitchFor hands it back
  // for `settings.*field = true`.
  bool ConvertSettings::*field;
};
// An empty shortName means the switch has no short form. SwitchFor tests for empty before
// comparing, so "" never matches a row.
constexpr Switch kSwitches[] = {
    {"--help", "-h", &ConvertSettings::help},
    {"--version", "", &ConvertSettings::version},
    {"--quiet", "-q", &ConvertSettings::quiet},
    {"--all-planes", "", &ConvertSettings::allPlanes},
    {"--info", "", &ConvertSettings::info},
    {"--json", "", &ConvertSettings::json},
    {"--plot", "", &ConvertSettings::plot},
    {"--to-ies", "", &ConvertSettings::toIes},
    {"--to-ldt", "", &ConvertSettings::toLdt},
    {"--preview", "", &ConvertSettings::preview},
    {"--preview-png", "", &ConvertSettings::previewPng},
    {"--catalog", "", &ConvertSettings::catalog},
};

bool ConvertSettings::*SwitchFor(std::string_view argument) {
  for (const Switch& s : kSwitches)
    if (argument == s.name || (!s.shortName.empty() && argument == s.shortName)) return s.field;
  return nullptr;
}

// The map kind a flag names ("-3" or "--hdr"), if any.
std::optional<std::size_t> KindForFlag(std::string_view flag) {
  // "-3" matches the kind whose menuKey is "3" by prefixing a dash; the long flag must match
  // whole.
  for (std::size_t k = 0; k < kKindCount; ++k)
    if (flag == kMapKinds[k].longFlag || flag == "-" + std::string(kMapKinds[k].menuKey)) return k;
  return std::nullopt;
}

}  // namespace

namespace {

// The value of "--name VALUE" or "--name=VALUE" when args[i] is that option.
std::optional<std::string> ValueOf(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
  const std::string& a = args[i];
  // The character after the name must be '=', so "--mount=2.5" yields "2.5" while "--mountain" is
  // not this option at all.
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=')
    return a.substr(name.size() + 1);
  if (a != name) return std::nullopt;
  // The bare form consumes the next argument whatever it looks like, so "--mount -q" takes "-q" as
  // the value. At the end of the list it yields an empty string rather than nullopt, so callers
  // still see that the option was present.
  return i + 1 < args.size() ? args[++i] : std::string();
}

bool TakeMount(const std::vector<std::string>& args, std::size_t& i, ParseResult& r) {
  const std::optional<std::string> value = ValueOf(args, i, "--mount");
  // True means the argument was --mount, even with a bad value. The error is left in r.error,
  // which stops the main loop.
  if (!value) return false;
  char* end = nullptr;
  const double h = std::strtod(value->c_str(), &end);
  // strtod must consume the whole text, and the negated range test also rejects NaN. For example,
  // "2.5m" fails the end check and "0" fails the range.
  if (value->empty() || end != value->c_str() + value->size() || !(h > 0 && h <= 1000))
    r.error = "bad mounting height " + ShowableName(*value) + " (metres, above 0, at most 1000)";
  r.settings.mount = h;
  return true;
}

bool TakeInputFormat(const std::vector<std::string>& args, std::size_t& i, ParseResult& r) {
  // Read before ValueOf, which may advance i. It tells "--input-format=" (empty on purpose) from a
  // bare flag with nothing after it, so only the bare form is reported as missing its value.
  const bool joined = args[i].find('=') != std::string::npos;
  const std::optional<std::string> value = ValueOf(args, i, "--input-format");
  if (!value) return false;
  if (value->empty() && !joined)
    r.error = "option --input-format needs " + FormatNames();
  else if (!FormatNamed(*value))
    r.error = "unknown input format " + ShowableName(*value) + " (" + FormatNames() + ")";
  r.settings.inputFormat = *value;
  return true;
}

// What some options bring with them: a PNG preview is a preview; a
// catalogue's cards show previews and polar diagrams.
void ImplyOptions(ConvertSettings& s) {
  // Runs after every argument is read, so the order of the flags on the command line does not
  // matter.
  if (s.previewPng) s.preview = true;
  if (s.catalog) s.preview = s.previewPng = s.plot = true;
}

// The checks across options, once all are read.
std::string CheckAcrossOptions(const ConvertSettings& s, bool anyLightMapOption) {
  // The first failing check wins. Because ImplyOptions has already run, --mount with --catalog
  // passes the preview check.
  if (s.catalog && s.outputDir.empty()) return "--catalog needs an output folder (-o DIR)";
  if (s.mount > 0 && !s.preview) return "--mount goes with --preview";
  if (s.inputs.empty()) return "no IES or LDT file given";
  // The light-map request is checked only when at least one light-map option was seen.
  if (anyLightMapOption)
    if (std::string error = CheckLightMapRequest(s.lightMaps); !error.empty()) return error;
  // --json needs something that prints JSON: a report, a light map or a preview.
  if (s.json && !s.info && s.lightMaps.projections.empty() && !s.preview)
    return "--json goes with --info, --map or --preview";
  return "";
}

// The classic maps: those named; all five when nothing else is asked for.
void ChooseClassicMaps(const std::array<bool, kKindCount>& selected, ConvertSettings& s) {
  const bool any = std::find(selected.begin(), selected.end(), true) != selected.end();
  // When no other output is requested, the five maps are the default. `lamp.ies` alone gets all
  // five, `--info lamp.ies` gets none, and `--info -2 lamp.ies` gets only the kind with menu key
  // 2.
  const bool mapsByDefault =
      !s.info && !s.plot && s.lightMaps.projections.empty() && !s.toIes && !s.toLdt && !s.preview;
  // Options are pushed in kMapKinds order, each at most once, whatever order or repetition the
  // flags were typed in.
  for (std::size_t k = 0; k < kKindCount; ++k)
    if (selected[k] || (!any && mapsByDefault)) s.options.push_back(kMapKinds[k].option);
}

}  // namespace

ParseResult ParseConvertArguments(const std::vector<std::string>& args) {
  ParseResult r;
  std::array<bool, kKindCount> selected{};
  bool onlyFiles = false;
  bool anyLightMapOption = false;
  // The loop stops at the first error, so at most one usage message is reported.
  for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    // After "--" every argument is a file. Empty arguments and a lone "-" are file names too.
    if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
      r.settings.inputs.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyFiles = true;
      continue;
    }
    if (const auto field = SwitchFor(a)) {
      r.settings.*field = true;
      continue;
    }
    if (a == "--all") {
      selected.fill(true);
      continue;
    }
    // Either call returns true when it consumed the argument; any error it found is already in r.
    if (TakeMount(args, i, r) || TakeInputFormat(args, i, r)) continue;
    if (a == "--output-dir" || a == "-o" || a.rfind("--output-dir=", 0) == 0) {
      // The return value is not needed here because a failure leaves its message in r.error, which
      // ends the loop.
      TakeOutputDir(args, i, r);
      continue;
    }
    bool lightMapOption = false;
    // True means the argument was a light-map option; its error, if any, goes straight into
    // r.error.
    if (TakeLightMapOption(args, i, r.settings.lightMaps, lightMapOption, r.error)) {
      anyLightMapOption = true;
      continue;
    }
    if (const std::optional<std::size_t> kind = KindForFlag(a))
      selected[*kind] = true;
    else
      r.error = "unknown option " + ShowableName(a);
  }
  // Help and version skip the implications and cross checks, so `--help` with no files is not an
  // error.
  if (!r.error.empty() || r.settings.help || r.settings.version) return r;
  ImplyOptions(r.settings);
  r.error = CheckAcrossOptions(r.settings, anyLightMapOption);
  if (r.error.empty()) ChooseClassicMaps(selected, r.settings);
  return r;
}

std::string ConvertOutputName(const std::string& input, std::string_view ending, const std::string& outputDir) {
  std::string name = input;
  // When FormatOfPath recognises the ending, the name is cut by that ending's length. For example,
  // "lights/lamp.ies" with ending "" and folder "out" becomes "out/lamp".
  if (const FileFormat* format = FormatOfPath(name)) name.resize(name.size() - format->extension.size());
  name.append(ending);
  if (outputDir.empty()) return name;
  namespace fs = std::filesystem;
  // With an output folder, only the file-name part of the input is kept, so inputs from different
  // folders can meet in one name.
  return (fs::path(outputDir) / fs::path(name).filename()).string();
}

OutputBases ChooseOutputBases(const std::vector<std::string>& inputs, const std::string& outputDir) {
  OutputBases out;
  // Lower-cased keys, so "Lamp" and "lamp" count as one name.
  auto key = [](std::string base) {  // names that differ in case only are one on some file systems
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
    return base;
  };
  std::map<std::string, std::vector<std::size_t>> users;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    out.bases.push_back(ConvertOutputName(inputs[k], "", outputDir));
    users[key(out.bases[k])].push_back(k);
  }
  // Inputs that would share a name, the same file given twice aside, keep their format's ending.
  for (const auto& entry : users) {
    const std::vector<std::size_t>& sharing = entry.second;
    // If every user of a key is the same input string, that file was given twice, and it keeps its
    // plain base.
    if (std::all_of(sharing.begin(), sharing.end(), [&](std::size_t k) { return inputs[k] == inputs[sharing[0]]; }))
      continue;
    // For example, lamp.ies and lamp.ldt both give base "lamp" and become lamp_ies and lamp_ldt.
    // An input with no recognised format keeps its base unchanged.
    for (const std::size_t k : sharing)
      if (const FileFormat* format = FormatOfPath(inputs[k])) out.bases[k] += "_" + std::string(format->name);
  }
  // The suffixes may not separate everything. With -o DIR, a/lamp.ies and b/lamp.ies both become
  // DIR/lamp_ies and are refused here.
  std::map<std::string, std::size_t> taken;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const auto [at, fresh] = taken.emplace(key(out.bases[k]), k);
    // A repeated identical input is allowed; it is simply converted twice into the same names.
    if (!fresh && inputs[at->second] != inputs[k]) {
      out.error = ShowableName(inputs[at->second]) + " and " + ShowableName(inputs[k]) +
                  " would write files of the same names: give them different names or output folders";
      return out;
    }
  }
  return out;
}

std::string ConvertHelpText() {
  constexpr std::size_t kFlagColumn = 17;
  std::string maps;
  for (const MapKind& kind : kMapKinds) {
    std::string flag(kind.longFlag);
    // Pads each long flag to 17 columns, or to one blank past a longer flag, so the summaries line
    // up.
    flag.resize(std::max(kFlagColumn, flag.size() + 1), ' ');
    maps += "  -" + std::string(kind.menuKey) + ", " + flag + std::string(kind.helpSummary) + ", NAME" +
            std::string(kind.ending) + (kind.helpNote.empty() ? "" : " (" + std::string(kind.helpNote) + ")") + "\n";
  }
  return "Usage: orbicand-convert [OPTIONS] FILE...\n"
         "Converts IES LM-63 and EULUMDAT photometric files to spherical maps and light maps.\n"
         "\n"
         "Maps (any combination; all five when none is given):\n" +
         maps +
         "      --all            all five maps\n"
         "\n"
         "Full-sphere maps:\n"
         "      --all-planes     use every horizontal plane of the file, with its symmetry;\n"
         "                       the maps are named NAME_full.tif, NAME_full.hdr, ...\n"
         "\n"
         "        column      0        180       360       540      719\n"
         "        horizontal  0 deg    90 deg    180 deg   270 deg  359.5 deg\n"
         "        row   0     +--------+---------+---------+--------+  vertical 0.5 (nadir)\n"
         "        row 179     |        |         |         |        |  vertical 90\n"
         "        row 359     +--------+---------+---------+--------+  vertical 180 (zenith)\n"
         "        (the 8-bit maps show the rows the other way up: the light at the bottom)\n"
         "\n" +
         LightMapHelp() +
         "\n"
         "Reports:\n"
         "      --info           a photometric report of each file on stdout\n"
         "      --json           with --info: one JSON object per file and line; with --map or\n"
         "                       --preview, one per light map or preview written\n"
         "      --plot           a polar candela diagram, NAME_polar.svg\n"
         "      (with --info, --plot, --map, --preview, --to-ies or --to-ldt, the five maps are\n"
         "      written only when named)\n"
         "\n"
         "Previews and catalogues:\n"
         "      --preview        NAME_preview.svg: the light on a floor plan (isolux lines) and on a\n"
         "                       wall, with the luminaire's figures\n"
         "      --preview-png    ... and NAME_preview.png of the two pictures\n"
         "      --mount H        mounting height in metres (default: 3 m; wall luminaires 2.2 m;\n"
         "                       uplights plan the ceiling 1 m above)\n"
         "      --catalog        with -o DIR: DIR/index.html, a card per file (folders stand for\n"
         "                       their .ies and .ldt files), sorted and filtered in the page\n"
         "\n"
         "Formats:\n"
         "      --to-ies         write NAME.ies, LM-63-2019\n"
         "      --to-ldt         write NAME.ldt, EULUMDAT (type C photometry only)\n"
         "      --input-format F ies or ldt (default: by each file's name, then its content)\n"
         "\n"
         "Other options:\n"
         "  -o, --output-dir DIR write the maps into DIR (default: beside each input)\n"
         "  -q, --quiet          no line per written file\n"
         "  -h, --help           this text\n"
         "      --version        the version\n"
         "\n"
         "NAME is the input's name less a final .ies or .ldt (any case); when two inputs would\n"
         "share a NAME (lamp.ies and lamp.ldt), each keeps its ending: lamp_ies, lamp_ldt.\n"
         "Existing maps are replaced. Exit status: 0 all converted, 1 some file failed, 2 usage\n"
         "error.\n";
}

namespace {

// Lines are held rather than printed so that OrderedConversion can emit them in input order.
struct FileOutcome {
  std::vector<std::string> outLines;
  std::vector<std::string> errLines;
  bool failed = false;
  CatalogCard card;  // with --catalog
};

// Both the name and the cause pass through ShowableName, since either can come from the file
// system or the file's own text.
std::string ErrorLine(const std::string& name, ErrorNumber e, std::string_view cause) {
  return std::string(kProgram) + ShowableName(name) + ": error " + std::to_string(e) + ": " + ShowableName(cause);
}
std::string ErrorLine(const std::string& name, ErrorNumber e) { return ErrorLine(name, e, ErrorCause(e)); }
std::string ErrorLine(const std::string& name, const FileError& e) { return ErrorLine(name, e.number, e.cause); }

// What one file's conversion reports, built while it runs.
class FileReport {
 public:
  void Fail(const std::string& name, ErrorNumber e) { FailWith(ErrorLine(name, e)); }
  void Fail(const std::string& name, const FileError& e) { FailWith(ErrorLine(name, e)); }
  // FailWith marks the file as failed. Note also writes to stderr but leaves failed unchanged, and
  // Say goes to stdout.
  void FailWith(std::string line) {
    outcome_.failed = true;
    outcome_.errLines.push_back(std::move(line));
  }
  void Say(std::string line) { outcome_.outLines.push_back(std::move(line)); }
  // On stderr, but no failure.
  void Note(std::string line) { outcome_.errLines.push_back(std::move(line)); }
  CatalogCard& Card() { return outcome_.card; }
  // Moves the outcome out; the report is not used after this.
  FileOutcome Take() { return std::move(outcome_); }

 private:
  FileOutcome outcome_;
};

// --info and --plot.
void ReportAndPlot(const std::string& input, const std::string& base, const LuminaireFile& read,
                   const ConvertSettings& s, FileReport& report) {
  const Luminaire& file = read.luminaire;
  const Photometry& photometry = read.photometry;
  if (s.info) report.Say(s.json ? LuminaireJson(input, read) : LuminaireText(input, read));
  if (!s.plot) return;
  const std::string output = base + std::string("_polar.svg");
  // A missing table fails the file, but any --info text already said stays in the output.
  if (!photometry.valid) {
    report.FailWith(std::string(kProgram) + ShowableName(input) + ": no complete candela table to plot");
    return;
  }
  const std::string svg = BuildPolarSvg(photometry.curves, LuminaireName(file, input), photometry.peak);
  if (const FileError e = WriteOutputFile(output, input, svg, {})) {
    report.Fail(output, e);
  } else if (!s.quiet) {
    report.Say("Created " + ShowableName(output) + " as polar candela diagram.");
  }
}

// --map: every light map of the file, each written as soon as it is made.
void WriteLightMaps(const std::string& input, const std::string& base, const LuminaireFile& read,
                    const ConvertSettings& s, unsigned workers, FileReport& report) {
  const LightMapOutcome outcome = BuildLightMaps(read.luminaire, read.photometry, s.lightMaps,
                                                 std::filesystem::path(input).filename().string(), workers);
  // A build error stops the function before any map is written. After that, a failed write only
  // skips its own map, and the others are still tried.
  if (!outcome.error.empty()) {
    report.FailWith(std::string(kProgram) + ShowableName(input) + ": " + ShowableName(outcome.error));
    return;
  }
  for (const LightMapFile& map : outcome.files) {
    const std::string output = base + std::string(map.ending);
    if (const FileError e = WriteOutputFile(output, input, map.bytes, {})) {
      report.Fail(output, e);
      continue;
    }
    // map.json is appended inside the object after the input field, giving one JSON line per
    // written map.
    if (s.json)
      report.Say("{\"map\":" + JsonText(output) + ",\"input\":" + JsonText(input) + map.json + "}");
    else if (!s.quiet)
      report.Say("Created " + ShowableName(output) + " as " + map.description + ".");
    // A map's note goes to stderr without marking the file as failed.
    if (!map.note.empty()) report.Note(std::string(kProgram) + ShowableName(output) + ": " + map.note);
  }
}

// The chosen maps: the file's intensities are computed once, then each map's
// image is built and written in turn.
template <typename Intensities, typename Build>
void WriteMaps(const std::string& input, const std::string& base, const Intensities& intensities, Build build,
               const ConvertSettings& s, FileReport& report) {
  // A profile error fails the file before any map is built.
  if (intensities.error) {
    report.Fail(input, intensities.error);
    return;
  }
  // With --all-planes, kFullSphereEnding goes between the base and the kind's ending, as in
  // NAME_full.tif.
  const std::string prefix = s.allPlanes ? std::string(kFullSphereEnding) : "";
  for (const MapOption option : s.options) {
    const MapKind& kind = KindOf(option);
    const MapImage image = build(kind.encoding, intensities);
    // A build error abandons all remaining maps, while a write error at the next step skips only
    // that one map.
    if (image.error) {
      report.Fail(input, image.error);
      return;
    }
    const std::string output = base + std::string(prefix + std::string(kind.ending));
    if (const FileError e = WriteOutputFile(output, input, image.bytes, {})) {
      report.Fail(output, e);
      continue;
    }
    if (!s.quiet) report.Say("Created " + ShowableName(output) + " as " + std::string(kind.description) + ".");
  }
}

// --to-ies and --to-ldt: the file in the other format (or its own, rewritten).
void WriteConversions(const std::string& input, const std::string& base, const LuminaireFile& read,
                      const ConvertSettings& s, FileReport& report) {
  for (const auto& [wanted, name] : {std::pair{s.toIes, "ies"}, std::pair{s.toLdt, "ldt"}}) {
    if (!wanted) continue;
    // The only names used are "ies" and "ldt", and the result is dereferenced without a check, so
    // both must be known to FormatNamed.
    const FileFormat& format = *FormatNamed(name);
    const Written c = Convert(read, name);
    if (!c.error.empty()) {
      report.FailWith(std::string(kProgram) + ShowableName(input) + ": " + ShowableName(c.error));
      continue;
    }
    const std::string output = base + std::string(format.extension);
    // Checked here with a clearer message than WriteOutputFile's own refusal. For example,
    // lamp.ies with --to-ies and no -o would name the input itself.
    if (output == input || SameExistingFile(output, input)) {
      report.FailWith(std::string(kProgram) + ShowableName(input) + ": --to-" + std::string(format.name) +
                      " would write over the input file itself: give -o DIR to write the " +
                      std::string(format.written) + " elsewhere");
      continue;
    }
    if (const FileError e = WriteOutputFile(output, input, c.bytes, {}))
      report.Fail(output, e);
    else if (!s.quiet)
      report.Say("Created " + ShowableName(output) + " as " + std::string(format.written) + ".");
  }
}

// --preview and the catalogue's card.
void WritePreview(const std::string& input, const std::string& base, const LuminaireFile& read,
                  const ConvertSettings& s, FileReport& report) {
  const Preview preview = BuildPreview(read.luminaire, read.photometry,
                                       std::filesystem::path(input).filename().string(), s.mount, s.previewPng);
  if (!preview.error.empty()) {
    report.FailWith(std::string(kProgram) + ShowableName(input) + ": " + ShowableName(preview.error));
    return;
  }
  const std::string svg = base + std::string("_preview.svg");
  const std::string png = base + std::string("_preview.png");
  for (const auto& [path, bytes] : {std::pair{svg, &preview.svg}, std::pair{png, &preview.png}}) {
    // An empty byte string is skipped, so only the pictures that BuildPreview filled are written.
    if (bytes->empty()) continue;
    if (const FileError e = WriteOutputFile(path, input, *bytes, {})) {
      report.Fail(path, e);
      // Returning on a failed write also drops the JSON line, so no line ever names a file that
      // was not written.
      return;
    }
    if (!s.json && !s.quiet) report.Say("Created " + ShowableName(path) + " as preview.");
  }
  // One line for the preview, once every file of it is written.
  if (s.json)
    report.Say("{\"preview\":" + JsonText(svg) + (preview.png.empty() ? std::string() : ",\"png\":" + JsonText(png)) +
               ",\"input\":" + JsonText(input) + preview.json + "}");
}

void FillCard(const std::string& base, const LuminaireFile& read, CatalogCard& card) {
  const Luminaire& f = read.luminaire;
  const Photometry& p = read.photometry;
  auto keyword = [&](const char* name) { return ShowableText(KeywordValue(f, name)); };
  // Links hold only the file name because the catalogue's index.html is written into the same
  // output folder as the pictures.
  auto link = [&](std::string_view ending) {
    return std::filesystem::path(base + std::string(ending)).filename().string();
  };
  card.luminaire = keyword("LUMINAIRE");
  card.maker = keyword("MANUFAC");
  card.catalogNumber = keyword("LUMCAT");
  card.format = f.format == SourceFormat::kEulumdat ? "EULUMDAT" : "IES " + ShowableText(EditionName(f));
  card.symmetry = p.symmetry;
  card.flux = p.flux;
  card.peak = p.peak;
  // The card's single beam figure is the wider of the two planes.
  card.beam = std::max(p.plane0.beam, p.plane90.beam);
  card.beam0 = p.plane0.beam;
  card.beam90 = p.plane90.beam;
  card.field0 = p.plane0.field;
  card.field90 = p.plane90.field;
  // For photometric types 2 and 3, the labels of the two planes are replaced.
  if (f.photometricType == 2 || f.photometricType == 3) {
    card.plane0 = "horizontal 0";
    card.plane90 = "vertical 0";
  }
  card.efficacy = p.efficacy;
  for (const std::string& w : f.warnings) card.warnings.push_back(ShowableText(w));
  for (const std::string& w : p.warnings) card.warnings.push_back(ShowableText(w));
  // The links are filled whether or not those files were actually written.
  card.thumbnail = link("_preview.png");
  card.preview = link("_preview.svg");
  card.polar = link("_polar.svg");
  card.polarThumbnail = BuildPolarThumbnail(p.curves);
}

// `sharers`: how many files are converted at once, each held to its share of
// the available memory so that together they fail with 7 rather than exhaust it.
// `workers`: the threads that share one map's rows (the cores the files leave).
FileOutcome ConvertOne(const std::string& input, const std::string& base, const ConvertSettings& s, const ConvertIo& io,
                       unsigned sharers, unsigned workers) {
  FileReport report;
  // Set before anything can fail, so even a file that cannot be loaded still gets a named card.
  report.Card().fileName = ShowableName(std::filesystem::path(input).filename().string());
  auto failCard = [&](const std::string& reason) {
    report.Card().failed = true;
    report.Card().reason = reason;
  };
  std::string raw;
  if (const FileError e = LoadInputFile(input, raw)) {
    report.Fail(input, e);
    failCard("error " + std::to_string(e.number) + ": " + ShowableName(e.cause));
    return report.Take();
  }
  // The luminaire, for what is computed from it; a file that is none fails
  // those in one line, while the classic maps read LM-63 text their own way.
  LuminaireFile read = PrepareLuminaire(std::move(raw), input, s.inputFormat);
  // Only outputs that need the parsed luminaire trigger ReadLuminaire, so a run of classic maps
  // alone skips that parse.
  const bool modelWanted = s.info || s.plot || !s.lightMaps.projections.empty() || s.toIes || s.toLdt || s.preview;
  if (modelWanted && read.error.empty()) ReadLuminaire(read);
  // An error fails the file when the model is needed, or when there is no LM-63 text for the
  // classic maps. Otherwise the classic maps still run from classicText.
  if (!read.error.empty() && (modelWanted || !read.classicText)) {
    report.FailWith(std::string(kProgram) + ShowableName(input) + ": " + ShowableName(read.error));
    failCard(ShowableName(read.error));
  } else if (modelWanted) {
    if (s.info || s.plot) ReportAndPlot(input, base, read, s, report);
    if (!s.lightMaps.projections.empty()) WriteLightMaps(input, base, read, s, workers, report);
    if (s.toIes || s.toLdt) WriteConversions(input, base, read, s, report);
    if (s.preview) WritePreview(input, base, read, s, report);
    if (s.catalog) FillCard(base, read, report.Card());
  }
  // Without classic maps or LM-63 text, there is nothing more to do for this file.
  if (s.options.empty() || !read.classicText) return report.Take();
  const std::string& text = *read.classicText;

  const LocalDateTime now = io.clock ? io.clock() : ReadLocalClock();
  // Each concurrent file gets an equal share. For example, 8 GiB available with 4 files at once
  // gives each 2 GiB. Without a memory hook, the share is UINT64_MAX divided by sharers.
  const std::uint64_t memory = (io.availableMemory ? io.availableMemory() : UINT64_MAX) / sharers;
  // Full-sphere maps share their rows among `workers` threads; the single-plane path builds on
  // this thread alone.
  if (s.allPlanes) {
    WriteMaps(
        input, base, ComputeSphereProfile(text, memory),
        [&](MapEncoding e, const SphereProfile& p) { return BuildSphereImage(e, p, now, workers); }, s, report);
  } else {
    WriteMaps(
        input, base, ComputePassProfile(text, memory),
        [&](MapEncoding e, const PassProfile& p) { return BuildPassImage(e, p, now); }, s, report);
  }
  return report.Take();
}

// Files are converted on all cores; their messages come out in input order as
// soon as every earlier file has reported.
class OrderedConversion {
 public:
  // outcomes_ starts with one empty slot per input, which a worker fills and the reporter empties.
  OrderedConversion(const ConvertSettings& s, std::vector<std::string> bases, const ConvertIo& io)
      : s_(s), bases_(std::move(bases)), io_(io), outcomes_(s.inputs.size()) {}

  const std::vector<CatalogCard>& Cards() const { return cards_; }

  // Returns true when any file failed.
  bool Run() {
    const std::size_t total = s_.inputs.size();
    // io.threads overrides the core count. hardware_concurrency may return 0, so the count is held
    // to at least 1.
    unsigned threads = io_.threads ? io_.threads : std::max(1u, std::thread::hardware_concurrency());
    const unsigned cores = threads;
    // File threads never outnumber files, and row workers get the cores left per file. For
    // example, 8 cores and 3 files give 3 threads with 2 row workers each, and 8 cores and 20
    // files give 8 threads with 1 each.
    threads_ = threads = static_cast<unsigned>(std::min<std::size_t>(threads, total));
    rowWorkers_ = std::max(1u, cores / threads);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is the last worker.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back([this] { Work(false); });
    // The main thread converts too, and reports as results land.
    Work(true);
    // Once the main thread's own share is done, it waits for and prints every remaining outcome
    // before joining.
    ReportReady(true);
    for (auto& t : pool) t.join();
    return anyFailed_;
  }

 private:
  void Work(bool reports) {
    // fetch_add hands out each index exactly once across all threads.
    for (std::size_t i; (i = next_.fetch_add(1)) < s_.inputs.size();) {
      FileOutcome o = ConvertOne(s_.inputs[i], bases_[i], s_, io_, threads_, rowWorkers_);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The slot is stored and the waiters are notified under the lock, so a reporter waiting on
        // this slot wakes.
        outcomes_[i] = std::move(o);
        ready_.notify_all();
      }
      // Only the main thread reports. After each of its files, it prints whatever run of files is
      // complete, without waiting for the rest.
      if (reports) ReportReady(false);
    }
  }

  // Reports every finished file in order; with `wait`, waits for all of them.
  void ReportReady(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    // reported_ is the next index to print, so a finished later file waits until every earlier one
    // is printed.
    while (reported_ < outcomes_.size()) {
      if (!outcomes_[reported_]) {
        if (!wait) return;
        // The predicate form rechecks the slot after each wake-up, so a notify for another index
        // does not end the wait.
        ready_.wait(lock, [&] { return outcomes_[reported_].has_value(); });
      }
      FileOutcome o = std::move(*outcomes_[reported_]);
      outcomes_[reported_].reset();
      ++reported_;
      // The lock is released while printing so workers can keep storing results. reported_, cards_
      // and anyFailed_ are touched only by the main thread, so they need no lock.
      lock.unlock();
      for (const auto& line : o.outLines) io_.out(line);
      for (const auto& line : o.errLines) io_.err(line);
      anyFailed_ = anyFailed_ || o.failed;
      cards_.push_back(std::move(o.card));
      // Receives the count printed so far and the total.
      if (io_.progress) io_.progress(reported_, outcomes_.size());
      lock.lock();
    }
  }

  const ConvertSettings& s_;
  const std::vector<std::string> bases_;  // each input's outputs: base + ending
  const ConvertIo& io_;
  std::vector<std::optional<FileOutcome>> outcomes_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::atomic<std::size_t> next_{0};
  unsigned threads_ = 1;      // files converted at once
  unsigned rowWorkers_ = 1;   // threads per full-sphere map
  std::size_t reported_ = 0;  // only the main thread reports
  std::vector<CatalogCard> cards_;
  bool anyFailed_ = false;
};

}  // namespace

namespace {

// Each folder among the inputs replaced by its .ies and .ldt files (any
// case), in name order; files as they are.
std::vector<std::string> CatalogInputs(const std::vector<std::string>& inputs) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code ec;
    // A path that cannot be examined counts as a file and stays in the list, so it fails later at
    // load with its own error.
    if (!fs::is_directory(input, ec)) {
      files.push_back(input);
      continue;
    }
    std::vector<std::string> found;
    // Only the folder's own entries are scanned, not subfolders. A folder that cannot be opened
    // adds no files.
    for (const auto& entry : fs::directory_iterator(input, ec)) {
      if (FormatOfPath(entry.path().string())) found.push_back(entry.path().string());
    }
    // Sorted by full path as byte strings, which also fixes the order of the catalogue's cards.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace

// Exit status: 2 for a usage error or a name clash, 1 when a folder, a file or the page failed,
// otherwise 0.
int RunConvert(const std::vector<std::string>& args, const ConvertIo& io) {
  const ParseResult parsed = ParseConvertArguments(args);
  if (!parsed.error.empty()) {
    io.err(std::string(kProgram) + parsed.error);
    io.err("Try 'orbicand-convert --help'.");
    return 2;
  }
  const ConvertSettings& s = parsed.settings;
  if (s.help) {
    io.out(ConvertHelpText());
    return 0;
  }
  if (s.version) {
    io.out("orbicand-convert " ORBICAND_VERSION_TEXT);
    return 0;
  }
  // The output folder is created before any conversion; if that fails, nothing is converted.
  if (!s.outputDir.empty()) {
    if (const FileError e = MakeFolders(s.outputDir)) {
      io.err(ErrorLine(s.outputDir, e));
      return 1;
    }
  }
  // The catalogue: folders stand for the luminaire files in them.
  ConvertSettings run = s;
  if (s.catalog) {
    run.inputs = CatalogInputs(s.inputs);
    run.quiet = true;  // one line for the page, not one per picture
  }
  OutputBases bases = ChooseOutputBases(run.inputs, s.outputDir);
  if (!bases.error.empty()) {
    io.err(std::string(kProgram) + bases.error);
    return 2;
  }
  OrderedConversion conversion(run, std::move(bases.bases), io);
  if (!s.catalog) return conversion.Run() ? 1 : 0;
  const bool failed = conversion.Run();
  const std::string page = (std::filesystem::path(s.outputDir) / "index.html").string();
  // The input path is empty because the page replaces no input; only the name rule and the write
  // itself apply.
  if (const FileError e = WriteOutputFile(page, "", BuildCatalogHtml(conversion.Cards(), "Luminaires"), {})) {
    io.err(ErrorLine(page, e));
    return 1;
  }
  if (!s.quiet)
    io.out("Created " + ShowableName(page) + " as catalogue of " + std::to_string(run.inputs.size()) + " files.");
  return failed ? 1 : 0;
}

}  // namespace orbicand
