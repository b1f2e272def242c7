// The Xbox's numbers for the blend factors, blend operations and compare functions beside Direct3D
// 9's, and the render states a pass of blending, depth and alpha test sets on a reference draw.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <vector>

#include "reference_scene.h"

#include <d3d9.h>

struct XboxToDirect3D9 {
  uint32_t xbox, direct3d;
};
inline constexpr XboxToDirect3D9 kBlendFactors[] = {
    {0, D3DBLEND_ZERO},
    {1, D3DBLEND_ONE},
    {0x300, D3DBLEND_SRCCOLOR},
    {0x301, D3DBLEND_INVSRCCOLOR},
    {0x302, D3DBLEND_SRCALPHA},
    {0x303, D3DBLEND_INVSRCALPHA},
    {0x304, D3DBLEND_DESTALPHA},
    {0x305, D3DBLEND_INVDESTALPHA},
    {0x306, D3DBLEND_DESTCOLOR},
    {0x307, D3DBLEND_INVDESTCOLOR},
    {0x308, D3DBLEND_SRCALPHASAT},
};
inline constexpr XboxToDirect3D9 kBlendOperations[] = {
    {0x8006, D3DBLENDOP_ADD},
    {0x8007, D3DBLENDOP_MIN},
    {0x8008, D3DBLENDOP_MAX},
    {0x800A, D3DBLENDOP_SUBTRACT},
    {0x800B, D3DBLENDOP_REVSUBTRACT},
};
inline constexpr XboxToDirect3D9 kCompares[] = {
    {0x200, D3DCMP_NEVER},
    {0x201, D3DCMP_LESS},
    {0x202, D3DCMP_EQUAL},
    {0x203, D3DCMP_LESSEQUAL},
    {0x204, D3DCMP_GREATER},
    {0x205, D3DCMP_NOTEQUAL},
    {0x206, D3DCMP_GREATEREQUAL},
    {0x207, D3DCMP_ALWAYS},
};

template <size_t N>
uint32_t Map(const XboxToDirect3D9 (&table)[N], uint32_t xbox) {
  for (const XboxToDirect3D9& row : table)
    if (row.xbox == xbox) return row.direct3d;
  ADD_FAILURE() << "no Direct3D 9 value for " << std::hex << xbox;
  return 0;
}

// Culling off, the pass's depth test, blending and alpha test, Gouraud shading, appended in that
// order; Pass has depthTest, depthWrite, depthFunction, blending, source, destination, operation,
// alphaTest, alphaFunction and alphaReference in the Xbox's numbers.
template <typename Pass>
void AppendPassStates(const Pass& pass, std::vector<ReferenceState>* states) {
  states->insert(states->end(),
                 {
                     {0, D3DRS_CULLMODE, D3DCULL_NONE},
                     {0, D3DRS_ZENABLE, pass.depthTest ? D3DZB_TRUE : D3DZB_FALSE},
                     {0, D3DRS_ZWRITEENABLE, pass.depthWrite},
                     {0, D3DRS_ZFUNC, Map(kCompares, pass.depthFunction)},
                     {0, D3DRS_ALPHABLENDENABLE, pass.blending},
                     {0, D3DRS_SRCBLEND, Map(kBlendFactors, pass.source)},
                     {0, D3DRS_DESTBLEND, Map(kBlendFactors, pass.destination)},
                     {0, D3DRS_BLENDOP, Map(kBlendOperations, pass.operation)},
                     {0, D3DRS_ALPHATESTENABLE, pass.alphaTest},
                     {0, D3DRS_ALPHAFUNC, Map(kCompares, pass.alphaFunction)},
                     {0, D3DRS_ALPHAREF, pass.alphaReference},
                     {0, D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
                 });
}
