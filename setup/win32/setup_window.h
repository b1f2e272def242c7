// The setup's window: its class, icons, place and size, the UI scale, the frame buffer the pages are
// drawn into, the window procedure and the message loop.
#pragma once

#include <windows.h>

#include <stdint.h>

constexpr const wchar_t* kSetupWindowClass = L"KerbwickSetup";
constexpr const wchar_t* kSetupWindowTitle = L"The Quimbles Kerbwick - PC Setup";
constexpr DWORD kSetupWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // no resizing, no maximise
constexpr int kSetupWindowX = 100, kSetupWindowY = 100, kSetupWindowWidth = 800, kSetupWindowHeight = 560;
constexpr UINT_PTR kSetupTimer = 1;
constexpr UINT kSetupTimerMs = 33;

// The workers' messages to the window.
constexpr UINT kMsgRepaint = 0x8001;
constexpr UINT kMsgChildExited = 0x8002;
constexpr UINT kMsgPythonReady = 0x8003;
constexpr UINT kMsgProgramCopied = 0x8004;

struct FrameBuffer {
  uint32_t* pixels;  // top-down 32-bit rows
  int32_t width, height;
  float scale;
};

struct SetupWindow {
  HWND handle;
  float uiScale;
  ULONGLONG startTime;  // ms; the pages' animations run on it
  bool removalMode;     // the temporary copy deletes itself at its end
  bool payload;         // an installer build
  bool inDialog;        // a system dialog is open: the pads and keys wait
  FrameBuffer frame;
};
extern SetupWindow gSetupWindow;

// Chooses the first page, opens the window and runs its loop; never returns.
void RunSetupWindow();
LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The largest scale (lowered by 0.1, not below 1) whose window fits the work area, centred there; the
// frame buffer is made anew when its size changes.
void FitWindowToWorkArea();
void RepaintSetupWindow();
// Ends the setup with 0: the script's job ends with it, and in removal mode the copy deletes itself.
[[noreturn]] void ExitSetup();
