// The device's records against Direct3D 8's own headers (mingw-w64's d3d8types.h and d3d8caps.h):
// the caps record's layout and values by the structure's field names, declarations made with the
// D3DVSD_* macros (with the Xbox's type codes; the skip-bytes token, which the PC lacks, by hand),
// vertex formats made with the D3DFVF_* macros, and the presentation parameters by name.
#include <gtest/gtest.h>

#include <windows.h>

#include <d3d8.h>

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/device_state.h"
#include "graphics/direct3d/device_caps.h"
#include "graphics/direct3d/direct3d_entry_points.h"
#include "graphics/direct3d/vertex_shaders.h"
#include "test_platform.h"

TEST(Direct3DReference, TheCapsRecordIsDirect3D8s) {
  EXPECT_EQ(sizeof(DeviceCaps), sizeof(D3DCAPS8));
// A macro because offsetof needs member names, which a function cannot take. #theirs puts the
// Direct3D name into the failure message, and the semicolon is part of the macro, so the uses
// below carry none.
#define KW_SAME_OFFSET(ours, theirs) EXPECT_EQ(offsetof(DeviceCaps, ours), offsetof(D3DCAPS8, theirs)) << #theirs;
  KW_SAME_OFFSET(deviceType, DeviceType)
  KW_SAME_OFFSET(adapterOrdinal, AdapterOrdinal)
  KW_SAME_OFFSET(caps, Caps)
  KW_SAME_OFFSET(caps2, Caps2)
  KW_SAME_OFFSET(caps3, Caps3)
  KW_SAME_OFFSET(presentationIntervals, PresentationIntervals)
  KW_SAME_OFFSET(cursorCaps, CursorCaps)
  KW_SAME_OFFSET(devCaps, DevCaps)
  KW_SAME_OFFSET(primitiveMiscCaps, PrimitiveMiscCaps)
  KW_SAME_OFFSET(rasterCaps, RasterCaps)
  KW_SAME_OFFSET(zCompareCaps, ZCmpCaps)
  KW_SAME_OFFSET(sourceBlendCaps, SrcBlendCaps)
  KW_SAME_OFFSET(destinationBlendCaps, DestBlendCaps)
  KW_SAME_OFFSET(alphaCompareCaps, AlphaCmpCaps)
  KW_SAME_OFFSET(shadeCaps, ShadeCaps)
  KW_SAME_OFFSET(textureCaps, TextureCaps)
  KW_SAME_OFFSET(textureFilterCaps, TextureFilterCaps)
  KW_SAME_OFFSET(cubeTextureFilterCaps, CubeTextureFilterCaps)
  KW_SAME_OFFSET(volumeTextureFilterCaps, VolumeTextureFilterCaps)
  KW_SAME_OFFSET(textureAddressCaps, TextureAddressCaps)
  KW_SAME_OFFSET(volumeTextureAddressCaps, VolumeTextureAddressCaps)
  KW_SAME_OFFSET(lineCaps, LineCaps)
  KW_SAME_OFFSET(maxTextureWidth, MaxTextureWidth)
  KW_SAME_OFFSET(maxTextureHeight, MaxTextureHeight)
  KW_SAME_OFFSET(maxVolumeExtent, MaxVolumeExtent)
  KW_SAME_OFFSET(maxTextureRepeat, MaxTextureRepeat)
  KW_SAME_OFFSET(maxTextureAspectRatio, MaxTextureAspectRatio)
  KW_SAME_OFFSET(maxAnisotropy, MaxAnisotropy)
  KW_SAME_OFFSET(maxVertexW, MaxVertexW)
  KW_SAME_OFFSET(guardBandLeft, GuardBandLeft)
  KW_SAME_OFFSET(guardBandTop, GuardBandTop)
  KW_SAME_OFFSET(guardBandRight, GuardBandRight)
  KW_SAME_OFFSET(guardBandBottom, GuardBandBottom)
  KW_SAME_OFFSET(extentsAdjust, ExtentsAdjust)
  KW_SAME_OFFSET(stencilCaps, StencilCaps)
  KW_SAME_OFFSET(vertexFormatCaps, FVFCaps)
  KW_SAME_OFFSET(textureOperationCaps, TextureOpCaps)
  KW_SAME_OFFSET(maxTextureBlendStages, MaxTextureBlendStages)
  KW_SAME_OFFSET(maxSimultaneousTextures, MaxSimultaneousTextures)
  KW_SAME_OFFSET(vertexProcessingCaps, VertexProcessingCaps)
  KW_SAME_OFFSET(maxActiveLights, MaxActiveLights)
  KW_SAME_OFFSET(maxUserClipPlanes, MaxUserClipPlanes)
  KW_SAME_OFFSET(maxVertexBlendMatrices, MaxVertexBlendMatrices)
  KW_SAME_OFFSET(maxVertexBlendMatrixIndex, MaxVertexBlendMatrixIndex)
  KW_SAME_OFFSET(maxPointSize, MaxPointSize)
  KW_SAME_OFFSET(maxPrimitiveCount, MaxPrimitiveCount)
  KW_SAME_OFFSET(maxVertexIndex, MaxVertexIndex)
  KW_SAME_OFFSET(maxStreams, MaxStreams)
  KW_SAME_OFFSET(maxStreamStride, MaxStreamStride)
  KW_SAME_OFFSET(vertexShaderVersion, VertexShaderVersion)
  KW_SAME_OFFSET(maxVertexShaderConstants, MaxVertexShaderConst)
  KW_SAME_OFFSET(pixelShaderVersion, PixelShaderVersion)
  KW_SAME_OFFSET(maxPixelShaderValue, MaxPixelShaderValue)
#undef KW_SAME_OFFSET
}

// Hands a D3DCAPS8 to the device's own function, so these values sit under the right names only
// while the offsets compared above agree. If that test fails too, look there first.
TEST(Direct3DReference, TheCapsValuesByTheirNames) {
  D3DCAPS8 caps;
  // The fill makes a field that the call leaves unwritten show up as 0xCCCCCCCC. Without it, a
  // skipped field that should be 0, such as CursorCaps, could pass by chance.
  memset(&caps, 0xCC, sizeof(caps));
  EXPECT_EQ(D3DDevice_GetDeviceCaps(&caps), 0u);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(caps.AdapterOrdinal, 0u);
  EXPECT_EQ(caps.PresentationIntervals,
            (DWORD)(D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO |
                    D3DPRESENT_INTERVAL_THREE | D3DPRESENT_INTERVAL_FOUR));
  EXPECT_EQ(caps.CursorCaps, 0u);
  // The masks are compared as whole numbers, so a bit too many fails just as a bit too few does.
  EXPECT_EQ(caps.ZCmpCaps, 0xFFu);
  EXPECT_EQ(caps.SrcBlendCaps, 0x1FFFu);
  EXPECT_EQ(caps.TextureAddressCaps, 0x3Fu);
  EXPECT_EQ(caps.LineCaps, 0x1Fu);
  EXPECT_EQ(caps.MaxTextureWidth, 4096u);
  EXPECT_EQ(caps.MaxTextureHeight, 4096u);
  EXPECT_EQ(caps.MaxVolumeExtent, 512u);
  EXPECT_EQ(caps.MaxAnisotropy, 8u);
  // The float limits are compared exactly, with no tolerance: the record has to hold the same
  // float constant.
  EXPECT_EQ(caps.MaxVertexW, 1e10f);
  EXPECT_EQ(caps.GuardBandLeft, -1e6f);
  EXPECT_EQ(caps.GuardBandBottom, 1e6f);
  EXPECT_EQ(caps.ExtentsAdjust, 0.0f);
  EXPECT_EQ(caps.StencilCaps, 0xFFu);
  EXPECT_EQ(caps.TextureOpCaps, 0x3FFFFFFu);
  EXPECT_EQ(caps.MaxTextureBlendStages, 4u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 4u);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ(caps.MaxUserClipPlanes, 4u);
  EXPECT_EQ(caps.MaxVertexBlendMatrices, 4u);
  EXPECT_EQ(caps.MaxVertexBlendMatrixIndex, 0u);
  EXPECT_EQ(caps.MaxPointSize, 64.0f);
  EXPECT_EQ(caps.MaxPrimitiveCount, 0xFFFFFu);
  EXPECT_EQ(caps.MaxVertexIndex, 0xFFFFu);
  EXPECT_EQ(caps.MaxStreams, 16u);
  EXPECT_EQ(caps.MaxStreamStride, 256u);
  // The two version macros differ in their upper half (0xFFFE for vertex shaders, 0xFFFF for pixel
  // shaders), so swapped fields fail although both are 1.1.
  EXPECT_EQ(caps.VertexShaderVersion, (DWORD)D3DVS_VERSION(1, 1));
  EXPECT_EQ(caps.MaxVertexShaderConst, 192u);
  EXPECT_EQ(caps.PixelShaderVersion, (DWORD)D3DPS_VERSION(1, 1));
  EXPECT_EQ(caps.MaxPixelShaderValue, 1.0f);
}

namespace {

// One vertex input as a plain value. The expected rows below are brace lists in this member order:
// stream, register, type code, size in bytes, offset in the vertex. The defaulted comparison is
// what lets whole vectors be compared.
struct Input {
  uint32_t stream, reg, type, size, offset;
  bool operator==(const Input&) const = default;
};

// A null record gives an empty list, so a layout that was not found fails as a mismatch instead of
// crashing the test.
std::vector<Input> InputsOf(const VertexShaderRecord* record) {
  std::vector<Input> inputs;
  for (uint32_t i = 0; record != nullptr && i < record->inputCount; i++) {
    const VertexInput& in = record->inputs[i];
    inputs.push_back({in.stream, in.vertexRegister, in.type, in.size, in.offset});
  }
  return inputs;
}

// The Xbox's skip of a count of bytes: a stream-data token with bits 28 and 27 set.
constexpr DWORD SkipBytes(DWORD count) {
  // Bit 28 alone is D3DVSD_SKIP, which counts DWORDs; bit 27 on top makes the count bytes.
  // SkipBytes(6) is 0x40000000 | 0x18000000 | 0x60000 = 0x58060000.
  return (DWORD)D3DVSD_MAKETOKENTYPE(D3DVSD_TOKEN_STREAMDATA) | 0x18000000 | count << 16;
}

}  // namespace

TEST(Direct3DReference, DeclarationsMadeWithTheD3DVSDMacros) {
  ResetVertexShaders();
  // Offsets run on within a stream and start again at 0 with each stream token. In stream 0 the
  // float3 takes bytes 0 to 11 and the skip of 2 DWORDs adds 8, which puts register 3 at 20. In
  // stream 1 the float2 takes 8 bytes and the byte skip adds 6, which puts register 10 at 14. The
  // four zeros are the data of the one constant announced by D3DVSD_CONST, not tokens of their
  // own. The constant and the tessellator normal add no input.
  const DWORD declaration[] = {
      D3DVSD_STREAM(0),
      D3DVSD_REG(0, 0x32),  // float3
      D3DVSD_SKIP(2),
      D3DVSD_REG(3, 0x40),  // D3DCOLOR
      D3DVSD_NOP(),
      D3DVSD_STREAM(1),
      D3DVSD_REG(9, 0x22),  // float2
      SkipBytes(6),
      D3DVSD_REG(10, 0x12),  // float1
      D3DVSD_CONST(0, 1),
      0,
      0,
      0,
      0,
      D3DVSD_TESSNORMAL(0, 2),
      D3DVSD_STREAM_TESS(),
      D3DVSD_REG(11, 0x16),  // packed normal: in stream 0 again, from offset 0
      D3DVSD_END(),
  };
  uint32_t handle = 0;
  // There is no shader code, only a declaration. The handle is needed for the lookup that follows,
  // so a failure ends the test here.
  ASSERT_EQ(CreateVertexShader((const uint32_t*)declaration, nullptr, &handle, 0), 0u);
  EXPECT_EQ(
      InputsOf(GetVertexLayout(handle, nullptr)),
      (std::vector<Input>{
          {0, 0, 0x32, 12, 0}, {0, 3, 0x40, 4, 20}, {1, 9, 0x22, 8, 0}, {1, 10, 0x12, 4, 14}, {0, 11, 0x16, 4, 0}}));
  ResetVertexShaders();
}

TEST(Direct3DReference, VertexFormatsMadeWithTheD3DFVFMacros) {
  // A format with the inputs it should unfold into, the size of the whole vertex in bytes, and
  // whether its position is already transformed.
  struct Case {
    DWORD format;
    std::vector<Input> inputs;
    uint32_t size, pretransformed;
  };
  // Inputs are packed in the format's fixed order, without gaps. In the second case position and
  // normal take 12 bytes each, the specular colour 4, then a float3 and a float1 texture
  // coordinate: 12 + 12 + 4 + 12 + 4 = 44. A texture coordinate with no size given is a float2, as
  // D3DFVF_TEXCOORDSIZE2 contributes no bits. So in the last case sets 0 to 2 all take 8 bytes and
  // only set 3 takes 16. Blend weights go to register 1, with one float per weight.
  const Case cases[] = {
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
       {{0, 0, 0x42, 16, 0}, {0, 3, 0x40, 4, 16}, {0, 9, 0x22, 8, 20}},
       28,
       1},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1),
       {{0, 0, 0x32, 12, 0}, {0, 2, 0x32, 12, 12}, {0, 4, 0x40, 4, 24}, {0, 9, 0x32, 12, 28}, {0, 10, 0x12, 4, 40}},
       44,
       0},
      {D3DFVF_XYZB3 | D3DFVF_DIFFUSE, {{0, 0, 0x32, 12, 0}, {0, 1, 0x32, 12, 12}, {0, 3, 0x40, 4, 24}}, 28, 0},
      {D3DFVF_XYZB1 | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE4(3) | D3DFVF_TEXCOORDSIZE2(1),
       {{0, 0, 0x32, 12, 0},
        {0, 1, 0x12, 4, 12},
        {0, 9, 0x22, 8, 16},
        {0, 10, 0x22, 8, 24},
        {0, 11, 0x22, 8, 32},
        {0, 12, 0x42, 16, 40}},
       56,
       0},
  };
  for (const Case& c : cases) {
    uint32_t size = 0;
    // The vertex format goes in the same argument as the shader handle of the previous test. The
    // second argument receives the vertex size and may be null, as it was there.
    const VertexShaderRecord* record = GetVertexLayout(c.format, &size);
    // InputsOf would accept a null record, but the read of pretransformed below would not.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(InputsOf(record), c.inputs) << std::hex << c.format;
    EXPECT_EQ(size, c.size) << std::hex << c.format;
    EXPECT_EQ(record->pretransformed, c.pretransformed) << std::hex << c.format;
  }
}

TEST(Direct3DReference, TheDeviceReadsThePresentationParametersByTheirNames) {
  // The game's memory from its stage states on, which the device writes.
  std::vector<uint8_t> memory(0x10000);
  // The view is the amount added to a game address to reach host memory. With 0x178000 taken off,
  // that game address lands on the first byte of the buffer, and the 0x10000 bytes reach up to
  // 0x187FFF. A write by the device outside this range would miss the buffer.
  gGuestMemoryView = (uintptr_t)memory.data() - 0x178000;
  D3DPRESENT_PARAMETERS parameters = {};
  // The values differ from field to field, so two fields read in each other's place change the log
  // line expected below.
  parameters.BackBufferWidth = 1024;
  parameters.BackBufferHeight = 768;
  parameters.BackBufferFormat = (D3DFORMAT)0x1E;
  parameters.BackBufferCount = 2;
  parameters.MultiSampleType = (D3DMULTISAMPLE_TYPE)0x1011;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = (D3DFORMAT)0x2A;
  parameters.Flags = 0x40;
  parameters.FullScreen_RefreshRateInHz = 60;
  parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  // Throws away what was logged before, so the next call returns the lines of CreateDevice alone.
  TakeTestLog();
  void* device = nullptr;
  ASSERT_EQ(CreateDevice(0, D3DDEVTYPE_HAL, 0, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device), 0u);
  // Format, multisample type, flags and interval are printed in hexadecimal, the sizes, buffer
  // count and refresh rate in decimal: 0x1E appears as 1e, but 60 as 60.
  EXPECT_EQ(TakeTestLog(),
            std::vector<std::string>{"INFO d3d: CreateDevice(1024x768, backbuffer format 1e, 2 buffers, multisample "
                                     "1011, flags 40, refresh 60, interval 80000000) - software renderer"});
  D3DVIEWPORT8 viewport;
  // GetViewport fills the Direct3D structure directly, so its size has to match the device's own
  // record.
  static_assert(sizeof(D3DVIEWPORT8) == sizeof(DeviceViewport));
  EXPECT_EQ(GetViewport(&viewport), 0u);
  EXPECT_EQ(viewport.Width, 1024u);
  EXPECT_EQ(viewport.Height, 768u);
  EXPECT_EQ(viewport.MaxZ, 1.0f);

  D3DDEVICE_CREATION_PARAMETERS creation;
  // The structure is passed as an array of 32-bit words. It comes to four words only where a
  // window handle is 4 bytes, so this also ties the test to a 32-bit build.
  static_assert(sizeof(D3DDEVICE_CREATION_PARAMETERS) == 16);
  EXPECT_EQ(GetCreationParameters((uint32_t*)&creation), 0u);
  EXPECT_EQ(creation.AdapterOrdinal, 0u);
  EXPECT_EQ(creation.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(creation.hFocusWindow, nullptr);
  EXPECT_EQ(creation.BehaviorFlags, (DWORD)D3DCREATE_HARDWARE_VERTEXPROCESSING);

  // The records the device copies whole are Direct3D 8's.
  EXPECT_EQ(sizeof(D3DLIGHT8), (size_t)kLightBytes);
  // A material is four colours of four floats and one power: 17 floats, 68 bytes.
  EXPECT_EQ(sizeof(D3DMATERIAL8), (size_t)kMaterialBytes);
  // The view must not outlive the buffer, which is freed when the test returns.
  gGuestMemoryView = 0;
}
