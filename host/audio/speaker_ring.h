// The controller speaker's stream: MixAudio writes it, the controller speaker thread reads it. One
// writer and one reader, no lock: each advances its own free-running counter, the writer's with
// release after the samples and the reader's with release after it copied them out.
#pragma once

#include <stdint.h>

#include <atomic>

enum : uint32_t {
  kSpeakerRingSamples = 16384,
  kSpeakerRingMask = kSpeakerRingSamples - 1,
  kSpeakerLagLimit = 7680,  // 160 ms: further behind, the reader skips to the newest 40 ms
  kSpeakerGather = 1920,    // 40 ms gathered before a reader starts or starts again
};

struct SpeakerRing {
  int16_t samples[kSpeakerRingSamples];
  std::atomic<uint32_t> written;  // by MixAudio
  std::atomic<uint32_t> read;     // by the reader
  uint32_t started;               // the reader's own
};

extern SpeakerRing gSpeakerRing;
// 1 while the controller's own sound device is open: MixAudio then fills the ring.
extern std::atomic<uint32_t> gSpeakerRouting;

// Fills count mono samples for the speaker device, silence for what the ring does not have.
void SpeakerRingRead(int16_t* out, uint32_t count);
