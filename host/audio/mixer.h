// The mixer: every playing voice into 48 kHz stereo for the PC's sound device and, while the
// controller speaker is in use, the chosen sound classes into its mono stream. Called by the audio
// output thread for each 10 ms buffer, and while no device is open, so that the game's sounds end in
// time.
#pragma once

#include <stdint.h>

#include "voices.h"

enum : uint32_t { kMixRate = 48000, kMixMaxFrames = 4096 };

// Starts the audio output with MixAudio as its callback.
void StartAudio();
// Writes frames x 2 samples (left, right).
void MixAudio(int16_t* output, uint32_t frames);
// The same mix with every frame read through VoiceSample and its checks, which MixAudio skips over
// runs of frames it knows to be whole; for the tests and the benchmark to hold it against.
void MixAudioFrameByFrame(int16_t* output, uint32_t frames);
// One sample of one channel, in [-1, 1); silence for a part not whole inside the data.
float VoiceSample(Voice* voice, uint32_t frame, uint32_t channel);

// Millibels to gain: 0 at -10000 and below, 1 at 0 and above, 10^(v / 2000) between.
float MillibelGain(int32_t millibels);
// The soft knee above 0.8 and the conversion to 16 bits, one sample and four at a time (equal).
int16_t KneeSample(float value);
void KneeSamples4(const float* in, int16_t* out);
