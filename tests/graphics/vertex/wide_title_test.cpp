// The test title's wide frames in the host under Wine: with --test-wide (16:9) and --test-aspect 21:9
// the trace shows where each of its pieces lands (the backdrop snapped to the pixel edges, the HUD
// pieces' classes, the 3D scene as it was, the race's flat piece squeezed about its centre) and the
// frame end's statistics count the kinds; without --test-wide nothing of it is traced or counted.
// The --dump frames show the pieces where the classes put them once the rasterizer places them
// (--test-placement), worked out here from the rules; without the widening a frame with no HUD-drop
// draw is drawn exactly as the game drew it.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <regex>
#include <string>
#include <vector>

#include "address_map.h"
#include "title_run.h"
#include "wide_scene.h"

namespace {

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
    std::vector<std::string> lines = TitleLogLines(run.log);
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
    EXPECT_EQ(Count(lines, "INFO wtrace .*"), 8u) << "frame 2 only, which holds the fly-by's pieces";
    // Each frame's flat draws that the decision is about: the backdrop and the race's piece.
    size_t backdrops = Count(lines, R"(INFO wide: nv 4 x -0.4..639.6 w 1.000..1.000 tex 0x0 -> BACKDROP)");
    size_t pieces = Count(lines, R"(INFO wide: nv 4 x 400.0..500.0 w 2.000..2.000 tex 0x0 -> 3d)");
    EXPECT_GE(backdrops, 3u);
    EXPECT_EQ(pieces, backdrops);
    EXPECT_EQ(Count(lines, "INFO wide: nv .*"), backdrops + pieces);
    // Per frame: two stretched (the backdrop, the scene), one squeezed, the middle piece centred;
    // every other frame also the fly-by's middle piece centred and its piece at the right hidden.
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
      unsigned long hidden = std::stoul(m[4]);
      EXPECT_EQ(std::stoul(m[2]), squeezed + hidden) << line;
      EXPECT_LE(2 * hidden, squeezed + 1) << line;
      EXPECT_GE(2 * hidden + 1, squeezed) << line;
    }
    // About six seconds of frames: one report, or two when a loaded machine stretches the run.
    EXPECT_GE(reports, 1u) << run.log;
  }
}

TEST(WideTitle, WithoutTestWideNothingIsWidenedTracedOrCounted) {
  TitleRun run = RunWide("wide-off", "");
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
  std::vector<std::string> lines = TitleLogLines(run.log);
  EXPECT_EQ(Count(lines, R"(INFO \[game\] wide: \d+ frames, 1 calls good)"), 1u) << run.log;
  EXPECT_EQ(Count(lines, "INFO wtrace .*"), 0u);
  EXPECT_EQ(Count(lines, "INFO wide: .*"), 0u);
  EXPECT_EQ(Count(lines, "INFO     wide: .*"), 0u) << "the counters are off";
}

// ---- The dumped pictures ----

const int kW = KW_WIDE_WIDTH, kH = KW_WIDE_HEIGHT;
const uint32_t kBackdrop = 0, kLeftPiece = 1, kRightPiece = 2, kMiddlePiece = 3, kFlyByRight = 4, kFlyByMiddle = 5;

struct Picture {
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[(size_t)y * kW + x]; }
  size_t CountOf(uint32_t colour) const {
    size_t n = 0;
    for (uint32_t p : pixels) n += p == colour;
    return n;
  }
};

std::string DumpName(uint32_t frame) {
  char name[32];
  snprintf(name, sizeof name, "frame_%05u.bgra", frame);
  return name;
}

bool ReadDump(const TitleRun& run, uint32_t frame, Picture* picture) {
  std::string bytes = ReadWholeFile(run.folder + "\\" + DumpName(frame));
  if (bytes.size() != (size_t)kW * kH * 4) return false;
  picture->pixels.resize((size_t)kW * kH);
  memcpy(picture->pixels.data(), bytes.data(), bytes.size());
  return true;
}

// A box in screen pixels, [left, right) x [top, bottom), as the rules and the placement give it.
struct Box {
  double left, right, top, bottom;
};

// Pixel centres lie on whole numbers: a box covers the columns (rows) from ceil(left) up to
// ceil(right), an edge on a whole number included on the left and top and left out on the right and
// bottom.
void ExpectEdge(int found, double edge, const char* what) {
  EXPECT_EQ(found, (int)ceil(edge)) << what << ", expected from " << edge;
}

// The run of the colour through the box's middle row and column: its ends are the box's edges.
void ExpectBox(const Picture& picture, const Box& box, uint32_t colour, const char* what) {
  SCOPED_TRACE(what);
  int cx = (int)((box.left + box.right) / 2), cy = (int)((box.top + box.bottom) / 2);
  ASSERT_EQ(picture.At(cx, cy), colour) << "at the middle " << cx << "," << cy << ": " << std::hex
                                        << picture.At(cx, cy);
  int x0 = cx, x1 = cx, y0 = cy, y1 = cy;
  while (x0 > 0 && picture.At(x0 - 1, cy) == colour) x0--;
  while (x1 + 1 < kW && picture.At(x1 + 1, cy) == colour) x1++;
  while (y0 > 0 && picture.At(cx, y0 - 1) == colour) y0--;
  while (y1 + 1 < kH && picture.At(cx, y1 + 1) == colour) y1++;
  ExpectEdge(x0, box.left, "left edge");
  ExpectEdge(x1 + 1, box.right, "right edge");
  ExpectEdge(y0, box.top, "top edge");
  ExpectEdge(y1 + 1, box.bottom, "bottom edge");
}

Box QuadBox(uint32_t q) {
  const WideQuad& w = kWideQuads[q];
  return {w.left, w.right, w.top, w.bottom};
}

// The class of a 2D piece from its x range: left when it ends by 0.34 of the width, right when it
// starts from 0.66, else the middle; and where the placement maps x at a factor's c = (4/3) / f.
uint32_t ClassOf(const Box& box) {
  if (box.right <= 0.34f * kW) return 3;
  if (box.left >= 0.66f * kW) return 4;
  return 2;
}

double Placed(uint32_t layout, double x, double c) {
  if (layout == 3) return x * c;
  if (layout == 4) return kW - (kW - x) * c;
  return (x - kW / 2.0) * c + kW / 2.0;
}

TitleRun RunDumps(const std::string& name, const std::string& arguments) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-wide.xbe";
  // Frame 2 holds the fly-by's pieces, frame 3 does not.
  setup.arguments = "--vertex-threads 1 --dump 1 --dump-frames 2-3 " + arguments;
  return RunTitle(name, setup);
}

TEST(WideTitle, ThePlacementDrawsEachPieceWhereItsClassPutsIt) {
  struct Case {
    const char* name;
    const char* arguments;
    double factor;
  };
  const Case cases[] = {{"placed-16-9", "--test-wide --test-placement", 16.0 / 9.0},
                        {"placed-21-9", "--test-aspect 21:9 --test-placement", 21.0 / 9.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleRun run = RunDumps(c.name, c.arguments);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
    double squeeze = (4.0 / 3.0) / c.factor;
    for (uint32_t frame : {2u, 3u}) {
      SCOPED_TRACE(frame);
      Picture picture;
      ASSERT_TRUE(ReadDump(run, frame, &picture)) << run.log;
      bool flyBy = frame == 2;
      // The HUD pieces at the edge their range gives and at the factor's proportions; of the
      // fly-by's pieces only the middle one is left in a widened frame.
      for (uint32_t q : {kLeftPiece, kRightPiece, kMiddlePiece, kFlyByRight, kFlyByMiddle}) {
        Box box = QuadBox(q);
        uint32_t layout = ClassOf(box);
        uint32_t colour = kWideQuads[q].colour;
        if (kWideQuads[q].flyBy && (!flyBy || layout != 2)) {
          EXPECT_EQ(picture.CountOf(colour), 0u) << "piece " << q << " is not drawn";
          continue;
        }
        Box placed = {Placed(layout, box.left, squeeze), Placed(layout, box.right, squeeze), box.top, box.bottom};
        std::string what = "piece " + std::to_string(q) + " in class " + std::to_string(layout);
        ExpectBox(picture, placed, colour, what.c_str());
      }
      // The race's flat piece squeezed about its own centre by the rules, and not placed again.
      double middle = (KW_WIDE_PIECE_LEFT + KW_WIDE_PIECE_RIGHT) / 2.0;
      double half = (KW_WIDE_PIECE_RIGHT - KW_WIDE_PIECE_LEFT) / 2.0 * squeeze;
      ExpectBox(picture,
                {middle - half, middle + half, KW_WIDE_PIECE_TOP, KW_WIDE_PIECE_BOTTOM},
                KW_WIDE_PIECE_COLOUR,
                "the race's piece");
      // The backdrop to the target's corners, the clear of the right part as cleared, the floor.
      EXPECT_EQ(picture.At(0, 0), kWideQuads[kBackdrop].colour);
      EXPECT_EQ(picture.At(0, kH - 1), kWideQuads[kBackdrop].colour);
      EXPECT_EQ(picture.At(KW_WIDE_CLEAR_LEFT - 1, 100), kWideQuads[kBackdrop].colour);
      EXPECT_EQ(picture.At(KW_WIDE_CLEAR_LEFT, 100), KW_WIDE_CLEAR_COLOUR);
      EXPECT_EQ(picture.At(kW - 1, kH - 1), KW_WIDE_CLEAR_COLOUR);
      // The floor as projected, not squeezed or placed: at y 340 its slanted edges lie at
      // 640 / 3 x 20 / 80 from either side.
      int x0 = 320, x1 = 320;
      ASSERT_EQ(picture.At(320, 340), KW_WIDE_FLOOR_COLOUR);
      while (x0 > 0 && picture.At(x0 - 1, 340) == KW_WIDE_FLOOR_COLOUR) x0--;
      while (x1 + 1 < kW && picture.At(x1 + 1, 340) == KW_WIDE_FLOOR_COLOUR) x1++;
      double edge = (640.0 / 3.0) * 20.0 / 80.0;
      ExpectEdge(x0, edge, "the floor's left edge");
      ExpectEdge(x1 + 1, kW - edge, "the floor's right edge");
    }
  }
}

// The frame without the widening, pixel by pixel: the backdrop, the clear of the right part, the
// pieces at the game's own places, the floor's trapezoid (y 280 to 360; its slanted edges from x 0
// and 640 at the bottom to 213.3 and 426.7 at the top); pixels within a pixel of a slanted edge are
// left to the fill rule.
enum Expected : uint32_t { kEitherSide = 1 };

uint32_t GameDrawn(int x, int y, bool flyBy) {
  auto inside = [&](const Box& b) {
    return x >= ceil(b.left) && x < ceil(b.right) && y >= ceil(b.top) && y < ceil(b.bottom);
  };
  uint32_t colour = x >= KW_WIDE_CLEAR_LEFT ? KW_WIDE_CLEAR_COLOUR : kWideQuads[kBackdrop].colour;
  for (uint32_t q : {kLeftPiece, kRightPiece, kMiddlePiece}) {
    if (inside(QuadBox(q))) colour = kWideQuads[q].colour;
  }
  if (y >= 280 && y < 360) {
    double edge = (640.0 / 3.0) * (360 - y) / 80.0;
    if (fabs(x - edge) < 1 || fabs(x - (640 - edge)) < 1) return kEitherSide;
    if (x > edge && x < 640 - edge) colour = KW_WIDE_FLOOR_COLOUR;
  }
  if (inside({KW_WIDE_PIECE_LEFT, KW_WIDE_PIECE_RIGHT, KW_WIDE_PIECE_TOP, KW_WIDE_PIECE_BOTTOM})) {
    colour = KW_WIDE_PIECE_COLOUR;
  }
  if (flyBy && inside(QuadBox(kFlyByMiddle))) colour = kWideQuads[kFlyByMiddle].colour;
  return colour;
}

TEST(WideTitle, WithoutTheWideningAFrameWithNoHudDropDrawIsDrawnAsTheGameDrewIt) {
  // Without --test-wide, and with a 4:3 test aspect, which is refused as no wider than the game's;
  // the placement switch has nothing to place in either.
  TitleRun plain = RunDumps("narrow-plain", "--test-placement");
  TitleRun four = RunDumps("narrow-4-3", "--test-aspect 4:3 --test-placement");
  for (const TitleRun* run : {&plain, &four}) {
    ASSERT_TRUE(run->blockRead) << run->log;
    EXPECT_EQ(run->block.state, (uint32_t)KW_TITLE_CHECKED) << run->log;
    // A 4:3 test aspect is refused as no wider than the game's: nothing is widened or counted.
    EXPECT_EQ(Count(TitleLogLines(run->log), "INFO     wide: .*"), 0u) << run->log;
  }
  for (uint32_t frame : {2u, 3u}) {
    SCOPED_TRACE(frame);
    Picture a, b;
    ASSERT_TRUE(ReadDump(plain, frame, &a)) << plain.log;
    ASSERT_TRUE(ReadDump(four, frame, &b)) << four.log;
    EXPECT_TRUE(a.pixels == b.pixels) << "the 4:3 run draws the same picture";
    bool flyBy = frame == 2;
    size_t wrong = 0, checked = 0;
    for (int y = 0; y < kH; y++) {
      for (int x = 0; x < kW; x++) {
        uint32_t expected = GameDrawn(x, y, flyBy);
        if (expected == kEitherSide) continue;
        checked++;
        if (a.At(x, y) != expected && wrong++ < 5) {
          ADD_FAILURE() << x << "," << y << ": " << std::hex << a.At(x, y) << " instead of " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(checked, (size_t)kW * kH * 99 / 100);
    // In a 4:3 frame the fly-by's piece in the right third is dropped, the middle one drawn.
    EXPECT_EQ(a.CountOf(kWideQuads[kFlyByRight].colour), 0u);
    EXPECT_EQ(a.CountOf(kWideQuads[kFlyByMiddle].colour), flyBy ? 100u * 40u : 0u);
  }
}

}  // namespace
