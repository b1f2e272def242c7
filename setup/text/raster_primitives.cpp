#include "raster_primitives.h"

#include "text_support.h"

void InitDrawTarget(DrawTarget* target, uint32_t* pixels, int32_t width, int32_t height, float scale) {
  target->pixels = pixels;
  target->width = width;
  target->height = height;
  target->scale = scale;
  target->clipX0 = 0, target->clipY0 = 0, target->clipX1 = width, target->clipY1 = height;
}

static uint32_t BlendChannel(uint32_t old, uint32_t wanted, float coverage) {
  float value = (float)old + ((float)wanted - (float)old) * coverage;
  return (uint32_t)(int32_t)value;
}

void BlendPixel(uint32_t* pixel, uint32_t colour, float coverage) {
  if (!(coverage > kClearCoverage)) return;
  if (coverage >= kOpaqueCoverage) {
    *pixel = colour & 0xFFFFFF;
    return;
  }
  uint32_t old = *pixel;
  uint32_t red = BlendChannel(old >> 16 & 0xFF, colour >> 16 & 0xFF, coverage);
  uint32_t green = BlendChannel(old >> 8 & 0xFF, colour >> 8 & 0xFF, coverage);
  uint32_t blue = BlendChannel(old & 0xFF, colour & 0xFF, coverage);
  *pixel = red << 16 | green << 8 | blue;
}

void BlendAt(DrawTarget* target, int32_t x, int32_t y, uint32_t colour, float coverage) {
  if (x < target->clipX0 || x >= target->clipX1 || y < target->clipY0 || y >= target->clipY1) return;
  BlendPixel(&target->pixels[(int64_t)y * target->width + x], colour, coverage);
}

// Pixel coordinates kept inside a range that converts to int32 safely.
static int32_t ToPixel(float value) {
  if (!(value > -1.0e8f)) return -100000000;
  if (value > 1.0e8f) return 100000000;
  return (int32_t)value;
}

static int32_t FloorPixel(float value) { return ToPixel(TextFloor(TextClamp(value, -1.0e8f, 1.0e8f))); }
static int32_t CeilPixel(float value) { return ToPixel(TextCeil(TextClamp(value, -1.0e8f, 1.0e8f))); }

static int32_t Limit(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

void SetClip(DrawTarget* target, float x, float y, float width, float height) {
  if (width < 0) {
    target->clipX0 = 0, target->clipY0 = 0, target->clipX1 = target->width, target->clipY1 = target->height;
    return;
  }
  float s = target->scale;
  target->clipX0 = Limit(ToPixel(x * s), 0, target->width);
  target->clipY0 = Limit(ToPixel(y * s), 0, target->height);
  target->clipX1 = Limit(ToPixel((x + width) * s + 0.999f), 0, target->width);
  target->clipY1 = Limit(ToPixel((y + height) * s + 0.999f), 0, target->height);
}

uint32_t MixColour(uint32_t a, uint32_t b, float t) {
  if (t <= 0) return a & 0xFFFFFF;
  if (t >= 1) return b & 0xFFFFFF;
  uint32_t red = BlendChannel(a >> 16 & 0xFF, b >> 16 & 0xFF, t);
  uint32_t green = BlendChannel(a >> 8 & 0xFF, b >> 8 & 0xFF, t);
  uint32_t blue = BlendChannel(a & 0xFF, b & 0xFF, t);
  return red << 16 | green << 8 | blue;
}

// A rectangle in pixels: edges rounded with + 0.5, then limited to the clip.
struct PixelBox {
  int32_t x0, y0, x1, y1;
};

static PixelBox RoundedBox(const DrawTarget* target, float x, float y, float width, float height) {
  float s = target->scale;
  PixelBox box = {FloorPixel(x * s + 0.5f),
                  FloorPixel(y * s + 0.5f),
                  FloorPixel((x + width) * s + 0.5f),
                  FloorPixel((y + height) * s + 0.5f)};
  return box;
}

static PixelBox Clipped(const DrawTarget* target, PixelBox box) {
  box.x0 = Limit(box.x0, target->clipX0, target->clipX1);
  box.x1 = Limit(box.x1, target->clipX0, target->clipX1);
  box.y0 = Limit(box.y0, target->clipY0, target->clipY1);
  box.y1 = Limit(box.y1, target->clipY0, target->clipY1);
  return box;
}

void FillRect(DrawTarget* target, float x, float y, float width, float height, uint32_t colour, float opacity) {
  PixelBox box = Clipped(target, RoundedBox(target, x, y, width, height));
  for (int32_t py = box.y0; py < box.y1; py++)
    for (int32_t px = box.x0; px < box.x1; px++)
      BlendPixel(&target->pixels[(int64_t)py * target->width + px], colour, opacity);
}

void FillGradientRect(DrawTarget* target, float x, float y, float width, float height, uint32_t top, uint32_t bottom) {
  PixelBox whole = RoundedBox(target, x, y, width, height);
  PixelBox box = Clipped(target, whole);
  float rows = (float)(whole.y1 - whole.y0);
  for (int32_t py = box.y0; py < box.y1; py++) {
    uint32_t colour = MixColour(top, bottom, rows > 0 ? (float)(py - whole.y0) / rows : 0.0f);
    for (int32_t px = box.x0; px < box.x1; px++) target->pixels[(int64_t)py * target->width + px] = colour;
  }
}

// The signed distance from a point to a box with rounded corners (negative inside).
static float RoundedBoxDistance(float px, float py, float centreX, float centreY, float halfWidth, float halfHeight,
                                float radius) {
  float qx = TextAbs(px - centreX) - (halfWidth - radius);
  float qy = TextAbs(py - centreY) - (halfHeight - radius);
  float outX = TextMax(qx, 0.0f), outY = TextMax(qy, 0.0f);
  return TextSqrt(outX * outX + outY * outY) + TextMin(TextMax(qx, qy), 0.0f) - radius;
}

struct RoundedShape {
  float x, y, width, height, radius;  // pixels
};

static RoundedShape ShapeInPixels(const DrawTarget* target, float x, float y, float width, float height, float radius) {
  float s = target->scale;
  RoundedShape shape = {x * s, y * s, width * s, height * s, radius * s};
  if (shape.width < 0) shape.width = 0;
  if (shape.height < 0) shape.height = 0;
  shape.radius = TextClamp(shape.radius, 0.0f, TextMin(shape.width, shape.height) * 0.5f);
  return shape;
}

// The shape's box grown by margin pixels on every side, limited to the clip.
static PixelBox GrownBox(const DrawTarget* target, const RoundedShape& shape, float margin) {
  PixelBox box = {FloorPixel(shape.x - margin),
                  FloorPixel(shape.y - margin),
                  CeilPixel(shape.x + shape.width + margin),
                  CeilPixel(shape.y + shape.height + margin)};
  return Clipped(target, box);
}

// Blends one coverage over the pixels [from, to) of a row: a plain fill when it replaces them.
static void BlendSpan(uint32_t* row, int32_t from, int32_t to, uint32_t colour, float coverage) {
  if (!(coverage > kClearCoverage)) return;
  if (coverage >= kOpaqueCoverage) {
    uint32_t value = colour & 0xFFFFFF;
    for (int32_t px = from; px < to; px++) row[px] = value;
    return;
  }
  for (int32_t px = from; px < to; px++) BlendPixel(&row[px], colour, coverage);
}

// One row of a rounded box. Along it the distance falls to the pixel nearest the centre and rises
// after it (each float step is monotonic), and it is the same for every pixel of the middle stretch
// where the nearer edge is the row's own. So each half, walked outward from the centre, is a run of
// one coverage found by bisection, the pixels that need the distance, then pixels left alone.
struct RoundedRow {
  const RoundedShape* shape;
  float cy, centreX, centreY, halfWidth, halfHeight;
  int32_t inner, step, count;  // the half: inner + step x i for i in [0, count)
};

static float RowDistance(const RoundedRow& row, int32_t i) {
  int32_t px = row.inner + row.step * i;
  return RoundedBoxDistance(
      (float)px + 0.5f, row.cy, row.centreX, row.centreY, row.halfWidth, row.halfHeight, row.shape->radius);
}

// The first i in [low, count) where holds(i), for a condition false up to some i and true after it.
template <typename Holds>
static int32_t FirstWhere(int32_t low, int32_t count, Holds holds) {
  int32_t high = count;
  while (low < high) {
    int32_t middle = low + (high - low) / 2;
    if (holds(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

// The first pixel of [x0, x1) whose centre lies right of centreX: the start of the right half.
static int32_t RightHalfStart(int32_t x0, int32_t x1, float centreX) {
  return x0 + FirstWhere(0, x1 - x0, [&](int32_t i) { return ((float)(x0 + i) + 0.5f) - centreX > 0; });
}

static float FillFactor(float d) { return TextClamp(0.5f - d, 0.0f, 1.0f); }

// A half of a filled row: its inner run's length, after blending the pixels beyond it one by one.
static int32_t FillHalf(const RoundedRow& row, uint32_t* pixels, uint32_t colour, float opacity, float* runCoverage) {
  if (row.count <= 0) return 0;
  float first = RowDistance(row, 0), factor = FillFactor(first);
  int32_t run;
  if (factor == 1.0f || factor == 0.0f)
    run = FirstWhere(1, row.count, [&](int32_t i) { return FillFactor(RowDistance(row, i)) != factor; });
  else
    run = FirstWhere(1, row.count, [&](int32_t i) { return RowDistance(row, i) > first; });
  // Outward the factor only falls: once nothing, nothing after.
  int32_t untouched = FirstWhere(run, row.count, [&](int32_t i) { return FillFactor(RowDistance(row, i)) == 0.0f; });
  for (int32_t i = run; i < untouched; i++) {
    float coverage = FillFactor(RowDistance(row, i)) * opacity;
    BlendPixel(&pixels[row.inner + row.step * i], colour, coverage);
  }
  *runCoverage = factor * opacity;
  return run;
}

void FillRoundedRect(DrawTarget* target, float x, float y, float width, float height, float radius, uint32_t top,
                     uint32_t bottom, float opacity) {
  RoundedShape shape = ShapeInPixels(target, x, y, width, height, radius);
  PixelBox box = GrownBox(target, shape, 1.0f);
  float halfWidth = shape.width * 0.5f, halfHeight = shape.height * 0.5f;
  float centreX = shape.x + halfWidth, centreY = shape.y + halfHeight;
  int32_t split = RightHalfStart(box.x0, box.x1, centreX);
  for (int32_t py = box.y0; py < box.y1; py++) {
    float cy = (float)py + 0.5f;
    uint32_t colour = MixColour(top, bottom, shape.height > 0 ? (cy - shape.y) / shape.height : 0.0f);
    uint32_t* pixels = &target->pixels[(int64_t)py * target->width];
    RoundedRow left = {&shape, cy, centreX, centreY, halfWidth, halfHeight, split - 1, -1, split - box.x0};
    RoundedRow right = {&shape, cy, centreX, centreY, halfWidth, halfHeight, split, 1, box.x1 - split};
    float leftCoverage = 0, rightCoverage = 0;
    int32_t leftRun = FillHalf(left, pixels, colour, opacity, &leftCoverage);
    int32_t rightRun = FillHalf(right, pixels, colour, opacity, &rightCoverage);
    BlendSpan(pixels, split - leftRun, split, colour, leftCoverage);
    BlendSpan(pixels, split, split + rightRun, colour, rightCoverage);
  }
}

static float StrokeFactor(float d, float halfLine) { return TextClamp(halfLine - TextAbs(d) + 0.5f, 0.0f, 1.0f); }

// A half of a stroked row, as FillHalf. Outward the factor rises to the line and falls after it, so
// the run is the untouched inside (or the middle stretch) and the untouched outside ends the half.
static int32_t StrokeHalf(const RoundedRow& row, uint32_t* pixels, uint32_t colour, float halfLine, float opacity,
                          float* runCoverage) {
  if (row.count <= 0) return 0;
  float first = RowDistance(row, 0), factor = StrokeFactor(first, halfLine);
  int32_t run;
  if (first < 0 && factor == 0.0f) {
    run = FirstWhere(1, row.count, [&](int32_t i) {
      float d = RowDistance(row, i);
      return !(d < 0 && StrokeFactor(d, halfLine) == 0.0f);
    });
  } else {
    run = FirstWhere(1, row.count, [&](int32_t i) { return RowDistance(row, i) > first; });
  }
  int32_t untouched = FirstWhere(run, row.count, [&](int32_t i) {
    float d = RowDistance(row, i);
    return d > 0 && StrokeFactor(d, halfLine) == 0.0f;
  });
  for (int32_t i = run; i < untouched; i++) {
    float coverage = StrokeFactor(RowDistance(row, i), halfLine) * opacity;
    BlendPixel(&pixels[row.inner + row.step * i], colour, coverage);
  }
  *runCoverage = factor * opacity;
  return run;
}

void StrokeRoundedRect(DrawTarget* target, float x, float y, float width, float height, float radius, float lineWidth,
                       uint32_t colour, float opacity) {
  RoundedShape shape = ShapeInPixels(target, x, y, width, height, radius);
  float halfLine = lineWidth * target->scale * 0.5f;
  // The line is centred on the edge: it reaches half its width (and the half-pixel fringe) outside.
  PixelBox box = GrownBox(target, shape, TextMax(halfLine, 0.0f) + 1.0f);
  float halfWidth = shape.width * 0.5f, halfHeight = shape.height * 0.5f;
  float centreX = shape.x + halfWidth, centreY = shape.y + halfHeight;
  int32_t split = RightHalfStart(box.x0, box.x1, centreX);
  for (int32_t py = box.y0; py < box.y1; py++) {
    float cy = (float)py + 0.5f;
    uint32_t* pixels = &target->pixels[(int64_t)py * target->width];
    RoundedRow left = {&shape, cy, centreX, centreY, halfWidth, halfHeight, split - 1, -1, split - box.x0};
    RoundedRow right = {&shape, cy, centreX, centreY, halfWidth, halfHeight, split, 1, box.x1 - split};
    float leftCoverage = 0, rightCoverage = 0;
    int32_t leftRun = StrokeHalf(left, pixels, colour, halfLine, opacity, &leftCoverage);
    int32_t rightRun = StrokeHalf(right, pixels, colour, halfLine, opacity, &rightCoverage);
    BlendSpan(pixels, split - leftRun, split, colour, leftCoverage);
    BlendSpan(pixels, split, split + rightRun, colour, rightCoverage);
  }
}

void FillCircle(DrawTarget* target, float centreX, float centreY, float radius, uint32_t colour, float opacity) {
  FillRoundedRect(target, centreX - radius, centreY - radius, radius * 2, radius * 2, radius, colour, colour, opacity);
}

void DrawThickLine(DrawTarget* target, float x0, float y0, float x1, float y1, float width, uint32_t colour,
                   float opacity) {
  float s = target->scale;
  x0 *= s, y0 *= s, x1 *= s, y1 *= s;
  float half = width * s * 0.5f;
  float dx = x1 - x0, dy = y1 - y0;
  float lengthSquared = dx * dx + dy * dy;
  const float kShortest = 1.0e-3f;
  if (lengthSquared < kShortest * kShortest) lengthSquared = kShortest * kShortest;
  float grow = TextMax(half, 0.0f);
  PixelBox box = {FloorPixel(TextMin(x0, x1) - grow),
                  FloorPixel(TextMin(y0, y1) - grow),
                  CeilPixel(TextMax(x0, x1) + grow) + 1,
                  CeilPixel(TextMax(y0, y1) + grow) + 1};
  box = Clipped(target, box);
  for (int32_t py = box.y0; py < box.y1; py++) {
    float cy = (float)py + 0.5f;
    for (int32_t px = box.x0; px < box.x1; px++) {
      float cx = (float)px + 0.5f;
      float t = TextClamp(((cx - x0) * dx + (cy - y0) * dy) / lengthSquared, 0.0f, 1.0f);
      float ex = cx - (x0 + dx * t), ey = cy - (y0 + dy * t);
      float coverage = TextClamp(half - TextSqrt(ex * ex + ey * ey) + 0.5f, 0.0f, 1.0f) * opacity;
      BlendPixel(&target->pixels[(int64_t)py * target->width + px], colour, coverage);
    }
  }
}

struct CloudCircle {
  float radius, offsetX, offsetY;
};

static const CloudCircle kCloudCircles[] = {
    {26, 0, 0},
    {30, 28, -12},
    {24, 58, -4},
    {18, 82, 6},
    {18, -24, 8},
    {22, 40, 12},
    {20, 12, 12},
};
static_assert(sizeof kCloudCircles / sizeof kCloudCircles[0] == 7);

void DrawCloud(DrawTarget* target, float x, float y, float size) {
  // A grey shadow 4 units lower first, then the white cloud over it.
  for (const CloudCircle& c : kCloudCircles)
    FillCircle(target, x + c.offsetX * size, y + (c.offsetY + 4) * size, c.radius * size, 0xC9DCEF, 0.55f);
  for (const CloudCircle& c : kCloudCircles)
    FillCircle(target, x + c.offsetX * size, y + c.offsetY * size, c.radius * size, 0xFFFFFF, 0.95f);
}
