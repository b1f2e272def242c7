/*
 * Supplies the controller speaker with samples from the ring: each read limits its lag, waits
 * until enough is gathered, and pads with silence.
 */
#include "speaker_ring.h"

constinit SpeakerRing gSpeakerRing{};
constinit std::atomic<uint32_t> gSpeakerRouting{0};

void SpeakerRingRead(int16_t* out, uint32_t count) {
  SpeakerRing& ring = gSpeakerRing;
  uint32_t written = ring.written.load(std::memory_order_acquire);
  uint32_t start = ring.read.load(std::memory_order_relaxed);
  uint32_t available = written - start;
  if (available > kSpeakerLagLimit) {
    // A lag of 8000 samples skips 6080 and leaves 1920, so old sound is dropped.
    start = written - kSpeakerGather;
    available = kSpeakerGather;
  }
  if (!ring.started && available >= kSpeakerGather) ring.started = 1;
  uint32_t copied = 0;
  if (ring.started) {
    copied = count < available ? count : available;
    for (uint32_t i = 0; i < copied; i++) out[i] = ring.samples[(start + i) & kSpeakerRingMask];
    if (available < count) ring.started = 0;  // dry: gather again before playing on
  }
  for (uint32_t i = copied; i < count; i++) out[i] = 0;
  ring.read.store(start + copied, std::memory_order_release);
}
