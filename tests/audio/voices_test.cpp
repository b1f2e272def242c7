// The voice records and their operations: creation rules, release and the pool, buffer data, refills,
// locks, positions and the dialogue stop.
#include <string>
#include <vector>

#include "audio/voice_pool.h"
#include "audio_fixture.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "test_platform.h"

using Voices = AudioTest;

// Drives the voice functions directly and reads the results in the records' own fields, in
// gVoiceList, in the test log and, for two cases, in mixed output. A voice goes from VoiceCreate
// through its data (its own, the game's, or a block made by a lock) to play, stop and release. The
// list ties the tests together: marking a refill and mixing reach a voice through it, while
// VoiceFromGame accepts a pooled record that is not listed. Some tests also change shared
// switches, the log level or the game state, and must do so before the call that depends on them.
TEST_F(Voices, CreateTakesTheFormatAsItsRulesSay) {
  struct Case {
    const char* name;
    XboxWaveFormat format;
    uint32_t channels, rate, blockAlign, adpcm;
  };
  // A missing PCM block align is worked out from the channels the format names, before they are
  // limited to 2: 6 x 2 = 12. ADPCM uses the limited count instead: 2 x 36 = 72, not 216. The last
  // row shows that the sample width is not taken from the format: 8 bits and one channel still
  // give a block of 2 bytes.
  const Case cases[] = {
      {"PCM16 stereo", {1, 2, 44100, 176400, 4, 16}, 2, 44100, 4, 0},
      {"no channels: 1", {1, 0, 22050, 0, 0, 16}, 1, 22050, 2, 0},
      {"no rate: 48000", {1, 1, 0, 0, 2, 16}, 1, 48000, 2, 0},
      {"6 channels: 2, block align 2 x 6", {1, 6, 48000, 0, 0, 16}, 2, 48000, 12, 0},
      {"6 channels with a block align", {1, 6, 48000, 0, 12, 16}, 2, 48000, 12, 0},
      {"ADPCM mono without a block align: 36", {0x69, 1, 22050, 0, 0, 4}, 1, 22050, 36, 1},
      {"ADPCM stereo without a block align: 72", {0x69, 2, 22050, 0, 0, 4}, 2, 22050, 72, 1},
      {"ADPCM of 6 channels: 2 of them, 72", {0x69, 6, 22050, 0, 0, 4}, 2, 22050, 72, 1},
      {"another tag reads as PCM", {3, 1, 8000, 0, 0, 8}, 1, 8000, 2, 0},
  };
  for (const Case& c : cases) {
    Voice* voice = VoiceCreate(0x10, 0, &c.format, 0);
    EXPECT_EQ(voice->magic, (uint32_t)kVoiceMagic) << c.name;
    EXPECT_EQ(voice->references, 1u) << c.name;
    EXPECT_EQ(voice->bufferFlags, 0x10u) << c.name;
    EXPECT_EQ(voice->channels, c.channels) << c.name;
    EXPECT_EQ(voice->rate, c.rate) << c.name;
    EXPECT_EQ(voice->blockAlign, c.blockAlign) << c.name;
    EXPECT_EQ(voice->adpcm, c.adpcm) << c.name;
    EXPECT_EQ(voice->decodedBlock, -1) << c.name;
    EXPECT_EQ(voice->minimumDistance, 1.0f) << c.name;
    EXPECT_EQ(voice->maximumDistance, 1e9f) << c.name;
    VoiceRelease(voice);
  }
  // A null format is allowed and gives 48000 Hz mono. A size without memory from the game makes
  // the voice allocate its data itself, and so own it.
  Voice* bare = VoiceCreate(0, 4096, nullptr, 0);
  EXPECT_EQ(bare->rate, 48000u);
  EXPECT_EQ(bare->channels, 1u);
  EXPECT_EQ(bare->dataSize, 4096u);
  EXPECT_EQ(bare->ownsData, 1u);
  ASSERT_NE(bare->data, nullptr);
  EXPECT_TRUE(TestPageIsAllocated(bare->data));
  // Kept in a local because the record may not be read once it is released. The page check after
  // the release needs the old address.
  uint8_t* data = bare->data;
  VoiceRelease(bare);
  EXPECT_FALSE(TestPageIsAllocated(data));
}

TEST_F(Voices, CreateTracesAtTraceLevelOnly) {
  XboxWaveFormat format = Pcm16Format(22050, 2);
  VoiceCreate(5, 256, &format, 0);
  EXPECT_TRUE(TakeTestLog().empty());
  // The level is raised for one create only and set back before the log is read, so exactly one
  // line is expected.
  gVerbosity.store(kLogTrace);
  Voice* voice = VoiceCreate(5, 256, &format, 0);
  gVerbosity.store(kLogInfo);
  char expected[128];
  snprintf(expected,
           sizeof(expected),
           "TRC  dsound: buffer %08x: flags 5, 256 bytes, format 1, 2 ch, 22050 Hz",
           (uint32_t)(uintptr_t)voice);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{expected});
}

// Released records stay mapped: a later call on the stale pointer is refused by its cleared magic.
TEST_F(Voices, AReleasedVoiceIsRefusedWithoutAFaultAndItsRecordIsReusedOldestFirst) {
  // Two records are released in a known order, so that the creates further down can tell a queue
  // from a stack.
  Voice* first = VoiceCreate(0, 0, nullptr, 0);
  Voice* second = VoiceCreate(0, 0, nullptr, 0);
  EXPECT_EQ(VoiceFromGame(first), first);
  EXPECT_EQ(VoiceRelease(first), 0u);
  EXPECT_EQ(VoiceRelease(second), 0u);
  // The record's page must outlive the release: VoiceFromGame reads the magic through the stale
  // pointer and would fault on an unmapped page.
  EXPECT_TRUE(TestPageIsAllocated(first));
  EXPECT_EQ(VoiceFromGame(first), nullptr);
  EXPECT_EQ(VoiceFromGame(second), nullptr);
  // Not a record: inside one, the list, a null.
  Voice* third = VoiceCreate(0, 0, nullptr, 0);
  EXPECT_EQ(VoiceFromGame((uint8_t*)third + 4), nullptr);
  EXPECT_EQ(VoiceFromGame(&gVoiceList), nullptr);
  EXPECT_EQ(VoiceFromGame(nullptr), nullptr);
  // Right magic and a plausible reference count, but on the stack: the magic alone is not enough,
  // the address has to be a record of the pool.
  uint32_t fake[2] = {kVoiceMagic, 1};
  EXPECT_EQ(VoiceFromGame(fake), nullptr) << "a record outside the pool carrying the magic";
  // The oldest released record comes back first.
  EXPECT_EQ(third, first);
  // A stack would have handed out second before first.
  EXPECT_EQ(VoiceCreate(0, 0, nullptr, 0), second);
}

TEST_F(Voices, ReleasingTheSecondReferenceLeavesTheVoicePlaying) {
  Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(64, 100));
  VoicePlay(voice, 1, 0);
  // The second holder is made by writing the count directly. VoiceRelease returns what is left, so
  // 1 here, and only the release that reaches 0 stops the voice and takes it off the list.
  voice->references = 2;
  EXPECT_EQ(VoiceRelease(voice), 1u);
  EXPECT_EQ(VoiceFromGame(voice), voice);
  EXPECT_EQ(VoiceGetStatus(voice), (uint32_t)(kVoiceStatusPlaying | kVoiceStatusLooping));
  EXPECT_EQ(gVoiceList.count, 1u);
  EXPECT_EQ(VoiceRelease(voice), 0u);
  EXPECT_EQ(gVoiceList.count, 0u);
}

TEST_F(Voices, The257thVoiceExistsButIsNeitherListedNorMarked) {
  std::vector<Voice*> voices;
  for (int i = 0; i < 256; i++) voices.push_back(VoiceCreate(0, 0, nullptr, 0));
  // Loud and looping, so a single mixed sample of this voice would show as a value other than 0.
  std::vector<int16_t> loud(480, 16000);
  Voice* extra = Pcm16Voice(48000, 1, loud);
  EXPECT_EQ(gVoiceList.count, 256u);
  EXPECT_EQ(VoiceFromGame(extra), extra);
  VoicePlay(extra, 1, 0);
  EXPECT_EQ(VoiceGetStatus(extra), (uint32_t)(kVoiceStatusPlaying | kVoiceStatusLooping));
  // 960 bytes are the 480 samples of 2 bytes, the voice's whole data. Its class and extent still
  // stay as they were, because marking walks the list and this voice is not on it.
  VoicesMarkRefill(extra->data, 960, kSoundDialogue);
  EXPECT_EQ(extra->soundClass, kSoundEffect);
  EXPECT_EQ(extra->filledExtent, 0u);
  for (int16_t s : Mix(480)) ASSERT_EQ(s, 0);
  // A released listed voice makes room, but the one left out stays out.
  VoiceRelease(voices[10]);
  EXPECT_EQ(gVoiceList.count, 255u);
  // Listing happens at creation. A free place later does not bring in a voice that found the list
  // full.
  for (int16_t s : Mix(480)) ASSERT_EQ(s, 0);
  VoiceRelease(extra);
}

TEST_F(Voices, ReleaseMovesTheLastListedVoiceIntoTheGap) {
  Voice* a = VoiceCreate(0, 0, nullptr, 0);
  Voice* b = VoiceCreate(0, 0, nullptr, 0);
  Voice* c = VoiceCreate(0, 0, nullptr, 0);
  // The list goes from a, b, c to c, b: the last entry fills the gap and nothing is shifted. Code
  // that walks the list must not count on creation order, nor step past an index it has just
  // released.
  VoiceRelease(a);
  ASSERT_EQ(gVoiceList.count, 2u);
  EXPECT_EQ(gVoiceList.voices[0], c);
  EXPECT_EQ(gVoiceList.voices[1], b);
}

TEST_F(Voices, WithoutMemoryForItsDataAVoiceIsSilentAndLockFails) {
  // Requests of 1 MiB and more fail from here on. The voices ask for 2 MiB each, while their small
  // records can still be made.
  gTestSwitches.refusePagesFrom = 1 << 20;
  std::vector<Voice*> voices;
  for (int i = 0; i < 5; i++) voices.push_back(VoiceCreate(0, 2 << 20, nullptr, 0));
  std::vector<std::string> log = TakeTestLog();
  // Five creates fail but only three warn: the message is limited, so that a game that keeps
  // trying does not flood the log.
  EXPECT_EQ(CountLogLines(log, "WARN dsound: no memory for a sound buffer of 2097152 bytes; it stays silent"), 3u);
  EXPECT_EQ(log.size(), 3u);
  Voice* voice = voices[0];
  EXPECT_EQ(voice->data, nullptr);
  // Play on a voice without data does nothing, so the status stays 0 rather than reporting a sound
  // that could not end.
  VoicePlay(voice, 0, 1);
  EXPECT_EQ(VoiceGetStatus(voice), 0u);
  // Starts at 99 to prove that a failed lock writes 0 itself, instead of leaving the caller a
  // stale length beside a null pointer.
  uint32_t count = 99;
  EXPECT_EQ(VoiceLock(voice, 0, 100, &count, 0), nullptr);
  EXPECT_EQ(count, 0u);
  // Once memory is there again, a lock gets the size the voice was made with.
  gTestSwitches.refusePagesFrom = 0;
  // The lock makes the missing block itself. The record has kept the 2 MiB asked for at creation,
  // so the fallback of 65536 bytes is not used.
  EXPECT_NE(VoiceLock(voice, 0, 100, &count, 0), nullptr);
  EXPECT_EQ(voice->dataSize, 2u << 20);
  EXPECT_EQ(count, 100u);
}

TEST_F(Voices, WithoutARecordTheHostStopsWithAClearText) {
  std::string text;
  bool stopped = RunUntilFatalError(
      [] {
        // With every page request refused, records can come only from room the pool already has.
        // The 70000 creates are there to use that up.
        gTestSwitches.refusePagesFrom = 1;
        for (int i = 0; i < 70000; i++) VoiceCreate(0, 0, nullptr, 0);
      },
      &text);
  ASSERT_TRUE(stopped);
  // rfind from position 0 compares the start only, so whatever follows this text in the message is
  // left open.
  EXPECT_EQ(text.rfind("dsound: out of memory for the records of the game's sound buffers", 0), 0u) << text;
}

TEST_F(Voices, SetBufferDataTakesTheGamesMemory) {
  Voice* voice = VoiceCreate(0, 8192, nullptr, 0);
  uint8_t* owned = voice->data;
  // 8192 bytes of 16-bit mono are 4096 frames, so 3000 is a valid position until the data shrinks.
  // The play below starts without a rewind and keeps it.
  voice->position = 3000;
  VoicePlay(voice, 1, 0);
  std::vector<uint8_t> game(2000);
  VoiceSetBufferData(voice, game.data(), 2000);
  // Taking the game's memory frees the voice's own block. From here the record points straight at
  // the game's bytes without owning them, so the vector has to outlive its use by the voice.
  EXPECT_FALSE(TestPageIsAllocated(owned));
  EXPECT_EQ(voice->data, game.data());
  EXPECT_EQ(voice->ownsData, 0u);
  EXPECT_EQ(voice->position, 0.0) << "past the new 1000 frames";
  EXPECT_EQ(VoiceGetStatus(voice), (uint32_t)(kVoiceStatusPlaying | kVoiceStatusLooping));
  // Null data stops a playing voice, whereas swapping one block for another above left it playing
  // and looping.
  VoiceSetBufferData(voice, nullptr, 0);
  EXPECT_EQ(VoiceGetStatus(voice), 0u);
}

TEST_F(Voices, ARefillMarksTheVoicesItOverlaps) {
  std::vector<uint8_t> memory(4000);
  XboxWaveFormat format = Pcm16Format(48000, 1);
  Voice* first = DataVoice(format, {});
  Voice* second = DataVoice(format, {});
  VoiceSetBufferData(first, memory.data(), 1000);
  VoiceSetBufferData(second, memory.data() + 2000, 1000);
  // The fill covers bytes 500 to 2500. The extent is the end of the overlap counted from the
  // voice's own start, not the number of bytes filled: first gets 1000 although only 500 of its
  // bytes were touched, and second gets 2500 - 2000 = 500.
  VoicesMarkRefill(memory.data() + 500, 2000, kSoundDialogue);  // the end of first, the start of second
  EXPECT_EQ(first->soundClass, kSoundDialogue);
  EXPECT_EQ(first->filledExtent, 1000u);
  EXPECT_EQ(second->soundClass, kSoundDialogue);
  EXPECT_EQ(second->filledExtent, 500u);
  // Bytes 1000 to 2000 are exactly the gap between the two. The ends are exclusive, so touching a
  // border is no overlap.
  VoicesMarkRefill(memory.data() + 1000, 1000, kSoundMusic);  // touches neither
  EXPECT_EQ(first->soundClass, kSoundDialogue);
  EXPECT_EQ(second->soundClass, kSoundDialogue);
  VoicesMarkRefill(memory.data() + 2000, 100, kSoundMusic);
  EXPECT_EQ(second->soundClass, kSoundMusic);
  // The new extent replaces the old 500. It is not the larger of the two.
  EXPECT_EQ(second->filledExtent, 100u);
}

TEST_F(Voices, LockHandsOutThePartsAsTheGameAsks) {
  struct Case {
    const char* name;
    uint32_t offset, bytes, flags;
    uint32_t part1Offset, bytes1;
    bool part2;
    uint32_t bytes2;
  };
  // Data of 256 bytes.
  const Case cases[] = {
      {"inside", 16, 64, 0, 16, 64, false, 0},
      {"to the end", 192, 64, 0, 192, 64, false, 0},
      {"past the end: the rest wraps to the start", 200, 100, 0, 200, 56, true, 44},
      {"more than the whole: the second part is limited to the size", 100, 1000, 0, 100, 156, true, 256},
      {"at the size: the data's start", 256, 64, 0, 0, 64, false, 0},
      {"beyond the size: the data's start", 900, 64, 0, 0, 64, false, 0},
      {"the whole buffer", 77, 5, 2, 0, 256, false, 0},
  };
  Voice* voice = VoiceCreate(0, 256, nullptr, 0);
  for (const Case& c : cases) {
    uint32_t count = 0;
    // An offset at or past the size counts as 0, it is not wrapped: 900 gives the start, not 900 %
    // 256 = 132. With the whole-buffer flag the offset and the length are both ignored.
    uint8_t* part1 = VoiceLock(voice, c.offset, c.bytes, &count, c.flags & kLockWholeBuffer);
    EXPECT_EQ(part1, voice->data + c.part1Offset) << c.name;
    EXPECT_EQ(count, c.bytes1) << c.name;
    uint32_t bytes2 = 99;
    // The second part is worked out from the count the first lock returned, so the order of the
    // two calls matters: 100 wanted - 56 given = 44 from the start. For 1000 bytes at offset 100,
    // 844 are left over and are cut to the 256 that exist.
    uint8_t* part2 = VoiceLockSecondPart(voice, count, c.bytes, c.flags & kLockWholeBuffer, &bytes2);
    EXPECT_EQ(part2, c.part2 ? voice->data : nullptr) << c.name;
    EXPECT_EQ(bytes2, c.bytes2) << c.name;
  }
  // A voice without data gets a host buffer of its size, or of 65536 bytes.
  Voice* empty = VoiceCreate(0, 0, nullptr, 0);
  uint32_t count = 0;
  uint8_t* part = VoiceLock(empty, 0, 100, &count, 0);
  ASSERT_NE(part, nullptr);
  // Created with size 0, so there is no size to go by and the fallback applies. The block belongs
  // to the voice.
  EXPECT_EQ(empty->dataSize, 65536u);
  EXPECT_EQ(empty->ownsData, 1u);
  EXPECT_TRUE(TestPageIsAllocated(part));
  // Lock and Unlock forget the decoded block.
  voice->decodedBlock = 3;
  VoiceLock(voice, 0, 1, &count, 0);
  // -1 means that no block is decoded. The game may write new bytes under a lock, and a block
  // decoded earlier would still hold the old sound.
  EXPECT_EQ(voice->decodedBlock, -1);
  voice->decodedBlock = 3;
  VoiceUnlock(voice);
  EXPECT_EQ(voice->decodedBlock, -1);
}

TEST_F(Voices, PositionsFollowTheFrameArithmetic) {
  XboxWaveFormat adpcm = {0x69, 1, 22050, 0, 0, 4};
  Voice* voice = DataVoice(adpcm, std::vector<uint8_t>(36 * 100));
  // 3600 bytes / 36 per block = 100 blocks of 64 frames.
  EXPECT_EQ(VoiceFrames(voice), 6400u);
  // An ADPCM position is the start of a block.
  VoiceSetPositionFromGame(voice, 100);
  // Byte 100 lies in block 100 / 36 = 2, which starts at frame 2 x 64 = 128.
  EXPECT_EQ(voice->position, 128.0);
  uint32_t play = 1, write = 1;
  VoiceGetPositions(voice, &play, &write);
  EXPECT_EQ(play, 72u);
  // The lead is counted in whole blocks: 20 ms hold rate / 50 frames, or rate / 3200 blocks of 64,
  // here 6, and one more. That makes block 2 + 6 + 1 = 9, byte 324.
  EXPECT_EQ(write, 36u * (2 + 22050 / 3200 + 1));
  // PCM: the play cursor of the whole frame, the write cursor a 20 ms and 64 frames lead, wrapped.
  Voice* pcm = Pcm16Voice(44100, 2, std::vector<int16_t>(2 * 1000));
  // Byte 3999 lies inside the last frame and is taken down to frame 999. The 0.75 added next is
  // dropped as well, so the play cursor is byte 3996.
  VoiceSetPosition(pcm, 4 * 999 + 3);
  pcm->position += 0.75;
  VoiceGetPositions(pcm, &play, &write);
  EXPECT_EQ(play, 4u * 999);
  // 999 + 882 + 64 = 1945 frames, or 7780 bytes, which wraps at the 4000 bytes of data to 3780.
  EXPECT_EQ(write, (4u * (999 + 44100 / 50 + 64)) % 4000);
  // The game may ask for one cursor or neither, so null outputs have to be accepted.
  VoiceGetPositions(pcm, nullptr, nullptr);
  // No data: the write cursor is 0.
  Voice* empty = VoiceCreate(0, 0, nullptr, 0);
  VoiceGetPositions(empty, &play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
}

TEST_F(Voices, MixBinsTakeTheVolumesInBinOrder) {
  Voice* voice = VoiceCreate(0, 0, nullptr, 0);
  const int32_t volumes[] = {-100, -200, -300};
  // The volumes are packed: the third value belongs to the third set bit, bin 9, and is not looked
  // up at index 9, which would read past the array.
  VoiceSetMixBins(voice, (1 << 1) | (1 << 4) | (1 << 9), volumes);
  EXPECT_EQ(voice->mixBinMask, (1u << 1) | (1u << 4) | (1u << 9));
  EXPECT_EQ(voice->binVolumes[1], -100);
  EXPECT_EQ(voice->binVolumes[4], -200);
  EXPECT_EQ(voice->binVolumes[9], -300);
  EXPECT_EQ(voice->binVolumesGiven, 1u);
  // Without volumes the named bins go to 0, so bin 1 loses its earlier -100, and the record notes
  // that none were given.
  VoiceSetMixBins(voice, 3, nullptr);
  EXPECT_EQ(voice->binVolumes[0], 0);
  EXPECT_EQ(voice->binVolumes[1], 0);
  EXPECT_EQ(voice->binVolumesGiven, 0u);
}

TEST_F(Voices, DistancesNotAboveZeroTakeTheirDefaults) {
  Voice* voice = VoiceCreate(0x10, 0, nullptr, 0);
  const float zero = 0, negative = -3, five = 5;
  VoiceSet3D(voice, kVoiceSetMinDistance, &zero);
  VoiceSet3D(voice, kVoiceSetMaxDistance, &negative);
  // The replacement for a minimum that is not above 0 is 0.001, not the 1.0 a new voice starts
  // with.
  EXPECT_EQ(voice->minimumDistance, 0.001f);
  EXPECT_EQ(voice->maximumDistance, 1e9f);
  VoiceSet3D(voice, kVoiceSetMinDistance, &five);
  EXPECT_EQ(voice->minimumDistance, 5.0f);
  const float position[3] = {1, 2, 3};
  VoiceSet3D(voice, kVoiceSetPosition, position);
  EXPECT_EQ(voice->position3D[2], 3.0f);
  EXPECT_EQ(voice->position3DSet, 1u);
}

TEST_F(Voices, PlayFromTheStartOrFromAWaitingPosition) {
  Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(1000, 1));
  voice->position = 500;
  // The last argument asks for the start, so the 500 set above is dropped. With 0 the voice goes
  // on from where it is.
  VoicePlay(voice, 0, 1);
  EXPECT_EQ(voice->position, 0.0);
  EXPECT_EQ(VoiceGetStatus(voice), (uint32_t)kVoiceStatusPlaying);
  // A position set while a deferred stop runs waits for it; a new Play takes it.
  voice->soundClass = kSoundDialogue;
  SetGameState(kGameStateRacing);
  VoiceStopFromGame(voice, kDialogueStopReturnAddress);
  // Byte 600 of 16-bit mono is frame 300. Moving at once would cut into the line that is still
  // playing out, so the position only waits in the record.
  VoiceSetPositionFromGame(voice, 600);
  EXPECT_EQ(voice->position, 0.0);
  EXPECT_EQ(voice->deferredPositionPending, 1u);
  // Play also cancels the deferred stop. If the deadline stayed, it would end the sound just
  // started.
  VoicePlay(voice, 1, 0);
  EXPECT_EQ(voice->position, 300.0);
  EXPECT_EQ(voice->stopDeadline, 0u);
  EXPECT_EQ(voice->deferredPositionPending, 0u);
  // A stop takes a waiting position too.
  VoiceStopFromGame(voice, kDialogueStopReturnAddress);
  VoiceSetPositionFromGame(voice, 200);
  // VoiceStop ends the voice at once, whatever was deferred, and then takes the waiting byte 200
  // as frame 100.
  VoiceStop(voice);
  EXPECT_EQ(voice->position, 100.0);
  EXPECT_EQ(VoiceGetStatus(voice), 0u);
}

TEST_F(Voices, OnlyADialogueLineStoppedAtItsCallSiteDuringARacePlaysOn) {
  struct Case {
    const char* name;
    uint8_t soundClass;
    uint32_t returnAddress, state;
    bool playsOn;
  };
  // The first row meets every condition and each other row breaks just one, so a failing row
  // points to the check that is at fault.
  const Case cases[] = {
      {"dialogue at the call site while racing", kSoundDialogue, kDialogueStopReturnAddress, kGameStateRacing, true},
      {"an effect", kSoundEffect, kDialogueStopReturnAddress, kGameStateRacing, false},
      {"music", kSoundMusic, kDialogueStopReturnAddress, kGameStateRacing, false},
      {"another call site", kSoundDialogue, kDialogueStopReturnAddress + 5, kGameStateRacing, false},
      {"on a menu", kSoundDialogue, kDialogueStopReturnAddress, 8, false},
      {"paused", kSoundDialogue, kDialogueStopReturnAddress, kGameStatePaused, false},
  };
  for (const Case& c : cases) {
    Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(48000, 1));
    VoicePlay(voice, 0, 1);
    voice->soundClass = c.soundClass;
    SetGameState(c.state);
    VoiceStopFromGame(voice, c.returnAddress);
    EXPECT_EQ(VoiceGetStatus(voice), c.playsOn ? (uint32_t)kVoiceStatusPlaying : 0u) << c.name;
    // An exact comparison: it holds only while the test's clock reads the same here as it did
    // inside the stop.
    EXPECT_EQ(voice->stopDeadline, c.playsOn ? HostClockNow() + kDialogueStopDelay : 0u) << c.name;
    VoiceRelease(voice);
  }
  // A line no longer playing is stopped as any other.
  Voice* quiet = Pcm16Voice(48000, 1, std::vector<int16_t>(100, 1));
  // Class, call site and game state all fit, but the voice was never played, so there is nothing
  // to play out and no deadline is set.
  quiet->soundClass = kSoundDialogue;
  SetGameState(kGameStateRacing);
  VoiceStopFromGame(quiet, kDialogueStopReturnAddress);
  EXPECT_EQ(quiet->stopDeadline, 0u);
}

TEST_F(Voices, ListenerSetters) {
  // The orientation is six floats in one array: the first three go to the front vector, the last
  // three to the top, so top[2] is the sixth.
  const float position[3] = {1, 2, 3}, orientation[6] = {1, 0, 0, 0, 0, 1}, rolloff = 2.5f, other = 9;
  ListenerSet(kListenerSetPosition, position);
  ListenerSet(kListenerSetOrientation, orientation);
  ListenerSet(kListenerSetRolloff, &rolloff);
  // A selector that matches no setter has to be ignored: the 9 must not show up in the fields read
  // below.
  ListenerSet(6, &other);
  EXPECT_EQ(gListener.position[1], 2.0f);
  EXPECT_EQ(gListener.front[0], 1.0f);
  EXPECT_EQ(gListener.top[2], 1.0f);
  EXPECT_EQ(gListener.rolloff, 2.5f);
}
