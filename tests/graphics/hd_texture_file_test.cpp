// HD textures read on first use: the header rules, packs, the read-once rule and the log lines.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/device_state.h"
#include "graphics/draw_state.h"
#include "graphics/host_address.h"
#include "graphics/textures/hd_texture_file.h"
#include "graphics/textures/hd_texture_index.h"
#include "graphics/textures/texture_preparation.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "scratch_folders.h"
#include "test_platform.h"

// A .kwt file as the HD-texture job writes it: the little-endian header words, then the data.
static std::string KwtBytes(const char magic[4], uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
                            uint32_t dataBytes) {
  std::string bytes(magic, 4);
  // With the magic, the four words make a 20-byte header; the pack sizes below count it.
  for (uint32_t word : {width, height, format, levels}) {
    for (int i = 0; i < 4; i++) bytes += (char)(word >> (8 * i));
  }
  // The pattern gives each offset a known value modulo 256: byte 1 is 7 and byte 4095 is 249, so a
  // shifted read shows.
  for (uint32_t i = 0; i < dataBytes; i++) bytes += (char)(i * 7);
  return bytes;
}

// A failed assertion here returns from this helper only and the test goes on; an existing file is
// replaced whole.
static void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

namespace {

// Takes each test through the draw path: a file in the scratch folder, an index entry for it, and
// a texture in slot 0 whose key names that entry, so that SnapshotDrawState reads the file on the
// first draw. The index is filled by hand, not by a folder scan.
class HdTextureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    // A new number per test keeps the files apart, since tests reuse hashes and with them file
    // names.
    folder = ScratchFolder("hd-" + std::to_string(counter++));
    StrCopyBounded(gHdFolder, folder.c_str(), sizeof(gHdFolder));
    gDevice = {};
    backBuffer = MakeTestResource(kResourceSurface, 64, 64, 30);
    gDevice.backBuffer = backBuffer;
    texture = MakeTestResource(kResourceTexture, 64, 64, 12);
    uint32_t key = 0;
    PrepareTexture(texture, nullptr, &key);  // so that the key the test sets stays
    gDevice.textureSlots[0] = texture;
    guest.StageState(0, 12) = 4;
    gHostOptions.testHd = 1;
    // Sized once and never grown: the index and the pointers from AddEntry point into this vector,
    // so a test may add at most 64 entries.
    entries.assign(64, HdTextureEntry{});
    gHdTextureIndex = {entries.data(), 64, 0, 0, 0, 0, 1};
    gHdPackCount = 0;
    gTestSwitches = {};
    TakeTestLog();
  }
  void TearDown() override {
    // Loaded data stays with its entry after a draw, so it is released here, while the entries
    // still hold its address and size.
    for (HdTextureEntry& entry : entries) PageFree(AtAddress<void>(entry.data), entry.dataSize);
    gHdTextureIndex = {};
    gDevice = {};
    gTestSwitches = {};
    gHostOptions.testHd = 0;
    FreeTestResource(backBuffer);
    FreeTestResource(texture);
  }
  // A loose entry for a 64 x 64 game texture of the given hash.
  HdTextureEntry* AddEntry(uint32_t hash) {
    HdTextureEntry* entry = &entries[gHdTextureIndex.count++];
    *entry = {64, 64, hash, 0, 0, 0, 0, 0, 0, 0, 0, kHdNoPack, 0, 0};
    return entry;
  }
  // The name carries the game texture's size, not the size in the file's header: hash 4 gives
  // 64x64_00000004.kwt even when the picture is 4096 x 1.
  std::string LoosePath(uint32_t hash) {
    char name[64];
    snprintf(name, sizeof(name), "/64x64_%08x.kwt", hash);
    return folder + name;
  }
  // Draws with the entry's texture; returns the HD data the stage got.
  uint32_t Draw(const HdTextureEntry* entry) {
    // The key counts entries from 0x10001, so the third one gets 0x10003.
    texture->highDetailKey = 0x10001 + (uint32_t)(entry - entries.data());
    SnapshotDrawState();
    return gDrawStateSnapshot.stages[0].highDetail;
  }
  static int counter;
  std::string folder;
  // As a member, the fake memory is in place before SetUp writes to it and outlasts TearDown.
  FakeGuestMemory guest;
  HostResource* backBuffer = nullptr;
  HostResource* texture = nullptr;
  std::vector<HdTextureEntry> entries;
};
int HdTextureFileTest::counter;

}  // namespace

TEST_F(HdTextureFileTest, MipChainSizes) {
  // DXT1 packs a 4 x 4 block into 8 bytes, DXT5 into 16; levels below 4 x 4 still take a block.
  EXPECT_EQ(KwtMipChainBytes(64, 64, 1, 7), 2048u + 512 + 128 + 32 + 8 + 8 + 8);
  EXPECT_EQ(KwtMipChainBytes(256, 256, 1, 9), 43704u);
  EXPECT_EQ(KwtMipChainBytes(64, 64, 5, 1), 4096u);
  EXPECT_EQ(KwtMipChainBytes(4096, 4096, 5, 13), 22369648u);
  // Partial blocks round up: 100 x 30 is 25 x 8 blocks and the next level, 50 x 15, is 13 x 4,
  // giving 1600 + 416 bytes.
  EXPECT_EQ(KwtMipChainBytes(100, 30, 1, 2), 25u * 8 * 8 + 13 * 4 * 8);
}

TEST_F(HdTextureFileTest, HeadersThatAreRefusedAreNeverReadAgain) {
  struct Case {
    const char* what;
    const char* magic;
    uint32_t width, height, format, levels, dataBytes;
    bool accepted;
  };
  const uint32_t kChain = 2744;  // 64 x 64 DXT1, 7 levels
  // Rows with too large a size or too many levels still carry enough data, so a short file cannot
  // be the reason for refusal: 4097 x 64 needs 1025 x 16 blocks of 8 bytes, and levels 8 to 14 add
  // 56 bytes, within the extra 64.
  const Case cases[] = {
      {"good", "KWT1", 64, 64, 1, 7, kChain, true},
      {"longer than its chain", "KWT1", 64, 64, 1, 7, kChain + 100, true},
      {"DXT5", "KWT1", 64, 64, 5, 1, 4096, true},
      {"largest size", "KWT1", 4096, 1, 1, 1, 1024 * 8, true},
      {"format 3", "KWT1", 64, 64, 3, 7, kChain, false},
      {"14 levels", "KWT1", 64, 64, 1, 14, kChain + 64, false},
      {"no levels", "KWT1", 64, 64, 1, 0, kChain, false},
      {"width 0", "KWT1", 0, 64, 1, 1, kChain, false},
      {"width 4097", "KWT1", 4097, 64, 1, 1, 1025 * 16 * 8, false},
      {"height 4097", "KWT1", 64, 4097, 1, 1, 1025 * 16 * 8, false},
      {"another magic", "KWT2", 64, 64, 1, 7, kChain, false},
      {"header only", "KWT1", 64, 64, 1, 7, 0, false},
      {"one byte short of its chain", "KWT1", 64, 64, 1, 7, kChain - 1, false},
      {"only the first level", "KWT1", 64, 64, 1, 7, 2048, false},
  };
  uint32_t hash = 1;
  for (const Case& c : cases) {
    HdTextureEntry* entry = AddEntry(hash);
    WriteFile(LoosePath(hash), KwtBytes(c.magic, c.width, c.height, c.format, c.levels, c.dataBytes));
    uint32_t data = Draw(entry);
    if (c.accepted) {
      ASSERT_NE(data, 0u) << c.what;
      EXPECT_EQ(entry->readFailed, 0u);
      // Everything after the header is held, so the row with 100 spare bytes reports 2844, not
      // 2744.
      EXPECT_EQ(entry->dataSize, c.dataBytes);
      EXPECT_EQ(AtAddress<uint8_t>(data)[1], 7) << "the data begins after the header";
      EXPECT_EQ(gDrawStateSnapshot.stages[0].highDetailWidth, c.width);
      EXPECT_EQ(gDrawStateSnapshot.stages[0].highDetailKind, c.format);
      EXPECT_EQ(gDrawStateSnapshot.stages[0].highDetailLevels, c.levels);
    } else {
      EXPECT_EQ(data, 0u) << c.what;
      EXPECT_EQ(entry->readFailed, 1u) << c.what;
      // Mended on disk, it stays refused for the rest of the run.
      WriteFile(LoosePath(hash), KwtBytes("KWT1", 64, 64, 1, 7, kChain));
      // An unchanged count after the next draw shows that the mended file is not even opened.
      uint32_t opens = TestFileOpenCount();
      EXPECT_EQ(Draw(entry), 0u) << c.what;
      EXPECT_EQ(TestFileOpenCount(), opens) << c.what;
    }
    hash++;
  }
  EXPECT_EQ(gHdTextureIndex.readCount, 4u);
  // 2744 + 2844 + 4096 + 8192 make 17,876 bytes; refused files add nothing.
  EXPECT_EQ(gHdTextureIndex.bytesHeld, kChain + kChain + 100 + 4096 + 1024 * 8);
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(CountLogLines(log, "INFO render: HD texture 64x64_00000001 in use (64x64, 7 levels)"), 1u);
  EXPECT_EQ(log.size(), 4u) << "refusals are silent";
}

TEST_F(HdTextureFileTest, AMissingFileIsReportedOnce) {
  HdTextureEntry* entry = AddEntry(0xDEADBEEF);
  EXPECT_EQ(Draw(entry), 0u);
  EXPECT_EQ(Draw(entry), 0u);
  EXPECT_EQ(TakeTestLog(),
            std::vector<std::string>{"WARN render: HD texture " + folder + "/64x64_deadbeef.kwt could not be read"});
}

TEST_F(HdTextureFileTest, PackEntriesAreReadAtTheirOffset) {
  std::string record = KwtBytes("KWT1", 64, 64, 5, 1, 4096);
  // Four magic bytes and 96 of filler put the record at offset 100. The trailing x bytes, value
  // 120, would turn up as the last data byte if the read began one byte late.
  std::string pack = "KWTP" + std::string(96, '\0') + record + std::string(50, 'x');
  WriteFile(folder + "/textures.kwp", pack);
  StrCopyBounded(gHdPackNames[0], "textures.kwp", kHdPackNameSize);
  gHdPackCount = 1;
  HdTextureEntry* entry = AddEntry(5);
  entry->packIndex = 0;
  entry->packOffset = 100;
  entry->packSize = (uint32_t)record.size();
  uint32_t data = Draw(entry);
  ASSERT_NE(data, 0u);
  EXPECT_EQ(entry->dataSize, 4096u);
  EXPECT_EQ(AtAddress<uint8_t>(data)[4095], (uint8_t)(4095 * 7));
}

TEST_F(HdTextureFileTest, PackNamesOutsideTheFolderAreRefused) {
  // This pack exists and holds a good record at offset 4, so the refusal of its path must come
  // from the name and not from a missing file.
  WriteFile(folder + "/../evil.kwp", "KWTP" + KwtBytes("KWT1", 64, 64, 5, 1, 4096));
  const char* names[] = {"../evil.kwp", "..", "sub/evil.kwp", "sub\\evil.kwp", "C:evil.kwp", ""};
  uint32_t hash = 1;
  for (const char* name : names) {
    StrCopyBounded(gHdPackNames[0], name, kHdPackNameSize);
    gHdPackCount = 1;
    HdTextureEntry* entry = AddEntry(hash++);
    entry->packIndex = 0;
    entry->packOffset = 4;
    entry->packSize = 20 + 4096;
    // Compared after the draw: the name must be turned down before any file is opened.
    uint32_t opens = TestFileOpenCount();
    EXPECT_EQ(Draw(entry), 0u) << name;
    EXPECT_EQ(TestFileOpenCount(), opens) << name;
    EXPECT_EQ(entry->readFailed, 1u);
    EXPECT_EQ(TakeTestLog(),
              std::vector<std::string>{std::string("WARN render: HD texture ") + name + " could not be read"});
  }
  // A pack number beyond the table is refused the same way.
  HdTextureEntry* entry = AddEntry(hash);
  entry->packIndex = 7;
  EXPECT_EQ(Draw(entry), 0u);
  // It lies beside this test's folder, not in it, so it is removed separately.
  std::filesystem::remove(folder + "/../evil.kwp");
}

TEST_F(HdTextureFileTest, OnlyTheFirstFortyReadsAreLogged) {
  for (uint32_t hash = 1; hash <= 41; hash++) {
    HdTextureEntry* entry = AddEntry(hash);
    WriteFile(LoosePath(hash), KwtBytes("KWT1", 4, 4, 1, 1, 8));
    ASSERT_NE(Draw(entry), 0u);
  }
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(log.size(), 40u);
  // Hexadecimal 28 is 40: the last line belongs to the fortieth read, while readCount goes on to
  // 41.
  EXPECT_EQ(log.back(), "INFO render: HD texture 64x64_00000028 in use (4x4, 1 levels)");
  EXPECT_EQ(gHdTextureIndex.readCount, 41u);
}

TEST_F(HdTextureFileTest, NoMemoryForTheDataIsAWarning) {
  const uint32_t kBytes = 2048 * 2048;  // one DXT5 level of 2048 x 2048
  HdTextureEntry* entry = AddEntry(9);
  WriteFile(LoosePath(9), KwtBytes("KWT1", 2048, 2048, 5, 1, kBytes));
  // Set once the file is written, and equal to the data size: 512 x 512 blocks of 16 bytes are
  // 4,194,304 bytes, the 4096 KB in the warning.
  gTestSwitches.refusePagesFrom = kBytes;
  EXPECT_EQ(Draw(entry), 0u);
  EXPECT_EQ(entry->readFailed, 1u);
  EXPECT_EQ(TakeTestLog(),
            std::vector<std::string>{"WARN render: no memory for HD texture " + LoosePath(9) +
                                     " (4096 KB): drawn without it"});
  EXPECT_EQ(gHdTextureIndex.bytesHeld, 0u);
}
