/*
 * Finds a glyph's bitmap by glyph, font and size key or, when it is new, turns its outline into
 * 8-bit coverage kept in the bucket chains. GetGlyphBitmap links a zeroed entry and has
 * BuildGlyphBitmap fill it: the outline is flattened, RasteriseEdges shifts the edges to their own
 * top-left corner, AccumulateEdge spreads signed area over float cells, and a running sum turns
 * each row into bytes. When rasterising fails, the bitmap keeps its advance but has no coverage,
 * so text still moves on.
 */
#include "glyph_cache.h"

#include "text_support.h"

static GlyphCacheEntry* gGlyphBuckets[kGlyphCacheBuckets];

// Sizes that round to the same key share one bitmap, built at the size asked for first: 13.3 and
// 13.32 both give 213. The negated test sends NaN to 0 too, and the cap is the largest float below
// 2^32, since converting anything larger would be undefined.
uint32_t GlyphSizeKey(float pixelSize) {
  float key = pixelSize * 16.0f + 0.5f;
  if (!(key > 0.0f)) return 0;
  return key >= 4294967040.0f ? 0xFFFFFF00u : (uint32_t)key;
}

uint32_t GlyphCacheBucket(uint32_t glyph, uint32_t fontIndex, uint32_t sizeKey) {
  return (glyph * 131u + fontIndex * 7u + sizeKey * 31u) % kGlyphCacheBuckets;
}

// Adds one edge's signed area to the rows it crosses: the cells it passes through get their exact
// trapezoid parts and the next cell the rest, so that a running sum along a row is the coverage.
static void AccumulateEdge(float* cells, int32_t stride, int32_t rows, float limitX, GlyphEdge e) {
  // A level edge covers no height, and the slope below would divide by zero.
  if (e.y0 == e.y1) return;
  // Rows are walked downward whichever way the edge runs; the sign keeps its direction, so that
  // opposite sides of a contour cancel.
  float direction = 1.0f;
  if (e.y0 > e.y1) {
    direction = -1.0f;
    float t = e.x0;
    e.x0 = e.x1, e.x1 = t;
    t = e.y0;
    e.y0 = e.y1, e.y1 = t;
  }
  float slope = (e.x1 - e.x0) / (e.y1 - e.y0);
  int32_t first = (int32_t)TextFloor(e.y0);
  int32_t last = (int32_t)TextCeil(e.y1);
  if (first < 0) first = 0;
  if (last > rows) last = rows;
  for (int32_t row = first; row < last; row++) {
    float top = TextMax((float)row, e.y0), bottom = TextMin((float)(row + 1), e.y1);
    if (bottom <= top) continue;
    float height = (bottom - top) * direction;
    float xTop = TextClamp(e.x0 + (top - e.y0) * slope, 0.0f, limitX);
    float xBottom = TextClamp(e.x0 + (bottom - e.y0) * slope, 0.0f, limitX);
    float left = TextMin(xTop, xBottom), right = TextMax(xTop, xBottom);
    float* line = cells + row * stride;
    float leftFloor = TextFloor(left);
    int32_t leftCell = (int32_t)leftFloor;
    int32_t rightCell = (int32_t)TextCeil(right);
    if (rightCell <= leftCell + 1) {
      // Within one cell: the part right of the edge's mean x stays in it, the rest goes on.
      float inside = (xTop + xBottom) * 0.5f - leftFloor;
      // An upright edge at x 1.25 through a whole row adds 0.75 to cell 1 and 0.25 to cell 2, so
      // the sums run 0, 0.75, 1.
      line[leftCell] += height * (1.0f - inside);
      line[leftCell + 1] += height * inside;
      continue;
    }
    // Across several cells: triangles at both ends, equal strips between.
    float perCell = 1.0f / (right - left);
    float leftPart = left - leftFloor;
    // From x 0.5 to 2.5 over a whole row, perCell is 0.5 and the cells get 0.0625, 0.4375, 0.4375
    // and 0.0625, which add up to 1.
    float firstArea = 0.5f * perCell * (1.0f - leftPart) * (1.0f - leftPart);
    float rightPart = right - (float)rightCell + 1.0f;
    float lastArea = 0.5f * perCell * rightPart * rightPart;
    line[leftCell] += height * firstArea;
    if (rightCell == leftCell + 2) {
      line[leftCell + 1] += height * (1.0f - firstArea - lastArea);
    } else {
      float secondArea = perCell * (1.5f - leftPart);
      line[leftCell + 1] += height * (secondArea - firstArea);
      for (int32_t cell = leftCell + 2; cell < rightCell - 1; cell++) line[cell] += height * perCell;
      float before = secondArea + (float)(rightCell - leftCell - 3) * perCell;
      line[rightCell - 1] += height * (1.0f - before - lastArea);
    }
    line[rightCell] += height * lastArea;
  }
}

bool RasteriseEdges(const EdgeList* edges, GlyphBitmap* bitmap) {
  if (edges->count == 0 || edges->failed) return false;
  float minX = edges->edges[0].x0, maxX = minX, minY = edges->edges[0].y0, maxY = minY;
  for (uint32_t i = 0; i < edges->count; i++) {
    const GlyphEdge& e = edges->edges[i];
    minX = TextMin(minX, TextMin(e.x0, e.x1));
    maxX = TextMax(maxX, TextMax(e.x0, e.x1));
    minY = TextMin(minY, TextMin(e.y0, e.y1));
    maxY = TextMax(maxY, TextMax(e.y0, e.y1));
  }
  // Checked before any conversion to integers: a damaged font can put points anywhere.
  const float kFar = 1.0e6f;
  if (!(minX > -kFar && maxX < kFar && minY > -kFar && maxY < kFar)) return false;
  float left = TextFloor(minX), top = TextFloor(minY);
  int32_t width = (int32_t)(TextCeil(maxX) - left), height = (int32_t)(TextCeil(maxY) - top);
  // Bounds the cells to 2050 x 2048 floats, about 16 MiB.
  if (width > kGlyphMaxPixels || height > kGlyphMaxPixels) return false;

  // An edge at x = width writes cells width and width + 1, so a row needs more than width cells.
  int32_t stride = width + 3;
  size_t cellCount = (size_t)stride * (size_t)(height + 1);
  float* cells = (float*)TextAllocate(cellCount * sizeof(float));
  uint8_t* coverage = (uint8_t*)TextAllocate((size_t)(width + 1) * (size_t)(height + 1));
  if (cells == nullptr || coverage == nullptr) {
    TextRelease(cells);
    TextRelease(coverage);
    return false;
  }
  TextZero(cells, cellCount * sizeof(float));
  for (uint32_t i = 0; i < edges->count; i++) {
    GlyphEdge e = edges->edges[i];
    e.x0 -= left, e.x1 -= left, e.y0 -= top, e.y1 -= top;
    AccumulateEdge(cells, stride, height, (float)width, e);
  }
  for (int32_t row = 0; row <= height; row++) {
    const float* line = cells + row * stride;
    uint8_t* out = coverage + row * (width + 1);
    float sum = 0;
    for (int32_t x = 0; x <= width; x++) {
      sum += line[x];
      // Contours of opposite direction cancel into holes; the absolute value accepts either
      // winding, and the cap keeps overlaps of one direction at 255. Half coverage gives 128.
      float value = TextMin(TextAbs(sum), 1.0f) * 255.0f + 0.5f;
      out[x] = (uint8_t)(int32_t)value;
    }
  }
  TextRelease(cells);
  // bitmap is written only on success; from here on it owns coverage.
  bitmap->coverage = coverage;
  bitmap->width = width + 1;
  bitmap->height = height + 1;
  bitmap->offsetX = (int32_t)left;
  bitmap->offsetY = (int32_t)top;
  return true;
}

void BuildGlyphBitmap(const FontFace* face, uint32_t glyph, float pixelSize, GlyphBitmap* bitmap) {
  TextZero(bitmap, sizeof *bitmap);
  bitmap->advance = (float)GlyphAdvance(face, glyph) * pixelSize / (float)face->unitsPerEm;
  EdgeList edges;
  BuildGlyphEdges(face, glyph, pixelSize, &edges);
  RasteriseEdges(&edges, bitmap);
  FreeEdgeList(&edges);
}

void FreeGlyphBitmap(GlyphBitmap* bitmap) {
  TextRelease(bitmap->coverage);
  TextZero(bitmap, sizeof *bitmap);
}

// The pointer stays valid because entries are never moved or freed, so a caller must not pass it
// to FreeGlyphBitmap.
const GlyphBitmap* GetGlyphBitmap(const FontFace* face, uint32_t glyph, float pixelSize) {
  uint32_t sizeKey = GlyphSizeKey(pixelSize);
  uint32_t bucket = GlyphCacheBucket(glyph, face->fontIndex, sizeKey);
  for (GlyphCacheEntry* entry = gGlyphBuckets[bucket]; entry != nullptr; entry = entry->next)
    if (entry->glyph == glyph && entry->sizeKey == sizeKey && entry->fontIndex == face->fontIndex)
      return &entry->bitmap;
  // The entry comes first, so that a glyph without ink is cached too and never built again.
  GlyphCacheEntry* entry = (GlyphCacheEntry*)TextAllocate(sizeof(GlyphCacheEntry));
  if (entry == nullptr) return nullptr;
  TextZero(entry, sizeof *entry);
  entry->glyph = glyph;
  entry->sizeKey = sizeKey;
  entry->fontIndex = face->fontIndex;
  entry->next = gGlyphBuckets[bucket];
  gGlyphBuckets[bucket] = entry;
  BuildGlyphBitmap(face, glyph, pixelSize, &entry->bitmap);
  return &entry->bitmap;
}
