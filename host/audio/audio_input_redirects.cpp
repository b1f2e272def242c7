#include "audio_input_redirects.h"

#include <stdint.h>

#include "input/pad_pipeline.h"
#include "kernel/image/guest_patching.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"

struct RedirectRow {
  uint32_t guestAddress;     // the library function in the game's image
  const void* hostFunction;  // same convention and stack bytes
};

#define ROW(address, function) \
  { address, (const void*)&function }
static const RedirectRow kAudioInputRows[] = {
    // rows 0-34: the sound entry points
    ROW(0x1b0f7c, XInitDevices),           // 35, 8 bytes
    ROW(0x1b0f81, XGetDevices),            // 36, 4
    ROW(0x1b0fa3, XGetDeviceChanges),      // 37, 12
    ROW(0x1b1463, XMountMU),               // 38, 12
    ROW(0x1b1572, XUnmountMU),             // 39, 8
    ROW(0x97ec9, XMUNameFromDriveLetter),  // 40, 12: the game's own function of that role
    ROW(0x1b6837, XInputOpen),             // 41, 16
    ROW(0x1b68ac, XInputClose),            // 42, 4
    ROW(0x1b68b8, XpadGetState),           // 43, 8: the game's XInputGetState
    ROW(0x1b6929, XpadSetState),           // 44, 8: the game's XInputSetState
};
#undef ROW

enum : uint32_t { kSkipLogosByte = 0x1f5488 };

void InstallAudioInputRedirects() {
  if (gHostSettings.logos != kLogosOriginal) *(volatile uint8_t*)(uintptr_t)kSkipLogosByte = 1;
  TakePressTimeBase(HostClockNow());
  TakePressOptions();
  for (const RedirectRow& row : kAudioInputRows) WriteJump(row.guestAddress, (uint32_t)(uintptr_t)row.hostFunction);
  LogMessage(kLogInfo,
             "audio/input: %u entry points replaced",
             (uint32_t)(sizeof(kAudioInputRows) / sizeof(kAudioInputRows[0])));
}
