// Texture preparation natively: a texture decodes once per content, a palette texture keeps a copy
// per palette with the least recently used one giving way, and the preparation after a load.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "graphics/d3d9/gpu_device.h"
#include "graphics/draw_state.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/render_commands.h"
#include "graphics/textures/texture_preparation.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/platform.h"
#include "test_platform.h"

namespace {

// 256 entries whose entry 0 is a and entry 1 is b.
struct Palette {
  HostResource* record;
  Palette(uint32_t a, uint32_t b) {
    record = MakeTestResource(kResourcePalette, 256, 1, 0);
    record->storageSize = 1024;
    uint32_t* entries = AtAddress<uint32_t>(record->storage);
    entries[0] = a;
    entries[1] = b;
  }
  ~Palette() { FreeTestResource(record); }
};

class TexturePreparation : public ::testing::Test {
 protected:
  void SetUp() override { TakeTestLog(); }
  void TearDown() override {
    for (HostResource* texture : textures) FreeTestResource(texture);
  }
  HostResource* Texture(uint32_t width, uint32_t height, uint32_t format) {
    HostResource* texture = MakeTestResource(kResourceTexture, width, height, format);
    textures.push_back(texture);
    return texture;
  }
  std::vector<HostResource*> textures;
};

TEST_F(TexturePreparation, AContentDecodesOnceUntilItsVersionMoves) {
  HostResource* texture = Texture(4, 2, 6);
  uint32_t* storage = AtAddress<uint32_t>(texture->storage);
  storage[0] = 0xFF112233;
  uint32_t key = 0;
  uint32_t* picture = PrepareTexture(texture, nullptr, &key);
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture, storage) << "a picture of its own";
  EXPECT_EQ(picture[0], 0xFF112233u);
  EXPECT_EQ(key, SampledContentKey((const uint8_t*)storage, texture->storageSize));

  // Written without a lock: the frame's key and the picture stay.
  storage[0] = 0xFF445566;
  uint32_t again = 0;
  EXPECT_EQ(PrepareTexture(texture, nullptr, &again), picture);
  EXPECT_EQ(again, key);
  EXPECT_EQ(picture[0], 0xFF112233u);

  // A lock moves the version: decoded again into the same picture, under a new key.
  BumpResourceVersion(texture);
  EXPECT_EQ(PrepareTexture(texture, nullptr, &again), picture);
  EXPECT_EQ(picture[0], 0xFF445566u);
  EXPECT_NE(again, key);
  EXPECT_EQ(texture->decodedSize, 4u * 2 * 4);
}

TEST_F(TexturePreparation, TheSampledKeyTakesEveryWordBelow1024BytesAndTheLastAlways) {
  std::vector<uint32_t> words(4096, 7);
  const uint8_t* bytes = (const uint8_t*)words.data();
  uint32_t small = SampledContentKey(bytes, 1020);
  words[100] = 8;
  EXPECT_NE(SampledContentKey(bytes, 1020), small) << "every word of a small storage";
  uint32_t large = SampledContentKey(bytes, 16384);
  words[101] = 9;  // between two samples of every 16th word
  EXPECT_EQ(SampledContentKey(bytes, 16384), large);
  words[4095] = 9;
  EXPECT_NE(SampledContentKey(bytes, 16384), large) << "the last word always";
  EXPECT_EQ(SampledContentKey(bytes, 3), 0u);
}

TEST_F(TexturePreparation, FivePalettesInTurnReplaceTheLeastRecentlyUsedCopy) {
  HostResource* texture = Texture(4, 4, 11);  // every index 0
  uint8_t* indices = AtAddress<uint8_t>(texture->storage);
  memset(indices, 0, 16);
  Palette palettes[5] = {{0xFF000001, 0xFF0000A1},
                         {0xFF000002, 0xFF0000A2},
                         {0xFF000003, 0xFF0000A3},
                         {0xFF000004, 0xFF0000A4},
                         {0xFF000005, 0xFF0000A5}};
  uint32_t key = 0;
  uint32_t* copies[5] = {};
  for (int i = 0; i < 4; i++) {
    copies[i] = PrepareTexture(texture, palettes[i].record, &key);
    ASSERT_NE(copies[i], nullptr);
    EXPECT_EQ(copies[i][15], 0xFF000001u + i);
    for (int j = 0; j < i; j++) EXPECT_NE(copies[i], copies[j]);
  }
  EXPECT_EQ(PrepareTexture(texture, palettes[0].record, &key), copies[0]) << "palette 1 is kept";
  // The fifth takes the copy used longest ago: palette 2's.
  uint32_t* fifth = PrepareTexture(texture, palettes[4].record, &key);
  EXPECT_EQ(fifth, copies[1]);
  EXPECT_EQ(fifth[0], 0xFF000005u);

  // Storage written without a lock shows only where a copy is decoded anew.
  memset(indices, 1, 16);
  EXPECT_EQ(PrepareTexture(texture, palettes[0].record, &key)[0], 0xFF000001u) << "kept";
  uint32_t* second = PrepareTexture(texture, palettes[1].record, &key);
  EXPECT_EQ(second, copies[2]) << "palette 3's copy was the oldest";
  EXPECT_EQ(second[0], 0xFF0000A2u);

  // No palette is a palette of its own, whose indices read 0.
  uint32_t* none = PrepareTexture(texture, nullptr, &key);
  EXPECT_EQ(none[0], 0u);
  EXPECT_EQ(PaletteHash(nullptr), 0x9E3779B9u);
  EXPECT_EQ(PaletteHash(palettes[0].record) & 1, 1u);
  EXPECT_NE(PaletteHash(palettes[0].record), PaletteHash(palettes[1].record));

  // A new content drops every copy: palette 1 decodes the new indices.
  BumpResourceVersion(texture);
  EXPECT_EQ(PrepareTexture(texture, palettes[0].record, &key)[0], 0xFF0000A1u);
  EXPECT_EQ(texture->decodedPicture, 0u) << "palette textures keep only their copies";
}

TEST_F(TexturePreparation, AfterALoadEveryPlainTextureIsPreparedAndHandedForUpload) {
  ResetRecordingForTest();
  HostResource* big = Texture(512, 512, 6);
  HostResource* other = Texture(512, 256, 6);
  HostResource* paletted = Texture(4, 4, 11);
  HostResource* copied = Texture(4, 4, 6);
  copied->preparedPictures[0] = AddressOf(PageAlloc(64));
  copied->decodedSize = 64;
  HostResource* untagged = Texture(4, 4, 6);
  untagged->tag = 0;
  HostResource* list[] = {big, paletted, copied, nullptr, untagged, other};
  for (uint32_t gpu : {0u, 1u}) {
    gGpuRendererActive = gpu;
    RecordedFrame* frame = FrameBeingRecorded();
    uint32_t before = (uint32_t)CommandKinds(frame).size();
    PrepareLoadedTextures(list, 6);
    EXPECT_EQ(TakeTestLog(),
              std::vector<std::string>{"INFO render: prepared 2 textures (1.5 MB) after loading, 0.0 ms"});
    EXPECT_NE(big->decodedPicture, 0u);
    EXPECT_EQ(paletted->preparedPictures[0], 0u) << "palette textures wait for their palette";
    std::vector<uint32_t> kinds = CommandKinds(frame);
    ASSERT_EQ(kinds.size(), before + gpu) << gpu;
    if (gpu == 0) continue;
    EXPECT_EQ(kinds.back(), (uint32_t)kCmdUploadTextures);
    // The last command's payload: the count, then the two stages.
    const uint8_t* at = frame->commands + frame->used - RenderCommandEntrySize(4 + 2 * sizeof(TextureStage));
    const auto* header = (const CmdUploadTexturesHeader*)(at + 8);
    ASSERT_EQ(header->count, 2u);
    const auto* stages = (const TextureStage*)(header + 1);
    EXPECT_EQ(stages[0].texture, AddressOf(big));
    EXPECT_EQ(stages[0].picture, big->decodedPicture);
    EXPECT_EQ(stages[0].width, 512u);
    EXPECT_EQ(stages[0].texelsPerFace, 512u * 512);
    EXPECT_EQ(stages[1].texture, AddressOf(other));
    EXPECT_EQ(stages[1].height, 256u);
  }
  gGpuRendererActive = 0;
  untagged->tag = kResourceTag;
  ResetRecordingForTest();
}

}  // namespace
