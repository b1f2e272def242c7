// The render scene of the test title in the host under Wine: the probes the title reads back from
// the locked back buffer, the --dump frames against the scene worked out here pixel by pixel, the
// band count's line for --render-threads 1 and 20, --null-raster, and a --seconds run's count.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "address_map.h"
#include "render_scenes.h"
#include "title_run.h"

namespace {

std::vector<uint32_t> Scene() {
  std::vector<uint32_t> pixels(KW_RENDER_WIDTH * KW_RENDER_HEIGHT, KW_RENDER_BACKGROUND);
  for (const RenderClear& clear : kRenderClears) {
    for (uint32_t r = 0; r < clear.count; r++) {
      const RenderRectangle& box = clear.rectangles[r];
      for (int32_t y = 0; y < KW_RENDER_HEIGHT; y++)
        for (int32_t x = 0; x < KW_RENDER_WIDTH; x++)
          if (x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2) pixels[y * KW_RENDER_WIDTH + x] = clear.colour;
    }
  }
  return pixels;
}

size_t CountLines(const std::string& log, const std::string& pattern) {
  std::regex expression(pattern);
  std::stringstream stream(log);
  std::string line;
  size_t count = 0;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = line.find("] ");
    count += std::regex_match(at == std::string::npos ? line : line.substr(at + 2), expression);
  }
  return count;
}

std::string DumpName(uint32_t frame) {
  char name[32];
  snprintf(name, sizeof name, "frame_%05u.bgra", frame);
  return name;
}

TEST(RenderTitle, TheSceneIsDrawnReadBackAndDumpedOnOneBandOrEight) {
  struct Case {
    const char* threads;
    const char* line;
  };
  const Case cases[] = {
      {"1", "INFO render: software renderer using 1 thread"},
      {"20", "INFO render: software renderer using 8 threads"},
  };
  std::vector<uint32_t> scene = Scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    TitleRunSetup setup;
    setup.xbe = "kerbwick-title-render.xbe";
    setup.arguments = std::string("--dump 1 --render-threads ") + c.threads;
    TitleRun run = RunTitle(std::string("render-") + c.threads, setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
    EXPECT_EQ(CountLines(run.log, c.line), 1u) << run.log;
    EXPECT_EQ(CountLines(run.log, "INFO render: software renderer using .*"), 1u);
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] render: device 1, back buffer 1)"), 1u) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] render: probe \d+,\d+: ok .*)"), KW_RENDER_PROBES) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(.*FAILED.*)"), 0u) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] render: done after 8 frames)"), 1u) << run.log;
    // The render thread writes no hitch line with software (the game thread's own may come on a
    // loaded machine).
    EXPECT_EQ(CountLines(run.log, R"(.*hitch: render thread.*)"), 0u);
    for (uint32_t frame = 0; frame < KW_RENDER_FRAMES; frame++) {
      SCOPED_TRACE(frame);
      EXPECT_EQ(CountLines(run.log, "INFO dump " + DumpName(frame)), 1u);
      std::string bytes = ReadWholeFile(run.folder + "\\" + DumpName(frame));
      ASSERT_EQ(bytes.size(), scene.size() * 4);
      size_t wrong = 0;
      for (size_t i = 0; i < scene.size(); i++) wrong += memcmp(bytes.data() + 4 * i, &scene[i], 4) != 0;
      EXPECT_EQ(wrong, 0u);
    }
  }
}

TEST(RenderTitle, NullRasterDrawsAndShowsNothingButFinishesEveryFrame) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-render.xbe";
  setup.arguments = "--dump 1 --null-raster";
  TitleRun run = RunTitle("render-null", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
  // The lock after the first frame still returns: the hand-over was released.
  EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] render: done after 8 frames)"), 1u) << run.log;
  EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] render: probe \d+,\d+: ok .*)"), 0u) << run.log;
  EXPECT_EQ(CountLines(run.log, "INFO dump .*"), 0u) << run.log;
  EXPECT_FALSE(FileExists(run.folder + "\\" + DumpName(0)));
}

TEST(RenderTitle, ATestRunCountsThePicturesPresented) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-render.xbe";
  setup.arguments = "--seconds 3";
  setup.endWhenParked = false;
  TitleRun run = RunTitle("render-seconds", setup);
  // The software renderer's frames may be dropped while it is still busy with the one before, so
  // at most the title's 8 frames are presented, and the first one always.
  std::smatch found;
  std::regex line(R"(INFO test run finished after 3 seconds: the game presented (\d+) frames\.)");
  uint32_t presented = 0;
  for (const std::string& text : TitleLogLines(run.log)) {
    if (std::regex_match(text, found, line)) presented = (uint32_t)std::stoul(found[1].str());
  }
  EXPECT_GE(presented, 1u) << run.log;
  EXPECT_LE(presented, 8u) << run.log;
}

}  // namespace
