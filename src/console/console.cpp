/*
 * Draws the interactive console's screens through a Terminal: banner, menu, line entry, the
 * created and invalid-option lines, the error screen and the closing information box. The text
 * helpers (CentreText, FirstField, MenuLines, ClosingBoxText, ClosingBoxCaption) only build
 * strings, and the Show functions write them between colour changes. ReadMenuOption chains
 * MenuLines, ReadLine and FirstField to turn a typed line into an option string. ShowErrorScreen
 * ends in WaitKey, so it returns only after a key press or the end of input.
 */
#include "console/console.h"

#include "classic/identity.h"
#include "common/showable.h"
#include "platform/message_box.h"

#ifndef ORBICAND_COMPILER
#define ORBICAND_COMPILER "unknown compiler"
#endif
#ifndef ORBICAND_REVISION
#define ORBICAND_REVISION ""
#endif
#ifndef ORBICAND_BUILD_TOOL
#define ORBICAND_BUILD_TOOL "CMake"
#endif

namespace orbicand {
namespace {

// Byte limits: the typed line, the closing box's text and the closing box's caption.
constexpr std::size_t kLineCap = 10000;
constexpr std::size_t kBoxTextCap = 254;
constexpr std::size_t kBoxCaptionCap = 79;

void WriteCentred(Terminal& t, std::string_view text) { t.WriteText(CentreText(text)); }

}  // namespace

std::string CentreText(std::string_view text) {
  // Example with kConsoleColumns at 80 and a 15-character title: pad is 32, giving 32 + 15 + 32 =
  // 79 characters, and the line below adds the 80th blank on the right.
  if (text.size() > static_cast<std::size_t>(kConsoleColumns)) return std::string(text);
  const std::size_t pad = (kConsoleColumns - text.size()) / 2;
  std::string r(pad, ' ');
  r += text;
  r.append(pad, ' ');
  // Only an odd difference between the width and the text length leaves the result one short; an
  // even difference already fills the width exactly.
  if (r.size() == kConsoleColumns - 1) r += ' ';
  return r;
}

// Leading blanks are skipped. A quoted field runs to the next quote, or to the line's end if there
// is none, and keeps its inner blanks. An unquoted field stops at the first comma and loses its
// trailing blanks. For example, `  "2, x",3` gives `2, x` and ` 3 ,1` gives `3`.
std::string FirstField(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  std::string field;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    field = std::string(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
  } else {
    const std::size_t comma = line.find(',', i);
    field = std::string(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
    while (!field.empty() && field.back() == ' ') field.pop_back();
  }
  // A blank line or an empty field becomes "0", which RunLoop takes as Quit.
  return field.empty() ? "0" : field;
}

std::string ClosingBoxText(int version) {
  std::string revision = ORBICAND_REVISION;
  std::string first = "LUXGLOBE Version " + std::string(" ") + std::to_string(version) + " - built by " +
                      ORBICAND_COMPILER + (revision.empty() ? "" : ", revision " + revision);
  std::string text = first + "\r\n" + "Build tool: " + ORBICAND_BUILD_TOOL + "\r\n" + "\r\n" +
                     std::string(kMakerNotice) + "\r\n" + std::string(kWebAddress);
  // The cut comes after joining, so the text at the end (the web address) is lost first.
  if (text.size() > kBoxTextCap) text.resize(kBoxTextCap);
  return text;
}

// substr clamps to the title's length, so a shorter title comes back whole.
std::string ClosingBoxCaption(std::string_view title) { return std::string(title.substr(0, kBoxCaptionCap)); }

void ShowBanner(Terminal& t, std::string_view title) {
  t.ClearScreen();
  t.SetColours(15, 1);
  t.WriteText(std::string(kConsoleColumns, ' '));
  WriteCentred(t, title);
  t.WriteText(std::string(kConsoleColumns, ' '));
  t.SetColours(7, 0);
  t.NewLine();
  WriteCentred(t, "Converts IES Photometric File to a Spherical Map");
  WriteCentred(t, "You supply the .IES filename.");
  t.NewLine();
  t.SetColours(15, 0);
  WriteCentred(t, "NOTE: Existing files are replaced without warning!");
  t.NewLine();
  t.SetColours(7, 0);
  ShowRule(t, '=');
}

std::string ReadLine(Terminal& t) {
  std::string line;
  t.ShowCursor(true);
  for (;;) {
    const std::optional<Key> key = t.ReadKey();
    if (!key) break;  // end of input ends the entry
    // Keys that carry no character, such as a resize, are skipped without ending the entry.
    if (key->code != KeyCode::kCharacter) continue;
    const int c = key->character;
    if (c == kEnterChar) break;
    if (c == kBackspaceChar) {
      if (!line.empty()) {
        line.pop_back();
        t.EraseBack();
      }
      continue;
    }
    // Other control characters are dropped, so typing alone never puts a byte below 32 into the
    // line.
    if (c < 32) continue;
    // At the cap, more characters are neither stored nor echoed, but Enter and Backspace still
    // work.
    if (line.size() >= kLineCap) continue;
    line.push_back(static_cast<char>(c));
    t.WriteText(std::string(1, static_cast<char>(c)));
  }
  // The newline is also written when end of input ended the entry, so the next output starts on a
  // fresh line.
  t.NewLine();
  return line;
}

std::vector<std::string> MenuLines() {
  // Quit comes first, then two lines per kind in kMapKinds order; ReadMenuOption prints them as
  // they are.
  std::vector<std::string> lines = {" [0] Quit"};
  for (const MapKind& kind : kMapKinds) {
    lines.push_back(" [" + std::string(kind.menuKey) + "] " + std::string(kind.menuTitle) + " (*" +
                    std::string(kind.ending) + ")");
    lines.push_back("     " + std::string(kind.menuUse));
  }
  return lines;
}

std::string ReadMenuOption(Terminal& t) {
  for (const std::string& line : MenuLines()) {
    t.WriteText(line);
    t.NewLine();
  }
  t.NewLine();
  t.WriteText(" >>> Select Option: ");
  return FirstField(ReadLine(t));
}

void ShowCreated(Terminal& t, const MapKind& kind, std::string_view name) {
  // "as" stands under "Created".
  const std::string mark = std::string(kind.createdMark) + "Created ";
  t.NewLine();
  t.WriteText(mark + ShowableName(name));
  t.NewLine();
  // The blanks match createdMark's length, so this line's "as" starts in the column of "Created"
  // on the line above.
  t.WriteText(std::string(kind.createdMark.size(), ' ') + "as " + std::string(kind.description) + ".");
  t.NewLine();
}

void ShowRule(Terminal& t, char mark) {
  WriteCentred(t, std::string(78, mark));
  t.NewLine();
}

void ShowInvalidOption(Terminal& t, std::string_view option) {
  t.WriteText(" ----- INVALID OPTION '");
  t.WriteText(ShowableName(option));
  t.WriteText("' PROGRAM END -----");
  t.NewLine();
}

void WaitKey(Terminal& t) {
  // A change of the terminal's size is not a key press.
  for (std::optional<Key> key = t.ReadKey(); key && key->code == KeyCode::kResize; key = t.ReadKey()) {}
}

void ShowErrorScreen(Terminal& t, std::string_view heading, ErrorNumber number) {
  t.SetColours(14, 4);
  WriteCentred(t, heading);
  t.SetColours(15, 0);
  t.NewLine();
  WriteCentred(t, "Error Number " + std::to_string(number));
  // Only a missing input file gets an extra line; every other number is shown alone.
  if (number == error::kFileNotFound) {
    WriteCentred(t, " IES File not found.");
    t.NewLine();
  }
  t.SetColours(14, 4);
  WriteCentred(t, "Please hit a key to acknowledge message");
  t.SetColours(7, 0);
  t.NewLine();
  WaitKey(t);
}

void ShowClosingBox(Terminal& t, std::string_view title, int version) {
  ShowInformationBox(t, ClosingBoxText(version), ClosingBoxCaption(title));
}

}  // namespace orbicand
