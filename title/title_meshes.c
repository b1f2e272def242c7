/* The meshes scenario: the scene of mesh_scenes.h drawn as the game draws, through the Direct3D
   library's own addresses, every frame: each triangle type in order and through indices, a strip
   of 70,000 vertices, pre-transformed HUD quads, lit and fogged quads, and points and lines, which
   the host does not draw. Each step is reported through DbgPrint as "meshes: ..." with whether all
   its calls returned 0 and kept the convention; the tests read the log and the --dump frames. */
#include <stdint.h>

#include "address_map.h"
#include "mesh_scenes.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"
#include "title_states.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

enum {
  kCreateDevice = 0x158F20,
  kSwap = 0x1652F0,
  kClear = 0x15C9B0,
  kSetTransform = 0x15B330,
  kSetViewport = 0x15BF30,
  kSetMaterial = 0x15B490,
  kSetLight = 0x15C090,
  kLightEnable = 0x15C270,
  kSetVertexShader = 0x15D780,
  kSetStreamSource = 0x15D3E0,
  kCreateVertexBuffer = 0x165420,
  kVertexBufferLock = 0x165480,
  kDrawVertices = 0x165550,
  kDrawIndexedVertices = 0x1655F0,
  kGetBackBuffer = 0x15BC40,
  kSurfaceLockRect = 0x15E410,
  kFormatScreenDiffuse = 0x44, /* x, y, z, 1/w, colour: 20 bytes */
  kFormatXyzDiffuse = 0x42,    /* x, y, z, colour: 16 bytes */
  kFormatXyzNormal = 0x12,     /* x, y, z, normal: 24 bytes */
  kScreenStride = 20,
  kQuadList = 8,
  kTriangleStrip = 6,
  /* The small buffer: the cells in order, then reversed for the indexed draws, then the rest. */
  kCellVertices = 2 * KW_MESH_TYPES * KW_MESH_MAX_CELL_VERTICES,
  kHudFirst = kCellVertices,
  /* 24-byte vertices from here, 4 a quad; a start that all three strides divide */
  kLitFirstByte = ((kHudFirst + 8) * kScreenStride + 239) / 240 * 240,
  kFogFirstByte = kLitFirstByte + 4 * KW_MESH_LIT_QUADS * 24,
  kLineFirstByte = kFogFirstByte + 4 * KW_MESH_FOG_QUADS * 16,
  kSmallBytes = kLineFirstByte + 16 * 16,
};

static void Say(const char* format, uint32_t a, uint32_t b) {
  Call("meshes: DbgPrint keeps the convention", KernelThunkTable[kImportDbgPrint], 0, 0, 3, ADDRESS(format), a, b);
}

static void ScreenVertex(uint8_t* at, float x, float y, float rhw, uint32_t colour) {
  PutFloat(at, x), PutFloat(at + 4, y), PutFloat(at + 8, 0.5f), PutFloat(at + 12, rhw);
  PutWord(at + 16, colour);
}

/* Pixels to clip space with identity matrices: x / 320 - 1 and 1 - y / 240. */
static float ClipX(float x) { return x / (KW_MESH_WIDTH / 2) - 1.0f; }
static float ClipY(float y) { return 1.0f - y / (KW_MESH_HEIGHT / 2); }

/* The box's corners in quad-list order. */
static void Corners(const MeshBox* box, float corners[4][2]) {
  corners[0][0] = box->x1, corners[0][1] = box->y1;
  corners[1][0] = box->x2, corners[1][1] = box->y1;
  corners[2][0] = box->x2, corners[2][1] = box->y2;
  corners[3][0] = box->x1, corners[3][1] = box->y2;
}

static uint16_t gCellIndices[KW_MESH_TYPES][KW_MESH_MAX_CELL_VERTICES];

static void FillSmallBuffer(uint8_t* data) {
  for (uint32_t row = 0; row < 2; row++) {
    for (uint32_t t = 0; t < KW_MESH_TYPES; t++) {
      const MeshCellShape* shape = &kMeshCellShapes[t];
      uint32_t first = (row * KW_MESH_TYPES + t) * KW_MESH_MAX_CELL_VERTICES;
      for (uint32_t j = 0; j < shape->count; j++) {
        /* The indexed copy holds the vertices backwards, and its indices put them in order again. */
        uint32_t slot = row == 0 ? j : shape->count - 1 - j;
        float x = KW_MESH_CELL_LEFT(t) + shape->at[j][0] * KW_MESH_CELL_SIZE;
        float y = KW_MESH_CELL_TOP(row) + shape->at[j][1] * KW_MESH_CELL_SIZE;
        ScreenVertex(data + (first + slot) * kScreenStride, x, y, 1.0f, kMeshCellColours[row][t]);
        if (row == 1) gCellIndices[t][j] = (uint16_t)(first + slot);
      }
    }
  }
  for (uint32_t q = 0; q < 2; q++) {
    float corners[4][2];
    Corners(&kMeshHudQuads[q].box, corners);
    for (uint32_t k = 0; k < 4; k++) {
      ScreenVertex(data + (kHudFirst + 4 * q + k) * kScreenStride,
                   corners[k][0],
                   corners[k][1],
                   kMeshHudQuads[q].rhw,
                   kMeshHudQuads[q].colour);
    }
  }
  for (uint32_t q = 0; q < KW_MESH_LIT_QUADS; q++) {
    float corners[4][2];
    Corners(&kMeshLitBoxes[q], corners);
    for (uint32_t k = 0; k < 4; k++) {
      uint8_t* at = data + kLitFirstByte + (4 * q + k) * 24;
      PutFloat(at, ClipX(corners[k][0])), PutFloat(at + 4, ClipY(corners[k][1])), PutFloat(at + 8, KW_MESH_LIT_DEPTH);
      for (uint32_t c = 0; c < 3; c++) PutFloat(at + 12 + 4 * c, kMeshLitNormals[q][c]);
    }
  }
  for (uint32_t q = 0; q < KW_MESH_FOG_QUADS; q++) {
    float corners[4][2];
    Corners(&kMeshFogBoxes[q], corners);
    for (uint32_t k = 0; k < 4; k++) {
      uint8_t* at = data + kFogFirstByte + (4 * q + k) * 16;
      PutFloat(at, ClipX(corners[k][0])), PutFloat(at + 4, ClipY(corners[k][1])), PutFloat(at + 8, kMeshFogDepths[q]);
      PutWord(at + 12, KW_MESH_FOG_QUAD_COLOUR);
    }
  }
  /* The points and lines: a zigzag down the line box. */
  const MeshBox* box = &kMeshLineBox;
  for (uint32_t k = 0; k < 16; k++) {
    uint8_t* at = data + kLineFirstByte + k * 16;
    float x = (k & 1) ? box->x2 : box->x1;
    float y = box->y1 + (box->y2 - box->y1) * (float)k / 15.0f;
    PutFloat(at, ClipX(x)), PutFloat(at + 4, ClipY(y)), PutFloat(at + 8, 0.5f);
    PutWord(at + 12, 0xFFFFFFFF);
  }
}

static void FillStrip(uint8_t* data) {
  const MeshBox* band = &kMeshStripBand;
  uint32_t columns = KW_MESH_STRIP_VERTICES / 2;
  for (uint32_t i = 0; i < KW_MESH_STRIP_VERTICES; i++) {
    float x = band->x1 + (band->x2 - band->x1) * (float)(i / 2) / (float)(columns - 1);
    ScreenVertex(data + i * kScreenStride, x, (i & 1) ? band->y2 : band->y1, 1.0f, KW_MESH_STRIP_COLOUR);
  }
}

static uint32_t MakeBuffer(uint32_t bytes, uint8_t** data) {
  uint32_t buffer = 0;
  *data = 0;
  uint32_t good = GOOD(kCreateVertexBuffer, 20, bytes, 0, 0, 0, ADDRESS(&buffer)) &&
                  GOOD(kVertexBufferLock, 20, buffer, 0, 0, ADDRESS(data), 0) && *data != 0;
  return good ? buffer : 0;
}

static void SetLighting(void) {
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GOOD(kSetTransform, 8, 0, ADDRESS(kIdentity)); /* view */
  GOOD(kSetTransform, 8, 1, ADDRESS(kIdentity)); /* projection */
  GOOD(kSetTransform, 8, 6, ADDRESS(kIdentity)); /* world */
  /* The Xbox's light: type, diffuse, specular, ambient, position, direction, range, falloff,
     three attenuations, theta, phi. */
  static uint32_t light[26];
  light[0] = 3; /* directional */
  for (uint32_t c = 0; c < 4; c++)
    light[1 + c] = FloatBits(kMeshLightDiffuse[c]), light[9 + c] = FloatBits(kMeshLightAmbient[c]);
  for (uint32_t c = 0; c < 3; c++) light[16 + c] = FloatBits(kMeshLightDirection[c]);
  light[20] = FloatBits(1.0f); /* constant attenuation */
  GOOD(kSetLight, 8, 0, ADDRESS(light));
  GOOD(kLightEnable, 8, 0, 1);
  /* Material: diffuse, ambient, specular, emissive, power. */
  static float material[17];
  for (uint32_t c = 0; c < 4; c++) {
    material[c] = kMeshMaterialDiffuse[c];
    material[4 + c] = kMeshMaterialAmbient[c];
    material[12 + c] = kMeshMaterialEmissive[c];
  }
  GOOD(kSetMaterial, 4, ADDRESS(material));
  SetRenderState(kStateColourVertex, 0);
  SetRenderState(kStateSpecular, 0);
  SetRenderState(kStateSpecularSource, 0);
  SetRenderState(kStateDiffuseSource, 0);
  SetRenderState(kStateAmbientSource, 0);
  SetRenderState(kStateEmissiveSource, 0);
  SetRenderState(kStateAmbient, KW_MESH_AMBIENT);
}

/* One frame of the scene; 1 when every call was good. */
static uint32_t DrawScene(uint32_t small, uint32_t strip) {
  uint32_t good = GOOD(kClear, 24, 0, 0, 0xF0 | 0x01, KW_MESH_BACKGROUND, FloatBits(1.0f), 0);
  SetRenderState(kStateLighting, 0);
  SetRenderState(kStateFog, 0);
  good &= GOOD(kSetVertexShader, 4, kFormatScreenDiffuse) && GOOD(kSetStreamSource, 12, 0, small, kScreenStride);
  for (uint32_t t = 0; t < KW_MESH_TYPES; t++) {
    uint32_t count = kMeshCellShapes[t].count;
    good &= GOOD(kDrawVertices, 12, 5 + t, t * KW_MESH_MAX_CELL_VERTICES, count);
    good &= GOOD(kDrawIndexedVertices, 12, 5 + t, count, ADDRESS(gCellIndices[t]));
  }
  good &= GOOD(kDrawVertices, 12, kQuadList, kHudFirst, 8);
  good &= GOOD(kSetStreamSource, 12, 0, strip, kScreenStride);
  good &= GOOD(kDrawVertices, 12, kTriangleStrip, 0, KW_MESH_STRIP_VERTICES);

  SetRenderState(kStateLighting, 1);
  good &= GOOD(kSetVertexShader, 4, kFormatXyzNormal) && GOOD(kSetStreamSource, 12, 0, small, 24);
  good &= GOOD(kDrawVertices, 12, kQuadList, kLitFirstByte / 24, 4 * KW_MESH_LIT_QUADS);
  SetRenderState(kStateLighting, 0);

  SetRenderState(kStateFog, 1);
  SetRenderState(kStateFogMode, kFogLinear);
  SetRenderState(kStateFogStart, FloatBits(KW_MESH_FOG_START));
  SetRenderState(kStateFogEnd, FloatBits(KW_MESH_FOG_END));
  SetRenderState(kStateFogColour, KW_MESH_FOG_COLOUR);
  good &= GOOD(kSetVertexShader, 4, kFormatXyzDiffuse) && GOOD(kSetStreamSource, 12, 0, small, 16);
  good &= GOOD(kDrawVertices, 12, kQuadList, kFogFirstByte / 16, 4 * KW_MESH_FOG_QUADS);
  SetRenderState(kStateFog, 0);
  return good;
}

/* Points, lines, line loops and line strips, twice each: recorded, not drawn. */
static uint32_t DrawLines(uint32_t small) {
  uint32_t good = GOOD(kSetVertexShader, 4, kFormatXyzDiffuse) && GOOD(kSetStreamSource, 12, 0, small, 16);
  for (uint32_t i = 0; i < KW_MESH_LINE_DRAWS; i++) {
    good &= GOOD(kDrawVertices, 12, 1 + i % 4, kLineFirstByte / 16, 16);
  }
  return good;
}

void RunMeshScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_MESHES) return;
  uint32_t presentation[16] = {KW_MESH_WIDTH, KW_MESH_HEIGHT, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  uint32_t made = GOOD(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));
  Say("meshes: device %u (%u)\n", made, device != 0);

  uint8_t* smallData = 0;
  uint8_t* stripData = 0;
  uint32_t small = MakeBuffer(kSmallBytes, &smallData);
  uint32_t strip = MakeBuffer(KW_MESH_STRIP_VERTICES * kScreenStride, &stripData);
  Say("meshes: vertex buffers %u %u\n", small != 0, strip != 0);
  if (small == 0 || strip == 0) return;
  FillSmallBuffer(smallData);
  FillStrip(stripData);
  SetStageState(0, kStageColourOp, kOpSelectArg1);
  SetStageState(0, kStageColourArg1, kArgDiffuse);
  SetStageState(0, kStageAlphaOp, kOpSelectArg1);
  SetStageState(0, kStageAlphaArg1, kArgDiffuse);
  static const uint32_t kWhole[6] = {0, 0, KW_MESH_WIDTH, KW_MESH_HEIGHT, 0, 0x3F800000};
  GOOD(kSetViewport, 4, ADDRESS(kWhole));
  SetLighting();

  uint32_t good = 1;
  for (uint32_t frame = 0; frame < KW_MESH_FRAMES; frame++) {
    good &= DrawScene(small, strip);
    if (frame == 0) good &= DrawLines(small);
    good &= GOOD(kSwap, 4, 0);
  }
  /* The lock waits for the renderer to finish the last frame before the title returns. */
  uint32_t backBuffer = 0;
  uint32_t locked[2] = {0, 0}; /* pitch, bits */
  good &= GOOD(kGetBackBuffer, 12, 0, 0, ADDRESS(&backBuffer)) &&
          GOOD(kSurfaceLockRect, 16, backBuffer, ADDRESS(locked), 0, 0);
  Say("meshes: %u frames, calls good %u\n", KW_MESH_FRAMES, good);
}
