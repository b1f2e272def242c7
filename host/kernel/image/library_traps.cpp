/*
 * Puts a jump at the start of each listed library function, leading to a small thunk of its own.
 * The thunk pushes its row's index and calls UnreplacedLibraryCall, which looks the row up again
 * to decide between a fatal error and a one-time warning. The row index therefore ties together
 * the table, the thunk's place in the page and the flag in gTrapCalled. After a warning, the thunk
 * itself clears eax and removes the function's arguments.
 */
#include "library_traps.h"

#include <atomic>

#include "guest_code.h"
#include "guest_patching.h"
#include "runtime/log.h"
#include "runtime/platform.h"

// Direct3D rows must stay first, because the handler tells them by index alone. In the other rows
// stackBytes must match what the real function removes: 20 becomes ret 20, and a wrong number
// would leave the game's stack pointer off after the call. A 0 becomes a plain ret. The jump
// covers five bytes, so entries must lie at least that far apart; the closest two, 0x18174E and
// 0x181762, are 20 bytes apart.
static constexpr TrapRow kTrapRows[] = {
    {0x1592B0, "D3D CDevice_FreeFrameBuffers", -1},
    {0x1593D0, "D3D CDevice_InitializeFrameBuffers", -1},
    {0x15A0D0, "D3D D3D_UpdateProjectionViewportTransform", -1},
    {0x15AD00, "D3D D3D_CommonSetDebugRegisters", -1},
    {0x15DE70, "D3D CDevice_KickOff", -1},
    {0x15E100, "D3D D3D_MakeRequestedSpace_4", -1},
    {0x15E2C0, "D3D D3DDevice_MakeSpace", -1},
    {0x15E310, "D3D D3D_KickOffAndWaitForIdle", -1},
    {0x15E4C0, "D3D D3D_CreateStandAloneSurface", -1},
    {0x15E9A0, "D3D Get2DSurfaceDesc", -1},
    {0x15ED00, "D3D Lock2DSurface", -1},
    {0x15EDA0, "D3D Lock3DSurface", -1},
    {0x15F040, "D3D CMiniport_GetDisplayCapabilities", -1},
    {0x15F66C, "D3D CMiniport_CreateCtxDmaObject", -1},
    {0x15F836, "D3D CMiniport_InitHardware", -1},
    {0x161220, "D3D D3D_CreateTexture", -1},
    {0x161470, "D3D D3D_LazySetPointParams", -1},
    {0x162850, "D3D CDevice_SetStateVB", -1},
    {0x1629F0, "D3D CDevice_SetStateUP", -1},
    {0x17B262, "DSOUND DirectSoundEnterCriticalSection", 0},
    {0x17B331, "DSOUND DSound_CRefCount_AddRef", 4},
    {0x17B356, "DSOUND DSound_CRefCount_Release", 4},
    {0x17B3AB, "DSOUND CDirectSound_DownloadEffectsImage", 20},
    {0x17B3EF, "DSOUND CDirectSound_SetDistanceFactor", 12},
    {0x17B42E, "DSOUND CDirectSound_SetDopplerFactor", 12},
    {0x17B46D, "DSOUND CDirectSound_SetRolloffFactor", 12},
    {0x17B4AC, "DSOUND CDirectSound_SetOrientation", 32},
    {0x17B514, "DSOUND CDirectSound_SetPosition", 20},
    {0x17B566, "DSOUND CDirectSound_SetVelocity", 20},
    {0x17B5B8, "DSOUND CDirectSound_CommitDeferredSettings", 4},
    {0x17B5E3, "DSOUND CDirectSound_DoWork", 4},
    {0x17B635, "DSOUND CDirectSoundVoice_SetPitch", 8},
    {0x17B66C, "DSOUND CDirectSoundVoice_SetVolume", 8},
    {0x17B6A6, "DSOUND CDirectSoundVoice_SetHeadroom", 8},
    {0x17B6E5, "DSOUND CDirectSoundVoice_SetMixBinVolumes", 12},
    {0x17B759, "DSOUND CDirectSoundVoice_SetConeAngles", 16},
    {0x17B798, "DSOUND CDirectSoundVoice_SetConeOrientation", 20},
    {0x17B7EA, "DSOUND CDirectSoundVoice_SetConeOutsideVolume", 12},
    {0x17B825, "DSOUND CDirectSoundVoice_SetMaxDistance", 12},
    {0x17B864, "DSOUND CDirectSoundVoice_SetMinDistance", 12},
    {0x17B8A3, "DSOUND CDirectSoundVoice_SetPosition", 20},
    {0x17B8F5, "DSOUND CDirectSoundVoice_SetVelocity", 20},
    {0x17B947, "DSOUND CDirectSoundVoice_SetI3DL2Source", 12},
    {0x17B982, "DSOUND CDirectSoundBuffer_PlayEx", 16},
    {0x17B9BF, "DSOUND CDirectSoundBuffer_StopEx", 16},
    {0x17BA15, "DSOUND CDirectSoundBuffer_GetStatus", 8},
    {0x17BA46, "DSOUND CDirectSoundBuffer_GetCurrentPosition", 12},
    {0x17BA7B, "DSOUND CDirectSoundBuffer_Lock", 32},
    {0x17BB21, "DSOUND CDirectSoundBuffer_SetCurrentPosition", 8},
    {0x17BC80, "DSOUND CDirectSoundBuffer_SetConeOrientation", 20},
    {0x17BCA9, "DSOUND CDirectSoundBuffer_SetMaxDistance", 12},
    {0x17BCC1, "DSOUND CDirectSoundBuffer_SetMinDistance", 12},
    {0x17BCD9, "DSOUND CDirectSoundBuffer_SetPosition", 20},
    {0x17BD02, "DSOUND CDirectSoundBuffer_SetVelocity", 20},
    {0x17C0B5, "DSOUND DirectSoundDoWork", 0},
    {0x17C280, "DSOUND CDirectSoundVoice_SetFrequency", 8},
    {0x17C2C3, "DSOUND CDirectSoundVoice_SetMixBins", 8},
    {0x17C31B, "DSOUND CDirectSoundBufferSettings_SetBufferData", 8},
    {0x17C3DB, "DSOUND CDirectSoundBuffer_SetBufferData", 12},
    {0x17C450, "DSOUND CDirectSoundBuffer_Play", 16},
    {0x17C482, "DSOUND CDirectSoundBuffer_Stop", 4},
    {0x17C889, "DSOUND CDirectSound_CreateSoundBuffer", 16},
    {0x17D166, "DSOUND CMcpxAPU_Commit3dSettings", 4},
    {0x17D4CC, "DSOUND CMcpxAPU_SetMixBinHeadroom", 8},
    {0x17D835, "DSOUND CMcpxAPU_Set3dDistanceFactor", 8},
    {0x17D859, "DSOUND CMcpxAPU_Set3dDopplerFactor", 8},
    {0x17D87D, "DSOUND CMcpxAPU_Set3dRolloffFactor", 8},
    {0x17D8D9, "DSOUND CMcpxAPU_Set3dPosition", 8},
    {0x17D904, "DSOUND CMcpxAPU_Set3dVelocity", 8},
    {0x17D976, "DSOUND CMcpxAPU_ServiceDeferredCommandsLow", 0},
    {0x17F05C, "DSOUND CMcpxVoiceClient_SetFilter", 4},
    {0x17F842, "DSOUND CMcpxVoiceClient_SetMixBins", 0},
    {0x17F919, "DSOUND CMcpxVoiceClient_SetVolume", 0},
    {0x17F9FA, "DSOUND CMcpxVoiceClient_SetPitch", 0},
    {0x17FCC2, "DSOUND CMcpxVoiceClient_Commit3dSettings", 4},
    {0x17FF6C, "DSOUND CMcpxVoiceClient_Set3dConeOrientation", 8},
    {0x17FF94, "DSOUND CMcpxVoiceClient_Set3dConeOutsideVolume", 8},
    {0x17FFB5, "DSOUND CMcpxVoiceClient_Set3dMaxDistance", 8},
    {0x17FFD6, "DSOUND CMcpxVoiceClient_Set3dMinDistance", 8},
    {0x17FFF7, "DSOUND CMcpxVoiceClient_Set3dPosition", 8},
    {0x18001F, "DSOUND CMcpxVoiceClient_Set3dVelocity", 8},
    {0x180047, "DSOUND CMcpxVoiceClient_SetI3DL2Source", 8},
    {0x1800CD, "DSOUND CSensaura3d_GetFullHRTFFilterPair", 20},
    {0x180D9C, "DSOUND CMcpxBuffer_GetStatus", 4},
    {0x180DE7, "DSOUND CMcpxBuffer_GetCurrentPosition", 8},
    {0x181531, "DSOUND CMcpxBuffer_Stop", 8},
    {0x181595, "DSOUND CMcpxBuffer_SetCurrentPosition", 4},
    {0x18174E, "DSOUND CMcpxBuffer_SetBufferData", 0},
    {0x181762, "DSOUND CMcpxBuffer_Play", 12},
    {0x1B0330, "XPP MU_Init", 4},
    {0x1B0447, "XPP XInitDevices", 8},
    {0x1B054E, "XPP IUsbInit_GetMaxDeviceTypeCount", 4},
    {0x1B6F62, "XPP XID_fCloseDevice", 0},
};
constexpr uint32_t kTrapCount = sizeof(kTrapRows) / sizeof(kTrapRows[0]);
// Number of leading rows that stop the run. It has to change together with the table when a
// Direct3D row is added or removed.
constexpr uint32_t kDirect3dTrapCount = 19;
static_assert(kTrapCount == 93, "93 library functions are trapped");
// Tests both sides of the border: row 18 must hold -1 and row 19 must not. A count that is off by
// one in either direction fails to compile.
static_assert(kTrapRows[kDirect3dTrapCount - 1].stackBytes == -1 && kTrapRows[kDirect3dTrapCount].stackBytes >= 0,
              "the Direct3D rows come first");

// One flag per row, all starting at 0. They are atomic because game threads may reach the same
// thunk at the same moment.
static std::atomic<uint8_t> gTrapCalled[kTrapCount];

// Has to come before the redirects because both write their jump at the function's first bytes and
// the later one wins: a redirect then replaces the trap, while the other order would bury the
// redirect under it.
void TrapUnreplacedLibraryFunctions() {
  // 93 thunks of 32 bytes take 2976 bytes; a page has room for 128.
  static_assert(kTrapCount * kTrapThunkSize <= 4096, "the thunks fit one page");
  uint8_t* thunks = AllocateCodePage();
  if (thunks == nullptr) FatalError("out of memory for the library traps");
  uint32_t handler = (uint32_t)(uintptr_t)&UnreplacedLibraryCall;
  for (uint32_t i = 0; i < kTrapCount; i++) {
    // The thunk is encoded for the address it already occupies, since its call to the handler is
    // relative.
    uint32_t thunk = (uint32_t)(uintptr_t)(thunks + i * kTrapThunkSize);
    EncodeTrapThunk(thunks + i * kTrapThunkSize, thunk, i, kTrapRows[i].stackBytes, handler);
    // Written last for each row, so the function never leads to an unfinished thunk. The
    // function's first five bytes are lost; no copy is kept.
    WriteJump(kTrapRows[i].guestAddress, thunk);
  }
  LogMessage(kLogInfo, "trapped %u unreplaced XDK library functions", kTrapCount);
}

extern "C" void UnreplacedLibraryCall(uint32_t index) {
  if (index >= kTrapCount) return;
  const TrapRow& row = kTrapRows[index];
  if (index < kDirect3dTrapCount) {
    // Does not return, so the plain ret that a stackBytes of -1 produces in the thunk is never
    // reached.
    FatalError("game called XDK function that is not replaced yet: %s (%08x)", row.name, row.guestAddress);
  }
  // The exchange returns the old value, so of several threads arriving together exactly one sees 0
  // and logs. Later calls are silent, which keeps a function called every frame from flooding the
  // log.
  if (gTrapCalled[index].exchange(1) == 0) LogMessage(kLogWarning, "stubbed XDK call: %s (returns 0)", row.name);
}
