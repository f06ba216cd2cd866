/*
 * Checks the file layer against a real temporary folder: loading reports error numbers by cause,
 * and replacing a file either writes exactly the new bytes or leaves the earlier file untouched
 * with no stray entries. The Folder fixture lends each test a fresh folder plus helpers to write,
 * read and list it. InjectWriteFailure forces later writes to fail with a chosen system code, and
 * the last test pins how system codes turn into error numbers.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

class Folder : public ::testing::Test {
 protected:
  // Zero turns injection off; clearing it here keeps a test that stops midway from making later
  // tests fail their writes.
  void TearDown() override { InjectWriteFailure(0); }
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  void Put(const std::string& name, const std::string& bytes) const { WriteFile(Path(name), bytes); }
  std::string Get(const std::string& name) const { return ReadFile(Path(name)); }
  // Every entry except . and .., sorted, so a test can check that no temporary file is left beside
  // the target.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder folder_{"orbicand-files"};
  std::string dir_ = folder_.Name();
};

TEST_F(Folder, LoadErrorsByCause) {
  std::string text;
  EXPECT_EQ(LoadWholeFile(Path("missing.ies"), text), 53);
  EXPECT_EQ(LoadWholeFile(Path("nofolder/x.ies"), text), 76);
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
  EXPECT_EQ(LoadWholeFile(Path("sub"), text), 70);
  // A NUL byte and a CR LF pair, built with an explicit length of 5, show that loading keeps raw
  // bytes and does not convert line ends.
  Put("lamp.ies", std::string("a\0b\r\n", 5));
  EXPECT_EQ(LoadWholeFile(Path("lamp.ies"), text), 0);
  EXPECT_EQ(text, std::string("a\0b\r\n", 5));
}

TEST_F(Folder, ReplaceWritesExactlyTheNewImage) {
  // The old content is far longer than the new, so any leftover tail would show in the read-back.
  Put("map.tif", std::string(5000, 'o'));
  ASSERT_EQ(ReplaceFileContent(Path("map.tif"), "head", "pixels"), 0);
  EXPECT_EQ(Get("map.tif"), "headpixels");
  EXPECT_EQ(Names(), std::vector<std::string>{"map.tif"});
  EXPECT_EQ(ReplaceFileContent(Path("new.hdr"), "", "x"), 0);
  EXPECT_EQ(Get("new.hdr"), "x");
}

TEST_F(Folder, FailuresLeaveTheEarlierFileAndNoTemporary) {
  Put("map.tif", "earlier");
  struct Case {
    int injected;
    ErrorNumber expected;
  };
  // Disk full and quota exceeded share 61; each failure must leave both the content and the folder
  // listing as they were.
  const Case cases[] = {{ENOSPC, 61}, {EDQUOT, 61}, {EIO, 72}, {EACCES, 70}, {ENAMETOOLONG, 75}};
  for (const auto& c : cases) {
    InjectWriteFailure(c.injected);
    EXPECT_EQ(ReplaceFileContent(Path("map.tif"), "new", "data"), c.expected) << c.injected;
    EXPECT_EQ(Get("map.tif"), "earlier");
    EXPECT_EQ(Names(), std::vector<std::string>{"map.tif"});
  }
  InjectWriteFailure(0);
  EXPECT_EQ(ReplaceFileContent(Path("nofolder/map.tif"), "a", "b"), 76);
  // A read-only target fails with 70 without the injection, and its content survives.
  ASSERT_EQ(::chmod(Path("map.tif").c_str(), 0444), 0);
  EXPECT_EQ(ReplaceFileContent(Path("map.tif"), "a", "b"), 70);
  EXPECT_EQ(Get("map.tif"), "earlier");
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
  EXPECT_EQ(ReplaceFileContent(Path("sub"), "a", "b"), 70);
}

TEST(ErrorMapping, SystemCodes) {
  struct Case {
    int code;
    ErrorNumber number;
  };
  // Several codes share a number, for example EMFILE and ENFILE give 67 and EACCES, EPERM and
  // EROFS give 70; an unlisted code such as 0 gives 75, as ELOOP does.
  const Case cases[] = {{EINVAL, 5},  {ENOMEM, 7},   {EBADF, 57},  {ENOSPC, 61}, {EMFILE, 67},
                        {ENFILE, 67}, {EACCES, 70},  {EPERM, 70},  {EROFS, 70},  {EIO, 72},
                        {EXDEV, 74},  {ENOTDIR, 76}, {ENOENT, 53}, {ELOOP, 75},  {0, 75}};
  for (const auto& c : cases) EXPECT_EQ(ErrorForSystemCode(c.code), c.number) << c.code;
}

}  // namespace
}  // namespace orbicand
