// The window procedure: closing, activation, painting, the mouse, text entry, the host's function
// keys and Alt+Enter.
#include <windows.h>
#include <windowsx.h>

#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/window_input.h"
#include "runtime/window_rules.h"
#include "window_internal.h"

// Window thread only: the wide aspect F4 brings back.
static float gSavedAspect = kAspectWidescreen;

static uint32_t DisplayRefreshRate(HWND window) {
  MONITORINFOEXW monitor;
  monitor.cbSize = sizeof(monitor);
  HMONITOR handle = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  DEVMODEW mode;
  mode.dmSize = sizeof(mode);
  mode.dmDriverExtra = 0;
  const wchar_t* device = handle != nullptr && GetMonitorInfoW(handle, &monitor) ? monitor.szDevice : nullptr;
  if (!EnumDisplaySettingsW(device, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  return mode.dmDisplayFrequency;
}

static void HandleFunctionKey(HWND window, uint32_t key) {
  switch (key) {
    case kKeyF2: gHostSettings.showFps = !gHostSettings.showFps; break;
    case kKeyF3:
      gHostSettings.fpsLimit = NextFrameRateLimit(gHostSettings.fpsLimit, DisplayRefreshRate(window));
      // A limit chosen with the key is a number, no longer the automatic one.
      gHostSettings.fpsLimitAuto = 0;
      LogMessage(kLogInfo, "frame-rate limit: %u fps", gHostSettings.fpsLimit);
      break;
    case kKeyF4:
      LogMessage(kLogInfo, "aspect: %s", SwitchAspect(&gHostSettings.aspect, &gSavedAspect) ? "widescreen" : "4:3");
      break;
    case kKeyF11: ToggleFullscreen(); break;
    case kKeyF12: RequestScreenshot(); break;
    default: break;
  }
}

// A key held down repeats its key-down message with the previous-state bit set.
static bool IsRepeat(LPARAM lParam) { return (lParam & (1 << 30)) != 0; }
static bool AltHeld(LPARAM lParam) { return (lParam & (1 << 29)) != 0; }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
    case WM_DESTROY: LogMessage(kLogInfo, "window closed by the user: exiting (closed normally)"); EndProcess(0);

    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) NoteWindowActivation(HostClockNow());
      break;

    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc != nullptr && !GpuPresenting()) PaintUnderPresentLock(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;

    case WM_INPUT: {
      RAWINPUT input;
      UINT size = sizeof(input);
      UINT got = GetRawInputData((HRAWINPUT)lParam, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER));
      if (got != (UINT)-1 && got >= 40 && input.header.dwType == RIM_TYPEMOUSE &&
          (input.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) == 0) {
        AddRawMouseMotion(input.data.mouse.lLastX, input.data.mouse.lLastY);
      }
      break;
    }
    case WM_MOUSEMOVE: NoteCursor(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: NoteClick(0, HostClockNow()); return 0;
    case WM_RBUTTONDOWN: NoteClick(1, HostClockNow()); return 0;
    case WM_MOUSEWHEEL: AddWheelDelta(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;

    case WM_KEYDOWN: {
      uint32_t key = (uint32_t)wParam;
      if (TextEntryOn() && IsTextEntryKey(key)) {
        if (!IsRepeat(lParam) || TextEntryKeyRepeats(key)) PushKey(key);
        return 0;
      }
      if (IsHostFunctionKey(key)) {
        // Holding a switch key must not flip it back and forth.
        if (!IsRepeat(lParam)) HandleFunctionKey(window, key);
        return 0;
      }
      break;
    }
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN && AltHeld(lParam)) {
        if (!IsRepeat(lParam)) ToggleFullscreen();
        return 0;
      }
      // F10 arrives as a system key; left to the system it would open the window menu.
      if (wParam == kKeyF10 && !AltHeld(lParam)) return 0;
      break;
    case WM_SYSCHAR:
      if (wParam == '\r') return 0;  // no beep for Alt+Enter
      break;

    case kMessageSetFullscreen:
      if ((wParam != 0) != (IsFullscreen() != 0)) ToggleFullscreen();
      return 0;

    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
