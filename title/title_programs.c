/* The vertex-program scenario: three of the game's kind of vertex programs drawn in frames, through
   the checked call at the Direct3D library's own addresses: a transform with the diffuse colour,
   the same ending in the game's screen-space step, and a matrix palette addressed by a0.x. Each
   frame draws each program once, 21 vertices (two batches of the host's interpreter) as a triangle
   list, and ends with Swap. Reported through DbgPrint as "programs: ..." with the number of calls
   that returned 0 and kept the convention. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"
#include "title_programs.h"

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
  kTriangleList = 5,
  kFrames = 3,
  kVertices = 21,
  kStride = 32, /* v0 and v3, four floats each */
};

static uint32_t Good(uint32_t function, uint32_t pops, uint32_t count, const uint32_t* arguments) {
  CheckedCall call = {0};
  call.function = function;
  call.argumentCount = count;
  call.arguments = arguments;
  call.calleePops = pops;
  uint32_t eax = MakeCheckedCall(&call);
  return eax == 0 && CheckedCallKeptConvention(&call);
}

#define GOOD(function, pops, ...) \
  Good((function), (pops), sizeof((const uint32_t[]){__VA_ARGS__}) / 4, (const uint32_t[]){__VA_ARGS__})

static void Say(const char* format, uint32_t a, uint32_t b) {
  Call("programs: DbgPrint keeps the convention", KernelThunkTable[kImportDbgPrint], 0, 0, 3, ADDRESS(format), a, b);
}

/* The game's c0..c3 (columns of a matrix that halves and moves), c-38 and c-37 (the viewport's scale
   and offset, which the screen-space step reads) and three palette matrices at c4, c8 and c12. */
static const float kMatrix[16] = {0.5f, 0, 0, 0.1f, 0, 0.5f, 0, -0.1f, 0, 0, 1, 0, 0, 0, 0, 1};
static const float kViewport[8] = {320, -240, 1, 0, 320, 240, 0, 0};

void RunProgramScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_VERTEX_PROGRAMS) return;
  uint32_t presentation[16] = {640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  GOOD(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));

  /* A fan of triangles around the middle, each vertex with a colour and its palette matrix in w. */
  uint32_t buffer = 0, data = 0;
  uint32_t made = GOOD(kCreateVertexBuffer, 20, kVertices * kStride, 0, 0, 0, ADDRESS(&buffer));
  made += GOOD(kVertexBufferLock, 20, buffer, 0, kVertices * kStride, ADDRESS(&data), 0);
  float* vertex = (float*)(uintptr_t)data;
  for (uint32_t v = 0; v < kVertices && vertex; v++, vertex += 8) {
    float step = (float)(v % 3);
    vertex[0] = v % 3 == 0 ? 0.0f : 0.05f * (float)v - 0.5f;
    vertex[1] = v % 3 == 2 ? 0.6f : -0.2f + 0.02f * (float)v;
    vertex[2] = 0.5f, vertex[3] = 1;
    vertex[4] = 0.3f * step, vertex[5] = 1.2f - 0.05f * (float)v, vertex[6] = 0.5f, vertex[7] = 4.0f * (float)(v % 3);
  }
  made += GOOD(kSetStreamSource, 12, 0, buffer, kStride);

  float palette[48];
  for (uint32_t k = 0; k < 48; k++) palette[k] = 0;
  for (uint32_t m = 0; m < 3; m++) {
    for (uint32_t r = 0; r < 4; r++) palette[16 * m + 5 * r] = 1.0f - 0.2f * (float)m;
    palette[16 * m + 3] = 0.1f * (float)m;
  }
  made += GOOD(kSetVertexShaderConstant, 12, 0, ADDRESS(kMatrix), 4);
  made += GOOD(kSetVertexShaderConstant, 12, (uint32_t)-38, ADDRESS(kViewport), 2);
  made += GOOD(kSetVertexShaderConstant, 12, 4, ADDRESS(palette), 12);

  static const uint32_t kDeclaration[] = {0x20000000, 0x40420000, 0x40420003, 0xFFFFFFFF};
  const uint32_t* programs[3] = {kTitleTransformProgram, kTitleScreenStepProgram, kTitlePaletteProgram};
  uint32_t handles[3] = {0, 0, 0};
  for (uint32_t p = 0; p < 3; p++) {
    made += GOOD(kCreateVertexShader, 16, ADDRESS(kDeclaration), ADDRESS(programs[p]), ADDRESS(&handles[p]), 0);
  }
  Say("programs: set up %u (%u)\n", made, 9);

  for (uint32_t frame = 0; frame < kFrames; frame++) {
    uint32_t good = 0;
    for (uint32_t p = 0; p < 3; p++) {
      good += GOOD(kSetVertexShader, 4, handles[p]);
      good += GOOD(kDrawVertices, 12, kTriangleList, 0, kVertices);
    }
    Say("programs: frame %u: %u calls\n", frame, good);
    GOOD(kSwap, 4, 0);
  }
  Say("programs: done after %u frames%s\n", kFrames, ADDRESS(""));
}
