// The HD texture index: the folder scan over the generator's HD folders (loose names, packs good
// and damaged, too many packs, hd_textures = 0), the memory it asks for, the order and the first of
// equal keys against a plain reference, the lookups, and the name and hash rules.
#include <gtest/gtest.h>

#include <stdio.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/textures/hd_texture_index.h"
#include "graphics/textures/texture_hash.h"
#include "picture_fixtures.inc"
#include "runtime/platform.h"
#include "test_platform.h"

typedef std::tuple<uint32_t, uint32_t, uint32_t> Key;

static std::string Fixture(const std::string& relative) { return std::string(KW_PICTURE_FIXTURES) + "/" + relative; }

static Key KeyOf(const HdTextureEntry& e) { return {e.gameWidth, e.gameHeight, e.contentHash}; }

namespace {

class HdTextureIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTestSwitches = {};
    TakeTestLog();
  }
  void TearDown() override {
    PageFree(gHdTextureIndex.entries, gHdTextureIndex.capacity * (uint32_t)sizeof(HdTextureEntry));
    gHdTextureIndex = {};
    gTestSwitches = {};
  }
  std::vector<Key> Keys() {
    std::vector<Key> keys;
    for (uint32_t i = 0; i < gHdTextureIndex.count; i++) keys.push_back(KeyOf(gHdTextureIndex.entries[i]));
    return keys;
  }
  std::set<std::string> Packs() { return std::set<std::string>(gHdPackNames, gHdPackNames + gHdPackCount); }
};

TEST_F(HdTextureIndexTest, LooseFilesAndPacksMeetInOneSortedIndex) {
  BuildHdTextureIndex(Fixture("hd/main").c_str(), 1, 1);
  // Upper-case hex, width 0, seven and nine digits, a bad magic, a short table, a 99,999 count in an
  // 8-byte file, a count of 100,000 and a 64-character name bring nothing.
  std::vector<Key> expected = {{2, 2, 7}, {4, 4, 5}, {4, 4, 6}, {8, 8, 1}, {9, 9, 8}, {16, 8, 2}};
  EXPECT_EQ(Keys(), expected);
  EXPECT_EQ(gHdTextureIndex.sortedCount, 6u);
  EXPECT_EQ(gHdTextureIndex.capacity, 6u + kHdIndexSpare);
  EXPECT_EQ(gHdTextureIndex.present, 1u);
  std::string name63(59, 'n');
  EXPECT_EQ(Packs(), (std::set<std::string>{"pack_a.kwp", "pack_b.kwp", "empty.kwp", name63 + ".kwp"}));
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO render: 6 HD textures (Game Data/PC/textures)"});

  // Which of two equal keys wins follows the listing; either way the entry is whole and there is one.
  auto pack = [&](const HdTextureEntry& e) {
    return e.packIndex == kHdNoPack ? std::string("loose") : std::string(gHdPackNames[e.packIndex]);
  };
  const HdTextureEntry* e = gHdTextureIndex.entries;
  EXPECT_TRUE((pack(e[3]) == "loose" && e[3].packOffset == 0 && e[3].packSize == 0) ||
              (pack(e[3]) == "pack_a.kwp" && e[3].packOffset == 100 && e[3].packSize == 50))
      << pack(e[3]);
  EXPECT_TRUE((pack(e[1]) == "pack_a.kwp" && e[1].packOffset == 200 && e[1].packSize == 60) ||
              (pack(e[1]) == "pack_b.kwp" && e[1].packOffset == 400 && e[1].packSize == 80))
      << pack(e[1]);
  EXPECT_EQ(pack(e[0]), "pack_b.kwp");
  EXPECT_EQ(e[0].packOffset, 500u);
  EXPECT_EQ(pack(e[5]), "loose");
  for (uint32_t i = 0; i < 6; i++) {
    EXPECT_EQ(e[i].lastUsedFrame | e[i].data | e[i].readFailed | e[i].hdWidth | e[i].dataSize, 0u);
    EXPECT_EQ(FindHdTexture(&gHdTextureIndex, e[i].gameWidth, e[i].gameHeight, e[i].contentHash), (int32_t)i);
  }
  EXPECT_EQ(FindHdTexture(&gHdTextureIndex, 4, 4, 7), -1);
  EXPECT_EQ(FindHdTexture(&gHdTextureIndex, 1, 1, 0), -1);
  EXPECT_EQ(FindHdTexture(&gHdTextureIndex, 99, 99, 0), -1);
}

TEST_F(HdTextureIndexTest, TheRendererChosenNamesWhoUsesThem) {
  BuildHdTextureIndex(Fixture("hd/main").c_str(), 1, 0);
  EXPECT_EQ(TakeTestLog(),
            std::vector<std::string>{
                "INFO render: 6 HD textures (Game Data/PC/textures) - used by the graphics card renderer only"});
}

// A damaged count reserves nothing: the 99,999 entries of an 8-byte pack would ask for 6 MB.
TEST_F(HdTextureIndexTest, OnlyTablesInTheirFilesAreCounted) {
  gTestSwitches.refusePagesFrom = 1 << 20;
  BuildHdTextureIndex(Fixture("hd/main").c_str(), 1, 1);
  EXPECT_EQ(gHdTextureIndex.count, 6u);
  EXPECT_EQ(gHdTextureIndex.capacity, 6u + kHdIndexSpare);
}

TEST_F(HdTextureIndexTest, RefusedMemoryLeavesNoIndexAndHdTexturesOff) {
  gTestSwitches.refusePagesFrom = 4096;
  BuildHdTextureIndex(Fixture("hd/main").c_str(), 1, 1);
  EXPECT_EQ(gHdTextureIndex.entries, nullptr);
  EXPECT_EQ(gHdTextureIndex.count, 0u);
  EXPECT_EQ(gHdTextureIndex.present, 0u);
  EXPECT_EQ(
      TakeTestLog(),
      std::vector<std::string>{"WARN render: no memory for the HD texture index (8198 entries); HD textures are off"});
}

TEST_F(HdTextureIndexTest, ASixtyFifthPackIsIgnored) {
  BuildHdTextureIndex(Fixture("hd/many").c_str(), 1, 1);
  EXPECT_EQ(gHdPackCount, 64u);
  EXPECT_EQ(gHdTextureIndex.count, 64u);
  // Each registered pack's one entry, hash = its number in the name.
  for (uint32_t i = 0; i < gHdTextureIndex.count; i++) {
    const HdTextureEntry& e = gHdTextureIndex.entries[i];
    char name[16];
    snprintf(name, sizeof(name), "p%02u.kwp", e.contentHash);
    EXPECT_EQ(std::string(gHdPackNames[e.packIndex]), name);
  }
}

TEST_F(HdTextureIndexTest, WithHdTexturesOffOnlyTheirPresenceIsNoted) {
  const char kLine[] = "INFO render: HD textures are in Game Data/PC/textures (not used: hd_textures = 0)";
  BuildHdTextureIndex(Fixture("hd/off").c_str(), 0, 1);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{kLine});
  EXPECT_EQ(gHdTextureIndex.entries, nullptr);
  EXPECT_EQ(gHdTextureIndex.present, 1u);
  EXPECT_EQ(gHdPackCount, 0u);
  EXPECT_EQ(FindHdTexture(&gHdTextureIndex, 1, 1, 1), -1);
  // A count-0 pack, a bad magic and a name with upper-case hex are not HD textures.
  BuildHdTextureIndex(Fixture("hd/off-empty").c_str(), 0, 1);
  EXPECT_TRUE(TakeTestLog().empty());
  EXPECT_EQ(gHdTextureIndex.present, 0u);
  // Switched on, the same folder registers the empty pack and has nothing to say.
  BuildHdTextureIndex(Fixture("hd/off-empty").c_str(), 1, 1);
  EXPECT_EQ(gHdPackCount, 1u);
  EXPECT_EQ(gHdTextureIndex.count, 0u);
  EXPECT_EQ(gHdTextureIndex.present, 0u);
  EXPECT_TRUE(TakeTestLog().empty());
}

// Against a plain reference: ascending keys, one entry per key, the first one appended kept; also
// when the index fills up on the way and has to drop its duplicates to go on.
TEST_F(HdTextureIndexTest, SortingKeepsTheFirstOfEqualKeys) {
  struct Case {
    uint32_t capacity, appends, keyRange;
  };
  for (const Case& c : {Case{20000, 10000, 3000}, Case{100, 150, 80}, Case{100, 300, 200}, Case{1, 5, 1}}) {
    SCOPED_TRACE(c.capacity);
    std::vector<HdTextureEntry> storage(c.capacity);
    HdTextureIndex index;
    BeginHdTextureIndex(&index, storage.data(), c.capacity);
    std::mt19937 random(c.appends);
    std::map<Key, uint32_t> first;  // key -> the offset it was first appended with
    for (uint32_t i = 0; i < c.appends; i++) {
      uint32_t k = random() % c.keyRange;
      Key key{1 + k % 3, 1 + k / 3 % 5, k};
      size_t before = first.size();
      bool added = AppendHdEntry(&index, std::get<0>(key), std::get<1>(key), std::get<2>(key), 0, i, 0);
      // Full means full of different keys: duplicates make room until then.
      EXPECT_EQ(added, before < c.capacity);
      if (added) first.emplace(key, i);
    }
    FinishHdTextureIndex(&index);
    ASSERT_EQ(index.count, first.size());
    EXPECT_EQ(index.sortedCount, index.count);
    uint32_t i = 0;
    for (const auto& [key, offset] : first) {
      EXPECT_EQ(KeyOf(storage[i]), key);
      EXPECT_EQ(storage[i].packOffset, offset);
      EXPECT_EQ(storage[i].lastUsedFrame, 0u);
      EXPECT_EQ(FindHdTexture(&index, std::get<0>(key), std::get<1>(key), std::get<2>(key)), (int32_t)i);
      i++;
    }
  }
}

TEST_F(HdTextureIndexTest, EntriesPastTheSortedPartAreFoundToo) {
  std::vector<HdTextureEntry> storage(16);
  HdTextureIndex index;
  BeginHdTextureIndex(&index, storage.data(), 16);
  for (uint32_t hash : {5u, 3u, 9u}) AppendHdEntry(&index, 8, 8, hash, kHdNoPack, 0, 0);
  FinishHdTextureIndex(&index);
  // The rescan's way: appended unsorted after the sorted part.
  storage[3] = {8, 8, 1};
  storage[4] = {4, 4, 4};
  index.count = 5;
  EXPECT_EQ(FindHdTexture(&index, 8, 8, 3), 0);
  EXPECT_EQ(FindHdTexture(&index, 8, 8, 9), 2);
  EXPECT_EQ(FindHdTexture(&index, 8, 8, 1), 3);
  EXPECT_EQ(FindHdTexture(&index, 4, 4, 4), 4);
  EXPECT_EQ(FindHdTexture(&index, 4, 4, 5), -1);
}

TEST(TextureNames, TheNameRules) {
  struct Case {
    const char* name;
    const char* extension;
    int ignoreCase;
    int accepted;
    TextureName parsed;
  };
  const Case cases[] = {
      {"640x480_0000abcd.kwt", ".kwt", 1, 1, {640, 480, 0x0000abcd}},
      {"640x480_0000abcd.KWT", ".kwt", 1, 1, {640, 480, 0x0000abcd}},
      {"640x480_0000ABCD.kwt", ".kwt", 1, 0, {}},
      {"0x480_0000abcd.kwt", ".kwt", 1, 0, {}},
      {"640x0_0000abcd.kwt", ".kwt", 1, 0, {}},
      {"640x480_000abcd.kwt", ".kwt", 1, 0, {}},
      {"640x480_00000abcd.kwt", ".kwt", 1, 0, {}},
      {"640x480_0000abcd.kwt.bak", ".kwt", 1, 0, {}},
      {"x480_0000abcd.kwt", ".kwt", 1, 0, {}},
      {"4294967295x1_ffffffff.kwt", ".kwt", 1, 1, {0xFFFFFFFF, 1, 0xFFFFFFFF}},
      {"4294967296x1_ffffffff.kwt", ".kwt", 1, 0, {}},
      {"64x32_0000abcd.tga", ".tga", 0, 1, {64, 32, 0x0000abcd}},
      {"64x32_0000abcd.TGA", ".tga", 0, 0, {}},
      {"64x32_0000ABCD.tga", ".tga", 0, 0, {}},
      {"64x32-0000abcd.tga", ".tga", 0, 0, {}},
      {"64X32_0000abcd.tga", ".tga", 0, 0, {}},
      {"64x32_0000abcd_hi.tga", ".tga", 0, 0, {}},
      {"", ".tga", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureName parsed = {7, 7, 7};
    EXPECT_EQ(ParseTextureName(c.name, c.extension, c.ignoreCase, &parsed), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(parsed.width, c.parsed.width);
      EXPECT_EQ(parsed.height, c.parsed.height);
      EXPECT_EQ(parsed.contentHash, c.parsed.contentHash);
    }
    if (std::string(c.extension) == ".kwt") EXPECT_EQ(IsHdTextureFileName(c.name), c.accepted);
  }
}

TEST(TextureNames, TheContentHashIsTheGeneratorsAndIgnoresTransparentColour) {
  EXPECT_EQ(TextureContentHash(32, kFixtureGamePicture, 16), kFixtureGameHash);
  EXPECT_EQ(TextureContentHash(32, kFixtureSubstitute, 16), kFixtureSubstituteHash);
  uint32_t a[4] = {0x00123456, 0xFF000000, 0x80FFFFFF, 0x00FFFFFF};
  uint32_t b[4] = {0x00000000, 0xFF000000, 0x80FFFFFF, 0x00ABCDEF};
  EXPECT_EQ(TextureContentHash(2, a, 2), TextureContentHash(2, b, 2));
  // Rows from the last to the first: swapping the rows changes it.
  uint32_t swapped[4] = {a[2], a[3], a[0], a[1]};
  EXPECT_NE(TextureContentHash(2, a, 2), TextureContentHash(2, swapped, 2));
}

}  // namespace
