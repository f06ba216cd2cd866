// The Windows platform layer's tables and records (built and run only there).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/files.h"
#include "platform/windows_open_file.h"

namespace orbicand {
namespace {

TEST(WindowsFiles, EverySystemCodeOfTheTable) {
  struct Row {
    int code;
    ErrorNumber number;
  };
  const Row rows[] = {
      {87, 5},
      {8, 7},
      {14, 7},
      {11, 51},
      {12, 51},
      {13, 51},
      {22, 51},
      {24, 51},
      {2, 53},
      {18, 53},
      {6, 57},
      {39, 61},
      {112, 61},
      {38, 62},
      {4, 67},
      {15, 68},
      {20, 68},
      {5, 70},
      {19, 70},
      {32, 70},
      {33, 70},
      {36, 70},
      {21, 71},
      {23, 72},
      {25, 72},
      {26, 72},
      {27, 72},
      {28, 72},
      {29, 72},
      {30, 72},
      {31, 72},
      {34, 72},
      {35, 72},
      {17, 74},
      {3, 76},
      // everything not named
      {1, 75},
      {16, 75},
      {37, 75},
      {40, 75},
      {0, 75},
      {183, 75},
      {1224, 75},
  };
  for (const Row& r : rows) EXPECT_EQ(ErrorForSystemCode(r.code), r.number) << r.code;
}

TEST(WindowsDialog, RequestRecord) {
  OPENFILENAMEA request;
  OpenFileBuffers buffers;
  FillOpenFileRequest(request, buffers, "C:\\lamps");
  // The version-4.00 record: 76 bytes on 32-bit Windows, the same fields with
  // 8-byte pointers on 64-bit.
  EXPECT_EQ(request.lStructSize, sizeof(void*) == 4 ? 76u : 136u);
  EXPECT_EQ(request.lStructSize, offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(void*));
  EXPECT_EQ(request.hwndOwner, nullptr);
  EXPECT_EQ(std::string(request.lpstrFilter, 17), std::string("IES-files\0*.ies\0\0", 17));
  EXPECT_EQ(request.lpstrCustomFilter, nullptr);
  EXPECT_EQ(request.nFilterIndex, 1u);
  EXPECT_STREQ(request.lpstrFile, "*.ies");
  EXPECT_EQ(request.nMaxFile, 256u);
  EXPECT_STREQ(request.lpstrFileTitle, "");
  EXPECT_EQ(request.nMaxFileTitle, 256u);
  EXPECT_STREQ(request.lpstrInitialDir, "C:\\lamps");
  EXPECT_STREQ(request.lpstrTitle, "LUXGLOBE - Open IES file!");
  EXPECT_EQ(request.Flags, 0u);
  EXPECT_STREQ(request.lpstrDefExt, "");
  EXPECT_EQ(request.lpfnHook, nullptr);
  EXPECT_EQ(request.lpTemplateName, nullptr);
  EXPECT_EQ(request.lCustData, 0);
  EXPECT_EQ(sizeof buffers.defaultExtension, 10u);
  // A folder too long for its buffer is cut, ending in a NUL.
  FillOpenFileRequest(request, buffers, std::string(300, 'x'));
  EXPECT_EQ(std::string(request.lpstrInitialDir).size(), 255u);
}

}  // namespace
}  // namespace orbicand
