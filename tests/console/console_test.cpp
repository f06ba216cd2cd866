/*
 * Checks the console's text helpers: centring in 80 columns, taking the first field of a typed
 * line, the menu option test, output base names and the name rule, and the closing box text.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/driver.h"

namespace orbicand {
namespace {

TEST(Console, CentreText) {
  struct Case {
    std::string text;
    std::size_t left;
  };
  // Text is padded to 80 columns with the odd blank going to the right: 7 letters leave 73, so 36
  // come before and 37 after.
  const Case cases[] = {{"unknown", 36}, {std::string(78, '='), 1}, {"", 40}, {"ab", 39}, {std::string(80, 'x'), 0}};
  for (const auto& c : cases) {
    const std::string r = CentreText(c.text);
    ASSERT_EQ(r.size(), 80u) << c.text;
    EXPECT_EQ(r.find_first_not_of(' '), c.text.empty() ? std::string::npos : c.left) << c.text;
    EXPECT_EQ(r.substr(c.left, c.text.size()), c.text);
  }
  EXPECT_EQ(CentreText("unknown"), std::string(36, ' ') + "unknown" + std::string(37, ' '));
  // Text longer than 80 comes back unchanged.
  EXPECT_EQ(CentreText(std::string(81, 'x')), std::string(81, 'x'));
}

TEST(Console, FirstField) {
  struct Case {
    const char* line;
    const char* option;
  };
  // Surrounding blanks are dropped, a comma ends the field, quotes are removed even when left
  // unclosed, and an empty field reads as 0.
  const Case cases[] = {
      {"3", "3"},       {"  4  ", "4"}, {"1,5", "1"},      {"\"5\"", "5"}, {"", "0"},    {"    ", "0"},     {",2", "0"},
      {"\"4 5", "4 5"}, {"\"\"", "0"},  {" \"2\" x", "2"}, {"4 5", "4 5"}, {"10", "10"}, {"a b ,c", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstField(c.line), c.option) << c.line;
}

TEST(Driver, OptionTestsAndNames) {
  struct Case {
    const char* option;
    bool outOfRange;
  };
  // Besides 1 to 5, the options 10, 12 and "4 5" also pass; a trailing blank, 0, 6, letters and a
  // sign fail.
  const Case cases[] = {{"1", false}, {"5", false}, {"10", false}, {"4 5", false}, {"12", false}, {"0", true},
                        {"6", true},  {"a", true},  {"-1", true},  {"0x", true},   {"5 ", true},  {"\xe9", true}};
  for (const auto& c : cases) EXPECT_EQ(OptionOutOfRange(c.option), c.outOfRange) << c.option;
  // Only an extension in the last path part is removed.
  EXPECT_EQ(BaseName("/a/spot.ies"), "/a/spot");
  EXPECT_EQ(BaseName("x.txt"), "x");
  // Never into the folder, never an empty name: the ending goes after the whole path.
  EXPECT_EQ(BaseName("/a/lamp"), "/a/lamp");
  EXPECT_EQ(BaseName("/tmp/lamps/ab"), "/tmp/lamps/ab");
  EXPECT_EQ(BaseName("abc"), "abc");
  EXPECT_EQ(BaseName("lamp"), "lamp");
  EXPECT_EQ(BaseName("/a/b.ies/"), "/a/b.ies/");
  EXPECT_TRUE(BreaksNameRule("*.ies"));
  EXPECT_TRUE(BreaksNameRule(""));
  EXPECT_TRUE(BreaksNameRule("a?b"));
  EXPECT_FALSE(BreaksNameRule("/x/lamp.ies"));
}

TEST(Console, ClosingBox) {
  const std::string text = ClosingBoxText(107);
  EXPECT_EQ(text.rfind("LUXGLOBE Version  107", 0), 0u);
  EXPECT_LE(text.size(), 254u);
  // Five lines, no line end after the last, an empty fourth... third line.
  std::size_t lines = 1;
  // Each CRLF adds one line to the count.
  for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 5u);
  EXPECT_NE(text.find("\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");
  // A long caption is cut to 79 characters, while the title fits unchanged.
  EXPECT_EQ(ClosingBoxCaption(std::string(100, 'c')).size(), 79u);
  EXPECT_EQ(ClosingBoxCaption(kTitle), kTitle);
}

}  // namespace
}  // namespace orbicand
