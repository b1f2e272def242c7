// The test title's frames of draws run in the host under Wine: the pool's line for each
// --vertex-threads, frames of 20,000 draws that the title counts and that none hold up, and the two
// draws the recorder drops with their lines.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(VertexTitle, FramesOfDrawsRunOnEachPoolAndTheDroppedDrawsSaySo) {
  struct Case {
    const char* threads;
    const char* line;
  };
  const Case cases[] = {
      {"1", "INFO render: vertex processing on 0 worker threads (game thread)"},
      {"2", "INFO render: vertex processing on 1 worker thread"},
      {"20", "INFO render: vertex processing on 8 worker threads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    TitleRunSetup setup;
    setup.xbe = "kerbwick-title-draws.xbe";
    setup.arguments = std::string("--vertex-threads ") + c.threads;
    TitleRun run = RunTitle(std::string("draws-") + c.threads, setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << "the frames did not finish";
    std::vector<std::string> lines = TitleLogLines(run.log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.line)), 1) << run.log;
    EXPECT_EQ(Count(lines, "INFO render: vertex processing on .*"), 1u) << "the pool is set up once";
    EXPECT_EQ(Count(lines, R"(INFO \[game\] draws: device 1 \(1\))"), 1u) << run.log;
    for (int frame = 0; frame < 5; frame++) {
      EXPECT_EQ(Count(lines, "INFO \\[game\\] draws: frame " + std::to_string(frame) + ": 20000 draws"), 1u)
          << "frame " << frame;
    }
    EXPECT_EQ(Count(lines, R"(INFO \[game\] draws: line strips: 7 draws)"), 1u);
    // A frame the stand-in frame end discards can take its line strips before a worker does, so fewer
    // may be said; never more than five (the exact count is checked natively).
    EXPECT_LE(Count(lines, "WARN render: primitive type 4 \\(points/lines\\) not drawn yet"), 5u) << run.log;
    EXPECT_EQ(Count(lines, R"(INFO \[game\] draws: shader 4113 never made: 1 draws)"), 1u);
    EXPECT_EQ(Count(lines, "WARN render: unknown vertex shader 1011"), 1u) << run.log;
    EXPECT_EQ(Count(lines, R"(INFO \[game\] draws: shader 1 without a program: 1 draws)"), 1u);
    EXPECT_EQ(Count(lines, "WARN render: programmable vertex shader 1 without a program skipped"), 1u);
    EXPECT_EQ(Count(lines, R"(INFO \[game\] draws: done after 6 frames)"), 1u);
    EXPECT_EQ(Count(lines, R"(WARN render: absurd vertex range .*)"), 0u);
  }
}

}  // namespace
