// The Windows console tool as a Windows user meets it, under Wine: its
// console in a pseudo-terminal read through libvterm, its real file dialog
// and closing box as windows on an X server of the test's own, driven by
// xdotool. Built on Linux; ./test.sh --windows runs it with
// ORBICAND_WINDOWS_EXE naming the Windows build's orbicand.exe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "e2e/pty_session.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

using testing::PtySession;

constexpr int kWhite = 15, kBlue = 4;
constexpr int kWineStartMs = 90000;  // a first Wine start sets up its prefix
constexpr int kSettleMs = 2000;
constexpr const char* kDialogTitle = "LUXGLOBE - Open IES file!";
constexpr const char* kProgramTitle = "Orbicand; V.1.07:160901";
const char* kLamp = "IESNA:LM-63-2002\n[TEST] X\nTILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n0 45 90\n0\n800 400 20\n";

// The output of a shell command.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// An X server on a display of its own for the whole suite, stopped by its PID.
class WineConsole : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* exe = std::getenv("ORBICAND_WINDOWS_EXE");
    if (!exe || !*exe) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    xvfb_ = ::fork();
    if (xvfb_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes the display's number and a newline when it is ready,
    // and ends itself if the pipe closes before all of it is written.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  }
  static void TearDownTestSuite() {
    if (!display_.empty()) std::system("wineserver -k >/dev/null 2>&1");
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      ::waitpid(xvfb_, nullptr, 0);
    }
  }

  void SetUp() override {
    const char* exe = std::getenv("ORBICAND_WINDOWS_EXE");
    if (!exe || !*exe) GTEST_SKIP() << "ORBICAND_WINDOWS_EXE is not set";
    ASSERT_FALSE(display_.empty()) << "no X server";
    std::ofstream(dir_ + "/a.ies") << kLamp;
    std::ofstream(dir_ + "/b.ies") << kLamp;
    std::ofstream(dir_ + "/notes.txt") << "x";
    std::ofstream(dir_ + "/run.sh") << "#!/bin/sh\nexec wine \"" << exe << "\"\n";
    ::chmod((dir_ + "/run.sh").c_str(), 0755);
  }

  // The window of that exact title, once it is shown (its id, "" on time out).
  static std::string WaitForWindow(const std::string& title, int seconds = 60) {
    return Output("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" + title +
                  "$' 2>/dev/null | head -1");
  }
  // Keys as a user presses them: the window takes the focus (there is no
  // window manager to give it), then the X server's test extension types.
  static void Keys(const std::string& window, const std::string& keys) {
    std::system(("xdotool windowfocus --sync " + window + " && xdotool key --delay 80 " + keys).c_str());
  }
  static void Type(const std::string& window, const std::string& text) {
    std::system(("xdotool windowfocus --sync " + window + " && xdotool type --delay 60 '" + text + "'").c_str());
  }
  // A picture of the whole screen, kept where ORBICAND_SCREENSHOTS says.
  static void Screenshot(const std::string& name) {
    const char* folder = std::getenv("ORBICAND_SCREENSHOTS");
    if (!folder || !*folder) return;
    std::system(
        ("mkdir -p '" + std::string(folder) + "' && import -window root '" + std::string(folder) + "/" + name + ".png'")
            .c_str());
  }

  PtySession Start() { return PtySession(dir_ + "/run.sh", dir_); }

  // Waits for the menu's prompt, and a moment more: Wine's console takes the
  // terminal's keys only once it has put the terminal into raw mode, and keys
  // sent before that are lost to the terminal's own line editing.
  static ::testing::AssertionResult Prompted(PtySession& s) {
    if (!s.WaitForText(" >>> Select Option: ", kWineStartMs)) return ::testing::AssertionFailure() << s.Screen();
    s.WaitFor([] { return false; }, kSettleMs);  // reading what comes meanwhile
    return ::testing::AssertionSuccess();
  }

  // The closing box: its title is the program's; a key acknowledges it.
  void Acknowledge(PtySession& s, int status) {
    const std::string box = WaitForWindow(kProgramTitle);
    ASSERT_FALSE(box.empty()) << s.Screen();
    Screenshot("closing_box");
    Keys(box, "Return");
    EXPECT_EQ(s.WaitExit(30000), status);
  }

  // The terminal left usable: the cursor shown, the colours put back.
  static void ExpectTerminalRestored(const PtySession& s) {
    const std::string& raw = s.RawOutput();
    EXPECT_NE(raw.rfind("\x1b[?25h"), std::string::npos);
    EXPECT_GT(raw.rfind("\x1b[?25h"), raw.rfind("\x1b[?25l"));
  }

  static inline pid_t xvfb_ = -1;
  static inline std::string display_;
  TempFolder folder_{"orbicand-wine"};
  std::string dir_ = folder_.Name();
};

TEST_F(WineConsole, BannerMenuAndAnInvalidOption) {
  PtySession s = Start();
  ASSERT_TRUE(Prompted(s));
  EXPECT_EQ(s.Row80(1), std::string(28, ' ') + kProgramTitle + std::string(29, ' '));
  for (int r = 0; r < 3; ++r)
    for (int c : {0, 40, 79}) {
      EXPECT_EQ(s.Colour(r, c).foreground, kWhite) << r << "," << c;
      EXPECT_EQ(s.Colour(r, c).background, kBlue) << r << "," << c;
    }
  EXPECT_EQ(s.Row80(11).substr(0, 9), " [0] Quit");
  s.Send("7\r");
  ASSERT_TRUE(s.WaitForText(" ----- INVALID OPTION '7' PROGRAM END -----", 30000)) << s.Screen();
  Acknowledge(s, 1);
  ExpectTerminalRestored(s);
}

TEST_F(WineConsole, BackspaceAcrossAWrappedRow) {
  PtySession s = Start();
  ASSERT_TRUE(Prompted(s));
  // 20 columns of prompt and 60 characters fill the row; one more wraps.
  s.Send(std::string(59, 'x') + "y" + "z");
  ASSERT_TRUE(
      s.WaitFor([&] { return s.FindRow("xxy") >= 0 && s.Row80(s.FindRow("xxy") + 1).substr(0, 1) == "z"; }, 30000))
      << s.Screen();
  const int row = s.FindRow("xxy");
  s.Send("\x7f\x08");  // DEL and BS both erase
  ASSERT_TRUE(s.WaitFor([&] { return s.Row80(row).back() == ' '; }, 30000)) << s.Screen();
  EXPECT_EQ(s.Row80(row + 1).substr(0, 1), " ");
  // The next key lands at the end of the first row again. (Wine draws the
  // cursor itself a row lower until then, so its place is judged by the key.)
  s.Send("!");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row80(row).back() == '!'; }, 30000)) << s.Screen();
  s.Send("\r");
  ASSERT_TRUE(s.WaitForText("xx!' PROGRAM END -----", 30000)) << s.Screen();
  Acknowledge(s, 1);
  ExpectTerminalRestored(s);
}

// Whatever a dialog leads to, the console takes keys again afterwards. (Wine
// does not pass on to the terminal what the console shows between the
// dialog and the next key, so what follows the dialog is judged by what the
// program does: the file it writes, the box it shows, its exit status.)
class WineDialog : public WineConsole {
 protected:
  std::string OpenDialog(PtySession& s) {
    EXPECT_TRUE(Prompted(s));
    s.Send("3\r");
    const std::string dialog = WaitForWindow(kDialogTitle);
    EXPECT_FALSE(dialog.empty()) << s.Screen();
    return dialog;
  }
  // Waits for a file to be written (its bytes, "" on time out).
  std::string WaitForFile(PtySession& s, const std::string& name) {
    std::string bytes;
    s.WaitFor([&] { return !(bytes = ReadFile(dir_ + "/" + name)).empty(); }, 30000);
    return bytes;
  }
  void ExpectLinuxMap(const std::string& input, const std::string& map, const std::string& bytes) {
    const std::string linux = dir_ + "/linux";
    ASSERT_EQ(
        std::system((std::string(ORBICAND_CONVERT_BIN) + " -q -3 -o " + linux + " " + dir_ + "/" + input).c_str()), 0);
    EXPECT_EQ(bytes, ReadFile(linux + "/" + map));
  }
  // Back at the menu after a conversion: "0" quits through the closing box.
  void Quit(PtySession& s) {
    s.WaitFor([] { return false; }, kSettleMs);
    s.Send("0\r");
    Acknowledge(s, 0);
  }
};

TEST_F(WineDialog, ATypedName) {
  PtySession s = Start();
  const std::string dialog = OpenDialog(s);
  ASSERT_FALSE(dialog.empty());
  Screenshot("open_dialog");
  Type(dialog, "a.ies");
  Keys(dialog, "Return");
  const std::string map = WaitForFile(s, "a.hdr");
  ASSERT_FALSE(map.empty()) << s.Screen();
  ExpectLinuxMap("a.ies", "a.hdr", map);
  Quit(s);
  ExpectTerminalRestored(s);
}

TEST_F(WineDialog, AFileChosenInTheList) {
  PtySession s = Start();
  const std::string dialog = OpenDialog(s);
  ASSERT_FALSE(dialog.empty());
  // From the name field back to the list of files, down to the second one.
  Keys(dialog, "shift+Tab Down Down");
  Screenshot("dialog_list");
  Keys(dialog, "Return");
  const std::string map = WaitForFile(s, "b.hdr");
  ASSERT_FALSE(map.empty()) << s.Screen();
  ExpectLinuxMap("b.ies", "b.hdr", map);
  Quit(s);
}

TEST_F(WineDialog, EscapeIsError64AndAMissingNameIs53) {
  struct Case {
    const char* typed;
    const char* keys;
    int status;
  };
  for (const Case& c : {Case{"", "Escape", 64}, Case{"missing.ies", "Return", 53}}) {
    PtySession s = Start();
    const std::string dialog = OpenDialog(s);
    ASSERT_FALSE(dialog.empty());
    if (*c.typed) Type(dialog, c.typed);
    Keys(dialog, c.keys);
    // The error screen waits for a key; then the closing box, and the error number as the exit status.
    s.WaitFor([] { return false; }, kSettleMs);
    s.Send("\r");
    Acknowledge(s, c.status);
    ExpectTerminalRestored(s);
  }
}

}  // namespace
}  // namespace orbicand
