// The software renderer's peer: the typical game frame (bench/graphics/software/typical_frame.h)
// drawn by the system's Direct3D 9 (under Wine: wined3d on the display's OpenGL, llvmpipe on Xvfb,
// its threads set by LP_NUM_THREADS) into an A8R8G8B8 target with a D24S8 depth buffer, each frame
// timed from the clear to the read-back of the target (GetRenderTargetData and LockRect), so that
// no frame ends while the rasterizer still works on it. Same states: bilinear within a level, the
// level by nearest mip, source-alpha blending, depth less-or-equal for the world, none for the HUD.
// Prints one line per size in frame_bench.sh's form.
#include <d3d9.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "typical_frame.h"

namespace {

// Warm frames are drawn and thrown away, so one-time work such as the first upload of the managed
// texture stays out of the timings. An odd number of timed frames gives a median that was really
// measured: of 15 sorted times, index 7 has seven on either side.
enum : uint32_t { kWarmFrames = 3, kTimedFrames = 15 };
// Direct3D reads the vertices straight from FrameVertex arrays with this size as the stride: 16
// bytes of x, y, z and rhw, 4 of colour, 8 of one coordinate pair. The assertion checks the total
// only; the order of the members must match too.
static_assert(sizeof(FrameVertex) == 28, "XYZRHW | DIFFUSE | TEX1");

// Takes the pointer by reference and clears it, so a second call does nothing, and an object that
// was never created is skipped.
template <typename T>
void Release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Returns the outcome so that callers can chain steps with ||, which stops at the first failure
// and leaves its name and HRESULT on stderr.
bool Check(HRESULT result, const char* step) {
  if (SUCCEEDED(result)) return true;
  fprintf(stderr, "frame_bench_d3d9: %s failed: hr 0x%08lx\n", step, (unsigned long)result);
  return false;
}

// Owns everything Open creates. Pass it by pointer: a copy's destructor would release the same
// objects again.
struct Peer {
  HWND window = nullptr;
  IDirect3D9* direct3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DSurface9 *target = nullptr, *depth = nullptr, *readback = nullptr;
  IDirect3DTexture9* texture = nullptr;
  // Runs after a failed Open as well, since members not reached are still null. Resources go
  // before their device, the device before the Direct3D object, and the window last because the
  // device was created on it.
  ~Peer() {
    Release(texture), Release(readback), Release(depth), Release(target), Release(device), Release(direct3d);
    if (window != nullptr) DestroyWindow(window);
  }
};

// On failure, whatever was already created stays in the Peer for its destructor to release.
bool Open(Peer* p, const TypicalFrame& frame) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "KerbwickFramePeer";
  // For the second size the class name is already registered, so this call fails harmlessly and
  // the window uses the first registration; the result is therefore not checked.
  RegisterClassA(&windowClass);
  p->window = CreateWindowExA(0,
                              windowClass.lpszClassName,
                              "frame peer",
                              WS_POPUP,
                              0,
                              0,
                              (int)frame.width,
                              (int)frame.height,
                              nullptr,
                              nullptr,
                              windowClass.hInstance,
                              nullptr);
  p->direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (p->window == nullptr || p->direct3d == nullptr) {
    fprintf(stderr, "frame_bench_d3d9: no window or no Direct3D 9\n");
    return false;
  }
  // The back buffer is never drawn to or presented; the device merely needs one. No automatic
  // depth buffer is requested, so the depth surface is created and bound by hand below.
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = frame.width;
  parameters.BackBufferHeight = frame.height;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = p->window;
  parameters.Windowed = TRUE;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  if (!Check(p->direct3d->CreateDevice(D3DADAPTER_DEFAULT,
                                       D3DDEVTYPE_HAL,
                                       p->window,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters,
                                       &p->device),
             "CreateDevice")) {
    return false;
  }
  IDirect3DDevice9* d = p->device;
  // The target is created as not lockable, so its pixels are reached through the system-memory
  // surface. GetRenderTargetData needs that surface to have the target's size and format: change
  // one and the other must follow.
  if (!Check(d->CreateRenderTarget(
                 frame.width, frame.height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &p->target, nullptr),
             "CreateRenderTarget") ||
      !Check(d->CreateDepthStencilSurface(
                 frame.width, frame.height, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &p->depth, nullptr),
             "CreateDepthStencilSurface") ||
      !Check(d->CreateOffscreenPlainSurface(
                 frame.width, frame.height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &p->readback, nullptr),
             "CreateOffscreenPlainSurface") ||
      !Check(d->SetRenderTarget(0, p->target), "SetRenderTarget") ||
      !Check(d->SetDepthStencilSurface(p->depth), "SetDepthStencilSurface")) {
    return false;
  }
  // The same levels as the software renderer's: 2 x 2 box averages of level 0.
  if (!Check(d->CreateTexture(kFrameTextureSide,
                              kFrameTextureSide,
                              kFrameTextureLevels,
                              0,
                              D3DFMT_A8R8G8B8,
                              D3DPOOL_MANAGED,
                              &p->texture,
                              nullptr),
             "CreateTexture")) {
    return false;
  }
  // A working copy, so frame.texture is left as it was. Each turn uploads the current level, then
  // halves it into next and swaps; a side of 4 would go 4, 2, 1 and then stay at 1.
  std::vector<uint32_t> level = frame.texture, next;
  uint32_t side = kFrameTextureSide;
  for (uint32_t l = 0; l < kFrameTextureLevels; l++) {
    D3DLOCKED_RECT locked;
    if (!Check(p->texture->LockRect(l, &locked, nullptr, 0), "LockRect (texture)")) return false;
    // Copied row by row because the driver's pitch may be wider than side * 4 bytes.
    for (uint32_t y = 0; y < side; y++) memcpy((uint8_t*)locked.pBits + y * locked.Pitch, &level[y * side], side * 4);
    p->texture->UnlockRect(l);
    HalveTexture(level.data(), side, side, &next);
    level.swap(next);
    side = side > 1 ? side / 2 : 1;
  }
  D3DVIEWPORT9 viewport = {0, 0, frame.width, frame.height, 0.0f, 1.0f};
  d->SetViewport(&viewport);
  d->SetTexture(0, p->texture);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // States set from here on hold for every frame. Those that differ between world and HUD (depth
  // test, depth writes, mip filter) are left to DrawFrame.
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  // Colour and alpha are both texture times vertex colour: 0.5 by 0.5 gives 0.25, and that alpha
  // then weighs the blend as 0.25 source plus 0.75 target.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  return true;
}

bool DrawFrame(Peer* p, const TypicalFrame& frame) {
  IDirect3DDevice9* d = p->device;
  if (!Check(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, frame.clearColour, frame.clearDepth, 0),
             "Clear") ||
      !Check(d->BeginScene(), "BeginScene")) {
    return false;
  }
  // Set again each frame, because the HUD pass of the previous one left depth off and mipmapping
  // disabled.
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  // Here first counts triangles, hence the index of 3 * first. Every call draws a full batch, so
  // kFrameTriangles has to be a multiple of kFrameTrianglesPerDraw.
  for (uint32_t first = 0; first < kFrameTriangles; first += kFrameTrianglesPerDraw) {
    if (!Check(d->DrawPrimitiveUP(
                   D3DPT_TRIANGLELIST, kFrameTrianglesPerDraw, &frame.world[3 * first], sizeof(FrameVertex)),
               "DrawPrimitiveUP")) {
      return false;
    }
  }
  // With depth off the HUD covers the world by draw order alone, so it must come second.
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  if (!Check(
          d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(frame.hud.size() / 3), frame.hud.data(), sizeof(FrameVertex)),
          "DrawPrimitiveUP (HUD)") ||
      !Check(d->EndScene(), "EndScene") ||
      !Check(d->GetRenderTargetData(p->target, p->readback), "GetRenderTargetData")) {
    return false;
  }
  D3DLOCKED_RECT locked;
  // The lock cannot succeed until the copy has finished, which brings the rasterizer's work inside
  // the timed span.
  if (!Check(p->readback->LockRect(&locked, nullptr, D3DLOCK_READONLY), "LockRect (read back)")) return false;
  // The volatile store keeps the compiler from dropping this read of the first pixel.
  volatile uint32_t first = *(const uint32_t*)locked.pBits;
  (void)first;
  p->readback->UnlockRect();
  return true;
}

}  // namespace

int main() {
  // Used only as a label in the printed line; nothing here sets the thread count.
  const char* threads = getenv("LP_NUM_THREADS");
  const uint32_t sizes[][2] = {{640, 480}, {1920, 1080}};
  for (const auto& size : sizes) {
    TypicalFrame frame;
    MakeTypicalFrame(&frame, size[0], size[1]);
    Peer peer;
    if (!Open(&peer, frame)) return 1;
    for (uint32_t i = 0; i < kWarmFrames; i++) {
      if (!DrawFrame(&peer, frame)) return 1;
    }
    std::vector<double> times;
    for (uint32_t i = 0; i < kTimedFrames; i++) {
      auto begin = std::chrono::steady_clock::now();
      if (!DrawFrame(&peer, frame)) return 1;
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    double ms = times[times.size() / 2];
    // Each HUD quad is two triangles. As an example of the rate, 5000 triangles in 20 ms print as
    // 250000 a second.
    uint32_t triangles = kFrameTriangles + 2 * kFrameHudQuads;
    // Its pixels are not counted: frame_bench.sh takes the software renderer's count of the same frame.
    printf("frame d3d9 %s %ux%u %.3f - %.0f -\n",
           threads != nullptr ? threads : "default",
           size[0],
           size[1],
           ms,
           triangles / ms * 1000.0);
  }
  return 0;
}
