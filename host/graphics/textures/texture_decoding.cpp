/*
 * Decodes stored texture levels into 32-bit ARGB texels, written row by row without padding. A
 * resource's level and a bare DXT image are both described as a TextureLevelBytes and handed to
 * DecodeLevelBytes, which checks that the data covers the picture before reading it. From there
 * the path splits into single texels and 4 x 4 blocks. A format's number must be known both to
 * RowBytes and to one of these two paths. The one state kept between calls is the record of
 * unknown formats already logged.
 */
#include "texture_decoding.h"

#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "runtime/log.h"

// floor(x * 255 / (2^bits - 1)), the one widening of every narrow channel here.
static uint32_t Widen(uint32_t x, uint32_t bits) { return x * 255 / ((1u << bits) - 1); }

// Nothing is masked here, so each channel must already lie in 0..255 or it spills into its
// neighbour.
static uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

static uint32_t Read16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

static uint32_t Read32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : (uint32_t)v; }

// ITU-R BT.601 studio range in integers.
static uint32_t YuvTexel(int32_t y, int32_t u, int32_t v) {
  // The factors are in 256ths, and the 128 added before each shift rounds. With u = v = 128, y =
  // 16 gives 0 and y = 235 gives 65390 >> 8 = 255. Other mixes leave the range, hence the signed
  // sums and the clamp.
  int32_t c = 298 * (y - 16);
  int32_t d = u - 128;
  int32_t e = v - 128;
  return Argb(0xFF,
              Clamp255((c + 409 * e + 128) >> 8),
              Clamp255((c - 100 * d - 208 * e + 128) >> 8),
              Clamp255((c + 516 * d + 128) >> 8));
}

// ---- Block compression ----
//
// Endpoints 5-6-5 widened as above; DXT1 with c0 <= c1 has (a + b) / 2 and transparent black, every
// other block (2a + b) / 3 and (a + 2b) / 3; DXT3 alpha x 17; DXT5 alpha ((7 - i) a0 + i a1) / 7
// when a0 > a1, else ((5 - i) a0 + i a1) / 5 with 0 and 255; every division truncates.

static void Widen565(uint32_t c, uint32_t rgb[3]) {
  // Green has six bits, the others five: 0x8410 holds 16, 32, 16 and widens to 131, 129, 131.
  rgb[0] = Widen(c >> 11 & 31, 5);
  rgb[1] = Widen(c >> 5 & 63, 6);
  rgb[2] = Widen(c & 31, 5);
}

static void ColourPalette(const uint8_t* block, bool dxt1, uint32_t colours[4]) {
  uint32_t c0 = Read16(block), c1 = Read16(block + 2);
  uint32_t a[3], b[3];
  Widen565(c0, a);
  Widen565(c1, b);
  colours[0] = Argb(0xFF, a[0], a[1], a[2]);
  colours[1] = Argb(0xFF, b[0], b[1], b[2]);
  // The raw 16-bit endpoints are compared, not the widened colours, since their order is what
  // selects the mode. In blocks with separate alpha the order means nothing, so the flag has to be
  // false for them.
  if (dxt1 && c0 <= c1) {
    colours[2] = Argb(0xFF, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    colours[3] = 0;
  } else {
    // For a channel with endpoints 255 and 0, the two steps are 170 and 85.
    colours[2] = Argb(0xFF, (2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, (2 * a[2] + b[2]) / 3);
    colours[3] = Argb(0xFF, (a[0] + 2 * b[0]) / 3, (a[1] + 2 * b[1]) / 3, (a[2] + 2 * b[2]) / 3);
  }
}

static void Dxt5Alphas(uint32_t a0, uint32_t a1, uint32_t alphas[8]) {
  alphas[0] = a0;
  alphas[1] = a1;
  if (a0 > a1) {
    // Fills entries 2 to 7. Endpoints 255 and 0 give 218 for i = 1 and 36 for i = 6.
    for (uint32_t i = 1; i < 7; i++) alphas[1 + i] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    // Fills entries 2 to 5, leaving the last two for the fixed values. Endpoints 0 and 255 give
    // 51, 102, 153 and 204.
    for (uint32_t i = 1; i < 5; i++) alphas[1 + i] = ((5 - i) * a0 + i * a1) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
}

// One 4 x 4 block into its 16 texels, row by row.
static void DecodeBlock(const uint8_t* block, uint32_t format, uint32_t texels[16]) {
  // Format 12 is colour alone; the 16-byte blocks hold alpha in the first 8 bytes and colour in
  // the last 8.
  const uint8_t* colourBlock = format == 12 ? block : block + 8;
  uint32_t colours[4];
  ColourPalette(colourBlock, format == 12, colours);
  uint32_t indices = Read32(colourBlock + 4);
  // Two bits a texel, lowest first: texel 5 uses bits 10 and 11.
  for (uint32_t i = 0; i < 16; i++) texels[i] = colours[indices >> (2 * i) & 3];
  if (format == 14) {
    uint64_t bits = (uint64_t)Read32(block) | (uint64_t)Read32(block + 4) << 32;
    // Four bits a texel; times 17 spreads 0..15 over 0..255, so 8 becomes 136. The alpha from the
    // colour palette is masked away first.
    for (uint32_t i = 0; i < 16; i++) texels[i] = (texels[i] & 0xFFFFFF) | (uint32_t)(bits >> (4 * i) & 15) * 17 << 24;
  } else if (format == 15) {
    uint32_t alphas[8];
    Dxt5Alphas(block[0], block[1], alphas);
    uint64_t bits = 0;
    // The six index bytes are joined because three-bit indices cross byte borders: texel 5 uses
    // bits 15 to 17, from the second and third bytes.
    for (uint32_t i = 0; i < 6; i++) bits |= (uint64_t)block[2 + i] << (8 * i);
    for (uint32_t i = 0; i < 16; i++) texels[i] = (texels[i] & 0xFFFFFF) | alphas[bits >> (3 * i) & 7] << 24;
  }
}

// ---- Levels ----

static bool IsDxt(uint32_t format) { return format == 12 || format == 14 || format == 15; }

// Bytes a row (a block row for DXT) needs, or 0 for a format with no decoder.
static uint32_t RowBytes(uint32_t format, uint32_t width) {
  // A format listed here also needs a case in DecodeTexel or, for blocks, in IsDxt and
  // DecodeBlock; the row size alone makes DecodeLevelBytes try to decode it.
  switch (format) {
    case 0:
    case 19:
    case 1:
    case 27:
    case 11:
    case 25:
    case 31: return width;
    case 2:
    case 16:
    case 3:
    case 28:
    case 4:
    case 29:
    case 5:
    case 17:
    case 26:
    case 32: return width * 2;
    case 6:
    case 18:
    case 7:
    case 30: return width * 4;
    case 36:
    // Two texels share 4 bytes and an odd width still takes a whole pair: width 5 needs 12 bytes.
    case 37: return (width + 1) / 2 * 4;
    // Widths round up to whole blocks: 10 texels take 3 blocks, 24 bytes here.
    case 12: return (width + 3) / 4 * 8;
    case 14:
    case 15: return (width + 3) / 4 * 16;
    default: return 0;
  }
}

static uint32_t DecodeTexel(const uint8_t* row, uint32_t x, const TextureLevelBytes& level) {
  switch (level.format) {
    case 0:
    case 19: return Argb(0xFF, row[x], row[x], row[x]);
    case 1:
    // The one byte goes into all four channels, alpha included.
    case 27: return row[x] * 0x01010101u;
    case 2:
    case 16:
    case 3:
    case 28: {
      uint32_t v = Read16(row + 2 * x);
      // Formats 3 and 28 ignore the top bit and are opaque; in 2 and 16 that bit makes alpha 0 or
      // 255.
      uint32_t a = (level.format == 3 || level.format == 28) ? 0xFF : (v >> 15) * 0xFF;
      return Argb(a, Widen(v >> 10 & 31, 5), Widen(v >> 5 & 31, 5), Widen(v & 31, 5));
    }
    case 4:
    case 29: {
      uint32_t v = Read16(row + 2 * x);
      return Argb(Widen(v >> 12, 4), Widen(v >> 8 & 15, 4), Widen(v >> 4 & 15, 4), Widen(v & 15, 4));
    }
    case 5:
    case 17: {
      uint32_t v = Read16(row + 2 * x);
      return Argb(0xFF, Widen(v >> 11, 5), Widen(v >> 5 & 63, 6), Widen(v & 31, 5));
    }
    case 6:
    case 18: return Read32(row + 4 * x);
    case 7:
    case 30: return Read32(row + 4 * x) | 0xFF000000u;
    // An index past the palette gives transparent black. DecodeTextureLevel leaves the entry count
    // at 0 when there is no palette, so the pointer is not followed then.
    case 11: return row[x] < level.paletteEntries ? level.palette[row[x]] : 0;
    case 25:
    // Only alpha is stored; the colour is white.
    case 31: return (uint32_t)row[x] << 24 | 0xFFFFFF;
    case 26:
    case 32: return Argb(row[2 * x + 1], row[2 * x], row[2 * x], row[2 * x]);
    case 36: {
      const uint8_t* pair = row + x / 2 * 4;  // Y0 U Y1 V
      // Both texels of a pair share U and V. For x = 3 the pair starts at byte 4 and the
      // brightness is at byte 6.
      return YuvTexel(pair[(x & 1) * 2], pair[1], pair[3]);
    }
    case 37: {
      const uint8_t* pair = row + x / 2 * 4;  // U Y0 V Y1
      return YuvTexel(pair[1 + (x & 1) * 2], pair[0], pair[2]);
    }
    default: return kUndecodedTexel;
  }
}

enum : uint32_t { kFormatsLogged = 256 };
static uint32_t gUnknownFormatsLogged[kFormatsLogged / 32];

static void NoteUnknownFormat(uint32_t format) {
  // Each format below 255 has a bit of its own; 255 and everything above share the last one, so
  // only the first of those is logged.
  uint32_t slot = format < kFormatsLogged ? format : kFormatsLogged - 1;
  uint32_t& word = gUnknownFormatsLogged[slot / 32];
  if ((word & (1u << (slot % 32))) != 0) return;
  word |= 1u << (slot % 32);
  LogMessage(kLogWarning, "render: texture format %x not decoded yet", format);
}

void DecodeLevelBytes(const TextureLevelBytes& level, uint32_t* out) {
  uint32_t width = level.width, height = level.height;
  uint64_t count = (uint64_t)width * height;
  uint32_t rowBytes = RowBytes(level.format, width);
  if (rowBytes == 0) {
    NoteUnknownFormat(level.format);
    // The whole output is still written, so the caller never sees leftover memory.
    for (uint64_t i = 0; i < count; i++) out[i] = kUndecodedTexel;
    return;
  }
  bool dxt = IsDxt(level.format);
  uint32_t rows = dxt ? (height + 3) / 4 : height;
  // The last row needs only its own bytes, not the full pitch: 4 rows of 40 bytes at pitch 64 need
  // 3 * 64 + 40 = 232. The test for 0 rows keeps rows - 1 from wrapping.
  bool fits = level.data != nullptr && level.pitch >= rowBytes &&
              (rows == 0 || (uint64_t)(rows - 1) * level.pitch + rowBytes <= level.size);
  if (!fits) {
    // Data that does not cover the whole picture is not decoded in part; all of it becomes
    // transparent black.
    for (uint64_t i = 0; i < count; i++) out[i] = 0;
    return;
  }
  if (!dxt) {
    for (uint32_t y = 0; y < height; y++) {
      const uint8_t* row = level.data + (size_t)y * level.pitch;
      uint32_t* line = out + (size_t)y * width;
      for (uint32_t x = 0; x < width; x++) line[x] = DecodeTexel(row, x, level);
    }
    return;
  }
  uint32_t blockBytes = level.format == 12 ? 8 : 16;
  for (uint32_t by = 0; by < rows; by++) {
    const uint8_t* row = level.data + (size_t)by * level.pitch;
    for (uint32_t bx = 0; bx < (width + 3) / 4; bx++) {
      uint32_t texels[16];
      DecodeBlock(row + (size_t)bx * blockBytes, level.format, texels);
      // A partial block at the right or bottom edge keeps only the texels inside the picture.
      for (uint32_t j = 0; j < 4 && by * 4 + j < height; j++) {
        for (uint32_t i = 0; i < 4 && bx * 4 + i < width; i++) {
          out[(size_t)(by * 4 + j) * width + bx * 4 + i] = texels[j * 4 + i];
        }
      }
    }
  }
}

static uint32_t LevelSize(uint32_t size, uint32_t level) {
  // A level past the last halving is 1 texel wide: 10 gives 2 at level 2 and 1 at level 4. The
  // test for 32 keeps the shift defined.
  uint32_t s = level < 32 ? size >> level : 0;
  return s == 0 ? 1 : s;
}

void DecodeTextureLevel(const HostResource* texture, uint32_t level, uint32_t* out, const HostResource* palette) {
  uint32_t width = LevelSize(texture->width, level);
  uint32_t height = LevelSize(texture->height, level);
  uint32_t faces = texture->faces == 0 ? 1 : texture->faces;
  // Faces lie one after another in storage, each with the same share of it and the same level
  // offsets.
  uint32_t faceBytes = texture->storageSize / faces;
  TextureLevelBytes bytes = {};
  bytes.pitch = level < kResourceLevelLimit ? texture->pitches[level] : 0;
  bytes.width = width;
  bytes.height = height;
  bytes.format = texture->format;
  if (palette != nullptr && palette->storage != 0) {
    bytes.palette = AtAddress<const uint32_t>(palette->storage);
    // A palette entry is a 32-bit colour, hence the division by 4.
    bytes.paletteEntries = palette->storageSize / 4;
  }
  uint32_t offset = level < kResourceLevelLimit ? texture->levelOffsets[level] : 0xFFFFFFFFu;
  for (uint32_t face = 0; face < faces; face++) {
    // Reset for each face, so that a level outside the storage reaches DecodeLevelBytes without
    // data and is filled instead of read.
    bytes.data = nullptr;
    bytes.size = 0;
    if (texture->storage != 0 && level < kResourceLevelLimit && offset < faceBytes) {
      bytes.data = AtAddress<const uint8_t>(texture->storage) + (size_t)face * faceBytes + offset;
      // The size ends at this face's share, so a level that is too long fails the check there and
      // does not run into the next face.
      bytes.size = faceBytes - offset;
    }
    // Faces follow each other in the output too, so out must hold faces * width * height texels.
    DecodeLevelBytes(bytes, out + (size_t)face * width * height);
  }
}

void DecodeDxtImage(const uint8_t* data, size_t dataSize, uint32_t width, uint32_t height, uint32_t kind,
                    uint32_t* out) {
  // The one-level layout a texture of this size would get.
  if (width == 0 || height == 0) return;
  TextureLevelBytes bytes = {};
  // Every kind other than DXT1 is decoded as DXT5.
  bytes.format = kind == kDxtKindDxt1 ? 12 : 15;
  bytes.data = data;
  bytes.size = dataSize;
  bytes.width = width;
  bytes.height = height;
  // Block rows are taken as packed without gaps: a DXT1 image 10 texels wide gets a pitch of 24.
  bytes.pitch = RowBytes(bytes.format, bytes.width);
  DecodeLevelBytes(bytes, out);
}
