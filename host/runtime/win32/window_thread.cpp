// The window thread: the window's class, size and place, raw mouse input, the message loop, the
// switch to fullscreen and back, and the questions the rest of the host asks about the window.
#include <windows.h>

#include <atomic>

#include "platform_wide.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window_input.h"
#include "runtime/window_rules.h"
#include "window_internal.h"

// Runs the game window on its own thread and lets other threads ask about it through atomics.
// StartWindowThread copies the title, creates the present lock and the event, then starts the
// thread and waits. WindowThread creates the window, publishes its handle, applies the icon,
// fullscreen and raw mouse settings, signals the event and stays in the message loop until the
// process ends. Before the handle is published, queries fall back to defaults and fullscreen
// requests do nothing.
static const wchar_t kWindowClass[] = L"KerbwickHost";
enum : uint32_t { kWindowThreadStack = 0x40000, kWindowWaitMilliseconds = 5000 };

static char gTitle[256];
static HANDLE gWindowCreated;  // manual reset
static std::atomic<HWND> gWindow;
static std::atomic<uint32_t> gFullscreen;
static std::atomic<uint32_t> gGpuPresenting;
static std::atomic<WindowIconHook> gWindowIconHook;
static RECT gWindowedRect;  // window thread only: where the window goes back to

// The acquire load pairs with the release store in WindowThread, so a thread that sees the handle
// also sees what was written before it.
HWND WindowHandle() { return gWindow.load(std::memory_order_acquire); }
void* GetWindowHandle() { return WindowHandle(); }
uint32_t GpuPresenting() { return gGpuPresenting.load(std::memory_order_relaxed); }
void SetGpuPresenting(uint32_t on) { gGpuPresenting.store(on != 0); }
uint32_t IsFullscreen() { return gFullscreen.load(std::memory_order_relaxed); }
void SetWindowIconHook(WindowIconHook hook) { gWindowIconHook.store(hook); }

void GetClientSize(uint32_t* width, uint32_t* height) {
  *width = 0;
  *height = 0;
  HWND window = WindowHandle();
  RECT client;
  if (window == nullptr || !GetClientRect(window, &client)) return;
  *width = (uint32_t)(client.right - client.left);
  *height = (uint32_t)(client.bottom - client.top);
}

static int MonitorRect(RECT* rect) {
  HWND window = WindowHandle();
  // Before the window exists, the primary monitor stands in for the one it will be on.
  HMONITOR monitor = window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                                       : MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info;
  info.cbSize = sizeof(info);
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return 0;
  *rect = info.rcMonitor;
  return 1;
}

void GetMonitorSize(uint32_t* width, uint32_t* height) {
  RECT rect;
  int32_t w = 0, h = 0;
  if (MonitorRect(&rect)) {
    w = rect.right - rect.left;
    h = rect.bottom - rect.top;
  }
  // A failed query leaves both at 0 and lands here too. 640x480 passes as it is, while 800x400 is
  // replaced by 1920x1080.
  if (w < 640 || h < 480) {
    w = 1920;
    h = 1080;
  }
  *width = (uint32_t)w;
  *height = (uint32_t)h;
}

void RequestFullscreen(uint32_t on) {
  HWND window = WindowHandle();
  // Posting moves the switch to the window thread and returns before it has happened. WindowProc
  // compares the request with the current state, so asking twice does not toggle back.
  if (window != nullptr) PostMessageW(window, kMessageSetFullscreen, on ? 1 : 0, 0);
}

void ToggleFullscreen() {
  HWND window = WindowHandle();
  if (window == nullptr) return;
  if (!gFullscreen.load()) {
    RECT monitor;
    // Must be read before the style and size change, since it is the only record of where the
    // windowed frame was. It is the outer rectangle, which is also what SetWindowPos expects on
    // the way back.
    GetWindowRect(window, &gWindowedRect);
    if (!MonitorRect(&monitor)) return;
    SetWindowLongW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    // SWP_FRAMECHANGED makes Windows recalculate the frame; without it the new style may not show.
    SetWindowPos(window,
                 HWND_TOP,
                 monitor.left,
                 monitor.top,
                 monitor.right - monitor.left,
                 monitor.bottom - monitor.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    gFullscreen.store(1);
    LogMessage(kLogInfo, "window: fullscreen");
  } else {
    SetWindowLongW(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(window,
                 HWND_TOP,
                 gWindowedRect.left,
                 gWindowedRect.top,
                 gWindowedRect.right - gWindowedRect.left,
                 gWindowedRect.bottom - gWindowedRect.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    gFullscreen.store(0);
    LogMessage(kLogInfo, "window: windowed");
  }
}

uint32_t MenuMousePosition(float* x, float* y, uint32_t* moves) {
  *moves = HandedOutMoveCount(HostClockNow());
  *x = -1.0f;
  *y = -1.0f;
  // The move count has already been handed out by now, so callers get it even without a window,
  // together with the position -1, -1.
  if (WindowHandle() == nullptr) return 0;
  uint32_t width = 0, height = 0;
  GetClientSize(&width, &height);
  // The graphics card renderer draws the picture at the chosen aspect; the software one at 4:3.
  float aspect = GpuPresenting() && gHostSettings.aspect > kAspectWideAbove ? gHostSettings.aspect : kAspectFourByThree;
  MenuPoint point = MenuSpacePoint(gWindowInput.cursorX.load(std::memory_order_relaxed),
                                   gWindowInput.cursorY.load(std::memory_order_relaxed),
                                   (int32_t)width,
                                   (int32_t)height,
                                   aspect);
  *x = point.x;
  *y = point.y;
  return point.inside;
}

static HWND CreateGameWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass;
  MemFill(&windowClass, 0, sizeof(windowClass));
  windowClass.cbSize = sizeof(windowClass);
  // A size change repaints the whole client area, which is needed because the fitted picture and
  // its black bars move with it.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  windowClass.hIcon = (HICON)LoadImageW(instance,
                                        MAKEINTRESOURCEW(1),
                                        IMAGE_ICON,
                                        GetSystemMetrics(SM_CXICON),
                                        GetSystemMetrics(SM_CYICON),
                                        LR_DEFAULTCOLOR);
  windowClass.hIconSm = (HICON)LoadImageW(instance,
                                          MAKEINTRESOURCEW(1),
                                          IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON),
                                          LR_DEFAULTCOLOR);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);

  RECT work;
  // The work area leaves out the taskbar; if it cannot be read, the whole primary screen is used.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work.left = 0;
    work.top = 0;
    work.right = GetSystemMetrics(SM_CXSCREEN);
    work.bottom = GetSystemMetrics(SM_CYSCREEN);
  }
  int32_t workWidth = work.right - work.left;
  int32_t workHeight = work.bottom - work.top;
  float aspect =
      WindowPictureAspect(gHostSettings.aspect, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  WindowSize client = WindowClientSize(aspect, workWidth, workHeight);

  RECT frame = {0, 0, client.width, client.height};
  // Grows the rectangle from client size to outer size. Left and top become negative, so the frame
  // size has to be taken as differences.
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  int32_t frameWidth = frame.right - frame.left;
  int32_t frameHeight = frame.bottom - frame.top;
  // Centres the frame: a work area 1920 wide starting at 0 and a frame of 1296 give x = 312.
  int32_t x = work.left + (workWidth - frameWidth) / 2;
  int32_t y = work.top + (workHeight - frameHeight) / 2;
  // A window larger than the work area keeps its title bar on the screen.
  if (x < work.left) x = work.left;
  // With a work height of 1040 and a frame of 1080, the centred y would be 20 above the work area;
  // it is moved down to the top edge.
  if (y < work.top) y = work.top;

  wchar_t title[256];
  Utf8ToWide(gTitle, title, 256);
  HWND window = CreateWindowExW(0,
                                kWindowClass,
                                title,
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                x,
                                y,
                                frameWidth,
                                frameHeight,
                                nullptr,
                                nullptr,
                                instance,
                                nullptr);
  if (window == nullptr) {
    LogMessage(kLogError, "could not create the game window (Windows error %u)", (uint32_t)GetLastError());
    return nullptr;
  }
  LogMessage(kLogInfo, "window created: %dx%d; Alt+Enter or F11 for fullscreen", client.width, client.height);
  return window;
}

static void WindowThread(void*) {
  HWND window = CreateGameWindow();
  if (window == nullptr) {
    // Signalled on failure as well, so that StartWindowThread does not sit out its full timeout
    // before finding no handle.
    SetEvent(gWindowCreated);
    return;
  }
  // Has to come before ToggleFullscreen below, which fetches the window through WindowHandle and
  // does nothing while that is null.
  gWindow.store(window, std::memory_order_release);
  SetErrorBoxOwner(window);

  WindowIconHook iconHook = gWindowIconHook.load();
  // Runs on the window thread before the event is signalled, so a slow hook delays
  // StartWindowThread. It must be set before the thread gets here to have any effect.
  if (iconHook != nullptr) iconHook();
  if (gHostSettings.fullscreen) ToggleFullscreen();
  RAWINPUTDEVICE mouse;
  // Usage page 1 with usage 2 is the HID identity of a mouse. Flags of 0 keep the ordinary mouse
  // messages coming, which WindowProc still needs for the cursor, clicks and wheel.
  mouse.usUsagePage = 1;
  mouse.usUsage = 2;
  mouse.dwFlags = 0;
  mouse.hwndTarget = window;
  if (!RegisterRawInputDevices(&mouse, 1, sizeof(mouse))) {
    LogMessage(kLogWarning, "mouse look: no raw mouse input (Windows error %u)", (uint32_t)GetLastError());
  }

  // Signalled only after the fullscreen switch, so a starter released by the event can already
  // read the final client size.
  SetEvent(gWindowCreated);
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both,
  // and the process with it.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EndProcess(0);
}

int StartWindowThread(const char* title) {
  // The copy lets the window thread read the title later without depending on the caller's string,
  // which may be gone once this function returns.
  StrCopyBounded(gTitle, title != nullptr ? title : "", sizeof(gTitle));
  // Must exist before the thread starts, because the first paint message may already enter the
  // lock.
  CreatePresentLock();
  gWindowCreated = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!StartThread(WindowThread, nullptr, kWindowThreadStack)) return 0;
  if (gWindowCreated != nullptr) WaitForSingleObject(gWindowCreated, kWindowWaitMilliseconds);
  // The published handle decides the result, not the wait, so failed creation and a timeout with
  // no window yet both return 0.
  return WindowHandle() != nullptr;
}
