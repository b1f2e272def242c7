// The voice engine: every sound buffer the game creates is a Voice, whose address the game keeps as
// its buffer pointer. The mixer reads the listed voices 100 times a second on the audio output thread.
//
// Locking: one spin lock (gVoiceLock) guards the voice list and each voice's play state, position and
// data; the mixer holds it for one whole mixing call. Frequency, volume, the 3D parameters, the
// listener and the forgotten decoded block are single relaxed stores the mixer picks up at its next
// call. Records come from a pool that is never unmapped, so a stale buffer pointer is refused by its
// cleared magic instead of faulting.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "xbox_adpcm.h"

enum : uint32_t {
  kVoiceMagic = 0x564F4943,  // "VOIC"
  kVoiceListMax = 256,
  kFormatPcm = 1,
  kFormatXboxAdpcm = 0x69,
  kBufferFlag3D = 0x10,
  kVoiceStatusPlaying = 1,
  kVoiceStatusLooping = 4,
  kDefaultVoiceRate = 48000,
  kLockWholeBuffer = 2,          // IDirectSoundBuffer_Lock's flags bit 1
  kLockHostBytes = 65536,        // what a voice without data and without a size gets from a lock
  kDialogueStopDelay = 1500000,  // HostClockNow units: 0.15 s
};

enum : uint8_t { kSoundEffect = 0, kSoundMusic = 1, kSoundDialogue = 2 };
enum : uint32_t { kVoiceSetPosition = 1, kVoiceSetMinDistance = 2, kVoiceSetMaxDistance = 3 };
enum : uint32_t { kListenerSetPosition = 1, kListenerSetOrientation = 4, kListenerSetRolloff = 5 };
// The game's call of IDirectSoundBuffer_Stop that ends a dialogue line, by its return address.
enum : uint32_t { kDialogueStopReturnAddress = 0x12545e, kGameStateRacing = 0x20, kGameStatePaused = 0x40 };

// The Xbox WAVEFORMATEX.
struct XboxWaveFormat {
  uint16_t tag;
  uint16_t channels;
  uint32_t samplesPerSecond;
  uint32_t averageBytesPerSecond;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
};
static_assert(sizeof(XboxWaveFormat) == 16);

struct Voice {
  uint32_t magic;
  uint32_t references;
  uint32_t bufferFlags;
  uint32_t formatTag;
  uint32_t channels;
  uint32_t rate;
  uint32_t blockAlign;
  uint32_t bits;
  uint32_t adpcm;
  uint8_t* data;
  uint32_t dataSize;
  uint32_t ownsData;
  uint32_t playing;
  uint32_t looping;
  double position;             // frames
  uint32_t frequencyOverride;  // relaxed
  int32_t volume;              // millibels, relaxed
  uint32_t mixBinMask;
  int32_t binVolumes[32];  // by bin number
  uint32_t binVolumesGiven;
  float position3D[3];  // relaxed, as the two distances and the set flag
  float minimumDistance;
  float maximumDistance;
  uint32_t position3DSet;
  int32_t decodedBlock;  // relaxed: Lock and Unlock forget it without the lock
  int16_t decodedSamples[2][kAdpcmSamplesPerBlock];
  uint8_t soundClass;
  uint64_t stopDeadline;  // HostClockNow time; 0 none
  uint32_t playOut;
  uint32_t deferredPositionPending;
  uint32_t filledExtent;      // bytes
  uint32_t deferredPosition;  // bytes
  Voice* poolNext;            // the pool's reuse queue
};
static_assert(offsetof(Voice, magic) == 0);
static_assert(offsetof(Voice, references) == 4);
#if defined(_WIN32)
// The game's side of the record, as the test title reads it.
static_assert(offsetof(Voice, bufferFlags) == 8);
static_assert(offsetof(Voice, data) == 36);
static_assert(offsetof(Voice, playing) == 48);
static_assert(offsetof(Voice, position) == 56);
static_assert(offsetof(Voice, frequencyOverride) == 64);
static_assert(offsetof(Voice, volume) == 68);
static_assert(offsetof(Voice, mixBinMask) == 72);
static_assert(offsetof(Voice, binVolumes) == 76);
static_assert(offsetof(Voice, position3D) == 208);
static_assert(offsetof(Voice, minimumDistance) == 220);
static_assert(offsetof(Voice, soundClass) == 492);
static_assert(offsetof(Voice, filledExtent) == 512);
#endif

struct VoiceList {
  uint32_t count;
  Voice* voices[kVoiceListMax];
};

struct Listener {
  float position[3];
  float front[3];
  float top[3];
  float rolloff;
};

extern std::atomic<uint32_t> gVoiceLock;
extern VoiceList gVoiceList;  // under gVoiceLock
extern Listener gListener;    // relaxed stores
inline constexpr Listener kListenerStart = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f};

void VoiceLockEnter();
void VoiceLockLeave();

template <typename T>
inline T LoadRelaxed(const T& field) {
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <typename T>
inline void StoreRelaxed(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// The game's state word (GameStateWord), through a view tests can move onto memory of their own.
extern uintptr_t gAudioGuestView;  // 0 in the host
uint32_t AudioGameState();

// Frame arithmetic (a block align of 0 divides as 1).
uint32_t VoiceFrames(const Voice* voice);
uint32_t VoiceFrameOfByte(const Voice* voice, uint32_t byte);
uint32_t VoiceByteOfFrame(const Voice* voice, uint32_t frame);

// The record behind a pointer the game passed, or null when it is no live voice of the pool.
Voice* VoiceFromGame(const void* pointer);

Voice* VoiceCreate(uint32_t flags, uint32_t bytes, const XboxWaveFormat* format, uint32_t mixBinMask);
uint32_t VoiceRelease(Voice* voice);
void VoiceSetBufferData(Voice* voice, void* data, uint32_t bytes);
void VoicesMarkRefill(const void* address, uint32_t bytes, uint8_t soundClass);
// Null (and count 0) only when a voice without data could not get any.
uint8_t* VoiceLock(Voice* voice, uint32_t offset, uint32_t bytes, uint32_t* count, int whole);
// The wrap-around part of a lock that got count bytes of the wanted ones: the data's start, or null
// (and 0) when nothing is wanted beyond.
uint8_t* VoiceLockSecondPart(const Voice* voice, uint32_t count, uint32_t bytes, int whole, uint32_t* bytes2);
void VoiceUnlock(Voice* voice);
void VoicePlay(Voice* voice, int looping, int fromStart);
void VoiceStop(Voice* voice);
// IDirectSoundBuffer_Stop's rule: a dialogue line the game ends at its one call site during a race
// plays on for 0.15 s.
void VoiceStopFromGame(Voice* voice, uint32_t returnAddress);
uint32_t VoiceGetStatus(Voice* voice);
void VoiceGetPositions(Voice* voice, uint32_t* play, uint32_t* write);
void VoiceSetPosition(Voice* voice, uint32_t bytePosition);
// IDirectSoundBuffer_SetCurrentPosition: deferred while a deferred stop is pending.
void VoiceSetPositionFromGame(Voice* voice, uint32_t bytePosition);
void VoiceSetFrequency(Voice* voice, uint32_t hertz);
void VoiceSetVolume(Voice* voice, int32_t millibels);
void VoiceSetMixBins(Voice* voice, uint32_t mask, const int32_t* volumes);
void VoiceSet3D(Voice* voice, uint32_t parameter, const float* values);
void ListenerSet(uint32_t parameter, const float* values);

// For tests: forget every voice (the pool keeps its records) and reset the listener.
void ResetVoicesForTest();
