// The host's one window. It lives on its own thread, which runs its message loop, turns keyboard and
// mouse messages into the window input state (window_input.h), handles the host's function keys,
// switches between a window and borderless fullscreen and paints the software renderer's picture.
#pragma once

#include <stdint.h>

// Starts the window thread and waits up to 5 s for the window. 1 when the window exists.
int StartWindowThread(const char* title);

void* GetWindowHandle();
// 0 and 0 without a window.
void GetClientSize(uint32_t* width, uint32_t* height);
// The whole of the window's monitor (the primary one before there is a window); 1920 x 1080 when
// the system reports less than 640 x 480.
void GetMonitorSize(uint32_t* width, uint32_t* height);
uint32_t IsFullscreen();
// Any thread: the window thread switches when the state differs.
void RequestFullscreen(uint32_t on);
// The graphics card renderer presents into the window: the window then paints nothing itself.
void SetGpuPresenting(uint32_t on);

// The cursor in the menus' 640 x 480 space and the move count for the menus. 1 when the cursor lies
// inside that space.
uint32_t MenuMousePosition(float* x, float* y, uint32_t* moves);

// The software renderer's picture: 32-bit pixels, rows of pitch bytes. Kept and painted at once.
void PresentSoftwareFrame(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch);
// Paints the last picture, fitted to 4:3 with black bars, into the window's device context.
void PaintFrame(void* deviceContext);

// Window thread only.
void ToggleFullscreen();

// Logs the power supply when its state changed since the last call.
void LogPowerStatus();

// The player's chosen icon replaces the built-in one once the window exists. The shortcut and icon
// code installs this before the window thread starts; without it the window keeps icon resource 1.
typedef void (*WindowIconHook)();
void SetWindowIconHook(WindowIconHook hook);
