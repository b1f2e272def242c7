// The frame end as the test title reaches it through Swap's redirect row, in the host under Wine:
// the frames --dump writes within --dump-frames, the test stall's gap in the title's own frame times,
// and the title screen's edition label where a font of the test's own puts it.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "address_map.h"
#include "title_run.h"

namespace {

size_t Count(const std::vector<std::string>& lines, const std::string& pattern) {
  std::regex expression(pattern);
  size_t count = 0;
  for (const std::string& line : lines) count += std::regex_match(line, expression);
  return count;
}

TitleRun RunFrames(const std::string& name, const std::string& settings, const std::string& arguments,
                   bool readRecords) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-frames-timed.xbe";
  setup.arguments = arguments;
  setup.files["Kerbwick.ini"] = settings;
  if (readRecords) setup.reads.push_back({KW_FRAMES_RECORDS, 4 * (1 + KW_FRAMES_RECORD_COUNT)});
  TitleRun run = RunTitle(name, setup);
  ExpectFramesEndedWell(run);
  return run;
}

TEST(FrameEndTitle, DumpFramesWritesExactlyItsWindowByTens) {
  TitleRun run =
      RunFrames("frame-end-dump", "fps_limit = 60\r\n", "--unlimited --dump 10 --dump-frames 100-200", false);
  std::vector<std::string> lines = TitleLogLines(run.log);
  std::set<unsigned> dumped;
  std::regex dumpLine(R"(INFO dump frame_(\d{5})\.bgra)");
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_match(line, match, dumpLine)) dumped.insert(std::stoul(match[1]));
  }
  std::set<unsigned> expected;
  for (unsigned frame = 100; frame <= 200; frame += 10) expected.insert(frame);
  EXPECT_EQ(dumped, expected) << run.log;
  for (unsigned frame : expected) {
    char name[32];
    snprintf(name, sizeof name, "\\frame_%05u.bgra", frame);
    EXPECT_EQ(ReadWholeFile(run.folder + name).size(), 640u * 480u * 4u) << name;
  }
  // Many more frames ran than were dumped.
  std::smatch done;
  std::string all = run.log;
  ASSERT_TRUE(std::regex_search(all, done, std::regex(R"(frames: done after (\d+) timed frames)")));
  EXPECT_GT(std::stoul(done[1]), 300u);
}

TEST(FrameEndTitle, TheTestStallStopsTheGameThreadOnceFor2Seconds) {
  TitleRun run = RunFrames("frame-end-stall", "fps_limit = 60\r\n", "--test-stall 3", true);
  std::vector<std::string> lines = TitleLogLines(run.log);
  EXPECT_EQ(Count(lines, "INFO test: the game thread stops for 2 s"), 1u) << run.log;
  ASSERT_EQ(run.memory.count(KW_FRAMES_RECORDS), 1u);
  const std::string& bytes = run.memory[KW_FRAMES_RECORDS];
  uint32_t records[1 + KW_FRAMES_RECORD_COUNT];
  memcpy(records, bytes.data(), sizeof(records));
  uint32_t count = records[0];
  ASSERT_GE(count, 10u);
  ASSERT_LE(count, (uint32_t)KW_FRAMES_RECORD_COUNT);
  // The game's clock shows a host stall as one slow frame (at least 66.7 ms, by the kernel's
  // stall rule), so the title's frame times hold a gap of that much at least...
  uint32_t largest = 0;
  for (uint32_t i = 2; i <= count; i++) largest = std::max(largest, records[i] - records[i - 1]);
  EXPECT_GE(largest, 666666u) << "frames " << count;
  // ...while the log, on the host's own clock, shows the whole 2 s after the stall's line.
  std::smatch stamps;
  ASSERT_TRUE(std::regex_search(run.log,
                                stamps,
                                std::regex(R"(\[ *(\d+)\.(\d{3})\] INFO test: the game thread stops for 2 s\r?\n)"
                                           R"(\[ *(\d+)\.(\d{3})\])")))
      << run.log;
  unsigned before = std::stoul(stamps[1]) * 1000 + std::stoul(stamps[2]);
  unsigned after = std::stoul(stamps[3]) * 1000 + std::stoul(stamps[4]);
  EXPECT_GE(after - before, 2000u);
}

// A TGA of one colour, 32 bits, rows from the top.
std::string Tga(uint32_t width, uint32_t height, uint32_t argb) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = (char)(width & 0xFF), bytes[13] = (char)(width >> 8);
  bytes[14] = (char)(height & 0xFF), bytes[15] = (char)(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;
  for (uint32_t i = 0; i < width * height; i++) bytes.append((const char*)&argb, 4);
  return bytes;
}

TEST(FrameEndTitle, TheTitleScreenShowsTheEditionLabelWhereTheFontPutsIt) {
  // Every glyph 4 columns of white in a 4 x 12 atlas, moving the pen by 5.
  std::string font = "height 12\n";
  for (int code = 32; code < 127; code++) font += std::to_string(code) + " 0 4 5\n";
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-title-screen.xbe";
  setup.arguments = "--dump 1 --dump-frames 20-20";
  setup.files["Kerbwick.ini"] = "fps_limit = 60\r\n";
  setup.files["prompts\\controls\\font.txt"] = font;
  for (const char* atlas : {"font_w", "font_y", "font_d"}) {
    setup.files[std::string("prompts\\controls\\") + atlas + "_hi.tga"] = Tga(4, 12, 0xFFFFFFFF);
  }
  TitleRun run = RunTitle("frame-end-title-screen", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.failedCount, 0u) << run.log;
  std::vector<std::string> lines = TitleLogLines(run.log);
  EXPECT_EQ(Count(lines, R"(INFO \[game\] title screen: 105 frames, 1 calls good)"), 1u) << run.log;
  EXPECT_EQ(Count(lines, "INFO title screen on"), 1u) << run.log;
  EXPECT_EQ(Count(lines, "INFO title screen off"), 1u);
  EXPECT_EQ(Count(lines, "WARN render: the host's font.*"), 0u);

  std::string dump = ReadWholeFile(run.folder + "\\frame_00020.bgra");
  ASSERT_EQ(dump.size(), 640u * 480u * 4u) << run.log;
  auto pixel = [&](uint32_t x, uint32_t y) {
    uint32_t value;
    memcpy(&value, dump.data() + 4 * (y * 640 + x), 4);
    return value & 0xFFFFFF;
  };
  const uint32_t background = KW_TITLE_SCREEN_BACKGROUND & 0xFFFFFF;
  // "Orlavine Edition": 16 glyphs of 5 make an 80 x 12 line, shown 4 times smaller at 0.95: 19 x 2.85
  // centred on (320, 352), from x 310.5 to 329.5 and y 350.6 to 353.4.
  size_t lit = 0;
  for (uint32_t x = 312; x <= 328; x++) lit += ((pixel(x, 352) >> 16) & 0xFF) > 0x60;
  EXPECT_EQ(lit, 17u) << "the label's middle row";
  struct Outside {
    uint32_t x, y;
  } outside[] = {{308, 352}, {332, 352}, {320, 348}, {320, 355}, {100, 352}, {540, 352}};
  for (const Outside& o : outside) {
    EXPECT_EQ(pixel(o.x, o.y), background) << o.x << "," << o.y;
  }
}

}  // namespace
