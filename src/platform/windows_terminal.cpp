// The Windows console: raw key events, colours as text attributes, wrap and
// scroll by the console itself. Input or output that is not a console (a pipe
// or a file) behaves as on every other platform.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/terminal.h"

namespace orbicand {
namespace {

// Saved at set-up, put back on every way out.
struct Saved {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inputMode = false;
  DWORD inputModeValue = 0;
  bool attributes = false;
  WORD attributesValue = 0;
  HWND window = nullptr;
  bool bufferSize = false;
  COORD bufferSizeValue{};
  SMALL_RECT windowRect{};
};
Saved g_saved;

void RestoreConsole() {
  if (g_saved.bufferSize) {
    SetConsoleScreenBufferSize(g_saved.output, g_saved.bufferSizeValue);
    SetConsoleWindowInfo(g_saved.output, TRUE, &g_saved.windowRect);
  }
  if (g_saved.inputMode) SetConsoleMode(g_saved.input, g_saved.inputModeValue);
  if (g_saved.attributes) SetConsoleTextAttribute(g_saved.output, g_saved.attributesValue);
  if (g_saved.window) GetSystemMenu(g_saved.window, TRUE);  // the default menu, close command included
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return TRUE;  // keys, not signals
    default:
      RestoreConsole();  // close, logoff, shutdown: the system ends the process
      return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  RestoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

bool IsModifier(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU: return true;
    default: return false;
  }
}

class WindowsTerminal final : public Terminal {
 public:
  WindowsTerminal()
      : in_(GetStdHandle(STD_INPUT_HANDLE)),
        out_(GetStdHandle(STD_OUTPUT_HANDLE)),
        inputIsConsole_(IsConsole(in_)),
        outputIsConsole_(IsConsole(out_)),
        plain_(false),
        keys_(false) {
    g_saved.input = in_;
    g_saved.output = out_;
    // The restore is registered before anything is changed.
    std::atexit(RestoreConsole);
    SetUnhandledExceptionFilter(OnCrash);
    SetConsoleCtrlHandler(OnControl, TRUE);
    if (inputIsConsole_ && GetConsoleMode(in_, &g_saved.inputModeValue)) {
      g_saved.inputMode = true;
      // No line input, no echo, no processed input: Ctrl+C arrives as character 3.
      const DWORD raw =
          g_saved.inputModeValue & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
      if (!SetConsoleMode(in_, raw)) {
        // A console that cannot be made raw is read like any other input.
        g_saved.inputMode = false;
        inputIsConsole_ = false;
      }
    }
    if (outputIsConsole_) {
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (GetConsoleScreenBufferInfo(out_, &info)) {
        g_saved.attributes = true;
        g_saved.attributesValue = info.wAttributes;
        // The layout is for 80 columns: a wider buffer is narrowed (window
        // first) so that the console wraps at column 80, and put back at exit.
        if (info.dwSize.X > kConsoleColumns) {
          g_saved.bufferSizeValue = info.dwSize;
          g_saved.windowRect = info.srWindow;
          SMALL_RECT narrow = info.srWindow;
          narrow.Left = 0;
          narrow.Right =
              static_cast<SHORT>(std::min<int>(info.srWindow.Right - info.srWindow.Left, kConsoleColumns - 1));
          if (SetConsoleWindowInfo(out_, TRUE, &narrow) &&
              SetConsoleScreenBufferSize(out_, COORD{static_cast<SHORT>(kConsoleColumns), info.dwSize.Y})) {
            g_saved.bufferSize = true;
          } else {
            SetConsoleWindowInfo(out_, TRUE, &g_saved.windowRect);  // leave it as it was
          }
        }
      }
      DWORD mode = 0;
      // Without line ends and wrapping done by the console, it is written like a file.
      if (!GetConsoleMode(out_, &mode) ||
          !SetConsoleMode(out_, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT) ||
          !SetConsoleTextAttribute(out_, Attribute())) {
        outputIsConsole_ = false;
      }
      // The close command is removed while the tool runs.
      if (HWND window = GetConsoleWindow()) {
        if (HMENU menu = GetSystemMenu(window, FALSE)) {
          if (DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND)) g_saved.window = window;
        }
      }
    }
  }

  void ClearScreen() override {
    if (!outputIsConsole_) return;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterA(out_, ' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(out_, Attribute(), cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(out_, COORD{0, 0});
  }

  void SetColours(int foreground, int background) override {
    if (foreground >= 0 && foreground < 16) foreground_ = foreground;
    if (background >= 0 && background < 16) background_ = background;
    plain_.SetColours(foreground, background);
    if (outputIsConsole_) SetConsoleTextAttribute(out_, Attribute());
  }

  void WriteText(std::string_view text) override {
    if (!outputIsConsole_) {
      plain_.WriteText(text);
      Emit(plain_.Take());
      return;
    }
    DWORD written = 0;
    WriteConsoleA(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  void NewLine() override {
    if (!outputIsConsole_) {
      plain_.NewLine();
      Emit(plain_.Take());
      return;
    }
    DWORD written = 0;
    WriteConsoleA(out_, "\n", 1, &written, nullptr);
  }

  void EraseBack() override {
    if (!outputIsConsole_) {
      plain_.EraseBack();
      return;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    COORD at = info.dwCursorPosition;
    if (at.X > 0) {
      --at.X;
    } else if (at.Y > 0) {
      --at.Y;
      at.X = static_cast<SHORT>(info.dwSize.X - 1);
    }
    DWORD done = 0;
    FillConsoleOutputCharacterA(out_, ' ', 1, at, &done);
    FillConsoleOutputAttribute(out_, Attribute(), 1, at, &done);
    SetConsoleCursorPosition(out_, at);
  }

  void ShowCursor(bool visible) override {
    if (!outputIsConsole_) return;
    CONSOLE_CURSOR_INFO info{};
    if (GetConsoleCursorInfo(out_, &info)) {
      info.bVisible = visible ? TRUE : FALSE;
      SetConsoleCursorInfo(out_, &info);
    }
  }

  std::optional<Key> ReadKey() override {
    if (!inputIsConsole_) return ReadStreamKey();
    for (;;) {
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!ReadConsoleInputA(in_, &record, 1, &got) || got == 0) return std::nullopt;
      if (record.EventType != KEY_EVENT) continue;  // mouse, focus, size, menu events
      const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
      if (!k.bKeyDown || IsModifier(k.wVirtualKeyCode)) continue;
      const bool alt = (k.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
      const bool ctrl = (k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
      const auto ch = static_cast<unsigned char>(k.uChar.AsciiChar);
      if (alt && !ctrl) return Key::Code(KeyCode::kAlt);  // AltGr (Ctrl+Alt) still types its character
      if (ch != 0) return Key::Char(ch);
      switch (k.wVirtualKeyCode) {
        case VK_UP: return Key::Code(KeyCode::kUp);
        case VK_DOWN: return Key::Code(KeyCode::kDown);
        case VK_LEFT: return Key::Code(KeyCode::kLeft);
        case VK_RIGHT: return Key::Code(KeyCode::kRight);
        case VK_HOME: return Key::Code(KeyCode::kHome);
        case VK_END: return Key::Code(KeyCode::kEnd);
        case VK_PRIOR: return Key::Code(KeyCode::kPageUp);
        case VK_NEXT: return Key::Code(KeyCode::kPageDown);
        case VK_INSERT: return Key::Code(KeyCode::kInsert);
        case VK_DELETE: return Key::Code(KeyCode::kDelete);
        default: return Key::Code(KeyCode::kFunction);
      }
    }
  }

  bool Interactive() const override { return inputIsConsole_ && outputIsConsole_; }
  // The dialog and the box are windows of their own here: nothing to draw.
  void EnterOverlay() override {}
  void LeaveOverlay() override {}
  void Raw(std::string_view) override {}

  int Rows() const override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!outputIsConsole_ || !GetConsoleScreenBufferInfo(out_, &info)) return 25;
    return info.srWindow.Bottom - info.srWindow.Top + 1;
  }
  int Columns() const override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!outputIsConsole_ || !GetConsoleScreenBufferInfo(out_, &info)) return 80;
    return info.dwSize.X;
  }

  void PlainOutput(std::string_view text) override {
    if (outputIsConsole_) {
      DWORD written = 0;
      WriteConsoleA(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
      Emit(std::string(text));
    }
  }

 private:
  WORD Attribute() const { return static_cast<WORD>(background_ * 16 + foreground_); }

  std::optional<Key> ReadStreamKey() {
    for (;;) {
      if (keys_.HasKey()) return keys_.TakeKey();
      if (ended_) return std::nullopt;
      char buffer[256];
      DWORD got = 0;
      if (!ReadFile(in_, buffer, sizeof buffer, &got, nullptr) || got == 0) {
        ended_ = true;  // end of input, or the pipe went away
        continue;
      }
      keys_.Feed(std::string_view(buffer, got));
    }
  }

  void Emit(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      if (!WriteFile(out_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
          written == 0)
        return;  // the output went away; the run goes on to its end
      done += written;
    }
  }

  HANDLE in_;
  HANDLE out_;
  bool inputIsConsole_;
  bool outputIsConsole_;
  int foreground_ = 7;
  int background_ = 0;
  ScreenEncoder plain_;
  KeyDecoder keys_;
  bool ended_ = false;
};

}  // namespace

bool ErrorOutputIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

Terminal& ProcessTerminal() {
  static WindowsTerminal terminal;
  return terminal;
}

}  // namespace orbicand
