// Where the sound goes (the DualSense's names, the device choice), the mono fold and the speaker
// stream's reader: its lag and dry rules and its counters across their wrap.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/speaker_ring.h"

// Both spellings are matched anywhere in the name and in any case, but whole: a missing letter or
// an added space fails. "Xbox" rules out a "Wireless Controller" match whether it stands before or
// after it.
TEST(DualSenseNames, AnyCaseAndTheXboxPadsWirelessControllerIsNoDualSense) {
  struct Case {
    const char* name;
    bool dualSense;
  } cases[] = {
      {"DualSense Wireless Controller", true},
      {"Speakers (DUALSENSE Wireless Controller)", true},
      {"dualsense", true},
      {"Headset (Wireless Controller)", true},
      {"WIRELESS CONTROLLER", true},
      {"wireless controller", true},
      {"Xbox Wireless Controller", false},
      {"Headphones (XBOX wireless controller)", false},
      {"xbox", false},
      {"Wireless Control", false},
      {"Dual Sense", false},
      {"DualSens", false},
      {"Speakers", false},
      {"", false},
      // "DualSense" wins over an "Xbox" beside it; only "Wireless Controller" is ruled out by it.
      {"Xbox DualSense", true},
      {"Wireless ControllerXbox", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDualSenseName(c.name), c.dualSense) << c.name;
}

// The order of the two searches outweighs the order of the list: in the first case index 2 beats
// the "Wireless Controller" at index 1. Within one search the first match wins, and -1 means that
// neither found a name.
TEST(DualSenseNames, TheSearchLooksForDualSenseFirstThenForWirelessController) {
  struct Case {
    std::vector<const char*> names;
    int32_t found;
  } cases[] = {
      {{"Speakers", "Headset (Wireless Controller)", "DualSense Wireless Controller"}, 2},
      {{"Speakers", "Headset (Wireless Controller)", "Other (Wireless Controller)"}, 1},
      {{"Xbox Wireless Controller", "Wireless Controller"}, 1},
      {{"Xbox Wireless Controller", "Speakers"}, -1},
      {{"dualsense", "DualSense"}, 0},
      {{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindDualSenseName(c.names.data(), (uint32_t)c.names.size()), c.found) << c.names.size();
  }
}

// Sending everything to the controller takes four things at once: the setting, the speaker on,
// USB, and a DualSense in the list. With any of them missing, the choice falls back to the
// preferred device. A preferred DualSense is passed over for the first other device, or for the
// wave mapper when the list has no other. A preferred index outside the list also gives the
// mapper.
TEST(OutputChoice, ByTheNamesThePreferredDeviceTheSettingsAndAUsbDualSense) {
  const char* const plain[] = {"Speakers", "DualSense Wireless Controller", "Headphones"};
  const char* const dualSenseFirst[] = {"DualSense Wireless Controller", "Speakers", "Headphones"};
  const char* const onlyDualSense[] = {"DualSense Wireless Controller", "Wireless Controller"};
  const char* const noDualSense[] = {"Speakers", "Xbox Wireless Controller"};
  struct Case {
    const char* what;
    const char* const* names;
    uint32_t count;
    int32_t preferred;
    uint32_t speakerOn, everything, onUsb;
    // In order: the device's index, the mono flag and the note. Mono is 1 just in the two rows
    // where the whole sound goes to the controller.
    OutputChoice expected;
  } cases[] = {
      {"the preferred device", plain, 3, 2, 1, 0, 1, {2, 0, ""}},
      {"everything to the controller", plain, 3, 0, 1, 1, 1, {1, 1, kWholeSoundNote}},
      {"everything but the speaker off", plain, 3, 0, 0, 1, 1, {0, 0, ""}},
      {"everything but no DualSense on USB", plain, 3, 0, 1, 1, 0, {0, 0, ""}},
      {"everything but no DualSense device", noDualSense, 2, 1, 1, 1, 1, {1, 0, ""}},
      {"the DualSense preferred", plain, 3, 1, 1, 0, 1, {0, 0, kDualSenseDefaultNote}},
      {"the DualSense preferred, listed first", dualSenseFirst, 3, 0, 1, 0, 0, {1, 0, kDualSenseDefaultNote}},
      {"the DualSense preferred and nothing else", onlyDualSense, 2, 1, 1, 0, 1, {kWaveMapper, 0, ""}},
      {"everything wins over a DualSense default", dualSenseFirst, 3, 0, 1, 1, 1, {0, 1, kWholeSoundNote}},
      {"the mapper did not say", plain, 3, -1, 1, 0, 1, {kWaveMapper, 0, ""}},
      {"a preferred index past the list", plain, 3, 3, 1, 0, 1, {kWaveMapper, 0, ""}},
      {"no devices", nullptr, 0, 0, 1, 1, 1, {kWaveMapper, 0, ""}},
  };
  for (const Case& c : cases) {
    OutputChoice got = ChooseOutputDevice({c.names, c.count, c.preferred, c.speakerOn, c.everything, c.onUsb});
    EXPECT_EQ(got.device, c.expected.device) << c.what;
    EXPECT_EQ(got.mono, c.expected.mono) << c.what;
    EXPECT_STREQ(got.note, c.expected.note) << c.what;
  }
}

// The pairs tell division from a shift: 3 and -4 sum to -1, which halves to 0 but shifts to -1.
// The extremes need a sum wider than 16 bits, as 32767 twice makes 65534.
TEST(MonoFold, TheMeanOfEachFrameRoundedTowardZero) {
  struct Case {
    int16_t left, right, mean;
  } cases[] = {
      {3, 4, 3},
      {-3, -4, -3},
      {-3, 4, 0},
      {3, -4, 0},
      {-1, 0, 0},
      {32767, 32767, 32767},
      {-32768, -32768, -32768},
      {-32768, -32767, -32767},
      {32767, -32768, 0},
      {1000, -3001, -1000},
  };
  std::vector<int16_t> frames;
  for (const Case& c : cases) {
    frames.push_back(c.left);
    frames.push_back(c.right);
  }
  // All pairs go through one call as interleaved frames, so a fold that reads or writes into a
  // neighbouring frame fails too.
  FoldToMono(frames.data(), (uint32_t)(frames.size() / 2));
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    EXPECT_EQ(frames[2 * i], cases[i].mean) << cases[i].left << " " << cases[i].right;
    EXPECT_EQ(frames[2 * i + 1], cases[i].mean) << cases[i].left << " " << cases[i].right;
  }
}

// The ring as MixAudio leaves it: sample k of the stream holds its own number (mod 32768), so
// what the reader hands out names where it read.
class SpeakerRingReader : public ::testing::Test {
 protected:
  // The ring is a global, so it is emptied on both sides of a test and nothing carries over to the
  // next.
  void SetUp() override { Reset(0); }
  void TearDown() override { Reset(0); }
  // Equal counters mean an empty ring, whatever their value, so a test can begin at any point of
  // the stream.
  void Reset(uint32_t at) {
    gSpeakerRing.written.store(at);
    gSpeakerRing.read.store(at);
    gSpeakerRing.started = 0;
    memset(gSpeakerRing.samples, 0, sizeof(gSpeakerRing.samples));
  }
  // The counters run on freely and only the index is masked; the samples go in before written
  // moves past them.
  void Write(uint32_t count) {
    uint32_t w = gSpeakerRing.written.load();
    for (uint32_t i = 0; i < count; i++) gSpeakerRing.samples[(w + i) & kSpeakerRingMask] = Mark(w + i);
    gSpeakerRing.written.store(w + count);
  }
  // Setting the low bit makes positions 2k and 2k + 1 share a mark, so a single sample cannot show
  // a slip by one. A run does: from 0 it reads 1, 1, 3, 3, and from 1 it reads 1, 3, 3, 5.
  static int16_t Mark(uint32_t k) { return (int16_t)((k & 0x7FFF) | 1); }  // never 0, never silence
  std::vector<int16_t> Read(uint32_t count) {
    // Filled with a value other than silence, so that a reader which leaves the tail untouched
    // instead of zeroing it is caught.
    std::vector<int16_t> out(count, 0x5555);
    SpeakerRingRead(out.data(), count);
    return out;
  }
  // The samples are stream positions first .. first + copied - 1, then silence.
  static void ExpectStream(const std::vector<int16_t>& out, uint32_t first, uint32_t copied, const char* what) {
    for (uint32_t i = 0; i < out.size(); i++) {
      int16_t expected = i < copied ? Mark(first + i) : 0;
      // Reports the first wrong sample and stops, since one shifted read would otherwise give
      // hundreds of failures.
      if (out[i] != expected) {
        ADD_FAILURE() << what << ": sample " << i << " is " << out[i] << ", expected " << expected;
        return;
      }
    }
  }
};

// 1920 samples stand for 40 ms, which is 48 to the millisecond. The threshold counts for starting
// only: once started, the reader goes on with less than that in the ring, until a read finds too
// few samples.
TEST_F(SpeakerRingReader, WaitsFor40msThenPlaysAndGoesSilentWhenDryUntil40msGatheredAgain) {
  for (uint32_t base : {0u, 0xFFFFF000u}) {  // and with both counters about to wrap
    SCOPED_TRACE(base);
    Reset(base);
    // One short of the 1920 needed: the read gives silence and must leave the read counter alone.
    Write(1919);
    ExpectStream(Read(480), base, 0, "1919 gathered");
    EXPECT_EQ(gSpeakerRing.read.load(), base) << "nothing taken before the start";
    Write(1);
    ExpectStream(Read(480), base, 480, "1920 gathered");
    ExpectStream(Read(480), base + 480, 480, "on");
    ExpectStream(Read(480), base + 960, 480, "on");
    // The fourth read of 480 takes the last of the 1920. The ring is now empty, but the reader has
    // not run dry yet, as the read was filled whole.
    ExpectStream(Read(480), base + 1440, 480, "the last whole buffer");
    Write(100);
    ExpectStream(Read(480), base + 1920, 100, "dry: what there was, then silence");
    // The 100 samples left were handed out before the stop, so the counter stands at 1920 + 100.
    EXPECT_EQ(gSpeakerRing.read.load(), base + 2020);
    EXPECT_EQ(gSpeakerRing.started, 0u);
    Write(1000);
    ExpectStream(Read(480), base + 2020, 0, "stopped, 1000 gathered");
    // With the 1000 already waiting this makes 1920 again, and play goes on from the place where
    // it stopped, with nothing skipped.
    Write(920);
    ExpectStream(Read(480), base + 2020, 480, "1920 gathered again");
  }
}

// 7680 samples are 160 ms. The skip needs more than that, so both sides of the limit are tried.
TEST_F(SpeakerRingReader, MoreThan160msBehindSkipsToTheNewest40ms) {
  for (uint32_t base : {0u, 0xFFFFE000u}) {
    SCOPED_TRACE(base);
    Reset(base);
    Write(7680);
    ExpectStream(Read(480), base, 480, "exactly 7680 behind keeps its place");
    // 8161 are written and 480 read, which leaves 7681. The reader jumps to 8161 - 1920 = 6241
    // and, after 480 more, stands at 6721.
    Write(481);  // 7681 behind now
    ExpectStream(Read(480), base + 480 + 7681 - 1920, 480, "7681 behind");
    EXPECT_EQ(gSpeakerRing.read.load(), base + 8161 - 1920 + 480);
    // The reader that has not started skips too, and starts at once on the 1920 it keeps.
    Reset(base);
    // From the second base this takes the written counter past 32 bits, to 808, so the lag must be
    // worked out by unsigned subtraction.
    Write(9000);
    // The skip keeps 1920, enough to start, but 2000 are asked for: the last 80 are silence and
    // the reader stops again in the same call.
    ExpectStream(Read(2000), base + 9000 - 1920, 1920, "a large read, not started");
    EXPECT_EQ(gSpeakerRing.started, 0u) << "1920 for 2000 asked runs dry";
    EXPECT_EQ(gSpeakerRing.read.load(), base + 9000);
  }
}

// The first 1000 samples lie at the end of the array and the other 2000 at its beginning. The lag
// of 4000 is enough to start and too small for a skip, so the read begins at the very first
// sample.
TEST_F(SpeakerRingReader, ReadsAcrossTheRingsEnd) {
  Reset(kSpeakerRingSamples - 1000);
  Write(4000);
  ExpectStream(Read(3000), kSpeakerRingSamples - 1000, 3000, "across the end");
}
