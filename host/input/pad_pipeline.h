// The road of one pad read: ReadPadState (scripted presses and logo pulses on top of the controllers
// core), then XpadGetState takes out what the host uses itself (pause, screenshot, camera button,
// stick look), applies the controller layout, routes the pad and fills the game's XINPUT_STATE.
// Runs on the game thread that reads the pads; the camera-button counter is the one word other
// threads count down, so it is atomic.
#pragma once

#include <stdint.h>

#include <atomic>

#include "controllers.h"

enum : uint32_t { kPadHandleMagic = 0x58504144 };  // "XPAD"
enum : uint32_t { kDeviceNotConnected = 1167, kIoPending = 997, kNoSuchUnit = 15 };

// The game's handle of an opened port.
struct PadHandle {
  uint32_t magic;
  uint32_t port;
  uint32_t packetNumber;
  GamepadState last;
};
static_assert(sizeof(PadHandle) == 32);
static_assert(__builtin_offsetof(PadHandle, last) == 12);

// What the game receives.
#pragma pack(push, 2)
struct XINPUT_STATE {
  uint32_t packetNumber;
  uint16_t buttons;
  uint8_t analog[kAnalogCount];
  int16_t leftX, leftY, rightX, rightY;
};
#pragma pack(pop)
static_assert(sizeof(XINPUT_STATE) == 22);
static_assert(__builtin_offsetof(XINPUT_STATE, buttons) == 4);
static_assert(__builtin_offsetof(XINPUT_STATE, analog) == 6);
static_assert(__builtin_offsetof(XINPUT_STATE, leftX) == 14);
static_assert(__builtin_offsetof(XINPUT_STATE, rightY) == 20);

// ---- Scripted presses (--press) ----

enum : uint32_t { kPressesMax = 96 };
enum : uint8_t { kPressNoIndex = 0xFF };
enum : uint8_t { kBaseStart = 0, kBaseFirstRace = 1, kBaseMainMenu = 2, kPressBaseCount = 3 };

struct PressEntry {
  uint64_t startMs;
  uint64_t lengthMs;
  uint16_t buttons;
  uint8_t index;  // analog 0-7, right stick 8-11, kPressNoIndex none
  uint8_t port;
  uint8_t base;
};

struct PressName {
  const char* name;
  uint16_t buttons;
  uint8_t index;
};
extern const PressName kPressNames[20];

// ---- The pipeline's own memory ----

struct PadPipeline {
  PressEntry presses[kPressesMax];
  uint32_t pressCount;
  uint64_t startTime;                // HostClockNow when the input table went in
  uint64_t baseMs[kPressBaseCount];  // from the start time; 0 until taken (a value below 1 ms is 1)
  uint32_t mainMenuShown;            // the main menu flagged its first page
  uint32_t stateWord;                // the game's state, copied at each ReadPadState
  uint32_t loggedState;
  uint32_t stateLogged;
  uint32_t flyByEntries;  // entries into state 0x10, for the menus
  uint32_t headToHead;
  uint32_t gamepadMask;  // the masks last reported
  uint32_t gamepadMaskLogged;
  uint32_t unitMask;
  // Per port: the buttons and the camera inputs at the last read, for new presses.
  uint16_t lastButtons[kPortCount];
  uint32_t lastCamera[kPortCount];
  uint32_t layoutHash;          // of the last layout-test line; 0 is the neutral state's
  uint64_t timedStartDeadline;  // HostClockNow time, 0 none
  uint32_t timedStartPending;
  uint32_t flyBy;       // the fly-by is showing
  uint32_t pauseLatch;  // the fly-by's pause was asked for
  // Requests other Parts take: plain words their readers clear.
  uint32_t pauseRequest;
  int16_t lookX, lookY;
  uint32_t suppressA;  // the pause menu's input asks that A be held back
};
extern PadPipeline gPadPipeline;
extern std::atomic<uint32_t> gCameraButtonCount;

extern PadHandle gPadHandles[kPortCount];

// The save locations that stand for memory units; null until they land (no units then).
struct MemoryUnitLinks {
  uint32_t (*deviceMask)();
  int (*mount)(uint32_t port, uint32_t slot, char* letter);  // 1 with the drive letter
  void (*unmount)(uint32_t port, uint32_t slot);
  const char* (*name)(char letter);  // null when the letter has no save location
};
extern MemoryUnitLinks gMemoryUnitLinks;

void ResetPadPipeline();

// Stores one --press text: [1-4:]NAME@[r|m]SECONDS[+SECONDS]. 1 when stored.
uint32_t ParsePressOption(const char* text);
// Every --press of the command line; a refused one is logged.
void TakePressOptions();
// Keeps the presses' time base; the input table takes it as it goes in.
void TakePressTimeBase(uint64_t now);
// The main menu calls this at the first showing of its top page.
void NoteMainMenuShown();

uint32_t ReadPadState(uint32_t port, GamepadState* out);
// The frame pacing's logo skip: a pad on port 0 pressing A, X or START.
uint32_t SkipLogosPressed();

// The handle the game passed, when it is one of the four records and opened.
PadHandle* ValidPadHandle(uint32_t handle);
// Step 8: the game gets a neutral pad while a host page, the Profiles sign or the host keyboard takes
// the port's pad.
void RoutePad(uint32_t port, GamepadState* state);
// Steps 1-10 of a pad read for the game.
uint32_t PadGetState(uint32_t handle, XINPUT_STATE* out);
// Writes name as UTF-16, cut to chars - 1 and terminated; nothing at all for chars 0.
void WideUnitName(const char* name, uint16_t* out, uint32_t chars);

// ---- The replacements of the game's input library (rows 35-44 of the sound and input table) ----

uint32_t KW_STDCALL XInitDevices(uint32_t count, uint32_t types);
uint32_t KW_STDCALL XGetDevices(uint32_t type);
uint32_t KW_STDCALL XGetDeviceChanges(uint32_t type, uint32_t* insertions, uint32_t* removals);
uint32_t KW_STDCALL XMountMU(uint32_t port, uint32_t slot, char* driveLetter);
uint32_t KW_STDCALL XUnmountMU(uint32_t port, uint32_t slot);
uint32_t KW_STDCALL XMUNameFromDriveLetter(uint32_t letter, uint16_t* name, uint32_t chars);
uint32_t KW_STDCALL XInputOpen(uint32_t type, uint32_t port, uint32_t slot, uint32_t parameters);
void KW_STDCALL XInputClose(uint32_t handle);
uint32_t KW_STDCALL XpadGetState(uint32_t handle, XINPUT_STATE* state);
uint32_t KW_STDCALL XpadSetState(uint32_t handle, uint8_t* feedback);
