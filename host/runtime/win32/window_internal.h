// What the window's own files share: the window thread, its procedure and its painting.
#pragma once

#include <windows.h>

#include "runtime/window.h"

// Posted by RequestFullscreen; wParam 1 or 0.
enum : UINT { kMessageSetFullscreen = 0x8005 };

HWND WindowHandle();
uint32_t GpuPresenting();

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void CreatePresentLock();
// The paint message's painting: PaintFrame under the present lock.
void PaintUnderPresentLock(HDC dc);
