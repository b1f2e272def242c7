// The rounded rectangles' spans and bisections against the per-pixel rule, pixel for pixel: every
// pixel centre of the grown box, its distance to the rounded box, its coverage and its blend.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/raster_primitives.h"
#include "text/text_support.h"

namespace {

// One drawing to check both ways. width and height are the target's size in pixels, while the box,
// radius and lineWidth are in page units that PerPixel multiplies by scale. The clip values count
// only when clipped is set. A fill runs from top to bottom; a stroke uses top alone.
struct RoundedCase {
  int32_t width, height;
  float scale;
  bool clipped;
  float clipX, clipY, clipWidth, clipHeight;
  float x, y, w, h, radius, lineWidth, opacity;
  uint32_t top, bottom;
};

// Signed distance to the rounded box: negative inside, zero on the edge, positive outside. The
// square root measures from the corner circles or a straight side, and the TextMin term takes over
// deep inside. With half sizes 10 and 5 and radius 2, the point 10 right of the centre gives qx 2,
// qy -3 and 2 + 0 - 2 = 0; the centre gives qx -8, qy -3 and 0 - 3 - 2 = -5.
float Distance(float px, float py, float centreX, float centreY, float halfWidth, float halfHeight, float radius) {
  float qx = TextAbs(px - centreX) - (halfWidth - radius);
  float qy = TextAbs(py - centreY) - (halfHeight - radius);
  float outX = TextMax(qx, 0.0f), outY = TextMax(qy, 0.0f);
  return TextSqrt(outX * outX + outY * outY) + TextMin(TextMax(qx, qy), 0.0f) - radius;
}

// Pixel edges, kept where they convert to int32.
int32_t ToPixel(float value) {
  // Written as a negation so that NaN, which fails every ordered comparison, leaves here too.
  // Converting NaN or an out-of-range float to int32 is undefined.
  if (!(value > -1.0e8f)) return -100000000;
  if (value > 1.0e8f) return 100000000;
  return (int32_t)value;
}
int32_t Floor(float value) { return ToPixel(TextFloor(TextClamp(value, -1.0e8f, 1.0e8f))); }
int32_t Ceil(float value) { return ToPixel(TextCeil(TextClamp(value, -1.0e8f, 1.0e8f))); }

int32_t Limit(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// Every pixel of the shape's box grown by margin, each with its own distance.
void PerPixel(DrawTarget* t, const RoundedCase& c, bool stroke) {
  float s = t->scale;
  float x = c.x * s, y = c.y * s, w = TextMax(c.w * s, 0.0f), h = TextMax(c.h * s, 0.0f);
  // After the clamp no corner takes more than half the shorter side, and a negative radius becomes
  // 0. A 200 by 40 box with radius 90 gets 20, which makes its ends half circles.
  float radius = TextClamp(c.radius * s, 0.0f, TextMin(w, h) * 0.5f);
  float halfLine = c.lineWidth * s * 0.5f;
  // The margin must reach every pixel that can have coverage. A fill ends at distance 0.5 and a
  // stroke at halfLine + 0.5, so one extra pixel is enough; TextMax keeps a negative line from
  // shrinking it.
  float margin = stroke ? TextMax(halfLine, 0.0f) + 1.0f : 1.0f;
  // Both ends of each range are held to the same clip edges, so a box wholly to one side gives x0
  // equal to x1 and the loops do nothing.
  int32_t x0 = Limit(Floor(x - margin), t->clipX0, t->clipX1);
  int32_t y0 = Limit(Floor(y - margin), t->clipY0, t->clipY1);
  int32_t x1 = Limit(Ceil(x + w + margin), t->clipX0, t->clipX1);
  int32_t y1 = Limit(Ceil(y + h + margin), t->clipY0, t->clipY1);
  for (int32_t py = y0; py < y1; py++) {
    float cy = (float)py + 0.5f;
    // The gradient is taken at the row's centre, once per row. With y 20 and h 40, row 20 gives
    // 0.5 / 40 = 0.0125, and row 19, still inside the margin, gives -0.0125. The test on h avoids
    // dividing by zero.
    uint32_t colour = MixColour(c.top, c.bottom, h > 0 ? (cy - y) / h : 0.0f);
    for (int32_t px = x0; px < x1; px++) {
      float d = Distance((float)px + 0.5f, cy, x + w * 0.5f, y + h * 0.5f, w * 0.5f, h * 0.5f, radius);
      // Coverage falls from 1 to 0 over one pixel across the edge: a fill has 1 at d = -0.5, 0.5
      // at d = 0 and 0 at d = 0.5. A stroke with halfLine 1.5 is full up to 1 from the edge on
      // either side and gone at 2. A line width of -4 at scale 1 gives at most -1.5, which clamps
      // to 0.
      float coverage = stroke ? TextClamp(halfLine - TextAbs(d) + 0.5f, 0.0f, 1.0f) * c.opacity
                              : TextClamp(0.5f - d, 0.0f, 1.0f) * c.opacity;
      BlendPixel(&t->pixels[(int64_t)py * t->width + px], stroke ? c.top : colour, coverage);
    }
  }
}

// Draws the case both ways on the same noisy background; "" when every pixel agrees.
std::string Compare(const RoundedCase& c, bool stroke, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> background((size_t)c.width * c.height);
  // Noise makes a skipped, doubled or stray blend likely to show, where a flat background could
  // hide it. The mask keeps the top byte clear.
  for (uint32_t& p : background) p = random() & 0xFFFFFF;
  std::vector<uint32_t> fast = background, rule = background;
  DrawTarget a, b;
  InitDrawTarget(&a, fast.data(), c.width, c.height, c.scale);
  InitDrawTarget(&b, rule.data(), c.width, c.height, c.scale);
  if (c.clipped) {
    SetClip(&a, c.clipX, c.clipY, c.clipWidth, c.clipHeight);
    SetClip(&b, c.clipX, c.clipY, c.clipWidth, c.clipHeight);
  }
  if (stroke)
    StrokeRoundedRect(&a, c.x, c.y, c.w, c.h, c.radius, c.lineWidth, c.top, c.opacity);
  else
    FillRoundedRect(&a, c.x, c.y, c.w, c.h, c.radius, c.top, c.bottom, c.opacity);
  PerPixel(&b, c, stroke);
  // The whole picture is compared, not just the shape's box, so a write outside the clip is found
  // too. The match must be exact, and the first difference in row order is the one reported.
  for (int32_t py = 0; py < c.height; py++)
    for (int32_t px = 0; px < c.width; px++) {
      size_t at = (size_t)py * c.width + px;
      if (fast[at] != rule[at]) {
        char text[160];
        snprintf(text,
                 sizeof text,
                 "pixel (%d, %d): %06X, the rule gives %06X (was %06X)",
                 px,
                 py,
                 fast[at],
                 rule[at],
                 background[at]);
        return text;
      }
    }
  return "";
}

std::string Describe(const RoundedCase& c) {
  char text[400];
  // Nine significant digits are enough to restore any float exactly, so the printed values can be
  // put into a table of cases as they are.
  snprintf(text,
           sizeof text,
           "%dx%d scale %.9g clip %d (%.9g %.9g %.9g %.9g) box %.9g %.9g %.9g %.9g radius %.9g line %.9g opacity %.9g "
           "colours %06X %06X",
           c.width,
           c.height,
           c.scale,
           c.clipped,
           c.clipX,
           c.clipY,
           c.clipWidth,
           c.clipHeight,
           c.x,
           c.y,
           c.w,
           c.h,
           c.radius,
           c.lineWidth,
           c.opacity,
           c.top,
           c.bottom);
  return text;
}

void ExpectSameAsTheRule(const RoundedCase& c, uint32_t seed) {
  // Expectations, not assertions, so the stroke is checked even when the fill differs. The text
  // from Describe is built only on failure.
  EXPECT_EQ(Compare(c, false, seed), "") << "fill " << Describe(c);
  EXPECT_EQ(Compare(c, true, seed), "") << "stroke " << Describe(c);
}

TEST(RoundedRule, RandomBoxesMatchThePerPixelRule) {
  // A fixed seed repeats the same cases on each run. Every draw advances this one generator, so
  // adding, removing or reordering a draw below changes all the cases after it.
  std::mt19937 random(34);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
  // Opacities on each side of the blend's limits, and the plain ones the pages use.
  const float opacities[] = {0.0f, 0.001f, 0.002f, 0.0021f, 0.35f, 0.7f, 0.97f, 0.997f, 0.998f, 1.0f, 1.4f, -0.3f};
  const float scales[] = {1.0f, 1.3f, 2.6f, 3.9f, 0.7f};
  for (int n = 0; n < 4000; n++) {
    RoundedCase c = {};
    bool large = n % 40 == 0;
    c.width = 1 + (int32_t)(random() % (large ? 420 : 96));
    c.height = 1 + (int32_t)(random() % (large ? 300 : 72));
    c.scale = n % 3 == 0 ? between(0.5f, 4.0f) : scales[random() % 5];
    // The target's size in page units, so that positions and sizes drawn from it fall in and
    // around the view at any scale.
    float pageWidth = c.width / c.scale, pageHeight = c.height / c.scale;
    c.clipped = random() % 3 == 0;
    c.clipX = between(-10, pageWidth), c.clipY = between(-10, pageHeight);
    c.clipWidth = between(-2, pageWidth), c.clipHeight = between(0, pageHeight);
    c.x = between(-0.3f * pageWidth, pageWidth), c.y = between(-0.3f * pageHeight, pageHeight);
    c.w = between(-3, 1.3f * pageWidth), c.h = between(-3, 1.3f * pageHeight);
    // Up to 0.6 of the longer side plus 2, which often passes half the shorter side and so
    // exercises the radius clamp. Every fifth case stays near or below zero instead.
    c.radius = n % 5 == 0 ? between(-4, 0.5f) : between(0, 0.6f * TextMax(c.w, c.h) + 2);
    c.lineWidth = n % 7 == 0 ? between(-3, 1) : between(0, 14);
    c.opacity = n % 2 == 0 ? opacities[random() % 12] : unit(random);
    c.top = random() & 0xFFFFFF, c.bottom = n % 4 == 0 ? c.top : random() & 0xFFFFFF;
    if (n % 11 == 0) {  // whole pixels, where distances tie and halves meet on a pixel edge
      // This comes after the other draws, so it replaces their values without using the generator.
      // The clip and the line width keep their fractions.
      c.scale = 1, c.x = TextFloor(c.x), c.y = TextFloor(c.y), c.w = TextFloor(c.w), c.h = TextFloor(c.h);
      c.radius = TextFloor(c.radius);
    }
    ExpectSameAsTheRule(c, (uint32_t)n);
    // The expectations do not stop the test, so this ends it at the first bad case instead of
    // reporting thousands.
    if (HasFailure()) return;
  }
}

TEST(RoundedRule, PagesBoxesAndOddValuesMatchThePerPixelRule) {
  const float kInfinity = __builtin_inff(), kNan = __builtin_nanf("");
  const RoundedCase cases[] = {
      // The sign board and the title plate at 3.9, corners and straight edges in view.
      {420, 300, 3.9f, false, 0, 0, 0, 0, 56, 120, 688, 436, 18, 4, 0.97f, 0x18406F, 0x0C2142},
      {420, 300, 3.9f, false, 0, 0, 0, 0, 96, 46, 608, 66, 20, 2, 0.7f, 0x24508F, 0x142E5A},
      {300, 200, 1.0f, false, 0, 0, 0, 0, 20, 20, 200, 100, 0, 3, 1, 0xFFFFFF, 0x000000},        // square corners
      {300, 200, 1.0f, false, 0, 0, 0, 0, 20, 20, 200, 40, 90, 3, 1, 0xFFE600, 0x101010},        // a pill
      {200, 200, 1.0f, false, 0, 0, 0, 0, 20.25f, 20.75f, 150, 150, 75, 6, 0.5f, 0xFF, 0xFF00},  // a circle
      {120, 90, 2.0f, true, 10, 10, 30, 20, -5, -5, 80, 60, 12, 4, 1, 0x123456, 0x654321},       // clipped
      {120, 90, 1.0f, false, 0, 0, 0, 0, 30, 30, 0, 0, 5, 4, 1, 0xFFFFFF, 0xFFFFFF},             // no size
      {120, 90, 1.0f, false, 0, 0, 0, 0, 30, 30, 40, 0.4f, 5, 0.2f, 1, 0xFFFFFF, 0x0},           // a hairline
      {120, 90, 1.0f, false, 0, 0, 0, 0, 30, 30, 40, 20, 5, -4, 1, 0xFFFFFF, 0x0},               // negative line
      {120, 90, 1.0f, false, 0, 0, 0, 0, 30, 30, 40, 20, 5, 40, 1, 0xFFFFFF, 0x0},               // line past the box
      {120, 90, 1.0f, false, 0, 0, 0, 0, -1.0e9f, 10, 2.0e9f, 40, 12, 3, 1, 0xABCDEF, 0x0},      // far outside
      {120, 90, 1.0f, false, 0, 0, 0, 0, kNan, 10, 40, 40, 12, 3, 1, 0xABCDEF, 0x0},
      {120, 90, 1.0f, false, 0, 0, 0, 0, 10, 10, kInfinity, 40, 12, 3, 1, 0xABCDEF, 0x0},
      {120, 90, 1.0f, false, 0, 0, 0, 0, 10, 10, 40, 40, kInfinity, 3, 1, 0xABCDEF, 0x0},
      {120, 90, 1.0f, false, 0, 0, 0, 0, 10, 10, 40, 40, 12, kNan, 1, 0xABCDEF, 0x0},
      {120, 90, 1.0f, false, 0, 0, 0, 0, 10, 10, 40, 40, 12, 3, kNan, 0xABCDEF, 0x0},
  };
  uint32_t seed = 0;
  // No early return here: each case is independent and reports its own failure. The seed advances
  // so that each gets its own noise.
  for (const RoundedCase& c : cases) ExpectSameAsTheRule(c, seed++);
}

}  // namespace
