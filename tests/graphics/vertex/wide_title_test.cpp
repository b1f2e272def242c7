// The test title's wide frames in the host under Wine: with --test-wide (16:9) and --test-aspect 21:9
// the trace shows where each of its pieces lands (the backdrop snapped to the pixel edges, the HUD
// pieces' classes, the 3D scene as it was, the race's flat piece squeezed about its centre) and the
// frame end's statistics count the kinds; without --test-wide nothing of it is traced or counted.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "address_map.h"
#include "title_run.h"

namespace {

std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::stringstream stream(log);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t level = line.find("] ");
    lines.push_back(level == std::string::npos ? line : line.substr(level + 2));
  }
  return lines;
}

size_t Count(const std::vector<std::string>& lines, const std::string& pattern) {
  std::regex expression(pattern);
  size_t count = 0;
  for (const std::string& line : lines) count += std::regex_match(line, expression);
  return count;
}

TitleRun RunWide(const std::string& name, const std::string& arguments) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-wide.xbe";
  // One processing thread: every draw is processed as it is recorded, before its frame is discarded.
  setup.arguments = "--vertex-threads 1 --trace-wide --dump 1 --dump-frames 2-2 " + arguments;
  return RunTitle(name, setup);
}

TEST(WideTitle, EachPieceOfAWideFrameLandsWhereTheRulesPutIt) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* squeezed;  // the race's flat piece from x 400 to 500, squeezed by (4/3) / factor
  };
  const Case cases[] = {{"wide-16-9", "--test-wide", "412.5 487.5"},
                        {"wide-21-9", "--test-aspect 21:9", "421.4 478.6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleRun run = RunWide(c.name, c.arguments);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
    std::vector<std::string> lines = LogLines(run.log);
    EXPECT_EQ(Count(lines, R"(INFO \[game\] wide: device 1 \(1\))"), 1u) << run.log;
    EXPECT_EQ(Count(lines, R"(INFO \[game\] wide: \d+ frames, 1 calls good)"), 1u) << run.log;
    const std::string tail = R"( sc 0 0 640 480 vp 0 640 persp (\d) z \d nv 4 tex 0x0)";
    const std::string expected[] = {
        "INFO wtrace f2 mode 0 x -0.5 639.5 y -0.5 479.5" + tail,  // the backdrop, snapped
        "INFO wtrace f2 mode 3 x 20.0 120.0 y 20.0 60.0" + tail,
        "INFO wtrace f2 mode 4 x 520.0 620.0 y 20.0 60.0" + tail,
        "INFO wtrace f2 mode 2 x 270.0 370.0 y 420.0 460.0" + tail,
        "INFO wtrace f2 mode 0 x 0.0 640.0 y 280.0 360.0" + tail,  // the 3D scene as projected
        "INFO wtrace f2 mode 0 x " + std::string(c.squeezed) + " y 180.0 210.0" + tail,
        "INFO wtrace f2 mode 4 x 520.0 620.0 y 200.0 240.0" + tail,  // the fly-by's pieces
        "INFO wtrace f2 mode 2 x 270.0 370.0 y 200.0 240.0" + tail,
    };
    for (const std::string& line : expected) EXPECT_EQ(Count(lines, line), 1u) << line << "\n" << run.log;
    EXPECT_EQ(Count(lines, "INFO wtrace .*"), 8u) << "frame 2 only";
    // Each frame's flat draws that the decision is about: the backdrop and the race's piece.
    size_t backdrops = Count(lines, R"(INFO wide: nv 4 x -0.4..639.6 w 1.000..1.000 tex 0x0 -> BACKDROP)");
    size_t pieces = Count(lines, R"(INFO wide: nv 4 x 400.0..500.0 w 2.000..2.000 tex 0x0 -> 3d)");
    EXPECT_GE(backdrops, 3u);
    EXPECT_EQ(pieces, backdrops);
    EXPECT_EQ(Count(lines, "INFO wide: nv .*"), backdrops + pieces);
    // Per frame: two stretched (the backdrop, the scene), two centred (the middle pieces), one
    // squeezed, one hidden (the fly-by's piece at the right).
    std::regex statistics(
        R"(INFO     wide: (\d+) 3D/stretched, (\d+) 4:3-centred \((\d+) flat 3D overlays, (\d+) HUD draws hidden in the intro\))");
    size_t reports = 0;
    for (const std::string& line : lines) {
      std::smatch m;
      if (!std::regex_match(line, m, statistics)) continue;
      reports++;
      unsigned long squeezed = std::stoul(m[3]);
      EXPECT_GT(squeezed, 0u) << line;
      EXPECT_EQ(std::stoul(m[1]), 2 * squeezed) << line;
      EXPECT_EQ(std::stoul(m[2]), 2 * squeezed) << line;
      EXPECT_EQ(std::stoul(m[4]), squeezed) << line;
    }
    // About six seconds of frames: one report, or two when a loaded machine stretches the run.
    EXPECT_GE(reports, 1u) << run.log;
  }
}

TEST(WideTitle, WithoutTestWideNothingIsWidenedTracedOrCounted) {
  TitleRun run = RunWide("wide-off", "");
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
  std::vector<std::string> lines = LogLines(run.log);
  EXPECT_EQ(Count(lines, R"(INFO \[game\] wide: \d+ frames, 1 calls good)"), 1u) << run.log;
  EXPECT_EQ(Count(lines, "INFO wtrace .*"), 0u);
  EXPECT_EQ(Count(lines, "INFO wide: .*"), 0u);
  EXPECT_EQ(Count(lines, "INFO     wide: .*"), 0u) << "the counters are off";
}

}  // namespace
