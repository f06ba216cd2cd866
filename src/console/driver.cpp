#include "console/driver.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "console/console.h"
#include "classic/map_kinds.h"
#include "classic/pass.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace orbicand {

bool OptionOutOfRange(std::string_view option) {
  // std::string_view compares bytes as unsigned char, a prefix first.
  return option < std::string_view("1") || option > std::string_view("5");
}

namespace {

bool IsPathSeparator(char c) { return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator); }

}  // namespace

std::string BaseName(std::string_view path) {
  // The last four characters go (".ies", ".txt"), unless that would reach
  // into the folder or leave no file name: then the ending is appended to the
  // whole path.
  constexpr std::size_t kCut = 4;
  if (path.size() <= kCut) return std::string(path);
  const std::string_view kept = path.substr(0, path.size() - kCut);
  const std::string_view cut = path.substr(path.size() - kCut);
  if (std::any_of(cut.begin(), cut.end(), IsPathSeparator) || IsPathSeparator(kept.back())) return std::string(path);
  return std::string(kept);
}

bool BreaksNameRule(std::string_view name) {
  return name.empty() || name.find_first_of("*?") != std::string_view::npos;
}

FileError LoadInputFile(const std::string& path, std::string& text) {
  if (BreaksNameRule(path)) return {error::kBadFileName, std::string(ErrorCause(error::kBadFileName))};
  return LoadWholeFile(path, text);
}

FileError WriteOutputFile(const std::string& name, const std::string& inputPath, std::string_view header,
                          std::string_view pixels) {
  if (BreaksNameRule(name)) return {error::kBadFileName, std::string(ErrorCause(error::kBadFileName))};
  // The file just read is never replaced by its own map.
  if (name == inputPath || SameExistingFile(name, inputPath)) return {error::kAccessDenied, "is the input file"};
  return ReplaceFileContent(name, header, pixels);
}

namespace {

struct PassOutcome {
  bool endRun = false;  // invalid option after processing
  ErrorNumber error = error::kNone;
};

// Steps 2 to 8: the file, its profile, then the option decides the one map
// that is built and written.
PassOutcome RunPass(Terminal& t, const std::string& menuKey) {
  PassOutcome outcome;
  const std::string path = ChooseInputFile(t);
  const std::string base = BaseName(path);
  std::string text;
  if ((outcome.error = LoadInputFile(path, text))) return outcome;
  const PassProfile pass = ComputePassProfile(text, AvailableMemoryBytes());
  if ((outcome.error = pass.error)) return outcome;

  const std::optional<MapOption> option = OptionForMenuKey(menuKey);
  if (!option) {
    ShowInvalidOption(t, menuKey);
    outcome.endRun = true;
    return outcome;
  }
  const MapKind& kind = KindOf(*option);
  const MapImage image = BuildPassImage(kind.encoding, pass, ReadLocalClock());
  if ((outcome.error = image.error)) return outcome;
  const std::string name = base + std::string(kind.ending);
  if ((outcome.error = WriteOutputFile(name, path, image.bytes, {}))) return outcome;
  ShowCreated(t, kind, name);
  return outcome;
}

}  // namespace

int RunLoop(Terminal& t) {
  ShowBanner(t, kTitle);
  int exitStatus = kExitDone;
  for (;;) {
    const std::string option = ReadMenuOption(t);
    if (option == "0") break;
    if (OptionOutOfRange(option)) {
      ShowInvalidOption(t, option);
      exitStatus = kExitInvalidOption;
      break;
    }
    const PassOutcome outcome = RunPass(t, option);
    if (outcome.error) {
      ShowErrorScreen(t, kErrorHeading, outcome.error);
      exitStatus = outcome.error;
      break;
    }
    if (outcome.endRun) {
      exitStatus = kExitInvalidOption;
      break;
    }
    t.SetColours(7, 0);
    ShowRule(t, '-');
  }
  ShowRule(t, '=');
  ShowClosingBox(t, kTitle, kVersionNumber);
  return exitStatus;
}

}  // namespace orbicand
