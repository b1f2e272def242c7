// The resource rows' host functions called as the game calls them: stdcall, the callee removing
// exactly the row's stack bytes and keeping ebx, esi, edi and ebp; each answer read back as the game
// would read it.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "graphics/device_state.h"
#include "graphics/direct3d/resource_entry_points.h"
#include "graphics/host_address.h"
#include "render_thread_stand_in.h"
#include "title_checked_call.h"

// An address as the 32-bit word that goes on the stack or into a record; it holds only where
// addresses fit in 32 bits.
static uint32_t W(const void* pointer) { return (uint32_t)(uintptr_t)pointer; }

namespace {

struct Row {
  uint32_t row;
  const char* name;
  const void* function;
  uint32_t stackBytes;  // as the Direct3D table gives them
};

// The resource rows of the Direct3D table.
const Row kRows[] = {
    {39, "CreateTexture", (const void*)CreateTexture, 28},
    {40, "CreateVolumeTexture", (const void*)CreateVolumeTexture, 32},
    {41, "CreateCubeTexture", (const void*)CreateCubeTexture, 24},
    {42, "CreateImageSurface", (const void*)CreateImageSurface, 16},
    {54, "CopyRects", (const void*)CopyRects, 20},
    {66, "D3DResource_AddRef", (const void*)D3DResource_AddRef, 4},
    {67, "D3DResource_Release", (const void*)D3DResource_Release, 4},
    {68, "D3DSurface_GetDesc", (const void*)D3DSurface_GetDesc, 8},
    {69, "D3DSurface_LockRect", (const void*)D3DSurface_LockRect, 16},
    {70, "D3DTexture_GetLevelDesc", (const void*)D3DTexture_GetLevelDesc, 12},
    {71, "D3DTexture_GetSurfaceLevel", (const void*)D3DTexture_GetSurfaceLevel, 12},
    {72, "D3DTexture_LockRect", (const void*)D3DTexture_LockRect, 20},
    {73, "D3DCubeTexture_GetCubeMapSurface", (const void*)D3DCubeTexture_GetCubeMapSurface, 16},
    {74, "D3DCubeTexture_LockRect", (const void*)D3DCubeTexture_LockRect, 24},
    {75, "D3DVolumeTexture_GetLevelDesc", (const void*)D3DVolumeTexture_GetLevelDesc, 12},
    {76, "D3DVolumeTexture_LockBox", (const void*)D3DVolumeTexture_LockBox, 20},
    {80, "CreateIndexBuffer", (const void*)CreateIndexBuffer, 20},
    {81, "D3DPalette_Lock", (const void*)D3DPalette_Lock, 12},
    {82, "CreateVertexBuffer", (const void*)CreateVertexBuffer, 20},
    {83, "D3DVertexBuffer_Lock", (const void*)D3DVertexBuffer_Lock, 20},
    {84, "CreatePalette", (const void*)CreatePalette, 8},
    {91, "SwizzleRect", (const void*)SwizzleRect, 32},
    {92, "SwizzleBox", (const void*)SwizzleBox, 40},
    {103, "D3DResource_GetType", (const void*)D3DResource_GetType, 4},
};

// An unknown row fails the test but still yields a valid reference, the first row, so that Call
// can go on without a null check.
const Row& RowOf(uint32_t row) {
  for (const Row& r : kRows) {
    if (r.row == row) return r;
  }
  ADD_FAILURE() << "no row " << row;
  return kRows[0];
}

// Calls the row with its arguments on the stack; eax comes back.
uint32_t Call(uint32_t row, std::vector<uint32_t> arguments) {
  const Row& r = RowOf(row);
  // Guards the test itself: CreateTexture's 28 bytes need seven words, and a list of another
  // length would make the callee's stack clean-up look wrong for no fault of its own.
  EXPECT_EQ(arguments.size() * 4, r.stackBytes) << r.name << ": the test's own arguments";
  CheckedCall checked{};
  checked.function = W(r.function);
  checked.argumentCount = (uint32_t)arguments.size();
  checked.arguments = arguments.data();
  // Stdcall passes nothing in registers, so ecx and edx get recognisable junk: a function that
  // took an argument from either would work on nonsense.
  checked.ecx = 0xECECECEC;
  checked.edx = 0xEDEDEDED;
  checked.calleePops = r.stackBytes;
  uint32_t result = MakeCheckedCall(&checked);
  EXPECT_TRUE(CheckedCallKeptConvention(&checked))
      << r.name << ": stack " << (int)(checked.espAfter - checked.espAtCall) << " of " << r.stackBytes << ", ebx "
      << std::hex << checked.ebxAfter << " esi " << checked.esiAfter << " edi " << checked.ediAfter << " ebp "
      << checked.ebpAfter;
  return result;
}

}  // namespace

// Makes one resource of each kind, then puts every row of kRows through Call at least once, so the
// convention is checked on each; the values checked on the way show that the arguments arrived in
// the right order.
TEST(ResourceRowConventions, EveryRowRemovesItsBytesAndKeepsTheRegisters) {
  gDevice = {};
  ResetRecordingForTest();
  uint32_t texture = 0, volume = 0, cube = 0, surface = 0, view = 0, cubeView = 0, index = 0, vertex = 0, palette = 0,
           data = 0;
  uint32_t locked[3] = {};
  SurfaceDesc desc;
  VolumeDesc volumeDesc;

  EXPECT_EQ(Call(39, {100, 16, 1, 0, 18, 0, W(&texture)}), 0u);
  EXPECT_EQ(Call(40, {8, 8, 4, 0, 0, 6, 0, W(&volume)}), 0u);
  EXPECT_EQ(Call(41, {16, 0, 0, 6, 0, W(&cube)}), 0u);
  EXPECT_EQ(Call(42, {640, 480, 30, W(&surface)}), 0u);
  EXPECT_EQ(Call(80, {64, 0, 101, 0, W(&index)}), 0u);
  EXPECT_EQ(Call(82, {96, 0, 0x142, 0, W(&vertex)}), 0u);
  EXPECT_EQ(Call(84, {2, W(&palette)}), 0u);
  ASSERT_TRUE(texture && volume && cube && surface && index && vertex && palette);

  // The game's words, read from the records as the game reads them.
  EXPECT_EQ(*AtAddress<uint32_t>(texture), 0x1040001u);
  EXPECT_EQ(*AtAddress<uint32_t>(palette), 0x81030001u);
  EXPECT_EQ(Call(72, {texture, 0, W(locked), 0, 0}), 0u);
  // 100 pixels of 4 bytes make 400, and the pitch is the next multiple of 64, 448; the 640-wide
  // surface below needs 2560, already a multiple.
  EXPECT_EQ(locked[0], 448u) << "a 100-wide linear 32-bit texture";
  EXPECT_EQ(locked[1], AtAddress<HostResource>(texture)->storage);
  EXPECT_EQ(Call(69, {surface, W(locked), 0, 0}), 0u);
  EXPECT_EQ(locked[0], 2560u);
  EXPECT_EQ(Call(74, {cube, 1, 2, W(locked), 0, 0}), 0u);
  // Level 2 of a cube with an edge of 16 is 4 texels wide, and 4 texels of 4 bytes give a pitch of
  // 16.
  EXPECT_EQ(locked[0], 16u);
  EXPECT_EQ(Call(76, {volume, 0, W(locked), 0, 0}), 0u);
  // The second word of a locked box is its slice pitch: 8 texels of 4 bytes make a row of 32, and
  // a slice has 8 rows.
  EXPECT_EQ(locked[1], 32u * 8);
  EXPECT_EQ(Call(83, {vertex, 12, 0, W(&data), 0}), 0u);
  // The lock's second argument is a byte offset, added to the start of the storage.
  EXPECT_EQ(data, AtAddress<HostResource>(vertex)->storage + 12);
  EXPECT_EQ(Call(81, {palette, W(&data), 0}), 0u);
  EXPECT_EQ(data, AtAddress<HostResource>(palette)->storage);

  EXPECT_EQ(Call(68, {surface, W(&desc)}), 0u);
  EXPECT_EQ(desc.width, 640u);
  EXPECT_EQ(Call(70, {cube, 2, W(&desc)}), 0u);
  EXPECT_EQ(desc.width, 4u);
  EXPECT_EQ(Call(75, {volume, 1, W(&volumeDesc)}), 0u);
  EXPECT_EQ(volumeDesc.depth, 2u);
  // The views made here and on the next row hold references on their textures, which the counts at
  // the end rely on.
  EXPECT_EQ(Call(71, {texture, 0, W(&view)}), 0u);
  EXPECT_EQ(Call(73, {cube, 5, 0, W(&cubeView)}), 0u);
  ASSERT_TRUE(view && cubeView);

  GuestRect rect = {0, 0, 4, 4};
  GuestPoint point = {0, 0};
  uint8_t source[64 * 4], destination[64 * 4];
  memset(source, 7, sizeof(source));
  // A 4 x 4 rectangle of 4-byte texels with a pitch of 16 fills its rows exactly, so the linear
  // result is the first 64 source bytes unchanged.
  Call(91, {W(source), 16, W(&rect), W(destination), 4, 4, W(&point), 4});
  EXPECT_EQ(memcmp(source, destination, 64), 0);
  Call(92, {W(source), 0, 0, 0, W(destination), 2, 2, 2, 0, 4});
  EXPECT_EQ(Call(54, {view, 0, 0, surface, 0}), 0u);

  EXPECT_EQ(Call(103, {cube}), 5u);
  EXPECT_EQ(Call(103, {index}), 7u);
  // One reference from creation, one from the view and the one added here make 3; the Release that
  // follows leaves 2.
  EXPECT_EQ(Call(66, {texture}), 3u) << "the view holds one reference";
  EXPECT_EQ(Call(67, {texture}), 2u);
  // The order matters: each view goes before its texture, since releasing it also gives back the
  // texture's extra reference. With the texture first, its count would stop at 1 instead of 0.
  for (uint32_t resource : {view, cubeView, texture, volume, cube, surface, index, vertex, palette}) {
    EXPECT_EQ(Call(67, {resource}), 0u);
  }
}
