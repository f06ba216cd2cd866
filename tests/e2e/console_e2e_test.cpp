// The real orbicand binary in a pseudo-terminal, read through libvterm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/pty_session.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

using testing::PtySession;

// Console colours as the ANSI palette shows them.
constexpr int kWhite = 15, kBlue = 4, kGrey = 7, kBlack = 0, kYellow = 11, kRed = 1;

const char* kLamp = "IESNA:LM-63-2002\n[TEST] X\nTILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n0 45 90\n0\n800 400 20\n";

std::string CentreLine(const std::string& t) {
  const std::size_t pad = (80 - t.size()) / 2;
  std::string r = std::string(pad, ' ') + t + std::string(pad, ' ');
  if (r.size() == 79) r += ' ';
  return r;
}
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ + "/a.ies") << kLamp;
    std::ofstream(dir_ + "/b.IES") << kLamp;
    std::ofstream(dir_ + "/notes.txt") << "x";
  }

  // The converter's output for the same option, for comparison.
  std::string Converted(const std::string& flag, const std::string& input, const std::string& ending) {
    const std::string out = dir_ + "/conv";
    const std::string cmd = std::string(ORBICAND_CONVERT_BIN) + " -q " + flag + " -o " + out + " " + input;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadFile(out + "/" + ending);
  }

  // Ends a run from the closing box: Enter acknowledges it; the exit status
  // is 0 after "0", 1 after an invalid option, the error number after an error.
  void FinishRun(PtySession& s, int status = 0) {
    ASSERT_TRUE(s.WaitForText("LUXGLOBE Version  107")) << s.Screen();
    ASSERT_TRUE(s.FindRow("Orbicand; V.1.07:160901") >= 0) << s.Screen();
    s.Send("\r");
    EXPECT_EQ(s.WaitExit(), status);
  }

  TempFolder folder_{"orbicand-e2e"};
  std::string dir_ = folder_.Name();
};

TEST_F(Console, BannerMenuAndEmptyEntry) {
  PtySession s(ORBICAND_BIN, dir_);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: ")) << s.Screen();
  const std::string blanks(80, ' ');
  EXPECT_EQ(s.Row80(0), blanks);
  EXPECT_EQ(s.Row80(1), std::string(28, ' ') + "Orbicand; V.1.07:160901" + std::string(29, ' '));
  EXPECT_EQ(s.Row80(2), blanks);
  for (int r = 0; r < 3; ++r)
    for (int c : {0, 40, 79}) {
      EXPECT_EQ(s.Colour(r, c).foreground, kWhite);
      EXPECT_EQ(s.Colour(r, c).background, kBlue);
    }
  EXPECT_EQ(s.Row80(3), blanks);
  EXPECT_EQ(s.Row80(4),
            std::string(16, ' ') + "Converts IES Photometric File to a Spherical Map" + std::string(16, ' '));
  EXPECT_EQ(s.Row80(5), std::string(25, ' ') + "You supply the .IES filename." + std::string(26, ' '));
  EXPECT_EQ(s.Colour(4, 20).foreground, kGrey);
  EXPECT_EQ(s.Colour(4, 20).background, kBlack);
  EXPECT_EQ(s.Row80(7).substr(15, 50), "NOTE: Existing files are replaced without warning!");
  EXPECT_EQ(s.Colour(7, 20).foreground, kWhite);
  EXPECT_EQ(s.Row80(9), " " + std::string(78, '=') + " ");
  EXPECT_EQ(s.Row80(10), blanks);
  EXPECT_EQ(s.Row80(11).substr(0, 9), " [0] Quit");
  EXPECT_EQ(s.Row80(21).substr(0, 33), "     with true Candela values.   ");
  EXPECT_EQ(s.Row80(22), blanks);
  EXPECT_EQ(s.Row80(23).substr(0, 20), " >>> Select Option: ");
  EXPECT_EQ(s.Cursor().row, 23);
  EXPECT_EQ(s.Cursor().col, 20);

  s.Send("\r");
  FinishRun(s);
  // The closing box leaves the transcript as it was, the "=" rule at its end.
  EXPECT_GE(s.FindRow(" " + std::string(78, '=') + " "), 0);
}

TEST_F(Console, InvalidOptionsEndTheRunAtOnce) {
  for (const std::string option : {"6", "a", "-1", "0x"}) {
    PtySession s(ORBICAND_BIN, dir_);
    ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
    s.Send(option + "\r");
    FinishRun(s, 1);
    // The box is gone and the transcript shows the line, with no dialog before it.
    EXPECT_GE(s.FindRow(" ----- INVALID OPTION '" + option + "' PROGRAM END -----"), 0) << s.Screen();
    EXPECT_GE(s.FindRow(" " + std::string(78, '=') + " "), 0);
  }
}

TEST_F(Console, OptionsThatPassTheFirstTestAreRefusedAfterProcessing) {
  for (const std::string option : {"10", "4 5"}) {
    PtySession s(ORBICAND_BIN, dir_);
    ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
    s.Send(option + "\r");
    ASSERT_TRUE(s.WaitForText("LUXGLOBE - Open IES file!")) << s.Screen();
    s.Send("a.ies\r");
    FinishRun(s, 1);
    EXPECT_GE(s.FindRow(" ----- INVALID OPTION '" + option + "' PROGRAM END -----"), 0) << s.Screen();
    EXPECT_FALSE(Exists(dir_ + "/a.tif"));
    EXPECT_FALSE(Exists(dir_ + "/a.hdr"));
  }
}

TEST_F(Console, PassByArrowKeysThenByTypedNameInOneRun) {
  PtySession s(ORBICAND_BIN, dir_);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  s.Send("3\r");
  ASSERT_TRUE(s.WaitForText("LUXGLOBE - Open IES file!"));
  ASSERT_TRUE(s.WaitForText("File name:     *.ies")) << s.Screen();
  ASSERT_TRUE(s.WaitForText("Files of type: IES-files")) << s.Screen();
  EXPECT_GE(s.FindRow("b.IES"), 0);  // the filter ignores case
  EXPECT_LT(s.FindRow("notes.txt"), 0);
  s.Send("\x1b[H");  // Home: ".."
  s.Send("\x1b[B");  // down to a.ies
  s.Send("\r");
  ASSERT_TRUE(s.WaitForText(">> Created " + dir_ + "/a.hdr")) << s.Screen();
  // The transcript is intact after the dialog: the prompt line with the option.
  EXPECT_GE(s.FindRow(" >>> Select Option: 3"), 0) << s.Screen();
  ASSERT_TRUE(s.WaitForText("   as 96-bit HDRI."));
  ASSERT_TRUE(s.WaitForText(" " + std::string(78, '-') + " "));
  EXPECT_EQ(ReadFile(dir_ + "/a.hdr"), Converted("-3", dir_ + "/a.ies", "a.hdr"));

  s.Send("5\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.FindRow("LUXGLOBE - Open IES file!") >= 0; }));
  s.Send("b.IES\r");
  ASSERT_TRUE(s.WaitForText(">>> Created " + dir_ + "/b_32.tif")) << s.Screen();
  ASSERT_TRUE(s.WaitForText("    as 32-bit single float greyscale file."));
  s.Send("0\r");
  FinishRun(s);
  // Byte-identical to the converter's file but for the DateTime text.
  std::string ours = ReadFile(dir_ + "/b_32.tif");
  std::string theirs = Converted("-5", dir_ + "/b.IES", "b_32.tif");
  ASSERT_EQ(ours.size(), 1037091u);
  ASSERT_EQ(theirs.size(), ours.size());
  ours.replace(226, 19, 19, '#');
  theirs.replace(226, 19, 19, '#');
  EXPECT_EQ(ours, theirs);
}

TEST_F(Console, TypedPatternFiltersAndFoldersOpen) {
  ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
  std::ofstream(dir_ + "/sub/c.ies") << kLamp;
  PtySession s(ORBICAND_BIN, dir_);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  s.Send("4\r");
  ASSERT_TRUE(s.WaitForText("File name:     *.ies"));
  s.Send("*.txt\r");  // the first character replaces the selected name
  ASSERT_TRUE(s.WaitForText("notes.txt")) << s.Screen();
  EXPECT_LT(s.FindRow("a.ies"), 0);
  s.Send("\x7f\x7f\x7f\x7f\x7f");
  s.Send("sub\r");  // a typed folder name opens it
  ASSERT_TRUE(s.WaitForText("Look in: " + dir_ + "/sub")) << s.Screen();
  EXPECT_GE(s.FindRow("File name:     *.txt"), 0);  // the typed pattern stays in force
  s.Send("*.IES\r");                                // and a new one replaces it, in any case
  ASSERT_TRUE(s.WaitForText("c.ies")) << s.Screen();
  s.Send("\r");  // the first file is selected
  ASSERT_TRUE(s.WaitForText(">> Created " + dir_ + "/sub/c_CA.hdr")) << s.Screen();
  s.Send("0\r");
  FinishRun(s);
}

TEST_F(Console, CancelGivesError64) {
  PtySession s(ORBICAND_BIN, dir_);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  s.Send("1\r");
  ASSERT_TRUE(s.WaitForText("LUXGLOBE - Open IES file!"));
  s.Send("\x1b");
  // The screen is complete when the cursor stands two rows below the last line.
  ASSERT_TRUE(s.WaitFor([&] {
    const int last = s.FindRow("Please hit a key to acknowledge message");
    return last >= 0 && s.Cursor().row == last + 2;
  })) << s.Screen();
  const int r = s.FindRow("unknown");
  ASSERT_GE(r, 0);
  EXPECT_EQ(s.Row80(r), std::string(36, ' ') + "unknown" + std::string(37, ' '));
  EXPECT_EQ(s.Colour(r, 0).foreground, kYellow);
  EXPECT_EQ(s.Colour(r, 0).background, kRed);
  EXPECT_EQ(s.Row80(r + 1), std::string(80, ' '));
  EXPECT_EQ(s.Row80(r + 2), CentreLine("Error Number 64"));
  EXPECT_EQ(s.Colour(r + 2, 40).foreground, kWhite);
  EXPECT_EQ(s.Row80(r + 3), CentreLine("Please hit a key to acknowledge message"));
  EXPECT_EQ(s.Colour(r + 3, 40).background, kRed);
  EXPECT_EQ(s.Cursor().row, r + 5);
  s.Send("q");
  FinishRun(s, 64);
}

TEST_F(Console, MissingFileGivesError53AndKeysTypedEarlierCount) {
  PtySession s(ORBICAND_BIN, dir_);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  s.Send("2\r");
  ASSERT_TRUE(s.WaitForText("LUXGLOBE - Open IES file!"));
  // The name and, at once, a key for the error screen that has not appeared yet.
  s.Send("nothere.ies\r");
  s.Send("k");
  ASSERT_TRUE(s.WaitForText("LUXGLOBE Version  107")) << s.Screen();
  s.Send("\r");
  EXPECT_EQ(s.WaitExit(), 53);
  const int r = s.FindRow("Error Number 53");
  ASSERT_GE(r, 0) << s.Screen();
  EXPECT_EQ(s.Row80(r + 1), CentreLine(" IES File not found."));
  EXPECT_EQ(s.Row80(r + 3), CentreLine("Please hit a key to acknowledge message"));
  EXPECT_FALSE(Exists(dir_ + "/nothere_G.tif"));
  EXPECT_FALSE(Exists(dir_ + "/nothere.ies"));
}

TEST_F(Console, BackspaceAcrossAWrappedRow) {
  PtySession s(ORBICAND_BIN, dir_);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  // 20 columns of prompt and 60 characters fill the row; one more wraps.
  s.Send(std::string(59, 'x') + "y" + "z");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row80(24).substr(0, 1) == "z"; })) << s.Screen();
  s.Send("\x7f\x08");  // DEL and BS both erase
  ASSERT_TRUE(s.WaitFor([&] { return s.Row80(23).back() == ' '; })) << s.Screen();
  EXPECT_EQ(s.Row80(24).substr(0, 1), " ");
  EXPECT_EQ(s.Cursor().row, 23);
  EXPECT_EQ(s.Cursor().col, 79);
  // Control keys and arrows are ignored; Ctrl+C is a key, not a signal.
  s.Send("\x03\x1b[A\t!\r");
  FinishRun(s, 1);
  // The option is the 59 x's and the "!": shown in full across two rows.
  EXPECT_GE(s.FindRow(" ----- INVALID OPTION '" + std::string(57, 'x')), 0) << s.Screen();
  EXPECT_GE(s.FindRow("xx!' PROGRAM END -----"), 0) << s.Screen();
}

TEST_F(Console, TerminalIsRestoredOnSignalsFromOutside) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGSEGV}) {
    PtySession s(ORBICAND_BIN, dir_);
    ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
    const termios raw = s.Settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << sig;  // raw while it runs
    ::kill(s.Pid(), sig);
    s.WaitExit();
    const termios after = s.Settings();
    EXPECT_NE(after.c_lflag & ICANON, 0u) << sig;
    EXPECT_NE(after.c_lflag & ECHO, 0u) << sig;
    EXPECT_NE(after.c_lflag & ISIG, 0u) << sig;
    // Auto-wrap, the cursor and the colours are put back too.
    const std::string& out = s.RawOutput();
    EXPECT_NE(out.rfind("\x1b[0m\x1b[?7h\x1b[?25h"), std::string::npos) << sig;
  }
}

TEST_F(Console, WideTerminalKeepsTheEightyColumnLayout) {
  PtySession s(ORBICAND_BIN, dir_, 30, 120);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  EXPECT_EQ(s.Row(1), std::string(28, ' ') + "Orbicand; V.1.07:160901" + std::string(29 + 40, ' '));
  EXPECT_EQ(s.Colour(1, 79).background, kBlue);
  EXPECT_NE(s.Colour(1, 80).background, kBlue);
  EXPECT_EQ(s.Row(9).substr(0, 80), " " + std::string(78, '=') + " ");
  s.Send(std::string(61, 'w'));
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(s.Cursor().row).substr(0, 1) == "w"; })) << s.Screen();
  s.Send("\r");
  FinishRun(s, 1);
}

TEST_F(Console, NarrowTerminalClipsRowsAtItsWidth) {
  PtySession s(ORBICAND_BIN, dir_, 25, 60);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  // Each row is the 80-column row's first 60 characters: nothing written
  // beyond the edge lands in the last column.
  const int gamma = s.FindRow(" [2] Convert Candela");
  ASSERT_GE(gamma, 0) << s.Screen();
  EXPECT_EQ(s.Row(gamma), std::string(" [2] Convert Candela to 8-bit spherical with Gamma 2.2 (*_G.tif)").substr(0, 60));
  const int hdr = s.FindRow("     to use for IBL");
  EXPECT_EQ(s.Row(hdr), std::string("     to use for IBL [^: light on top].").append(22, ' '));
  EXPECT_EQ(s.Row(1), std::string(28, ' ') + "Orbicand; V.1.07:160901" + std::string(9, ' '));
  EXPECT_EQ(s.Row(s.FindRow(" [4] ")).substr(0, 60),
            std::string(" [4] Convert Candela values to 96-bit spherical (*_CA.hdr)") + "  ");
  EXPECT_EQ(s.Row(s.FindRow("     with adjusted")),
            std::string("     with adjusted Candela values to use for IBL [^: light on top].").substr(0, 60));
  s.Send("0\r");
  FinishRun(s);
}

TEST_F(Console, DialogFitsItsWidthScrollsLongNamesAndRedrawsOnResize) {
  PtySession s(ORBICAND_BIN, dir_, 25, 40);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  s.Send("3\r");
  ASSERT_TRUE(s.WaitForText("LUXGLOBE - Open IES file!")) << s.Screen();
  const int nameRow = 22;  // rows - 3, from 0
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(nameRow).rfind(" File name:     *.ies", 0) == 0; })) << s.Screen();
  EXPECT_EQ(s.Row(23), std::string(" Files of type: IES-files (*.ies)").append(7, ' '));
  EXPECT_EQ(s.Row(24).substr(0, 27), " Enter: choose  Esc: cancel");
  // A name longer than the field shows its end, and the cursor stays on screen.
  const std::string longName = "a-very-long-name-of-a-luminaire-file-0123456789.ies";
  s.Send(longName);
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(nameRow).find("0123456789.ies") != std::string::npos; })) << s.Screen();
  // The field: from column 17 to the last but one; its end shows, after a "<".
  const std::string tail = longName.substr(longName.size() - 21);
  EXPECT_EQ(s.Row(nameRow), " File name:     <" + tail + "  ");
  EXPECT_EQ(s.Cursor().row, nameRow);
  EXPECT_EQ(s.Cursor().col, 38);
  // Wider: drawn again at once for 72 columns, the whole name in view.
  s.Resize(25, 72);
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(nameRow).find(" File name:     " + longName) == 0; })) << s.Screen();
  EXPECT_EQ(s.Row(24).substr(0, 56), " Enter: open/choose  Esc: cancel  Arrows, PgUp/Dn: move ");
  s.Send(std::string(longName.size(), '\x7f') + "a.ies\r");
  ASSERT_TRUE(s.WaitForText(">> Created " + dir_ + "/a.hdr")) << s.Screen();
  s.Send("0\r");
  FinishRun(s);
}

TEST_F(Console, DialogOpensInTheFolderChosenLast) {
  ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
  std::ofstream(dir_ + "/sub/c.ies") << kLamp;
  PtySession s(ORBICAND_BIN, dir_);
  ASSERT_TRUE(s.WaitForText(" >>> Select Option: "));
  s.Send("3\r");
  ASSERT_TRUE(s.WaitForText("Look in: " + dir_)) << s.Screen();
  s.Send("sub/c.ies\r");
  ASSERT_TRUE(s.WaitForText(">> Created " + dir_ + "/sub/c.hdr")) << s.Screen();
  s.Send("1\r");
  ASSERT_TRUE(s.WaitForText("Look in: " + dir_ + "/sub")) << s.Screen();
  s.Send("\r");  // c.ies, the first file there
  ASSERT_TRUE(s.WaitForText(">> Created " + dir_ + "/sub/c.tif")) << s.Screen();
  s.Send("0\r");
  FinishRun(s);
}

}  // namespace
}  // namespace orbicand

namespace orbicand {
namespace {

class Piped : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(dir_ + "/lamp.ies") << kLamp; }
  int Run(const std::string& input) {
    std::ofstream(dir_ + "/input.txt", std::ios::binary) << input;
    const std::string cmd = "cd " + dir_ + " && " + ORBICAND_BIN + " < input.txt > transcript.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TempFolder folder_{"orbicand-e2e"};
  std::string dir_ = folder_.Name();
};

TEST_F(Piped, ConvertsAndEndsCleanlyWithoutATerminal) {
  EXPECT_EQ(Run("3\nlamp.ies\n1\r\nlamp.ies\r\n0\n\n"), 0);
  const std::string t = ReadFile(dir_ + "/transcript.txt");
  EXPECT_EQ(t.find('\x1b'), std::string::npos);  // no escape sequences
  EXPECT_NE(t.find(" >>> Select Option: 3\n\n>> Created " + dir_ + "/lamp.hdr\n   as 96-bit HDRI.\n " +
                   std::string(78, '-') + " \n\n [0] Quit\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find(">> Created " + dir_ + "/lamp.tif\n   as 8-bit greyscale Gobo/Mask.\n"), std::string::npos);
  EXPECT_NE(t.find(" " + std::string(78, '=') + " \n\n"), std::string::npos);
  EXPECT_NE(t.find("LUXGLOBE Version  107"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ + "/lamp.hdr").size(), 18720u + 153u + 12u);
  EXPECT_EQ(ReadFile(dir_ + "/lamp.tif").size(), 259479u);
}

TEST_F(Piped, EndOfInputEndsEveryWait) {
  struct Case {
    const char* input;
    const char* expected;
    int status;
  };
  const Case cases[] = {
      {"", "LUXGLOBE Version  107", 0},                  // end of input at the menu: like "0"
      {"1\n", "Error Number 64", 64},                    // end of input in the dialog cancels
      {"1\nmissing.ies\n", " IES File not found.", 53},  // end of input acknowledges the error screen
      {"1\nlamp.ies", ">> Created ", 0},                 // a last line without its line end still counts
      {"7\n", "INVALID OPTION '7'", 1},                   // an invalid option is not a success
      {"12\nlamp.ies\n", "INVALID OPTION '12'", 1},      // ... nor after the file was read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.input), c.status) << c.input;
    EXPECT_NE(ReadFile(dir_ + "/transcript.txt").find(c.expected), std::string::npos) << c.input;
  }
}

TEST_F(Piped, OutputNamedLikeTheInputIsRefused) {
  // Under option 1 an input named lamp.tif would be replaced by its own map.
  std::ofstream(dir_ + "/lamp.tif") << kLamp;
  EXPECT_EQ(Run("1\nlamp.tif.tif\n"), 53);  // base "lamp.tif" + ".tif"
  std::ofstream(dir_ + "/x.tif") << kLamp;
  EXPECT_EQ(Run("1\nx.tif\n"), 70);  // base "x" + ".tif" is the input itself
  EXPECT_NE(ReadFile(dir_ + "/transcript.txt").find("Error Number 70"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ + "/x.tif"), kLamp);
}

TEST_F(Piped, OutputStaysInTheChosenFolder) {
  // Short names keep their folder: the ending is appended to the whole name
  // when cutting four characters would reach into the folder or leave no name.
  ::mkdir((dir_ + "/lamps").c_str(), 0755);
  std::ofstream(dir_ + "/lamps/ab") << kLamp;
  std::ofstream(dir_ + "/lamps/lamp") << kLamp;
  std::ofstream(dir_ + "/lamps/spot.ies") << kLamp;
  EXPECT_EQ(Run("3\nlamps/ab\n3\nlamps/lamp\n3\nlamps/spot.ies\n0\n"), 0);
  for (const char* name : {"lamps/ab.hdr", "lamps/lamp.hdr", "lamps/spot.hdr"})
    EXPECT_EQ(ReadFile(dir_ + "/" + name).size(), 18720u + 153u + 12u) << name;
  EXPECT_EQ(ReadFile(dir_ + "/lamp.hdr"), "");  // nothing outside the folder
  EXPECT_EQ(ReadFile(dir_ + "/lamps/.hdr"), "");
}

}  // namespace
}  // namespace orbicand
