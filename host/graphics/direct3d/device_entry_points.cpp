// The device and the state the game's Direct3D keeps: render and texture-stage states in the game's
// own arrays, the register shadow, slots, transforms, viewport, lights, gamma ramp and the stubs.
#include <atomic>

#include "device_caps.h"
#include "direct3d_entry_points.h"
#include "graphics/device_state.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "resource_entry_points.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

// The two stage operations are word numbers within a stage's row of 32; the write-mask method is a
// byte offset, divided by 4 to index the register shadow.
enum : uint32_t {
  kBackBufferFormat = 30,
  kDepthSurfaceFormat = 46,
  kColourWriteMaskMethod = 0x358,
  kStageColourOperation = 12,
  kStageAlphaOperation = 16,
};

// What the game holds as its device: only its address matters.
static uint32_t gDeviceHandle;

// Relaxed order is enough for these counters, since they only limit log lines or hand out numbers
// and guard no other data. Shader handles start at 256, which keeps the first ones clear of 0, the
// value SetPixelShader takes as no shader.
static std::atomic<uint32_t> gNotInlineLogs, gClearLogs, gPixelShaderLogs, gPixelShaderHandles{256}, gRunningCounter;

// The device's calls the game makes now and then: the first three at information level, the rest
// only when tracing.
static void LogDeviceCall(std::atomic<uint32_t>* count, const char* what) {
  // fetch_add returns the count before the call, so 0, 1 and 2 log as information and the fourth
  // call, seeing 3, goes to trace.
  uint32_t level = count->fetch_add(1, std::memory_order_relaxed) < 3 ? kLogInfo : kLogTrace;
  LogMessage(level, "d3d: %s", what);
}
static std::atomic<uint32_t> gReleaseLogs, gResetLogs, gCreatePixelShaderLogs;

// No range check: n must be below kRenderStateCount, or the pointer leaves the array in the game's
// memory.
static uint32_t* RenderStateWord(uint32_t n) { return GuestWordPointer(GAME_D3D_RENDER_STATES + 4 * n); }
// A stage's row is 32 words, or 128 bytes: stage 2, state 12 lies 256 + 48 = 304 bytes into the
// array. SetStageState checks the range for values that come from the game.
static uint32_t* StageStateWord(uint32_t stage, uint32_t state) {
  return GuestWordPointer(GAME_D3D_STAGE_STATES + 128 * stage + 4 * state);
}

uint32_t KW_STDCALL SetPushBufferSize(uint32_t size, uint32_t kickOffSize) {
  LogMessage(kLogInfo, "d3d: SetPushBufferSize(%u, %u)", size, kickOffSize);
  return 0;
}

// The presentation parameters' words that the log names.
struct PresentationParameters {
  // Thirteen words in the order the game passes them; ten come before flags, hence its offset of
  // 40.
  uint32_t width, height, backBufferFormat, backBufferCount, multiSampleType;
  uint32_t swapEffect, window, windowed, autoDepthStencil, autoDepthStencilFormat;
  uint32_t flags, refreshRate, presentationInterval;
};
static_assert(sizeof(PresentationParameters) == 52);
static_assert(offsetof(PresentationParameters, flags) == 40);

// A failed allocation ends in FatalError, so CreateDevice uses the result without a check of its
// own.
static HostResource* MakeDeviceSurface(uint32_t width, uint32_t height, uint32_t format) {
  HostResource* surface = AllocResource(kResourceSurface, kTypeBitsSurface);
  if (surface == nullptr) FatalError("out of memory for the device's surfaces");
  LayoutTexture(surface, width, height, 1, 1, format, 1);
  return surface;
}

// Makes the two surfaces first, then points the slots at them and sets the starting states.
// Adapter, device type, window and flags have no effect, and the result is 0.
uint32_t KW_STDCALL CreateDevice(uint32_t adapter, uint32_t deviceType, uint32_t window, uint32_t flags,
                                 const void* parameters, void** device) {
  // Zeroed first, so null parameters take the same path as parameters of all zeros and give a 640
  // by 480 device.
  PresentationParameters given = {};
  if (parameters != nullptr) MemCopy(&given, parameters, sizeof(given));
  LogMessage(kLogInfo,
             "d3d: CreateDevice(%ux%u, backbuffer format %x, %u buffers, multisample %x, flags %x, refresh %u, "
             "interval %x) - software renderer",
             given.width,
             given.height,
             given.backBufferFormat,
             given.backBufferCount,
             given.multiSampleType,
             given.flags,
             given.refreshRate,
             given.presentationInterval);
  // Each side falls back by itself: a width of 0 with a height of 720 gives 640 by 720.
  uint32_t width = given.width != 0 ? given.width : 640;
  uint32_t height = given.height != 0 ? given.height : 480;
  if (device != nullptr) *device = &gDeviceHandle;

  DeviceState& d = gDevice;
  d.backBuffer = MakeDeviceSurface(width, height, kBackBufferFormat);
  d.depthSurface = MakeDeviceSurface(width, height, kDepthSurfaceFormat);
  // The slots can change later through SetRenderTarget, while backBuffer stays as what
  // CurrentRenderTarget falls back to.
  d.renderTargetSlot = d.backBuffer;
  d.depthSurfaceSlot = d.depthSurface;

  d.viewport = {0, 0, width, height, 0.0f, 1.0f};
  // Every transform starts as the identity, so GetTransform gives a usable matrix before the game
  // sets one. Steps of 5 reach elements 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix.
  for (auto& matrix : d.transforms) {
    MemFill(matrix, 0, sizeof(matrix));
    for (uint32_t i = 0; i < 4; i++) matrix[5 * i] = 1.0f;
  }
  // The cast wraps at 256, so each of the three colour ramps runs from 0 to 255: byte 300 is
  // green's entry 44 and gets 44.
  for (uint32_t i = 0; i < kGammaRampBytes; i++) d.gammaRamp[i] = (uint8_t)i;

  *StageStateWord(0, kStageColourOperation) = 4;
  *StageStateWord(0, kStageAlphaOperation) = 2;
  // Starts at 1 because stage 0 has just been given different operations.
  for (uint32_t stage = 1; stage < kStageCount; stage++) {
    *StageStateWord(stage, kStageColourOperation) = 1;
    *StageStateWord(stage, kStageAlphaOperation) = 1;
  }
  // Offset 0x358 is word 214 of the shadow, the same word that GpuRegister(0x358) reads.
  d.registers[kColourWriteMaskMethod / 4] = 0x01010101;
  return 0;
}

// The mask keeps the index within the 2048 words and drops the two low bits: 0x2358 becomes 0x358,
// word 214. GpuRegister uses the same mask, and the two must stay alike.
uint32_t KW_FASTCALL SetGpuRegisterShadow(uint32_t methodOffset, uint32_t value) {
  gDevice.registers[(methodOffset & 0x1FFC) / 4] = value;
  return 0;
}

// Defines a setter for one fixed state number. It returns the value, not 0 as the other setters
// do, and has no range check, so each number listed must be below kRenderStateCount.
#define KW_DEFINE_DIRECT_RENDER_STATE(n)                        \
  uint32_t KW_STDCALL SetRenderStateDirect##n(uint32_t value) { \
    *RenderStateWord(n) = value;                                \
    return value;                                               \
  }
KW_DIRECT_RENDER_STATES(KW_DEFINE_DIRECT_RENDER_STATE)
#undef KW_DEFINE_DIRECT_RENDER_STATE

uint32_t KW_STDCALL NoOpOneArg(uint32_t) { return 0; }
uint32_t KW_STDCALL NoOpNoArg() { return 0; }
uint32_t KW_STDCALL NoOpOneArgB(uint32_t) { return 0; }

// A stage or state out of range is dropped without a word; storing it would overwrite another
// state or the game's memory beyond the array.
static void SetStageState(uint32_t stage, uint32_t state, uint32_t value) {
  if (stage < kStageCount && state < kStageStateCount) *StageStateWord(stage, state) = value;
}

uint32_t KW_STDCALL SetTextureStageState28(uint32_t stage, uint32_t value) {
  SetStageState(stage, 28, value);
  return 0;
}
uint32_t KW_STDCALL SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
  SetStageState(stage, state, value);
  return 0;
}
uint32_t KW_STDCALL SetTextureStageState29(uint32_t stage, uint32_t value) {
  SetStageState(stage, 29, value);
  return 0;
}
uint32_t KW_STDCALL SetTextureStageState30(uint32_t stage, uint32_t value) {
  SetStageState(stage, 30, value);
  return 0;
}
uint32_t KW_STDCALL SetTextureStageStateNotInline(uint32_t stage, uint32_t state, uint32_t value) {
  SetStageState(stage, state, value);
  return 0;
}

// The state number comes from the caller here, so it is checked before the store; one out of range
// is still logged, if among the first ten calls, and still returns 0.
uint32_t KW_STDCALL SetRenderStateNotInline(uint32_t state, uint32_t value) {
  if (gNotInlineLogs.fetch_add(1, std::memory_order_relaxed) < 10) {
    LogMessage(kLogInfo, "d3d: SetRenderStateNotInline(%u, %x)", state, value);
  }
  if (state < kRenderStateCount) *RenderStateWord(state) = value;
  return 0;
}

uint32_t KW_STDCALL D3DDevice_GetDeviceCaps(void* caps) {
  if (caps != nullptr) FillDeviceCaps(caps);
  return 0;
}
uint32_t KW_STDCALL Direct3D_GetDeviceCaps(uint32_t adapter, uint32_t deviceType, void* caps) {
  if (caps != nullptr) FillDeviceCaps(caps);
  return 0;
}
// Zero is Direct3D's success code, so every format asked about is accepted.
uint32_t KW_STDCALL Direct3D_CheckDeviceFormat(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

uint32_t KW_STDCALL GetCreationParameters(uint32_t* parameters) {
  if (parameters == nullptr) return 0;
  static constexpr uint32_t kCreation[4] = {0, 1, 0, 0x40};
  MemCopy(parameters, kCreation, sizeof(kCreation));
  return 0;
}

uint32_t KW_STDCALL SetGammaRamp(uint32_t flags, const uint8_t* ramp) {
  if (ramp != nullptr) MemCopy(gDevice.gammaRamp, ramp, kGammaRampBytes);
  return 0;
}
uint32_t KW_STDCALL GetGammaRamp(uint8_t* ramp) {
  if (ramp != nullptr) MemCopy(ramp, gDevice.gammaRamp, kGammaRampBytes);
  return 0;
}

uint32_t KW_STDCALL SetTransform(uint32_t index, const float* matrix) {
  if (index < kTransformCount && matrix != nullptr) MemCopy(gDevice.transforms[index], matrix, 64);
  return 0;
}
// For an index of 512 or more the caller's matrix is left as it was, and the result is still 0.
uint32_t KW_STDCALL GetTransform(uint32_t index, float* matrix) {
  if (index < kTransformCount && matrix != nullptr) MemCopy(matrix, gDevice.transforms[index], 64);
  return 0;
}

uint32_t KW_STDCALL GetViewport(void* viewport) {
  if (viewport != nullptr) MemCopy(viewport, &gDevice.viewport, sizeof(DeviceViewport));
  return 0;
}
// Stored as given, with no clamping to the render target's size.
uint32_t KW_STDCALL SetViewport(const void* viewport) {
  if (viewport != nullptr) MemCopy(&gDevice.viewport, viewport, sizeof(DeviceViewport));
  return 0;
}

uint32_t KW_STDCALL SetMaterial(const void* material) {
  if (material != nullptr) MemCopy(gDevice.material, material, kMaterialBytes);
  return 0;
}

uint32_t KW_STDCALL GetLight(uint32_t index, void* light) {
  if (index < kLightCount && light != nullptr) MemCopy(light, gDevice.lights[index], kLightBytes);
  return 0;
}
uint32_t KW_STDCALL SetLight(uint32_t index, const void* light) {
  if (index < kLightCount && light != nullptr) MemCopy(gDevice.lights[index], light, kLightBytes);
  return 0;
}
uint32_t KW_STDCALL LightEnable(uint32_t index, uint32_t enable) {
  // Compared with 0 before it is narrowed to a byte: a plain cast would turn an enable value of
  // 0x100 into 0.
  if (index < kLightCount) gDevice.lightEnabled[index] = enable != 0;
  return 0;
}

uint32_t KW_STDCALL D3DDevice_Release() {
  LogDeviceCall(&gReleaseLogs, "Release(device)");
  return 0;
}
// The parameters are not read: surfaces, slots and states stay as they were.
uint32_t KW_STDCALL Reset(const void* parameters) {
  LogDeviceCall(&gResetLogs, "Reset");
  return 0;
}

// No test is counted: the answer is there at once, the same for each index, with a time stamp of
// 0.
uint32_t KW_STDCALL GetVisibilityTestResult(uint32_t index, uint32_t* result, uint64_t* timeStamp) {
  if (result != nullptr) *result = 1000;
  if (timeStamp != nullptr) MemFill(timeStamp, 0, 8);
  return 0;
}

// The two nulls differ: a null target keeps the current one, while a null depth surface empties
// its slot.
uint32_t KW_STDCALL SetRenderTarget(HostResource* target, HostResource* depthSurface) {
  if (target != nullptr) gDevice.renderTargetSlot = target;
  gDevice.depthSurfaceSlot = depthSurface;
  return 0;
}

uint32_t KW_STDCALL GetBackBuffer(int32_t index, uint32_t type, HostResource** backBuffer) {
  HostResource* surface = gDevice.backBuffer;
  // The low 16 bits hold a count, raised for the pointer handed out. The mask keeps a carry out of
  // the upper bits: 0x00050001 becomes 0x00050002, and a count of 0xFFFF wraps to 0.
  if (surface != nullptr) surface->common = (surface->common & 0xFFFF0000u) | ((surface->common + 1) & 0xFFFFu);
  if (backBuffer != nullptr) *backBuffer = surface;
  return 0;
}

uint32_t KW_STDCALL SetTexture(uint32_t stage, HostResource* texture) {
  if (stage < kStageCount) gDevice.textureSlots[stage] = texture;
  return 0;
}
uint32_t KW_STDCALL SetPalette(uint32_t stage, HostResource* palette) {
  // Leaves before the generation rises, so a bad stage does not signal a palette change.
  if (stage >= kStageCount) return 0;
  gDevice.paletteSlots[stage] = palette;
  gDevice.paletteGeneration++;
  return 0;
}

// Returns the buffer's data address, not a status, and stores the same address in the game's own
// memory; a null buffer gives 0 in both.
uint32_t KW_STDCALL SetIndices(HostResource* indexBuffer, uint32_t baseVertexIndex) {
  gDevice.indexBuffer = indexBuffer;
  gDevice.baseVertexIndex = baseVertexIndex;
  uint32_t data = indexBuffer != nullptr ? indexBuffer->dataAddress : 0;
  *GuestWordPointer(GAME_D3D_INDEX_DATA) = data;
  return data;
}

uint32_t KW_STDCALL SetStreamSource(uint32_t stream, HostResource* buffer, uint32_t stride) {
  if (stream < kStreamCount) gDevice.streams[stream] = {buffer, stride};
  return 0;
}

uint32_t KW_STDCALL Clear(uint32_t count, const void* rectangles, uint32_t flags, uint32_t colour, float z,
                          uint32_t stencil) {
  if (gClearLogs.fetch_add(1, std::memory_order_relaxed) < 3) {
    LogMessage(kLogInfo, "d3d: Clear(flags %x, color %08x)", flags, colour);
  }
  // Before the device exists there is no target to clear.
  if (CurrentRenderTarget() == nullptr) return 0;
  // The clear is recorded for the frame, not carried out here.
  RecordClear(count, (const ClearRectangle*)rectangles, flags, colour, z, stencil);
  return 0;
}

uint32_t KW_STDCALL CreatePixelShader(const void* function, uint32_t* handle) {
  // The function is not read; each call takes a new number, 256 and then 257, even when handle is
  // null.
  uint32_t made = gPixelShaderHandles.fetch_add(1, std::memory_order_relaxed);
  if (handle != nullptr) *handle = made;
  LogDeviceCall(&gCreatePixelShaderLogs, "CreatePixelShader");
  return 0;
}

uint32_t KW_STDCALL SetPixelShader(uint32_t handle) {
  // Handle 0 is tested first, so switching shaders off does not use up the three warnings.
  if (handle != 0 && gPixelShaderLogs.fetch_add(1, std::memory_order_relaxed) < 3) {
    LogMessage(kLogWarning, "d3d: pixel shader %x set (not supported yet)", handle);
  }
  return 0;
}

// fetch_add returns the old value; adding 1 makes the first answer 1.
uint32_t KW_STDCALL NextRunningCounter(uint32_t) { return gRunningCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

// These stubs do nothing, but their parameter counts matter: under stdcall the called function
// removes its arguments, so a wrong count would leave the game's stack unbalanced.
uint32_t KW_STDCALL Direct3DStub93() { return 0; }
uint32_t KW_STDCALL Direct3DStub94() { return 0; }
uint32_t KW_STDCALL Direct3DStub95() { return 0; }
uint32_t KW_STDCALL Direct3DStub96(uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub97(uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub98(uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub99(uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub100(uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub102(uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub104(uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub106(uint32_t, uint32_t) { return 0; }
uint32_t KW_STDCALL Direct3DStub107(uint32_t) { return 0; }
