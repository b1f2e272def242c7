// MixAudio on voices the tests make: gains, steps, ends, mix bins, 3D, the soft knee, deferred stops
// on the tests' clock, ADPCM against the reference decoders' samples and the speaker stream.
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "adpcm_reference.h"
#include "audio/speaker_ring.h"
#include "audio_fixture.h"
#include "runtime/settings.h"
#include "test_platform.h"

using Mixer = AudioTest;

// What the rule gives for a mixed value: the soft knee above 0.8, then 16 bits toward zero.
static int32_t Expected(double value) {
  double a = fabs(value);
  if (a > 0.8) {
    double u = (a - 0.8) / 0.2;
    a = 0.8 + 0.2 * u / (u + 1);
  }
  return (int32_t)((value < 0 ? -a : a) * 32767.0);
}

static void ExpectFrames(const std::vector<int16_t>& out, uint32_t first, const std::vector<double>& left,
                         const std::vector<double>& right, const char* what) {
  for (size_t i = 0; i < left.size(); i++) {
    EXPECT_NEAR(out[2 * (first + i)], Expected(left[i]), 1) << what << ": left of frame " << first + i;
    EXPECT_NEAR(out[2 * (first + i) + 1], Expected(right[i]), 1) << what << ": right of frame " << first + i;
  }
}

TEST(MillibelGain, ExactAtTheEndsAndWithinASmallShareOfTheTruePowerBetween) {
  EXPECT_EQ(MillibelGain(-10000), 0.0f);
  EXPECT_EQ(MillibelGain(-20000), 0.0f);
  EXPECT_EQ(MillibelGain(0), 1.0f);
  EXPECT_EQ(MillibelGain(300), 1.0f);
  for (int32_t v = -9999; v < 0; v += 7) {
    double truth = pow(10.0, v / 2000.0);
    EXPECT_NEAR(MillibelGain(v) / truth, 1.0, 0.006) << v;
  }
}

TEST(SoftKnee, SumsUpTo0Point8PassAndLouderOnesBendBelowFullScale) {
  struct Case {
    float in;
    int16_t out;
  };
  const Case cases[] = {
      {1.5f, 31310},
      {-1.5f, -31310},
      {0.5f, 16383},
      {-0.5f, -16383},
      {0.8f, (int16_t)(0.8f * 32767.0f)},
      {0.0f, 0},
      {1.0f, 29490},
      {1e9f, 32767},
      {-1e9f, -32767},
      {0.25f, 8191},
  };
  for (const Case& c : cases) EXPECT_EQ(KneeSample(c.in), c.out) << c.in;
  for (float v = -0.8f; v <= 0.8f; v += 0.013f) EXPECT_EQ(KneeSample(v), (int16_t)(int32_t)(v * 32767.0f)) << v;
}

TEST(SoftKnee, FourAtATimeEqualsOneAtATime) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-4.0f, 4.0f);
  std::vector<float> values = {0.8f, -0.8f, 0.0f, -0.0f, 0.80001f, 1.0f, -1.0f, 3.9f};
  for (int i = 0; i < 100000; i++) values.push_back(spread(random));
  for (size_t i = 0; i + 4 <= values.size(); i += 4) {
    int16_t four[4];
    KneeSamples4(&values[i], four);
    for (int k = 0; k < 4; k++) ASSERT_EQ(four[k], KneeSample(values[i + k])) << values[i + k];
  }
}

TEST_F(Mixer, A24kHzVoiceAdvancesHalfAFrameAndInterpolates) {
  std::vector<int16_t> ramp;
  for (int k = 0; k < 32; k++) ramp.push_back((int16_t)(1000 * k));
  Voice* voice = Pcm16Voice(24000, 1, ramp);
  VoicePlay(voice, 0, 1);
  std::vector<int16_t> out = Mix(20);
  std::vector<double> expected;
  for (int i = 0; i < 20; i++) expected.push_back(1000.0 * i / 2 / 32768.0);
  ExpectFrames(out, 0, expected, expected, "24 kHz");
  EXPECT_EQ(voice->position, 10.0);
  // A frequency override of 12 kHz steps a quarter frame.
  VoiceSetFrequency(voice, 12000);
  Mix(4);
  EXPECT_EQ(voice->position, 11.0);
}

TEST_F(Mixer, ANonLoopingVoiceEndsAsItsPositionPassesItsLengthBlendingTowardSilence) {
  Voice* voice = Pcm16Voice(24000, 1, {8000, 8000, 8000, 8000});
  VoicePlay(voice, 0, 1);
  std::vector<int16_t> out = Mix(12);
  std::vector<double> expected(7, 8000 / 32768.0);
  expected.push_back(4000 / 32768.0);  // halfway from the last frame to silence
  for (int i = 0; i < 4; i++) expected.push_back(0);
  ExpectFrames(out, 0, expected, expected, "end");
  EXPECT_EQ(VoiceGetStatus(voice), 0u);
  EXPECT_EQ(voice->position, 0.0);
  // Looping, it wraps and the last frame blends toward the first.
  Voice* loop = Pcm16Voice(24000, 1, {0, 0, 0, 8000});
  VoicePlay(loop, 1, 1);
  out = Mix(10);
  EXPECT_NEAR(out[2 * 6], Expected(8000 / 32768.0), 1);
  EXPECT_NEAR(out[2 * 7], Expected(4000 / 32768.0), 1);
  EXPECT_EQ(out[2 * 8], 0);
  EXPECT_EQ(VoiceGetStatus(loop), (uint32_t)(kVoiceStatusPlaying | kVoiceStatusLooping));
}

TEST_F(Mixer, MixBinsRouteTheChannels) {
  struct Case {
    const char* name;
    uint32_t channels;
    uint32_t mask;
    const int32_t* volumes;
    double left, right;  // with channel 0 at 0.5 and channel 1 at -0.25
  };
  static const int32_t kQuieter[] = {-2000, 0};
  const double centre = 0.5 * 0.7071, centreStereo = (0.5 - 0.25) * 0.7071 * 0.5;
  const Case cases[] = {
      {"mono, mask 0: both sides", 1, 0, nullptr, 0.5, 0.5},
      {"stereo, mask 0: channel 0 left, channel 1 right", 2, 0, nullptr, 0.5, -0.25},
      {"mono, front left only", 1, 1, nullptr, 0.5, 0},
      {"mono, an odd bin: right", 1, 1 << 5, nullptr, 0, 0.5},
      {"mono, an even bin: left", 1, 1 << 4, nullptr, 0.5, 0},
      {"stereo, an odd bin: channel 1 right", 2, 1 << 7, nullptr, 0, -0.25},
      {"the low-frequency bin is not heard", 1, 1 << 3, nullptr, 0, 0},
      {"bins from 12 on are not heard", 1, 1 << 12 | 1 << 13, nullptr, 0, 0},
      {"mono, centre", 1, 1 << 2, nullptr, centre, centre},
      {"stereo, centre: half of each channel on both sides", 2, 1 << 2, nullptr, centreStereo, centreStereo},
      // The bin's gain is the one checked against the true power above.
      {"bin volumes: -2000 on the left", 1, 3, kQuieter, 0.5 * MillibelGain(-2000), 0.5},
      {"two even bins add up", 1, 1 | 1 << 4, nullptr, 1.0, 0},
  };
  for (const Case& c : cases) {
    ResetVoicesForTest();
    std::vector<int16_t> data = c.channels == 1 ? std::vector<int16_t>(64, 16384) : std::vector<int16_t>(64, 0);
    for (size_t i = 0; c.channels == 2 && i < data.size(); i += 2) {
      data[i] = 16384;
      data[i + 1] = -8192;
    }
    Voice* voice = Pcm16Voice(48000, c.channels, data);
    if (c.mask != 0) VoiceSetMixBins(voice, c.mask, c.volumes);
    VoicePlay(voice, 1, 1);
    std::vector<int16_t> out = Mix(8);
    ExpectFrames(out, 0, std::vector<double>(8, c.left), std::vector<double>(8, c.right), c.name);
  }
}

TEST_F(Mixer, VoiceVolumeAndTheMasterVolumeScale) {
  Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(64, 16384));
  VoicePlay(voice, 1, 1);
  VoiceSetVolume(voice, -600);
  gHostSettings.volume = 0.5f;
  double gain = pow(10.0, -600 / 2000.0) * 0.5 * 0.5;
  std::vector<int16_t> out = Mix(4);
  EXPECT_NEAR(out[0], Expected(gain), 0.006 * 32767 * gain + 1);
  VoiceSetVolume(voice, -10000);
  out = Mix(4);
  EXPECT_EQ(out[0], 0);
}

TEST_F(Mixer, ThreeDVoicesPanAndFadeByTheListener) {
  struct Case {
    const char* name;
    float position[3];
    double left, right;  // for a voice of 0.5
  };
  const Case cases[] = {
      {"straight ahead: full on both sides", {0, 0, 1}, 0.5, 0.5},
      {"on +x: the right only, at the voice gain", {1, 0, 0}, 0, 0.5},
      {"on -x: the left only", {-1, 0, 0}, 0.5, 0},
      {"at the listener: no pan", {0, 0, 0}, 0.5, 0.5},
      {"4 ahead with minimum distance 1: a quarter", {0, 0, 4}, 0.125, 0.125},
      {"beyond the maximum distance 2: as at 2", {0, 0, 9}, 0.25, 0.25},
  };
  for (const Case& c : cases) {
    ResetVoicesForTest();
    Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(64, 16384), kBufferFlag3D);
    VoiceSet3D(voice, kVoiceSetPosition, c.position);
    const float far = 2;
    if (c.position[2] == 9) VoiceSet3D(voice, kVoiceSetMaxDistance, &far);
    VoicePlay(voice, 1, 1);
    std::vector<int16_t> out = Mix(4);
    ExpectFrames(out, 0, std::vector<double>(4, c.left), std::vector<double>(4, c.right), c.name);
  }
  // The listener moved and turned: front along +x, top along +y, so +z is on the left.
  ResetVoicesForTest();
  Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(64, 16384), kBufferFlag3D);
  const float position[3] = {10, 0, 1}, listener[3] = {10, 0, 0}, orientation[6] = {1, 0, 0, 0, 1, 0};
  VoiceSet3D(voice, kVoiceSetPosition, position);
  ListenerSet(kListenerSetPosition, listener);
  ListenerSet(kListenerSetOrientation, orientation);
  VoicePlay(voice, 1, 1);
  std::vector<int16_t> out = Mix(4);
  ExpectFrames(out, 0, std::vector<double>(4, 0.5), std::vector<double>(4, 0), "turned listener");
}

TEST_F(Mixer, ALoudSumBendsThroughTheKnee) {
  for (int i = 0; i < 2; i++) VoicePlay(Pcm16Voice(48000, 1, std::vector<int16_t>(64, 24576)), 1, 1);
  std::vector<int16_t> out = Mix(9);  // an odd count: four at a time, then one at a time
  for (int16_t s : out) EXPECT_EQ(s, 31310);
}

TEST_F(Mixer, ADialogueStopDuringARaceTakesEffectAfter0Point15Seconds) {
  Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(4800, 8000));
  VoicesMarkRefill(voice->data, voice->dataSize, kSoundDialogue);
  VoicePlay(voice, 1, 1);
  SetGameState(kGameStateRacing);
  uint64_t start = HostClockNow();
  VoiceStopFromGame(voice, kDialogueStopReturnAddress);
  VoiceSetPositionFromGame(voice, 200);  // waits for the stop
  EXPECT_NE(Mix(480)[0], 0);
  SetTestClock(start + kDialogueStopDelay - 1);
  EXPECT_NE(Mix(480)[0], 0);
  EXPECT_EQ(VoiceGetStatus(voice), (uint32_t)(kVoiceStatusPlaying | kVoiceStatusLooping));
  SetTestClock(start + kDialogueStopDelay);
  EXPECT_EQ(Mix(480)[0], 0);
  EXPECT_EQ(VoiceGetStatus(voice), 0u);
  EXPECT_EQ(voice->position, 100.0);
  EXPECT_EQ(voice->stopDeadline, 0u);
}

// A streamed line: the ring of data was filled up to 2000 frames and the position is past that.
// Paused with the deadline running, it plays on, wraps and stops at the filled extent.
TEST_F(Mixer, APausedDialogueStopPlaysOutUpToWhatWasRead) {
  Voice* voice = Pcm16Voice(48000, 1, std::vector<int16_t>(4096, 8000));
  VoicesMarkRefill(voice->data, 4000, kSoundDialogue);
  VoiceSetPosition(voice, 6000);
  VoicePlay(voice, 1, 0);
  EXPECT_EQ(voice->position, 3000.0);
  SetGameState(kGameStateRacing);
  VoiceStopFromGame(voice, kDialogueStopReturnAddress);
  SetGameState(kGameStatePaused);
  uint32_t heard = 0;
  for (int call = 0; call < 10; call++) {
    std::vector<int16_t> out = Mix(480);
    for (uint32_t i = 0; i < 480; i++) heard += out[2 * i] != 0;
    if (call == 0) EXPECT_EQ(voice->playOut, 1u);
  }
  EXPECT_EQ(heard, (4096u - 3000u) + 1999u);
  EXPECT_EQ(VoiceGetStatus(voice), 0u);
  EXPECT_EQ(voice->playOut, 0u);
}

TEST_F(Mixer, AdpcmVoicesSoundAsTheReferenceDecodersSamples) {
  const uint32_t blocks = 6;
  std::vector<uint8_t> data;
  std::vector<double> samples;
  for (uint32_t b = 0; b < blocks; b++) {
    data.insert(data.end(), kMonoBlocks[b].bytes, kMonoBlocks[b].bytes + 36);
    for (int i = 0; i < 64; i++) samples.push_back(kMonoBlocks[b].audioop[0][i] / 32768.0);
  }
  // No block align in the format: 36 for a mono block.
  XboxWaveFormat format = {0x69, 1, 22050, 0, 0, 4};
  Voice* voice = DataVoice(format, data);
  ASSERT_EQ(VoiceFrames(voice), blocks * 64);
  VoicePlay(voice, 1, 1);
  std::vector<int16_t> out = Mix(1000);
  std::vector<double> expected;
  double x = 0, step = 22050.0 / 48000.0, length = (double)samples.size();
  for (int i = 0; i < 1000; i++) {
    while (x >= length) x -= length;
    uint32_t i0 = (uint32_t)x, i1 = i0 + 1 < samples.size() ? i0 + 1 : 0;
    double t = x - i0;
    expected.push_back(samples[i0] + (samples[i1] - samples[i0]) * t);
    x += step;
  }
  ExpectFrames(out, 0, expected, expected, "ADPCM");
}

TEST_F(Mixer, VoiceSampleNeverReadsOutsideTheData) {
  // Stereo ADPCM with a block align of 36 where a block takes 72: the last block is not whole.
  std::vector<uint8_t> bytes(kStereoBlocks[0].bytes, kStereoBlocks[0].bytes + 72);
  bytes.resize(108, 0x77);
  XboxWaveFormat short_ = {0x69, 2, 22050, 0, 36, 4};
  Voice* adpcm = DataVoice(short_, bytes);
  ASSERT_EQ(VoiceFrames(adpcm), 3u * 64);
  EXPECT_EQ(VoiceSample(adpcm, 5, 1), kStereoBlocks[0].audioop[1][5] / 32768.0f);
  EXPECT_EQ(VoiceSample(adpcm, 2 * 64, 0), 0.0f);
  EXPECT_EQ(VoiceSample(adpcm, 2 * 64 + 9, 1), 0.0f);
  // 16-bit stereo frames of 2 bytes: the last frame's second channel lies past the end.
  XboxWaveFormat narrow = {1, 2, 48000, 0, 2, 16};
  Voice* pcm = DataVoice(narrow, {0, 0x40, 0, 0x20, 0, 0x10, 0, 0x08, 0, 0x04});
  ASSERT_EQ(VoiceFrames(pcm), 5u);
  EXPECT_EQ(VoiceSample(pcm, 3, 1), 0x0400 / 32768.0f);
  EXPECT_EQ(VoiceSample(pcm, 4, 0), 0x0400 / 32768.0f);
  EXPECT_EQ(VoiceSample(pcm, 4, 1), 0.0f);
  // Both mixed to the end do not fault.
  VoicePlay(adpcm, 0, 1);
  VoicePlay(pcm, 0, 1);
  Mix(480);
}

TEST_F(Mixer, SamplesOfEachWidthAndChannel) {
  XboxWaveFormat eight = {1, 2, 48000, 0, 2, 8};
  Voice* voice = DataVoice(eight, {0, 128, 255, 64});
  EXPECT_EQ(VoiceSample(voice, 0, 0), -1.0f);
  EXPECT_EQ(VoiceSample(voice, 0, 1), 0.0f);
  EXPECT_EQ(VoiceSample(voice, 1, 0), 127 / 128.0f);
  EXPECT_EQ(VoiceSample(voice, 1, 1), -0.5f);
  EXPECT_EQ(VoiceSample(voice, 1, 5), 127 / 128.0f) << "a channel past the voice's reads channel 0";
  Voice* wide = Pcm16Voice(48000, 1, {-32768, 16384});
  EXPECT_EQ(VoiceSample(wide, 0, 0), -1.0f);
  EXPECT_EQ(VoiceSample(wide, 1, 0), 0.5f);
}

TEST_F(Mixer, TheChosenClassesGoToTheSpeakerStream) {
  gSpeakerRouting.store(1);
  Voice* dialogue = Pcm16Voice(48000, 1, std::vector<int16_t>(64, 8192));
  VoicesMarkRefill(dialogue->data, 128, kSoundDialogue);
  Voice* effect = Pcm16Voice(48000, 1, std::vector<int16_t>(64, 4096));
  VoicePlay(dialogue, 1, 1);
  VoicePlay(effect, 1, 1);
  std::vector<int16_t> out = Mix(10);
  ExpectFrames(out, 0, std::vector<double>(10, 0.125), std::vector<double>(10, 0.125), "the effect on the PC");
  ASSERT_EQ(gSpeakerRing.written.load(), 10u);
  for (int i = 0; i < 10; i++) EXPECT_NEAR(gSpeakerRing.samples[i], Expected(0.25 * 1.5), 1) << i;
  // Without room for the next call's samples they are dropped.
  gSpeakerRing.written.store(kSpeakerRingSamples - 5);
  Mix(10);
  EXPECT_EQ(gSpeakerRing.written.load(), kSpeakerRingSamples - 5);
  gSpeakerRing.read.store(5);
  Mix(10);
  EXPECT_EQ(gSpeakerRing.written.load(), kSpeakerRingSamples + 5);
  EXPECT_NEAR(gSpeakerRing.samples[(kSpeakerRingSamples + 4) & kSpeakerRingMask], Expected(0.375), 1);
  // Routing off: everything on the PC, the ring untouched.
  gSpeakerRouting.store(0);
  out = Mix(4);
  ExpectFrames(out, 0, std::vector<double>(4, 0.375), std::vector<double>(4, 0.375), "routing off");
  EXPECT_EQ(gSpeakerRing.written.load(), kSpeakerRingSamples + 5);
}

TEST_F(Mixer, AVoiceWithoutFramesIsMarkedNotPlaying) {
  XboxWaveFormat adpcm = {0x69, 1, 22050, 0, 0, 4};
  Voice* voice = DataVoice(adpcm, std::vector<uint8_t>(20));  // less than one block
  VoicePlay(voice, 1, 1);
  EXPECT_EQ(VoiceGetStatus(voice), (uint32_t)(kVoiceStatusPlaying | kVoiceStatusLooping));
  Mix(4);
  EXPECT_EQ(VoiceGetStatus(voice), 0u);
}

// MixAudio reads runs of whole frames without VoiceSample's checks; the frame-by-frame mix reads
// every sample through them. Random scenes of every kind of voice (16 and 8 bits, mono and stereo,
// ADPCM, 3D, mix bins, steps below and above 1, loops, ends, short or padded frames, data not whole,
// a paused play-out, the speaker's share) must come out the same from both, sample for sample, and
// leave the voices in the same state.
namespace {

struct MixedScene {
  std::vector<int16_t> output;
  std::vector<int16_t> speaker;
  std::vector<double> positions;
  std::vector<uint32_t> status;
  std::vector<int32_t> decodedBlocks;
};

class MixScene : public AudioTest {
 protected:
  MixedScene Run(uint32_t seed, void (*mix)(int16_t*, uint32_t)) {
    ResetVoicesForTest();
    gSpeakerRing.written.store(0);
    gSpeakerRing.read.store(0);
    SetTestClock(1000000000);
    SetGameState(0);
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return (uint32_t)(random() % n); };
    gSpeakerRouting.store(below(3) == 0 ? 1 : 0);
    gHostSettings.controllerSpeakerAudio = below(8);
    gHostSettings.volume = below(4) == 0 ? 0.37f : 1.0f;
    std::vector<Voice*> voices;
    uint32_t count = 1 + below(24);
    for (uint32_t v = 0; v < count; v++) {
      uint32_t kind = below(6), channels = 1 + (kind & 1);
      XboxWaveFormat format = {};
      std::vector<uint8_t> bytes;
      if (kind < 4) {
        uint32_t width = kind < 2 ? 2 : 1;
        uint32_t align = channels * width;
        if (below(6) == 0) align = 1 + below(6);  // frames shorter or longer than their samples
        format = {1, (uint16_t)channels, 0, 0, (uint16_t)align, (uint16_t)(8 * width)};
        bytes.resize(below(5) == 0 ? below(12) : 1 + below(3000));
      } else {
        format = {0x69, (uint16_t)channels, 0, 0, (uint16_t)(below(4) == 0 ? 36 * (1 + below(3)) : 0), 4};
        bytes.resize(below(5) == 0 ? below(150) : 36 * channels * (1 + below(12)) + (below(2) ? below(40) : 0));
      }
      static const uint32_t kRates[] = {8000, 11025, 22050, 24000, 44100, 48000, 96000, 0};
      format.samplesPerSecond = kRates[below(8)];
      if (below(8) == 0) format.samplesPerSecond = 1 + below(500000);
      for (auto& b : bytes) b = (uint8_t)random();
      for (size_t block = 0; kind >= 4 && block + 2 < bytes.size(); block += 4) {
        if (below(3) != 0) bytes[block + 2] = (uint8_t)below(95);  // header-like indexes, some past 88
      }
      uint32_t flags = below(4) == 0 ? kBufferFlag3D : 0;
      Voice* voice = DataVoice(format, bytes, flags);
      if (flags & kBufferFlag3D) {
        const float position[3] = {(float)below(9) - 4.0f, (float)below(3) - 1.0f, (float)below(9) - 4.0f};
        VoiceSet3D(voice, kVoiceSetPosition, position);
      } else if (below(2)) {
        int32_t volumes[12];
        for (auto& volume : volumes) volume = -(int32_t)below(3000);
        VoiceSetMixBins(voice, below(1 << 13), below(2) ? volumes : nullptr);
      }
      if (below(3) == 0) VoiceSetVolume(voice, -(int32_t)below(4000));
      if (below(4) == 0) VoiceSetFrequency(voice, 1000 + below(150000));
      if (!bytes.empty()) VoicesMarkRefill(voice->data, 1 + below((uint32_t)bytes.size()), (uint8_t)below(3));
      VoiceSetPosition(voice, bytes.empty() ? 0 : below((uint32_t)bytes.size() + 40));
      VoicePlay(voice, below(2), 0);
      voices.push_back(voice);
    }
    // Some dialogue stopped during a race, then paused: it plays out to what was read.
    SetGameState(kGameStateRacing);
    for (Voice* voice : voices) {
      if (below(4) == 0) VoiceStopFromGame(voice, kDialogueStopReturnAddress);
    }
    SetGameState(below(2) ? kGameStatePaused : kGameStateRacing);
    MixedScene scene;
    static const uint32_t kFrames[] = {480, 480, 1, 3, 7, 333, 4096, 5000};
    for (int call = 0; call < 6; call++) {
      uint32_t frames = kFrames[below(8)];
      std::vector<int16_t> out(2 * frames, 0x5555);
      mix(out.data(), frames);
      scene.output.insert(scene.output.end(), out.begin(), out.end());
      if (call == 3) SetTestClock(1000000000 + kDialogueStopDelay);
    }
    uint32_t written = gSpeakerRing.written.load();
    for (uint32_t i = 0; i < written && i < kSpeakerRingSamples; i++) scene.speaker.push_back(gSpeakerRing.samples[i]);
    for (Voice* voice : voices) {
      scene.positions.push_back(voice->position);
      scene.status.push_back(VoiceGetStatus(voice));
      scene.decodedBlocks.push_back(voice->decodedBlock);
    }
    return scene;
  }
};

}  // namespace

TEST_F(MixScene, RunsOfWholeFramesMixAsFrameByFrameSampleForSample) {
  for (uint32_t seed = 1; seed <= 300; seed++) {
    MixedScene fast = Run(seed, MixAudio);
    MixedScene byFrame = Run(seed, MixAudioFrameByFrame);
    ASSERT_EQ(fast.output.size(), byFrame.output.size()) << "seed " << seed;
    for (size_t i = 0; i < fast.output.size(); i++) {
      ASSERT_EQ(fast.output[i], byFrame.output[i]) << "seed " << seed << ", sample " << i;
    }
    ASSERT_EQ(fast.speaker, byFrame.speaker) << "seed " << seed;
    for (size_t v = 0; v < fast.positions.size(); v++) {
      // Doubles compared exactly: the runs advance the position by the same additions.
      ASSERT_EQ(fast.positions[v], byFrame.positions[v]) << "seed " << seed << ", voice " << v;
      ASSERT_EQ(fast.status[v], byFrame.status[v]) << "seed " << seed << ", voice " << v;
      ASSERT_EQ(fast.decodedBlocks[v], byFrame.decodedBlocks[v]) << "seed " << seed << ", voice " << v;
    }
  }
}

// Below a step of 1 a block is decoded once, when the mix enters it: data changed under a block
// already decoded (without a Lock, which forgets it) is not heard until the mix leaves the block.
TEST_F(Mixer, AnAdpcmBlockIsDecodedOnceWhileTheMixStaysInIt) {
  std::vector<uint8_t> data(kMonoBlocks[0].bytes, kMonoBlocks[0].bytes + 36);
  data.insert(data.end(), kMonoBlocks[1].bytes, kMonoBlocks[1].bytes + 36);
  XboxWaveFormat format = {0x69, 1, 22050, 0, 0, 4};
  for (auto mix : {MixAudio, MixAudioFrameByFrame}) {
    ResetVoicesForTest();
    VoicePlay(DataVoice(format, data), 1, 1);
    std::vector<int16_t> whole(2 * 40);
    mix(whole.data(), 40);
    ResetVoicesForTest();
    Voice* voice = DataVoice(format, data);
    VoicePlay(voice, 1, 1);
    std::vector<int16_t> out(2 * 40);
    mix(out.data(), 20);
    for (uint32_t i = 4; i < 36; i++) voice->data[i] ^= 0x5A;
    mix(out.data() + 2 * 20, 20);  // frames 20 to 39 read samples 9 to 18, all in block 0
    EXPECT_EQ(out, whole);
    EXPECT_EQ(voice->decodedBlock, 0);
  }
}
