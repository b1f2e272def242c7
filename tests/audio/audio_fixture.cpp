/*
 * Puts the audio globals into a known state before each test and clears the voices, guest view and
 * switches after it. Its helpers build voices on buffers the fixture owns and run the mixer into a
 * fresh vector.
 */
#include "audio_fixture.h"

#include <string.h>

#include "audio/speaker_ring.h"
#include "game/game_addresses.h"
#include "runtime/settings.h"
#include "test_platform.h"

void AudioTest::SetUp() {
  ResetVoicesForTest();
  gHostSettings = kSettingsStart;
  // Offset back so that the view's address plus GAME_STATE_WORD lands on gameWords_[0], which
  // SetGameState changes.
  gAudioGuestView = (uintptr_t)gameWords_ - GAME_STATE_WORD;
  gSpeakerRouting.store(0);
  gSpeakerRing.written.store(0);
  gSpeakerRing.read.store(0);
  gTestSwitches = {};
  SetTestClock(1000000000);
  TakeTestLog();
}

void AudioTest::TearDown() {
  ResetVoicesForTest();
  gAudioGuestView = 0;
  gTestSwitches = {};
}

XboxWaveFormat Pcm16Format(uint32_t rate, uint32_t channels) {
  return XboxWaveFormat{1, (uint16_t)channels, rate, rate * 2 * channels, (uint16_t)(2 * channels), 16};
}

// 0.5 gives 16384 and -1 gives -32768; 1 itself would not fit.
int16_t Full(float value) { return (int16_t)(value * 32768.0f); }

Voice* AudioTest::DataVoice(const XboxWaveFormat& format, const std::vector<uint8_t>& bytes, uint32_t flags) {
  Voice* voice = VoiceCreate(flags, 0, &format, 0);
  // Each buffer has its own allocation, so the pointer given to a voice stays good as data_ grows.
  data_.push_back(std::make_unique<std::vector<uint8_t>>(bytes));
  VoiceSetBufferData(voice, data_.back()->data(), (uint32_t)bytes.size());
  return voice;
}

Voice* AudioTest::Pcm16Voice(uint32_t rate, uint32_t channels, const std::vector<int16_t>& samples, uint32_t flags) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  memcpy(bytes.data(), samples.data(), bytes.size());
  return DataVoice(Pcm16Format(rate, channels), bytes, flags);
}

std::vector<int16_t> AudioTest::Mix(uint32_t frames) {
  // The filler is not silence, so samples the mixer leaves unwritten show up.
  std::vector<int16_t> out(frames * 2, 0x5555);
  MixAudio(out.data(), frames);
  return out;
}
