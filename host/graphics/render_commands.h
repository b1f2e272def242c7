// The command list of a recorded frame: entries {kind, size = 8 + payload rounded up to 4, payload}
// at 4-byte aligned offsets. Executors walk it by the size and skip kinds they do not handle; kind
// 0 marks a blanked entry.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "draw_state.h"
#include "graphics/vertex/screen_vertex.h"

enum RenderCommandKind : uint32_t {
  kCmdBlank = 0,
  kCmdDrawState = 1,
  kCmdTriangle = 2,
  kCmdClear = 3,
  kCmdPresent = 4,
  kCmdCopyPixels = 5,
  kCmdReadBack = 6,
  kCmdFreeGuestMemory = 7,
  kCmdDraw = 8,
  kCmdUploadTextures = 9,
};

struct RenderCommand {
  uint32_t kind;
  uint32_t size;
};
static_assert(sizeof(RenderCommand) == 8);

struct CmdDrawStatePayload {
  DrawState state;
  uint32_t attributeCount;  // 12 for overlay quads
};
static_assert(sizeof(CmdDrawStatePayload) == 696);

struct CmdTrianglePayload {
  ScreenVertex vertices[3];
};
static_assert(sizeof(CmdTrianglePayload) == 336);

struct ClearRectangle {
  int32_t x1, y1, x2, y2;
};

enum : uint32_t { kClearRectangleLimit = 16 };
enum : uint8_t { kClearLayoutWhole = 2, kClearLayoutLeft = 3, kClearLayoutRight = 4 };

struct CmdClearPayload {
  uint32_t targetData;
  uint32_t targetPitch, targetWidth, targetHeight, targetFormat;
  uint32_t depthBuffer;     // float*
  uint32_t depthRowLength;  // in values
  int32_t area[4];          // the viewport clipped to the target: left, top, right, bottom
  uint32_t rectangleCount;
  ClearRectangle rectangles[kClearRectangleLimit];
  uint32_t flags;  // 0xF0 colour, 1 depth
  uint32_t colour;
  float depth;
  uint32_t target;  // HostResource*
  float widescreenFactor;
  uint8_t layout;
  uint8_t padding[3];
};
static_assert(sizeof(CmdClearPayload) == 328);
static_assert(offsetof(CmdClearPayload, area) == 28);
static_assert(offsetof(CmdClearPayload, rectangleCount) == 44);
static_assert(offsetof(CmdClearPayload, rectangles) == 48);
static_assert(offsetof(CmdClearPayload, flags) == 304);
static_assert(offsetof(CmdClearPayload, depth) == 312);
static_assert(offsetof(CmdClearPayload, target) == 316);
static_assert(offsetof(CmdClearPayload, widescreenFactor) == 320);
static_assert(offsetof(CmdClearPayload, layout) == 324);

struct CmdPresentPayload {
  uint32_t targetData, targetWidth, targetHeight, targetPitch;
  uint32_t frameNumber;
  uint32_t target;
  float widescreenFactor;
};
static_assert(sizeof(CmdPresentPayload) == 28);

// Followed by blockWidth x blockHeight ARGB pixels, rows top to bottom.
struct CmdCopyPixelsHeader {
  uint32_t targetData, targetWidth, targetHeight;
  uint32_t left, top, width, height;  // destination, in target pixels
  uint32_t blockWidth, blockHeight;
  float widescreenFactor;
};
static_assert(sizeof(CmdCopyPixelsHeader) == 40);

struct CmdReadBackPayload {
  uint32_t surfaceData, surfaceWidth, surfaceHeight, surfacePitch, surfaceFormat;
};
static_assert(sizeof(CmdReadBackPayload) == 20);

struct CmdFreeGuestMemoryPayload {
  uint32_t address;
};
static_assert(sizeof(CmdFreeGuestMemoryPayload) == 4);

struct CmdDrawPayload {
  uint32_t record;  // DrawRecord*
};
static_assert(sizeof(CmdDrawPayload) == 4);

// Followed by count TextureStage records naming textures to upload now.
struct CmdUploadTexturesHeader {
  uint32_t count;
};
static_assert(sizeof(CmdUploadTexturesHeader) == 4);

inline uint32_t RenderCommandEntrySize(uint32_t payloadSize) { return 8 + ((payloadSize + 3) & ~3u); }
