// A program built like Kerbwick.exe that opens the host's window with the settings of its folder and
// then does what a test asks, so the tests can drive the window with real input from outside and
// watch what the host would see:
//   window_probe TAG     the window's title is "The Quimbles Kerbwick (TAG)"
// Requests arrive as the file request.txt in the program folder, one line "N WORD [ARGUMENT]"; the
// probe deletes the file, answers with "probe: ..." lines in Kerbwick.log and ends with "probe: done N".
//   state          client and monitor sizes, fullscreen, whether the window is active, show_fps, the
//                  frame-rate limit, aspect, the screenshot request (taken), input kind
//   keys           pops every queued key            clicks    takes the click flags
//   wheel          takes the wheel steps            raw       takes the raw mouse motion
//   menu           MenuMousePosition                 text 1|0  text entry on or off
//   present        a 640 x 480 test picture through PresentSoftwareFrame
//   smear          fills the client area with magenta, as stale content the bars must cover
//   fullscreen 1|0 RequestFullscreen                 power     LogPowerStatus twice
//   hold MS        the touch pad holds the mouse for MS milliseconds
#include "probe_number.h"
#include "probe_request.h"
#include "probe_start.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/process_frame.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window.h"
#include "runtime/window_input.h"

#include <windows.h>

namespace {

enum : uint32_t { kPictureWidth = 640, kPictureHeight = 480, kPictureRowPixels = 656 };

}  // namespace

// Quadrants red, green / blue, white; the rows' spare pixels past the width are magenta and must
// never show.
static void PresentTestPicture() {
  static uint32_t pixels[kPictureRowPixels * kPictureHeight];
  for (uint32_t y = 0; y < kPictureHeight; y++) {
    for (uint32_t x = 0; x < kPictureRowPixels; x++) {
      uint32_t colour;
      if (x >= kPictureWidth) {
        colour = 0xFF00FF;
      } else if (y < kPictureHeight / 2) {
        colour = x < kPictureWidth / 2 ? 0xFF0000 : 0x00FF00;
      } else {
        colour = x < kPictureWidth / 2 ? 0x0000FF : 0xFFFFFF;
      }
      pixels[y * kPictureRowPixels + x] = colour;
    }
  }
  PresentSoftwareFrame(pixels, kPictureWidth, kPictureHeight, kPictureRowPixels * 4);
}

static void LogState() {
  uint32_t clientWidth, clientHeight, monitorWidth, monitorHeight;
  GetClientSize(&clientWidth, &clientHeight);
  GetMonitorSize(&monitorWidth, &monitorHeight);
  LogMessage(kLogInfo,
             "probe: client %ux%u monitor %ux%u fullscreen %u active %u show_fps %d fps_limit %u auto %d "
             "aspect %.4f screenshot %u kind %u",
             clientWidth,
             clientHeight,
             monitorWidth,
             monitorHeight,
             IsFullscreen(),
             GetForegroundWindow() == (HWND)GetWindowHandle() ? 1u : 0u,
             gHostSettings.showFps,
             gHostSettings.fpsLimit,
             gHostSettings.fpsLimitAuto,
             (double)gHostSettings.aspect,
             TakeScreenshotRequest(),
             gWindowInput.inputKind.load());
}

static void LogKeys() {
  char line[512];
  uint32_t length = StrFormat(line, sizeof(line), "probe: keys");
  for (uint32_t key = PopKey(); key != 0; key = PopKey()) {
    if (length < sizeof(line)) length += StrFormat(line + length, sizeof(line) - length, " %u", key);
  }
  LogMessage(kLogInfo, "%s", line);
}

static void Handle(const char* word, const char* argument) {
  if (StrCompare(word, "state") == 0) {
    LogState();
  } else if (StrCompare(word, "keys") == 0) {
    LogKeys();
  } else if (StrCompare(word, "clicks") == 0) {
    uint32_t left = TakeLeftClick();
    uint32_t right = TakeRightClick();
    LogMessage(kLogInfo, "probe: clicks left %u right %u kind %u", left, right, gWindowInput.inputKind.load());
  } else if (StrCompare(word, "wheel") == 0) {
    LogMessage(kLogInfo, "probe: wheel %d", TakeWheelSteps());
  } else if (StrCompare(word, "raw") == 0) {
    int32_t x, y;
    TakeRawMouseDelta(&x, &y);
    LogMessage(kLogInfo, "probe: raw %d %d", x, y);
  } else if (StrCompare(word, "menu") == 0) {
    float x, y;
    uint32_t moves;
    uint32_t inside = MenuMousePosition(&x, &y, &moves);
    LogMessage(kLogInfo, "probe: menu %.1f %.1f inside %u moves %u", (double)x, (double)y, inside, moves);
  } else if (StrCompare(word, "text") == 0) {
    SetTextEntry(ParseNumber(argument));
  } else if (StrCompare(word, "present") == 0) {
    PresentTestPicture();
  } else if (StrCompare(word, "smear") == 0) {
    HWND window = (HWND)GetWindowHandle();
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &client, magenta);
    DeleteObject(magenta);
    ReleaseDC(window, dc);
  } else if (StrCompare(word, "fullscreen") == 0) {
    RequestFullscreen(ParseNumber(argument));
  } else if (StrCompare(word, "power") == 0) {
    LogPowerStatus();
    LogPowerStatus();
  } else if (StrCompare(word, "hold") == 0) {
    SetTouchPadHeldUntil(HostClockNow() + (uint64_t)ParseNumber(argument) * 10000);
  } else {
    LogMessage(kLogWarning, "probe: unknown request %s", word);
  }
}

// Reads and removes request.txt when it is there; 1 when a request was handled.
static int ServeRequest(const char* path) {
  ProbeRequest request;
  if (!TakeProbeRequest(path, &request)) return 0;
  if (request.count < 2) return 1;
  Handle(request.words[1], request.words[2]);
  LogMessage(kLogInfo, "probe: done %s", request.words[0]);
  return 1;
}

int HostMain(int count, char** words) {
  char path[kHostPathBufferChars];
  OpenProbeLogAndSettings();
  if (!StartProbeWindow(count > 1 ? words[1] : nullptr)) return 20;
  LogMessage(kLogInfo, "probe: ready");
  StrFormat(path, sizeof(path), "%s/request.txt", ProgramFolder());
  while (true) {
    if (!ServeRequest(path)) HostSleep(100000);
  }
}
