// Real failures on a real file system, through the real programs: the error
// number is right, the earlier file of that name is unchanged, and nothing
// temporary or partial is left behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace orbicand {
namespace {

const char* kLamp = "TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n0 45 90\n0\n800 400 20\n";

// Lists the entries of a folder without "." and "..", sorted so a test can compare them with a
// fixed list whatever order readdir gives; a folder that cannot be opened gives an empty list.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Exit status of the shell command and everything it wrote to standard output and standard error.
struct Result {
  int code;
  std::string out;
};

// Runs a program in `dir` with `input` on its standard input, optionally as
// an unprivileged user.
Result Shell(const std::string& dir, const std::string& command, bool unprivileged = false,
             const std::string& input = "") {
  // Tests run side by side: each process has its own input file.
  const std::string inputFile = "/tmp/orbicand-faults-input-" + std::to_string(::getpid()) + ".txt";
  // Written in binary mode so the line ends reach the program exactly as given.
  std::ofstream(inputFile, std::ios::binary) << input;
  // setpriv runs the command as user and group 65534 with no extra groups; it can only do so when
  // the test runs as root.
  const std::string prefix = unprivileged ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // The command runs inside the folder, so relative names resolve there, and both output streams
  // go to out.log in that folder.
  const std::string cmd = "cd '" + dir + "' && " + prefix + command + " < " + inputFile + " > out.log 2>&1";
  const int status = std::system(cmd.c_str());
  // A run ended by a signal gives -1, so a crash can never match an expected exit status; out.log
  // is removed afterwards so Names never lists it.
  Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir + "/out.log")};
  ::unlink((dir + "/out.log").c_str());
  ::unlink(inputFile.c_str());
  return r;
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opened to everyone so the unprivileged user can create files in the test folder.
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    std::ofstream(dir_ + "/lamp.ies") << kLamp;
    ::chmod((dir_ + "/lamp.ies").c_str(), 0644);
  }
  void TearDown() override {
    // Unmounts the tmpfs only if DiskFull mounted it; MNT_DETACH detaches it even if still in use,
    // before the folder itself is removed.
    if (mounted_) ::umount2((dir_ + "/small").c_str(), MNT_DETACH);
  }
  bool Root() const { return ::geteuid() == 0; }
  TempFolder folder_{"orbicand-faults"};
  std::string dir_ = folder_.Name();
  bool mounted_ = false;
};

const std::string kConvert = ORBICAND_CONVERT_BIN;
const std::string kConsole = ORBICAND_BIN;

TEST_F(Faults, ConverterErrorsByCause) {
  // A folder with an input's name, for the "is a folder" case.
  ASSERT_EQ(::mkdir((dir_ + "/folder.ies").c_str(), 0755), 0);
  struct Case {
    const char* what;
    std::string args;
    const char* expected;
  };
  // Each message is looked for as a substring: those ending in a line end pin the whole message,
  // the others leave the reason open; the quotes keep the shell from expanding * and ?.
  const Case cases[] = {
      {"missing input", "missing.ies", "missing.ies: error 53: the input file does not exist\n"},
      {"missing folder", "nofolder/x.ies", "nofolder/x.ies: error 76: a folder of the path does not exist\n"},
      {"input is a folder", "folder.ies", "folder.ies: error 70: is a folder\n"},
      {"star in the name", "'l*.ies'", "l*.ies: error 64:"},
      {"question mark in the name", "'l?mp.ies'", "l?mp.ies: error 64:"},
      {"output folder is a file", "-o lamp.ies lamp.ies", "lamp.ies: error 76: is not a folder\n"},
      {"output folder below a file", "-o lamp.ies/maps lamp.ies",
       "lamp.ies/maps: error 76: lamp.ies is not a folder\n"},
  };
  for (const auto& c : cases) {
    const Result r = Shell(dir_, kConvert + " -3 " + c.args);
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.what << ": " << r.out;
  }
  // After every failing case the folder holds only what the test made: no output or temporary
  // file.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"folder.ies", "lamp.ies"}));
}

TEST_F(Faults, ReadOnlyOutputKeepsTheEarlierFile) {
  std::ofstream(dir_ + "/lamp.hdr") << "earlier map";
  ASSERT_EQ(::chmod((dir_ + "/lamp.hdr").c_str(), 0444), 0);
  const Result r = Shell(dir_, kConvert + " -3 lamp.ies");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("lamp.hdr: error 70: is read-only\n"), std::string::npos) << r.out;
  EXPECT_TRUE(ReadFile(dir_ + "/lamp.hdr") == "earlier map");
  // The console: the error screen with 70.
  const Result c = Shell(dir_, kConsole, false, "3\nlamp.ies\n\n\n");
  EXPECT_EQ(c.code, 70);
  EXPECT_NE(c.out.find("Error Number 70"), std::string::npos) << c.out;
  EXPECT_TRUE(ReadFile(dir_ + "/lamp.hdr") == "earlier map");
  // No temporary file is left beside the earlier map.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"lamp.hdr", "lamp.ies"}));
}

TEST_F(Faults, PermissionsForAnOrdinaryUser) {
  if (!Root()) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  // Skips when user 65534 cannot reach the built binaries.
  if (Shell(dir_, kConvert + " --version", true).code != 0)
    GTEST_SKIP() << "the unprivileged user cannot run the programs from this checkout";
  std::ofstream(dir_ + "/secret.ies") << kLamp;
  // Write-only, so the unprivileged user cannot read the input.
  ASSERT_EQ(::chmod((dir_ + "/secret.ies").c_str(), 0200), 0);
  const Result unreadable = Shell(dir_, kConvert + " -3 secret.ies", true);
  EXPECT_NE(unreadable.out.find("secret.ies: error 70: Permission denied"), std::string::npos) << unreadable.out;

  // The folder belongs to root with mode 0755, so user 65534 cannot create files in it, though
  // lamp.hdr itself is writable; the test expects error 70 and the earlier file unchanged.
  ASSERT_EQ(::mkdir((dir_ + "/ro").c_str(), 0755), 0);
  std::ofstream(dir_ + "/ro/lamp.ies") << kLamp;
  std::ofstream(dir_ + "/ro/lamp.hdr") << "earlier";
  ::chmod((dir_ + "/ro/lamp.hdr").c_str(), 0666);
  ::chmod((dir_ + "/ro/lamp.ies").c_str(), 0644);
  const Result folder = Shell(dir_, kConvert + " -3 ro/lamp.ies", true);
  EXPECT_NE(folder.out.find("ro/lamp.hdr: error 70:"), std::string::npos) << folder.out;
  EXPECT_TRUE(ReadFile(dir_ + "/ro/lamp.hdr") == "earlier");
  EXPECT_EQ(Names(dir_ + "/ro"), (std::vector<std::string>{"lamp.hdr", "lamp.ies"}));

  const Result console = Shell(dir_, kConsole, true, "3\nro/lamp.ies\n\n\n");
  EXPECT_NE(console.out.find("Error Number 70"), std::string::npos) << console.out;
  EXPECT_TRUE(ReadFile(dir_ + "/ro/lamp.hdr") == "earlier");
}

TEST_F(Faults, DiskFull) {
  const std::string small = dir_ + "/small";
  ASSERT_EQ(::mkdir(small.c_str(), 0777), 0);
  // Mounting needs privilege; the 300 KiB limit holds the 8-bit map but not the float map.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=300k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs is not allowed here; the unit tests inject ENOSPC instead";
  // Set only after a successful mount, so TearDown never unmounts what was not mounted.
  mounted_ = true;
  std::ofstream(small + "/lamp.ies") << kLamp;
  std::ofstream(small + "/lamp_32.tif") << "earlier float map";
  // The 8-bit map (259479 bytes) fits; the float map (1037091) does not.
  const Result r = Shell(small, kConvert + " -1 -5 lamp.ies");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Created lamp.tif"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lamp_32.tif: error 61: No space left on device"), std::string::npos) << r.out;
  EXPECT_TRUE(ReadFile(small + "/lamp_32.tif") == "earlier float map");
  // The failed float map leaves no partial or temporary file, and the 8-bit map made before it
  // stays.
  EXPECT_EQ(Names(small), (std::vector<std::string>{"lamp.ies", "lamp.tif", "lamp_32.tif"}));

  // The console with option 5 must end with error 61 and leave the same files.
  const Result c = Shell(small, kConsole, false, "5\nlamp.ies\n\n\n");
  EXPECT_EQ(c.code, 61);
  EXPECT_NE(c.out.find("Error Number 61"), std::string::npos) << c.out;
  EXPECT_TRUE(ReadFile(small + "/lamp_32.tif") == "earlier float map");
  EXPECT_EQ(Names(small), (std::vector<std::string>{"lamp.ies", "lamp.tif", "lamp_32.tif"}));
}

TEST_F(Faults, HugeCountsFailWithNineOrSevenNotAKill) {
  std::ofstream(dir_ + "/huge.ies") << "TILT=NONE\n1 1 1 1073741823 1 1 1 0 0 0 1 1 1\n";
  const Result nine = Shell(dir_, kConvert + " -3 huge.ies");
  EXPECT_NE(nine.out.find("huge.ies: error 9:"), std::string::npos) << nine.out;
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit below";
#endif
  // 900 million angles need three lists of 3.6 GB: more than a 1 GB address-space limit allows.
  std::ofstream(dir_ + "/big.ies") << "TILT=NONE\n1 1 1 900000000 1 1 1 0 0 0 1 1 1\n";
  // The ulimit is set inside the shell command, so the 1 GB address-space limit applies only to
  // that shell and the converter.
  const Result seven = Shell(dir_, "ulimit -v 1000000; " + kConvert + " -3 big.ies");
  // Status 1, not -1, means the converter reported the failed allocation and exited instead of
  // being killed.
  EXPECT_EQ(seven.code, 1);
  EXPECT_NE(seven.out.find("big.ies: error 7:"), std::string::npos) << seven.out;
}

}  // namespace
}  // namespace orbicand
