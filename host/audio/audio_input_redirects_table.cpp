// One row per replaced function, in the table's documented order.
#include "audio_input_redirects.h"
#include "dsound_entry_points.h"
#include "input/pad_pipeline.h"

// The cast lets functions of different signatures share one column. The last value is the size of
// the stdcall arguments, four bytes each: DirectSoundCreate takes three, so 12, and
// IDirectSound_SetOrientation takes eight, so 32.
#define ROW(address, function, bytes) \
  { address, (const void*)&function, bytes }

// One replacement may serve several addresses, as DSoundReturnZeroFiveArgs does for three, but
// only where the argument size agrees, since a stdcall function removes its own arguments and a
// wrong count would shift the caller's stack. The closest rows, such as 0x17b2de and 0x17b2e3, lie
// five bytes apart, the length of an x86 near jump, so a longer patch would run into the next
// entry.
const RedirectRow kAudioInputRedirects[] = {
    ROW(0x17ca81, DirectSoundCreate, 12),
    ROW(0x17b2f9, DSoundNoOp, 0),
    ROW(0x17b2c8, DSoundReturnOne, 4),
    ROW(0x17bd2b, DSoundGetHostObject, 20),
    ROW(0x17b2b2, DSoundReturnTwo, 4),
    ROW(0x17bd52, DSoundSetListenerFactor, 12),
    ROW(0x17bd76, DSoundReturnZeroThreeArgs, 12),
    ROW(0x17be19, IDirectSound_SetRolloffFactor, 12),
    ROW(0x17bd9a, IDirectSound_SetOrientation, 32),
    ROW(0x17bde4, IDirectSound_SetPosition, 20),
    ROW(0x17be3d, DSoundReturnZeroFiveArgs, 20),
    ROW(0x17be72, DSoundReturnZeroOneArg, 4),
    ROW(0x17c951, IDirectSound_CreateSoundBuffer, 16),
    ROW(0x17b2e3, IDirectSoundBuffer_Release, 4),
    ROW(0x17be8a, IDirectSoundBuffer_SetVolume, 8),
    ROW(0x17bea6, DSoundReturnZeroTwoArgs, 8),
    ROW(0x17bec2, IDirectSoundBuffer_SetMixBinVolumes, 12),
    ROW(0x17c5bf, IDirectSoundBuffer_SetMixBins, 8),
    ROW(0x17bee2, DSoundReturnZeroFourArgs, 16),
    ROW(0x17bf06, DSoundReturnZeroFiveArgs, 20),
    ROW(0x17bf3b, DSoundReturnZeroThreeArgs, 12),
    ROW(0x17bf5b, IDirectSoundBuffer_SetMaxDistance, 12),
    ROW(0x17bf7f, IDirectSoundBuffer_SetMinDistance, 12),
    ROW(0x17bfa3, IDirectSoundBuffer_SetPosition, 20),
    ROW(0x17bfd8, DSoundReturnZeroFiveArgs, 20),
    ROW(0x17c00d, IDirectSoundBuffer_GetStatus, 8),
    ROW(0x17c029, IDirectSoundBuffer_GetCurrentPosition, 12),
    ROW(0x17c049, IDirectSoundBuffer_SetCurrentPosition, 8),
    ROW(0x17c095, DSoundReturnZeroThreeArgs, 12),
    ROW(0x17c5a3, IDirectSoundBuffer_SetFrequency, 8),
    ROW(0x17c5db, IDirectSoundBuffer_Play, 16),
    ROW(0x17c5ff, IDirectSoundBuffer_Stop, 4),
    ROW(0x17c617, IDirectSoundBuffer_SetBufferData, 12),
    ROW(0x17c065, IDirectSoundBuffer_Lock, 32),
    ROW(0x17b2de, IDirectSoundBuffer_Unlock, 20),
    ROW(0x1b0f7c, XInitDevices, 8),
    ROW(0x1b0f81, XGetDevices, 4),
    ROW(0x1b0fa3, XGetDeviceChanges, 12),
    ROW(0x1b1463, XMountMU, 12),
    ROW(0x1b1572, XUnmountMU, 8),
    ROW(0x97ec9, XMUNameFromDriveLetter, 12),  // the game's own function of that role
    ROW(0x1b6837, XInputOpen, 16),
    ROW(0x1b68ac, XInputClose, 4),
    ROW(0x1b68b8, XpadGetState, 8),  // the game's XInputGetState
    ROW(0x1b6929, XpadSetState, 8),  // the game's XInputSetState
};

// Taken from the array itself, so a new row is installed and counted in the log without another
// edit. It has to stand in this file, where the array's length is known.
const uint32_t kAudioInputRedirectCount = sizeof(kAudioInputRedirects) / sizeof(kAudioInputRedirects[0]);
