// The test title's frames of vertex programs in the host under Wine: the transform, the screen-space
// step, the matrix palette and the same fan through the fixed-function pipeline, one a frame, on the
// game thread alone and on workers, every call keeping the game's convention and no draw refused.
// Their pictures are checked beside Direct3D 9's in tests/graphics/win32/vertex_program_picture_test.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "address_map.h"
#include "title_run.h"

namespace {

size_t CountLines(const std::string& log, const std::string& pattern) {
  std::regex expression(pattern);
  std::stringstream stream(log);
  std::string line;
  size_t count = 0;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    count += std::regex_search(line, expression);
  }
  return count;
}

TEST(VertexProgramTitle, FramesOfProgramsRunOnTheGameThreadAndOnWorkers) {
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    TitleRunSetup setup;
    setup.xbe = "kerbwick-title-programs.xbe";
    setup.arguments = std::string("--vertex-threads ") + threads;
    TitleRun run = RunTitle(std::string("programs-") + threads, setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] programs: set up 19 \(19\)$)"), 1u) << run.log;
    for (int frame = 0; frame < 4; frame++) {
      EXPECT_EQ(CountLines(run.log, "INFO \\[game\\] programs: frame " + std::to_string(frame) + ": 4 calls$"), 1u)
          << run.log;
    }
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] programs: done after 4 frames$)"), 1u) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(d3d: CreateVertexShader #\d+: 2 inputs, vertex shader program)"), 3u);
    // Nothing said of the draws (the start-up's missing pictures aside).
    EXPECT_EQ(CountLines(run.log, "WARN render: (?!save-location sign|the host's font)"), 0u) << run.log;
  }
}

}  // namespace
