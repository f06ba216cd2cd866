#include "converter/convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "classic/pass.h"
#include "support/test_support.h"

namespace orbicand {
namespace {

// The options as the menu keys that name them.
std::vector<std::string> MenuKeys(const std::vector<MapOption>& options) {
  std::vector<std::string> keys;
  for (const MapOption o : options) keys.emplace_back(KindOf(o).menuKey);
  return keys;
}

TEST(ConvertArguments, Parsing) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> options;
    std::string dir;
    bool usageError;
  };
  const Case cases[] = {
      {{"a.ies"}, {"1", "2", "3", "4", "5"}, "", false},
      {{"-3", "a.ies"}, {"3"}, "", false},
      {{"--hdr", "--gobo", "a.ies", "b.ies"}, {"1", "3"}, "", false},
      {{"--all", "-5", "a.ies"}, {"1", "2", "3", "4", "5"}, "", false},
      {{"--float", "--output-dir", "out", "a.ies"}, {"5"}, "out", false},
      {{"--map", "cube", "--format", "hdr", "a.ies"}, {}, "", false},  // light maps alone
      {{"--map=cube", "--format=hdr", "-2", "a.ies"}, {"2"}, "", false},
      {{"--output-dir=out", "-4", "a.ies"}, {"4"}, "out", false},
      {{"--", "-3"}, {"1", "2", "3", "4", "5"}, "", false},
      {{"-3"}, {}, "", true},
      {{"--bogus", "a.ies"}, {}, "", true},
      {{"a.ies", "--output-dir"}, {}, "", true},
  };
  for (const auto& c : cases) {
    const ParseResult r = ParseConvertArguments(c.args);
    EXPECT_EQ(!r.error.empty(), c.usageError) << c.args[0];
    if (c.usageError) continue;
    EXPECT_EQ(MenuKeys(r.settings.options), c.options) << c.args[0];
    EXPECT_EQ(r.settings.outputDir, c.dir) << c.args[0];
  }
}

TEST(ConvertArguments, LightMapOptions) {
  if (!FindLightMapFormat("png8")->writable) GTEST_SKIP() << "this build writes Radiance light maps only";
  const ParseResult r = ParseConvertArguments(
      {"--map", "latlong,spot:35.5,profile", "--format=png8", "--frame", "z-up", "--rotate", "-90", "a.ies"});
  ASSERT_EQ(r.error, "");
  const LightMapRequest& s = r.settings.lightMaps;
  ASSERT_EQ(s.projections.size(), 3u);
  EXPECT_EQ(s.projections[1].projection, Projection::kSpot);
  EXPECT_EQ(s.projections[1].spotAngle, 35.5);
  EXPECT_EQ(s.projections[0].spotAngle, 0);  // the field angle, when the file is read
  EXPECT_EQ(s.size, 0);                      // 512, latlong 1024
  EXPECT_EQ(s.format, "png8");
  EXPECT_EQ(ScaleOf(s), ScaleMode::kPeak);  // what a PNG can hold
  EXPECT_EQ(s.frame, Frame::kZUp);
  EXPECT_EQ(s.rotation, -90);
  EXPECT_EQ(ScaleOf(ParseConvertArguments({"--map", "cube", "a.ies"}).settings.lightMaps), ScaleMode::kCandela);
  EXPECT_NE(ParseConvertArguments({"--json", "a.ies"}).error, "");
  EXPECT_EQ(ParseConvertArguments({"--json", "--map", "cube", "a.ies"}).error, "");
}

// The table of light map formats: a format by its name and by the extension
// of a path (any case, with or without the dot; the first format of that
// extension), and --help naming exactly the formats this build cannot write.
TEST(LightMapFormats, ByNameAndExtension) {
  for (const LightMapFormat& f : LightMapFormats()) EXPECT_EQ(FindLightMapFormat(f.name), &f) << f.name;
  EXPECT_EQ(FindLightMapFormat("jpg"), nullptr);
  const std::pair<std::string_view, const char*> cases[] = {
      {".exr", "exr"}, {"EXR", "exr"}, {".png", "png"}, {".Hdr", "hdr"}, {".tif", "tif"}, {".TIFF", "tif"},
      {".jpg", nullptr}, {".", nullptr}, {"", nullptr}};
  for (const auto& [extension, name] : cases) {
    const LightMapFormat* f = LightMapFormatOfExtension(extension);
    EXPECT_EQ(f ? f->name : "none", name ? name : "none") << extension;
  }
  EXPECT_EQ(&DefaultLightMapFormat(), FindLightMapFormat("exr"));
  const std::string help = LightMapHelp();
  for (const LightMapFormat& f : LightMapFormats()) {
    const bool named = help.find("cannot write:") != std::string::npos &&
                       help.find(std::string(f.name), help.find("cannot write:")) != std::string::npos;
    EXPECT_EQ(named, !f.writable) << f.name;
  }
}

// The default sizes, and what a written map's report says, from a small file.
TEST(ConvertLightMaps, DefaultSizesAndReport) {
  if (!DefaultLightMapFormat().writable) GTEST_SKIP() << "this build writes Radiance light maps only";
  TempFolder folder;
  const std::string input = folder.Path("lamp.IES");
  WriteFile(input, "IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n0 90 180\n0\n100 50 0\n");
  std::vector<std::string> out, err;
  ConvertIo io;
  io.out = [&](const std::string& line) { out.push_back(line); };
  io.err = [&](const std::string& line) { err.push_back(line); };
  ASSERT_EQ(RunConvert({"--json", "--map", "latlong,cube", input}, io), 0) << (err.empty() ? "" : err[0]);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[0].find("\"map\":\"" + folder.Path("lamp_latlong.exr") + "\""), std::string::npos) << out[0];
  EXPECT_NE(out[0].find("\"width\":1024,\"height\":512"), std::string::npos) << out[0];
  EXPECT_NE(out[1].find("\"width\":512,\"height\":3072"), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("\"scale\":\"candela\",\"candelaPerUnit\":1,"), std::string::npos) << out[1];
}

// A floodlight of 90000 cd (900 cd times 100) is more than a half float
// holds (65504). Without --format its map is written in 32-bit float, the
// same file --format exr32 writes, and the converter says so on stderr and in
// the map's --json line; --format exr still refuses it, writing nothing.
TEST(ConvertLightMaps, BrightLightWithoutFormatIsWrittenInFloat) {
  if (!DefaultLightMapFormat().writable) GTEST_SKIP() << "this build writes Radiance light maps only";
  TempFolder folder;
  const std::string input = folder.Path("flood.ies");
  WriteFile(input, "IESNA:LM-63-2002\nTILT=NONE\n1 -1 100 3 1 1 2 0 0 0\n1 1 10\n0 30 90\n0\n900 900 0\n");
  const std::string map = folder.Path("flood_latlong.exr");
  const std::string why = "the brightest pixel (90000) is more than the default exr holds (65504)";
  struct Case {
    std::vector<std::string> format;  // the --format option, if any
    int code;
    std::string json;  // the fields the map's --json line ends with ("": none of them)
    std::vector<std::string> err;
  };
  const Case cases[] = {
      {{}, 0, "\"format\":\"exr32\",\"note\":\"" + why + "\"}",
       {"orbicand-convert: " + map + ": written as exr32: " + why}},
      {{"--format", "exr32"}, 0, "", {}},
      {{"--format", "exr"},
       1,
       "",
       {"orbicand-convert: " + input +
        ": the brightest pixel (90000) is more than --format exr holds (65504): use --format exr32 or another "
        "--scale"}},
  };
  std::string written[2];  // the file without --format, and with exr32
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    std::filesystem::remove(map);
    std::vector<std::string> args = {"--json", "--map", "latlong", "--size", "16", input};
    args.insert(args.begin(), c.format.begin(), c.format.end());
    std::vector<std::string> out, err;
    ConvertIo io;
    io.out = [&](const std::string& line) { out.push_back(line); };
    io.err = [&](const std::string& line) { err.push_back(line); };
    EXPECT_EQ(RunConvert(args, io), c.code) << k;
    EXPECT_EQ(err, c.err) << k;
    if (c.code != 0) {
      EXPECT_TRUE(out.empty()) << k;
      EXPECT_FALSE(std::filesystem::exists(map)) << k;
      continue;
    }
    ASSERT_EQ(out.size(), 1u) << k;
    EXPECT_EQ(out[0].find("\"format\"") != std::string::npos, !c.json.empty()) << out[0];
    EXPECT_TRUE(out[0].ends_with(c.json)) << out[0];
    written[k] = ReadFile(map);
  }
  EXPECT_FALSE(written[0].empty());
  EXPECT_EQ(written[0], written[1]);
}

TEST(ConvertArguments, OutputNames) {
  struct Case {
    const char* input;
    const char* ending;
    const char* dir;
    std::string output;
  };
  // A folder and a name are joined by the platform's separator.
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const Case cases[] = {
      {"lamp.ies", ".tif", "", "lamp.tif"},
      {"dir/LAMP.IES", "_CA.hdr", "", "dir/LAMP_CA.hdr"},
      {"dir/lamp.Ies", "_32.tif", "", "dir/lamp_32.tif"},
      {"dir/lamp", ".hdr", "", "dir/lamp.hdr"},
      {"a.txt", ".hdr", "", "a.txt.hdr"},
      {"dir/lamp.ies", ".tif", "out", "out" + separator + "lamp.tif"},
      {"lamp.ies", ".tif", "out/", "out/lamp.tif"},
#ifdef _WIN32
      {"C:\\lamps\\a.ies", ".tif", "out", "out\\a.tif"},
      {"C:\\lamps\\a.ies", ".hdr", "D:\\maps\\", "D:\\maps\\a.hdr"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertOutputName(c.input, c.ending, c.dir), c.output) << c.input;
}

TEST(ConvertRun, WritesWhatThePassBuildsAndReportsFailuresInOrder) {
  const TempFolder folder("orbicand-convert");
  const std::string dir = folder.Name();
  const std::string lamp = "TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n0 45 90\n0\n100 50 10\n";
  std::ofstream(dir + "/a.ies") << lamp;
  std::ofstream(dir + "/bad.ies") << "TILT=NONE\n1 1 1 -3 1 1 1 0 0 0 1 1 1\n";
  std::ofstream(dir + "/c.IES") << lamp;

  std::vector<std::string> out, err;
  ConvertIo io;
  io.out = [&](const std::string& l) { out.push_back(l); };
  io.err = [&](const std::string& l) { err.push_back(l); };
  const LocalDateTime now{2026, 1, 2, 3, 4, 5};
  io.clock = [&] { return now; };
  io.availableMemory = [] { return kPlenty; };
  io.threads = 2;
  const int code =
      RunConvert({"-3", "--gobo", dir + "/a.ies", dir + "/missing.ies", dir + "/bad.ies", dir + "/c.IES"}, io);
  EXPECT_EQ(code, 1);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "Created " + dir + "/a.tif as 8-bit greyscale Gobo/Mask.");
  EXPECT_EQ(out[1], "Created " + dir + "/a.hdr as 96-bit HDRI.");
  EXPECT_EQ(out[3], "Created " + dir + "/c.hdr as 96-bit HDRI.");
  ASSERT_EQ(err.size(), 2u);
  EXPECT_EQ(err[0], "orbicand-convert: " + dir + "/missing.ies: error 53: the input file does not exist");
  EXPECT_NE(err[1].find("bad.ies: error 9:"), std::string::npos);

  std::ostringstream bytes;
  {
    std::ifstream in(dir + "/a.hdr", std::ios::binary);  // closed before the folder is removed
    bytes << in.rdbuf();
  }
  const PassImages images = ComputePass(lamp, "3", now, kPlenty);
  EXPECT_EQ(bytes.str(), images.hdrHeader + images.hdrScanlines);

  EXPECT_EQ(RunConvert({"--bogus"}, io), 2);
  EXPECT_EQ(RunConvert({"--help"}, io), 0);
  // A control byte in a name is shown escaped.
  err.clear();
  RunConvert({dir + "/\x1b[2Jx.ies"}, io);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_NE(err[0].find("\\x1b[2Jx.ies"), std::string::npos);
  EXPECT_EQ(err[0].find('\x1b'), std::string::npos);
}

TEST(ConvertRun, FilesConvertedAtOnceShareTheMemory) {
  // Two million vertical angles: a full-sphere pass holds about 34 MB.
  const TempFolder folder("orbicand-convert");
  const std::string lamp = "TILT=NONE\n1 1 1 2000000 3 1 1 0 0 0 1 1 1 0 90 180\n";
  WriteFile(folder.Path("a.ies"), lamp);
  WriteFile(folder.Path("b.ies"), lamp);
  std::vector<std::string> err;
  ConvertIo io;
  io.out = [](const std::string&) {};
  io.err = [&](const std::string& l) { err.push_back(l); };
  io.availableMemory = [] { return std::uint64_t{48} << 20; };
  io.threads = 2;
  // Alone, a file fits; two at once each get half and fail with 7 rather
  // than exhaust the memory together.
  EXPECT_EQ(RunConvert({"--all-planes", "-5", folder.Path("a.ies")}, io), 0);
  EXPECT_EQ(RunConvert({"--all-planes", "-5", folder.Path("a.ies"), folder.Path("b.ies")}, io), 1);
  ASSERT_EQ(err.size(), 2u);
  for (const std::string& line : err) EXPECT_NE(line.find(": error 7:"), std::string::npos) << line;
}

}  // namespace
}  // namespace orbicand
