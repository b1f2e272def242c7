// The software renderer's last picture and its painting into the window, fitted to 4:3 with black
// bars. The present lock is taken by the render thread (a new picture) and the window thread (paint).
#include <windows.h>

#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "runtime/window_rules.h"
#include "window_internal.h"

static CRITICAL_SECTION gPresentLock;

// Under the present lock.
static uint8_t* gPicture;
static uint32_t gPictureCapacity;
static uint32_t gPictureWidth;
static uint32_t gPictureHeight;
static uint32_t gPicturePitch;

enum : uint32_t { kPictureMostBytes = 0x10000000 };

void CreatePresentLock() { InitializeCriticalSection(&gPresentLock); }

void PaintUnderPresentLock(HDC dc) {
  EnterCriticalSection(&gPresentLock);
  PaintFrame(dc);
  LeaveCriticalSection(&gPresentLock);
}

void PresentSoftwareFrame(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch) {
  HWND window = WindowHandle();
  if (window == nullptr || pixels == nullptr) return;
  if (width == 0 || height == 0 || pitch % 4 != 0 || pitch / 4 < width) return;
  if (pitch > kPictureMostBytes / height) return;
  uint32_t bytes = height * pitch;
  EnterCriticalSection(&gPresentLock);
  if (gPictureCapacity < bytes) {
    PageFree(gPicture, gPictureCapacity);
    gPicture = (uint8_t*)PageAlloc(bytes);
    gPictureCapacity = gPicture != nullptr ? bytes : 0;
  }
  if (gPicture != nullptr) {
    MemCopy(gPicture, pixels, bytes);
    gPictureWidth = width;
    gPictureHeight = height;
    gPicturePitch = pitch;
  } else {
    gPictureWidth = 0;
    gPictureHeight = 0;
  }
  HDC dc = GetDC(window);
  if (dc != nullptr) {
    PaintFrame(dc);
    ReleaseDC(window, dc);
  }
  LeaveCriticalSection(&gPresentLock);
  // Wine hands a window's drawing to X from the thread that owns the window, once its message loop
  // runs: a message wakes it, or the last picture may never reach the screen.
  PostMessageW(window, WM_NULL, 0, 0);
}

static void FillBlack(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right <= left || bottom <= top) return;
  RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void PaintFrame(void* deviceContext) {
  HDC dc = (HDC)deviceContext;
  HWND window = WindowHandle();
  RECT client;
  if (dc == nullptr || window == nullptr || !GetClientRect(window, &client)) return;
  int32_t clientWidth = client.right - client.left;
  int32_t clientHeight = client.bottom - client.top;
  if (gPicture == nullptr || gPictureWidth == 0 || gPictureHeight == 0) {
    FillBlack(dc, 0, 0, clientWidth, clientHeight);
    return;
  }
  PaintLayout layout = FitFourByThree(clientWidth, clientHeight);
  if (layout.sideBars) {
    FillBlack(dc, 0, 0, layout.x, clientHeight);
    FillBlack(dc, layout.x + layout.width, 0, clientWidth, clientHeight);
  }
  if (layout.topBars) {
    FillBlack(dc, layout.x, 0, layout.x + layout.width, layout.y);
    FillBlack(dc, layout.x, layout.y + layout.height, layout.x + layout.width, clientHeight);
  }
  BITMAPINFO info;
  MemFill(&info, 0, sizeof(info));
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = (LONG)(gPicturePitch / 4);
  info.bmiHeader.biHeight = -(LONG)gPictureHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (PaintSmoothed(layout.width, (int32_t)gPictureWidth)) {
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
  }
  StretchDIBits(dc,
                layout.x,
                layout.y,
                layout.width,
                layout.height,
                0,
                0,
                (int)gPictureWidth,
                (int)gPictureHeight,
                gPicture,
                &info,
                DIB_RGB_COLORS,
                SRCCOPY);
}
