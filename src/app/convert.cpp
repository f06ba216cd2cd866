/*
 * Runs the command-line converter: arguments become settings, then each input file is turned into
 * the chosen maps, a report and a polar diagram. ParseConvertArguments reduces the map flags to
 * option digits 1 to 5. ConvertOne loads a file, writes any report or plot, and then runs one pass
 * per option and writes its image. RunConvert hands the inputs to a pool of threads through a
 * shared atomic index. Each file's outcome is stored in its own slot under a mutex, and the main
 * thread prints the slots in input order. The exit status is 0 when every file converts, 1 when
 * any fails and 2 for a usage error.
 */
#include "app/convert.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "app/driver.h"
#include "app/full_pass.h"
#include "app/pass.h"
#include "app/report.h"
#include "ies/lm63.h"
#include "image/polar_svg.h"
#include "profile/photometry.h"
#include "platform/files.h"

namespace orbicand {

// The table is built once on first use. Its row for option digit d is d minus '1', which
// ConvertOne relies on.
const std::vector<MapKind>& MapKinds() {
  static const std::vector<MapKind> kinds = {
      {"1", "--gobo", ".tif", "8-bit greyscale Gobo/Mask"},
      {"2", "--gobo-gamma", "_G.tif", "8-bit greyscale Gobo/Mask with Gamma 2.2"},
      {"3", "--hdr", ".hdr", "96-bit HDRI"},
      {"4", "--hdr-adjusted", "_CA.hdr", "96-bit HDRI with Candela adjusted"},
      {"5", "--float", "_32.tif", "32-bit single float greyscale file"},
  };
  return kinds;
}

ParseResult ParseConvertArguments(const std::vector<std::string>& args) {
  ParseResult r;
  // Indexed by option digit 1 to 5; slot 0 is never set.
  bool selected[6] = {};
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Empty arguments, a lone "-", anything not starting with '-' and everything after "--" are
    // taken as input files.
    if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
      r.settings.inputs.push_back(a);
      continue;
    }
    if (a == "--") { onlyFiles = true; continue; }
    if (a == "--help" || a == "-h") { r.settings.help = true; continue; }
    if (a == "--version") { r.settings.version = true; continue; }
    if (a == "--quiet" || a == "-q") { r.settings.quiet = true; continue; }
    if (a == "--all-planes") { r.settings.allPlanes = true; continue; }
    if (a == "--info") { r.settings.info = true; continue; }
    if (a == "--json") { r.settings.json = true; continue; }
    if (a == "--plot") { r.settings.plot = true; continue; }
    if (a == "--all") { std::fill(std::begin(selected), std::end(selected), true); continue; }
    if (a == "--output-dir" || a == "-o" || a.rfind("--output-dir=", 0) == 0) {
      // "--output-dir=" is 13 characters, so '=' sits at index 12 and the folder starts at 13; -o
      // and --output-dir take the next argument instead.
      if (a.size() > 13 && a[12] == '=') {
        r.settings.outputDir = a.substr(13);
      } else if (i + 1 < args.size()) {
        r.settings.outputDir = args[++i];
      } else {
        r.error = "option " + a + " needs a folder";
        return r;
      }
      // An empty folder name is refused whichever form supplied it.
      if (r.settings.outputDir.empty()) { r.error = "the output folder name is empty"; return r; }
      continue;
    }
    bool known = false;
    for (const MapKind& k : MapKinds()) {
      // Both "--hdr" and "-3" select slot 3; naming a map twice just sets its slot again.
      if (a == k.longFlag || a == std::string("-") + k.option) {
        selected[k.option[0] - '0'] = true;
        known = true;
      }
    }
    // The first unknown option ends parsing, so later arguments are not examined.
    if (!known) { r.error = "unknown option " + ShowableName(a); return r; }
  }
  // Help and version return before the input checks, so "--help" alone is accepted.
  if (r.settings.help || r.settings.version) return r;
  if (r.settings.inputs.empty()) { r.error = "no IES file given"; return r; }
  if (r.settings.json && !r.settings.info) { r.error = "--json goes with --info"; return r; }
  bool any = false;
  for (int k = 1; k <= 5; ++k) any = any || selected[k];
  // With a report or a plot asked for, maps are written only when named.
  const bool mapsByDefault = !r.settings.info && !r.settings.plot;
  // Options come out in ascending digit order whatever the order of the flags. With no flags this
  // gives 1 to 5; "--info" alone gives none.
  for (int k = 1; k <= 5; ++k)
    if (selected[k] || (!any && mapsByDefault)) r.settings.options.push_back(std::string(1, static_cast<char>('0' + k)));
  return r;
}

// Drops a final ".ies" in any case and appends the ending. With an output folder only the part
// after the last '/' is kept, so "lamps/a.IES", "_G.tif" and "out" give "out/a_G.tif".
std::string ConvertOutputName(const std::string& input, std::string_view ending, const std::string& outputDir) {
  std::string name = input;
  // Names shorter than four characters cannot end in ".ies" and are kept whole.
  if (name.size() >= 4) {
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (tail == ".ies") name.resize(name.size() - 4);
  }
  name.append(ending);
  if (!outputDir.empty()) {
    const std::size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    name = outputDir + (outputDir.back() == '/' ? "" : "/") + base;
  }
  return name;
}

// Every number not listed shares the default message.
std::string_view ErrorCause(ErrorNumber number) {
  switch (number) {
    case 5: return "invalid parameter";
    case 7: return "not enough memory for the lists of this file";
    case 9: return "a count in the file is negative or too large";
    case 51: return "bad format, access code, data, command or length";
    case 53: return "the input file does not exist";
    case 57: return "invalid handle";
    case 61: return "disk full";
    case 62: return "end of file reached";
    case 64: return "the name is empty or contains \"*\" or \"?\"";
    case 67: return "too many open files";
    case 68: return "no such drive or device";
    case 70: return "access denied, write protected or locked";
    case 71: return "drive not ready";
    case 72: return "media, seek, sector or device fault";
    case 74: return "not the same device";
    case 76: return "a folder of the path does not exist";
    default: return "the file services failed";
  }
}

std::string ConvertHelpText() {
  return
      "Usage: orbicand-convert [OPTIONS] FILE...\n"
      "Converts IES LM-63 photometric files to 720 x 360 spherical maps.\n"
      "\n"
      "Maps (any combination; all five when none is given):\n"
      "  -1, --gobo           8-bit linear grey TIFF, NAME.tif (light at the bottom)\n"
      "  -2, --gobo-gamma     8-bit grey TIFF through the power 2.2, NAME_G.tif\n"
      "  -3, --hdr            Radiance RGBE with true candela, NAME.hdr (light on top)\n"
      "  -4, --hdr-adjusted   Radiance RGBE scaled so the peak is 2.71828, NAME_CA.hdr\n"
      "  -5, --float          32-bit float grey TIFF with true candela, NAME_32.tif\n"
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
      "\n"
      "Reports:\n"
      "      --info           a photometric report of each file on stdout\n"
      "      --json           with --info: one JSON object per file and line\n"
      "      --plot           a polar candela diagram, NAME_polar.svg\n"
      "      (with --info or --plot, maps are written only when named)\n"
      "\n"
      "Other options:\n"
      "  -o, --output-dir DIR write the maps into DIR (default: beside each input)\n"
      "  -q, --quiet          no line per written file\n"
      "  -h, --help           this text\n"
      "      --version        the version\n"
      "\n"
      "NAME is the input's name less a final .ies (any case). Existing maps are\n"
      "replaced. Exit status: 0 all converted, 1 some file failed, 2 usage error.\n";
}

namespace {

// Lines are collected per file rather than printed, so threads never interleave output; RunConvert
// prints them in input order.
struct FileOutcome {
  std::vector<std::string> outLines;
  std::vector<std::string> errLines;
  bool failed = false;
};

FileOutcome ConvertOne(const std::string& input, const ConvertSettings& s, const ConvertIo& io) {
  FileOutcome o;
  // Records the failure and one error line naming the file that failed: the input or the output
  // being written.
  auto fail = [&](const std::string& name, ErrorNumber e) {
    o.failed = true;
    o.errLines.push_back("orbicand-convert: " + ShowableName(name) + ": error " + std::to_string(e) + ": " +
                         std::string(ErrorCause(e)));
  };
  std::string text;
  // A file that cannot be loaded produces only the error line.
  if (const ErrorNumber e = LoadInputFile(input, text)) { fail(input, e); return o; }
  // The report and the plot read the text on their own, separately from the map passes.
  if (s.info || s.plot) {
    const Lm63File file = ReadLm63(text);
    const Photometry photometry = ComputePhotometry(file);
    if (s.info) o.outLines.push_back(s.json ? JsonReport(input, file, photometry) : TextReport(input, file, photometry));
    if (s.plot) {
      const std::string output = ConvertOutputName(input, "_polar.svg", s.outputDir);
      const std::string caption = LuminaireName(file, input);
      // A missing candela table marks the file failed but still lets the maps below be attempted.
      if (!photometry.valid) {
        o.failed = true;
        o.errLines.push_back("orbicand-convert: " + ShowableName(input) + ": no complete candela table to plot");
      } else if (const ErrorNumber e = WriteOutputFile(output, input, "", BuildPolarSvg(photometry.curves, caption, photometry.peak))) {
        fail(output, e);
      } else if (!s.quiet) {
        o.outLines.push_back("Created " + ShowableName(output) + " as polar candela diagram.");
      }
    }
  }
  // The clock and the memory figure can be supplied by the caller. Otherwise the local clock is
  // used and the memory figure is unlimited.
  const LocalDateTime now = io.clock ? io.clock() : ReadLocalClock();
  const std::uint64_t memory = io.availableMemory ? io.availableMemory() : UINT64_MAX;
  for (const std::string& option : s.options) {
    // The digit '1' to '5' selects row 0 to 4 of the map table.
    const MapKind& kind = MapKinds()[static_cast<std::size_t>(option[0] - '1')];
    // Each option runs its own pass over the text.
    PassImages images = s.allPlanes ? ComputeFullPass(text, option, now, memory) : ComputePass(text, option, now, memory);
    // A pass error ends this file, skipping its remaining options; a failed write below moves on
    // to the next option.
    if (images.error) { fail(input, images.error); return o; }
    const std::string ending = std::string(s.allPlanes ? "_full" : "") + kind.ending;
    const std::string output = ConvertOutputName(input, ending, s.outputDir);
    const FileImage image = ImageForOption(images, option[0]);
    if (const ErrorNumber e = WriteOutputFile(output, input, image.header, image.pixels)) { fail(output, e); continue; }
    if (!s.quiet) o.outLines.push_back("Created " + ShowableName(output) + " as " + kind.description + ".");
  }
  return o;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, const ConvertIo& io) {
  // Parse errors are reported before anything else, and the exit status is 2.
  const ParseResult parsed = ParseConvertArguments(args);
  if (!parsed.error.empty()) {
    io.err("orbicand-convert: " + parsed.error);
    io.err("Try 'orbicand-convert --help'.");
    return 2;
  }
  const ConvertSettings& s = parsed.settings;
  if (s.help) {
    io.out(ConvertHelpText());
    return 0;
  }
  if (s.version) {
    io.out("orbicand-convert 1.07 (LUXGLOBE v1.07)");
    return 0;
  }

  // The output folder is created once before any conversion. If that fails the run exits with 1
  // and nothing is converted.
  if (!s.outputDir.empty()) {
    if (const ErrorNumber e = MakeFolders(s.outputDir)) {
      io.err("orbicand-convert: " + ShowableName(s.outputDir) + ": error " + std::to_string(e) + ": " +
             std::string(ErrorCause(e)));
      return 1;
    }
  }
  const std::size_t total = s.inputs.size();
  // One slot per input, empty until that file's outcome is stored.
  std::vector<std::optional<FileOutcome>> outcomes(total);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> nextIndex{0};
  auto worker = [&] {
    // fetch_add hands each index to exactly one thread, the main thread included.
    for (std::size_t i; (i = nextIndex.fetch_add(1)) < total;) {
      FileOutcome o = ConvertOne(s.inputs[i], s, io);
      std::lock_guard<std::mutex> lock(mutex);
      outcomes[i] = std::move(o);
      // Wakes the main thread if it is waiting for this slot in reportReady.
      ready.notify_all();
    }
  };
  // hardware_concurrency may return 0, so at least one thread is used.
  unsigned threads = io.threads ? io.threads : std::max(1u, std::thread::hardware_concurrency());
  // No more threads than inputs; the parser has already refused an empty input list.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, total));
  std::vector<std::thread> pool;
  // The count starts at 1 because the main thread is a worker too.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);

  // The main thread converts too, and reports in input order as results land.
  bool anyFailed = false;
  std::size_t reported = 0;
  // Prints stored outcomes from the first unreported slot onward. Without waiting it stops at the
  // first empty slot. The lock is released while printing, so workers can store results, and the
  // output callbacks run only on the main thread.
  auto reportReady = [&](bool wait) {
    std::unique_lock<std::mutex> lock(mutex);
    while (reported < total) {
      if (!outcomes[reported]) {
        if (!wait) return;
        ready.wait(lock, [&] { return outcomes[reported].has_value(); });
      }
      FileOutcome o = std::move(*outcomes[reported]);
      // Clearing the slot frees the outcome once it has been printed.
      outcomes[reported].reset();
      ++reported;
      lock.unlock();
      for (const auto& line : o.outLines) io.out(line);
      for (const auto& line : o.errLines) io.err(line);
      anyFailed = anyFailed || o.failed;
      if (io.progress) io.progress(reported, total);
      lock.lock();
    }
  };
  for (std::size_t i; (i = nextIndex.fetch_add(1)) < total;) {
    FileOutcome o = ConvertOne(s.inputs[i], s, io);
    {
      std::lock_guard<std::mutex> lock(mutex);
      outcomes[i] = std::move(o);
    }
    // Prints whatever has landed in order, without blocking, before the next file.
    reportReady(false);
  }
  // Blocks until every slot has been printed, so the joins below come after all outcomes are
  // stored.
  reportReady(true);
  for (auto& t : pool) t.join();
  return anyFailed ? 1 : 0;
}

}  // namespace orbicand
