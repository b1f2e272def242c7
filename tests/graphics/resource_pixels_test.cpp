// The pixel decoder against Pillow's raw unpackers (the cases are made at build time), and the
// encoder that CopyRects writes with.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include "graphics/resource_pixels.h"

namespace {

struct PixelCase {
  uint32_t format;
  uint32_t texel;
  uint32_t argb;
};

const PixelCase kPillowCases[] = {
#include "pixel_reference.inc"
};

}  // namespace

TEST(DecodePixel, AgreesWithPillowForEveryPlainFormat) {
  std::vector<uint32_t> seen;
  uint32_t failures = 0;
  for (const PixelCase& c : kPillowCases) {
    bool wide = c.format == 6 || c.format == 7 || c.format == 18 || c.format == 30;
    // The texel in the middle of a row, at index 3: the index counts texels of the format's size.
    uint8_t row[32];
    memset(row, 0xA5, sizeof(row));
    if (wide) {
      memcpy(row + 12, &c.texel, 4);
    } else {
      uint16_t texel = (uint16_t)c.texel;
      memcpy(row + 6, &texel, 2);
    }
    uint32_t got = DecodePixel(3, row, c.format);
    if (got != c.argb && ++failures <= 10) {
      ADD_FAILURE() << "format " << c.format << " texel " << std::hex << c.texel << ": " << got << ", Pillow "
                    << c.argb;
    }
    if (seen.empty() || seen.back() != c.format) seen.push_back(c.format);
  }
  EXPECT_EQ(failures, 0u);
  EXPECT_EQ(seen, (std::vector<uint32_t>{2, 3, 16, 28, 4, 29, 5, 17, 6, 18, 7, 30}));
}

TEST(DecodePixel, NarrowChannelsWidenByRepeatingTheirTopBits) {
  struct Case {
    uint32_t format, texel, argb;
  };
  const Case cases[] = {
      {2, 0x4000, 0x00840000},  // red 16 of 31: 132, where scaling would give 131
      {2, 0xC210, 0xFF848484},
      {5, 0x0400, 0xFF008200},  // green 32 of 63: 130
      {5, 0xFFFF, 0xFFFFFFFF},
      {4, 0x8421, 0x88442211},
      {3, 0x0000, 0xFF000000},
      {0, 0xFFFF, 0},  // palette, compressed, depth and other formats decode to 0
      {12, 0xFFFF, 0},
      {19, 0xFFFF, 0},
      {46, 0xFFFF, 0},
  };
  for (const Case& c : cases) {
    uint8_t row[4];
    memcpy(row, &c.texel, 4);
    EXPECT_EQ(DecodePixel(0, row, c.format), c.argb) << "format " << c.format << " texel " << std::hex << c.texel;
  }
}

TEST(EncodePixel, KeepsEachChannelsTopBitsAndDecodesBack) {
  struct Case {
    uint32_t format, argb, texel;
  };
  const Case cases[] = {
      {16, 0x80FF0000, 0xFC00},
      {16, 0x7FFF0000, 0x7C00},
      {28, 0x00FFFFFF, 0x7FFF},
      {16, 0xFF0A1B2C, 0x8465},  // 0x0A>>3 = 1, 0x1B>>3 = 3, 0x2C>>3 = 5
      {29, 0x12345678, 0x1357},
      {17, 0xFF0A1B2C, 0x08C5},
      {18, 0x01020304, 0x01020304},
      {30, 0x01020304, 0x01020304},
  };
  for (const Case& c : cases) {
    uint8_t row[12];
    memset(row, 0xEE, sizeof(row));
    EncodePixel(1, row, c.format, c.argb);
    uint32_t texel = 0;
    bool wide = c.format == 18 || c.format == 30;
    memcpy(&texel, row + (wide ? 4 : 2), wide ? 4 : 2);
    EXPECT_EQ(texel, c.texel) << "format " << c.format << " colour " << std::hex << c.argb;
    EXPECT_EQ(row[0], 0xEE) << "the texel before is left alone";
    EXPECT_EQ(row[wide ? 8 : 4], 0xEE) << "the texel after is left alone";
  }
  // Every 16-bit texel survives a decode and an encode.
  for (uint32_t format : {16u, 29u, 17u}) {
    for (uint32_t v = 0; v < 0x10000; v++) {
      uint8_t row[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
      uint8_t back[2];
      EncodePixel(0, back, format, DecodePixel(0, row, format));
      ASSERT_EQ((uint32_t)(back[0] | back[1] << 8), v) << "format " << format;
    }
  }
}
