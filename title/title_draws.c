/* The draw scenario: the game's draws as the game makes them, through the checked call at the
   Direct3D library's own addresses. Frames of 20,000 draws each end with Swap; then a draw with the
   handle of a shader that was never made and one with a shader whose program has no slots, which
   the host drops. Seven line strips before them are recorded but not drawn. Each step is reported
   through DbgPrint as "draws: ..." with the number of calls that returned 0 and kept the
   convention, which the tests read from the host's log. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

enum {
  kCreateDevice = 0x158F20,
  kSwap = 0x1652F0,
  kCreateVertexShader = 0x15D2A0,
  kSetVertexShader = 0x15D780,
  kDrawVertices = 0x165550,
  kFrames = 5,
  kDrawsPerFrame = 20000,
  kFormatXyzDiffuse = 0x42,
  kNeverMadeHandle = 4113,
  kLineStrip = 4,
  kLineStrips = 7,
};

static void Say(const char* format, uint32_t a, uint32_t b) {
  Call("draws: DbgPrint keeps the convention", KernelThunkTable[kImportDbgPrint], 0, 0, 3, ADDRESS(format), a, b);
}

void RunDrawScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_DRAWS) return;
  uint32_t presentation[16] = {640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  uint32_t made = GOOD(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));
  Say("draws: device %u (%u)\n", made, device != 0);

  GOOD(kSetVertexShader, 4, kFormatXyzDiffuse);
  for (uint32_t frame = 0; frame < kFrames; frame++) {
    uint32_t good = 0;
    for (uint32_t i = 0; i < kDrawsPerFrame; i++) good += GOOD(kDrawVertices, 12, 5, 3 * (i % 16), 3);
    Say("draws: frame %u: %u draws\n", frame, good);
    GOOD(kSwap, 4, 0);
  }

  /* Line strips are not drawn yet: the host says so for the first five only. */
  uint32_t strips = 0;
  for (uint32_t i = 0; i < kLineStrips; i++) strips += GOOD(kDrawVertices, 12, kLineStrip, 0, 4);
  Say("draws: line strips: %u draws%s\n", strips, ADDRESS(""));

  GOOD(kSetVertexShader, 4, kNeverMadeHandle);
  Say("draws: shader %u never made: %u draws\n", kNeverMadeHandle, GOOD(kDrawVertices, 12, 5, 0, 3));

  /* A declaration of one input and a program of no slots (the u16 at byte 2 is the count). */
  static const uint32_t kDeclaration[] = {0x20000000, 0x40420000, 0xFFFFFFFF};
  static const uint32_t kEmptyProgram[] = {0x00000000};
  uint32_t handle = 0;
  GOOD(kCreateVertexShader, 16, ADDRESS(kDeclaration), ADDRESS(kEmptyProgram), ADDRESS(&handle), 0);
  GOOD(kSetVertexShader, 4, handle);
  Say("draws: shader %x without a program: %u draws\n", handle, GOOD(kDrawVertices, 12, 5, 0, 3));
  GOOD(kSwap, 4, 0);
  Say("draws: done after %u frames%s\n", kFrames + 1, ADDRESS(""));
}
