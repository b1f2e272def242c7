// The game window's rules that need no system service: the window's size, where the picture goes
// in it, where the cursor lies in the menus' 640 x 480 space, the steps of the function keys, the
// keys of text entry and the power line.
#pragma once

#include <stdint.h>

inline constexpr float kAspectFourByThree = 1.3333334f;
inline constexpr float kAspectWidescreen = 1.7777778f;
// Ratios at or below this count as 4:3.
inline constexpr float kAspectWideAbove = 1.34f;

struct WindowSize {
  int32_t width;
  int32_t height;
};

// The picture's aspect for the window: the setting when it is wide, the monitor's own ratio when the
// setting is auto (negative) and the monitor is wide, else 4:3.
float WindowPictureAspect(float aspectSetting, int32_t monitorWidth, int32_t monitorHeight);

// round(aspect x 480) x 480 times the largest whole k (at least 1) that fits within 90 % of the
// work area in both directions.
WindowSize WindowClientSize(float aspect, int32_t workWidth, int32_t workHeight);

// Where PaintFrame puts the picture: the largest 4:3 rectangle, centred, in whole pixels.
struct PaintLayout {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  uint32_t sideBars;  // the room left and right is worth filling
  uint32_t topBars;   // the room above and below is worth filling
};
PaintLayout FitFourByThree(int32_t clientWidth, int32_t clientHeight);

// A whole-number stretch keeps its pixels sharp; any other is smoothed.
uint32_t PaintSmoothed(int32_t destinationWidth, int32_t pictureWidth);

struct MenuPoint {
  float x;
  float y;
  uint32_t inside;  // within 0 <= x < 640, 0 <= y < 480
};
// The cursor in the menus' 640 x 480 space: the 4:3 rectangle centred in the largest rectangle of the
// picture's aspect centred in the client area.
MenuPoint MenuSpacePoint(int32_t cursorX, int32_t cursorY, int32_t clientWidth, int32_t clientHeight,
                         float pictureAspect);

enum : uint32_t { kFrameRateLimitHighest = 480 };
// F3: 120 from below 120; then the display's rate (at most 480) when that is higher still; else 60.
uint32_t NextFrameRateLimit(uint32_t limit, uint32_t refreshRate);

// F4: a wide aspect is saved and replaced by 4:3 (0); otherwise the saved one comes back. Returns 1
// when the result is widescreen.
uint32_t SwitchAspect(float* aspect, float* saved);

// Virtual-key codes the window cares about.
enum : uint32_t {
  kKeyBackspace = 0x08,
  kKeyEnter = 0x0D,
  kKeySpace = 0x20,
  kKeyF2 = 0x71,
  kKeyF3 = 0x72,
  kKeyF4 = 0x73,
  kKeyF10 = 0x79,
  kKeyF11 = 0x7A,
  kKeyF12 = 0x7B,
};
// A-Z, 0-9, Backspace, Enter and Space go to the key queue while text is typed.
uint32_t IsTextEntryKey(uint32_t virtualKey);
// Of those, only Backspace is queued again while it is held.
uint32_t TextEntryKeyRepeats(uint32_t virtualKey);
uint32_t IsHostFunctionKey(uint32_t virtualKey);

// What the system says of the power supply.
struct PowerReading {
  uint8_t lineStatus;      // 0 on battery, 1 plugged in, 255 unknown
  uint8_t batteryFlag;     // 128: no battery, 255: unknown
  uint8_t batteryPercent;  // 255 unknown
  uint8_t statusFlag;      // bit 0: battery saver on
};
// The part of a reading whose change is worth a line: plugged in, battery saver, unknown.
uint32_t PowerStateKey(const PowerReading& reading);
uint32_t FormatPowerLine(char* buffer, uint32_t size, const PowerReading& reading);
