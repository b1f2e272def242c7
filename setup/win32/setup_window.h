// The setup's window: its class, icons, place and size, the UI scale and the message loop. The pages
// drawn into it and the input they take come with the window's own part.
#pragma once

#include <windows.h>

constexpr const wchar_t* kSetupWindowClass = L"KerbwickSetup";
constexpr const wchar_t* kSetupWindowTitle = L"The Quimbles Kerbwick - PC Setup";
constexpr DWORD kSetupWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // no resizing, no maximise
constexpr int kSetupWindowX = 100, kSetupWindowY = 100, kSetupWindowWidth = 800, kSetupWindowHeight = 560;
constexpr UINT_PTR kSetupTimer = 1;
constexpr UINT kSetupTimerMs = 33;

struct SetupWindow {
  HWND handle;
  float uiScale;
  ULONGLONG startTime;  // ms; the pages' animations run on it
  bool removalMode;     // the temporary copy deletes itself at its end
};
extern SetupWindow gSetupWindow;

// Chooses the first page, opens the window and runs its loop; never returns.
void RunSetupWindow();
LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the setup with 0: the script's job ends with it, and in removal mode the copy deletes itself.
[[noreturn]] void ExitSetup();
