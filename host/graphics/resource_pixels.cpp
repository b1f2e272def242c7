/*
 * Converts single texels between the console's packed formats and ARGB 8888, with one switch over
 * the format number in each direction. Both work on bytes, low byte first, so a row needs no
 * alignment. Decoding and encoding again gives back the same colour bits, but the unused top bits
 * of the opaque formats are not kept.
 */
#include "resource_pixels.h"

// 31 becomes 248 + 7 = 255, and 16 becomes 128 + 4 = 132.
static uint32_t Widen5(uint32_t x) { return x * 8 + x / 4; }
static uint32_t Widen6(uint32_t x) { return x * 4 + x / 16; }

static uint32_t Read16(const uint8_t* row, uint32_t index) {
  return (uint32_t)row[2 * index] | (uint32_t)row[2 * index + 1] << 8;
}

static uint32_t Read32(const uint8_t* row, uint32_t index) {
  const uint8_t* p = row + 4 * index;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint32_t DecodePixel(uint32_t index, const uint8_t* row, uint32_t format) {
  switch (format) {
    case 2:
    case 3:
    case 16:
    case 28: {
      uint32_t v = Read16(row, index);
      // Formats 3 and 28 are opaque whatever their top bit; in 2 and 16 it selects alpha 255 or 0.
      uint32_t a = (format == 3 || format == 28 || (v & 0x8000) != 0) ? 0xFF : 0;
      return Argb(a, Widen5(v >> 10 & 31), Widen5(v >> 5 & 31), Widen5(v & 31));
    }
    case 4:
    case 29: {
      uint32_t v = Read16(row, index);
      // Times 17 repeats the four bits: 0xA becomes 0xAA.
      return Argb((v >> 12 & 15) * 17, (v >> 8 & 15) * 17, (v >> 4 & 15) * 17, (v & 15) * 17);
    }
    case 5:
    case 17: {
      uint32_t v = Read16(row, index);
      return Argb(0xFF, Widen5(v >> 11 & 31), Widen6(v >> 5 & 63), Widen5(v & 31));
    }
    case 6:
    case 18: return Read32(row, index);
    case 7:
    case 30: return Read32(row, index) | 0xFF000000u;
    default: return 0;
  }
}

static void Write16(uint8_t* row, uint32_t index, uint32_t value) {
  row[2 * index] = (uint8_t)value;
  row[2 * index + 1] = (uint8_t)(value >> 8);
}

void EncodePixel(uint32_t index, uint8_t* row, uint32_t format, uint32_t argb) {
  uint32_t a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  switch (format) {
    case 2:
    case 3:
    case 16:
    // Alpha from 128 up sets the top bit, also in formats 3 and 28, where DecodePixel ignores it.
    case 28: Write16(row, index, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); return;
    case 4:
    case 29: Write16(row, index, (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); return;
    case 5:
    case 17: Write16(row, index, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3); return;
    case 6:
    case 7:
    case 18:
    case 30: {
      uint8_t* p = row + 4 * index;
      p[0] = (uint8_t)b;
      p[1] = (uint8_t)g;
      p[2] = (uint8_t)r;
      p[3] = (uint8_t)a;
      return;
    }
    default: return;
  }
}
