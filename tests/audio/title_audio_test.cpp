// The DirectSound rows in the host, as the game reaches them: the test title calls each at its guest
// address through the checked call, with its sound data read from files in the game folder. From
// outside: its checks, the log and the logos byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "address_map.h"
#include "audio/audio_input_redirects.h"
#include "title_run.h"

static std::string SoundFile(int seed) {
  std::string bytes;
  for (int i = 0; i < KW_AUDIO_FILE_BYTES / 2; i++) {
    int16_t sample = (int16_t)((i * 37 + seed) % 20000 - 10000);
    bytes += (char)(sample & 0xFF);
    bytes += (char)((sample >> 8) & 0xFF);
  }
  return bytes;
}

static TitleRun RunAudioTitle(const std::string& name, const std::string& settings) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-audio.xbe";
  setup.files[KW_AUDIO_EFFECT_FILE] = SoundFile(1);
  setup.files[KW_AUDIO_DIALOGUE_FILE] = SoundFile(2);
  if (!settings.empty()) setup.files["Kerbwick.ini"] = settings;
  setup.reads.push_back({KW_GAME_LOGOS_BYTE, 1});
  return RunTitle(name, setup);
}

TEST(TitleAudio, EveryDirectSoundRowAnswersAtItsGuestAddress) {
  TitleRun run = RunAudioTitle("audio", "");
  ASSERT_TRUE(run.blockRead) << run.log << run.child.output;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  EXPECT_EQ(run.block.failedCount, 0u);
  EXPECT_LE(run.block.checkCount, (uint32_t)KW_TITLE_MAX_CHECKS);
  for (const char* name : {"audio: DirectSoundCreate hands out one object",
                           "audio: row 2 answers 1",
                           "audio: row 4 answers 2",
                           "audio: DSoundGetHostObject hands out another object",
                           "audio: a 16-byte description has no mix-bin mask",
                           "audio: a 17-byte description gives its mask",
                           "audio: the dialogue's read marks it dialogue",
                           "audio: up to what was read",
                           "audio: the write cursor leads by 20 ms and 64 frames",
                           "audio: Lock of the whole buffer hands out the data",
                           "audio: a dialogue line stopped at its call site in a race plays on",
                           "audio: an effect stopped at that site stops at once",
                           "audio: a dialogue line stopped elsewhere stops at once",
                           "audio: a dialogue line stopped at its call site on a menu stops at once",
                           "audio: a released buffer does nothing and answers 0",
                           "audio: a record that is no voice does nothing"}) {
    EXPECT_NE(std::find(run.checkNames.begin(), run.checkNames.end(), name), run.checkNames.end()) << name;
  }
  // Every call went through the checked call: a row that broke the convention shows as a failure
  // named for it, which the empty list above rules out.
  EXPECT_EQ(CountOccurrences(run.log, "INFO dsound: audio started (48 kHz stereo mixer)\n"), 1u) << run.log;
  EXPECT_EQ(CountOccurrences(
                run.log, "INFO audio/input: " + std::to_string(kAudioInputRedirectCount) + " entry points replaced\n"),
            1u)
      << run.log;
  ASSERT_EQ(run.memory.count(KW_GAME_LOGOS_BYTE), 1u);
  EXPECT_EQ(run.memory[KW_GAME_LOGOS_BYTE], std::string(1, '\1'));
}

// The table's first 35 rows, the sound ones, stand at the guest addresses the game has them at.
TEST(TitleAudio, TheTableStartsWithTheSoundRowsInTheirOrder) {
  struct Expected {
    uint32_t index, address, bytes;
  };
#define KW_EXPECTED_ROW(index, address, bytes) {index, address, bytes},
  const Expected rows[] = {KW_DSOUND_ROWS(KW_EXPECTED_ROW)};
  ASSERT_GE(kAudioInputRedirectCount, 35u);
  for (const Expected& row : rows) {
    EXPECT_EQ(kAudioInputRedirects[row.index].guestAddress, row.address) << row.index;
    EXPECT_EQ(kAudioInputRedirects[row.index].argumentBytes, row.bytes) << row.index;
  }
}

TEST(TitleAudio, WithTheOriginalLogosTheLogosByteIsLeftAlone) {
  TitleRun run = RunAudioTitle("audio-logos", "logos = original\r\n");
  ASSERT_TRUE(run.blockRead) << run.log << run.child.output;
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  ASSERT_EQ(run.memory.count(KW_GAME_LOGOS_BYTE), 1u);
  EXPECT_EQ(run.memory[KW_GAME_LOGOS_BYTE], std::string(1, '\0'));
}
