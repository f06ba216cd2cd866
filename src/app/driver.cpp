/*
 * RunLoop shows the banner, then reads one menu option at a time and runs a pass for it. A pass
 * chooses an input file, loads it, has ComputePass build every image, then writes only the chosen
 * one beside the input, named by the input less its last four characters plus the option's ending.
 * Names are checked, and the input is refused as output, before the file system is written. The
 * loop stops on "0", on an out-of-range or unmatched option, or on any error, then always ends
 * with a rule and the closing box.
 */
#include "app/driver.h"

#include "app/console.h"
#include "app/pass.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace orbicand {

// Only bytes are compared, so a longer string such as "12" lies between "1" and "5" and passes
// here. RunPass then matches no kOutputs entry and ends the run.
bool OptionOutOfRange(std::string_view option) {
  // std::string_view compares bytes as unsigned char, a prefix first.
  return option < std::string_view("1") || option > std::string_view("5");
}

std::string BaseName(std::string_view path) {
  // For example, "lamp.ies" (8 characters) gives "lamp". A path shorter than four characters gives
  // an empty base.
  return std::string(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0));
}

bool BreaksNameRule(std::string_view name) {
  return name.empty() || name.find_first_of("*?") != std::string_view::npos;
}

ErrorNumber LoadInputFile(const std::string& path, std::string& text) {
  if (BreaksNameRule(path)) return 64;
  return LoadWholeFile(path, text);
}

ErrorNumber WriteOutputFile(const std::string& name, const std::string& inputPath, std::string_view header,
                            std::string_view pixels) {
  if (BreaksNameRule(name)) return 64;
  // The file just read is never replaced by its own map.
  if (name == inputPath || SameExistingFile(name, inputPath)) return 70;
  return ReplaceFileContent(name, header, pixels);
}

namespace {

struct PassOutcome {
  bool endRun = false;  // invalid option after processing
  ErrorNumber error = 0;
};

struct Output {
  const char* option;
  const char* ending;
};
// Each ending is appended to BaseName of the input, so option "2" on "lamp.ies" writes
// "lamp_G.tif".
constexpr Output kOutputs[] = {{"1", ".tif"}, {"2", "_G.tif"}, {"3", ".hdr"}, {"4", "_CA.hdr"}, {"5", "_32.tif"}};

PassOutcome RunPass(Terminal& t, const std::string& option) {
  PassOutcome outcome;
  const std::string path = ChooseInputFile(t);
  const std::string base = BaseName(path);
  std::string text;
  // A refused name (64) or a failed load ends the pass before any computation.
  if ((outcome.error = LoadInputFile(path, text))) return outcome;
  const PassImages images = ComputePass(text, option, ReadLocalClock(), AvailableMemoryBytes());
  if ((outcome.error = images.error)) return outcome;

  const Output* chosen = nullptr;
  // Matching is exact string equality, so an option that passed the range check but is not listed
  // leaves chosen null.
  for (const Output& o : kOutputs)
    if (option == o.option) chosen = &o;
  if (chosen == nullptr) {
    ShowInvalidOption(t, option);
    outcome.endRun = true;
    return outcome;
  }
  const std::string name = base + chosen->ending;
  // The option's first character picks the header and pixels pair; the views point into images,
  // which lives until the write.
  const FileImage image = ImageForOption(images, chosen->option[0]);
  if ((outcome.error = WriteOutputFile(name, path, image.header, image.pixels))) return outcome;
  ShowCreated(t, option, name);
  return outcome;
}

}  // namespace

int RunLoop(Terminal& t) {
  ShowBanner(t, kTitle);
  for (;;) {
    const std::string option = ReadMenuOption(t);
    if (option == "0") break;
    if (OptionOutOfRange(option)) {
      ShowInvalidOption(t, option);
      break;
    }
    const PassOutcome outcome = RunPass(t, option);
    // Any error is shown on the error screen and ends the loop; the exit code is still 0.
    if (outcome.error) {
      ShowErrorScreen(t, kErrorHeading, outcome.error);
      break;
    }
    if (outcome.endRun) break;
    t.SetColours(7, 0);
    ShowRule(t, '-');
  }
  ShowRule(t, '=');
  ShowClosingBox(t, kTitle, kVersionNumber);
  return 0;
}

}  // namespace orbicand
