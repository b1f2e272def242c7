// The voices and the mixer on the platform stand-in: a game state word of the test's own, the
// clock the test moves, the settings at their start values and no voice left from another test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/voices.h"

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void SetGameState(uint32_t state) { gameWords_[0] = state; }
  // A voice on data the test keeps (the game's memory), exactly as large as the samples.
  Voice* Pcm16Voice(uint32_t rate, uint32_t channels, const std::vector<int16_t>& samples, uint32_t flags = 0);
  Voice* DataVoice(const XboxWaveFormat& format, const std::vector<uint8_t>& bytes, uint32_t flags = 0);
  std::vector<int16_t> Mix(uint32_t frames);

 private:
  uint32_t gameWords_[4] = {};
  std::vector<std::unique_ptr<std::vector<uint8_t>>> data_;
};

XboxWaveFormat Pcm16Format(uint32_t rate, uint32_t channels);
int16_t Full(float value);  // a sample of that value, as the data holds it
