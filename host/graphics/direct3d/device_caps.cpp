/*
 * Answers the capabilities question with one fixed record, built on the stack and copied out
 * whole, so each call gives the same values whichever renderer draws.
 */
#include "device_caps.h"

#include "runtime/string_routines.h"

// The record must have room for 212 bytes and is not checked for null here; both entry points that
// call this check it first.
void FillDeviceCaps(void* record) {
  DeviceCaps caps = {};
  caps.deviceType = 1;
  caps.caps = 0x20000;
  caps.presentationIntervals = 0x8000000F;
  caps.devCaps = 0x194DF0;
  caps.primitiveMiscCaps = 0x2FE;
  caps.rasterCaps = 0x177C0E1;
  caps.zCompareCaps = 0xFF;
  caps.sourceBlendCaps = 0x1FFF;
  caps.destinationBlendCaps = 0x1FFF;
  caps.alphaCompareCaps = 0xFF;
  caps.shadeCaps = 0xA4208;
  caps.textureCaps = 0x1EDC5;
  caps.textureFilterCaps = 0x3030700;
  caps.cubeTextureFilterCaps = 0x3030700;
  caps.volumeTextureFilterCaps = 0x3030700;
  caps.textureAddressCaps = 0x3F;
  caps.volumeTextureAddressCaps = 0x3F;
  caps.lineCaps = 0x1F;
  caps.maxTextureWidth = 4096;
  caps.maxTextureHeight = 4096;
  caps.maxVolumeExtent = 512;
  caps.maxTextureRepeat = 8192;
  caps.maxTextureAspectRatio = 8192;
  caps.maxAnisotropy = 8;
  caps.maxVertexW = 1e10f;
  caps.guardBandLeft = -1e6f;
  caps.guardBandTop = -1e6f;
  caps.guardBandRight = 1e6f;
  caps.guardBandBottom = 1e6f;
  caps.stencilCaps = 0xFF;
  caps.vertexFormatCaps = 0x80004;
  caps.textureOperationCaps = 0x3FFFFFF;
  // Matches kStageCount: the entry points ignore stage 4 and above, so raising one means raising
  // the other.
  caps.maxTextureBlendStages = 4;
  caps.maxSimultaneousTextures = 4;
  caps.vertexProcessingCaps = 0x3B;
  caps.maxActiveLights = 8;
  caps.maxUserClipPlanes = 4;
  caps.maxVertexBlendMatrices = 4;
  caps.maxPointSize = 64.0f;
  caps.maxPrimitiveCount = 0xFFFFF;
  caps.maxVertexIndex = 0xFFFF;
  caps.maxStreams = 16;
  caps.maxStreamStride = 256;
  caps.vertexShaderVersion = 0xFFFE0101;
  // Equals kVertexConstantCount, as maxActiveLights equals kLightCount and maxStreams equals
  // kStreamCount.
  caps.maxVertexShaderConstants = 192;
  caps.pixelShaderVersion = 0xFFFF0101;
  caps.maxPixelShaderValue = 1.0f;
  MemCopy(record, &caps, sizeof(caps));
}
