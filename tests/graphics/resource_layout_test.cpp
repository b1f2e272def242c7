// The resource records: the format table, the texture layout and its format and size words, the
// texture list, surface views, and what the game's calls describe, lock and release.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/direct3d/direct3d_entry_points.h"
#include "graphics/direct3d/resource_entry_points.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "test_platform.h"

namespace {

// One expected answer shared by a set of format numbers. The sets are disjoint, so the order in
// which the lookup walks them doesn't change the result.
struct FormatCase {
  std::set<uint32_t> formats;
  TextureFormatInfo info;
};

}  // namespace

TEST(TextureFormats, EveryFormatNumberHasItsBitsAndKind) {
  // The table as the Xbox's formats are: swizzled, compressed (DXT) and linear ones.
  const FormatCase cases[] = {
      {{0, 1, 11, 25}, {8, 0, 0}},
      {{2, 3, 4, 5, 26, 39, 40, 41, 44, 45, 50, 56, 57}, {16, 0, 0}},
      {{12}, {4, 1, 0}},
      {{14, 15}, {8, 1, 0}},
      {{16, 17, 22, 23, 28, 29, 32, 36, 37, 48, 49, 52, 53, 55}, {16, 0, 1}},
      {{18, 30, 46, 47, 54, 63}, {32, 0, 1}},
      {{19, 27, 31}, {8, 0, 1}},
  };
  // The range runs well past 63, the highest number listed, so unlisted numbers and those beyond
  // the table must also answer with the default, 32 bits swizzled and uncompressed.
  for (uint32_t format = 0; format < 300; format++) {
    TextureFormatInfo expected = {32, 0, 0};
    for (const FormatCase& c : cases) {
      if (c.formats.count(format) != 0) expected = c.info;
    }
    TextureFormatInfo got = GetTextureFormatInfo(format);
    EXPECT_EQ(got.bitsPerPixel, expected.bitsPerPixel) << "format " << format;
    EXPECT_EQ(got.compressed, expected.compressed) << "format " << format;
    EXPECT_EQ(got.linear, expected.linear) << "format " << format;
  }
}

namespace {

// One layout call and its expected record. The second line holds the arguments, where levels may
// be 0 or more than the size allows; the rest is what must come out, levelsMade being the count
// really laid out. The rows below fill it by position, so a new field has to be added to them in
// the same place.
struct LayoutCase {
  const char* what;
  uint32_t width, height, depth, levels, format, faces;
  uint32_t levelsMade;
  std::vector<uint32_t> pitches, rows, offsets;
  uint32_t storageSize, formatWord, sizeWord;
};

// Gives its tests a cleared device, the GPU renderer off and an empty recording. These are
// globals, so without the reset one test could find slots or commands left by another.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is drained here because the trace test counts lines and would otherwise pick up
    // those of earlier tests.
    TakeTestLog();
    gDevice = {};
    gGpuRendererActive = 0;
    ResetRecordingForTest();
  }
  // Done again after the test, since a slot may still name a record that was freed, and tests
  // outside this fixture don't reset anything themselves.
  void TearDown() override {
    gDevice = {};
    gGpuRendererActive = 0;
    ResetRecordingForTest();
  }
};

}  // namespace

// Worked by hand from the layout rules: pitches of at least 4, linear pitches on 64 bytes, levels on
// 128 bytes, the level chain from max(width, height), compressed formats by 4 x 4 blocks.
TEST(TextureLayout, LevelChainsAndWords) {
  // The first row traced: 100 pixels of 4 bytes are 400, rounded up to 448, and 10 rows give 4480.
  // Its size word is (448 / 64 - 1) << 24 | (10 - 1) << 12 | (100 - 1). In the format word the
  // format sits at bit 8 and the levels at bit 16; swizzled and compressed rows add the log2 of
  // width, height and depth at bits 20, 24 and 28, rounded up, so 100 x 50 gives 7 and 6. Linear
  // rows get one level whatever was asked.
  const LayoutCase cases[] = {
      {"linear 32-bit 100 wide", 100, 10, 1, 0, 18, 1, 1, {448}, {10}, {0}, 4480, 0x11220, 0x06009063},
      {"1 x 1 swizzled 16-bit", 1, 1, 1, 1, 5, 1, 1, {4}, {1}, {0}, 128, 0x10520, 0},
      {"256 x 64 with 0 levels",
       256,
       64,
       1,
       0,
       6,
       1,
       9,
       {1024, 512, 256, 128, 64, 32, 16, 8, 4},
       {64, 32, 16, 8, 4, 2, 1, 1, 1},
       {0, 65536, 81920, 86016, 87040, 87296, 87424, 87552, 87680},
       87808,
       0x06890620,
       0},
      {"DXT1 16 x 8",
       16,
       8,
       1,
       0,
       12,
       1,
       5,
       {32, 16, 8, 8, 8},
       {2, 1, 1, 1, 1},
       {0, 128, 256, 384, 512},
       640,
       0x03450C20,
       0},
      {"DXT3 4 x 4", 4, 4, 1, 1, 14, 1, 1, {16}, {1}, {0}, 128, 0x02210E20, 0},
      {"cube of 8", 8, 8, 1, 0, 6, 6, 4, {32, 16, 8, 4}, {8, 4, 2, 1}, {0, 256, 384, 512}, 3840, 0x03340624, 0},
      {"volume 8 x 4 x 2", 8, 4, 2, 0, 6, 1, 4, {32, 16, 8, 4}, {4, 2, 1, 1}, {0, 256, 384, 512}, 640, 0x12340630, 0},
      {"100 x 50 swizzled", 100, 50, 1, 1, 6, 1, 1, {400}, {50}, {0}, 20096, 0x06710620, 0},
      {"20 levels asked",
       1,
       1,
       1,
       20,
       6,
       1,
       16,
       {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {0, 128, 256, 384, 512, 640, 768, 896, 1024, 1152, 1280, 1408, 1536, 1664, 1792, 1920},
       2048,
       0x00100620,
       0},
      {"3 x 3 8-bit", 3, 3, 1, 1, 0, 1, 1, {4}, {3}, {0}, 128, 0x02210020, 0},
      {"1 x 1 linear 16-bit", 1, 1, 1, 1, 17, 1, 1, {64}, {1}, {0}, 128, 0x11120, 0},
      {"linear 8-bit 640 x 480, levels asked",
       640,
       480,
       1,
       5,
       19,
       1,
       1,
       {640},
       {480},
       {0},
       307200,
       0x11320,
       0x091DF27F},
      {"back buffer", 640, 480, 1, 1, 30, 1, 1, {2560}, {480}, {0}, 1228800, 0x11E20, 0x271DF27F},
  };
  for (const LayoutCase& c : cases) {
    // All rows use a volume texture record, whatever shape they describe: the layout takes depth
    // and faces as arguments. In the cube row one face is 256 + 3 * 128 = 640 bytes, and six of
    // them make 3840.
    HostResource* r = AllocResource(kResourceVolumeTexture, kTypeBitsTexture);
    LayoutTexture(r, c.width, c.height, c.depth, c.levels, c.format, c.faces);
    EXPECT_EQ(r->levels, c.levelsMade) << c.what;
    // The second bound keeps a row with too few expected pitches from being read past its end.
    // Rows and offsets are indexed by the same count, so they must be as long as the pitches.
    for (uint32_t i = 0; i < c.levelsMade && i < c.pitches.size(); i++) {
      EXPECT_EQ(r->pitches[i], c.pitches[i]) << c.what << " level " << i;
      EXPECT_EQ(r->rows[i], c.rows[i]) << c.what << " level " << i;
      EXPECT_EQ(r->levelOffsets[i], c.offsets[i]) << c.what << " level " << i;
      EXPECT_EQ(r->levelOffsets[i] % 128, 0u) << c.what << " level " << i;
    }
    EXPECT_EQ(r->storageSize, c.storageSize) << c.what;
    EXPECT_EQ(r->formatWord, c.formatWord) << std::hex << c.what;
    EXPECT_EQ(r->sizeWord, c.sizeWord) << std::hex << c.what;
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->format, c.format);
    EXPECT_EQ(r->faces, c.faces);
    EXPECT_NE(r->storage, 0u);
    EXPECT_EQ(r->dataAddress, r->storage);
    // Checking the last byte, not the first, shows that the allocation reaches the full expected
    // size.
    EXPECT_TRUE(TestPageIsAllocated(AtAddress<uint8_t>(r->storage) + c.storageSize - 1)) << c.what;
    // The address is copied out first because the release frees the record that holds it.
    void* storage = AtAddress<void>(r->storage);
    EXPECT_EQ(D3DResource_Release(r), 0u);
    EXPECT_FALSE(TestPageIsAllocated(storage)) << c.what;
  }
}

// Covers the makers side by side. In the common word the low 16 bits are the reference count, 1
// for a new resource, and the type bits lie above it. A palette also puts its size number in the
// top two bits: size 3 gives 0xC0000000 on top of 0x1030001.
TEST_F(ResourceTest, EachMakerGivesItsCommonWordKindAndType) {
  struct Case {
    const char* what;
    HostResource* resource;
    uint32_t common, kind, type, storageSize;
  };
  HostResource *vb, *ib, *palette0, *palette3, *texture, *cube, *volume, *surface;
  ASSERT_EQ(CreateVertexBuffer(96, 0, 0x42, 0, &vb), 0u);
  ASSERT_EQ(CreateIndexBuffer(0, 0, 101, 0, &ib), 0u);
  ASSERT_EQ(CreatePalette(0, &palette0), 0u);
  ASSERT_EQ(CreatePalette(3, &palette3), 0u);
  ASSERT_EQ(CreateTexture(64, 32, 0, 0, 6, 0, &texture), 0u);
  ASSERT_EQ(CreateCubeTexture(16, 1, 0, 6, 0, &cube), 0u);
  ASSERT_EQ(CreateVolumeTexture(8, 8, 4, 1, 0, 6, 0, &volume), 0u);
  ASSERT_EQ(CreateImageSurface(320, 240, 18, &surface), 0u);
  // A palette holds 256 >> size entries of 4 bytes, so size 0 takes 1024 bytes and size 3 takes
  // 128. The cube has one level of 16 * 16 * 4 = 1024 bytes on each of six faces. The surface's
  // pitch is 320 * 4 = 1280, already a multiple of 64.
  const Case cases[] = {
      {"vertex buffer", vb, 0x1000001, 1, 6, 96},
      {"index buffer", ib, 0x1010001, 2, 7, 0},
      {"palette of 256", palette0, 0x1030001, 3, 11, 1024},
      {"palette of 32", palette3, 0xC1030001, 3, 11, 128},
      {"texture", texture, 0x1040001, 4, 3, 0},
      {"cube texture", cube, 0x1040001, 5, 5, 6 * 1024},
      {"volume texture", volume, 0x1040001, 6, 4, 8 * 8 * 4 * 4},
      {"surface", surface, 0x1050001, 7, 1, 1280 * 240},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.resource->common, c.common) << c.what;
    EXPECT_EQ(c.resource->kind, c.kind) << c.what;
    EXPECT_EQ(c.resource->tag, 0x4B574431u) << c.what;
    EXPECT_EQ(D3DResource_GetType(c.resource), c.type) << c.what;
    // A 0 in the table means the size isn't checked here, as for the empty index buffer and the
    // texture with a full level chain.
    if (c.storageSize != 0) EXPECT_EQ(c.resource->storageSize, c.storageSize) << c.what;
    EXPECT_EQ(c.resource->dataAddress, c.resource->storage) << c.what;
    EXPECT_TRUE(TestPageIsAllocated(AtAddress<void>(c.resource->storage))) << c.what;
  }
  // A request for 0 levels runs from the larger side, 64, down to 1, which makes 7.
  EXPECT_EQ(texture->levels, 7u);
  EXPECT_EQ(surface->levels, 1u);
  // A kind outside the known ones answers 3, the same type as a plain texture. This record lives
  // on the stack and must not be released.
  HostResource unknown = {};
  unknown.kind = 9;
  EXPECT_EQ(D3DResource_GetType(&unknown), 3u);
  // The index buffer of length 0 still has storage to point at.
  EXPECT_TRUE(TestPageIsAllocated(AtAddress<void>(ib->storage)));
  // Starting from a non-null pointer shows that the failed call itself writes null to the output.
  HostResource* bad = (HostResource*)1;
  EXPECT_EQ(CreatePalette(4, &bad), kD3DErrInvalidCall);
  EXPECT_EQ(bad, nullptr);
  for (const Case& c : cases) EXPECT_EQ(D3DResource_Release(c.resource), 0u) << c.what;
}

// The list is unordered after a removal: the last entry is moved into the gap, so the entries stay
// dense and an index found earlier can't be kept across a release.
TEST_F(ResourceTest, TheTextureListKeepsTexturesAndCubesAndFillsGapsWithTheLast) {
  // Counts and indices are taken relative to what the list already holds, so that entries from
  // elsewhere don't upset the test.
  uint32_t before = gTextureList.count;
  std::vector<HostResource*> made;
  // Past the first 1024 entries, so that the list grows once.
  for (uint32_t i = 0; i < 1100; i++) {
    HostResource* resource = nullptr;
    // Every third resource is a cube, so both listed kinds are mixed through the whole range,
    // including the part after the growth.
    if (i % 3 == 2) {
      CreateCubeTexture(4, 1, 0, 6, 0, &resource);
    } else {
      CreateTexture(4, 4, 1, 0, 6, 0, &resource);
    }
    made.push_back(resource);
  }
  HostResource *volume, *surface;
  CreateVolumeTexture(4, 4, 4, 1, 0, 6, 0, &volume);
  CreateImageSurface(4, 4, 6, &surface);
  ASSERT_EQ(gTextureList.count, before + 1100);
  EXPECT_GE(gTextureList.capacity, 2048u);
  for (uint32_t i = 0; i < 1100; i++) ASSERT_EQ(gTextureList.entries[before + i], made[i]) << "creation order";

  // Entry 5 is a cube, as 5 % 3 is 2. The count drops to 1099 and the entry from index 1099 takes
  // its place.
  D3DResource_Release(made[5]);
  EXPECT_EQ(gTextureList.count, before + 1099);
  EXPECT_EQ(gTextureList.entries[before + 5], made[1099]) << "the last entry moves into the gap";
  // This one is now the last entry, so there is nothing to move: its own slot is set to null and
  // the count falls to 1098.
  D3DResource_Release(made[1098]);
  EXPECT_EQ(gTextureList.entries[before + 1098], nullptr);
  EXPECT_EQ(gTextureList.count, before + 1098);

  D3DResource_Release(volume);
  D3DResource_Release(surface);
  EXPECT_EQ(gTextureList.count, before + 1098) << "volume textures and surfaces are never in the list";
  for (uint32_t i = 0; i < 1100; i++) {
    // The two released above are skipped, since their records are already freed.
    if (i != 5 && i != 1098) D3DResource_Release(made[i]);
  }
  EXPECT_EQ(gTextureList.count, before);
}

TEST_F(ResourceTest, CountsRiseAndFallAndTheLastReleaseFreesEverything) {
  HostResource* texture;
  CreateTexture(32, 32, 0, 0, 6, 0, &texture);
  EXPECT_EQ(D3DResource_AddRef(texture), 2u);
  EXPECT_EQ(D3DResource_AddRef(texture), 3u);
  EXPECT_EQ(texture->common, 0x1040003u);
  EXPECT_EQ(D3DResource_Release(texture), 2u);
  EXPECT_EQ(D3DResource_Release(texture), 1u);
  // The texture preparation's pictures go with it, each of the decoded picture's size.
  texture->decodedSize = 32 * 32 * 4;
  void* decoded = PageAlloc(texture->decodedSize);
  void* prepared = PageAlloc(texture->decodedSize);
  // From here the record owns both pages and its release frees them, using decodedSize as the size
  // of each; the test must not free them itself. Prepared picture 2 is set while 0 and 1 are
  // empty, so the release has to look past empty entries.
  texture->decodedPicture = AddressOf(decoded);
  texture->preparedPictures[2] = AddressOf(prepared);
  void* storage = AtAddress<void>(texture->storage);
  EXPECT_EQ(D3DResource_Release(texture), 0u);
  EXPECT_FALSE(TestPageIsAllocated(storage));
  EXPECT_FALSE(TestPageIsAllocated(decoded));
  EXPECT_FALSE(TestPageIsAllocated(prepared));
  // Only the address is looked up here; the record can't be read any more.
  EXPECT_FALSE(TestPageIsAllocated(texture)) << "the record itself";

  // A count kept in its 16 bits: the type bits above never change.
  HostResource* buffer;
  CreateVertexBuffer(16, 0, 0, 0, &buffer);
  // One more reference takes 0xFFFF round to 0 within the low 16 bits. A plain increment of the
  // whole word would carry and turn 0x1000000 into 0x1010000, the type bits of an index buffer.
  SetResourceCount(buffer, 0xFFFF);
  EXPECT_EQ(D3DResource_AddRef(buffer), 0u);
  EXPECT_EQ(buffer->common, 0x1000000u);
  EXPECT_EQ(D3DResource_Release(buffer), 0u) << "a count of 0 only answers 0";
  EXPECT_TRUE(TestPageIsAllocated(buffer));
  // The count is put back to 1 because a release at 0 frees nothing, and the buffer would be left
  // allocated.
  SetResourceCount(buffer, 1);
  D3DResource_Release(buffer);
}

// The slots are written directly and take no reference, so each resource still has a count of 1
// and a single release is its last. The release then has to find the slots by itself.
TEST_F(ResourceTest, ReleaseEmptiesTheDeviceSlotsThatHeldIt) {
  HostResource *backBuffer, *depth, *texture, *other, *palette, *target, *zbuffer, *vertices, *otherVertices, *indices;
  CreateImageSurface(640, 480, 30, &backBuffer);
  CreateImageSurface(640, 480, 46, &depth);
  // Being named in these two device fields is what makes a surface the device's own, which the
  // last part of the test depends on.
  gDevice.backBuffer = backBuffer;
  gDevice.depthSurface = depth;
  CreateTexture(16, 16, 1, 0, 6, 0, &texture);
  CreateTexture(16, 16, 1, 0, 6, 0, &other);
  CreatePalette(0, &palette);
  CreateImageSurface(64, 64, 30, &target);
  CreateImageSurface(64, 64, 46, &zbuffer);
  gDevice.textureSlots[0] = other;
  // The same texture fills two slots, so clearing must go on after the first match. The streams
  // below do the same with 0 and 15.
  gDevice.textureSlots[2] = texture;
  gDevice.textureSlots[3] = texture;
  gDevice.paletteSlots[1] = palette;
  gDevice.renderTargetSlot = target;
  gDevice.depthSurfaceSlot = zbuffer;
  CreateVertexBuffer(256, 0, 0, 0, &vertices);
  CreateVertexBuffer(256, 0, 0, 0, &otherVertices);
  CreateIndexBuffer(64, 0, 0, 0, &indices);
  gDevice.streams[0] = {vertices, 24};
  gDevice.streams[15] = {vertices, 32};
  gDevice.streams[7] = {otherVertices, 16};
  gDevice.indexBuffer = indices;

  // The count goes to 2 and back to 1, which must leave the slots alone.
  D3DResource_AddRef(texture);
  D3DResource_Release(texture);
  EXPECT_EQ(gDevice.textureSlots[2], texture) << "not its last reference";
  D3DResource_Release(texture);
  EXPECT_EQ(gDevice.textureSlots[2], nullptr);
  EXPECT_EQ(gDevice.textureSlots[3], nullptr);
  EXPECT_EQ(gDevice.textureSlots[0], other);
  D3DResource_Release(palette);
  EXPECT_EQ(gDevice.paletteSlots[1], nullptr);
  // The two surface slots differ: the render target falls back to the device's back buffer, while
  // the depth slot becomes null.
  D3DResource_Release(target);
  EXPECT_EQ(gDevice.renderTargetSlot, backBuffer) << "the back buffer again";
  D3DResource_Release(zbuffer);
  EXPECT_EQ(gDevice.depthSurfaceSlot, nullptr);
  // A draw after the release must not read a freed buffer through a stream or the index slot.
  D3DResource_Release(vertices);
  EXPECT_EQ(gDevice.streams[0].buffer, nullptr);
  EXPECT_EQ(gDevice.streams[15].buffer, nullptr);
  // A neighbouring stream keeps both its buffer and its stride when another buffer goes.
  EXPECT_EQ(gDevice.streams[7].buffer, otherVertices);
  EXPECT_EQ(gDevice.streams[7].stride, 16u);
  D3DResource_Release(indices);
  EXPECT_EQ(gDevice.indexBuffer, nullptr);
  D3DResource_Release(otherVertices);
  EXPECT_EQ(gDevice.streams[7].buffer, nullptr);

  // The device's own surfaces outlive a count of 0: only the count falls.
  EXPECT_TRUE(IsDeviceSurface(backBuffer));
  EXPECT_TRUE(IsDeviceSurface(depth));
  EXPECT_FALSE(IsDeviceSurface(other));
  EXPECT_FALSE(IsDeviceSurface(nullptr));
  gDevice.renderTargetSlot = backBuffer;
  gDevice.depthSurfaceSlot = depth;
  EXPECT_EQ(D3DResource_Release(backBuffer), 0u);
  EXPECT_EQ(D3DResource_Release(depth), 0u);
  // A further release at a count of 0 stays at 0 and doesn't wrap to 0xFFFF.
  EXPECT_EQ(D3DResource_Release(backBuffer), 0u);
  EXPECT_EQ(backBuffer->tag, 0x4B574431u);
  EXPECT_EQ(ResourceCount(backBuffer), 0u);
  EXPECT_TRUE(TestPageIsAllocated(AtAddress<void>(backBuffer->storage)));
  EXPECT_TRUE(TestPageIsAllocated(AtAddress<void>(depth->storage)));
  EXPECT_EQ(gDevice.renderTargetSlot, backBuffer);
  EXPECT_EQ(gDevice.depthSurfaceSlot, depth);

  D3DResource_Release(other);
  // With the device cleared, the two surfaces are ordinary resources again. Both this and the
  // counts of 1 are needed for the releases below to free them.
  gDevice = {};
  SetResourceCount(backBuffer, 1);
  SetResourceCount(depth, 1);
  D3DResource_Release(backBuffer);
  D3DResource_Release(depth);
}

// A view has a record of its own but borrows the storage of one level. It holds a reference on its
// parent, so that storage can't be freed while the view lives.
TEST_F(ResourceTest, ViewsLieOverTheirLevelAndHoldTheirParent) {
  HostResource* texture;
  CreateTexture(256, 64, 0, 0, 6, 0, &texture);
  HostResource* view = nullptr;
  ASSERT_EQ(D3DTexture_GetSurfaceLevel(texture, 2, &view), 0u);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->common, 0x1050001u);
  EXPECT_EQ(view->kind, (uint32_t)kResourceSurface);
  EXPECT_EQ(ResourceParent(view), texture);
  // Level 2 of 256 x 64 is 64 x 16. It starts after levels 0 and 1, at 65536 + 16384 = 81920, and
  // its pitch is 64 * 4 = 256.
  EXPECT_EQ(view->width, 64u);
  EXPECT_EQ(view->height, 16u);
  EXPECT_EQ(view->levels, 1u);
  EXPECT_EQ(view->depth, 1u);
  EXPECT_EQ(view->faces, 1u);
  EXPECT_EQ(view->format, 6u);
  EXPECT_EQ(view->storage, texture->storage + 81920);
  EXPECT_EQ(view->dataAddress, view->storage);
  EXPECT_EQ(view->pitches[0], 256u);
  EXPECT_EQ(view->rows[0], 16u);
  EXPECT_EQ(view->storageSize, 256u * 16);
  // A view is described like a linear picture: one level and no log2 sizes in the format word, and
  // a filled size word. That one is (256 / 64 - 1) << 24 | 15 << 12 | 63.
  EXPECT_EQ(view->formatWord, 0x10620u);
  EXPECT_EQ(view->sizeWord, 0x0300F03Fu);
  EXPECT_EQ(ResourceCount(texture), 2u);

  // The texture's own release leaves it to the view, whose release frees both.
  void* storage = AtAddress<void>(texture->storage);
  EXPECT_EQ(D3DResource_Release(texture), 1u);
  // The view's count reaches 0, which drops the parent from 1 to 0 as well, so the storage goes
  // along with both records.
  EXPECT_EQ(D3DResource_Release(view), 0u);
  EXPECT_FALSE(TestPageIsAllocated(view));
  EXPECT_FALSE(TestPageIsAllocated(storage));
  EXPECT_FALSE(TestPageIsAllocated(texture));

  // A small level: a pitch under 64 gives 0 in the size word's pitch field.
  HostResource *small, *smallView;
  CreateTexture(8, 8, 0, 0, 6, 0, &small);
  D3DTexture_GetSurfaceLevel(small, 1, &smallView);
  // Level 1 is 4 x 4 with a pitch of 16, so only 3 << 12 | 3 remains; 16 / 64 - 1 would be
  // negative.
  EXPECT_EQ(smallView->sizeWord, 0x3003u);
  D3DResource_Release(smallView);
  D3DResource_Release(small);
}

TEST_F(ResourceTest, AViewOfASurfaceLeavesTheSurfaceWhole) {
  HostResource* surface;
  CreateImageSurface(64, 64, 18, &surface);
  HostResource* view = nullptr;
  ASSERT_EQ(D3DTexture_GetSurfaceLevel(surface, 0, &view), 0u);
  EXPECT_EQ(ResourceCount(surface), 2u) << "the view holds its parent whatever its kind";
  EXPECT_EQ(view->storage, surface->storage);
  // The view's release must not free the storage it shares, and gives back just the one reference
  // it took on the surface.
  EXPECT_EQ(D3DResource_Release(view), 0u);
  EXPECT_EQ(surface->tag, 0x4B574431u);
  EXPECT_EQ(ResourceCount(surface), 1u);
  EXPECT_TRUE(TestPageIsAllocated(AtAddress<void>(surface->storage)));
  EXPECT_EQ(D3DResource_Release(surface), 0u);
  EXPECT_FALSE(TestPageIsAllocated(surface));
}

// The faces lie one after another, each with its whole level chain, so an address is the cube's
// storage plus face * faceBytes plus the level's offset.
TEST_F(ResourceTest, CubeFacesAndLevelsOutOfRange) {
  HostResource* cube;
  CreateCubeTexture(16, 0, 0, 6, 0, &cube);
  ASSERT_EQ(cube->levels, 5u);
  // A face here is 1024 + 256 + 3 * 128 = 1664 bytes. Face 3, level 1 is then at 3 * 1664 + 1024 =
  // 6016, and face 5, level 2 at 5 * 1664 + 1280 = 9600.
  uint32_t faceBytes = cube->storageSize / 6;
  HostResource* view = nullptr;
  ASSERT_EQ(D3DCubeTexture_GetCubeMapSurface(cube, 3, 1, &view), 0u);
  EXPECT_EQ(view->storage, cube->storage + 3 * faceBytes + cube->levelOffsets[1]);
  EXPECT_EQ(view->width, 8u);
  LockedRect locked = {};
  ASSERT_EQ(D3DCubeTexture_LockRect(cube, 5, 2, &locked, nullptr, 0), 0u);
  EXPECT_EQ(locked.pitch, 16);
  EXPECT_EQ(locked.bits, cube->storage + 5 * faceBytes + cube->levelOffsets[2]);

  HostResource* none = (HostResource*)1;
  // Face 6 and level 5 are each the first number out of range, as the cube has faces 0 to 5 and
  // levels 0 to 4.
  EXPECT_EQ(D3DCubeTexture_GetCubeMapSurface(cube, 6, 0, &none), kD3DErrInvalidCall);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(D3DCubeTexture_GetCubeMapSurface(cube, 0, 5, &none), kD3DErrInvalidCall);
  EXPECT_EQ(D3DTexture_GetSurfaceLevel(cube, 16, &none), kD3DErrInvalidCall);
  EXPECT_EQ(D3DCubeTexture_LockRect(cube, 6, 0, &locked, nullptr, 0), kD3DErrInvalidCall);
  // The low 16 bits of this level are 0, so a check made on a shortened number would take it for
  // level 0.
  EXPECT_EQ(D3DTexture_LockRect(cube, 0x10000, &locked, nullptr, 0), kD3DErrInvalidCall);
  SurfaceDesc desc;
  EXPECT_EQ(D3DTexture_GetLevelDesc(cube, 5, &desc), kD3DErrInvalidCall);
  // One reference is the creation's and one the good view's: neither the refused calls nor the
  // lock left any behind.
  EXPECT_EQ(ResourceCount(cube), 2u);
  D3DResource_Release(view);
  D3DResource_Release(cube);
}

TEST_F(ResourceTest, DescriptionsOfSurfacesLevelsAndVolumes) {
  HostResource *texture, *surface, *volume;
  CreateTexture(100, 30, 0, 0, 5, 0, &texture);
  CreateImageSurface(100, 10, 18, &surface);
  CreateVolumeTexture(16, 8, 4, 0, 0, 6, 0, &volume);
  struct Case {
    HostResource* resource;
    uint32_t level;
    SurfaceDesc expected;
  };
  // The size is rows times pitch, without the padding to 128 bytes. Level 3 of 100 x 30 is 12 x 3
  // at 2 bytes a pixel, so 3 * 24. At level 6 the height 30 >> 6 is held at 1 and the pitch at its
  // minimum of 4.
  const Case cases[] = {
      {texture, 0, {5, 3, 0, 30 * 200, 0, 100, 30}},
      {texture, 3, {5, 3, 0, 3 * 24, 0, 12, 3}},
      {texture, 6, {5, 3, 0, 1 * 4, 0, 1, 1}},
      {surface, 0, {18, 1, 0, 10 * 448, 0, 100, 10}},
      {surface, 4, {18, 1, 0, 10 * 448, 0, 100, 10}},  // a surface answers for level 0
  };
  for (const Case& c : cases) {
    SurfaceDesc desc;
    // The filler makes a field the call leaves unwritten show up in the comparison of the whole
    // structure.
    memset(&desc, 0xCC, sizeof(desc));
    ASSERT_EQ(D3DTexture_GetLevelDesc(c.resource, c.level, &desc), 0u);
    EXPECT_EQ(memcmp(&desc, &c.expected, sizeof(desc)), 0)
        << "level " << c.level << ": format " << desc.format << " type " << desc.type << " size " << desc.size << " "
        << desc.width << "x" << desc.height;
  }
  SurfaceDesc desc;
  ASSERT_EQ(D3DSurface_GetDesc(surface, &desc), 0u);
  EXPECT_EQ(desc.type, 1u);
  EXPECT_EQ(desc.size, 4480u);
  ASSERT_EQ(D3DSurface_GetDesc(texture, &desc), 0u);
  EXPECT_EQ(desc.type, 3u);

  VolumeDesc volumeDesc;
  ASSERT_EQ(D3DVolumeTexture_GetLevelDesc(volume, 1, &volumeDesc), 0u);
  // Level 1 of 16 x 8 x 4 is 8 x 4 x 2: a pitch of 32, 4 rows and 2 slices give 256 bytes.
  const VolumeDesc expected = {6, 2, 0, 2 * 32 * 4, 8, 4, 2};
  EXPECT_EQ(memcmp(&volumeDesc, &expected, sizeof(expected)), 0);
  // At level 3 the width is 16 >> 3 = 2, while height and depth are held at 1, which leaves one
  // row of 8 bytes.
  ASSERT_EQ(D3DVolumeTexture_GetLevelDesc(volume, 3, &volumeDesc), 0u);
  EXPECT_EQ(volumeDesc.depth, 1u);
  EXPECT_EQ(volumeDesc.width, 2u);
  EXPECT_EQ(volumeDesc.size, 8u);

  LockedBox box;
  ASSERT_EQ(D3DVolumeTexture_LockBox(volume, 1, &box, nullptr, 0), 0u);
  EXPECT_EQ(box.rowPitch, 32);
  // A slice is the level's pitch times its rows, with no padding between the slices.
  EXPECT_EQ(box.slicePitch, 32 * 4);
  EXPECT_EQ(box.bits, volume->storage + volume->levelOffsets[1]);
  EXPECT_EQ(volume->levelOffsets[1], 16u * 4 * 8 * 4);

  D3DResource_Release(texture);
  D3DResource_Release(surface);
  D3DResource_Release(volume);
}

TEST_F(ResourceTest, LocksPointIntoTheStorageAndRaiseTheVersion) {
  HostResource *texture, *surface, *buffer, *palette;
  CreateTexture(64, 64, 0, 0, 6, 0, &texture);
  CreateImageSurface(100, 50, 17, &surface);  // linear 16-bit: pitch 256
  CreateVertexBuffer(256, 0, 0, 0, &buffer);
  CreatePalette(1, &palette);

  LockedRect locked;
  // The version is compared with its value before the lock, and goes up by one even though the
  // lock is of level 3.
  uint32_t version = texture->contentVersion.load();
  ASSERT_EQ(D3DTexture_LockRect(texture, 3, &locked, nullptr, 0), 0u);
  EXPECT_EQ(locked.pitch, 32);
  EXPECT_EQ(locked.bits, texture->storage + texture->levelOffsets[3]);
  EXPECT_EQ(texture->contentVersion.load(), version + 1);
  GuestRect rect = {10, 20, 30, 40};
  ASSERT_EQ(D3DTexture_LockRect(texture, 0, &locked, &rect, 0), 0u);
  EXPECT_EQ(locked.bits, texture->storage) << "a texture's lock takes no rectangle";

  ASSERT_EQ(D3DSurface_LockRect(surface, &locked, &rect, 0), 0u);
  EXPECT_EQ(locked.pitch, 256);
  // The rectangle's left 10 and top 20 move the address by 20 rows of 256 bytes and 10 pixels of 2
  // bytes, 5140 in all. Its right and bottom edges play no part.
  EXPECT_EQ(locked.bits, surface->storage + 256 * 20 + 2 * 10);
  ASSERT_EQ(D3DSurface_LockRect(surface, &locked, nullptr, 0), 0u);
  EXPECT_EQ(locked.bits, surface->storage);
  EXPECT_EQ(surface->contentVersion.load(), 2u);

  // A view's lock raises its parent's version too.
  HostResource* view;
  D3DTexture_GetSurfaceLevel(texture, 1, &view);
  // Read again because the two texture locks above have already raised it.
  version = texture->contentVersion.load();
  ASSERT_EQ(D3DSurface_LockRect(view, &locked, nullptr, 0), 0u);
  EXPECT_EQ(locked.bits, texture->storage + texture->levelOffsets[1]);
  EXPECT_EQ(texture->contentVersion.load(), version + 1);
  EXPECT_EQ(view->contentVersion.load(), 1u);

  uint32_t data = 0;
  ASSERT_EQ(D3DVertexBuffer_Lock(buffer, 48, 16, &data, 0), 0u);
  // The lock's second argument is a byte offset that is added to the storage address.
  EXPECT_EQ(data, buffer->storage + 48);
  // One palette generation, which setting a palette raises too.
  uint32_t generation = gDevice.paletteGeneration;
  ASSERT_EQ(D3DPalette_Lock(palette, &data, 0), 0u);
  EXPECT_EQ(data, palette->storage);
  EXPECT_EQ(palette->storageSize, 512u);
  EXPECT_EQ(gDevice.paletteGeneration, generation + 1);
  SetPalette(0, palette);
  EXPECT_EQ(gDevice.paletteGeneration, generation + 2);
  gDevice.paletteSlots[0] = nullptr;

  D3DResource_Release(view);
  D3DResource_Release(texture);
  D3DResource_Release(surface);
  D3DResource_Release(buffer);
  D3DResource_Release(palette);
}

// A lock records a read-back command when the GPU renderer is active, the resource or its parent
// has been drawn to, and the level is 0.
TEST_F(ResourceTest, ALockOfWhatTheCardDrewAsksForItBack) {
  HostResource *surface, *texture, *view;
  CreateImageSurface(32, 32, 18, &surface);
  CreateTexture(32, 32, 0, 0, 6, 0, &texture);
  D3DTexture_GetSurfaceLevel(texture, 0, &view);
  // Switched on after the resources are made, so that the recording can only hold what the locks
  // add.
  gGpuRendererActive = 1;
  LockedRect locked;
  D3DSurface_LockRect(surface, &locked, nullptr, 0);
  D3DTexture_LockRect(texture, 0, &locked, nullptr, 0);
  EXPECT_TRUE(CommandKinds(FrameBeingRecorded()).empty()) << "nothing was drawn to them";

  surface->drawnTo.store(1);
  texture->drawnTo.store(1);
  D3DSurface_LockRect(surface, &locked, nullptr, 0);
  D3DSurface_LockRect(view, &locked, nullptr, 0);        // its parent was drawn to
  D3DTexture_LockRect(texture, 1, &locked, nullptr, 0);  // only level 0 is read back
  D3DTexture_LockRect(texture, 0, &locked, nullptr, 0);
  // Four locks give three commands, as level 1 asks for none. The view's lock doesn't use up its
  // parent's mark: the texture's own lock of level 0 asks again.
  EXPECT_EQ(CommandKinds(FrameBeingRecorded()), (std::vector<uint32_t>{kCmdReadBack, kCmdReadBack, kCmdReadBack}));
  gGpuRendererActive = 0;
  D3DResource_Release(view);
  D3DResource_Release(texture);
  D3DResource_Release(surface);
}

// The line is written at verbosity 3 and not at the level the tests run with. It gives the levels
// made, not those asked for: 0 asked for a width of 16 gives 5.
TEST_F(ResourceTest, TheTraceLineOfCreateTextureWaitsForTrace) {
  HostResource* texture;
  CreateTexture(8, 8, 0, 0, 6, 0, &texture);
  EXPECT_TRUE(TakeTestLog().empty());
  int32_t verbosity = gVerbosity.load();
  gVerbosity.store(3);
  HostResource* traced;
  CreateTexture(16, 4, 0, 0, 0x0C, 0, &traced);
  // Restored before the checks, since a failing ASSERT leaves the test at once and would keep the
  // raised verbosity for the tests that follow.
  gVerbosity.store(verbosity);
  std::vector<std::string> log = TakeTestLog();
  ASSERT_EQ(log.size(), 1u);
  char expected[96];
  snprintf(expected, sizeof(expected), "TRC  d3d: CreateTexture 16x4 fmt c levels 5 -> %08x", AddressOf(traced));
  EXPECT_EQ(log[0], expected);
  D3DResource_Release(texture);
  D3DResource_Release(traced);
}
