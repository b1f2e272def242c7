// The TGA reader, the picture loader's tables, flags and log lines, the host font's checks and the
// substitute pictures in texture preparation, on the fixtures of make_picture_fixtures.py: its
// PC data folder names every picture at a size of its own, so that an entry read from the wrong
// file shows; the reader's pixels are checked against ImageMagick's decoding of the same file.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_font.h"
#include "graphics/overlay/host_picture_loader.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/overlay/tga_file.h"
#include "graphics/textures/hd_texture_index.h"
#include "graphics/textures/texture_hash.h"
#include "graphics/textures/texture_preparation.h"
#include "graphics_fixture.h"
#include "menus/pages/host_page_state.h"
#include "picture_fixtures.inc"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "scratch_folders.h"
#include "test_platform.h"

namespace fs = std::filesystem;

static std::string Fixture(const std::string& relative) { return std::string(KW_PICTURE_FIXTURES) + "/" + relative; }

// The file is opened in binary mode so that "\n" stays one byte, which the font.txt cases depend
// on. ASSERT_NE leaves just this helper, and needs it to return void; a caller goes on after a
// failed open, with the failure recorded.
static void WriteBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// A bottom-up 32-bit TGA of the given size, every texel opaque.
static std::string TgaBytes(uint32_t width, uint32_t height) {
  // The 18-byte TGA header starts zeroed, which already says that there is no id field and no
  // colour map, so the texels follow at byte 18.
  std::string bytes(18, '\0');
  // Type 2 is uncompressed true colour.
  bytes[2] = 2;
  // Sizes are little-endian words: a 96 x 11 picture stores 96, 0, 11, 0 in bytes 12 to 15.
  bytes[12] = (char)width, bytes[13] = (char)(width >> 8);
  bytes[14] = (char)height, bytes[15] = (char)(height >> 8);
  bytes[16] = 32;
  // The low four bits give 8 alpha bits; bit 5 stays clear, which marks the rows as stored
  // bottom-up.
  bytes[17] = 8;
  bytes.append((size_t)width * height * 4, '\xff');
  return bytes;
}

// The byte count is worked out from the picture's own size, so width and height must still be
// those of the allocation. Empty pictures come through here too, as PageFree(nullptr, 0), and
// clearing afterwards turns a second call into that same case.
static void FreePicture(HostPicture* picture) {
  PageFree(picture->pixels, picture->width * picture->height * 4);
  *picture = {};
}

// Everything the loader holds goes back, so that the next load starts from nothing. The selector
// table shares the pause pictures' pixels.
static void ForgetHostPictures() {
  for (HostPicture& picture : gPromptPictureSet) FreePicture(&picture);
  for (HostPicturePair& pair : gTitlePicturesByKind) FreePicture(&pair.plain), FreePicture(&pair.hi);
  for (HostPicturePair& pair : gTitlePicturesBySecondSelector) FreePicture(&pair.plain), FreePicture(&pair.hi);
  // Cleared without a free: the pixels are given back once, through gNamedPictures.pause further
  // down. Freeing them here as well would release the same pages twice.
  for (HostPicturePair& pair : gTitlePicturesBySelector) pair = {};
  for (HostPicturePair& pair : gControlsPagePictures) FreePicture(&pair.plain), FreePicture(&pair.hi);
  // The counts are left as they are and the entries become empty, so TearDown can run this again
  // after a test that has already called it in its loop.
  for (uint32_t i = 0; i < gSharperPictureCount; i++) FreePicture(&gSharperPictures[i].picture);
  for (uint32_t i = 0; i < gSubstitutePictureCount; i++) FreePicture(&gSubstitutePictures[i].picture);
  // The named pictures are walked as a flat array of HostPicture. That holds while the struct is
  // made of HostPicture and HostPicturePair members alone; the assertion catches a member that
  // breaks the size, but not one of another type whose size happens to fit.
  static_assert(sizeof(NamedHostPictures) % sizeof(HostPicture) == 0);
  HostPicture* named = (HostPicture*)&gNamedPictures;
  for (size_t i = 0; i < sizeof(NamedHostPictures) / sizeof(HostPicture); i++) FreePicture(&named[i]);
  for (HostPicture& atlas : gHostFont.atlases) FreePicture(&atlas);
  // The index is given back by its capacity, not by the number of entries in use, because that is
  // the size it was allocated with.
  PageFree(gHdTextureIndex.entries, gHdTextureIndex.capacity * (uint32_t)sizeof(HdTextureEntry));
  gHdTextureIndex = {};
}

namespace {

class HostPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTestSwitches = {};
    gHostSettings.hdTextures = 1;
    // Taking the log empties it, so a test that compares the whole log sees its own lines and none
    // left by an earlier test.
    TakeTestLog();
  }
  void TearDown() override {
    ForgetHostPictures();
    gTestSwitches = {};
  }
  // A copy of the fixture's PC folder with some files taken away or replaced.
  std::string PcCopy(const std::vector<std::string>& removed,
                     const std::vector<std::pair<std::string, std::string>>& written = {}) {
    // The counter is shared by the tests of this class, so two copies made in one run never land
    // in the same folder.
    std::string folder = ScratchFolder("pictures-" + std::to_string(counter++));
    fs::copy(Fixture("pc"), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // A failed removal is reported because a misspelt name would leave the folder whole, and the
    // case would then be testing the complete set of pictures.
    for (const std::string& file : removed) EXPECT_TRUE(fs::remove(folder + "/" + file)) << file;
    // Written last, so that a replacement wins over the copied fixture of the same name.
    for (const auto& [file, bytes] : written) WriteBytes(folder + "/" + file, bytes);
    return folder;
  }
  static inline int counter = 0;
};

void ExpectPicture(const HostPicture& picture, const FixturePicture& file) {
  SCOPED_TRACE(file.path);
  // Stops before the texels are read through a null pointer; the caller still goes on to its next
  // picture.
  ASSERT_NE(picture.pixels, nullptr);
  EXPECT_EQ(picture.width, file.width);
  EXPECT_EQ(picture.height, file.height);
  // The first stored texel is the bottom row's left one, whichever way the file was stored.
  EXPECT_EQ(picture.pixels[0], file.first);
  // The last stored texel is the top row's right one, at index 34 for a 7 x 5 picture. Together
  // with the first texel and the size it tells one fixture from another without comparing whole
  // pictures.
  EXPECT_EQ(picture.pixels[file.width * file.height - 1], file.last);
}

// Expects the plain file and its _hi file side by side in the fixture list. The pause list is
// ordered differently and can't be checked through this helper.
void ExpectPair(const HostPicturePair& pair, const FixturePicture* files) {
  ExpectPicture(pair.plain, files[0]);
  ExpectPicture(pair.hi, files[1]);
}

TEST_F(HostPicturesTest, BothRowOrdersAndAnIdFieldGiveImageMagicksPicture) {
  for (const char* name : {"tga/bottom_up.tga", "tga/top_down.tga", "tga/id255.tga"}) {
    SCOPED_TRACE(name);
    HostPicture picture;
    ASSERT_EQ(ReadTga(Fixture(name).c_str(), &picture), 1);
    // The size is asserted before the vectors are built, since they read 7 x 5 = 35 texels
    // straight from the pixel pointer.
    ASSERT_EQ(picture.width, 7u);
    ASSERT_EQ(picture.height, 5u);
    EXPECT_EQ(std::vector<uint32_t>(picture.pixels, picture.pixels + 35),
              std::vector<uint32_t>(kFixtureTgaReference, kFixtureTgaReference + 35));
    // A picture read directly belongs to the caller. It is in none of the loader's tables, so
    // TearDown would not give it back.
    FreePicture(&picture);
  }
}

TEST_F(HostPicturesTest, RefusedFilesLeaveThePictureEmptyAndKeepNoMemory) {
  std::vector<std::string> names(std::begin(kFixtureRefusedTga), std::end(kFixtureRefusedTga));
  names.push_back("tga/missing");
  for (std::string name : names) {
    // The refused fixtures are listed by bare name, so "x" becomes "tga/x.tga". The added
    // "tga/missing" has a slash and is used as it stands, which gives a path that can't be opened.
    if (name.find('/') == std::string::npos) name = "tga/" + name + ".tga";
    SCOPED_TRACE(name);
    uint32_t before = PageAllocatedKilobytes();
    // The picture starts with a size and a non-null pointer, so the empty values found afterwards
    // must have been written by ReadTga rather than left over. The pointer is just a marker and is
    // not meant to be read through.
    HostPicture picture = {1, 1, (uint32_t*)&before};
    EXPECT_EQ(ReadTga(Fixture(name).c_str(), &picture), 0);
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 0u);
    EXPECT_EQ(picture.height, 0u);
    // Some files may be refused after memory was taken for them; the page total must then be back
    // at its earlier value.
    EXPECT_EQ(PageAllocatedKilobytes(), before);
  }
  // A refused file is silent: the reader reports it through its return value alone, unlike the
  // memory failure tested next.
  EXPECT_TRUE(TakeTestLog().empty());
}

TEST_F(HostPicturesTest, RefusedMemoryLeavesThePictureEmptyWithAFewWarnings) {
  // Page requests fail from the first one on. The file itself is good, as the row-order test reads
  // it, so the 0 returned below comes from the memory.
  gTestSwitches.refusePagesFrom = 1;
  std::string path = Fixture("tga/bottom_up.tga");
  for (int i = 0; i < 5; i++) {
    HostPicture picture;
    EXPECT_EQ(ReadTga(path.c_str(), &picture), 0);
    EXPECT_EQ(picture.pixels, nullptr);
  }
  // The size is shown in whole kilobytes: 7 x 5 x 4 = 140 bytes rounds down to 0 KB. Five attempts
  // leave three lines, so the warning has a limit.
  std::string warning = "WARN render: no memory for picture " + path + " (0 KB): it is not shown";
  EXPECT_EQ(CountLogLines(TakeTestLog(), warning), 3u);
}

TEST_F(HostPicturesTest, EveryTableEntryComesFromItsOwnFile) {
  LoadHostPictures(Fixture("pc").c_str());
  for (uint32_t i = 0; i < kPromptPictureCount; i++) ExpectPicture(gPromptPictureSet[i], kFixture_prompts[i]);
  EXPECT_EQ(gPromptPicturesPresent, 1u);
  ExpectPair(gNamedPictures.textBack, kFixture_textBack);
  // Kinds count from 1 while the file list counts from 0, two files a kind: kind 1 has files 0 and
  // 1, kind 10 has files 18 and 19. Entry 0 of the table has no file and must stay empty.
  for (uint32_t kind = 1; kind <= 10; kind++)
    ExpectPair(gTitlePicturesByKind[kind], &kFixture_menuTitles[2 * (kind - 1)]);
  EXPECT_EQ(gTitlePicturesByKind[0].plain.pixels, nullptr);
  for (uint32_t s = 0; s < 4; s++) ExpectPair(gTitlePicturesBySecondSelector[s], &kFixture_menuTitles[20 + 2 * s]);
  ExpectPair(gNamedPictures.soundTitle, &kFixture_menuTitles[28]);
  // The pause list holds the plain pictures first and then their _hi versions, so the partner of
  // entry i is at kPausePictureCount + i instead of right after it.
  for (uint32_t i = 0; i < kPausePictureCount; i++) {
    ExpectPicture(gNamedPictures.pause[i].plain, kFixture_pause[i]);
    ExpectPicture(gNamedPictures.pause[i].hi, kFixture_pause[kPausePictureCount + i]);
  }
  // The selector counts the pause pages: video (pause list 3), controls (2), speaker (4).
  const uint32_t selectorPause[3] = {3, 2, 4};
  for (uint32_t s = 0; s < 3; s++) {
    ExpectPicture(gTitlePicturesBySelector[s].plain, kFixture_pause[selectorPause[s]]);
    ExpectPicture(gTitlePicturesBySelector[s].hi, kFixture_pause[kPausePictureCount + selectorPause[s]]);
  }
  for (uint32_t style = 0; style < 3; style++)
    ExpectPair(gNamedPictures.deleteKey[style], &kFixture_deleteKey[2 * style]);
  // The bar has no _hi file, so the credit pair that follows starts at the odd index 1.
  ExpectPicture(gNamedPictures.shopperBar, kFixture_corner[0]);
  ExpectPair(gNamedPictures.credit, &kFixture_corner[1]);
  for (uint32_t i = 0; i < kControlsPagePictureCount; i++)
    ExpectPair(gControlsPagePictures[i], &kFixture_controls[2 * i]);
  for (uint32_t i = 0; i < kQuestionPictureCount; i++)
    ExpectPair(gNamedPictures.questions[i], &kFixture_questions[2 * i]);
  for (uint32_t i = 0; i < kDifficultyPictureCount; i++)
    ExpectPicture(gNamedPictures.difficulty[i], kFixture_difficulty[i]);
  for (uint32_t i = 0; i < kSaveLocationPictureCount; i++) {
    ExpectPicture(gNamedPictures.saveLocations[i], kFixture_locations[i]);
  }
  for (uint32_t i = 0; i < kPageTitleCount; i++) ExpectPair(gNamedPictures.pageTitles[i], &kFixture_pageTitles[2 * i]);

  std::vector<std::string> expected = {
      "INFO render: 2 sharper pictures for the graphics card (prompts/hires)",
      "INFO render: 1 replaced pictures (prompts/replace)",
      "INFO render: 146 Controls page images",
      "INFO render: 96 button prompt images loaded",
  };
  // The whole log is compared, in order: with a complete folder the loader adds no warning to
  // these four lines.
  EXPECT_EQ(TakeTestLog(), expected);
}

TEST_F(HostPicturesTest, TheFontKeepsItsListedGlyphsAndLosesALastLineWithoutLineFeed) {
  LoadHostPictures(Fixture("pc").c_str());
  EXPECT_EQ(gHostPageState.hostFontReady.load(), 1u);
  EXPECT_EQ(gHostFont.glyphHeight, kFixtureFontHeight);
  for (const HostPicture& atlas : gHostFont.atlases) {
    EXPECT_EQ(atlas.width, kFixtureFontWidth);
    EXPECT_EQ(atlas.height, kFixtureFontHeight);
  }
  uint32_t listed = 0;
  for (uint32_t code = kHostGlyphFirst; code < kHostGlyphFirst + kHostGlyphCount; code++) {
    const HostGlyph& glyph = gHostFont.glyphs[code - kHostGlyphFirst];
    const FixtureGlyph* wanted = nullptr;
    // Finds the fixture's entry for this code, or leaves null when the code is not listed.
    for (const FixtureGlyph& g : kFixtureGlyphs) wanted = g.code == code ? &g : wanted;
    SCOPED_TRACE(code);
    if (wanted == nullptr) {
      // The OR of the three numbers is 0 only when each of them is 0, so one check covers the
      // whole glyph.
      EXPECT_EQ(glyph.column | glyph.width | glyph.advance, 0);
      continue;
    }
    listed++;
    EXPECT_EQ(glyph.column, wanted->column);
    EXPECT_EQ(glyph.width, wanted->width);
    EXPECT_EQ(glyph.advance, wanted->advance);
  }
  // Guards the loop itself: a fixture glyph outside the code range, or one listed twice, would
  // otherwise go unnoticed.
  EXPECT_EQ(listed, std::size(kFixtureGlyphs));
  // This code stands on the last line of font.txt, which has no line feed, so its glyph keeps the
  // zero width of an unlisted one.
  EXPECT_EQ(gHostFont.glyphs[kFixtureLastCode - kHostGlyphFirst].width, 0);
}

TEST_F(HostPicturesTest, SharperAndSubstitutePicturesFollowTheNameRules) {
  LoadHostPictures(Fixture("pc").c_str());
  // prompts/hires: two good names; upper-case hex, another extension, width 0 and seven digits are not.
  // prompts/replace: the substitute of its own size, and its _hi keyed by the substitute's own hash;
  // the one whose size differs from its name is not used, nor its _hi.
  struct Key {
    // The size and hash come from the file's name and "first" from its contents, so equal keys
    // mean that the right picture was filed under the right name.
    uint32_t width, height, hash, first;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> sharper;
  for (uint32_t i = 0; i < gSharperPictureCount; i++) {
    const SharperPicture& p = gSharperPictures[i];
    sharper.push_back({p.width, p.height, p.contentHash, p.picture.pixels[0]});
  }
  std::vector<Key> hiresExpected;
  for (const FixtureSharper& h : kFixtureHires) {
    TextureName name;
    // The name is the key: "64x32_0000abcd" stands for width 64, height 32 and hash 0x0000abcd.
    if (std::string(h.name) == "64x32_0000abcd.tga") hiresExpected.push_back({64, 32, 0x0000abcd, h.first});
    if (std::string(h.name) == "8x8_12345678.tga") hiresExpected.push_back({8, 8, 0x12345678, h.first});
    (void)name;
  }
  // Asserted before the first two entries are copied and the third is read.
  ASSERT_EQ(sharper.size(), 3u);
  std::vector<Key> fromHires(sharper.begin(), sharper.begin() + 2);
  // A folder listing has no fixed order, so the two hires pictures may come either way round. The
  // substitute's _hi is expected third, after both of them.
  EXPECT_TRUE(std::is_permutation(fromHires.begin(), fromHires.end(), hiresExpected.begin()));
  EXPECT_EQ(sharper[2], (Key{32, 16, kFixtureSubstituteHash, kFixtureSubstituteHiFirst}));
  ASSERT_EQ(gSubstitutePictureCount, 1u);
  const SharperPicture& substitute = gSubstitutePictures[0];
  EXPECT_EQ(substitute.width, 32u);
  EXPECT_EQ(substitute.height, 16u);
  // The plain substitute is filed under the hash of the game's picture that it replaces, while its
  // _hi is filed under the substitute's own hash. A lookup therefore goes in two steps, from the
  // game's picture to the substitute and from there to the sharper copy.
  EXPECT_EQ(substitute.contentHash, kFixtureGameHash);
  EXPECT_EQ(0, memcmp(substitute.picture.pixels, kFixtureSubstitute, sizeof(kFixtureSubstitute)));
}

TEST_F(HostPicturesTest, PreparationShowsTheSubstituteAndNamesItsSharperCopy) {
  LoadHostPictures(Fixture("pc").c_str());
  // Drops the lines of the load, so that the comparison below sees those of the preparation alone.
  TakeTestLog();
  // Format 6 keeps each texel as its ARGB word, so the storage decodes to the game's picture.
  HostResource* texture = MakeTestResource(kResourceTexture, 32, 16, 6);
  uint32_t* storage = AtAddress<uint32_t>(texture->storage);
  memcpy(storage, kFixtureGamePicture, sizeof(kFixtureGamePicture));
  // The second round repeats the replacement; the log check after the loop then shows that each
  // line is written once and not once per decode.
  for (int round = 0; round < 2; round++) {
    BumpResourceVersion(texture);  // decoded afresh each round
    uint32_t key = 0;
    uint32_t* decoded = PrepareTexture(texture, nullptr, &key);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(AddressOf(decoded), texture->decodedPicture);
    // The picture keeps its bottom row first; the texture shows it the right way up, top row first.
    for (uint32_t row = 0; row < 16; row++) {
      // Row 0 of the decoded texture must equal stored row 15, which starts at texel 32 x 15 =
      // 480.
      EXPECT_EQ(0, memcmp(decoded + 32 * row, kFixtureSubstitute + 32 * (15 - row), 32 * 4)) << row;
    }
    // The key is the index in gSharperPictures plus one, so that 0 can mean no sharper picture.
    // The range is asserted before the key is used as an index.
    ASSERT_GE(texture->highDetailKey, 1u);
    ASSERT_LE(texture->highDetailKey, gSharperPictureCount);
    EXPECT_EQ(gSharperPictures[texture->highDetailKey - 1].contentHash, kFixtureSubstituteHash);
  }
  char line[96];
  snprintf(line, sizeof(line), "INFO render: picture 32x16_%08x replaced", kFixtureGameHash);
  char sharper[96];
  snprintf(sharper, sizeof(sharper), "INFO render: sharper picture 32x16_%08x in use", kFixtureSubstituteHash);
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{line, sharper}));

  // Another picture of that size is left as it is, with no key.
  storage[0] ^= 0x00010000;
  // One changed bit in one texel gives the picture another hash. The version must move with it, or
  // the picture decoded before could still be taken as current.
  BumpResourceVersion(texture);
  uint32_t key = 0;
  uint32_t* decoded = PrepareTexture(texture, nullptr, &key);
  // Compared without a flip: the game's own picture is already top row first, and only the
  // substitute needs turning.
  EXPECT_EQ(std::vector<uint32_t>(decoded, decoded + 32 * 16), std::vector<uint32_t>(storage, storage + 32 * 16));
  EXPECT_EQ(texture->highDetailKey, 0u);
  FreeTestResource(texture);
}

TEST_F(HostPicturesTest, EachFlagAndReadinessWordNeedsItsPictures) {
  const HostPageState& pages = gHostPageState;
  struct Case {
    std::vector<std::string> removed;
    // Called after the load, so that it reads the value of the case at hand and not the one from
    // when the table was built.
    std::function<uint32_t()> word;
    uint32_t expected;
    std::string line;  // a line the load logs, or ""
  };
  // More than 72 of the 146 files make the page: 73 left is enough, 72 is not.
  std::vector<std::string> controls73, controls74;
  // The odd entries are the _hi files: removing 1, 3, up to 145 takes away 73 of 146 and leaves
  // the plain ones. The second list takes one plain file more, which leaves 72.
  for (uint32_t i = 0; i < 73; i++) {
    controls73.push_back(kFixture_controls[2 * i + 1].path);
    controls74.push_back(kFixture_controls[2 * i + 1].path);
  }
  controls74.push_back(kFixture_controls[0].path);
  std::vector<std::string> allPrompts;
  for (const FixturePicture& p : kFixture_prompts) allPrompts.push_back(p.path);
  auto controls = [&] { return pages.controlsPicturesReady.load(); };
  // The inner function keeps its own copy of t, because it runs long after this call has returned.
  auto title = [&](PageTitle t) { return [t] { return gHostPictureFlags.pageTitleLoaded[t]; }; };
  const Case cases[] = {
      {{"prompts/ps_b_glow_hi.tga"},
       [] { return gPromptPicturesPresent; },
       1,
       "INFO render: 95 button prompt images loaded"},
      {allPrompts,
       [] { return gPromptPicturesPresent; },
       0,
       "INFO render: no button prompt images (prompts folder); the game's own are used"},
      {controls73, controls, 1, "INFO render: 73 Controls page images"},
      {controls74, controls, 0, "INFO render: 72 Controls page images (incomplete: the game's own page is shown)"},
      {{"prompts/controls/quit_no_sel.tga"}, [] { return gHostPictureFlags.questionsComplete; }, 0, ""},
      {{"prompts/controls/rst_yes_sel_hi.tga"}, [] { return gHostPictureFlags.questionsComplete; }, 1, ""},
      {{"prompts/controls/diff_icon_h.tga"}, [&] { return pages.hostPagesReady.load(); }, 0, ""},
      {{"prompts/controls/loc_new_sel.tga"},
       [&] { return pages.saveLocationSignsReady.load(); },
       0,
       "WARN render: save-location sign pictures missing (1 of 35); those signs are not shown"},
      {{"prompts/controls/spk_title.tga"}, [] { return gHostPictureFlags.pausePicturesLoaded; }, 0, ""},
      {{"prompts/controls/spk_title_hi.tga"}, [] { return gHostPictureFlags.pausePicturesLoaded; }, 1, ""},
      {{"prompts/controls/font_d_hi.tga"},
       [&] { return pages.hostFontReady.load(); },
       0,
       "WARN render: the host's font (prompts/controls/font_*) is missing; profiles are off"},
      {{"prompts/controls/font.txt"},
       [&] { return pages.hostFontReady.load(); },
       0,
       "WARN render: the host's font (prompts/controls/font_*) is missing; profiles are off"},
      {{"prompts/controls/prof_title.tga"}, [&] { return pages.profilesTitleReady.load(); }, 0, ""},
      {{"prompts/controls/ach_title.tga"}, [&] { return pages.achievementsTitleReady.load(); }, 0, ""},
      {{"prompts/controls/icons_title.tga"}, [&] { return pages.iconsTitleReady.load(); }, 0, ""},
      {{"prompts/controls/support_title.tga"}, [&] { return pages.supportTitleReady.load(); }, 0, ""},
      {{"prompts/controls/cheats_title.tga"}, [&] { return pages.cheatsTitleReady.load(); }, 0, ""},
      {{"prompts/controls/changelog_title.tga"}, [&] { return pages.changelogTitleReady.load(); }, 0, ""},
      {{"prompts/controls/big_sign.tga"}, [&] { return pages.changelogTitleReady.load(); }, 0, ""},
      {{"prompts/controls/welcome_title.tga"}, [&] { return pages.welcomeTitleReady.load(); }, 0, ""},
      {{"prompts/controls/startup_title.tga"}, [&] { return pages.startupTitleReady.load(); }, 0, ""},
      {{"prompts/controls/perf_title.tga"}, title(kTitlePerformance), 0, ""},
      {{"prompts/controls/setup_title.tga"}, [&] { return pages.setupTitleReady.load(); }, 0, ""},
      {{"prompts/controls/postsetup_title.tga"}, [&] { return pages.postSetupTitleReady.load(); }, 0, ""},
      {{"prompts/controls/hdtextures_title.tga"}, [&] { return pages.hdTexturesTitleReady.load(); }, 0, ""},
      {{"prompts/controls/hdtextures_title_hi.tga"}, [&] { return pages.hdTexturesTitleReady.load(); }, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed.front() + " and " + std::to_string(c.removed.size() - 1) + " more");
    std::string folder = PcCopy(c.removed);
    LoadHostPictures(folder.c_str());
    EXPECT_EQ(c.word(), c.expected);
    std::vector<std::string> log = TakeTestLog();
    if (!c.line.empty()) EXPECT_EQ(CountLogLines(log, c.line), 1u) << ::testing::PrintToString(log);
    // Every other word stays up.
    uint32_t up = pages.hostPagesReady + pages.hostFontReady + pages.saveLocationSignsReady + pages.profilesTitleReady +
                  pages.iconsTitleReady + pages.supportTitleReady + pages.startupTitleReady + pages.cheatsTitleReady +
                  pages.changelogTitleReady + pages.achievementsTitleReady + pages.welcomeTitleReady +
                  pages.setupTitleReady + pages.postSetupTitleReady + pages.hdTexturesTitleReady +
                  pages.controlsPicturesReady + gHostPictureFlags.questionsComplete +
                  gHostPictureFlags.pausePicturesLoaded + gHostPictureFlags.pageTitleLoaded[kTitlePerformance] +
                  gPromptPicturesPresent;
    // There are 19 words in the sum: a case that expects 0 leaves 18 up, and one that expects 1
    // leaves all 19.
    EXPECT_EQ(up, 19u - (c.expected == 0 ? 1u : 0u));
    // Needed in each round, so that a picture from the previous folder can't stand in for the one
    // removed here.
    ForgetHostPictures();
  }
}

// font.txt's numbers against the atlases: the font is ready only when every atlas holds the glyph
// height, and a glyph that leaves the narrowest atlas is dropped.
TEST_F(HostPicturesTest, TheFontIsCheckedAgainstEveryAtlas) {
  const char kDidNotLoad[] =
      "WARN render: the host's font (prompts/controls/font_*) did not load; profile names are not shown";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> atlases;
    uint32_t ready;
    std::vector<std::pair<char, HostGlyph>> glyphs;
  };
  // The first line is the glyph height; the others give code, column, width and advance, so "65 0
  // 7 6" makes 'A' {0, 7, 6}.
  std::string font = "12\n65 0 7 6\n";
  // Column plus width may reach the narrowest atlas's width but not pass it: with 96 columns, 89 +
  // 7 = 96 stays and 90 + 7 = 97 is dropped; with 50, 44 + 6 stays and 45 + 6 is dropped. Atlas 0
  // must have exactly the listed height, while the others may be taller. 4294967296 is 2 to the
  // 32nd and would wrap to 0 in 32 bits, so it checks that big numbers are refused; an advance is
  // capped at 0xFFFF instead. Without a usable 'A' the font is not ready.
  const Case cases[] = {
      {"as made", font, {}, 1, {{'A', {0, 7, 6}}}},
      {"height against atlas 0", "13\n65 0 7 6\n", {}, 0, {}},
      {"short atlas 1", font, {{"font_y_hi.tga", TgaBytes(96, 11)}}, 0, {}},
      {"short atlas 2", font, {{"font_d_hi.tga", TgaBytes(96, 11)}}, 0, {}},
      {"taller atlas 1", font, {{"font_y_hi.tga", TgaBytes(96, 14)}}, 1, {}},
      {"taller atlas 0", font, {{"font_w_hi.tga", TgaBytes(96, 14)}}, 0, {}},
      {"a glyph past its atlas", font + "66 90 7 7\n67 89 7 7\n", {}, 1, {{'B', {0, 0, 0}}, {'C', {89, 7, 7}}}},
      {"a glyph past the narrowest atlas",
       font + "66 45 6 6\n67 44 6 6\n",
       {{"font_d_hi.tga", TgaBytes(50, 12)}},
       1,
       {{'B', {0, 0, 0}}, {'C', {44, 6, 6}}}},
      {"an A past its atlas", "12\n65 95 7 6\n", {}, 0, {{'A', {0, 0, 0}}}},
      {"no A", "12\n66 0 7 6\n", {}, 0, {{'B', {0, 7, 6}}}},
      {"a 12-digit column", font + "66 123456789012 5 5\n", {}, 1, {{'B', {0, 0, 0}}}},
      {"a 12-digit width", font + "66 4294967296 1 5\n66 0 4294967297 5\n", {}, 1, {{'B', {0, 0, 0}}}},
      {"a 12-digit advance", font + "66 0 5 123456789012\n", {}, 1, {{'B', {0, 5, 0xFFFF}}}},
      {"a 12-digit height", "123456789012\n65 0 7 6\n", {}, 0, {}},
      {"a 12-digit code", font + "123456789012 0 5 5\n", {}, 1, {}},
      {"codes 31 and 128", font + "31 0 5 5\n128 0 5 5\n127 1 2 3\n", {}, 1, {{127, {1, 2, 3}}}},
      {"three numbers", font + "66 0 5\n", {}, 1, {{'B', {0, 0, 0}}}},
      {"no final line feed", "12\n65 0 7 6", {}, 0, {{'A', {0, 0, 0}}}},
      {"no line feed at all", "12", {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> written = {{"prompts/controls/font.txt", c.text}};
    for (const auto& [file, bytes] : c.atlases) written.push_back({"prompts/controls/" + file, bytes});
    std::string folder = PcCopy({}, written);
    LoadHostPictures(folder.c_str());
    EXPECT_EQ(gHostPageState.hostFontReady.load(), c.ready);
    // This warning goes with a font whose files are there but don't pass the checks: once when the
    // font is refused, not at all when it is ready.
    EXPECT_EQ(CountLogLines(TakeTestLog(), kDidNotLoad), c.ready ? 0u : 1u);
    for (const auto& [code, glyph] : c.glyphs) {
      // Glyphs are checked for refused fonts too: in the case without an 'A', 'B' is still stored.
      // The cast keeps the index independent of whether char is signed.
      const HostGlyph& got = gHostFont.glyphs[(uint8_t)code - kHostGlyphFirst];
      EXPECT_EQ(got.column, glyph.column) << code;
      EXPECT_EQ(got.width, glyph.width) << code;
      EXPECT_EQ(got.advance, glyph.advance) << code;
    }
    ForgetHostPictures();
  }
}

// The parser alone reads at most 4095 bytes.
TEST(HostFont, TextPastTheLimitIsNotRead) {
  // Borrowed by the local font, which is never passed to FreePicture, so static storage will do.
  static uint32_t pixels[96 * 12];
  HostFont font = {};
  for (HostPicture& atlas : font.atlases) atlas = {96, 12, pixels};
  std::string text = "12\n";
  // Padding up to 4087 bytes plus the 9 bytes of the 'A' line makes 4096. The line feed falls just
  // past the limit, so the line counts as unfinished and the font has no 'A'.
  text.append(4087 - text.size(), ' ');
  text += "65 0 7 6\n";  // the line feed is byte 4096
  EXPECT_EQ(ParseHostFont(text.c_str(), (uint32_t)text.size(), &font), 0);
  // Removing one space moves the line feed to byte 4095, the last one read, and the same text is
  // accepted.
  text.erase(100, 1);
  EXPECT_EQ(ParseHostFont(text.c_str(), (uint32_t)text.size(), &font), 1);
}

}  // namespace
