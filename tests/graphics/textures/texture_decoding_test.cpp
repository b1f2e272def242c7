// The texture decoder against independent decoders: Pillow (its raw unpackers, palette images and
// DDS reader) and a BT.601 integer reference, made at build time, and libsquish for the DXT blocks;
// the content hash against the generator's FNV-1a.
#include <gtest/gtest.h>
#include <squish.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/textures/texture_decoding.h"
#include "graphics/textures/texture_hash.h"
#include "runtime/platform.h"
#include "test_platform.h"

namespace {

// One generated case: the encoded bytes with their layout, and the picture they should decode to
// as 32-bit ARGB texels. The palette is null for formats that have none.
struct TextureReference {
  uint32_t format, width, height, pitch;
  const uint8_t* bytes;
  uint32_t byteCount;
  const uint32_t* picture;
  // 0 also means that the decoding is exact, which switches on the comparison of the content hash.
  uint32_t tolerance;  // per channel
  const uint32_t* palette;
  uint32_t paletteEntries;
  const char* source;
  uint32_t hash;  // of the reference picture
};

// The hash test picks entries 0 to 4 by index, so the order of the table matters.
struct HashReference {
  const char* name;
  uint32_t width, height;
  const uint32_t* picture;
  uint32_t hash;
};

#include "texture_reference.inc"

// A texture (or palette) record over a copy of the bytes, in page memory for its 32-bit addresses.
struct TestTexture {
  HostResource* record;
  // The format 0xFFFFFFFF makes a palette, six faces a cube, anything else a plain texture. Each
  // face gets its own copy of the same bytes, one behind the other, so size is that of one face.
  TestTexture(uint32_t format, uint32_t width, uint32_t height, uint32_t pitch, const void* bytes, uint32_t size,
              uint32_t faces = 1) {
    record = (HostResource*)PageAlloc(sizeof(HostResource));
    record->tag = kResourceTag;
    record->kind = format == 0xFFFFFFFF ? kResourcePalette : faces == 6 ? kResourceCubeTexture : kResourceTexture;
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->levels = 1;
    record->format = format;
    record->faces = faces;
    record->storageSize = size * faces;
    uint8_t* storage = (uint8_t*)PageAlloc(record->storageSize);
    for (uint32_t f = 0; f < faces; f++) memcpy(storage + f * size, bytes, size);
    record->storage = AddressOf(storage);
    record->pitches[0] = pitch;
  }
  // The storage goes first, since its address and size are read from the record.
  ~TestTexture() {
    PageFree(AtAddress<void>(record->storage), record->storageSize);
    PageFree(record, sizeof(HostResource));
  }
};

// The entries lie in one row, so the width is their number. The caller deletes the result.
TestTexture* MakePalette(const uint32_t* entries, uint32_t count) {
  return new TestTexture(0xFFFFFFFF, count, 1, count * 4, entries, count * 4);
}

// c counts from the lowest byte: 0 is blue, 3 is alpha. Channel(0x11223344, 0) is 0x44.
uint32_t Channel(uint32_t argb, int c) { return argb >> (8 * c) & 0xFF; }

// The number of texels with a channel further than tolerance from the reference.
uint32_t Mismatches(const uint32_t* got, const uint32_t* expected, uint32_t count, uint32_t tolerance,
                    uint32_t* firstAt) {
  uint32_t bad = 0;
  for (uint32_t i = 0; i < count; i++) {
    for (int c = 0; c < 4; c++) {
      // The subtraction is signed, so that a channel below the reference doesn't wrap to a huge
      // difference.
      int32_t d = (int32_t)Channel(got[i], c) - (int32_t)Channel(expected[i], c);
      if ((uint32_t)(d < 0 ? -d : d) > tolerance) {
        // firstAt is written only on the first mismatch, so callers set it to 0 beforehand. The
        // break then counts a texel once, however many of its channels are off.
        if (bad++ == 0) *firstAt = i;
        break;
      }
    }
  }
  return bad;
}

// Makes the record, and a palette if the case has one, decodes level 0 and returns the texels,
// with the faces one after another.
std::vector<uint32_t> Decode(const TextureReference& r, uint32_t faces = 1) {
  TestTexture texture(r.format, r.width, r.height, r.pitch, r.bytes, r.byteCount, faces);
  TestTexture* palette = r.palette != nullptr ? MakePalette(r.palette, r.paletteEntries) : nullptr;
  // The filler makes a texel that the decoder never wrote show up as a mismatch.
  std::vector<uint32_t> out((size_t)r.width * r.height * faces, 0x12345678);
  DecodeTextureLevel(texture.record, 0, out.data(), palette != nullptr ? palette->record : nullptr);
  delete palette;
  return out;
}

TEST(TextureDecoding, EveryFormatMatchesItsIndependentReference) {
  // Emptied here so that the check at the end sees only this test's lines: a format the decoder
  // doesn't know would have logged a warning.
  TakeTestLog();
  for (const TextureReference& r : kTextureReferences) {
    SCOPED_TRACE(testing::Message() << "format " << r.format << " " << r.width << "x" << r.height << " against "
                                    << r.source);
    std::vector<uint32_t> got = Decode(r);
    uint32_t at = 0;
    uint32_t count = r.width * r.height;
    EXPECT_EQ(Mismatches(got.data(), r.picture, count, r.tolerance, &at), 0u)
        << std::hex << "first at " << std::dec << at << ": got " << std::hex << got[at] << ", expected "
        << r.picture[at];
    // Where the decoding is exact, the name the host gives it is the generator's.
    if (r.tolerance == 0) EXPECT_EQ(TextureContentHash(r.width, got.data(), r.height), r.hash);
  }
  EXPECT_TRUE(TakeTestLog().empty());
}

TEST(TextureDecoding, DxtBlocksMatchLibsquish) {
  uint32_t seen = 0;
  for (const TextureReference& r : kTextureReferences) {
    // Formats other than 12, 14 and 15 get 0 and are passed over; the libsquish flags themselves
    // are not 0.
    int flags = r.format == 12 ? squish::kDxt1 : r.format == 14 ? squish::kDxt3 : r.format == 15 ? squish::kDxt5 : 0;
    if (flags == 0) continue;
    seen++;
    SCOPED_TRACE(testing::Message() << "format " << r.format << " " << r.width << "x" << r.height);
    std::vector<uint8_t> rgba((size_t)r.width * r.height * 4);
    squish::DecompressImage(rgba.data(), (int)r.width, (int)r.height, r.bytes, flags);
    std::vector<uint32_t> expected(r.width * r.height);
    for (size_t i = 0; i < expected.size(); i++) {
      const uint8_t* p = &rgba[i * 4];
      // libsquish writes the bytes in the order R, G, B, A, so they are regrouped: 10 20 30 FF
      // becomes 0xFF102030.
      expected[i] = (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
    std::vector<uint32_t> got = Decode(r);
    uint32_t at = 0;
    EXPECT_EQ(Mismatches(got.data(), expected.data(), (uint32_t)expected.size(), r.tolerance, &at), 0u)
        << "first at " << at << ": got " << std::hex << got[at] << ", libsquish " << expected[at];

    // An HD picture of the same blocks decodes alike.
    if (r.format != 14) {
      std::vector<uint32_t> image(expected.size(), 0x12345678);
      DecodeDxtImage(
          r.bytes, r.byteCount, r.width, r.height, r.format == 12 ? kDxtKindDxt1 : kDxtKindDxt5, image.data());
      // No tolerance here: the two decoders of the host have to agree bit for bit, even where
      // libsquish rounds differently.
      EXPECT_EQ(image, got);
    }
  }
  // Without this count the test would pass on a table that had lost its DXT entries.
  EXPECT_EQ(seen, 9u);
}

TEST(TextureDecoding, EachFaceOfACubeDecodesAndShortDataReadsZero) {
  const TextureReference& r = kTextureReferences[0];
  // The six faces hold the same bytes, so this shows that each face is read and written at its own
  // offset.
  std::vector<uint32_t> cube = Decode(r, 6);
  for (uint32_t f = 0; f < 6; f++) {
    EXPECT_EQ(0, memcmp(&cube[(size_t)f * r.width * r.height], r.picture, r.width * r.height * 4)) << f;
  }
  // A DXT picture whose bytes stop short of its last block row reads as 0, not past its end.
  std::vector<uint8_t> blocks(8 * 4, 0xFF);
  std::vector<uint32_t> out(8 * 8, 0x12345678);
  // 8x8 texels of DXT1 are four blocks of 8 bytes, 32 in all, and 31 are given. The whole picture
  // is expected to be 0, the complete first block row included.
  DecodeDxtImage(blocks.data(), blocks.size() - 1, 8, 8, kDxtKindDxt1, out.data());
  EXPECT_EQ(out, std::vector<uint32_t>(64, 0));
}

TEST(TextureDecoding, PaletteIndicesPastTheEntriesReadZero) {
  // Entries 2 to 31 are 0. So index 31 reads a real entry that is 0, while index 40 lies past the
  // 32 entries; 1 and 0 give the two colours in swapped order.
  const uint32_t entries[32] = {0x11223344, 0xFF00FF00};
  const uint8_t indices[4] = {1, 0, 31, 40};
  struct Case {
    bool withPalette;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {true, {0xFF00FF00, 0x11223344, 0, 0}},
      {false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TestTexture texture(11, 4, 1, 4, indices, 4);
    TestTexture* palette = c.withPalette ? MakePalette(entries, 32) : nullptr;
    std::vector<uint32_t> out(4, 0x12345678);
    DecodeTextureLevel(texture.record, 0, out.data(), palette != nullptr ? palette->record : nullptr);
    EXPECT_EQ(out, c.expected) << c.withPalette;
    delete palette;
  }
}

TEST(TextureDecoding, StudioRangeWhiteAndBlack) {
  struct Case {
    uint32_t format;
    uint8_t bytes[4];
    uint32_t expected[2];
  };
  // Four bytes make two texels that share one pair of chroma values, where 128 is neutral. Luma 16
  // maps to 0 and 235 to 255. Luma 0 would fall below 0, and 255 would reach about 278, so both
  // need the clamp.
  const Case cases[] = {
      {37, {128, 235, 128, 235}, {0xFFFFFFFF, 0xFFFFFFFF}},  // UYVY
      {36, {235, 128, 235, 128}, {0xFFFFFFFF, 0xFFFFFFFF}},  // YUY2
      {37, {128, 16, 128, 235}, {0xFF000000, 0xFFFFFFFF}},
      {36, {0, 128, 255, 128}, {0xFF000000, 0xFFFFFFFF}},  // clamped both ways
  };
  for (const Case& c : cases) {
    TestTexture texture(c.format, 2, 1, 4, c.bytes, 4);
    uint32_t out[2] = {};
    DecodeTextureLevel(texture.record, 0, out, nullptr);
    EXPECT_EQ(out[0], c.expected[0]) << c.format;
    EXPECT_EQ(out[1], c.expected[1]) << c.format;
  }
}

TEST(TextureDecoding, AnUnknownFormatIsMagentaAndLoggedOncePerFormat) {
  TakeTestLog();
  uint8_t bytes[64] = {};
  // Format 2a comes three times, each time in a new record, yet has one line in the log: the
  // warning is tied to the format, not to the texture.
  for (uint32_t format : {0x2Au, 0x2Au, 0x3Fu, 0x2Au}) {
    TestTexture texture(format, 4, 4, 16, bytes, sizeof(bytes));
    std::vector<uint32_t> out(16);
    DecodeTextureLevel(texture.record, 0, out.data(), nullptr);
    EXPECT_EQ(out, std::vector<uint32_t>(16, kUndecodedTexel));
  }
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"WARN render: texture format 2a not decoded yet",
                                      "WARN render: texture format 3f not decoded yet"}));
}

TEST(TextureHash, MatchesTheGeneratorsFnv1a) {
  for (const HashReference& h : kHashReferences) {
    EXPECT_EQ(TextureContentHash(h.width, h.picture, h.height), h.hash) << h.name;
  }
  // The cases the generator made to differ and to agree.
  EXPECT_EQ(kHashReferences[1].hash, kHashReferences[2].hash);
  // These compare values within the table; the loop above is what ties them to the host's hash.
  EXPECT_NE(kHashReferences[0].hash, kHashReferences[3].hash);
  EXPECT_NE(kHashReferences[0].hash, kHashReferences[4].hash);
}

}  // namespace
