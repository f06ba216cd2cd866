// orbicand-convert: the non-interactive converter. Argument parsing and output
// naming are pure; RunConvert does the files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "classic/map_kinds.h"
#include "common/calendar.h"
#include "common/errors.h"
#include "common/showable.h"
#include "converter/light_maps.h"

namespace orbicand {

struct ConvertSettings {
  std::vector<MapOption> options;  // in the table's order, no repeats
  std::vector<std::string> inputs;
  std::string outputDir;  // empty: beside each input
  bool quiet = false;
  bool allPlanes = false;      // full-sphere maps from every horizontal plane
  bool info = false;           // the photometric report on stdout
  bool json = false;           // ... as one JSON object per file
  bool plot = false;           // NAME_polar.svg
  LightMapRequest lightMaps;   // --map and its options
  std::string inputFormat;     // "ies" or "ldt"; empty: by each file's content
  bool toIes = false;          // NAME.ies, LM-63-2019
  bool toLdt = false;          // NAME.ldt, EULUMDAT
  bool preview = false;        // NAME_preview.svg
  bool previewPng = false;     // ... and NAME_preview.png
  double mount = 0;            // metres; 0: by the kind of luminaire
  bool catalog = false;        // OUTDIR/index.html of every file, with previews and diagrams
  bool help = false;
  bool version = false;
};

struct ParseResult {
  ConvertSettings settings;
  std::string error;  // non-empty: a usage error, exit 2
};
ParseResult ParseConvertArguments(const std::vector<std::string>& args);

// The input's name with a final ".ies" or ".ldt" (any case) replaced by the ending, or
// the ending appended; placed in outputDir when one is given. Paths are split
// and joined by the platform's rules.
std::string ConvertOutputName(const std::string& input, std::string_view ending, const std::string& outputDir);

// Each input's outputs are named base + ending, the base as ConvertOutputName
// gives it; inputs that would share one (lamp.ies and lamp.ldt) keep their
// format's ending in it (lamp_ies, lamp_ldt). Inputs that still share one (one
// name from two folders, into one output folder) are an error.
struct OutputBases {
  std::vector<std::string> bases;
  std::string error;
};
OutputBases ChooseOutputBases(const std::vector<std::string>& inputs, const std::string& outputDir);

std::string ConvertHelpText();

// Runs the converter; returns the exit code. `out` and `err` receive whole
// lines; `progress` (may be empty) gets (done, total) when stderr is a terminal.
struct ConvertIo {
  std::function<void(const std::string&)> out;
  std::function<void(const std::string&)> err;
  std::function<void(std::size_t, std::size_t)> progress;
  std::function<LocalDateTime()> clock;
  std::function<std::uint64_t()> availableMemory;
  unsigned threads = 0;  // 0: one per core
};
int RunConvert(const std::vector<std::string>& args, const ConvertIo& io);

}  // namespace orbicand
