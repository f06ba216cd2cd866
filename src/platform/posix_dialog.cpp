// A full-screen file dialog on the terminal's alternate screen. When the
// input is not a terminal, one line of input is the path.
#include <dirent.h>
#include <fnmatch.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/showable.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/line_mode.h"

namespace orbicand {
namespace {

// One row of the list: a folder, or a file that matched the pattern.
struct Entry {
  std::string name;
  bool folder;
};

bool IsFolderPath(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves "..", "." and links to an absolute path; if realpath fails, the path is kept as given.
std::string Normalised(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) != nullptr) return buffer;
  return path;
}

// "IES-files|*.ies": description and pattern.
std::string FilterPart(int index) {
  const std::string filter = kDialogFilterText;
  const std::size_t bar = filter.find('|');
  // Index 0 is the text before '|' and any other index the text after it.
  return index == 0 ? filter.substr(0, bar) : filter.substr(bar + 1);
}

std::vector<Entry> ListFolder(const std::string& folder, const std::string& pattern) {
  std::vector<Entry> folders, files;
  // ".." is offered everywhere except the root. It is added here because readdir's own dot entries
  // are skipped below.
  if (folder != "/") folders.push_back({"..", true});
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* d = ::readdir(dir)) {
      const std::string name = d->d_name;
      // Names starting with '.' are hidden, which also drops readdir's "." and "..".
      if (name.empty() || name[0] == '.') continue;
      if (IsFolderPath(JoinPath(folder, name))) {
        folders.push_back({name, true});
      } else if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
        files.push_back({name, false});
      }
    }
    ::closedir(dir);
  }
  auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
  // Sorting starts after ".." so that it stays first. The list is all folders by name, then all
  // files by name.
  std::sort(folders.begin() + (folder != "/" ? 1 : 0), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

std::string Fit(const std::string& text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) <= width)
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
  // A long text keeps its end behind "...": with width 10, a 15-character text becomes "..." plus
  // its last 7 characters.
  return "..." + text.substr(text.size() - static_cast<std::size_t>(std::max(0, width - 3)));
}

constexpr int kNarrowestColumns = 40;

// The folder of the file chosen last in this run: the next dialog opens there.
std::string g_lastFolder;

// Falls back to the process folder when the remembered folder has gone or no file was chosen yet.
std::string StartFolder() {
  if (!g_lastFolder.empty() && IsFolderPath(g_lastFolder)) return g_lastFolder;
  return CurrentFolder();
}

class DialogView {
 public:
  // The folder is listed at once. The pattern starts as the part of the filter text after '|'.
  explicit DialogView(Terminal& t) : t_(t), folder_(StartFolder()), pattern_(FilterPart(1)) { Reload(); }

  // The overlay is entered and left around the whole loop. The result stays "*.ies" unless Choose
  // sets it.
  std::string Run() {
    t_.EnterOverlay();
    std::string result = kCancelledName;
    for (;;) {
      Draw();
      const std::optional<Key> key = t_.ReadKey();
      // A resize key reaches Handle's default case and returns false, so the loop only redraws at
      // the new size.
      if (!key) break;  // end of input cancels
      if (key->code == KeyCode::kCharacter && key->character == kEscapeChar) break;
      if (Handle(*key, result)) break;
    }
    t_.LeaveOverlay();
    return result;
  }

 private:
  // The selection starts on the first file; if there are no files, it stays on entry 0.
  void Reload() {
    entries_ = ListFolder(folder_, pattern_);
    // The first file is ready to be chosen; without files, the first folder.
    selected_ = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i].folder) {
        selected_ = static_cast<int>(i);
        break;
      }
    top_ = 0;
  }

  // Seven rows go to the title, folder, gap, message, name, type and hint lines. At least one list
  // row remains.
  int ListRows() const { return std::max(1, t_.Rows() - 7); }

  bool Handle(const Key& key, std::string& result) {
    // The message is cleared on each key, so a warning stays only until the next key.
    message_.clear();
    const int count = static_cast<int>(entries_.size());
    switch (key.code) {
      case KeyCode::kUp: selected_ = std::max(0, selected_ - 1); return false;
      case KeyCode::kDown: selected_ = std::min(count - 1, selected_ + 1); return false;
      case KeyCode::kPageUp: selected_ = std::max(0, selected_ - ListRows()); return false;
      case KeyCode::kPageDown: selected_ = std::min(count - 1, selected_ + ListRows()); return false;
      case KeyCode::kHome: selected_ = 0; return false;
      case KeyCode::kEnd: selected_ = count - 1; return false;
      case KeyCode::kCharacter: break;
      default: return false;
    }
    const int c = key.character;
    if (c == kEnterChar) return Enter(result);
    if (c == kBackspaceChar) {
      // Backspace on a selected (fresh) name clears it whole, rather than removing one character.
      if (fresh_)
        name_.clear();
      else if (!name_.empty())
        name_.pop_back();
      fresh_ = false;
      return false;
    }
    // Other control characters are ignored.
    if (c < 32) return false;
    if (fresh_) name_.clear();
    fresh_ = false;
    name_.push_back(static_cast<char>(c));
    return false;
  }

  bool Enter(std::string& result) {
    // A name typed by the user wins over the list selection. A fresh name, such as the pattern
    // shown at the start, falls through to the selected entry.
    if (!fresh_ && !name_.empty()) {
      // A name with '*' or '?' becomes the new filter, and the list is reloaded with it.
      if (name_.find_first_of("*?") != std::string::npos) {
        pattern_ = name_;  // a typed pattern filters the list
        fresh_ = true;
        Reload();
        return false;
      }
      const std::string path = JoinPath(folder_, name_);
      // A typed folder name opens that folder; the name field goes back to the pattern, shown
      // selected.
      if (IsFolderPath(path)) {
        folder_ = Normalised(path);
        name_ = pattern_;
        fresh_ = true;
        Reload();
        return false;
      }
      return Choose(path, result);
    }
    if (entries_.empty()) return false;
    const Entry& e = entries_[static_cast<std::size_t>(selected_)];
    if (e.folder) {
      folder_ = Normalised(JoinPath(folder_, e.name));
      Reload();
      return false;
    }
    return Choose(JoinPath(folder_, e.name), result);
  }

  // The path is refused above 255 characters, and the dialog stays open with a warning.
  bool Choose(const std::string& path, std::string& result) {
    if (path.size() > kMaxPathLength) {
      message_ = "The path is longer than 255 characters; choose a shorter one.";
      return false;
    }
    result = path;
    // The folder of the choice is remembered, so StartFolder opens the next dialog there.
    g_lastFolder = Normalised(std::filesystem::path(path).parent_path().string());
    return true;
  }

  void Draw() {
    // Laid out to the terminal's size as it is now, down to 40 columns.
    const int rows = t_.Rows();
    const int cols = std::max(kNarrowestColumns, t_.Columns());
    const int listRows = ListRows();
    // Scrolls just enough to keep the selection visible. With 10 list rows, top 0 and selected 12,
    // top becomes 3.
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + listRows) top_ = selected_ - listRows + 1;
    // The cursor is hidden while the screen is cleared and drawn; it is shown again at the end.
    std::string s = "\x1b[?25l\x1b[0m\x1b[2J";
    s += ScreenEncoder::CursorTo(1, 1) + "\x1b[0;97;44m" + Fit(" " + std::string(kDialogTitle), cols) + "\x1b[0m";
    s += ScreenEncoder::CursorTo(2, 1) + Fit(" Look in: " + ShowableName(folder_), cols);
    for (int i = 0; i < listRows; ++i) {
      const int index = top_ + i;
      if (index >= static_cast<int>(entries_.size())) break;
      const Entry& e = entries_[static_cast<std::size_t>(index)];
      const std::string label = e.folder ? "[" + ShowableName(e.name) + "]" : ShowableName(e.name);
      s += ScreenEncoder::CursorTo(4 + i, 1);
      s += index == selected_ ? "\x1b[0;30;47m" : "\x1b[0m";
      s += Fit("  " + label, cols) + "\x1b[0m";
    }
    if (entries_.empty()) s += ScreenEncoder::CursorTo(4, 1) + "  (no matching files)";
    s += ScreenEncoder::CursorTo(rows - 3, 1) + "\x1b[0;93m" + Fit(" " + message_, cols) + "\x1b[0m";
    // The name field runs to the last column but one; a longer name scrolls
    // so that its end and the cursor after it stay in view.
    const std::string label = " File name:     ";
    // The label is 16 characters. At 40 columns the field is 40 - 16 - 1 = 23 characters.
    const std::size_t field = static_cast<std::size_t>(cols) - label.size() - 1;
    std::string shown = ShowableName(name_);
    // A name longer than field - 1 is cut to "<" plus its last field - 2 characters, so the cursor
    // after it stays inside the field.
    if (shown.size() > field - 1) shown = "<" + shown.substr(shown.size() - (field - 2));
    s += ScreenEncoder::CursorTo(rows - 2, 1) + label + (fresh_ ? "\x1b[7m" + shown + "\x1b[0m" : shown) + "\x1b[K";
    s += ScreenEncoder::CursorTo(rows - 1, 1) +
         Fit(" Files of type: " + FilterPart(0) + " (" + ShowableName(pattern_) + ")", cols);
    s += ScreenEncoder::CursorTo(rows, 1) + "\x1b[2m" +
         Fit(cols >= 76   ? " Enter: open/choose   Esc: cancel   Arrows, PgUp, PgDn, Home, End: move"
             : cols >= 56 ? " Enter: open/choose  Esc: cancel  Arrows, PgUp/Dn: move"
                          : " Enter: choose  Esc: cancel",
             cols) +
         "\x1b[0m";
    // The cursor is parked just after the shown name on the name row.
    s += ScreenEncoder::CursorTo(rows - 2, static_cast<int>(label.size() + shown.size()) + 1) + "\x1b[?25h";
    t_.Raw(s);
  }

  Terminal& t_;
  std::string folder_;
  std::string pattern_;
  // The name starts as "*.ies", shown selected.
  std::string name_ = kCancelledName;
  bool fresh_ = true;  // the name is selected: the first typed character replaces it
  std::vector<Entry> entries_;
  int selected_ = 0;
  int top_ = 0;
  // The warning shown on the message row.
  std::string message_;
};

}  // namespace

std::string ChooseInputFile(Terminal& terminal) {
  // The full-screen dialog is used only when the terminal reports Interactive; otherwise one input
  // line gives the path.
  if (terminal.Interactive()) return DialogView(terminal).Run();
  return ChooseInputFileFromLine(terminal);
}

}  // namespace orbicand
