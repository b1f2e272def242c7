// The swizzle helpers against a model of the Xbox's swizzled (Morton-order) textures, and CopyRects'
// copies, shrinks, clips, format changes and refusals.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/direct3d/resource_entry_points.h"
#include "graphics/host_address.h"
#include "graphics/resource_pixels.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "test_platform.h"

// The console's swizzle: the bits of x, y (and z) interleaved from the lowest up, x first, each axis
// dropping out once its edge (a power of two) has no more bits.
static uint32_t MortonOffset(uint32_t x, uint32_t y, uint32_t z, uint32_t width, uint32_t height, uint32_t depth) {
  // bit moves on only when an axis still has a bit to give, so the offsets stay dense. In an 8 x 2
  // texture, x = 5 and y = 1 give x's bit 0 at place 0, y's bit at place 1, then x's bits 1 and 2
  // at places 2 and 3: 1 + 2 + 8 = 11.
  uint32_t offset = 0, bit = 0;
  for (uint32_t i = 0; (1u << i) < width || (1u << i) < height || (1u << i) < depth; i++) {
    if ((1u << i) < width) offset |= (x >> i & 1) << bit++;
    if ((1u << i) < height) offset |= (y >> i & 1) << bit++;
    if ((1u << i) < depth) offset |= (z >> i & 1) << bit++;
  }
  return offset;
}

// Repeatable noise: the same seed gives the same bytes, so a failure comes back on the next run.
// The top byte of the state is taken because the low bits of such a generator repeat after very
// few steps; the lowest merely alternates.
static std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed;
  for (uint8_t& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = (uint8_t)(state >> 24);
  }
  return bytes;
}

namespace {

// One call of SwizzleRect. When withRect or withPoint is false, a null pointer is passed and the
// field beside it is ignored; a pitch of 0 is passed on as it is and means rows without gaps.
struct SwizzleCase {
  const char* what;
  uint32_t width, height, bytes, pitch;
  bool withRect;
  GuestRect rect;
  bool withPoint;
  GuestPoint point;
};

}  // namespace

// What the console would hold after the game's swizzle, read back in linear order, is what the
// host's linear texture must hold.
TEST(SwizzleRect, MatchesTheConsolesTextureReadLinearly) {
  const SwizzleCase cases[] = {
      {"whole 16 x 8, 4 bytes, no pitch", 16, 8, 4, 0, false, {}, false, {}},
      {"whole 8 x 32, 2 bytes, wider source rows", 8, 32, 2, 40, false, {}, false, {}},
      {"rectangle to the origin", 32, 16, 4, 200, true, {5, 3, 17, 11}, false, {}},
      {"rectangle to a point", 32, 32, 2, 128, true, {2, 4, 10, 20}, true, {16, 8}},
      {"whole source, the origin given", 64, 8, 1, 72, false, {}, true, {0, 0}},
  };
  for (const SwizzleCase& c : cases) {
    // Right and bottom are exclusive: {5, 3, 17, 11} is 12 columns by 8 rows. Without a rectangle
    // the source area has the texture's own size.
    uint32_t columns = c.withRect ? (uint32_t)(c.rect.right - c.rect.left) : c.width;
    uint32_t rows = c.withRect ? (uint32_t)(c.rect.bottom - c.rect.top) : c.height;
    // A pitch of 0 stands for the width of the copied area, so the first case steps 16 x 4 = 64
    // bytes a row.
    uint32_t step = c.pitch != 0 ? c.pitch : columns * c.bytes;
    uint32_t left = c.withRect ? (uint32_t)c.rect.left : 0, top = c.withRect ? (uint32_t)c.rect.top : 0;
    uint32_t px = c.withPoint ? (uint32_t)c.point.x : 0, py = c.withPoint ? (uint32_t)c.point.y : 0;
    std::vector<uint8_t> source = Pattern((size_t)step * (top + rows) + c.bytes * (left + columns), c.width);
    size_t textureBytes = (size_t)c.width * c.height * c.bytes;

    // The console: each source texel to its swizzled place, then read back in linear order.
    std::vector<uint8_t> swizzled(textureBytes, 0x5A);
    for (uint32_t v = 0; v < rows; v++) {
      for (uint32_t u = 0; u < columns; u++) {
        const uint8_t* from = &source[(size_t)(top + v) * step + (size_t)(left + u) * c.bytes];
        memcpy(&swizzled[(size_t)MortonOffset(px + u, py + v, 0, c.width, c.height, 1) * c.bytes], from, c.bytes);
      }
    }
    // Reading back through the same offsets undoes the interleaving, so expected holds the rows in
    // linear order, with the filler still in the texels outside the copied area.
    std::vector<uint8_t> expected(textureBytes);
    for (uint32_t y = 0; y < c.height; y++) {
      for (uint32_t x = 0; x < c.width; x++) {
        memcpy(&expected[((size_t)y * c.width + x) * c.bytes],
               &swizzled[(size_t)MortonOffset(x, y, 0, c.width, c.height, 1) * c.bytes],
               c.bytes);
      }
    }

    // The filler must be the same 0x5A as in swizzled: texels outside the rectangle then compare
    // equal only if SwizzleRect left them alone.
    std::vector<uint8_t> host(textureBytes, 0x5A);
    SwizzleRect(source.data(),
                c.pitch,
                c.withRect ? &c.rect : nullptr,
                host.data(),
                c.width,
                c.height,
                c.withPoint ? &c.point : nullptr,
                c.bytes);
    EXPECT_EQ(host, expected) << c.what;
  }
}

TEST(SwizzleRect, NeverWritesPastTheTexture) {
  std::vector<uint8_t> source = Pattern(64 * 64 * 4, 7);
  // The texture takes 1024 bytes; the 64 after it are a guard that must keep the filler.
  std::vector<uint8_t> host(16 * 16 * 4 + 64, 0x5A);
  GuestRect rect = {0, 0, 64, 64};
  // From (8, 8) only 8 x 8 texels of the 64 x 64 rectangle fit in the texture, so both directions
  // have to be cut.
  GuestPoint point = {8, 8};
  SwizzleRect(source.data(), 256, &rect, host.data(), 16, 16, &point, 4);
  for (size_t i = 16 * 16 * 4; i < host.size(); i++) ASSERT_EQ(host[i], 0x5A) << "byte " << i;
  // Texel (8, 8) starts at byte 544, and the 32 bytes from there are the part of the source's
  // first row that fits; the texel to its left must still hold the filler.
  EXPECT_EQ(memcmp(&host[(8 * 16 + 8) * 4], source.data(), 8 * 4), 0);
  EXPECT_EQ(host[(8 * 16 + 7) * 4], 0x5A) << "left of the point";
  // x = 16 is one past the last column, so no part of the rectangle lands in the texture.
  GuestPoint outside = {16, 0};
  SwizzleRect(source.data(), 256, &rect, host.data(), 16, 16, &outside, 4);
  EXPECT_EQ(host[0], 0x5A);
}

TEST(SwizzleBox, MatchesTheConsolesVolumeReadLinearly) {
  struct Case {
    uint32_t width, height, depth, bytes, rowPitch, slicePitch;
  };
  // The cases run from tight rows to gaps in both directions. In the third, rows of 16 bytes lie
  // 20 apart and the two rows of a slice take 40 bytes, while slices lie 64 apart.
  const Case cases[] = {{8, 4, 4, 4, 0, 0}, {4, 8, 2, 2, 12, 0}, {16, 2, 8, 1, 20, 64}, {2, 2, 16, 4, 8, 40}};
  for (const Case& c : cases) {
    uint32_t rowStep = c.rowPitch != 0 ? c.rowPitch : c.width * c.bytes;
    // A slice pitch of 0 follows from the row step, not from the width: the second case gives 8
    // rows x 12 bytes = 96.
    uint32_t sliceStep = c.slicePitch != 0 ? c.slicePitch : c.height * rowStep;
    std::vector<uint8_t> source = Pattern((size_t)sliceStep * c.depth + rowStep * c.height, c.depth);
    size_t volumeBytes = (size_t)c.width * c.height * c.depth * c.bytes;
    std::vector<uint8_t> swizzled(volumeBytes);
    for (uint32_t z = 0; z < c.depth; z++) {
      for (uint32_t y = 0; y < c.height; y++) {
        for (uint32_t x = 0; x < c.width; x++) {
          memcpy(&swizzled[(size_t)MortonOffset(x, y, z, c.width, c.height, c.depth) * c.bytes],
                 &source[(size_t)z * sliceStep + (size_t)y * rowStep + (size_t)x * c.bytes],
                 c.bytes);
        }
      }
    }
    std::vector<uint8_t> expected(volumeBytes);
    for (uint32_t z = 0; z < c.depth; z++) {
      for (uint32_t y = 0; y < c.height; y++) {
        for (uint32_t x = 0; x < c.width; x++) {
          memcpy(&expected[(((size_t)z * c.height + y) * c.width + x) * c.bytes],
                 &swizzled[(size_t)MortonOffset(x, y, z, c.width, c.height, c.depth) * c.bytes],
                 c.bytes);
        }
      }
    }
    std::vector<uint8_t> host(volumeBytes, 0);
    // The expected volume is built without any offset, so a SwizzleBox that heeded this point
    // would shift its texels and fail.
    GuestPoint ignored = {3, 3};
    SwizzleBox(
        source.data(), c.rowPitch, c.slicePitch, nullptr, host.data(), c.width, c.height, c.depth, &ignored, c.bytes);
    EXPECT_EQ(host, expected) << c.width << "x" << c.height << "x" << c.depth;
  }
}

namespace {

// Each test starts with an empty log, a cleared device, the card's renderer off and nothing
// recorded. Surfaces listed in made belong to the fixture, which gives back one reference each, so
// a test must not release them itself.
class CopyRectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeTestLog();
    gDevice = {};
    gGpuRendererActive = 0;
    ResetRecordingForTest();
  }
  void TearDown() override {
    gGpuRendererActive = 0;
    // The device lets go of its back buffer pointer before the surfaces are released, so it never
    // points at a released one. The reset comes last because it sweeps the deferred frees.
    gDevice = {};
    for (HostResource* surface : made) D3DResource_Release(surface);
    ResetRecordingForTest();
  }
  HostResource* Surface(uint32_t width, uint32_t height, uint32_t format, uint32_t seed) {
    HostResource* surface;
    CreateImageSurface(width, height, format, &surface);
    // Fills the whole storage, row padding included, so that a write into the padding can be
    // noticed later.
    std::vector<uint8_t> bytes = Pattern(surface->storageSize, seed);
    memcpy(AtAddress<void>(surface->storage), bytes.data(), bytes.size());
    made.push_back(surface);
    return surface;
  }
  std::vector<HostResource*> made;
};

// Rows are found by the stored pitch, not by the width: in a 300-wide surface with a pitch of
// 1216, pixel (1, 2) is at byte 2 x 1216 + 4 = 2436.
uint32_t Pixel32(const HostResource* surface, uint32_t x, uint32_t y) {
  uint32_t value;
  memcpy(&value, AtAddress<uint8_t>(surface->storage + y * surface->pitches[0] + 4 * x), 4);
  return value;
}

uint32_t Pixel16(const HostResource* surface, uint32_t x, uint32_t y) {
  uint16_t value;
  memcpy(&value, AtAddress<uint8_t>(surface->storage + y * surface->pitches[0] + 2 * x), 2);
  return value;
}

// The average of a box of 32-bit pixels, channel by channel, rounded down.
uint32_t BoxAverage(const HostResource* source, uint32_t x0, uint32_t y0, uint32_t sx, uint32_t sy) {
  // Each 8-bit channel is summed on its own, so none carries into the next, and the division comes
  // before the shift back. Bytes 10, 11, 12 and 12 add up to 45 and give 11.
  uint32_t result = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    uint32_t sum = 0;
    for (uint32_t y = y0; y < y0 + sy; y++) {
      for (uint32_t x = x0; x < x0 + sx; x++) sum += Pixel32(source, x, y) >> shift & 0xFF;
    }
    result |= sum / (sx * sy) << shift;
  }
  return result;
}

}  // namespace

TEST_F(CopyRectsTest, HalvingAveragesTwoByTwoBoxes) {
  HostResource* source = Surface(640, 480, 18, 1);
  HostResource* destination = Surface(320, 240, 18, 2);
  uint32_t version = destination->contentVersion.load();
  ASSERT_EQ(CopyRects(source, nullptr, 0, destination, nullptr), 0u);
  for (uint32_t y = 0; y < 240; y++) {
    for (uint32_t x = 0; x < 320; x++) {
      ASSERT_EQ(Pixel32(destination, x, y), BoxAverage(source, 2 * x, 2 * y, 2, 2)) << x << "," << y;
    }
  }
  // A copy raises the version by exactly one, however many rows and pixels it writes.
  EXPECT_EQ(destination->contentVersion.load(), version + 1);
}

// Each axis picks its own scale: 480 / 240 is a whole 2, so rows are averaged in pairs, but 640 /
// 300 is not whole, so columns are copied one to one and those from 300 on are cut off.
TEST_F(CopyRectsTest, AWidthThatDoesNotDivideCopiesUnscaledAcrossAndClips) {
  HostResource* source = Surface(640, 480, 30, 3);
  HostResource* destination = Surface(300, 240, 30, 4);
  // 300 pixels take 1200 bytes and the pitch rounds up to a multiple of 64, which leaves the 16
  // bytes of padding checked below.
  ASSERT_EQ(destination->pitches[0], 1216u);
  std::vector<uint8_t> before(AtAddress<uint8_t>(destination->storage),
                              AtAddress<uint8_t>(destination->storage) + destination->storageSize);
  ASSERT_EQ(CopyRects(source, nullptr, 0, destination, nullptr), 0u);
  for (uint32_t y = 0; y < 240; y++) {
    for (uint32_t x = 0; x < 300; x++) {
      // X8R8G8B8 reads as opaque whatever its top byte holds.
      ASSERT_EQ(Pixel32(destination, x, y), (BoxAverage(source, x, 2 * y, 1, 2) & 0xFFFFFF) | 0xFF000000u)
          << x << "," << y;
    }
    // The row's padding past 300 pixels is never written.
    for (uint32_t b = 1200; b < 1216; b++) {
      ASSERT_EQ(AtAddress<uint8_t>(destination->storage)[y * 1216 + b], before[y * 1216 + b]) << "row " << y;
    }
  }
}

TEST_F(CopyRectsTest, RectanglesAndPointsPlaceClampedAreas) {
  HostResource* source = Surface(64, 64, 18, 5);
  HostResource* destination = Surface(64, 64, 18, 6);
  std::vector<uint32_t> before(64 * 64);
  for (uint32_t i = 0; i < 64 * 64; i++) before[i] = Pixel32(destination, i % 64, i / 64);
  // The second rectangle is clamped to {0, 0, 4, 4} before it is placed, so it starts at its point
  // and not 5 pixels further on. The third is clamped to the last 4 x 4 pixels, and its point at x
  // = -2 then drops two columns, so source column 62 lands in column 0. The fourth has no width
  // and must change nothing.
  const GuestRect rects[] = {{10, 10, 20, 14}, {-5, -5, 4, 4}, {60, 60, 80, 80}, {30, 30, 30, 40}};
  const GuestPoint points[] = {{0, 40}, {50, 0}, {-2, 0}, {0, 0}};
  ASSERT_EQ(CopyRects(source, rects, 4, destination, points), 0u);
  for (uint32_t y = 0; y < 64; y++) {
    for (uint32_t x = 0; x < 64; x++) {
      uint32_t expected = before[y * 64 + x];
      if (x < 10 && y >= 40 && y < 44) expected = Pixel32(source, 10 + x, 10 + y - 40);
      if (x >= 50 && x < 54 && y < 4) expected = Pixel32(source, x - 50, y);  // clamped to the source's corner
      if (x < 2 && y < 4) expected = Pixel32(source, 62 + x, 60 + y);         // cut at the left and at 64
      ASSERT_EQ(Pixel32(destination, x, y), expected) << x << "," << y;
    }
  }
  // Without points each area keeps its place, scaled.
  HostResource* quarter = Surface(16, 16, 18, 7);
  // 64 to 16 is a scale of 4, so this rectangle lands at (2, 3) and covers 2 x 2 pixels. The last
  // of them, (3, 4), averages the source box that starts at (12, 16).
  const GuestRect one[] = {{8, 12, 16, 20}};
  ASSERT_EQ(CopyRects(source, one, 1, quarter, nullptr), 0u);
  EXPECT_EQ(Pixel32(quarter, 2, 3), BoxAverage(source, 8, 12, 4, 4));
  EXPECT_EQ(Pixel32(quarter, 3, 4), BoxAverage(source, 12, 16, 4, 4));
}

TEST_F(CopyRectsTest, FormatsChangeOnTheWay) {
  HostResource* source = Surface(4, 1, 18, 8);
  HostResource* to1555 = Surface(4, 1, 16, 9);
  HostResource* to565 = Surface(4, 1, 17, 9);
  HostResource* from565 = Surface(4, 1, 30, 9);
  // The alphas 0x80 and 0x7F lie on either side of the limit for 1555's single alpha bit, which is
  // simply the top bit of the eight.
  const uint32_t colours[] = {0x80FF0000, 0x7F00FF00, 0xFF0A1B2C, 0x00000000};
  for (uint32_t x = 0; x < 4; x++) {
    memcpy(AtAddress<uint8_t>(source->storage + 4 * x), &colours[x], 4);
  }
  const GuestRect whole[] = {{0, 0, 4, 1}};
  ASSERT_EQ(CopyRects(source, whole, 1, to1555, nullptr), 0u);
  ASSERT_EQ(CopyRects(source, whole, 1, to565, nullptr), 0u);
  // Channels lose their low bits without rounding. 0xFF0A1B2C becomes 1, 3 and 5 in five bits
  // each, with alpha 1: 0x8000 + 0x0400 + 0x0060 + 5 = 0x8465. In 565 green keeps six bits and
  // becomes 6, which gives 0x08C5.
  const uint32_t expected1555[] = {0xFC00, 0x03E0, 0x8465, 0x0000};
  const uint32_t expected565[] = {0xF800, 0x07E0, 0x08C5, 0x0000};
  for (uint32_t x = 0; x < 4; x++) {
    EXPECT_EQ(Pixel16(to1555, x, 0), expected1555[x]) << x;
    EXPECT_EQ(Pixel16(to565, x, 0), expected565[x]) << x;
  }
  ASSERT_EQ(CopyRects(to565, whole, 1, from565, nullptr), 0u);
  EXPECT_EQ(Pixel32(from565, 0, 0), 0xFFFF0000u);
  // Red 1 becomes 0x08, green 6 becomes 0x18, and blue 5 becomes 0x28 with its top bits repeated
  // below, 0x29. Alpha, which 565 lacks, comes back as opaque.
  EXPECT_EQ(Pixel32(from565, 2, 0), 0xFF081829u) << "5-6-5 widened by its top bits";
}

TEST_F(CopyRectsTest, TheSameFormatAndSizeCopiesRowsOfAnyFormat) {
  // Swizzled formats have no decoder, yet a whole copy between equal surfaces moves their rows.
  HostResource *source, *destination;
  CreateTexture(32, 32, 1, 0, 6, 0, &source);
  // Three levels against the source's one: the size that has to match is that of the top level,
  // not of the whole storage.
  CreateTexture(32, 32, 3, 0, 6, 0, &destination);
  made.push_back(source);
  made.push_back(destination);
  std::vector<uint8_t> bytes = Pattern(32 * 32 * 4, 10);
  memcpy(AtAddress<void>(source->storage), bytes.data(), bytes.size());
  ASSERT_EQ(CopyRects(source, nullptr, 0, destination, nullptr), 0u);
  EXPECT_EQ(memcmp(AtAddress<void>(destination->storage), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(destination->contentVersion.load(), 1u);
  EXPECT_TRUE(TakeTestLog().empty());
}

TEST_F(CopyRectsTest, UnsupportedFormatsLogAtMostFiveTimes) {
  // The warning count outlives a single test, so it is cleared here; otherwise earlier refusals
  // could use up some of the five lines.
  gResourceWarnings = {};
  HostResource *swizzled, *linear;
  CreateTexture(64, 64, 1, 0, 6, 0, &swizzled);
  made.push_back(swizzled);
  linear = Surface(32, 32, 18, 11);
  std::vector<uint8_t> before(AtAddress<uint8_t>(linear->storage),
                              AtAddress<uint8_t>(linear->storage) + linear->storageSize);
  // A refused copy still answers 0, so the caller learns nothing from the result; only the log and
  // the untouched pixels show it.
  for (int i = 0; i < 7; i++) EXPECT_EQ(CopyRects(swizzled, nullptr, 0, linear, nullptr), 0u);
  // A refusal for a different pair of formats adds no line either: the limit of five is shared and
  // not counted per pair.
  HostResource* palette = Surface(32, 32, 0x0B, 12);
  CopyRects(linear, nullptr, 0, palette, nullptr);
  std::vector<std::string> log = TakeTestLog();
  // The formats are printed in hexadecimal, so 12 is the linear surface's format 18.
  EXPECT_EQ(log, std::vector<std::string>(5, "WARN CopyRects: format 06 -> 12 not supported"));
  EXPECT_EQ(memcmp(AtAddress<void>(linear->storage), before.data(), before.size()), 0);
}

TEST_F(CopyRectsTest, NothingWithoutTwoTaggedSurfaces) {
  HostResource* surface = Surface(8, 8, 18, 13);
  HostResource copy;
  memcpy((void*)&copy, (const void*)surface, sizeof(copy));
  // The copy differs from a valid surface in its tag alone, so nothing else can be the reason for
  // the refusal. It stays out of made, as it is no resource to release.
  copy.tag = 0;
  EXPECT_EQ(CopyRects(nullptr, nullptr, 0, surface, nullptr), 0u);
  EXPECT_EQ(CopyRects(surface, nullptr, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(CopyRects(surface, nullptr, 0, &copy, nullptr), 0u);
  EXPECT_EQ(surface->contentVersion.load(), 0u);
}

TEST_F(CopyRectsTest, OntoWhatTheCardHoldsTheCopyIsRecorded) {
  HostResource* source = Surface(64, 32, 18, 14);
  HostResource* backBuffer = Surface(32, 16, 30, 15);
  HostResource* other = Surface(32, 16, 30, 16);
  // Being the device's back buffer is enough, with the card's renderer active, for a copy to be
  // recorded; drawnTo is not set on it here.
  gDevice.backBuffer = backBuffer;
  gGpuRendererActive = 1;
  std::vector<uint8_t> before(AtAddress<uint8_t>(backBuffer->storage),
                              AtAddress<uint8_t>(backBuffer->storage) + backBuffer->storageSize);
  const GuestRect rects[] = {{4, 2, 12, 10}};
  ASSERT_EQ(CopyRects(source, rects, 1, backBuffer, nullptr), 0u);
  EXPECT_EQ(memcmp(AtAddress<void>(backBuffer->storage), before.data(), before.size()), 0) << "memory untouched";
  const RecordedFrame* frame = FrameBeingRecorded();
  ASSERT_EQ(CommandKinds(frame), std::vector<uint32_t>{kCmdCopyPixels});
  // The command's data follows its RenderCommand directly: first the header, then the block's
  // pixels.
  auto* header = (const CmdCopyPixelsHeader*)(frame->commands + sizeof(RenderCommand));
  EXPECT_EQ(header->targetData, backBuffer->storage);
  // The target area is already scaled: {4, 2, 12, 10} at a scale of 2 becomes 4 x 4 pixels at (2,
  // 1). The block keeps the source's 8 x 8 pixels, so the shrinking is left to whoever carries out
  // the command.
  EXPECT_EQ(header->left, 2u);
  EXPECT_EQ(header->top, 1u);
  EXPECT_EQ(header->width, 4u);
  EXPECT_EQ(header->height, 4u);
  EXPECT_EQ(header->blockWidth, 8u);
  EXPECT_EQ(header->blockHeight, 8u);
  auto* block = (const uint32_t*)(header + 1);
  // The block's rows are packed without the source's pitch, 8 words apart, and alpha is already
  // opaque because the back buffer's format 30 has none.
  for (uint32_t y = 0; y < 8; y++) {
    for (uint32_t x = 0; x < 8; x++) {
      ASSERT_EQ(block[y * 8 + x], Pixel32(source, 4 + x, 2 + y) | 0xFF000000u) << x << "," << y;
    }
  }
  // Another surface nothing drew to is copied in memory even with the card.
  ASSERT_EQ(CopyRects(source, nullptr, 0, other, nullptr), 0u);
  // The count still being 1 shows that this copy went through memory; once drawnTo is set, the
  // same call adds a second command instead.
  EXPECT_EQ(CommandKinds(frame).size(), 1u);
  EXPECT_EQ(Pixel32(other, 1, 1), BoxAverage(source, 2, 2, 2, 2));
  other->drawnTo.store(1);
  ASSERT_EQ(CopyRects(source, nullptr, 0, other, nullptr), 0u);
  EXPECT_EQ(CommandKinds(frame).size(), 2u);
  gGpuRendererActive = 0;
  gDevice = {};
}
