// One recorded draw of the game: a self-contained copy of everything the vertex processing and the
// renderers need, so that any thread can process it while the game goes on changing its state.
// Laid out whole, with the offsets the later stages read: the draw state, the layout and streams,
// the transform and lighting inputs, the per-draw flags of the recorder's classification, and what
// the vertex processing leaves behind. Pointers are 32-bit addresses (graphics/host_address.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "draw_state.h"
#include "graphics/direct3d/vertex_shaders.h"
#include "runtime/platform.h"

// Who processes a draw: the compare-exchange from queued to claimed decides.
enum DrawClaim : uint32_t { kDrawQueued = 0, kDrawClaimed = 1, kDrawDone = 2, kDrawRecording = 3 };

enum : uint32_t {
  kDrawRecordSize = 2704,
  kDrawStreamCount = 16,
  kDrawLightCount = 8,
  kDrawLightBytes = 104,
  kDrawMaterialBytes = 68,
  // The draw's copy of the vertex-shader constants, in its arena block: 192 registers of 16 bytes.
  kDrawProgramRoom = 3072,
};

// Bits of the classification byte at 1632 (the same tests as the u32 flags beside it).
enum : uint8_t {
  kDrawClassRacing = 0x01,
  kDrawClassFrontEnd = 0x02,
  kDrawClassWidescreen = 0x04,
  kDrawClassHudDrop = 0x08,
  kDrawClassPromptCandidate = 0x10,
  kDrawClassRaceMap = 0x20,
};

// Bits of the host-page flags word.
enum : uint32_t { kDrawHostPageOpen = 1 };

struct DrawRecord {
  DrawState state;
  uint32_t attributeCount;  // 8 + 4 per active stage
  VertexShaderRecord layout;
  uint32_t primitive;                     // the Xbox primitive number
  uint32_t primitiveCount;                // as the game gave it: indices, or vertices without indices
  uint32_t vertexCount;                   // vertices in the copied range (highest - lowest + 1)
  uint32_t indices;                       // u32 vertex numbers relative to the range, one per index; 0 without
  uint32_t streamData[kDrawStreamCount];  // copied data of each stream, 0 when unused
  uint32_t streamStride[kDrawStreamCount];
  uint32_t streamBytes[kDrawStreamCount];  // bytes copied of each stream

  // Transform inputs, each row-major 4 x 4 (a point is x row0 + y row1 + z row2 + row3).
  float composite[16];                 // world x view x projection
  float lighting[16];                  // world: positions, and its upper 3 x 3 for normals
  float depth[16];                     // world x view: its third column gives the fog distance
  float textureMatrix[4][16];          // per stage, copied when its transform count is not 0
  uint32_t textureCoordinateIndex[4];  // low 2 bits pick the input set
  uint32_t textureTransformFlags[4];   // low byte the count 0 to 4, 0x100 projected

  // Lighting states (render states 92, 95, 101, 102, 100, 103, 105); all but the first only when
  // lighting is on for a fixed-function draw of untransformed positions.
  uint32_t lightingOn;
  uint32_t colourVertex;
  uint32_t diffuseSource, ambientSource, specularSource, emissiveSource;  // 0 material, 1 diffuse, 2 specular
  uint32_t ambientColour;                                                 // ARGB 8888
  uint32_t programInstructions;  // decoded instructions of the layout's program, 0 without
  uint32_t programConstants;     // float[192][4] in the draw's block, 0 without a program

  // Per-draw flags and values of the recorder's classification.
  uint32_t racing;
  uint32_t frontEnd;
  uint32_t widescreen;  // the draw may be widened: a 3D draw of untransformed positions
  uint32_t hudDrop;
  uint32_t promptCandidate;
  uint32_t hostPageFlags;
  uint32_t frameNumber;
  uint32_t raceMap;
  uint32_t debugDraw;  // --debug-frame names the frame
  float menuScale[2];  // x and y; 0 when the draw has none
  float menuOffset[2];
  uint32_t menuLineId;
  uint32_t keyboardPrompts;  // PromptStyleInForce is the keyboard's
  uint32_t hudWide;          // the hud setting is wide and no VR pose is in use
  uint32_t newPauseMenu;
  uint32_t vrPose;
  uint32_t hiddenUnderVariant;  // set by the vertex processing
  float raceMapViewport[4];     // x, y, width, height, when raceMap is set
  uint8_t classification;       // kDrawClass bits
  uint8_t layoutVariant;        // 0, 1 or 2: which of the frame's two command ranges is drawn
  uint8_t padding1634[2];
  uint32_t hasMenuScale;
  uint8_t reserved1640[20];

  uint8_t material[kDrawMaterialBytes];  // diffuse, ambient, specular, emissive (4 f32 each), power
  uint32_t lightEnabled[kDrawLightCount];
  uint8_t lights[kDrawLightCount][kDrawLightBytes];  // copied only when enabled
  uint8_t reserved2592[36];

  uint32_t storageBlock;  // the draw's block in the frame's DrawStorageArena
  uint32_t reserved2632;
  uint32_t storageUsed;

  // What the vertex processing leaves: the triangle list in screen form, or the placed vertices and
  // their index list for the graphics card.
  uint32_t triangles;
  uint32_t triangleCount;
  uint32_t triangleCapacity;
  uint32_t placedVertices;
  uint32_t placedStride;
  uint32_t placedCount;
  uint32_t placedStages;
  uint32_t placedIndices;
  uint32_t placedIndexWidth;  // 0 16-bit, 1 32-bit
  uint32_t indexCount;
  uint8_t reserved2680[8];
  // The frame's DrawStorageArena by number, 1 or 2 (0 none): the arenas are host variables, whose
  // addresses need not fit 32 bits in the native build. DrawStorageArenaOf gives the arena.
  uint32_t arena;
  uint8_t reserved2692[8];
  std::atomic<uint32_t> claim;  // DrawClaim
};
static_assert(sizeof(DrawRecord) == kDrawRecordSize);
static_assert(offsetof(DrawRecord, attributeCount) == 692);
static_assert(offsetof(DrawRecord, layout) == 696);
static_assert(offsetof(DrawRecord, primitive) == 816);
static_assert(offsetof(DrawRecord, primitiveCount) == 820);
static_assert(offsetof(DrawRecord, vertexCount) == 824);
static_assert(offsetof(DrawRecord, indices) == 828);
static_assert(offsetof(DrawRecord, streamData) == 832);
static_assert(offsetof(DrawRecord, streamStride) == 896);
static_assert(offsetof(DrawRecord, streamBytes) == 960);
static_assert(offsetof(DrawRecord, composite) == 1024);
static_assert(offsetof(DrawRecord, lighting) == 1088);
static_assert(offsetof(DrawRecord, depth) == 1152);
static_assert(offsetof(DrawRecord, textureMatrix) == 1216);
static_assert(offsetof(DrawRecord, textureCoordinateIndex) == 1472);
static_assert(offsetof(DrawRecord, textureTransformFlags) == 1488);
static_assert(offsetof(DrawRecord, lightingOn) == 1504);
static_assert(offsetof(DrawRecord, ambientColour) == 1528);
static_assert(offsetof(DrawRecord, programInstructions) == 1532);
static_assert(offsetof(DrawRecord, programConstants) == 1536);
static_assert(offsetof(DrawRecord, racing) == 1540);
static_assert(offsetof(DrawRecord, debugDraw) == 1572);
static_assert(offsetof(DrawRecord, keyboardPrompts) == 1596);
static_assert(offsetof(DrawRecord, hiddenUnderVariant) == 1612);
static_assert(offsetof(DrawRecord, raceMapViewport) == 1616);
static_assert(offsetof(DrawRecord, classification) == 1632);
static_assert(offsetof(DrawRecord, layoutVariant) == 1633);
static_assert(offsetof(DrawRecord, hasMenuScale) == 1636);
static_assert(offsetof(DrawRecord, material) == 1660);
static_assert(offsetof(DrawRecord, lightEnabled) == 1728);
static_assert(offsetof(DrawRecord, lights) == 1760);
static_assert(offsetof(DrawRecord, storageBlock) == 2628);
static_assert(offsetof(DrawRecord, storageUsed) == 2636);
static_assert(offsetof(DrawRecord, triangles) == 2640);
static_assert(offsetof(DrawRecord, triangleCount) == 2644);
static_assert(offsetof(DrawRecord, placedCount) == 2660);
static_assert(offsetof(DrawRecord, indexCount) == 2676);
static_assert(offsetof(DrawRecord, arena) == 2688);
static_assert(offsetof(DrawRecord, claim) == 2700);

// Claims a queued record: 1, and the caller processes it and then marks it done. Otherwise another
// thread holds it: waits until that thread has marked it done and returns 0.
inline int ClaimDrawOrAwaitDone(DrawRecord* record) {
  uint32_t expected = kDrawQueued;
  if (record->claim.compare_exchange_strong(expected, kDrawClaimed)) return 1;
  while (record->claim.load() != kDrawDone) YieldThread();
  return 0;
}
