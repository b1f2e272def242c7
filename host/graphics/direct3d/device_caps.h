// The capabilities record the game asks the device for: Direct3D 8's layout, filled with what the
// host's renderers can do.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The record is copied to the game byte for byte, so order and size are the contract. Each of the
// 53 fields is four bytes, an integer or a float, which leaves no padding and gives 53 x 4 = 212.
// A field that stays 0 must still keep its place, or those after it move.
struct DeviceCaps {
  uint32_t deviceType;
  uint32_t adapterOrdinal;
  uint32_t caps;
  uint32_t caps2;
  uint32_t caps3;
  uint32_t presentationIntervals;
  uint32_t cursorCaps;
  uint32_t devCaps;
  uint32_t primitiveMiscCaps;
  uint32_t rasterCaps;
  uint32_t zCompareCaps;
  uint32_t sourceBlendCaps;
  uint32_t destinationBlendCaps;
  uint32_t alphaCompareCaps;
  uint32_t shadeCaps;
  uint32_t textureCaps;
  uint32_t textureFilterCaps;
  uint32_t cubeTextureFilterCaps;
  uint32_t volumeTextureFilterCaps;
  uint32_t textureAddressCaps;
  uint32_t volumeTextureAddressCaps;
  uint32_t lineCaps;
  uint32_t maxTextureWidth;
  uint32_t maxTextureHeight;
  uint32_t maxVolumeExtent;
  uint32_t maxTextureRepeat;
  uint32_t maxTextureAspectRatio;
  uint32_t maxAnisotropy;
  float maxVertexW;
  float guardBandLeft;
  float guardBandTop;
  float guardBandRight;
  float guardBandBottom;
  // Not filled, but it takes bytes 132 to 135, between guardBandBottom at 128 and stencilCaps at
  // 136.
  float extentsAdjust;
  uint32_t stencilCaps;
  uint32_t vertexFormatCaps;
  uint32_t textureOperationCaps;
  uint32_t maxTextureBlendStages;
  uint32_t maxSimultaneousTextures;
  uint32_t vertexProcessingCaps;
  uint32_t maxActiveLights;
  uint32_t maxUserClipPlanes;
  uint32_t maxVertexBlendMatrices;
  uint32_t maxVertexBlendMatrixIndex;
  float maxPointSize;
  uint32_t maxPrimitiveCount;
  uint32_t maxVertexIndex;
  uint32_t maxStreams;
  uint32_t maxStreamStride;
  uint32_t vertexShaderVersion;
  uint32_t maxVertexShaderConstants;
  uint32_t pixelShaderVersion;
  float maxPixelShaderValue;
};
// FillDeviceCaps copies sizeof(DeviceCaps) bytes, so a longer record would write past the caller's
// buffer.
static_assert(sizeof(DeviceCaps) == 212);
// The offsets below pin fields along the record, so a swapped or missing field stops the build
// near where it happened: caps is third, 2 x 4 = 8.
static_assert(offsetof(DeviceCaps, caps) == 8);
static_assert(offsetof(DeviceCaps, presentationIntervals) == 20);
static_assert(offsetof(DeviceCaps, devCaps) == 28);
static_assert(offsetof(DeviceCaps, lineCaps) == 84);
static_assert(offsetof(DeviceCaps, maxVertexW) == 112);
static_assert(offsetof(DeviceCaps, guardBandBottom) == 128);
static_assert(offsetof(DeviceCaps, stencilCaps) == 136);
static_assert(offsetof(DeviceCaps, maxVertexBlendMatrices) == 168);
static_assert(offsetof(DeviceCaps, maxPointSize) == 176);
static_assert(offsetof(DeviceCaps, maxStreamStride) == 192);
// The last field: 208 + 4 reaches the full 212 bytes.
static_assert(offsetof(DeviceCaps, maxPixelShaderValue) == 208);

// Writes the whole record (212 bytes); the fields not named stay 0.
void FillDeviceCaps(void* record);
