#include "speaker_ring.h"

constinit SpeakerRing gSpeakerRing{};
constinit std::atomic<uint32_t> gSpeakerRouting{0};
