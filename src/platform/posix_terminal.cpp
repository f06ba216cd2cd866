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

// The terminal's size changed: a byte in this pipe wakes the key reader.
int g_resizePipe[2] = {-1, -1};
void OnResize(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(g_resizePipe[1], &byte, 1);
  errno = saved;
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
    if (Interactive() && ::pipe(g_resizePipe) == 0) {
      for (const int fd : g_resizePipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      for (const int fd : g_resizePipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      struct sigaction resize {};
      resize.sa_handler = OnResize;
      sigemptyset(&resize.sa_mask);
      resize.sa_flags = SA_RESTART;
      if (::sigaction(SIGWINCH, &resize, nullptr) != 0) Fail("sigaction");
    }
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
    Measure();
    screen_.ClearScreen();
    Flush();
  }
  void SetColours(int f, int b) override {
    screen_.SetColours(f, b);
    Flush();
  }
  void WriteText(std::string_view t) override {
    Measure();
    screen_.WriteText(t);
    Flush();
  }
  void NewLine() override {
    Measure();
    screen_.NewLine();
    Flush();
  }
  void EraseBack() override {
    Measure();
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
      // Wait for bytes, or for the terminal's size to change; an ESC with
      // nothing after it for a moment is the Escape key.
      pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {g_resizePipe[0], POLLIN, 0}};
      const int r = ::poll(p, g_resizePipe[0] >= 0 ? 2 : 1, keys_.Pending() ? 40 : -1);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) {
        keys_.Flush();
        continue;
      }
      if (r > 0 && (p[1].revents & POLLIN)) {
        char drained[64];
        while (::read(g_resizePipe[0], drained, sizeof drained) > 0) {
        }
        return Key::Code(KeyCode::kResize);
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
  // Rows are clipped at the terminal's width as it is now.
  void Measure() {
    if (outputIsTty_) screen_.SetVisibleColumns(Columns());
  }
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
