// The game's DirectSound functions as the host provides them: Xbox library stdcall, each removing its
// own arguments. Every buffer method refuses a pointer that is no live voice: it does nothing and
// answers 0 (Lock: 0x80004005).
#pragma once

#include <stdint.h>

#include "runtime/platform.h"

// The general COM failure code, E_FAIL. Its top bit is set, so it is negative as a signed result
// and fails the usual sign test.
enum : uint32_t { kDSoundFailure = 0x80004005 };

// The two fixed objects the game gets and only hands back.
extern uint32_t gDirectSoundObject[4];
// A separate object from the one above: DSoundGetHostObject gives out this one, DirectSoundCreate
// the other.
extern uint32_t gDirectSoundHostObject[4];

// May be called repeatedly: later calls give the same object and do not start the audio again. The
// device and outer arguments are ignored.
uint32_t KW_STDCALL DirectSoundCreate(void* device, void** out, void* outer);
void KW_STDCALL DSoundNoOp();
uint32_t KW_STDCALL DSoundReturnOne(uint32_t a);
uint32_t KW_STDCALL DSoundReturnTwo(uint32_t a);
// Only out matters; the four values before it are ignored, and a null out is accepted.
uint32_t KW_STDCALL DSoundGetHostObject(uint32_t a, uint32_t b, uint32_t c, uint32_t d, void** out);
uint32_t KW_STDCALL DSoundSetListenerFactor(void* object, float value, uint32_t apply);
uint32_t KW_STDCALL DSoundReturnZeroOneArg(uint32_t a);
uint32_t KW_STDCALL DSoundReturnZeroTwoArgs(uint32_t a, uint32_t b);
uint32_t KW_STDCALL DSoundReturnZeroThreeArgs(uint32_t a, uint32_t b, uint32_t c);
uint32_t KW_STDCALL DSoundReturnZeroFourArgs(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t KW_STDCALL DSoundReturnZeroFiveArgs(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
uint32_t KW_STDCALL IDirectSound_SetRolloffFactor(void* object, float rolloff, uint32_t apply);
// Front and top are passed as separate floats, so with the object and apply the call takes 32
// bytes of arguments.
uint32_t KW_STDCALL IDirectSound_SetOrientation(void* object, float frontX, float frontY, float frontZ, float topX,
                                                float topY, float topZ, uint32_t apply);
uint32_t KW_STDCALL IDirectSound_SetPosition(void* object, float x, float y, float z, uint32_t apply);
// A null out is accepted, but the voice is created all the same.
uint32_t KW_STDCALL IDirectSound_CreateSoundBuffer(void* object, const void* description, void** out, void* outer);
// Returns what VoiceRelease reports, unlike the setters, which answer 0 whatever happens.
uint32_t KW_STDCALL IDirectSoundBuffer_Release(void* buffer);
uint32_t KW_STDCALL IDirectSoundBuffer_SetVolume(void* buffer, int32_t millibels);
// The volumes pointer goes on to the voice code unchecked; a null one makes the call the same as
// IDirectSoundBuffer_SetMixBins.
uint32_t KW_STDCALL IDirectSoundBuffer_SetMixBinVolumes(void* buffer, uint32_t mask, const int32_t* volumes);
uint32_t KW_STDCALL IDirectSoundBuffer_SetMixBins(void* buffer, uint32_t mask);
uint32_t KW_STDCALL IDirectSoundBuffer_SetMaxDistance(void* buffer, float distance, uint32_t apply);
uint32_t KW_STDCALL IDirectSoundBuffer_SetMinDistance(void* buffer, float distance, uint32_t apply);
uint32_t KW_STDCALL IDirectSoundBuffer_SetPosition(void* buffer, float x, float y, float z, uint32_t apply);
// A null status is accepted and nothing is written.
uint32_t KW_STDCALL IDirectSoundBuffer_GetStatus(void* buffer, uint32_t* status);
uint32_t KW_STDCALL IDirectSoundBuffer_GetCurrentPosition(void* buffer, uint32_t* play, uint32_t* write);
uint32_t KW_STDCALL IDirectSoundBuffer_SetCurrentPosition(void* buffer, uint32_t bytePosition);
uint32_t KW_STDCALL IDirectSoundBuffer_SetFrequency(void* buffer, uint32_t hertz);
// Only bits 0 and 1 of flags are used; the two reserved values are ignored.
uint32_t KW_STDCALL IDirectSoundBuffer_Play(void* buffer, uint32_t reserved1, uint32_t reserved2, uint32_t flags);
// The implementation also passes on the address it was called from, so a call from host code would
// give the voice code a host address instead of one in the game.
uint32_t KW_STDCALL IDirectSoundBuffer_Stop(void* buffer);
uint32_t KW_STDCALL IDirectSoundBuffer_SetBufferData(void* buffer, void* data, uint32_t bytes);
// Each of the four outputs may be null. A caller that leaves out part2 or bytes2 gets only the
// first part, so it should compare *bytes1 with the size it asked for.
uint32_t KW_STDCALL IDirectSoundBuffer_Lock(void* buffer, uint32_t offset, uint32_t bytes, void** part1,
                                            uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags);
uint32_t KW_STDCALL IDirectSoundBuffer_Unlock(void* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
