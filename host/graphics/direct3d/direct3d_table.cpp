#include "direct3d_table.h"

#include "direct3d_entry_points.h"
#include "frame_pacing.h"
#include "resource_entry_points.h"
#include "runtime/string_routines.h"

#define ROW(address, function) \
  { address, (const void*)&function }

// In the row order the call report counts by.
const RedirectRow kDirect3DRows[kDirect3DRowCount] = {
    ROW(0x158F00, SetPushBufferSize),
    ROW(0x158F20, CreateDevice),
    ROW(0x15A040, SetGpuRegisterShadow),
    ROW(0x15A010, SetRenderStateDirect117),
    ROW(0x15A720, SetRenderStateDirect118),
    ROW(0x15A290, SetRenderStateDirect119),
    ROW(0x15A600, SetRenderStateDirect120),
    ROW(0x15A650, SetRenderStateDirect121),
    ROW(0x15A6B0, SetRenderStateDirect122),
    ROW(0x15A390, SetRenderStateDirect123),
    ROW(0x15ADD0, SetRenderStateDirect124),
    ROW(0x15AE70, SetRenderStateDirect125),
    ROW(0x15AF00, SetRenderStateDirect126),
    ROW(0x15A350, SetRenderStateDirect127),
    ROW(0x15A2E0, SetRenderStateDirect128),
    ROW(0x15A3D0, SetRenderStateDirect129),
    ROW(0x15A520, SetRenderStateDirect130),
    ROW(0x15A5A0, SetRenderStateDirect131),
    ROW(0x15A210, SetRenderStateDirect132),
    ROW(0x15B0E0, SetRenderStateDirect133),
    ROW(0x15B140, SetRenderStateDirect134),
    ROW(0x159FB0, SetRenderStateDirect135),
    ROW(0x159FE0, SetRenderStateDirect136),
    ROW(0x15A250, SetRenderStateDirect137),
    ROW(0x15A430, SetRenderStateDirect138),
    ROW(0x15A4A0, SetRenderStateDirect139),
    ROW(0x15AF70, SetRenderStateDirect140),
    ROW(0x15B640, NoOpOneArg),
    ROW(0x15B660, NoOpOneArg),
    ROW(0x15A770, SetTextureStageState28),
    ROW(0x15A890, SetTextureStageState),
    ROW(0x15A900, SetTextureStageState29),
    ROW(0x15A940, SetTextureStageState30),
    ROW(0x15A070, SetRenderStateNotInline),
    ROW(0x15A980, SetTextureStageStateNotInline),
    ROW(0x15B1A0, D3DDevice_GetDeviceCaps),
    ROW(0x15B1C0, GetCreationParameters),
    ROW(0x15B200, SetGammaRamp),
    ROW(0x15B260, GetGammaRamp),
    ROW(0x15B290, CreateTexture),
    ROW(0x15B2C0, CreateVolumeTexture),
    ROW(0x15B2F0, CreateCubeTexture),
    ROW(0x15B320, CreateImageSurface),
    ROW(0x15B330, SetTransform),
    ROW(0x15B440, GetTransform),
    ROW(0x15B470, GetViewport),
    ROW(0x15B490, SetMaterial),
    ROW(0x15B4C0, GetLight),
    ROW(0x15B4F0, D3DDevice_Release),
    ROW(0x15B530, NoOpNoArg),
    ROW(0x15B5B0, GetVisibilityTestResult),
    ROW(0x15B700, Reset),
    ROW(0x15B7B0, SetRenderTarget),
    ROW(0x15BC40, GetBackBuffer),
    ROW(0x15BC80, CopyRects),
    ROW(0x15BF30, SetViewport),
    ROW(0x15C090, SetLight),
    ROW(0x15C270, LightEnable),
    ROW(0x15C360, SetTexture),
    ROW(0x15C4E0, SetPalette),
    ROW(0x15C570, SetIndices),
    ROW(0x15C9B0, Clear),
    ROW(0x15D2A0, CreateVertexShader),
    ROW(0x15D3E0, SetStreamSource),
    ROW(0x15D780, SetVertexShader),
    ROW(0x15D8E0, SetVertexShaderConstant),
    ROW(0x15DB90, D3DResource_AddRef),
    ROW(0x15DBD0, D3DResource_Release),
    ROW(0x15E3F0, D3DSurface_GetDesc),
    ROW(0x15E410, D3DSurface_LockRect),
    ROW(0x161100, D3DTexture_GetLevelDesc),
    ROW(0x161110, D3DTexture_GetSurfaceLevel),
    ROW(0x161160, D3DTexture_LockRect),
    ROW(0x161190, D3DCubeTexture_GetCubeMapSurface),
    ROW(0x1611F0, D3DCubeTexture_LockRect),
    ROW(0x161200, D3DVolumeTexture_GetLevelDesc),
    ROW(0x161210, D3DVolumeTexture_LockBox),
    ROW(0x164860, Direct3D_GetDeviceCaps),
    ROW(0x164890, Direct3D_CheckDeviceFormat),
    ROW(0x1652F0, Swap),
    ROW(0x1653B0, CreateIndexBuffer),
    ROW(0x1653F0, D3DPalette_Lock),
    ROW(0x165420, CreateVertexBuffer),
    ROW(0x165480, D3DVertexBuffer_Lock),
    ROW(0x1654E0, CreatePalette),
    ROW(0x165550, DrawVertices),
    ROW(0x1655F0, DrawIndexedVertices),
    ROW(0x166C30, DrawRectPatch),
    ROW(0x1673E0, NoOpOneArgB),
    ROW(0x167420, CreatePixelShader),
    ROW(0x167470, SetPixelShader),
    ROW(0x1AF7AD, SwizzleRect),
    ROW(0x1AFEFE, SwizzleBox),
    ROW(0x15B610, Direct3DStub93),
    ROW(0x15C600, Direct3DStub94),
    ROW(0x15C640, Direct3DStub95),
    ROW(0x15C670, Direct3DStub96),
    ROW(0x15C6D0, Direct3DStub97),
    ROW(0x15C790, Direct3DStub98),
    ROW(0x15C930, Direct3DStub99),
    ROW(0x15D470, Direct3DStub100),
    ROW(0x15D4D0, SelectVertexShader),
    ROW(0x15D550, Direct3DStub102),
    ROW(0x15D9D0, D3DResource_GetType),
    ROW(0x15DA70, Direct3DStub104),
    ROW(0x15DF60, NextRunningCounter),
    ROW(0x15E010, Direct3DStub106),
    ROW(0x15E330, Direct3DStub107),
};
static_assert(sizeof(kDirect3DRows) / sizeof(kDirect3DRows[0]) == 108, "the Direct3D table has 108 rows");

#undef ROW

Direct3DCallCounter gDirect3DCallCounters[kDirect3DRowCount];
std::atomic<uint32_t> gDirect3DThunksInstalled;

static void Put32(uint8_t* at, uint32_t value) { MemCopy(at, &value, 4); }

void EncodeCountingThunk(uint8_t* thunk, uint32_t thunkAddress, uint32_t counterAddress, uint32_t target) {
  MemFill(thunk, 0, kCountingThunkBytes);
  thunk[0] = 0xFF;
  thunk[1] = 0x05;
  Put32(thunk + 2, counterAddress);
  thunk[6] = 0xE9;
  Put32(thunk + 7, target - (thunkAddress + 11));
}
