/*
 * Works out sizes, positions and key rules from the arguments alone, with no state kept between
 * calls. WindowPictureAspect yields the kind of ratio that WindowClientSize and MenuSpacePoint
 * take. PowerStateKey and FormatPowerLine share one test for an unknown supply, so key and text
 * agree.
 */
#include "window_rules.h"

#include "string_routines.h"

float WindowPictureAspect(float aspectSetting, int32_t monitorWidth, int32_t monitorHeight) {
  if (aspectSetting > kAspectWideAbove) return aspectSetting;
  // Only a negative setting asks the monitor; 0 means 4:3 even on a wide one.
  if (aspectSetting < 0.0f && monitorWidth > 0 && monitorHeight > 0) {
    float ratio = (float)monitorWidth / (float)monitorHeight;
    if (ratio > kAspectWideAbove) return ratio;
  }
  return kAspectFourByThree;
}

WindowSize WindowClientSize(float aspect, int32_t workWidth, int32_t workHeight) {
  // The aspect may come from the settings file: keep the width within what a display can show.
  float scaled = aspect * 480.0f + 0.5f;
  // Limited before the cast, because converting a float outside the integer's range is undefined.
  // NaN fails both comparisons and gives 1.
  int32_t baseWidth = scaled >= 16384.0f ? 16384 : scaled >= 1.0f ? (int32_t)scaled : 1;
  // Compared in tenths so that 90 % is exact.
  int64_t k = 1;
  while (10 * (k + 1) * baseWidth <= 9 * (int64_t)workWidth && 10 * (k + 1) * 480 <= 9 * (int64_t)workHeight) k++;
  // For 16:9 the base is 853 x 480. A work area of 2560 x 1400 allows 2304 x 1260, so k stops at 2
  // and the result is 1706 x 960.
  return {(int32_t)(k * baseWidth), (int32_t)(k * 480)};
}

PaintLayout FitFourByThree(int32_t clientWidth, int32_t clientHeight) {
  PaintLayout layout{};
  // Client sizes are far below the range where these products overflow.
  if (clientWidth < 0 || clientWidth > 0x100000) clientWidth = 0;
  if (clientHeight < 0 || clientHeight > 0x100000) clientHeight = 0;
  // Full width is tried first: 1920 x 1080 would need 1440 rows, so the height decides and gives
  // 1440 x 1080 at x 240.
  layout.width = clientWidth;
  layout.height = clientWidth * 3 / 4;
  if (clientHeight < layout.height) {
    layout.height = clientHeight;
    layout.width = clientHeight * 4 / 3;
  }
  layout.x = (clientWidth - layout.width) / 2;
  layout.y = (clientHeight - layout.height) / 2;
  // Rounding can leave a single spare pixel, as with 1000 x 751; that is not counted as a bar.
  layout.sideBars = clientWidth - layout.width > 1;
  layout.topBars = clientHeight - layout.height > 1;
  return layout;
}

uint32_t PaintSmoothed(int32_t destinationWidth, int32_t pictureWidth) {
  if (pictureWidth <= 0) return 0;
  // A destination narrower than the picture leaves a remainder as well, so shrinking is smoothed
  // too.
  return destinationWidth % pictureWidth != 0;
}

MenuPoint MenuSpacePoint(int32_t cursorX, int32_t cursorY, int32_t clientWidth, int32_t clientHeight,
                         float pictureAspect) {
  MenuPoint point{-1.0f, -1.0f, 0};
  // A cursor that has not moved yet is -1 and ends here. The negated comparison also turns away a
  // NaN aspect.
  if (cursorX < 0 || clientWidth < 1 || clientHeight < 1 || !(pictureAspect > 0.0f)) return point;
  float width = (float)clientWidth;
  float height = (float)clientHeight;
  float pictureWidth = width;
  float pictureHeight = width / pictureAspect;
  if (pictureHeight > height) {
    pictureHeight = height;
    pictureWidth = height * pictureAspect;
  }
  float menuWidth = pictureWidth;
  float menuHeight = pictureWidth * 0.75f;
  if (menuHeight > pictureHeight) {
    menuHeight = pictureHeight;
    menuWidth = pictureHeight * kAspectFourByThree;
  }
  float left = (width - menuWidth) * 0.5f;
  float top = (height - menuHeight) * 0.5f;
  // In a 1920 x 1080 client at 16:9 the menu area is 1440 wide from x 240: cursor 960 gives 320,
  // cursor 100 about -62, which is outside.
  point.x = ((float)cursorX - left) / menuWidth * 640.0f;
  point.y = ((float)cursorY - top) / menuHeight * 480.0f;
  point.inside = point.x >= 0.0f && point.x < 640.0f && point.y >= 0.0f && point.y < 480.0f;
  return point;
}

// On a 144 Hz display repeated calls go 60, 120, 144, 60; on a 60 Hz one, 60, 120, 60.
uint32_t NextFrameRateLimit(uint32_t limit, uint32_t refreshRate) {
  if (limit < 120) return 120;
  uint32_t rate = refreshRate > kFrameRateLimitHighest ? kFrameRateLimitHighest : refreshRate;
  if (rate > 120 && rate > limit) return rate;
  return 60;
}

uint32_t SwitchAspect(float* aspect, float* saved) {
  if (*aspect > 0.0f) {
    *saved = *aspect;
    *aspect = 0.0f;
    return 0;
  }
  *aspect = *saved;
  return 1;
}

uint32_t IsTextEntryKey(uint32_t virtualKey) {
  // Virtual-key codes of letters and digits equal their ASCII capitals and digits, so character
  // ranges work.
  return (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9') ||
         virtualKey == kKeyBackspace || virtualKey == kKeyEnter || virtualKey == kKeySpace;
}

uint32_t TextEntryKeyRepeats(uint32_t virtualKey) { return virtualKey == kKeyBackspace; }

uint32_t IsHostFunctionKey(uint32_t virtualKey) { return virtualKey >= kKeyF2 && virtualKey <= kKeyF12; }

static uint32_t PowerUnknown(const PowerReading& reading) {
  // The "unknown" flag 255 contains bit 128, so one mask covers it and "no battery".
  return reading.lineStatus == 255 || (reading.batteryFlag & 128) != 0;
}

uint32_t PowerStateKey(const PowerReading& reading) {
  if (PowerUnknown(reading)) return 0x100;
  // Gives 0 to 3, so it cannot collide with 0x100. The percentage is left out, so a draining
  // battery does not change the key.
  return (reading.lineStatus == 1 ? 1u : 0u) | ((reading.statusFlag & 1) ? 2u : 0u);
}

uint32_t FormatPowerLine(char* buffer, uint32_t size, const PowerReading& reading) {
  if (PowerUnknown(reading)) return StrFormat(buffer, size, "power: no battery information (desktop PC)");
  return StrFormat(buffer,
                   size,
                   "power: %s, battery %u%%%s",
                   reading.lineStatus == 1 ? "plugged in" : "on battery",
                   reading.batteryPercent == 255 ? 0u : (uint32_t)reading.batteryPercent,
                   (reading.statusFlag & 1) ? ", battery saver on" : "");
}
