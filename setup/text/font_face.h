// A TrueType font read in place: its table directory, character map, metrics, kerning pairs and
// glyph outlines. Every read is checked against the font's size and its tables' lengths, so a
// damaged font fails LoadFontFace or yields empty glyphs, never a read outside its bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct FontFace {
  const uint8_t* data;
  uint32_t size;
  uint32_t fontIndex;  // part of the glyph cache's key
  // Table offsets and lengths within data (kern's offset 0 when the font has none).
  uint32_t loca, locaLength;
  uint32_t glyf, glyfLength;
  uint32_t hmtx, hmtxLength;
  uint32_t kern, kernLength;
  // The chosen character-map subtable (offset within data), its format (4 or 12) and the end of
  // the cmap table, which bounds every read of it.
  uint32_t cmapSubtable, cmapFormat, cmapEnd;
  // The first kern subtable's pairs when it is of format 0 (count 0 otherwise).
  uint32_t kernPairs, kernPairCount;
  uint32_t numberOfHMetrics, numGlyphs, unitsPerEm;
  bool longLoca;
  int32_t ascender, descender, lineGap;
};

// A font of 11 bytes or less, one without head, hhea, maxp, cmap, loca, glyf or hmtx, with a table
// outside its bytes or without a Unicode map of format 4 or 12 is refused.
bool LoadFontFace(FontFace* face, const uint8_t* data, uint32_t size, uint32_t fontIndex);
uint32_t GlyphIndex(const FontFace* face, uint32_t codePoint);          // 0 when unmapped
uint32_t GlyphAdvance(const FontFace* face, uint32_t glyph);            // font units
int32_t KernPair(const FontFace* face, uint32_t left, uint32_t right);  // font units, 0 when none

// Line segments in pixels, y down.
struct GlyphEdge {
  float x0, y0, x1, y1;
};

struct EdgeList {
  GlyphEdge* edges;
  uint32_t count, capacity;
  uint32_t components;  // composite components visited, bounded so that a looping font ends
  bool failed;          // an allocation was refused or a bound reached: the glyph is drawn empty
};

// x' = xx x + xy y + dx, y' = yx x + yy y + dy, from font units to pixels.
struct GlyphTransform {
  float xx, xy, yx, yy, dx, dy;
};

constexpr uint32_t kGlyphMaxDepth = 8;
constexpr uint32_t kGlyphMaxComponents = 4096;
constexpr uint32_t kGlyphMaxEdges = 1u << 18;

// Appends the glyph's outline, flattened, to edges; nothing for a glyph at or beyond numGlyphs,
// an empty glyph or a depth above kGlyphMaxDepth.
void GlyphOutline(const FontFace* face, uint32_t glyph, const GlyphTransform& transform, uint32_t depth,
                  EdgeList* edges);
// The outline of a glyph at a pixel size (scale size / unitsPerEm, y flipped), in a new list.
void BuildGlyphEdges(const FontFace* face, uint32_t glyph, float pixelSize, EdgeList* edges);
void FreeEdgeList(EdgeList* edges);

// Segments a quadratic curve is cut into (the distance in pixels).
uint32_t CurveSegments(float x0, float y0, float cx, float cy, float x2, float y2);
