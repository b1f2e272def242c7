// The DirectSound entry points: the game's arguments turned into voice operations.
#include "dsound_entry_points.h"

#include "mixer.h"
#include "runtime/log.h"
#include "voices.h"

// Only the addresses of these arrays are handed out; no code here reads or writes their contents.
uint32_t gDirectSoundObject[4];
uint32_t gDirectSoundHostObject[4];
// Becomes 1 at the first DirectSoundCreate and is not set back here.
static std::atomic<uint32_t> gAudioStarted;

// The game's buffer description; the mix-bin mask only in descriptions of 17 bytes or more.
struct BufferDescription {
  uint32_t size;
  uint32_t flags;
  uint32_t bufferBytes;
  const XboxWaveFormat* format;
  uint32_t mixBinMask;
};
// Five fields of four bytes, the pointer included, so this layout holds only in a 32-bit build.
static_assert(sizeof(BufferDescription) == 20);
// The mask starts at offset 16, so 17 is the smallest size that reaches into it.
enum : uint32_t { kDescriptionWithMask = 17 };

uint32_t KW_STDCALL DirectSoundCreate(void* device, void** out, void* outer) {
  // exchange returns the old value in one atomic step, so of several simultaneous callers only one
  // sees 0 and starts the output threads.
  if (gAudioStarted.exchange(1) == 0) {
    StartAudio();
    LogMessage(kLogInfo, "dsound: audio started (48 kHz stereo mixer)");
  }
  if (out != nullptr) *out = gDirectSoundObject;
  return 0;
}

void KW_STDCALL DSoundNoOp() {}
uint32_t KW_STDCALL DSoundReturnOne(uint32_t) { return 1; }
uint32_t KW_STDCALL DSoundReturnTwo(uint32_t) { return 2; }

uint32_t KW_STDCALL DSoundGetHostObject(uint32_t, uint32_t, uint32_t, uint32_t, void** out) {
  if (out != nullptr) *out = gDirectSoundHostObject;
  return 0;
}

uint32_t KW_STDCALL DSoundSetListenerFactor(void*, float value, uint32_t) {
  ListenerSet(6, &value);
  return 0;
}

// These differ only in how many arguments they remove from the stack, so a caller needs the one
// with its own count even though the result is the same.
uint32_t KW_STDCALL DSoundReturnZeroOneArg(uint32_t) { return 0; }
uint32_t KW_STDCALL DSoundReturnZeroTwoArgs(uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL DSoundReturnZeroThreeArgs(uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL DSoundReturnZeroFourArgs(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL DSoundReturnZeroFiveArgs(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

// The last argument is ignored here and in the other listener calls: a new value goes to
// ListenerSet at once.
uint32_t KW_STDCALL IDirectSound_SetRolloffFactor(void*, float rolloff, uint32_t) {
  ListenerSet(kListenerSetRolloff, &rolloff);
  return 0;
}

uint32_t KW_STDCALL IDirectSound_SetOrientation(void*, float frontX, float frontY, float frontZ, float topX, float topY,
                                                float topZ, uint32_t) {
  // ListenerSet gets one flat array, with the front vector in places 0 to 2 and the top vector in
  // 3 to 5.
  float values[6] = {frontX, frontY, frontZ, topX, topY, topZ};
  ListenerSet(kListenerSetOrientation, values);
  return 0;
}

uint32_t KW_STDCALL IDirectSound_SetPosition(void*, float x, float y, float z, uint32_t) {
  float values[3] = {x, y, z};
  ListenerSet(kListenerSetPosition, values);
  return 0;
}

// Copies the description field by field into a zeroed one, so a null description yields a voice
// request with all zeros. The result is 0 in each case, and the game learns of the voice only
// through out.
uint32_t KW_STDCALL IDirectSound_CreateSoundBuffer(void*, const void* description, void** out, void*) {
  BufferDescription given = {};
  if (description != nullptr) {
    const BufferDescription* game = (const BufferDescription*)description;
    given.size = game->size;
    given.flags = game->flags;
    given.bufferBytes = game->bufferBytes;
    given.format = game->format;
    // A shorter description may end before this field, so it must not be read there: size 16
    // leaves the mask 0, size 20 takes it from the game.
    if (given.size >= kDescriptionWithMask) given.mixBinMask = game->mixBinMask;
  }
  Voice* voice = VoiceCreate(given.flags, given.bufferBytes, given.format, given.mixBinMask);
  if (out != nullptr) *out = voice;
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_Release(void* buffer) {
  // The game's pointer is looked up afresh in each buffer method and is not dereferenced before
  // that, since the game may still hold a pointer to a voice that is gone.
  Voice* voice = VoiceFromGame(buffer);
  return voice != nullptr ? VoiceRelease(voice) : 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetVolume(void* buffer, int32_t millibels) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSetVolume(voice, millibels);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetMixBinVolumes(void* buffer, uint32_t mask, const int32_t* volumes) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSetMixBins(voice, mask, volumes);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetMixBins(void* buffer, uint32_t mask) {
  // Shares VoiceSetMixBins with the method above; the null volumes mark that only the mask was
  // given.
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSetMixBins(voice, mask, nullptr);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetMaxDistance(void* buffer, float distance, uint32_t) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSet3D(voice, kVoiceSetMaxDistance, &distance);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetMinDistance(void* buffer, float distance, uint32_t) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSet3D(voice, kVoiceSetMinDistance, &distance);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetPosition(void* buffer, float x, float y, float z, uint32_t) {
  float values[3] = {x, y, z};
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSet3D(voice, kVoiceSetPosition, values);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_GetStatus(void* buffer, uint32_t* status) {
  Voice* voice = VoiceFromGame(buffer);
  // For a pointer that is no live voice, *status keeps its former value although the answer is
  // still 0.
  if (voice != nullptr && status != nullptr) *status = VoiceGetStatus(voice);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_GetCurrentPosition(void* buffer, uint32_t* play, uint32_t* write) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceGetPositions(voice, play, write);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetCurrentPosition(void* buffer, uint32_t bytePosition) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSetPositionFromGame(voice, bytePosition);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetFrequency(void* buffer, uint32_t hertz) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSetFrequency(voice, hertz);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_Play(void* buffer, uint32_t, uint32_t, uint32_t flags) {
  // The two low bits are passed on separately and unshifted: flags 3 yields 1 and 2, so the second
  // is a zero or non-zero value, not 0 or 1.
  if (Voice* voice = VoiceFromGame(buffer)) VoicePlay(voice, flags & 1, flags & 2);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_Stop(void* buffer) {
  // Must be read in this function itself. The game's entry is replaced by a jump, which leaves the
  // return address on the stack, so level 0 is the place in the game that called Stop; inside a
  // helper it would be an address in the host.
  uint32_t returnAddress = (uint32_t)(uintptr_t)__builtin_return_address(0);
  if (Voice* voice = VoiceFromGame(buffer)) VoiceStopFromGame(voice, returnAddress);
  return 0;
}

uint32_t KW_STDCALL IDirectSoundBuffer_SetBufferData(void* buffer, void* data, uint32_t bytes) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceSetBufferData(voice, data, bytes);
  return 0;
}

// Locks in two steps: VoiceLock gives the first part and its length in count, then
// VoiceLockSecondPart gets that count with the requested size to supply the rest.
uint32_t KW_STDCALL IDirectSoundBuffer_Lock(void* buffer, uint32_t offset, uint32_t bytes, void** part1,
                                            uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags) {
  Voice* voice = VoiceFromGame(buffer);
  if (voice == nullptr) return kDSoundFailure;
  int whole = (flags & kLockWholeBuffer) != 0;
  uint32_t count = 0;
  uint8_t* pointer = VoiceLock(voice, offset, bytes, &count, whole);
  // All outputs are written before the failure test, so after a refused lock the game finds null
  // pointers and a second length of 0, not stale values.
  if (part1 != nullptr) *part1 = pointer;
  if (bytes1 != nullptr) *bytes1 = count;
  if (part2 != nullptr) *part2 = nullptr;
  if (bytes2 != nullptr) *bytes2 = 0;
  if (pointer == nullptr) return kDSoundFailure;
  // Asked for only when the game can receive both the pointer and the length. Otherwise a supplied
  // output keeps the null or 0 written above.
  if (part2 != nullptr && bytes2 != nullptr) *part2 = VoiceLockSecondPart(voice, count, bytes, whole, bytes2);
  return 0;
}

// The pointers and lengths of the two parts are ignored; the voice alone identifies what to
// unlock.
uint32_t KW_STDCALL IDirectSoundBuffer_Unlock(void* buffer, void*, uint32_t, void*, uint32_t) {
  if (Voice* voice = VoiceFromGame(buffer)) VoiceUnlock(voice);
  return 0;
}
