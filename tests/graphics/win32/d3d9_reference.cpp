// The drawing is kept general (any FVF, primitive and state list) so that each test says only what
// it draws. The device is made anew for every scene: every scene starts from Direct3D's defaults.
#include "d3d9_reference.h"

#include <d3d9.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace {

// Takes the pointer by reference so that it can null it: a second call on the same pointer does
// nothing, and a pointer that was never filled is skipped.
template <typename T>
void Release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Returns 1 on failure, the reverse of the other functions here, which return 1 on success. That
// lets calls be chained with || up to the first failing step, and lets a last step end in "return
// !Failed(...)". SUCCEEDED takes any non-negative HRESULT, so S_FALSE counts as success; error is
// written only on failure.
int Failed(HRESULT result, const char* step, std::string* error) {
  if (SUCCEEDED(result)) return 0;
  char text[160];
  snprintf(text, sizeof text, "%s failed: hr 0x%08lx", step, (unsigned long)result);
  *error = text;
  return 1;
}

HWND MakeWindow(uint32_t width, uint32_t height) {
  static const char kClass[] = "KerbwickD3D9Reference";
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClass;
  RegisterClassA(&windowClass);  // fails harmlessly when already registered
  // WS_POPUP has no border or caption, so the client area is the full width x height, and without
  // WS_VISIBLE the window stays hidden.
  return CreateWindowExA(0,
                         kClass,
                         "reference",
                         WS_POPUP,
                         0,
                         0,
                         (int)width,
                         (int)height,
                         nullptr,
                         nullptr,
                         windowClass.hInstance,
                         nullptr);
}

// Owns everything a scene creates. Members stay null until their step succeeds, so a return from
// any point releases just what exists. A copy would release the same objects twice, hence it is
// passed by pointer.
struct Device {
  HWND window = nullptr;
  IDirect3D9* direct3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* depth = nullptr;
  IDirect3DSurface9* readback = nullptr;
  std::vector<IDirect3DTexture9*> textures;
  ~Device() {
    for (IDirect3DTexture9*& texture : textures) Release(texture);
    // Surfaces go before the device that made them, the device before its IDirect3D9, and the
    // window last because the device was created on it.
    Release(readback), Release(depth), Release(target), Release(device), Release(direct3d);
    if (window != nullptr) DestroyWindow(window);
  }
};

// Returns 1 with the target bound and the viewport set. On 0 the objects made so far stay in d for
// its destructor to release.
int Open(const ReferenceScene& scene, Device* d, std::string* error) {
  d->window = MakeWindow(scene.width, scene.height);
  if (d->window == nullptr) {
    *error = "CreateWindowExA failed";
    return 0;
  }
  d->direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (d->direct3d == nullptr) {
    *error = "Direct3DCreate9 failed";
    return 0;
  }
  // Zeroing leaves EnableAutoDepthStencil off, so the device starts without a depth surface and
  // one is attached below only when the scene asks for it.
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = scene.width;
  parameters.BackBufferHeight = scene.height;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = d->window;
  parameters.Windowed = TRUE;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  HRESULT result = d->direct3d->CreateDevice(
      D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d->window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &d->device);
  // An adapter without hardware vertex processing gets a second try in software; only the result
  // of the last attempt is reported.
  if (FAILED(result)) {
    result = d->direct3d->CreateDevice(
        D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d->window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &d->device);
  }
  if (Failed(result, "CreateDevice", error)) return 0;
  // A target of its own keeps the alpha that the back buffer's X8 format would drop.
  if (Failed(d->device->CreateRenderTarget(
                 scene.width, scene.height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &d->target, nullptr),
             "CreateRenderTarget",
             error) ||
      Failed(d->device->SetRenderTarget(0, d->target), "SetRenderTarget", error)) {
    return 0;
  }
  // Without an automatic depth surface, D3DRS_ZENABLE starts as D3DZB_FALSE, so a scene with a
  // depth buffer must still turn the test on in a draw's render states.
  if (scene.depthBuffer) {
    if (Failed(d->device->CreateDepthStencilSurface(
                   scene.width, scene.height, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &d->depth, nullptr),
               "CreateDepthStencilSurface",
               error) ||
        Failed(d->device->SetDepthStencilSurface(d->depth), "SetDepthStencilSurface", error)) {
      return 0;
    }
  } else {
    d->device->SetDepthStencilSurface(nullptr);
    d->device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }
  D3DVIEWPORT9 viewport = {0, 0, scene.width, scene.height, 0.0f, 1.0f};
  return !Failed(d->device->SetViewport(&viewport), "SetViewport", error);
}

// A stored level's rows and their bytes: 4 x 4 blocks for DXT, texels otherwise.
int StoredRows(const ReferenceTexture& t, uint32_t* rows, uint32_t* rowBytes) {
  switch (t.format) {
    case 0: *rows = t.height, *rowBytes = 4 * t.width; return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: *rows = t.height, *rowBytes = 2 * t.width; return 1;
    // Sizes round up to whole blocks of 8 bytes: a 5 x 5 DXT1 level has (5 + 3) / 4 = 2 rows of 2
    // * 8 = 16 bytes. The other DXT formats take 16 bytes a block.
    case D3DFMT_DXT1: *rows = (t.height + 3) / 4, *rowBytes = (t.width + 3) / 4 * 8; return 1;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: *rows = (t.height + 3) / 4, *rowBytes = (t.width + 3) / 4 * 16; return 1;
    default: return 0;
  }
}

int BindTexture(Device* d, const ReferenceTexture& t, std::string* error) {
  uint32_t rows = 0, rowBytes = 0;
  if (!StoredRows(t, &rows, &rowBytes)) {
    *error = "a texture's format is not one the drawer knows";
    return 0;
  }
  // Format 0 means 32-bit ARGB values in t.pixels; any other format is a D3DFORMAT number with its
  // raw bytes in t.data.
  const uint8_t* bytes = t.format == 0 ? (const uint8_t*)t.pixels.data() : t.data.data();
  size_t size = t.format == 0 ? t.pixels.size() * 4 : t.data.size();
  // The sizes must be equal, not merely sufficient, since the copy below reads rows * rowBytes
  // bytes. A 2 x 2 texture of format 0 needs 2 rows of 8 bytes, which is 4 pixels.
  if (size != (size_t)rows * rowBytes) {
    *error = "a texture's pixels do not match its size";
    return 0;
  }
  D3DFORMAT format = t.format == 0 ? D3DFMT_A8R8G8B8 : (D3DFORMAT)t.format;
  IDirect3DTexture9* texture = nullptr;
  if (Failed(d->device->CreateTexture(t.width, t.height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
             "CreateTexture",
             error)) {
    return 0;
  }
  // Handed to d before anything else can fail, so its destructor releases the texture on the error
  // returns below too.
  d->textures.push_back(texture);
  D3DLOCKED_RECT locked;
  if (Failed(texture->LockRect(0, &locked, nullptr, 0), "LockRect (texture)", error)) return 0;
  // Copied row by row because Pitch may be larger than rowBytes. For DXT a row, and so the pitch,
  // spans a line of blocks.
  for (uint32_t y = 0; y < rows; y++)
    memcpy((uint8_t*)locked.pBits + y * locked.Pitch, bytes + (size_t)y * rowBytes, rowBytes);
  texture->UnlockRect(0);
  return !Failed(d->device->SetTexture(t.stage, texture), "SetTexture", error);
}

// Sets only what the draw lists. Device state persists between draws, so a later draw inherits
// earlier states, transforms, lights and textures and need name only its changes.
int ApplyDraw(Device* d, const ReferenceDraw& draw, std::string* error) {
  IDirect3DDevice9* device = d->device;
  for (const ReferenceState& s : draw.renderStates) {
    if (Failed(device->SetRenderState((D3DRENDERSTATETYPE)s.type, s.value), "SetRenderState", error)) return 0;
  }
  for (const ReferenceState& s : draw.stageStates) {
    if (Failed(device->SetTextureStageState(s.stage, (D3DTEXTURESTAGESTATETYPE)s.type, s.value),
               "SetTextureStageState",
               error)) {
      return 0;
    }
  }
  for (const ReferenceState& s : draw.samplerStates) {
    if (Failed(device->SetSamplerState(s.stage, (D3DSAMPLERSTATETYPE)s.type, s.value), "SetSamplerState", error)) {
      return 0;
    }
  }
  for (const ReferenceTransform& t : draw.transforms) {
    D3DMATRIX m;
    memcpy(&m, t.m, sizeof m);
    if (Failed(device->SetTransform((D3DTRANSFORMSTATETYPE)t.transform, &m), "SetTransform", error)) return 0;
  }
  for (const ReferenceLight& l : draw.lights) {
    static_assert(sizeof(D3DLIGHT9) == sizeof l - 8);
    D3DLIGHT9 light;
    // The light's Direct3D fields start at type, after 8 bytes of index and enabled; the assertion
    // ties the remaining size to D3DLIGHT9.
    memcpy(&light, &l.type, sizeof light);
    if (Failed(device->SetLight(l.index, &light), "SetLight", error) ||
        Failed(device->LightEnable(l.index, l.enabled), "LightEnable", error)) {
      return 0;
    }
  }
  if (draw.hasMaterial) {
    static_assert(sizeof(D3DMATERIAL9) == sizeof draw.material);
    D3DMATERIAL9 material;
    memcpy(&material, &draw.material, sizeof material);
    if (Failed(device->SetMaterial(&material), "SetMaterial", error)) return 0;
  }
  for (const ReferenceTexture& t : draw.textures) {
    if (!BindTexture(d, t, error)) return 0;
  }
  return 1;
}

// Vertices a primitive count of this type needs.
uint32_t VerticesOf(uint32_t primitive, uint32_t count) {
  switch (primitive) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return 2 * count;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return 3 * count;
    // The first triangle takes three vertices and each further one adds a single vertex: 2
    // triangles need 4.
    default: return count + 2;  // strips and fans
  }
}

}  // namespace

// The picture is filled only after the last step that can report failure, so a return of 0 leaves
// it as the caller passed it.
int DrawReferenceScene(const ReferenceScene& scene, ReferencePicture* picture, std::string* error) {
  Device d;
  if (!Open(scene, &d, error)) return 0;
  IDirect3DDevice9* device = d.device;
  // Clear fails if asked for a depth clear with no depth surface attached, so the flag follows
  // scene.depthBuffer.
  DWORD clearFlags = D3DCLEAR_TARGET | (scene.depthBuffer ? D3DCLEAR_ZBUFFER : 0);
  if (Failed(device->Clear(0, nullptr, clearFlags, scene.clearColour, scene.clearDepth, 0), "Clear", error) ||
      Failed(device->BeginScene(), "BeginScene", error)) {
    return 0;
  }
  for (const ReferenceDraw& draw : scene.draws) {
    if (!ApplyDraw(&d, draw, error)) return 0;
    // A draw without primitives still applies its states, which lets one entry set up what many
    // later draws share.
    if (draw.primitiveCount == 0) continue;
    // DrawPrimitiveUP gets a pointer but no length, so the size is checked here: a strip of 2
    // triangles at stride 20 needs 4 * 20 = 80 bytes. A stride of 0 would make the need 0 and
    // match even an empty buffer.
    if (draw.stride == 0 ||
        (uint64_t)VerticesOf(draw.primitive, draw.primitiveCount) * draw.stride > draw.vertices.size()) {
      *error = "a draw's vertices are fewer than its primitives need";
      return 0;
    }
    if (Failed(device->SetFVF(draw.fvf), "SetFVF", error) ||
        Failed(device->DrawPrimitiveUP(
                   (D3DPRIMITIVETYPE)draw.primitive, draw.primitiveCount, draw.vertices.data(), draw.stride),
               "DrawPrimitiveUP",
               error)) {
      return 0;
    }
  }
  // GetRenderTargetData needs a system-memory surface of the target's own size and format; the
  // target itself was created as not lockable.
  if (Failed(device->EndScene(), "EndScene", error) ||
      Failed(device->CreateOffscreenPlainSurface(
                 scene.width, scene.height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &d.readback, nullptr),
             "CreateOffscreenPlainSurface",
             error) ||
      Failed(device->GetRenderTargetData(d.target, d.readback), "GetRenderTargetData", error)) {
    return 0;
  }
  D3DLOCKED_RECT locked;
  if (Failed(d.readback->LockRect(&locked, nullptr, D3DLOCK_READONLY), "LockRect (read back)", error)) return 0;
  picture->width = scene.width, picture->height = scene.height;
  picture->pixels.resize((size_t)scene.width * scene.height);
  // The surface's rows may be padded to Pitch while the picture's are packed, so each row is
  // copied alone. A8R8G8B8 in little-endian memory reads as 0xAARRGGBB.
  for (uint32_t y = 0; y < scene.height; y++) {
    memcpy(picture->pixels.data() + (size_t)y * scene.width,
           (const uint8_t*)locked.pBits + y * locked.Pitch,
           scene.width * 4);
  }
  d.readback->UnlockRect();
  return 1;
}
