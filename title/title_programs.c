/* The vertex-program scenario: three of the game's kind of vertex programs drawn in frames, through
   the checked call at the Direct3D library's own addresses: a transform with the diffuse colour,
   the same ending in the game's screen-space step, and a matrix palette addressed by a0.x. Each
   frame is cleared and draws one of them, or the same fan through the fixed-function pipeline, 21
   vertices (two batches of the host's interpreter) as a triangle list, and ends with Swap.
   Reported through DbgPrint as "programs: ..." with the number of calls that returned 0 and kept
   the convention. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"
#include "title_programs.h"
#include "title_states.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

enum {
  kCreateDevice = 0x158F20,
  kSwap = 0x1652F0,
  kCreateVertexShader = 0x15D2A0,
  kSetVertexShader = 0x15D780,
  kSetVertexShaderConstant = 0x15D8E0,
  kSetStreamSource = 0x15D3E0,
  kCreateVertexBuffer = 0x165420,
  kVertexBufferLock = 0x165480,
  kDrawVertices = 0x165550,
  kSetTransform = 0x15B330,
  kClear = 0x15C9B0,
  kClearColour = 0xF0,
  kClearDepth = 0x01,
  kTriangleList = 5,
  kFrames = 4,
  kVertices = kTitleProgramVertices,
  kStride = 32,      /* v0 and v3, four floats each */
  kFixedStride = 16, /* a position and a colour */
  kFormatXyzDiffuse = 0x42,
  kSetTextureStageState = 0x15A890,
};

static void Say(const char* format, uint32_t a, uint32_t b) {
  Call("programs: DbgPrint keeps the convention", KernelThunkTable[kImportDbgPrint], 0, 0, 3, ADDRESS(format), a, b);
}

static uint32_t Byte(float value) {
  if (!(value > 0)) return 0;
  if (value >= 1) return 255;
  return (uint32_t)(value * 255.0f + 0.5f);
}

void RunProgramScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_VERTEX_PROGRAMS) return;
  uint32_t presentation[16] = {640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  GOOD(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));

  uint32_t buffer = 0, data = 0;
  uint32_t made = GOOD(kCreateVertexBuffer, 20, kVertices * kStride, 0, 0, 0, ADDRESS(&buffer));
  made += GOOD(kVertexBufferLock, 20, buffer, 0, kVertices * kStride, ADDRESS(&data), 0);
  float* vertex = (float*)(uintptr_t)data;
  for (uint32_t v = 0; v < kVertices && vertex; v++, vertex += 8) TitleProgramVertex(v, vertex);

  /* The same fan for the fixed-function pipeline: the position and the colour clamped into bytes. */
  uint32_t fixedBuffer = 0, fixedData = 0;
  made += GOOD(kCreateVertexBuffer, 20, kVertices * kFixedStride, 0, 0, 0, ADDRESS(&fixedBuffer));
  made += GOOD(kVertexBufferLock, 20, fixedBuffer, 0, kVertices * kFixedStride, ADDRESS(&fixedData), 0);
  uint32_t* fixedVertex = (uint32_t*)(uintptr_t)fixedData;
  for (uint32_t v = 0; v < kVertices && fixedVertex; v++, fixedVertex += 4) {
    float source[8];
    TitleProgramVertex(v, source);
    for (uint32_t k = 0; k < 3; k++) fixedVertex[k] = FloatBits(source[k]);
    fixedVertex[3] = Byte(source[7]) << 24 | Byte(source[4]) << 16 | Byte(source[5]) << 8 | Byte(source[6]);
  }

  float palette[kTitlePaletteFloats];
  TitleProgramPalette(palette);
  made += GOOD(kSetVertexShaderConstant, 12, 0, ADDRESS(kTitleProgramMatrix), 4);
  made += GOOD(kSetVertexShaderConstant, 12, (uint32_t)-38, ADDRESS(kTitleProgramViewport), 2);
  made += GOOD(kSetVertexShaderConstant, 12, 4, ADDRESS(palette), 12);

  /* The fixed-function pipeline's transforms: the programs' matrix, as Direct3D takes it (rows). */
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float projection[16];
  for (uint32_t r = 0; r < 4; r++)
    for (uint32_t c = 0; c < 4; c++) projection[4 * r + c] = kTitleProgramMatrix[4 * c + r];
  made += GOOD(kSetTransform, 8, 0, ADDRESS(kIdentity)); /* view */
  made += GOOD(kSetTransform, 8, 6, ADDRESS(kIdentity)); /* world */
  made += GOOD(kSetTransform, 8, 1, ADDRESS(projection));

  for (uint32_t i = 0; i < sizeof kUntexturedStages / sizeof kUntexturedStages[0]; i++) {
    made += GOOD(kSetTextureStageState, 12, kUntexturedStages[i][0], kUntexturedStages[i][1], kUntexturedStages[i][2]);
  }

  static const uint32_t kDeclaration[] = {0x20000000, 0x40420000, 0x40420003, 0xFFFFFFFF};
  const uint32_t* programs[3] = {kTitleTransformProgram, kTitleScreenStepProgram, kTitlePaletteProgram};
  uint32_t handles[3] = {0, 0, 0};
  for (uint32_t p = 0; p < 3; p++) {
    made += GOOD(kCreateVertexShader, 16, ADDRESS(kDeclaration), ADDRESS(programs[p]), ADDRESS(&handles[p]), 0);
  }
  Say("programs: set up %u (%u)\n", made, 19);

  /* One drawing a frame, on a cleared picture: the transform, the same fan through the fixed-function
     pipeline, the screen-space step and the palette. */
  for (uint32_t frame = 0; frame < kFrames; frame++) {
    uint32_t good = GOOD(kClear, 24, 0, 0, kClearColour | kClearDepth, KW_PROGRAMS_BACKGROUND, FloatBits(1.0f), 0);
    if (frame == 1) {
      good += GOOD(kSetVertexShader, 4, kFormatXyzDiffuse);
      good += GOOD(kSetStreamSource, 12, 0, fixedBuffer, kFixedStride);
    } else {
      good += GOOD(kSetVertexShader, 4, handles[frame == 0 ? 0 : frame - 1]);
      good += GOOD(kSetStreamSource, 12, 0, buffer, kStride);
    }
    good += GOOD(kDrawVertices, 12, kTriangleList, 0, kVertices);
    Say("programs: frame %u: %u calls\n", frame, good);
    GOOD(kSwap, 4, 0);
  }
  Say("programs: done after %u frames%s\n", kFrames, ADDRESS(""));
}
