// The host's versions of the game's Direct3D functions that keep the device's state (the rows of
// the Direct3D table other than the resources' and the frame end's), each with the game's calling
// convention and the stack bytes its row removes. Results are Direct3D's: 0 for success.
#pragma once

#include <stdint.h>

#include "runtime/platform.h"


struct HostResource;

uint32_t KW_STDCALL SetPushBufferSize(uint32_t size, uint32_t kickOffSize);
uint32_t KW_STDCALL CreateDevice(uint32_t adapter, uint32_t deviceType, uint32_t window, uint32_t flags,
                                 const void* parameters, void** device);
// The game's inlined register writes: the method offset in ecx, the value in edx.
uint32_t KW_FASTCALL SetGpuRegisterShadow(uint32_t methodOffset, uint32_t value);

#define KW_DIRECT_RENDER_STATES(X)                                                                                \
  X(117)                                                                                                          \
  X(118)                                                                                                          \
  X(119) X(120) X(121) X(122) X(123) X(124) X(125) X(126) X(127) X(128) X(129) X(130) X(131) X(132) X(133) X(134) \
      X(135) X(136) X(137) X(138) X(139) X(140)
#define KW_DECLARE_DIRECT_RENDER_STATE(n) uint32_t KW_STDCALL SetRenderStateDirect##n(uint32_t value);
KW_DIRECT_RENDER_STATES(KW_DECLARE_DIRECT_RENDER_STATE)
#undef KW_DECLARE_DIRECT_RENDER_STATE

uint32_t KW_STDCALL NoOpOneArg(uint32_t);
uint32_t KW_STDCALL NoOpNoArg();
uint32_t KW_STDCALL NoOpOneArgB(uint32_t);
uint32_t KW_STDCALL SetTextureStageState28(uint32_t stage, uint32_t value);
uint32_t KW_STDCALL SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
uint32_t KW_STDCALL SetTextureStageState29(uint32_t stage, uint32_t value);
uint32_t KW_STDCALL SetTextureStageState30(uint32_t stage, uint32_t value);
uint32_t KW_STDCALL SetRenderStateNotInline(uint32_t state, uint32_t value);
uint32_t KW_STDCALL SetTextureStageStateNotInline(uint32_t stage, uint32_t state, uint32_t value);
uint32_t KW_STDCALL D3DDevice_GetDeviceCaps(void* caps);
uint32_t KW_STDCALL GetCreationParameters(uint32_t* parameters);
uint32_t KW_STDCALL SetGammaRamp(uint32_t flags, const uint8_t* ramp);
uint32_t KW_STDCALL GetGammaRamp(uint8_t* ramp);
uint32_t KW_STDCALL SetTransform(uint32_t index, const float* matrix);
uint32_t KW_STDCALL GetTransform(uint32_t index, float* matrix);
uint32_t KW_STDCALL GetViewport(void* viewport);
uint32_t KW_STDCALL SetMaterial(const void* material);
uint32_t KW_STDCALL GetLight(uint32_t index, void* light);
uint32_t KW_STDCALL D3DDevice_Release();
uint32_t KW_STDCALL GetVisibilityTestResult(uint32_t index, uint32_t* result, uint64_t* timeStamp);
uint32_t KW_STDCALL Reset(const void* parameters);
uint32_t KW_STDCALL SetRenderTarget(HostResource* target, HostResource* depthSurface);
uint32_t KW_STDCALL GetBackBuffer(int32_t index, uint32_t type, HostResource** backBuffer);
uint32_t KW_STDCALL SetViewport(const void* viewport);
uint32_t KW_STDCALL SetLight(uint32_t index, const void* light);
uint32_t KW_STDCALL LightEnable(uint32_t index, uint32_t enable);
uint32_t KW_STDCALL SetTexture(uint32_t stage, HostResource* texture);
uint32_t KW_STDCALL SetPalette(uint32_t stage, HostResource* palette);
uint32_t KW_STDCALL SetIndices(HostResource* indexBuffer, uint32_t baseVertexIndex);
uint32_t KW_STDCALL Clear(uint32_t count, const void* rectangles, uint32_t flags, uint32_t colour, float z,
                          uint32_t stencil);
uint32_t KW_STDCALL CreateVertexShader(const uint32_t* declaration, const uint32_t* program, uint32_t* handle,
                                       uint32_t usage);
uint32_t KW_STDCALL SetStreamSource(uint32_t stream, HostResource* buffer, uint32_t stride);
uint32_t KW_STDCALL SetVertexShader(uint32_t handle);
uint32_t KW_STDCALL SetVertexShaderConstant(int32_t first, const void* data, uint32_t count);
uint32_t KW_STDCALL Direct3D_GetDeviceCaps(uint32_t adapter, uint32_t deviceType, void* caps);
uint32_t KW_STDCALL Direct3D_CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                               uint32_t usage, uint32_t resourceType, uint32_t format);
uint32_t KW_STDCALL DrawVertices(uint32_t primitive, uint32_t start, uint32_t count);
uint32_t KW_STDCALL DrawIndexedVertices(uint32_t primitive, uint32_t count, const uint16_t* indices);
uint32_t KW_STDCALL DrawRectPatch(uint32_t handle, const float* segments, const void* info);
uint32_t KW_STDCALL CreatePixelShader(const void* function, uint32_t* handle);
uint32_t KW_STDCALL SetPixelShader(uint32_t handle);
uint32_t KW_STDCALL Direct3DStub93();
uint32_t KW_STDCALL Direct3DStub94();
uint32_t KW_STDCALL Direct3DStub95();
uint32_t KW_STDCALL Direct3DStub96(uint32_t);
uint32_t KW_STDCALL Direct3DStub97(uint32_t, uint32_t);
uint32_t KW_STDCALL Direct3DStub98(uint32_t, uint32_t, uint32_t);
uint32_t KW_STDCALL Direct3DStub99(uint32_t, uint32_t);
uint32_t KW_STDCALL Direct3DStub100(uint32_t, uint32_t);
uint32_t KW_STDCALL SelectVertexShader(uint32_t handle, uint32_t address);
uint32_t KW_STDCALL Direct3DStub102(uint32_t);
uint32_t KW_STDCALL Direct3DStub104(uint32_t);
uint32_t KW_STDCALL NextRunningCounter(uint32_t);
uint32_t KW_STDCALL Direct3DStub106(uint32_t, uint32_t);
uint32_t KW_STDCALL Direct3DStub107(uint32_t);
