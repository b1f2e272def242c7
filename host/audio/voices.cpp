// The voices' operations. Every buffer method of the game reaches one of these through the DirectSound
// entry points, which have already refused anything that is not a live voice.
#include "voices.h"

#include "game/game_addresses.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "voice_pool.h"

// 0 is free and 1 is held. The lock is not recursive: a thread that enters it twice spins for
// good, so a function that takes it must not be called with it held.
std::atomic<uint32_t> gVoiceLock;
// The first count entries are the listed voices, without gaps. Their order means nothing, since a
// release moves the last one into the hole.
VoiceList gVoiceList;
Listener gListener = kListenerStart;
uintptr_t gAudioGuestView;

// Warned about a few times, not at each buffer the game makes while memory is short.
enum : uint32_t { kDataWarnings = 3 };
static std::atomic<uint32_t> gDataRefusals;

// The exchange hands back the old value, so only the thread that saw 0 goes on. Acquire here pairs
// with the release in VoiceLockLeave, so each holder sees what the one before it wrote.
void VoiceLockEnter() {
  while (gVoiceLock.exchange(1, std::memory_order_acquire) != 0) YieldThread();
}

void VoiceLockLeave() { gVoiceLock.store(0, std::memory_order_release); }

uint32_t AudioGameState() { return *(const volatile uint32_t*)(gAudioGuestView + GAME_STATE_WORD); }

static uint32_t Divisor(const Voice* voice) { return voice->blockAlign != 0 ? voice->blockAlign : 1; }

// Counts whole blocks only. 1000 bytes of 16-bit stereo (block align 4) are 250 frames; 100 bytes
// of mono ADPCM (36 a block) are 2 blocks, and the last 28 bytes do not count.
uint32_t VoiceFrames(const Voice* voice) {
  uint32_t units = voice->dataSize / Divisor(voice);
  return voice->adpcm ? units * kAdpcmSamplesPerBlock : units;
}

uint32_t VoiceFrameOfByte(const Voice* voice, uint32_t byte) {
  uint32_t units = byte / Divisor(voice);
  return voice->adpcm ? units * kAdpcmSamplesPerBlock : units;
}

// An ADPCM frame gives the start of the block that holds it, so a byte turned into a frame and
// back comes out rounded down to its block.
uint32_t VoiceByteOfFrame(const Voice* voice, uint32_t frame) {
  return voice->adpcm ? voice->blockAlign * (frame / kAdpcmSamplesPerBlock) : voice->blockAlign * frame;
}

static void WarnNoData(uint32_t bytes) {
  // fetch_add returns the count before this call, so refusals 0, 1 and 2 are logged and later ones
  // are only counted.
  if (gDataRefusals.fetch_add(1, std::memory_order_relaxed) < kDataWarnings) {
    LogMessage(kLogWarning, "dsound: no memory for a sound buffer of %u bytes; it stays silent", bytes);
  }
}

Voice* VoiceCreate(uint32_t flags, uint32_t bytes, const XboxWaveFormat* format, uint32_t mixBinMask) {
  Voice* voice = TakePoolVoice();
  voice->magic = kVoiceMagic;
  voice->references = 1;
  voice->bufferFlags = flags;
  voice->mixBinMask = mixBinMask;
  voice->decodedBlock = -1;
  voice->minimumDistance = 1.0f;
  voice->maximumDistance = 1e9f;
  voice->rate = kDefaultVoiceRate;
  uint32_t givenChannels = 0;
  if (format != nullptr) {
    voice->formatTag = format->tag;
    givenChannels = format->channels;
    voice->channels = format->channels != 0 ? format->channels : 1;
    voice->rate = format->samplesPerSecond != 0 ? format->samplesPerSecond : kDefaultVoiceRate;
    voice->blockAlign = format->blockAlign;
    voice->bits = format->bitsPerSample;
    voice->adpcm = format->tag == kFormatXboxAdpcm;
  }
  if (voice->channels == 0) voice->channels = 1;
  // Taken from the format's own channel count, before the limit to two below: six channels give 12
  // bytes a frame although the voice then keeps 2 channels. Without a format it is 2, one 16-bit
  // sample.
  if (voice->blockAlign == 0 && !voice->adpcm) voice->blockAlign = 2 * (givenChannels != 0 ? givenChannels : 1);
  if (voice->channels > 2) voice->channels = 2;
  // An ADPCM block holds 36 bytes per channel whatever the format forgot to say.
  if (voice->blockAlign == 0) voice->blockAlign = kAdpcmBytesPerChannel * voice->channels;
  if (bytes != 0) {
    voice->data = (uint8_t*)PageAlloc(bytes);
    // Without it the voice keeps its size, so that a later Lock asks for the same again.
    voice->dataSize = bytes;
    voice->ownsData = voice->data != nullptr;
    if (voice->data == nullptr) WarnNoData(bytes);
  }
  // Listed last, when the record is filled in, so the mixer never meets a half-made voice. With
  // 256 voices listed the new one is still returned, only unlisted.
  VoiceLockEnter();
  if (gVoiceList.count < kVoiceListMax) gVoiceList.voices[gVoiceList.count++] = voice;
  VoiceLockLeave();
  if (Verbosity() > 2) {
    LogMessage(kLogTrace,
               "dsound: buffer %p: flags %x, %u bytes, format %x, %u ch, %u Hz",
               (void*)voice,
               flags,
               bytes,
               voice->formatTag,
               voice->channels,
               voice->rate);
  }
  return voice;
}

// Returns the references left. Only the last one takes the voice apart: unlisted and its magic
// cleared under the lock, then its data freed, then the record returned to the pool.
uint32_t VoiceRelease(Voice* voice) {
  if (voice->references > 1) return --voice->references;
  VoiceLockEnter();
  for (uint32_t i = 0; i < gVoiceList.count; i++) {
    if (gVoiceList.voices[i] == voice) {
      // The last entry fills the hole, which keeps the list packed; when the voice is itself the
      // last, the next line clears its slot.
      gVoiceList.voices[i] = gVoiceList.voices[--gVoiceList.count];
      gVoiceList.voices[gVoiceList.count] = nullptr;
      break;
    }
  }
  StoreRelaxed(voice->magic, 0u);
  voice->references = 0;
  VoiceLockLeave();
  // The voice left the list under the lock, so no mixing call can still be reading this data. The
  // size is needed here and so is cleared only afterwards.
  if (voice->ownsData) PageFree(voice->data, voice->dataSize);
  voice->data = nullptr;
  voice->dataSize = 0;
  voice->ownsData = 0;
  // From here the pool may hand the record out again, so nothing may touch it after this call.
  ReturnPoolVoice(voice);
  return 0;
}

// Points the voice at the caller's memory, which it does not own and will not free; that memory
// must last until it is replaced or the voice is released.
void VoiceSetBufferData(Voice* voice, void* data, uint32_t bytes) {
  VoiceLockEnter();
  // The old block and its size are noted before the fields are overwritten, as PageFree needs
  // both.
  uint8_t* owned = voice->ownsData ? voice->data : nullptr;
  uint32_t ownedSize = voice->dataSize;
  voice->data = (uint8_t*)data;
  voice->dataSize = bytes;
  voice->ownsData = 0;
  StoreRelaxed(voice->decodedBlock, -1);
  // A position beyond the new data goes back to the start. With no data there are 0 frames, so it
  // is always reset.
  if (voice->position >= (double)VoiceFrames(voice)) voice->position = 0;
  if (data == nullptr || bytes == 0) StoreRelaxed(voice->playing, 0u);
  VoiceLockLeave();
  // Freed once the mixer can no longer be reading it.
  if (owned != nullptr) PageFree(owned, ownedSize);
}

// Tells each listed voice whose data overlaps the written range what kind of sound it now holds.
// VoiceStopFromGame later relies on that class.
void VoicesMarkRefill(const void* address, uint32_t bytes, uint8_t soundClass) {
  uintptr_t start = (uintptr_t)address, end = start + bytes;
  VoiceLockEnter();
  for (uint32_t i = 0; i < gVoiceList.count; i++) {
    Voice* voice = gVoiceList.voices[i];
    if (voice->data == nullptr) continue;
    uintptr_t dataStart = (uintptr_t)voice->data, dataEnd = dataStart + voice->dataSize;
    // Both ranges exclude their end, so ranges that merely touch do not match. The extent is where
    // the fill ends within the data, not how much was written: data at 0x1000 of 0x800 bytes,
    // filled from 0x1400 to 0x2400, gives 0x800.
    if (start < dataEnd && dataStart < end) {
      voice->soundClass = soundClass;
      voice->filledExtent = (uint32_t)((end < dataEnd ? end : dataEnd) - dataStart);
    }
  }
  VoiceLockLeave();
}

uint8_t* VoiceLock(Voice* voice, uint32_t offset, uint32_t bytes, uint32_t* count, int whole) {
  *count = 0;
  if (voice->data == nullptr) {
    // A voice whose allocation failed at creation still has its size and tries for that again; one
    // without a size gets 65536 bytes.
    uint32_t size = voice->dataSize != 0 ? voice->dataSize : kLockHostBytes;
    uint8_t* data = (uint8_t*)PageAlloc(size);
    if (data == nullptr) {
      WarnNoData(size);
      return nullptr;
    }
    // Published under the lock: the mixer reads data and size together.
    VoiceLockEnter();
    voice->data = data;
    voice->dataSize = size;
    voice->ownsData = 1;
    VoiceLockLeave();
  }
  StoreRelaxed(voice->decodedBlock, -1);
  uint32_t size = voice->dataSize;
  if (whole) {
    offset = 0;
    bytes = size;
  }
  // An offset at or past the end starts over at 0. With 1000 bytes, a lock of 300 at 900 gets 100
  // here, and VoiceLockSecondPart gives the other 200 from the start.
  if (offset >= size) offset = 0;
  *count = bytes < size - offset ? bytes : size - offset;
  return voice->data + offset;
}

uint8_t* VoiceLockSecondPart(const Voice* voice, uint32_t count, uint32_t bytes, int whole, uint32_t* bytes2) {
  uint32_t size = voice->dataSize;
  uint32_t wanted = whole ? size : bytes;
  *bytes2 = 0;
  // count must be what VoiceLock returned for the same request. A whole lock already got
  // everything, so it has no second part.
  if (count >= wanted) return nullptr;
  *bytes2 = wanted - count < size ? wanted - count : size;
  return voice->data;
}

// Forgotten again, since the mixer may have decoded a block between Lock and Unlock, before the
// new bytes were all there.
void VoiceUnlock(Voice* voice) { StoreRelaxed(voice->decodedBlock, -1); }

static bool DeferredStopPending(const Voice* voice) { return voice->stopDeadline != 0 || voice->playOut != 0; }

// Under the lock.
static void TakeDeferredPosition(Voice* voice) {
  if (!voice->deferredPositionPending) return;
  voice->position = (double)VoiceFrameOfByte(voice, voice->deferredPosition);
  StoreRelaxed(voice->decodedBlock, -1);
  voice->deferredPositionPending = 0;
}

// Playing cancels a deferred stop. A position that waited for that stop is taken now, unless the
// voice starts from the beginning anyway.
void VoicePlay(Voice* voice, int looping, int fromStart) {
  VoiceLockEnter();
  if (fromStart) {
    voice->position = 0;
  } else if (DeferredStopPending(voice) && voice->deferredPositionPending) {
    voice->position = (double)VoiceFrameOfByte(voice, voice->deferredPosition);
  }
  voice->stopDeadline = 0;
  voice->playOut = 0;
  voice->deferredPositionPending = 0;
  voice->deferredPosition = 0;
  StoreRelaxed(voice->looping, (uint32_t)(looping != 0));
  // A voice without data does not start, and VoiceGetStatus then reports 0.
  StoreRelaxed(voice->playing, (uint32_t)(voice->data != nullptr));
  StoreRelaxed(voice->decodedBlock, -1);
  VoiceLockLeave();
}

void VoiceStop(Voice* voice) {
  VoiceLockEnter();
  voice->stopDeadline = 0;
  voice->playOut = 0;
  StoreRelaxed(voice->playing, 0u);
  // The stop that a waiting position was held back for has now come, so the position takes effect
  // here.
  TakeDeferredPosition(voice);
  VoiceLockLeave();
}

void VoiceStopFromGame(Voice* voice, uint32_t returnAddress) {
  if (returnAddress == kDialogueStopReturnAddress && AudioGameState() == kGameStateRacing) {
    VoiceLockEnter();
    // Only a dialogue voice that is still playing is deferred; it stays marked as playing until
    // the stop is carried out. A second such stop in the meantime sets the deadline anew.
    bool defer = voice->soundClass == kSoundDialogue && voice->playing;
    // The deadline is 64 bits the mixer reads under the lock.
    if (defer) voice->stopDeadline = HostClockNow() + kDialogueStopDelay;
    VoiceLockLeave();
    if (defer) return;
  }
  // Reached with the lock free, as it must be, because VoiceStop takes it itself.
  VoiceStop(voice);
}

uint32_t VoiceGetStatus(Voice* voice) {
  if (!LoadRelaxed(voice->playing)) return 0;
  return kVoiceStatusPlaying | (LoadRelaxed(voice->looping) ? (uint32_t)kVoiceStatusLooping : 0u);
}

void VoiceGetPositions(Voice* voice, uint32_t* play, uint32_t* write) {
  VoiceLockEnter();
  uint32_t frame = (uint32_t)voice->position;
  uint32_t playByte = VoiceByteOfFrame(voice, frame);
  uint32_t writeByte = 0;
  uint32_t frames = VoiceFrames(voice);
  // At least one frame means dataSize is not 0, so the remainder below cannot divide by zero.
  if (voice->data != nullptr && voice->blockAlign != 0 && frames != 0) {
    uint64_t unit, lead;
    if (voice->adpcm) {
      unit = frame / kAdpcmSamplesPerBlock;
      lead = voice->rate / 3200 + 1;
    } else {
      unit = frame;
      // At 48000 Hz the write position leads by 48000 / 50 + 64 = 1024 frames, or 4096 bytes in
      // 16-bit stereo. From frame 0 of a 4000-byte buffer that wraps to byte 96. The product is 64
      // bits wide so that it cannot overflow before the wrap.
      lead = voice->rate / 50 + 64;
    }
    writeByte = (uint32_t)(((uint64_t)voice->blockAlign * (unit + lead)) % voice->dataSize);
  }
  VoiceLockLeave();
  if (play != nullptr) *play = playByte;
  if (write != nullptr) *write = writeByte;
}

void VoiceSetPosition(Voice* voice, uint32_t bytePosition) {
  VoiceLockEnter();
  voice->position = (double)VoiceFrameOfByte(voice, bytePosition);
  StoreRelaxed(voice->decodedBlock, -1);
  VoiceLockLeave();
}

void VoiceSetPositionFromGame(Voice* voice, uint32_t bytePosition) {
  // Decided under the lock: the mixer ends deferred stops and takes the waiting position there.
  VoiceLockEnter();
  // While a stopped line plays on, moving it at once would make it jump, so the byte position
  // waits. A later call replaces it.
  if (DeferredStopPending(voice)) {
    voice->deferredPosition = bytePosition;
    voice->deferredPositionPending = 1;
  } else {
    voice->position = (double)VoiceFrameOfByte(voice, bytePosition);
    StoreRelaxed(voice->decodedBlock, -1);
  }
  VoiceLockLeave();
}

void VoiceSetFrequency(Voice* voice, uint32_t hertz) { StoreRelaxed(voice->frequencyOverride, hertz); }

void VoiceSetVolume(Voice* voice, int32_t millibels) { StoreRelaxed(voice->volume, millibels); }

void VoiceSetMixBins(Voice* voice, uint32_t mask, const int32_t* volumes) {
  VoiceLockEnter();
  voice->mixBinMask = mask;
  uint32_t next = 0;
  for (uint32_t bin = 0; bin < 32; bin++) {
    // volumes is packed, one entry for each set bit from the lowest up: mask 5 with -100 and -200
    // sets bin 0 to -100 and bin 2 to -200. Bins outside the mask keep their old value.
    if (mask & (1u << bin)) voice->binVolumes[bin] = volumes != nullptr ? volumes[next++] : 0;
  }
  voice->binVolumesGiven = volumes != nullptr;
  VoiceLockLeave();
}

void VoiceSet3D(Voice* voice, uint32_t parameter, const float* values) {
  switch (parameter) {
    case kVoiceSetPosition:
      for (int i = 0; i < 3; i++) StoreRelaxed(voice->position3D[i], values[i]);
      StoreRelaxed(voice->position3DSet, 1u);
      break;
    // Both distances are kept above zero: a minimum of 0 or less becomes 0.001, such a maximum
    // 1e9.
    case kVoiceSetMinDistance: StoreRelaxed(voice->minimumDistance, values[0] > 0 ? values[0] : 0.001f); break;
    case kVoiceSetMaxDistance: StoreRelaxed(voice->maximumDistance, values[0] > 0 ? values[0] : 1e9f); break;
    default: break;
  }
}

void ListenerSet(uint32_t parameter, const float* values) {
  switch (parameter) {
    case kListenerSetPosition:
      for (int i = 0; i < 3; i++) StoreRelaxed(gListener.position[i], values[i]);
      break;
    case kListenerSetOrientation:
      for (int i = 0; i < 3; i++) StoreRelaxed(gListener.front[i], values[i]);
      // Orientation takes six floats, the front vector and then the top one.
      for (int i = 0; i < 3; i++) StoreRelaxed(gListener.top[i], values[3 + i]);
      break;
    case kListenerSetRolloff: StoreRelaxed(gListener.rolloff, values[0]); break;
    default: break;
  }
}

void ResetVoicesForTest() {
  VoiceLockEnter();
  while (gVoiceList.count > 0) {
    Voice* voice = gVoiceList.voices[0];
    VoiceLockLeave();
    // Set to 1 so that one release is enough however many references are held. The lock is left
    // around the call because VoiceRelease takes it, and entry 0 is read anew each time since the
    // list has shifted.
    voice->references = 1;
    VoiceRelease(voice);
    VoiceLockEnter();
  }
  VoiceLockLeave();
  gListener = kListenerStart;
}
