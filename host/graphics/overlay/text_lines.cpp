/*
 * Turns a string and a font number into a cached pair of pictures. CacheTextLine looks the key up
 * in gTextLines; on a miss it picks a slot, measures the line, sizes both buffers, draws the
 * glyphs from the font's atlas into the large picture and averages that into the small one. A slot
 * keeps its buffers when it changes lines, so a new line allocates only when it needs more pixels
 * than the slot already has. The key is written last, once both pictures are complete.
 */
#include "text_lines.h"

#include "graphics/direct3d/frame_pacing.h"
#include "menus/pages/host_page_state.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

TextLineCache gTextLines;

enum : uint32_t { kFnvOffsetBasis = 0x811C9DC5, kFnvPrime = 16777619 };

uint32_t TextLineKey(const char* text, uint32_t font) {
  uint32_t key = kFnvOffsetBasis;
  for (const char* c = text; *c != 0; c++) key = (key ^ (uint8_t)*c) * kFnvPrime;
  // Adding 256 puts the font numbers above the byte range, so folding in a font differs from
  // folding in one more character. The final | 1 keeps the key off 0, which marks an empty slot.
  return ((key ^ (font + 256)) * kFnvPrime) | 1;
}

static const HostGlyph& GlyphOf(uint8_t code) {
  // Bytes outside printable ASCII, those from 128 up included, are drawn as a question mark, which
  // also bounds the index below.
  if (code < 32 || code > 126) code = '?';
  return gHostFont.glyphs[code - kHostGlyphFirst];
}

// The large picture's width: the advances, and the last glyph's overhang, capped.
static uint32_t MeasureLine(const char* text) {
  uint32_t width = 0;
  const HostGlyph* last = nullptr;
  for (const char* c = text; *c != 0 && width < kTextLineMaxWidth; c++) {
    last = &GlyphOf((uint8_t)*c);
    width += last->advance;
  }
  // A last glyph 23 wide with an advance of 20 adds 3, or its right edge would be cut off.
  if (last != nullptr && last->width > last->advance) width += last->width - last->advance;
  // Rounded up to a multiple of 4 so that ReduceLine finds four columns in every block: 37 becomes
  // 40, and the small picture is 10 wide.
  width = (width + 3) & ~3u;
  // An empty string still gets one block, so no buffer is asked for with zero pixels.
  if (width < 4) width = 4;
  return width < kTextLineMaxWidth ? width : kTextLineMaxWidth;
}

static void LimitedWarning(const char* format, uint32_t first, uint32_t second) {
  // Both kinds of refusal share this count, which goes on after the logging stops.
  if (gTextLines.refusals++ < kTextLineWarnings) LogMessage(kLogWarning, format, first, second);
}

static void EmptySlot(TextLineSlot* slot) {
  // Capacities are in pixels, the page calls take bytes. Clearing the slot also zeroes its key, so
  // it counts as empty again.
  PageFree(slot->large.pixels, slot->largeCapacity * 4);
  PageFree(slot->small.pixels, slot->smallCapacity * 4);
  *slot = {};
}

// Grows a buffer to hold count pixels; buffers never shrink. 0 when memory was refused.
static int EnsurePixels(HostPicture* picture, uint32_t* capacity, uint32_t count) {
  if (*capacity >= count && picture->pixels != nullptr) return 1;
  // The old pixels are not copied, since the caller redraws the whole picture. If the allocation
  // then fails, the pointer is null and the capacity 0, so the two still agree.
  PageFree(picture->pixels, *capacity * 4);
  picture->pixels = (uint32_t*)PageAlloc(count * 4);
  *capacity = picture->pixels != nullptr ? count : 0;
  return picture->pixels != nullptr;
}

// The source texel over the destination, in whole numbers.
static uint32_t Over(uint32_t source, uint32_t destination) {
  uint32_t a = source >> 24;
  uint32_t destinationAlpha = destination >> 24;
  // Past this test the destination has some alpha, so j below is not 0 when it divides.
  if (a == 255 || destinationAlpha == 0) return source;
  // The destination's weight, times 255. Source alpha 128 over an opaque texel gives 127 * 255, so
  // j is 255, and a channel of 200 over 100 becomes (25600 + 12700) / 255 = 150.
  uint32_t i = (255 - a) * destinationAlpha;
  uint32_t j = a + i / 255;
  uint32_t result = j << 24;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    uint32_t s = (source >> shift) & 0xFF;
    uint32_t d = (destination >> shift) & 0xFF;
    result |= ((s * a + i * d / 255) / j) << shift;
  }
  return result;
}

static void DrawLine(const char* text, const HostPicture& atlas, HostPicture* large) {
  uint32_t width = large->width;
  uint32_t height = large->height;
  uint32_t rows = height < atlas.height ? height : atlas.height;
  // Without an atlas the line stays fully transparent, but it is still cached.
  if (atlas.pixels == nullptr) return;
  uint32_t pen = 0;
  for (const char* c = text; *c != 0 && pen < width; c++) {
    const HostGlyph& glyph = GlyphOf((uint8_t)*c);
    for (uint32_t column = 0; column < glyph.width; column++) {
      uint32_t to = pen + column;
      uint32_t from = glyph.column + column;
      // Clips the glyph at the right edge of the picture and of the atlas.
      if (to >= width || from >= atlas.width) break;
      for (uint32_t row = 0; row < rows; row++) {
        uint32_t source = atlas.pixels[row * atlas.width + from];
        if ((source >> 24) == 0) continue;
        uint32_t& destination = large->pixels[row * width + to];
        // A glyph can be wider than its advance and reach into the next one's columns, so texels
        // are blended, not overwritten.
        destination = Over(source, destination);
      }
    }
    pen += glyph.advance;
  }
}

// Each small texel is the alpha-weighted mean of a 4 x 4 block; rows past the large picture's
// height are left out of the last block.
static void ReduceLine(const HostPicture& large, HostPicture* small) {
  for (uint32_t y = 0; y < small->height; y++) {
    uint32_t firstRow = y * 4;
    // With a large height of 30 the small picture has 8 rows, and the last block takes only rows
    // 28 and 29.
    uint32_t endRow = firstRow + 4 < large.height ? firstRow + 4 : large.height;
    for (uint32_t x = 0; x < small->width; x++) {
      uint32_t alphaSum = 0;
      uint32_t colourSum[3] = {0, 0, 0};
      uint32_t taken = 0;
      for (uint32_t row = firstRow; row < endRow; row++) {
        const uint32_t* texel = &large.pixels[row * large.width + x * 4];
        for (uint32_t k = 0; k < 4; k++) {
          uint32_t alpha = texel[k] >> 24;
          alphaSum += alpha;
          for (uint32_t channel = 0; channel < 3; channel++) {
            // Weighting by alpha keeps the black of empty texels out of the glyph edges.
            colourSum[channel] += ((texel[k] >> (8 * channel)) & 0xFF) * alpha;
          }
          taken++;
        }
      }
      uint32_t result = 0;
      if (alphaSum != 0) {
        // Eight opaque white texels out of 16 give alpha 127, while the colour stays 255.
        result = (alphaSum / taken) << 24;
        for (uint32_t channel = 0; channel < 3; channel++) result |= (colourSum[channel] / alphaSum) << (8 * channel);
      }
      small->pixels[y * small->width + x] = result;
    }
  }
}

int32_t CacheTextLine(const char* text, uint32_t font) {
  if (gHostPageState.hostFontReady.load(std::memory_order_relaxed) == 0 || text == nullptr) return -1;
  uint32_t height = gHostFont.glyphHeight;
  if (height == 0) return -1;
  uint32_t key = TextLineKey(text, font);
  uint32_t frame = CurrentFrameNumber();

  int32_t empty = -1;
  int32_t stale = -1;
  // One pass finds a hit, the first empty slot and the longest unused idle slot. It can't stop at
  // an empty slot, as the line may be in a later one.
  for (uint32_t i = 0; i < kTextLineSlotCount; i++) {
    TextLineSlot& slot = gTextLines.slots[i];
    if (slot.key == key) {
      slot.lastUse = frame;
      return (int32_t)i;
    }
    if (slot.key == 0) {
      // The sum is taken in 64 bits so it can't wrap. A slot last used in frame 100 may be taken
      // from frame 109 on.
      if (empty < 0) empty = (int32_t)i;
    } else if ((uint64_t)slot.lastUse + kTextLineIdleFrames < frame &&
               (stale < 0 || slot.lastUse < gTextLines.slots[stale].lastUse)) {
      stale = (int32_t)i;
    }
  }
  // Empty slots go first, so an idle line is kept while there is room.
  int32_t chosen = empty >= 0 ? empty : stale;
  if (chosen < 0) {
    LimitedWarning("render: more than %d lines of text at once: some are not drawn", kTextLineSlotCount, 0);
    return -1;
  }

  TextLineSlot* slot = &gTextLines.slots[chosen];
  uint32_t width = MeasureLine(text);
  uint32_t smallWidth = width / 4;
  uint32_t smallHeight = (height + 3) / 4;
  if (!EnsurePixels(&slot->large, &slot->largeCapacity, width * height) ||
      !EnsurePixels(&slot->small, &slot->smallCapacity, smallWidth * smallHeight)) {
    // One buffer may already be replaced while the slot still has its former line's key; emptying
    // it stops a later lookup from finding that line.
    EmptySlot(slot);
    LimitedWarning("render: no memory for a %ux%u line of text: it is not drawn", width, height);
    return -1;
  }
  slot->large.width = width;
  slot->large.height = height;
  // A reused buffer still holds the former line, and DrawLine skips transparent texels.
  MemFill(slot->large.pixels, 0, width * height * 4);
  DrawLine(text, gHostFont.atlases[font < kHostFontCount ? font : 0], &slot->large);
  slot->small.width = smallWidth;
  slot->small.height = smallHeight;
  ReduceLine(slot->large, &slot->small);
  slot->key = key;
  slot->lastUse = frame;
  return chosen;
}
