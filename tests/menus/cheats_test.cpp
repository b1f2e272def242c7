// The cheats: the table's keys in and out of text, one character at a time, and the sync with the
// game's cheat word and character words.
#include "menus/cheats.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/settings.h"
#include "test_platform.h"

// The settings file, as the cheats see it.
static std::map<std::string, std::string> gSettingsFile;

FileResult SettingsReadKey(const char* key, char* buffer, uint32_t size) {
  auto found = gSettingsFile.find(key);
  std::string value = found == gSettingsFile.end() ? "" : found->second;
  snprintf(buffer, size, "%s", value.c_str());
  return kFileOk;
}

FileResult SettingsWriteKey(const char* key, const char* value) {
  gSettingsFile[key] = value;
  return kFileOk;
}

namespace {

enum : uint32_t { kNight = 1, kExtraCameras = 4, kExtraCamerasPlus = 5, kNoMap = 7, kThimbold = 10, kTiggs = 15 };

struct CheatsTest : ::testing::Test {
  uint32_t word = 0;
  uint32_t characters[15];
  void SetUp() override {
    SetTickedCheats(0);
    gHostPageState.cheatWordWritten = 0;
    gHostPageState.cheatWordLogged = 0;
    for (uint32_t& c : characters) c = 0xFFFFFFFF;
    gSettingsFile.clear();
    gHostSettings.profiles = 0;
    // Clear what the host owns in the word from an earlier case.
    SyncCheatWords(&word, characters);
    word = 0;
    TakeTestLog();
  }
  uint32_t Ticked() const { return gHostPageState.tickedCheats.load(); }
  void Sync() { SyncCheatWords(&word, characters); }
};

TEST_F(CheatsTest, TheTableIsTheGamesCheats) {
  uint32_t all = 0;
  for (const CheatRow& row : kCheatRowTable) {
    EXPECT_EQ(all & row.bits & ~0x10u, 0u) << row.key << ": only the two camera rows share a bit";
    all |= row.bits;
  }
  EXPECT_EQ(all, 0x1FFFBu) << "every bit but 0x4";
  EXPECT_STREQ(kCheatRowTable[kTiggs].name, "Halloween Tiggs");
  EXPECT_STREQ(kCheatRowTable[kExtraCamerasPlus].key, "extra_cameras_plus");
  EXPECT_EQ(kCheatRowTable[9].kind, kCheatCharacter);
  EXPECT_EQ(kCheatRowTable[8].kind, kCheatNormal);
}

TEST_F(CheatsTest, ListsParseByExactKeysAndFormatInRowOrder) {
  struct Case {
    const char* text;
    uint32_t mask;
  } cases[] = {
      {"night, no_map", 1u << kNight | 1u << kNoMap},
      {"no_map,night", 1u << kNight | 1u << kNoMap},
      {"night\tno_map", 1u << kNight | 1u << kNoMap},
      {" ,, night ,", 1u << kNight},
      {"NIGHT, No_Map", 0},
      {"nightly night_ nigh", 0},
      {"moon night", 1u << kNight},
      {"extra_cameras_plus", 1u << kExtraCamerasPlus},
      {"extra_cameras", 1u << kExtraCameras},
      {"", 0},
      {"none", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCheatList(c.text), c.mask) << c.text;

  char text[320];
  FormatCheatList(0, text, sizeof(text));
  EXPECT_STREQ(text, "none");
  FormatCheatList(1u << kNoMap | 1u << kNight, text, sizeof(text));
  EXPECT_STREQ(text, "night, no_map");
  FormatCheatList(0xFFFF, text, sizeof(text));
  EXPECT_EQ(ParseCheatList(text), 0xFFFFu) << text;
  char small[8];
  FormatCheatList(1u << kNight | 1u << kNoMap, small, sizeof(small));
  EXPECT_STREQ(small, "night, ");
}

TEST_F(CheatsTest, TickingLogsTheListAndACharacterTakesTheOthersPlace) {
  SetTickedCheats(1u << kNight | 1u << kNoMap | 0x10000);
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{"INFO cheats: ticked: night, no_map"}));
  SetTickedCheats(0);
  EXPECT_TRUE(TakeTestLog().empty());

  ToggleCheat(kThimbold);
  ToggleCheat(kTiggs);
  EXPECT_EQ(Ticked(), 1u << kTiggs);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO cheats: Thimbold on",
                                      "INFO cheats: Thimbold off (one character at a time)",
                                      "INFO cheats: Halloween Tiggs on"}));
  EXPECT_EQ(gSettingsFile["cheats"], "halloween_tiggs");
  ToggleCheat(kTiggs);
  EXPECT_EQ(Ticked(), 0u);
  EXPECT_EQ(gSettingsFile["cheats"], "none");
  ToggleCheat(16);
  EXPECT_EQ(Ticked(), 0u);

  // A character the game entered for a player stays when the page ticks another.
  word = 0x20;
  characters[5] = 1;
  Sync();
  EXPECT_EQ(Ticked(), 1u << kThimbold);
  ToggleCheat(kTiggs);
  EXPECT_EQ(Ticked(), 1u << kThimbold | 1u << kTiggs);
}

TEST_F(CheatsTest, WithProfilesOnTheSettingsFileIsLeftAlone) {
  gHostSettings.profiles = 1;
  ToggleCheat(kNight);
  EXPECT_EQ(gSettingsFile.count("cheats"), 0u) << "no profile is current: nowhere to keep them";
}

TEST_F(CheatsTest, TheSettingIsReadInLowerCase) {
  gSettingsFile["cheats"] = "Night, NO_MAP";
  ApplyCheatsSetting();
  EXPECT_EQ(Ticked(), 1u << kNight | 1u << kNoMap);
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{"INFO cheats: ticked: night, no_map"}));
}

TEST_F(CheatsTest, TheSyncKeepsTheGamesBitsAndTakesBackWhatThePageUnticks) {
  // Nothing ticked and nothing the host's: the game's words are its own.
  word = 0x4;
  Sync();
  EXPECT_EQ(word, 0x4u);
  EXPECT_EQ(characters[0], 0xFFFFFFFFu);
  EXPECT_TRUE(TakeTestLog().empty());

  // A host tick is ORed in; 0x4 stays.
  ToggleCheat(kNight);
  TakeTestLog();
  Sync();
  EXPECT_EQ(word, 0xCu);
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{"INFO cheats: the game's cheat word 0000000c"}));
  Sync();
  EXPECT_TRUE(TakeTestLog().empty()) << "logged only when the word written changes";

  // A bit the game set itself ticks its row; two bits of one row tick that row alone.
  word |= 0x410;
  Sync();
  EXPECT_EQ(Ticked(), 1u << kNight | 1u << kExtraCamerasPlus);
  EXPECT_EQ(word, 0x41Cu);

  // Unticking takes the row's bits out of the game's word, and only those.
  ToggleCheat(kExtraCamerasPlus);
  Sync();
  EXPECT_EQ(word, 0xCu);
  ToggleCheat(kNight);
  Sync();
  EXPECT_EQ(word, 0x4u);
  EXPECT_EQ(TakeTestLog().back(), "INFO cheats: the game's cheat word 00000004");

  // The game clearing its word gets the ticked cheats back.
  SetTickedCheats(1u << kNight | 1u << kNoMap);
  Sync();
  word = 0;
  Sync();
  EXPECT_EQ(word, 0x8008u);
}

TEST_F(CheatsTest, CharacterWordsSayWhoEnteredATickedCharacter) {
  word = 0x40;
  characters[6] = 2;  // the game's Nuclear Bus, entered by the third player
  Sync();
  EXPECT_EQ(Ticked(), 1u << 11);
  EXPECT_EQ(characters[6], 2u);
  EXPECT_EQ(characters[5], 0xFFFFFFFFu);

  ToggleCheat(kThimbold);  // the page's tick: entered by nobody in particular
  Sync();
  EXPECT_EQ(word, 0x60u);
  EXPECT_EQ(characters[5], 0u);
  EXPECT_EQ(characters[6], 2u);
  ToggleCheat(11);
  Sync();
  EXPECT_EQ(word, 0x20u);
  EXPECT_EQ(characters[6], 0xFFFFFFFFu);
}

}  // namespace
