// The frame end as the test title reaches it in the host under Wine: the logo skip by setting, the
// game's words it writes, --debug-frame's call report, the textures prepared when a round begins,
// and the statistics lines of a run paced at 30 frames a second.
#include <gtest/gtest.h>

#include <string.h>

#include <regex>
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

// The lines that follow the first line matching pattern (that line first), or none.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& pattern, size_t count) {
  std::regex expression(pattern);
  for (size_t i = 0; i < lines.size(); i++) {
    if (std::regex_match(lines[i], expression)) {
      return std::vector<std::string>(lines.begin() + i, lines.begin() + std::min(lines.size(), i + count));
    }
  }
  return {};
}

TitleRun RunFrames(const std::string& name, const std::string& xbe, const std::string& settings,
                   const std::string& arguments = "") {
  TitleRunSetup setup;
  setup.xbe = xbe;
  setup.arguments = arguments;
  setup.files["Kerbwick.ini"] = settings;
  TitleRun run = RunTitle(name, setup);
  ExpectFramesEndedWell(run);
  return run;
}

TEST(FramePacingTitle, TheLogosSettingPushesTheLogoTimer) {
  struct Case {
    const char* setting;
    const char* first;
    const char* second;
    size_t skippedLines;
  };
  const Case cases[] = {
      {"skip", "1de2", "1e00", 1},
      {"none", "1f40", "1f40", 1},
      {"original", "100", "1e00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    TitleRun run = RunFrames(std::string("frames-logos-") + c.setting,
                             "kerbwick-title-frames.xbe",
                             std::string("logos = ") + c.setting + "\r\nfps_limit = 0\r\n");
    std::vector<std::string> lines = TitleLogLines(run.log);
    EXPECT_EQ(Count(lines, std::string(R"(INFO \[game\] frames: logo timer )") + c.first + " after frame 0"), 1u)
        << run.log;
    EXPECT_EQ(Count(lines, std::string(R"(INFO \[game\] frames: logo timer )") + c.second + " after frame 1"), 1u);
    EXPECT_EQ(Count(lines, "INFO start-up logos skipped"), c.skippedLines);
  }
}

TEST(FramePacingTitle, TheGameWordsTheFrameEndWrites) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* words;
    const char* set32Word;
    size_t set32Lines;
  };
  const Case cases[] = {
      {"plain", "", "words 0 0", "11111111", 0},
      {"poked", "--poke 2FBB3A:7 --set32 207A10:4660@0 --memdump 0", "words 12345678 7", "1234", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleRun run =
        RunFrames(std::string("frames-words-") + c.name, "kerbwick-title-frames.xbe", "fps_limit = 0\r\n", c.arguments);
    std::vector<std::string> lines = TitleLogLines(run.log);
    EXPECT_EQ(Count(lines, std::string(R"(INFO \[game\] frames: )") + c.words), 1u) << run.log;
    EXPECT_EQ(Count(lines, std::string(R"(INFO \[game\] frames: the set32 word )") + c.set32Word), 1u);
    EXPECT_EQ(Count(lines, "INFO set32: 00207a10 = 4660"), c.set32Lines);
    if (c.set32Lines == 0) continue;
    // The memory dump of the first frame end: the game's memory from 0x1E0000, the logos' state in it.
    EXPECT_EQ(Count(lines, "INFO memdump memdump_0.bin"), 1u);
    std::string dump = ReadWholeFile(run.folder + "\\memdump_0.bin");
    ASSERT_EQ(dump.size(), 0x130000u);
    uint32_t state = 0;
    memcpy(&state, dump.data() + (KW_GAME_STATE_WORD - 0x1E0000), 4);
    EXPECT_EQ(state, 0x2000u);
  }
}

TEST(FramePacingTitle, TheDebugFrameAndTheNextReportTheirCalls) {
  TitleRun run = RunFrames("frames-debug", "kerbwick-title-frames.xbe", "fps_limit = 0\r\n", "--debug-frame 4");
  std::vector<std::string> lines = TitleLogLines(run.log);
  // Frame n sets its vertex shader n - 2 times; its Swap counts too.
  EXPECT_EQ(From(lines, R"(INFO d3d calls during frame 4:)", 3),
            (std::vector<std::string>{"INFO d3d calls during frame 4:", "INFO     15d780 x2", "INFO     1652f0 x1"}))
      << run.log;
  EXPECT_EQ(From(lines, R"(INFO d3d calls during frame 5:)", 3),
            (std::vector<std::string>{"INFO d3d calls during frame 5:", "INFO     15d780 x3", "INFO     1652f0 x1"}));
  EXPECT_EQ(Count(lines, R"(INFO d3d calls during frame \d+:)"), 2u);
}

TEST(FramePacingTitle, EnteringARoundPreparesTheLoadedTextures) {
  TitleRun run = RunFrames("frames-textures", "kerbwick-title-frames.xbe", "fps_limit = 0\r\n");
  std::vector<std::string> lines = TitleLogLines(run.log);
  EXPECT_EQ(Count(lines, R"(INFO render: prepared 3 textures \(0\.0 MB\) after loading, \d+\.\d ms)"), 1u) << run.log;
}

TEST(FramePacingTitle, StatisticsOfARunAtThirtyFramesASecond) {
  TitleRun run = RunFrames("frames-statistics", "kerbwick-title-frames-timed.xbe", "fps_limit = 30\r\n");
  std::vector<std::string> lines = TitleLogLines(run.log);
  std::vector<std::string> report = From(lines, R"(INFO d3d: \d+ frames presented .*)", 6);
  ASSERT_EQ(report.size(), 6u) << run.log;
  std::smatch match;
  ASSERT_TRUE(std::regex_match(report[0],
                               match,
                               std::regex(R"(INFO d3d: (\d+) frames presented \((\d+) drawn, (\d+) skipped\), )"
                                          R"(drawing \d+\.\d\d ms/list)")))
      << report[0];
  // Five seconds at 30 frames a second, less what a loaded machine loses; the limiter allows no more.
  unsigned frames = std::stoul(match[1]);
  EXPECT_LE(frames, 160u) << report[0];
  EXPECT_GE(frames, 100u) << report[0];
  EXPECT_TRUE(std::regex_match(report[1],
                               std::regex(R"(INFO     render thread per list: \d+\.\d\d ms finishing )"
                                          R"(vertex jobs, \d+\.\d\d ms drawing, \d+\.\d\d ms presenting )"
                                          R"(\(includes vsync waits\))")))
      << report[1];
  std::smatch perFrame;
  ASSERT_TRUE(std::regex_match(report[2],
                               perFrame,
                               std::regex(R"(INFO     per frame: game thread (\d+\.\d\d) ms \(of which recording )"
                                          R"(draws \d+\.\d\d\), swap\+wait (\d+\.\d\d) ms; vertex jobs \d+\.\d\d ms; )"
                                          R"(\d+ draws, \d+ verts \(\d+ shader\), \d+ tris, \d+\.\d texture decodes)")))
      << report[2];
  // A frame is 33.3 ms, nearly all of it the limiter's wait.
  EXPECT_GT(std::stod(perFrame[2]), std::stod(perFrame[1])) << report[2];
  EXPECT_TRUE(
      std::regex_match(report[3], std::regex(R"(INFO     memory: .*; processor speed \d+% of the fastest seen)")))
      << report[3];
  // A stall of the game clock, which a loaded machine may show, comes before the sleeps.
  const std::string& sleeps = report[4].find("game clock") != std::string::npos ? report[5] : report[4];
  EXPECT_TRUE(std::regex_match(sleeps,
                               std::regex(R"(INFO     sleeps: \d+ yield, \d+ <1ms, \d+ 1-10ms, \d+ >=10ms; )"
                                          R"(timed waits: \d+ infinite, \d+ <1ms, \d+ 1-10ms, \d+ >=10ms)")))
      << sleeps;
  EXPECT_EQ(Count(lines, R"(INFO \[game\] frames: done after \d+ timed frames, 0 bad swaps)"), 1u);
}

}  // namespace
