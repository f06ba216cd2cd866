// Runs a program in a pseudo-terminal and renders what it writes with a real
// terminal emulator (libvterm), so tests can read rows and cell colours.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orbicand::testing {

// Colours of one screen cell as read back from libvterm; either field stays -1 when the cell uses
// the terminal's default colour or a colour that is not a palette index.
struct CellColour {
  int foreground = -1;  // ANSI palette index; -1 for the default colour
  int background = -1;
};

// Output is read from the master side only inside Pump, which Send, Resize and WaitFor call, so
// the screen and RawOutput show only what has been pumped so far; each byte read goes both to
// libvterm and to raw_.
class PtySession {
 public:
  PtySession(const std::string& program, const std::string& folder, int rows = 25, int columns = 80)
      : rows_(rows), columns_(columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The child gets the pty's slave side as its terminal, already at the given size; the parent
    // keeps the master descriptor in master_.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    // Only the child takes this branch: exit code 126 means the folder could not be entered and
    // 127 means the program could not be started, and WaitExit reports both.
    if (pid_ == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm", 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    vt_ = vterm_new(rows, columns);
    // Output is decoded as single bytes rather than UTF-8, so each byte fills one cell, which
    // matches Row turning each cell into one char.
    vterm_set_utf8(vt_, 0);
    screen_ = vterm_obtain_screen(vt_);
    // The alternate screen is enabled so a program that switches to it is still rendered and can
    // be read back.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~PtySession() {
    // A child already reaped by WaitExit is not signalled again; waitpid after the kill collects
    // the killed child.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
  }

  // Gives the terminal a new size, as a user dragging its window does: the
  // program is told by SIGWINCH.
  void Resize(int rows, int columns) {
    // Output already waiting is rendered at the old size before the emulator and the program both
    // switch to the new one.
    Pump(0);
    rows_ = rows;
    columns_ = columns;
    // The emulator is resized before the ioctl that signals the program, so any redraw it sends
    // back is rendered at the new size.
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  void Send(const std::string& bytes) {
    // Output already waiting is rendered before the program receives new input.
    Pump(0);
    (void)!::write(master_, bytes.data(), bytes.size());
  }

  // Reads output until the predicate holds or the timeout passes.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    // The deadline is fixed once, so time spent in Pump and in the predicate counts against the
    // timeout.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      // Each wait lasts at most 50 ms, so the predicate is checked again even when no output
      // arrives; with 120 ms left the waits are 50, 50, then 20.
      Pump(static_cast<int>(std::min<long>(left.count(), 50)));
    }
    return true;
  }
  bool WaitForText(const std::string& text, int timeoutMs = 10000) {
    return WaitFor([&] { return FindRow(text) >= 0; }, timeoutMs);
  }

  // Waits for the program to end; returns its exit code, or -1.
  int WaitExit(int timeoutMs = 10000) {
    // The predicate reaps without blocking and records the code; a child killed by a signal, or
    // one still running at the timeout, leaves exitCode_ at -1.
    WaitFor(
        [&] {
          int status = 0;
          if (!exited_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          }
          return exited_;
        },
        timeoutMs);
    // Output written just before exit is still rendered and appended to RawOutput.
    Pump(50);
    return exitCode_;
  }

  // One char per column, with empty cells as spaces, so the string is always columns_ long; only
  // the first code point of each cell is kept.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
      const uint32_t ch = cell.chars[0];
      text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return text;
  }
  // substr clamps, so on a terminal narrower than 80 columns this returns the whole row.
  std::string Row80(int row) const { return Row(row).substr(0, 80); }
  // Returns the topmost row containing the text, or -1; matching is per row, so text that wraps
  // across two rows is not found.
  int FindRow(const std::string& text) const {
    for (int r = 0; r < rows_; ++r)
      if (Row(r).find(text) != std::string::npos) return r;
    return -1;
  }
  std::string Screen() const {
    std::string s;
    for (int r = 0; r < rows_; ++r) s += Row(r) + "\n";
    return s;
  }
  // Only palette-indexed colours are reported; a default colour or an RGB colour leaves the field
  // at -1.
  CellColour Colour(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    CellColour c;
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) c.foreground = cell.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) c.background = cell.bg.indexed.idx;
    return c;
  }
  // Everything the program wrote, as bytes.
  const std::string& RawOutput() const { return raw_; }
  pid_t Pid() const { return pid_; }
  // The terminal's line settings as the program left them.
  termios Settings() const {
    termios t{};
    // The attributes are read through the master descriptor, which shows the line settings of the
    // pty shared with the program.
    tcgetattr(master_, &t);
    return t;
  }

  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  // The first poll waits up to timeoutMs; after that, reading continues only while more data is
  // ready.
  void Pump(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, timeoutMs) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      // End of file or a read error, for example after the child has exited, ends the pump.
      if (n <= 0) return;
      vterm_input_write(vt_, buffer, static_cast<size_t>(n));
      raw_.append(buffer, static_cast<std::size_t>(n));
      // Later polls do not block, so one call drains the data that is ready and returns.
      timeoutMs = 0;
    }
  }

  int rows_;
  int columns_;
  // -1 until forkpty succeeds; the destructor closes it only when it is valid.
  int master_ = -1;
  pid_t pid_ = -1;
  // Set once the child has been reaped, which stops the destructor from killing a process id that
  // may no longer belong to it.
  bool exited_ = false;
  int exitCode_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string raw_;
};

}  // namespace orbicand::testing
