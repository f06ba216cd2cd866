/*
 * Line-based input and output on a Terminal. ReadInputLine gathers character keys until Enter. The
 * path prompt and the text form of the information box are built on it. ShowableLines splits CR LF
 * text for both forms of the box.
 */
#include "platform/line_mode.h"

#include <vector>

#include "common/showable.h"
#include "platform/dialog.h"
#include "platform/files.h"

namespace orbicand {

std::optional<std::string> Terminal::ReadInputLine() {
  std::string line;
  for (;;) {
    const std::optional<Key> k = ReadKey();
    // At the end of input an unfinished line is still returned; only an empty one gives nullopt.
    if (!k) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    // Arrows, resize and the other non-character keys are skipped.
    if (k->code != KeyCode::kCharacter) continue;
    if (k->character == kEnterChar) return line;
    line.push_back(static_cast<char>(k->character));
  }
}

std::string ChooseInputFileFromLine(Terminal& terminal) {
  for (;;) {
    const std::optional<std::string> line = terminal.ReadInputLine();
    if (!line || line->empty()) return kCancelledName;
    const std::string path = JoinPath(CurrentFolder(), *line);
    // The length is checked after joining with the current folder, so a short relative name in a
    // deep folder can be refused.
    if (path.size() <= kMaxPathLength) return path;
    terminal.PlainOutput("The path is longer than 255 characters; give a shorter one.\n");
  }
}

std::vector<std::string> ShowableLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    // Text that ends in CR LF yields an empty last line: "a\r\nb\r\n" gives "a", "b" and "".
    lines.push_back(ShowableName(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return lines;
}

void ShowInformationAsText(Terminal& terminal, std::string_view text, std::string_view caption) {
  std::string out = "[ " + ShowableName(caption) + " ]\n";
  for (const std::string& line : ShowableLines(text)) out += "  " + line + "\n";
  out += "[ OK ]\n";
  terminal.PlainOutput(out);
  // Waits for one line as the acknowledgement; what it holds is ignored.
  terminal.ReadInputLine();
}

}  // namespace orbicand
