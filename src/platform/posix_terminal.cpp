#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/terminal.h"

namespace orbicand {
namespace {

// Saved at set-up, restored by RestoreTerminal from any context.
struct SavedState {
  bool saved = false;
  termios original{};
  bool screenTouched = false;
};
SavedState g_state;

// Puts the screen back: colours, auto-wrap, cursor, main screen.
constexpr char kScreenReset[] = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";
volatile sig_atomic_t g_inOverlay = 0;

// Async-signal-safe: only tcsetattr and write.
void RestoreTerminal() {
  if (g_state.screenTouched) {
    if (g_inOverlay) (void)!::write(STDOUT_FILENO, kLeaveAlternate, sizeof kLeaveAlternate - 1);
    (void)!::write(STDOUT_FILENO, kScreenReset, sizeof kScreenReset - 1);
  }
  if (g_state.saved) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_state.original);
}

void OnSignal(int sig) {
  RestoreTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Fail(const char* what) {
  const int err = errno;
  RestoreTerminal();
  std::fprintf(stderr, "orbicand: cannot set up the terminal (%s): %s\n", what, std::strerror(err));
  std::exit(1);
}

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal()
      : inputIsTty_(::isatty(STDIN_FILENO) == 1),
        outputIsTty_(::isatty(STDOUT_FILENO) == 1),
        screen_(outputIsTty_),
        keys_(inputIsTty_) {
    if (inputIsTty_) {
      if (::tcgetattr(STDIN_FILENO, &g_state.original) != 0) Fail("tcgetattr");
      g_state.saved = true;
    }
    g_state.screenTouched = outputIsTty_;
    // The restore is registered before anything is changed.
    if (std::atexit(RestoreTerminal) != 0) Fail("atexit");
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      if (::sigaction(sig, &action, nullptr) != 0) Fail("sigaction");
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGPIPE, &ignore, nullptr) != 0) Fail("sigaction");
    if (inputIsTty_) {
      termios raw = g_state.original;
      // No line discipline, no echo, no signals from keys: Ctrl+C, Ctrl+\ and
      // Ctrl+Z arrive as characters 3, 28 and 26; Enter arrives as CR.
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
      raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) Fail("tcsetattr");
    }
    if (outputIsTty_) Emit("\x1b[?7l" + ScreenEncoder::ColourSequence(7, 0));  // no auto-wrap
  }

  void ClearScreen() override {
    screen_.ClearScreen();
    Flush();
  }
  void SetColours(int f, int b) override {
    screen_.SetColours(f, b);
    Flush();
  }
  void WriteText(std::string_view t) override {
    screen_.WriteText(t);
    Flush();
  }
  void NewLine() override {
    screen_.NewLine();
    Flush();
  }
  void EraseBack() override {
    screen_.EraseBack();
    Flush();
  }
  void ShowCursor(bool v) override {
    screen_.ShowCursor(v);
    Flush();
  }

  std::optional<Key> ReadKey() override {
    for (;;) {
      if (keys_.HasKey()) return keys_.TakeKey();
      if (ended_) {
        keys_.Flush();
        if (keys_.HasKey()) return keys_.TakeKey();
        return std::nullopt;
      }
      if (keys_.Pending()) {
        // An ESC with nothing after it for a moment is the Escape key.
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int r = ::poll(&p, 1, 40);
        if (r == 0) {
          keys_.Flush();
          continue;
        }
      }
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        keys_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        ended_ = true;  // end of input, or the terminal went away
      }
    }
  }

  bool Interactive() const override { return inputIsTty_ && outputIsTty_; }

  void EnterOverlay() override {
    if (!outputIsTty_) return;
    g_inOverlay = 1;
    Emit("\x1b[?1049h\x1b[0m\x1b[2J\x1b[H");
  }
  void LeaveOverlay() override {
    if (!outputIsTty_) return;
    // Back to the console: its colours and cursor as they were.
    Emit("\x1b[?1049l" + ScreenEncoder::ColourSequence(screen_.Foreground(), screen_.Background()));
    g_inOverlay = 0;
  }
  void Raw(std::string_view bytes) override { Emit(std::string(bytes)); }

  int Rows() const override {
    const winsize w = Size();
    return w.ws_row > 0 ? w.ws_row : 25;
  }
  int Columns() const override {
    const winsize w = Size();
    return w.ws_col > 0 ? w.ws_col : 80;
  }

  void PlainOutput(std::string_view text) override { Emit(std::string(text)); }

 private:
  winsize Size() const {
    winsize w{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0) w = winsize{};
    return w;
  }
  void Flush() { Emit(screen_.Take()); }
  void Emit(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return;  // the screen went away; the run goes on to its end
      }
    }
  }

  bool inputIsTty_;
  bool outputIsTty_;
  ScreenEncoder screen_;
  KeyDecoder keys_;
  bool ended_ = false;
};

}  // namespace

bool ErrorOutputIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

Terminal& ProcessTerminal() {
  static PosixTerminal terminal;
  return terminal;
}

}  // namespace orbicand
