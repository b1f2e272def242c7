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

void FillRoundedRect(DrawTarget* target, float x, float y, float width, float height, float radius, uint32_t top,
                     uint32_t bottom, float opacity) {
  RoundedShape shape = ShapeInPixels(target, x, y, width, height, radius);
  PixelBox box = GrownBox(target, shape, 1.0f);
  float halfWidth = shape.width * 0.5f, halfHeight = shape.height * 0.5f;
  float centreX = shape.x + halfWidth, centreY = shape.y + halfHeight;
  for (int32_t py = box.y0; py < box.y1; py++) {
    float cy = (float)py + 0.5f;
    uint32_t colour = MixColour(top, bottom, shape.height > 0 ? (cy - shape.y) / shape.height : 0.0f);
    for (int32_t px = box.x0; px < box.x1; px++) {
      float d = RoundedBoxDistance((float)px + 0.5f, cy, centreX, centreY, halfWidth, halfHeight, shape.radius);
      float coverage = TextClamp(0.5f - d, 0.0f, 1.0f) * opacity;
      BlendPixel(&target->pixels[(int64_t)py * target->width + px], colour, coverage);
    }
  }
}

void StrokeRoundedRect(DrawTarget* target, float x, float y, float width, float height, float radius, float lineWidth,
                       uint32_t colour, float opacity) {
  RoundedShape shape = ShapeInPixels(target, x, y, width, height, radius);
  float halfLine = lineWidth * target->scale * 0.5f;
  // The line is centred on the edge: it reaches half its width (and the half-pixel fringe) outside.
  PixelBox box = GrownBox(target, shape, TextMax(halfLine, 0.0f) + 1.0f);
  float halfWidth = shape.width * 0.5f, halfHeight = shape.height * 0.5f;
  float centreX = shape.x + halfWidth, centreY = shape.y + halfHeight;
  for (int32_t py = box.y0; py < box.y1; py++) {
    float cy = (float)py + 0.5f;
    for (int32_t px = box.x0; px < box.x1; px++) {
      float d = RoundedBoxDistance((float)px + 0.5f, cy, centreX, centreY, halfWidth, halfHeight, shape.radius);
      float coverage = TextClamp(halfLine - TextAbs(d) + 0.5f, 0.0f, 1.0f) * opacity;
      BlendPixel(&target->pixels[(int64_t)py * target->width + px], colour, coverage);
    }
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
