#include "win32/setup_window.h"

// after windows.h
#include <objbase.h>
#include <shellapi.h>

#include <windowsx.h>

#include "command_words.h"
#include "installer_payload.h"
#include "pages/page_controls.h"
#include "pages/page_drawing.h"
#include "pages/page_input.h"
#include "pages/setup_state.h"
#include "setup_hooks.h"
#include "setup_modes.h"
#include "setup_options.h"
#include "setup_paths.h"
#include "win32/program_copy_window.h"
#include "win32/setup_actions.h"
#include "win32/setup_lock.h"
#include "win32/setup_log.h"
#include "win32/setup_pads.h"
#include "win32/setup_record.h"
#include "win32/setup_system.h"

SetupWindow gSetupWindow;

namespace {

struct ProgramIcons {
  HICON large;
  HICON small;
};

// "Game Data\PC\icon.ico" under the folder, at the default size and at 16 x 16; nothing when absent.
bool LoadIconFile(const wchar_t* folder, ProgramIcons* icons) {
  if (folder[0] == 0) return false;
  wchar_t path[kOwnPathChars + 1];
  JoinPath(path, kOwnPathChars + 1, folder, L"Game Data\\PC\\icon.ico");
  if (!IsFile(path)) return false;
  HICON large = (HICON)LoadImageW(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  HICON small = (HICON)LoadImageW(nullptr, path, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
  if (large == nullptr || small == nullptr) return false;
  *icons = {large, small};
  return true;
}

unsigned WindowDpi(HWND window) {
  typedef UINT(WINAPI * GetDpiForWindowCall)(HWND);
  GetDpiForWindowCall getDpi =
      (GetDpiForWindowCall)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  if (getDpi != nullptr) {
    UINT dpi = getDpi(window);
    if (dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? (unsigned)dpi : 96;
}

}  // namespace

namespace {

// The lock and the procedure's input: a key's navigation code, 0 for other keys.
int32_t KeyCode(WPARAM key) {
  switch (key) {
    case VK_TAB: return (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? kNavigatePrevious : kNavigateNext;
    case VK_RETURN:
    case VK_SPACE: return kNavigateActivate;
    case VK_ESCAPE: return kNavigateBack;
    case VK_LEFT: return kNavigateLeft;
    case VK_UP: return kNavigateUp;
    case VK_RIGHT: return kNavigateRight;
    case VK_DOWN: return kNavigateDown;
  }
  return 0;
}

// Client pixels to page units.
float PageUnits(int pixels) { return (float)pixels / gSetupWindow.uiScale; }

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  FrameBuffer& frame = gSetupWindow.frame;
  if (frame.pixels != nullptr) {
    DrawTarget target;
    InitDrawTarget(&target, frame.pixels, frame.width, frame.height, frame.scale);
    LockSetup();
    gSetupState.clock = (float)(GetTickCount64() - gSetupWindow.startTime) / 1000.0f;
    DrawPage(&gSetupState, &target);
    UnlockSetup();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = frame.width;
    info.bmiHeader.biHeight = -frame.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc,
                  0,
                  0,
                  frame.width,
                  frame.height,
                  0,
                  0,
                  frame.width,
                  frame.height,
                  frame.pixels,
                  &info,
                  DIB_RGB_COLORS,
                  SRCCOPY);
  }
  EndPaint(window, &paint);
}

// Closing is refused while the program is copied or removed: neither may stop half-way.
bool CloseRefused() {
  if (LoadWord(gSetupState.task.running) == 0) return false;
  int32_t kind = LoadWord(gSetupState.task.kind);
  return kind == kTaskProgramCopy || kind == kTaskRemoval;
}

}  // namespace

void RepaintSetupWindow() {
  if (gSetupWindow.handle != nullptr) InvalidateRect(gSetupWindow.handle, nullptr, FALSE);
}

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE:
      if (CloseRefused()) return 0;
      ExitSetup();
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_KEYDOWN: {
      int32_t code = KeyCode(wParam);
      if (code == 0 || gSetupWindow.inDialog) return 0;
      LockSetup();
      gSetupState.padPrompts = false;
      int32_t result = NavigateControls(&gSetupState, code);
      UnlockSetup();
      if (result != kActionNone) RunAction(result);
      break;
    }
    case WM_MOUSEMOVE: {
      LockSetup();
      bool changed = HoverControl(&gSetupState, PageUnits(GET_X_LPARAM(lParam)), PageUnits(GET_Y_LPARAM(lParam)));
      UnlockSetup();
      if (!changed) return 0;
      break;
    }
    case WM_LBUTTONUP: {
      LockSetup();
      int32_t result = ClickControl(&gSetupState, PageUnits(GET_X_LPARAM(lParam)), PageUnits(GET_Y_LPARAM(lParam)));
      UnlockSetup();
      if (result != kActionNone) RunAction(result);
      break;
    }
    case WM_DPICHANGED: {
      float scale = (float)LOWORD(wParam) / 96.0f * 1.3f;
      gSetupWindow.uiScale = scale < 1.0f ? 1.0f : scale;
      FitWindowToWorkArea();
      break;
    }
    case WM_TIMER:
      if (!gSetupWindow.inDialog) PollSetupPads();
      break;
    case kMsgRepaint: break;
    case kMsgChildExited: FinishScriptRun((uint32_t)wParam); break;
    case kMsgPythonReady: ResumePendingTask((uint32_t)wParam); break;
    case kMsgProgramCopied: FinishProgramCopy((uint64_t)wParam, (int64_t)lParam); break;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
  RepaintSetupWindow();
  return 0;
}

void FitWindowToWorkArea() {
  HWND window = gSetupWindow.handle;
  if (window == nullptr) return;
  RECT work = {};
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    work = monitor.rcWork;
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  }
  DWORD style = (DWORD)GetWindowLongW(window, GWL_STYLE), extended = (DWORD)GetWindowLongW(window, GWL_EXSTYLE);
  float scale = gSetupWindow.uiScale < 1.0f ? 1.0f : gSetupWindow.uiScale;
  int clientWidth, clientHeight, width, height;
  for (;;) {
    clientWidth = (int)(kSetupWindowWidth * scale + 0.5f);
    clientHeight = (int)(kSetupWindowHeight * scale + 0.5f);
    RECT rect = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, style, FALSE, extended);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    bool tooLarge = width > work.right - work.left || height > work.bottom - work.top;
    if (!tooLarge || scale <= 1.0f) break;
    scale -= 0.1f;
    if (scale < 1.0f) scale = 1.0f;
  }
  gSetupWindow.uiScale = scale;
  SetWindowPos(window,
               nullptr,
               work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2,
               width,
               height,
               SWP_NOZORDER | SWP_NOACTIVATE);

  FrameBuffer& frame = gSetupWindow.frame;
  LockSetup();
  if (frame.pixels == nullptr || frame.width != clientWidth || frame.height != clientHeight) {
    if (frame.pixels != nullptr) HeapFree(GetProcessHeap(), 0, frame.pixels);
    frame.pixels =
        (uint32_t*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T)clientWidth * clientHeight * sizeof(uint32_t));
    frame.width = frame.pixels != nullptr ? clientWidth : 0;
    frame.height = frame.pixels != nullptr ? clientHeight : 0;
  }
  frame.scale = scale;
  UnlockSetup();
}

void ExitSetup() {
  StopScriptJob();
  if (gSetupWindow.removalMode) {
    // About two seconds for this process to end, then the temporary copy deletes itself.
    wchar_t parameters[kOwnPathChars + 64];
    WideCopy(parameters, sizeof(parameters) / sizeof(parameters[0]), L"/c ping 127.0.0.1 -n 3 > nul & del /f /q");
    AppendQuotedArg(parameters, sizeof(parameters) / sizeof(parameters[0]), gSetupPaths.ownPath);
    wchar_t temporary[MAX_PATH + 1] = L"";
    GetTempPathW(MAX_PATH + 1, temporary);
    ShellExecuteW(nullptr, L"open", L"cmd.exe", parameters, temporary[0] != 0 ? temporary : nullptr, SW_HIDE);
  }
  ExitProcess(0);
}

void RunSetupWindow() {
  InitSetupState();
  char utf8[kOwnPathChars * 3 + 1];
  WideToUtf8(utf8, sizeof(utf8), gSetupPaths.workingFolder);
  SetInstallFolderText(utf8);

  FirstPageFacts facts = {};
  facts.removalFolderGiven = gSetupOptions.removalFolder[0] != 0;
  facts.installerBuild = !facts.removalFolderGiven && OpenInstallerPayload(gSetupPaths.ownPath);
  facts.setupScriptPresent = IsFile(gSetupPaths.script);
  facts.sourceWordGiven = gSetupOptions.sourceWord[0] != 0;
  facts.gameInstalled = IsFileUnder(gSetupPaths.workingFolder, L"Game Data\\default.xbe");
  FirstPageChoice choice = ChooseFirstPage(facts);

  const wchar_t* installFolder = gSetupPaths.workingFolder;
  if (choice.installFolder == kInstallFolderIsRemovalFolder) {
    installFolder = gSetupOptions.removalFolder;
  } else if (choice.installFolder == kInstallFolderIsTarget) {
    installFolder = gSetupOptions.installTarget[0] != 0 ? gSetupOptions.installTarget : kDefaultInstallFolder;
  }
  if (installFolder != gSetupPaths.workingFolder) {
    WideToUtf8(utf8, sizeof(utf8), installFolder);
    SetInstallFolderText(utf8);
  }
  gSetupWindow.removalMode = choice.removalMode;
  gSetupWindow.payload = facts.installerBuild;
  if (choice.page == kPageInstallFolder) CheckGamePresent();
  if (choice.errorText != nullptr) {
    SetErrorText(choice.errorText);
    SetupLog(choice.errorText);
  }
  if (choice.passSourceWord) {
    WideToUtf8(utf8, sizeof(utf8), gSetupOptions.sourceWord);
    SetSource(utf8);
  }
  char pageLine[64] = "first page: ";
  TextAppendUnsigned(pageLine, sizeof(pageLine), choice.page);
  TextAppend(pageLine, sizeof(pageLine), " (");
  TextAppend(pageLine, sizeof(pageLine), SetupPageName(choice.page));
  TextAppend(pageLine, sizeof(pageLine), ")");
  SetupLog(pageLine);
  OpenPage(choice.page);

  // The folder dialog's newer form needs COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  ProgramIcons icons = {};
  if (!LoadIconFile(gSetupPaths.workingFolder, &icons) && !LoadIconFile(installFolder, &icons)) {
    icons.large = (HICON)LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
    icons.small = (HICON)LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0);
  }
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = SetupWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  windowClass.hIcon = icons.large;
  windowClass.hIconSm = icons.small;
  windowClass.lpszClassName = kSetupWindowClass;
  RegisterClassExW(&windowClass);

  // Left behind by an icon update of the running setup.
  wchar_t old[kOwnPathChars + 8];
  WideCopy(old, sizeof(old) / sizeof(old[0]), gSetupPaths.ownPath);
  WideAppend(old, sizeof(old) / sizeof(old[0]), L".old");
  DeleteFileW(old);

  HWND window = CreateWindowExW(0,
                                kSetupWindowClass,
                                kSetupWindowTitle,
                                kSetupWindowStyle,
                                kSetupWindowX,
                                kSetupWindowY,
                                kSetupWindowWidth,
                                kSetupWindowHeight,
                                nullptr,
                                nullptr,
                                instance,
                                nullptr);
  if (window == nullptr) {
    SetupLog("the window could not be created");
    ExitSetup();
  }
  gSetupWindow.handle = window;
  gSetupWindow.uiScale = UiScaleForDpi(WindowDpi(window));
  FitWindowToWorkArea();

  gSetupWindow.startTime = GetTickCount64();
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetTimer(window, kSetupTimer, kSetupTimerMs, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  ExitSetup();
}
