/*
 * Reads a TrueType font in place and flattens its glyphs into straight edges. LoadFontFace checks
 * the table directory and stores offsets in the FontFace, which keeps pointing at the caller's
 * data, so that data must outlive the face. The character, advance and kerning lookups then read
 * through those offsets, each with a fresh FontReader. BuildGlyphEdges starts GlyphOutline, which
 * hands a glyph to SimpleGlyph or to CompositeGlyph, and the latter calls GlyphOutline again for
 * its components. The whole recursion shares one EdgeList, whose failed flag stops further work.
 */
#include "font_face.h"

#include "text_support.h"

// Big-endian reads that check the whole value lies before end; out of range reads give 0 and
// clear ok, so a parser checks once at the end of a step.
struct FontReader {
  const uint8_t* data;
  // Exclusive, and counted from the start of the font like the offsets; callers set it to the end
  // of a table or glyph to narrow what may be read.
  uint32_t end;
  // The read functions only clear this, so one failure stays visible through later reads until a
  // caller sets it again.
  bool ok;
};

// Comparing with end - offset avoids the sum offset + length, which could wrap around in 32 bits
// and pass.
static bool Fits(uint32_t offset, uint32_t length, uint32_t end) { return offset <= end && length <= end - offset; }

static uint32_t Read16(FontReader* reader, uint32_t offset) {
  if (!Fits(offset, 2, reader->end)) {
    reader->ok = false;
    return 0;
  }
  return (uint32_t)reader->data[offset] << 8 | reader->data[offset + 1];
}

static uint32_t Read8(FontReader* reader, uint32_t offset) {
  if (offset >= reader->end) {
    reader->ok = false;
    return 0;
  }
  return reader->data[offset];
}

static int32_t ReadSigned16(FontReader* reader, uint32_t offset) { return (int16_t)(uint16_t)Read16(reader, offset); }

static uint32_t Read32(FontReader* reader, uint32_t offset) {
  if (!Fits(offset, 4, reader->end)) {
    reader->ok = false;
    return 0;
  }
  const uint8_t* p = reader->data + offset;
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static FontReader WholeFont(const FontFace* face) { return {face->data, face->size, true}; }

// Packs the letters in the order Read32 reads them, so "head" becomes 0x68656164 and compares
// directly with a directory entry.
static uint32_t Tag(const char* name) {
  return (uint32_t)(uint8_t)name[0] << 24 | (uint32_t)(uint8_t)name[1] << 16 | (uint32_t)(uint8_t)name[2] << 8 |
         (uint8_t)name[3];
}

struct TableSpan {
  uint32_t offset, length;
  bool found;
};

// The cmap subtable to use: format 12 whenever one qualifies, format 4 only while none is chosen.
static bool ChooseCharacterMap(FontFace* face, uint32_t cmap, uint32_t cmapLength) {
  FontReader reader = {face->data, cmap + cmapLength, true};
  uint32_t records = Read16(&reader, cmap + 2);
  if (!reader.ok) return false;
  face->cmapFormat = 0;
  face->cmapEnd = cmap + cmapLength;
  for (uint32_t i = 0; i < records; i++) {
    uint32_t record = cmap + 4 + i * 8;
    uint32_t platform = Read16(&reader, record);
    uint32_t encoding = Read16(&reader, record + 2);
    uint32_t offset = Read32(&reader, record + 4);
    if (!reader.ok) return false;
    // Platform 0 is Unicode; platform 3 is Windows, where encoding 1 covers the Basic Multilingual
    // Plane and 10 the full range.
    bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode || offset >= cmapLength) continue;
    uint32_t subtable = cmap + offset;
    uint32_t format = Read16(&reader, subtable);
    if (!reader.ok) {
      // An unreadable subtable only rules itself out. Without the reset, the next record's reads
      // would look failed and reject the font.
      reader.ok = true;
      continue;
    }
    if (format == 12) {
      // Every group must lie inside the table.
      uint32_t groups = Read32(&reader, subtable + 12);
      // The division comes first because groups is an untested 32-bit number: it bounds groups
      // before groups * 12 is computed, which could otherwise wrap.
      if (!reader.ok || groups > (cmapLength - offset) / 12 || !Fits(subtable + 16, groups * 12, reader.end)) {
        reader.ok = true;
        continue;
      }
      face->cmapSubtable = subtable;
      face->cmapFormat = 12;
    } else if (format == 4 && face->cmapFormat == 0) {
      // The font stores twice the segment count, hence the halving here and in GlyphIndex.
      uint32_t segCount = Read16(&reader, subtable + 6) / 2;
      // endCode, the pad, startCode, idDelta and idRangeOffset arrays must lie inside the table.
      if (!reader.ok || !Fits(subtable + 14, segCount * 8 + 2, reader.end)) {
        reader.ok = true;
        continue;
      }
      face->cmapSubtable = subtable;
      face->cmapFormat = 4;
    }
  }
  return face->cmapFormat != 0;
}

static void ReadKernTable(FontFace* face) {
  // Kerning is optional: with a pair count of 0, KernPair's search ends at once and returns 0.
  face->kernPairs = 0;
  face->kernPairCount = 0;
  if (face->kern == 0) return;
  FontReader reader = {face->data, face->kern + face->kernLength, true};
  uint32_t version = Read16(&reader, face->kern);
  uint32_t tables = Read16(&reader, face->kern + 2);
  // The subtable starts after the 4-byte table header. The high byte of its coverage field is the
  // format, and only format 0, a sorted pair list, is accepted. That list begins 14 bytes into the
  // subtable, with 6 bytes for each pair: left glyph, right glyph and value.
  uint32_t coverage = Read16(&reader, face->kern + 4 + 4);
  uint32_t pairs = Read16(&reader, face->kern + 4 + 6);
  if (!reader.ok || version != 0 || tables == 0 || (coverage >> 8) != 0) return;
  // The subtable's own length overflows 16 bits in large tables: the table's length bounds it.
  uint32_t first = face->kern + 4 + 14;
  uint32_t room = (face->kern + face->kernLength - first) / 6;
  face->kernPairs = first;
  face->kernPairCount = pairs < room ? pairs : room;
}

static bool ReadFontTables(FontFace* face, const uint8_t* data, uint32_t size, uint32_t fontIndex) {
  if (data == nullptr || size <= 11) return false;
  face->data = data;
  face->size = size;
  face->fontIndex = fontIndex;
  FontReader reader = WholeFont(face);
  uint32_t tables = Read16(&reader, 4);
  // The 12-byte header is followed by 16 bytes for each table. With the whole directory checked
  // here, the entry reads below stay inside the font.
  if (!reader.ok || !Fits(12, tables * 16, size)) return false;

  static const char* const kNames[] = {"head", "hhea", "maxp", "cmap", "loca", "glyf", "hmtx", "kern"};
  // The order must match kNames. kKern comes last because the check for required tables stops
  // before it.
  enum { kHead, kHhea, kMaxp, kCmap, kLoca, kGlyf, kHmtx, kKern, kTableCount };
  TableSpan spans[kTableCount] = {};
  for (uint32_t i = 0; i < tables; i++) {
    uint32_t entry = 12 + i * 16;
    uint32_t tag = Read32(&reader, entry);
    for (uint32_t t = 0; t < kTableCount; t++) {
      // When a tag occurs twice, the first entry counts.
      if (tag != Tag(kNames[t]) || spans[t].found) continue;
      spans[t].offset = Read32(&reader, entry + 8);
      spans[t].length = Read32(&reader, entry + 12);
      spans[t].found = true;
      // Later code builds reader ends from offset + length, which relies on each recorded span
      // lying inside the font.
      if (!Fits(spans[t].offset, spans[t].length, size)) return false;
    }
  }
  for (uint32_t t = 0; t < kKern; t++)
    if (!spans[t].found) return false;
  // The minimum lengths cover the fields read below: hhea, for instance, is read at 34 for two
  // bytes and so needs 36.
  if (spans[kHead].length < 54 || spans[kHhea].length < 36 || spans[kMaxp].length < 6) return false;

  uint32_t head = spans[kHead].offset, hhea = spans[kHhea].offset;
  face->unitsPerEm = Read16(&reader, head + 18);
  face->longLoca = Read16(&reader, head + 50) != 0;
  face->ascender = ReadSigned16(&reader, hhea + 4);
  face->descender = ReadSigned16(&reader, hhea + 6);
  face->lineGap = ReadSigned16(&reader, hhea + 8);
  face->numberOfHMetrics = Read16(&reader, hhea + 34);
  face->numGlyphs = Read16(&reader, spans[kMaxp].offset + 4);
  // BuildGlyphEdges divides by unitsPerEm, so a zero makes the font unusable.
  if (!reader.ok || face->unitsPerEm == 0) return false;
  face->loca = spans[kLoca].offset;
  face->locaLength = spans[kLoca].length;
  face->glyf = spans[kGlyf].offset;
  face->glyfLength = spans[kGlyf].length;
  face->hmtx = spans[kHmtx].offset;
  face->hmtxLength = spans[kHmtx].length;
  // Without a kern table the offset keeps the 0 that LoadFontFace wrote, which ReadKernTable takes
  // as absent.
  if (spans[kKern].found) {
    face->kern = spans[kKern].offset;
    face->kernLength = spans[kKern].length;
  }
  ReadKernTable(face);
  return ChooseCharacterMap(face, spans[kCmap].offset, spans[kCmap].length);
}

bool LoadFontFace(FontFace* face, const uint8_t* data, uint32_t size, uint32_t fontIndex) {
  TextZero(face, sizeof *face);
  if (ReadFontTables(face, data, size, fontIndex)) return true;
  // Nothing half-read stays: the text drawing takes a face without data as no font.
  TextZero(face, sizeof *face);
  return false;
}

// Returns 0, the missing glyph, when the font has no mapping for the code point. Both formats are
// searched by halving, which relies on the font listing its ranges in ascending order.
uint32_t GlyphIndex(const FontFace* face, uint32_t codePoint) {
  FontReader reader = {face->data, face->cmapEnd, true};
  uint32_t table = face->cmapSubtable;
  if (face->cmapFormat == 12) {
    uint32_t low = 0, high = Read32(&reader, table + 12);
    while (low < high) {
      uint32_t middle = low + (high - low) / 2;
      uint32_t group = table + 16 + middle * 12;
      uint32_t first = Read32(&reader, group), last = Read32(&reader, group + 4);
      if (!reader.ok) return 0;
      if (codePoint < first) {
        high = middle;
      } else if (codePoint > last) {
        low = middle + 1;
      } else {
        // Glyphs run on in step with the code points: in a group from 0x41 to 0x5A starting at
        // glyph 36, 0x43 gives 36 + 2 = 38.
        return Read32(&reader, group + 8) + (codePoint - first);
      }
    }
    return 0;
  }
  // Format 4 holds 16-bit codes, so anything above 0xFFFF cannot be in it.
  if (face->cmapFormat != 4 || codePoint > 0xFFFF) return 0;
  uint32_t segCount = Read16(&reader, table + 6) / 2;
  uint32_t endCodes = table + 14;
  // The extra 2 skips the pad word between the end codes and the start codes.
  uint32_t startCodes = endCodes + segCount * 2 + 2;
  uint32_t deltas = startCodes + segCount * 2;
  uint32_t rangeOffsets = deltas + segCount * 2;
  // The first segment whose end is at or after the code point.
  uint32_t low = 0, high = segCount;
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    if (Read16(&reader, endCodes + middle * 2) < codePoint)
      low = middle + 1;
    else
      high = middle;
  }
  if (low >= segCount) return 0;
  uint32_t start = Read16(&reader, startCodes + low * 2);
  uint32_t delta = Read16(&reader, deltas + low * 2);
  uint32_t rangeOffsetAt = rangeOffsets + low * 2;
  uint32_t rangeOffset = Read16(&reader, rangeOffsetAt);
  // The search looked at segment ends only, so a code point in the gap before this segment is
  // caught here.
  if (!reader.ok || codePoint < start) return 0;
  // The delta works modulo 65536, which lets it act as a negative number: 0x41 + 0xFFE3 = 0x10024,
  // masked to glyph 0x24.
  if (rangeOffset == 0) return (codePoint + delta) & 0xFFFF;
  // The range offset counts bytes from its own place in the array, not from the start of the
  // subtable, so that position is the base.
  uint32_t glyph = Read16(&reader, rangeOffsetAt + rangeOffset + (codePoint - start) * 2);
  // A stored 0 means no glyph and must be returned before the delta turns it into some other
  // glyph.
  if (!reader.ok || glyph == 0) return 0;
  return (glyph + delta) & 0xFFFF;
}

uint32_t GlyphAdvance(const FontFace* face, uint32_t glyph) {
  if (face->numberOfHMetrics == 0) return 0;
  // Glyphs beyond the last full record share its advance, as in fixed-width fonts. A record is 4
  // bytes and starts with the advance, in font units.
  uint32_t metric = glyph < face->numberOfHMetrics ? glyph : face->numberOfHMetrics - 1;
  FontReader reader = {face->data, face->hmtx + face->hmtxLength, true};
  return Read16(&reader, face->hmtx + metric * 4);
}

int32_t KernPair(const FontFace* face, uint32_t left, uint32_t right) {
  FontReader reader = {face->data, face->kern + face->kernLength, true};
  // Puts the pair in the form Read32 gives for its two glyph numbers: left 36 and right 57 make
  // 0x00240039. The search needs the font's pairs sorted by this key. The result is in font units,
  // and negative values move the glyphs closer.
  uint32_t wanted = left << 16 | (right & 0xFFFF);
  uint32_t low = 0, high = face->kernPairCount;
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    uint32_t pair = face->kernPairs + middle * 6;
    uint32_t key = Read32(&reader, pair);
    if (!reader.ok) return 0;
    if (key < wanted)
      low = middle + 1;
    else if (key > wanted)
      high = middle;
    else
      return ReadSigned16(&reader, pair + 4);
  }
  return 0;
}

// ---- Outlines ----

static void AddEdge(EdgeList* edges, float x0, float y0, float x1, float y1) {
  if (edges->failed) return;
  if (edges->count == edges->capacity) {
    // The capacity goes 256, 512, 1024 and so on; a step that would pass kGlyphMaxEdges fails the
    // list instead.
    uint32_t capacity = edges->capacity == 0 ? 256 : edges->capacity * 2;
    if (capacity > kGlyphMaxEdges) {
      edges->failed = true;
      return;
    }
    GlyphEdge* grown = (GlyphEdge*)TextAllocate(capacity * sizeof(GlyphEdge));
    // On failure the old array still belongs to the list, so FreeEdgeList can release it.
    if (grown == nullptr) {
      edges->failed = true;
      return;
    }
    if (edges->count != 0) TextCopy(grown, edges->edges, edges->count * sizeof(GlyphEdge));
    TextRelease(edges->edges);
    edges->edges = grown;
    edges->capacity = capacity;
  }
  edges->edges[edges->count++] = {x0, y0, x1, y1};
}

uint32_t CurveSegments(float x0, float y0, float cx, float cy, float x2, float y2) {
  // This is the curve's second difference. Cut into n equal steps, a quadratic strays from its
  // chords by at most its length / (4 n * n), so n above sqrt(length / 0.2) keeps the error under
  // 0.05 in the units of the points, until the cap of 32. For (0,0), (10,20), (20,0) the length is
  // 40, sqrt(200) is about 14.1, and 15 segments result.
  float dx = x0 - 2.0f * cx + x2, dy = y0 - 2.0f * cy + y2;
  float steps = TextFloor(TextSqrt(TextSqrt(dx * dx + dy * dy) / 0.2f)) + 1.0f;
  // Comparing as a float first keeps a huge value out of the integer conversion.
  return steps >= 32.0f ? 32u : (uint32_t)steps;
}

static void AddCurve(EdgeList* edges, float x0, float y0, float cx, float cy, float x2, float y2) {
  uint32_t segments = CurveSegments(x0, y0, cx, cy, x2, y2);
  float lastX = x0, lastY = y0;
  for (uint32_t i = 1; i <= segments; i++) {
    float t = (float)i / (float)segments, u = 1.0f - t;
    float x = u * u * x0 + 2.0f * u * t * cx + t * t * x2;
    float y = u * u * y0 + 2.0f * u * t * cy + t * t * y2;
    // The last point is taken exactly, not computed, so that the next edge starts where this one
    // ends without a rounding gap.
    if (i == segments) x = x2, y = y2;
    AddEdge(edges, lastX, lastY, x, y);
    lastX = x, lastY = y;
  }
}

struct OutlinePoint {
  float x, y;
  bool onCurve;
};

// One contour by the on- and off-curve rule: two off-curve points in a row imply an on-curve
// point halfway; a contour starting off-curve starts at its last point when that is on-curve,
// else halfway between its last and first points.
static void WalkContour(const OutlinePoint* points, uint32_t count, EdgeList* edges) {
  if (count == 0) return;
  const OutlinePoint& first = points[0];
  const OutlinePoint& last = points[count - 1];
  float startX, startY;
  uint32_t from = 0, to = count;
  if (first.onCurve) {
    startX = first.x, startY = first.y;
    from = 1;
  } else if (last.onCurve) {
    startX = last.x, startY = last.y;
    // The last point already serves as the start, and the closing step below leads back to it, so
    // the loop leaves it out.
    to = count - 1;
  } else {
    startX = (first.x + last.x) * 0.5f, startY = (first.y + last.y) * 0.5f;
  }
  float x = startX, y = startY, controlX = 0, controlY = 0;
  // True while an off-curve point waits for the end point of its curve.
  bool control = false;
  for (uint32_t i = from; i < to; i++) {
    const OutlinePoint& p = points[i];
    if (p.onCurve) {
      if (control)
        AddCurve(edges, x, y, controlX, controlY, p.x, p.y);
      else
        AddEdge(edges, x, y, p.x, p.y);
      x = p.x, y = p.y;
      control = false;
    } else {
      if (control) {
        // Control points (10, 0) and (20, 10) meet at (15, 5): the pending curve ends there and
        // the next begins there.
        float middleX = (controlX + p.x) * 0.5f, middleY = (controlY + p.y) * 0.5f;
        AddCurve(edges, x, y, controlX, controlY, middleX, middleY);
        x = middleX, y = middleY;
      }
      controlX = p.x, controlY = p.y;
      control = true;
    }
  }
  // Closes the contour at its start, with a curve when a control point is still waiting.
  if (control)
    AddCurve(edges, x, y, controlX, controlY, startX, startY);
  else
    AddEdge(edges, x, y, startX, startY);
}

enum : uint32_t {
  kOnCurve = 0x01,
  kXShort = 0x02,
  kYShort = 0x04,
  kRepeat = 0x08,
  // This bit and its y counterpart have two meanings: with a short coordinate it gives the sign,
  // set for positive; without one, set means the coordinate is unchanged and has no bytes stored.
  kXSameOrPositive = 0x10,
  kYSameOrPositive = 0x20,
};

static void SimpleGlyph(FontReader* reader, uint32_t glyph, uint32_t contours, const GlyphTransform& m,
                        EdgeList* edges) {
  uint32_t ends = glyph + 10;
  // The contour ends are inclusive point numbers, so the last one plus 1 is the point count. They
  // follow a 10-byte glyph header.
  uint32_t pointCount = contours == 0 ? 0 : Read16(reader, ends + (contours - 1) * 2) + 1;
  uint32_t instructions = Read16(reader, ends + contours * 2);
  if (!reader->ok || pointCount == 0) return;
  OutlinePoint* points = (OutlinePoint*)TextAllocate(pointCount * sizeof(OutlinePoint));
  uint8_t* flags = (uint8_t*)TextAllocate(pointCount);
  if (points == nullptr || flags == nullptr) {
    // One of the two allocations may have succeeded, so both pointers are released.
    edges->failed = true;
    TextRelease(points);
    TextRelease(flags);
    return;
  }
  // The flags follow the contour ends, the 2-byte instruction length and the instructions, which
  // are skipped.
  uint32_t at = ends + contours * 2 + 2 + instructions;
  for (uint32_t i = 0; i < pointCount && reader->ok;) {
    uint32_t flag = Read8(reader, at++);
    uint32_t repeat = 0;
    if (flag & kRepeat) repeat = Read8(reader, at++);
    // A repeat of 3 fills four entries, the flag itself and three copies. The test on i keeps a
    // repeat that is too long from writing past the array.
    for (uint32_t r = 0; r <= repeat && i < pointCount; r++) flags[i++] = (uint8_t)flag;
  }
  int32_t x = 0, y = 0;
  // The font stores the x deltas of the whole glyph before the y deltas, and their sizes vary, so
  // the y data can be located only after this pass.
  uint32_t xAt = at;
  for (uint32_t i = 0; i < pointCount && reader->ok; i++) {
    uint32_t flag = flags[i];
    if (flag & kXShort) {
      int32_t delta = (int32_t)Read8(reader, xAt++);
      x += (flag & kXSameOrPositive) ? delta : -delta;
    } else if (!(flag & kXSameOrPositive)) {
      x += ReadSigned16(reader, xAt);
      xAt += 2;
    }
    points[i].x = (float)x;
    points[i].onCurve = (flag & kOnCurve) != 0;
  }
  uint32_t yAt = xAt;
  for (uint32_t i = 0; i < pointCount && reader->ok; i++) {
    uint32_t flag = flags[i];
    if (flag & kYShort) {
      int32_t delta = (int32_t)Read8(reader, yAt++);
      y += (flag & kYSameOrPositive) ? delta : -delta;
    } else if (!(flag & kYSameOrPositive)) {
      y += ReadSigned16(reader, yAt);
      yAt += 2;
    }
    // The transform needs both coordinates, so the first pass left x in font units and the point
    // is transformed here.
    float fx = points[i].x, fy = (float)y;
    points[i].x = m.xx * fx + m.xy * fy + m.dx;
    points[i].y = m.yx * fx + m.yy * fy + m.dy;
  }
  // After a failed read some points may be unset, so no contour is walked, but the buffers are
  // still released.
  if (reader->ok) {
    uint32_t start = 0;
    for (uint32_t c = 0; c < contours && reader->ok; c++) {
      uint32_t end = Read16(reader, ends + c * 2) + 1;
      // Contour ends must rise and stay within the points.
      if (end < start || end > pointCount) break;
      WalkContour(points + start, end - start, edges);
      start = end;
    }
  }
  TextRelease(points);
  TextRelease(flags);
}

enum : uint32_t {
  kArgsAreWords = 0x0001,
  kArgsAreXYValues = 0x0002,
  kHaveScale = 0x0008,
  kMoreComponents = 0x0020,
  kHaveXYScale = 0x0040,
  kHaveTwoByTwo = 0x0080,
};

// Signed fixed point with 14 fraction bits: 0x4000 is 1.0, 0x2000 is 0.5 and 0xC000 is -1.0.
static float F2Dot14(FontReader* reader, uint32_t offset) { return (float)ReadSigned16(reader, offset) / 16384.0f; }

static void CompositeGlyph(const FontFace* face, FontReader* reader, uint32_t glyph, const GlyphTransform& m,
                           uint32_t depth, EdgeList* edges) {
  uint32_t at = glyph + 10;
  for (;;) {
    // The count runs over the whole recursion, not just this glyph: the depth limit alone would
    // still let nested components multiply.
    if (++edges->components > kGlyphMaxComponents) {
      edges->failed = true;
      return;
    }
    uint32_t flags = Read16(reader, at);
    uint32_t component = Read16(reader, at + 2);
    at += 4;
    float offsetX = 0, offsetY = 0;
    int32_t arg1, arg2;
    if (flags & kArgsAreWords) {
      arg1 = ReadSigned16(reader, at);
      arg2 = ReadSigned16(reader, at + 2);
      at += 4;
    } else {
      uint32_t both = Read16(reader, at);
      // Both arguments share one word, the first in the high byte: 0x05FE gives 5 and -2.
      arg1 = (int8_t)(uint8_t)(both >> 8);
      arg2 = (int8_t)(uint8_t)both;
      at += 2;
    }
    // Otherwise the arguments number points to be matched: no offset.
    if (flags & kArgsAreXYValues) offsetX = (float)arg1, offsetY = (float)arg2;
    float a = 1, b = 0, c = 0, d = 1;  // x' = a x + c y, y' = b x + d y
    if (flags & kHaveScale) {
      a = d = F2Dot14(reader, at);
      at += 2;
    } else if (flags & kHaveXYScale) {
      a = F2Dot14(reader, at);
      d = F2Dot14(reader, at + 2);
      at += 4;
    } else if (flags & kHaveTwoByTwo) {
      a = F2Dot14(reader, at);
      b = F2Dot14(reader, at + 2);
      c = F2Dot14(reader, at + 4);
      d = F2Dot14(reader, at + 6);
      at += 8;
    }
    // Tested once the whole record is read, so no component is drawn with a half-read matrix.
    if (!reader->ok) return;
    GlyphTransform child;
    // The component's own matrix applies first, then the parent's. The offset goes through the
    // parent's matrix but not through the component's own scale.
    child.xx = m.xx * a + m.xy * b;
    child.xy = m.xx * c + m.xy * d;
    child.yx = m.yx * a + m.yy * b;
    child.yy = m.yx * c + m.yy * d;
    child.dx = m.xx * offsetX + m.xy * offsetY + m.dx;
    child.dy = m.yx * offsetX + m.yy * offsetY + m.dy;
    // The component uses its own readers, so one with bad data adds nothing while the loop goes on
    // to the next.
    GlyphOutline(face, component, child, depth + 1, edges);
    if (!(flags & kMoreComponents) || edges->failed) return;
  }
}

void GlyphOutline(const FontFace* face, uint32_t glyph, const GlyphTransform& transform, uint32_t depth,
                  EdgeList* edges) {
  // The depth limit also ends the recursion when a composite glyph refers back to itself.
  if (glyph >= face->numGlyphs || depth > kGlyphMaxDepth || edges->failed) return;
  FontReader locaReader = {face->data, face->loca + face->locaLength, true};
  uint32_t start, end;
  if (face->longLoca) {
    start = Read32(&locaReader, face->loca + glyph * 4);
    end = Read32(&locaReader, face->loca + glyph * 4 + 4);
  } else {
    // The short form stores half the byte offset, so an entry of 100 means byte 200. The following
    // entry marks the glyph's end.
    start = Read16(&locaReader, face->loca + glyph * 2) * 2;
    end = Read16(&locaReader, face->loca + glyph * 2 + 2) * 2;
  }
  // Equal offsets are normal for a glyph without an outline, such as a space: the list stays empty
  // and is not marked failed.
  if (!locaReader.ok || end <= start || end > face->glyfLength) return;
  // Reads stay within this glyph's own bytes.
  FontReader reader = {face->data, face->glyf + end, true};
  uint32_t at = face->glyf + start;
  // A negative contour count marks a composite glyph.
  int32_t contours = ReadSigned16(&reader, at);
  if (!reader.ok) return;
  if (contours < 0)
    CompositeGlyph(face, &reader, at, transform, depth, edges);
  else
    SimpleGlyph(&reader, at, (uint32_t)contours, transform, edges);
}

void BuildGlyphEdges(const FontFace* face, uint32_t glyph, float pixelSize, EdgeList* edges) {
  // The list is overwritten without being released, so it must be new or already freed. Afterwards
  // the caller has to look at failed, since the edges may be only part of the outline.
  TextZero(edges, sizeof *edges);
  float scale = pixelSize / (float)face->unitsPerEm;
  // Font y grows upward, and the minus sign makes it grow downward with the baseline at 0. At 24
  // pixels and 2048 units per em, a point 1024 units up lands at y = -12.
  GlyphTransform transform = {scale, 0, 0, -scale, 0, 0};
  GlyphOutline(face, glyph, transform, 0, edges);
}

void FreeEdgeList(EdgeList* edges) {
  TextRelease(edges->edges);
  // Clears the pointer, counts and failed flag, so the list can go to BuildGlyphEdges again.
  TextZero(edges, sizeof *edges);
}
