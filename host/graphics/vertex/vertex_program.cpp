/*
 * Unpacks packed vertex microcode into the byte-wide fields the interpreter reads.
 * DecodeVertexProgram steps through the slots 16 bytes at a time, and DecodeVertexOp cuts words 1
 * to 3 of each into operations, sources and write masks. It then marks the instructions that
 * belong to the game's own screen projection, judged by their sources alone.
 */
#include "vertex_program.h"

// count must stay below 32: shifting a 32-bit one by 32 is undefined.
static uint32_t Bits(uint32_t word, uint32_t low, uint32_t count) { return (word >> low) & ((1u << count) - 1); }

// Built byte by byte, so the slot needs no alignment and the host's byte order does not matter.
static uint32_t SlotWord(const uint8_t* slot, uint32_t index) {
  const uint8_t* at = slot + 4 * index;
  return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// xLow is the low bit of x's pair and must be at least 6, as w sits at xLow - 6: 0x1B at xLow 6
// gives 0, 1, 2, 3.
static void SetSwizzle(VertexOpSource* source, uint32_t word, uint32_t xLow) {
  // x in the highest pair, w in the lowest.
  for (uint32_t k = 0; k < 4; k++) source->swizzle[k] = (uint8_t)Bits(word, xLow - 2 * k, 2);
}

DecodedVertexOp DecodeVertexOp(const uint8_t* slot) {
  uint32_t w1 = SlotWord(slot, 1), w2 = SlotWord(slot, 2), w3 = SlotWord(slot, 3);
  DecodedVertexOp op = {};
  op.macOperation = (uint8_t)Bits(w1, 21, 4);
  op.iluOperation = (uint8_t)Bits(w1, 25, 3);
  op.constantIndex = (uint8_t)Bits(w1, 13, 8);
  op.inputIndex = (uint8_t)Bits(w1, 9, 4);
  op.relative = (uint8_t)Bits(w3, 1, 1);

  VertexOpSource& a = op.sources[0];
  a.kind = (uint8_t)Bits(w2, 26, 2);
  a.temporary = (uint8_t)Bits(w2, 28, 4);
  a.negate = (uint8_t)Bits(w1, 8, 1);
  SetSwizzle(&a, w1, 6);

  VertexOpSource& b = op.sources[1];
  b.kind = (uint8_t)Bits(w2, 11, 2);
  b.temporary = (uint8_t)Bits(w2, 13, 4);
  b.negate = (uint8_t)Bits(w2, 25, 1);
  SetSwizzle(&b, w2, 23);

  // C's temporary index straddles two words: its high two bits end word 2.
  VertexOpSource& c = op.sources[2];
  c.kind = (uint8_t)Bits(w3, 28, 2);
  c.temporary = (uint8_t)(Bits(w2, 0, 2) << 2 | Bits(w3, 30, 2));
  c.negate = (uint8_t)Bits(w2, 10, 1);
  SetSwizzle(&c, w2, 8);

  op.macMask = (uint8_t)Bits(w3, 24, 4);
  op.temporaryIndex = (uint8_t)Bits(w3, 20, 4);
  op.iluMask = (uint8_t)Bits(w3, 16, 4);
  op.outputMask = (uint8_t)Bits(w3, 12, 4);
  op.outputIsRegister = (uint8_t)Bits(w3, 11, 1);
  op.outputIndex = (uint8_t)Bits(w3, 3, 8);
  op.outputFromIlu = (uint8_t)Bits(w3, 2, 1);

  // Looks at the encoded constant index, before any a0.x is added.
  bool step = false;
  for (const VertexOpSource& source : op.sources) {
    if (source.kind == kSourceTemporary && source.temporary == 12) step = true;
    if (source.kind == kSourceConstant && (op.constantIndex == 58 || op.constantIndex == 59)) step = true;
  }
  op.screenSpaceStep = step ? 1 : 0;
  return op;
}

void DecodeVertexProgram(const uint8_t* slots, uint32_t count, DecodedVertexOp* out) {
  for (uint32_t i = 0; i < count; i++) out[i] = DecodeVertexOp(slots + i * kVertexOpSlotBytes);
}
