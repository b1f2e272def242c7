// The shapes: blending and its truncation, clipping, and each shape's coverage against its area.
#include "text/raster_primitives.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <random>
#include <vector>

namespace {

struct Canvas {
  std::vector<uint32_t> pixels;
  DrawTarget target;
  Canvas(int32_t width, int32_t height, float scale, uint32_t fill = 0) : pixels(width * height, fill) {
    InitDrawTarget(&target, pixels.data(), width, height, scale);
  }
  uint32_t At(int32_t x, int32_t y) const { return pixels[y * target.width + x]; }
  // Coverage summed from white drawn on black, one channel.
  double Coverage() const {
    double sum = 0;
    for (uint32_t p : pixels) sum += (p & 0xFF) / 255.0;
    return sum;
  }
};

TEST(Blend, ChannelsAreRoundedTowardZero) {
  struct Case {
    uint32_t old, colour;
    float coverage;
    uint32_t expected;
  };
  // old + (new - old) x a, worked by hand; 0.002 and below leaves, 0.998 and above replaces.
  const Case cases[] = {
      {0x000000, 0xFFFFFF, 0.5f, 0x7F7F7F},    // 127.5 -> 127
      {0xFFFFFF, 0x000000, 0.5f, 0x7F7F7F},    // 255 - 127.5 = 127.5 -> 127
      {0xC80000, 0x640000, 0.333f, 0xA60000},  // 200 - 33.3 = 166.7 -> 166, not 167
      {0x102030, 0x102030, 0.7f, 0x102030},
      {0x000000, 0x0A0A0A, 0.95f, 0x090909},  // 9.5 -> 9
      {0x000000, 0xFFFFFF, 0.002f, 0x000000},
      {0x000000, 0xFFFFFF, 0.0021f, 0x000000},  // 0.53 -> 0
      {0x000000, 0xFFFFFF, 0.004f, 0x010101},   // 1.02 -> 1
      {0x123456, 0xFFFFFF, 0.998f, 0xFFFFFF},
      {0x123456, 0xABCDEF, 0.9979f, 0xAACCEE},  // 153 x 0.9979 = 152.68 on each: 170, 204, 238
      {0x000000, 0xFF00FF, 1.0f, 0xFF00FF},
      {0x00FF00, 0xFF0000, -0.5f, 0x00FF00},
  };
  for (const Case& c : cases) {
    uint32_t pixel = c.old;
    BlendPixel(&pixel, c.colour, c.coverage);
    EXPECT_EQ(pixel, c.expected) << std::hex << c.old << " " << c.colour << " " << c.coverage;
  }
  struct Mix {
    uint32_t a, b;
    float t;
    uint32_t expected;
  };
  for (const Mix& m : {Mix{0x000000, 0xFFFFFF, 0.5f, 0x7F7F7F},
                       Mix{0x102030, 0x405060, -1, 0x102030},
                       Mix{0x102030, 0x405060, 2, 0x405060},
                       Mix{0xFF0000, 0x0000FF, 0.25f, 0xBF003F}})
    EXPECT_EQ(MixColour(m.a, m.b, m.t), m.expected) << m.t;
}

TEST(Clip, EdgesScaleRoundUpAndStayInTheTarget) {
  struct Case {
    float x, y, width, height;
    int32_t x0, y0, x1, y1;
  };
  // Scale 1.5: 10 x 1.5 = 15; (10 + 3) x 1.5 + 0.999 = 20.499 -> 20; 2.2 x 1.5 + 0.999 = 4.299 -> 4.
  const Case cases[] = {
      {10, 4, 3, 2.2f, 15, 6, 20, 10},
      {10, 4, 2.2f, 3, 15, 6, 19, 11},    // 18.3 + 0.999 -> 19: a partly covered pixel is inside
      {0, 0, 1000, 1000, 0, 0, 150, 90},  // limited to the target
      {-20, -5, 30, 10, 0, 0, 15, 8},
      {90, 50, 40, 40, 135, 75, 150, 90},
      {5, 5, -1, 10, 0, 0, 150, 90},  // a negative width resets
      {4, 4, 0, 0, 6, 6, 6, 6},       // empty: 6 + 0.999 stays 6
  };
  for (const Case& c : cases) {
    Canvas canvas(150, 90, 1.5f);
    SetClip(&canvas.target, 1, 1, 2, 2);
    SetClip(&canvas.target, c.x, c.y, c.width, c.height);
    EXPECT_EQ(canvas.target.clipX0, c.x0) << c.x;
    EXPECT_EQ(canvas.target.clipY0, c.y0) << c.x;
    EXPECT_EQ(canvas.target.clipX1, c.x1) << c.x;
    EXPECT_EQ(canvas.target.clipY1, c.y1) << c.x;
  }
}

using Shape = std::function<void(DrawTarget*, uint32_t colour, float opacity)>;

std::vector<std::pair<const char*, Shape>> Shapes() {
  return {
      {"rect", [](DrawTarget* t, uint32_t c, float o) { FillRect(t, 10.3f, 8.6f, 40, 22, c, o); }},
      {"rounded", [](DrawTarget* t, uint32_t c, float o) { FillRoundedRect(t, 12, 9, 50, 30, 8, c, c, o); }},
      {"stroke", [](DrawTarget* t, uint32_t c, float o) { StrokeRoundedRect(t, 12, 9, 50, 30, 8, 4, c, o); }},
      {"circle", [](DrawTarget* t, uint32_t c, float o) { FillCircle(t, 40, 30, 15, c, o); }},
      {"line", [](DrawTarget* t, uint32_t c, float o) { DrawThickLine(t, 5, 50, 70, 10, 5, c, o); }},
  };
}

TEST(Shapes, OpacityAlmostZeroChangesNothingAndOneGivesExactColours) {
  for (auto& [name, draw] : Shapes()) {
    SCOPED_TRACE(name);
    Canvas faint(100, 70, 1.0f, 0x336699);
    draw(&faint.target, 0xFFFFFF, 0.001f);
    for (uint32_t p : faint.pixels) ASSERT_EQ(p, 0x336699u);
    Canvas full(100, 70, 1.0f, 0x336699);
    draw(&full.target, 0xE0C010, 1.0f);
    long exact = 0;
    for (uint32_t p : full.pixels) {
      exact += p == 0xE0C010;
      // Every pixel is the old colour, the new one, or on the way between them channel by channel.
      ASSERT_TRUE(p == 0x336699 || p == 0xE0C010 || ((p >> 16) >= 0x33 && (p >> 16) <= 0xE0)) << std::hex << p;
    }
    EXPECT_GT(exact, 40);
  }
  // The gradient is opaque.
  Canvas gradient(20, 20, 1.0f, 0x336699);
  FillGradientRect(&gradient.target, 0, 0, 20, 10, 0x000000, 0xFF0000);
  for (int32_t y = 0; y < 10; y++) EXPECT_EQ(gradient.At(5, y), (uint32_t)(255 * y / 10) << 16) << y;
  EXPECT_EQ(gradient.At(5, 10), 0x336699u);
}

TEST(Shapes, NothingOutsideTheClipChanges) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> page(-30, 130), extent(-5, 80), unit(0, 1);
  for (int round = 0; round < 400; round++) {
    Canvas canvas(120, 90, 1.0f + unit(random) * 2, 0x123456);
    float cx = page(random), cy = page(random), cw = extent(random), ch = extent(random);
    SetClip(&canvas.target, cx, cy, cw, ch);
    DrawTarget clip = canvas.target;
    float x = page(random) / 2, y = page(random) / 2, w = extent(random), h = extent(random), r = unit(random) * 30;
    uint32_t colour = 0xFFFFFF & random();
    float opacity = 0.2f + unit(random);
    switch (round % 7) {
      case 0: FillRect(&canvas.target, x, y, w, h, colour, opacity); break;
      case 1: FillGradientRect(&canvas.target, x, y, w, h, colour, ~colour); break;
      case 2: FillRoundedRect(&canvas.target, x, y, w, h, r, colour, ~colour, opacity); break;
      case 3: StrokeRoundedRect(&canvas.target, x, y, w, h, r, unit(random) * 9, colour, opacity); break;
      case 4: FillCircle(&canvas.target, x, y, r, colour, opacity); break;
      case 5: DrawThickLine(&canvas.target, x, y, x + w - 40, y + h - 40, r / 3, colour, opacity); break;
      case 6: DrawCloud(&canvas.target, x, y, unit(random)); break;
    }
    for (int32_t py = 0; py < 90; py++)
      for (int32_t px = 0; px < 120; px++)
        if (px < clip.clipX0 || px >= clip.clipX1 || py < clip.clipY0 || py >= clip.clipY1)
          ASSERT_EQ(canvas.At(px, py), 0x123456u) << "shape " << round % 7 << " at " << px << "," << py;
  }
}

TEST(Shapes, CoverageMatchesTheShapesArea) {
  const double pi = 3.14159265358979;
  struct Case {
    float w, h, r, scale;
  };
  for (const Case& c : {Case{60, 40, 10, 1}, Case{33.3f, 21.7f, 6.5f, 1.3f}, Case{80, 30, 15, 2}}) {
    Canvas canvas(200, 120, c.scale);
    FillRoundedRect(&canvas.target, 5.25f, 4.5f, c.w, c.h, c.r, 0xFFFFFF, 0xFFFFFF, 1);
    double s = c.scale, area = c.w * s * c.h * s - (4 - pi) * c.r * s * c.r * s;
    EXPECT_NEAR(canvas.Coverage(), area, area * 0.01) << c.w;
  }
  // A zero-length line is a dot of the line's width. The coverage ramp, one pixel wide across the
  // edge, adds pi / 12 to the disc's pi r^2.
  for (float width : {3.0f, 8.0f, 15.5f}) {
    Canvas canvas(60, 60, 1.0f);
    DrawThickLine(&canvas.target, 30.2f, 29.7f, 30.2f, 29.7f, width, 0xFFFFFF, 1);
    double area = pi * (width * width / 4 + 1.0 / 12);
    EXPECT_NEAR(canvas.Coverage(), area, area * 0.01) << width;
    EXPECT_EQ(canvas.At(30, 29), 0xFFFFFFu);
  }
  // A line's coverage is its rectangle and two half-disc caps.
  Canvas line(120, 60, 1.0f);
  DrawThickLine(&line.target, 10, 20, 90, 44, 6, 0xFFFFFF, 1);
  double length = sqrt(80.0 * 80 + 24 * 24), area = length * 6 + pi * 9;
  EXPECT_NEAR(line.Coverage(), area, area * 0.01);
  // A stroke's coverage is its ring: the outer rounded box less the inner one.
  Canvas stroke(120, 90, 1.0f);
  StrokeRoundedRect(&stroke.target, 10, 10, 80, 50, 12, 4, 0xFFFFFF, 1);
  auto rounded = [&](double w, double h, double r) { return w * h - (4 - pi) * r * r; };
  double ring = rounded(84, 54, 14) - rounded(76, 46, 10);
  EXPECT_NEAR(stroke.Coverage(), ring, ring * 0.02);
}

TEST(Shapes, ARadiusPastHalfTheHeightIsAPill) {
  Canvas pill(140, 50, 1.0f), exact(140, 50, 1.0f);
  FillRoundedRect(&pill.target, 10, 10, 100, 30, 80, 0xFFFFFF, 0xFFFFFF, 1);
  FillRoundedRect(&exact.target, 10, 10, 100, 30, 15, 0xFFFFFF, 0xFFFFFF, 1);
  EXPECT_EQ(pill.pixels, exact.pixels);
  // Its ends are half discs: the area is the rectangle between them and one disc.
  double area = 70 * 30 + 3.14159265358979 * 15 * 15;
  EXPECT_NEAR(pill.Coverage(), area, area * 0.01);
  EXPECT_EQ(pill.At(60, 25), 0xFFFFFFu);
  EXPECT_EQ(pill.At(11, 11), 0u);  // the corner is cut
}

TEST(Shapes, RoundedRectsMixTheirColoursDownward) {
  Canvas canvas(60, 60, 1.0f);
  FillRoundedRect(&canvas.target, 0, 0, 60, 40, 0, 0x000000, 0x0000C8, 1);
  // Row py takes (py + 0.5) / 40 of the way: row 0 0.0125 x 200 = 2.5 -> 2, row 39 197.5 -> 197.
  EXPECT_EQ(canvas.At(30, 0), 2u);
  EXPECT_EQ(canvas.At(30, 20), 102u);
  EXPECT_EQ(canvas.At(30, 39), 197u);
  EXPECT_EQ(canvas.At(30, 40), 0u);
}

TEST(Shapes, TheCloudIsAShadowThenWhite) {
  Canvas canvas(240, 160, 1.0f, 0x000000);
  DrawCloud(&canvas.target, 80, 80, 1.0f);
  uint32_t grey = 0;
  BlendPixel(&grey, 0xC9DCEF, 0.55f);
  EXPECT_EQ(grey, 0x6E7983u);  // 0xC9 x 0.55 = 110.55 -> 110, 121.0 -> 121, 131.45 -> 131
  uint32_t both = grey;
  BlendPixel(&both, 0xFFFFFF, 0.95f);
  // Pixels under one circle of each pass, one of the shadow only, and past the cloud (offsets from
  // (80, 80)): the right end (82, 6) radius 18, the left end (-24, 8) radius 18, below the circle
  // (12, 12) radius 20, whose shadow reaches 4 further.
  EXPECT_EQ(canvas.At(80 + 97, 80 + 6), both);
  EXPECT_EQ(canvas.At(80 - 39, 80 + 8), both);
  EXPECT_EQ(canvas.At(80 + 12, 80 + 34), grey);
  EXPECT_EQ(canvas.At(80 + 12, 80 + 38), 0u);
  EXPECT_EQ(canvas.At(80 + 102, 80 + 6), 0u);
  // The whole cloud is its fourteen circles at twice the size too.
  const float circles[7][3] = {
      {26, 0, 0}, {30, 28, -12}, {24, 58, -4}, {18, 82, 6}, {18, -24, 8}, {22, 40, 12}, {20, 12, 12}};
  Canvas cloud(240, 160, 1.3f, 0x204060), byHand(240, 160, 1.3f, 0x204060);
  DrawCloud(&cloud.target, 40, 50, 0.5f);
  for (const auto& c : circles)
    FillCircle(&byHand.target, 40 + c[1] * 0.5f, 50 + (c[2] + 4) * 0.5f, c[0] * 0.5f, 0xC9DCEF, 0.55f);
  for (const auto& c : circles)
    FillCircle(&byHand.target, 40 + c[1] * 0.5f, 50 + c[2] * 0.5f, c[0] * 0.5f, 0xFFFFFF, 0.95f);
  EXPECT_EQ(cloud.pixels, byHand.pixels);
}

}  // namespace
