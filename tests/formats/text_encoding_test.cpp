#include "formats/text_encoding.h"

#include <gtest/gtest.h>

namespace orbicand {
namespace {

TEST(TextEncoding, Utf8StaysAndEverythingElseIsWindows1252) {
  struct Case {
    const char* bytes;
    const char* utf8;
  };
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"Synthetic \xc3\x98" "30\xc2\xb0 spot", "Synthetic \xc3\x98" "30\xc2\xb0 spot"},  // UTF-8 Ø30°: kept
      {"Spot 30\xb0", "Spot 30\xc2\xb0"},                                             // Latin-1 degree sign
      {"\x80 \x96 \x93x\x94 \x99", "\xe2\x82\xac \xe2\x80\x93 \xe2\x80\x9cx\xe2\x80\x9d \xe2\x84\xa2"},  // € – “x” ™
      {"\x81\x8d\x8f\x90\x9d", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // undefined: U+FFFD
      {"\xff\xe9", "\xc3\xbf\xc3\xa9"},                                                 // ÿé
      // Not UTF-8, so the whole text is 8-bit: an overlong form, a surrogate,
      // a truncated sequence, a lone continuation byte.
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
      {"\xc3\x98\xc3", "\xc3\x83\xcb\x9c\xc3\x83"},
      {"a\xb0\xc3\x98", "a\xc2\xb0\xc3\x83\xcb\x9c"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToUtf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_TRUE(IsValidUtf8("\xf0\x9f\x92\xa1"));   // U+1F4A1
  EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
}

TEST(TextEncoding, ShowableTextEscapesControls) {
  EXPECT_EQ(ShowableText("a\x1b[2Jb\x7f"), "a\\x1b[2Jb\\x7f");
  EXPECT_EQ(ShowableText("\xc2\x9b" "31m \xc2\xb0"), "\\u009b31m \xc2\xb0");  // a C1 CSI in UTF-8
  EXPECT_EQ(ShowableText("30\xb0\r"), "30\xc2\xb0\\x0d");
}

}  // namespace
}  // namespace orbicand
