#include "win32/setup_window.h"

// after windows.h
#include <shellapi.h>

#include "command_words.h"
#include "installer_payload.h"
#include "setup_hooks.h"
#include "setup_modes.h"
#include "setup_options.h"
#include "setup_paths.h"
#include "win32/setup_log.h"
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

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, (HBRUSH)GetStockObject(BLACK_BRUSH));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: ExitSetup();
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_TIMER: return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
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
