// The game's vertex programs: the Xbox vertex microcode of each shader decoded once, slot by slot,
// into DecodedVertexOp records that the interpreter runs for 16 vertices at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t { kVertexOpSlotBytes = 16 };

// Where a source operand comes from.
enum : uint8_t { kSourceTemporary = 1, kSourceInput = 2, kSourceConstant = 3 };

struct VertexOpSource {
  uint8_t kind;  // kSource*, anything else reads 0
  uint8_t temporary;
  uint8_t negate;
  uint8_t swizzle[4];  // 0 to 3: x, y, z or w for each component
};
static_assert(sizeof(VertexOpSource) == 7);

struct DecodedVertexOp {
  uint8_t macOperation;  // 0 to 15
  uint8_t iluOperation;  // 0 to 7
  uint8_t constantIndex;
  uint8_t inputIndex;         // the one input register the instruction can read
  uint8_t relative;           // the constant index is added to a0.x
  VertexOpSource sources[3];  // A, B, C
  uint8_t macMask;            // 8 x, 4 y, 2 z, 1 w
  uint8_t temporaryIndex;
  uint8_t iluMask;
  uint8_t outputMask;
  uint8_t outputIsRegister;  // 0: a constant register, which is never written
  uint8_t outputIndex;
  uint8_t outputFromIlu;
  uint32_t screenSpaceStep;  // reads temporary 12, or constant 58 or 59: the game's own projection
};
static_assert(sizeof(DecodedVertexOp) == 40);
static_assert(offsetof(DecodedVertexOp, sources) == 5);
static_assert(offsetof(DecodedVertexOp, macMask) == 26);
static_assert(offsetof(DecodedVertexOp, outputFromIlu) == 32);
static_assert(offsetof(DecodedVertexOp, screenSpaceStep) == 36);

// Decodes one 16-byte slot (four little-endian words; the first is not used).
DecodedVertexOp DecodeVertexOp(const uint8_t* slot);
// Decodes count slots into out (count entries).
void DecodeVertexProgram(const uint8_t* slots, uint32_t count, DecodedVertexOp* out);
