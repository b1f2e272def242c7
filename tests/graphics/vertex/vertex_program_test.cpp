// The vertex-program decoder against an encoder written from the microcode's field table: every
// field round-trips at random values, and the screen-space step is found where the game uses it.
#include <gtest/gtest.h>

#include <string.h>

#include "graphics/vertex/vertex_program.h"

namespace {

// NextSource and the lambda in the screen-space test fill this by position, so a reordered member
// would silently land in another field. swizzle[0] takes the highest pair of bits when packed.
struct Source {
  uint32_t kind, temporary, negate, swizzle[4];
};
// Encode shifts these values without masking them, so each must already fit its width: a constant
// of 256 would spill into the bits of mac.
struct Fields {
  uint32_t mac, ilu, constant, input, relative;
  Source a, b, c;
  uint32_t macMask, temporary, iluMask, outputMask, outputIsRegister, outputIndex, outputFromIlu;
};

// Word 0 carries nothing the host reads: fill it to show it is ignored.
void Encode(const Fields& f, uint32_t words[4]) {
  const Source &a = f.a, &b = f.b, &c = f.c;
  words[0] = 0xDEADBEEF;
  // From the top: ilu from bit 25, mac from 21, constant from 13, input from 9, then the negate
  // bit and swizzle of A. A constant of 58 (0x3A) becomes 0x74000.
  words[1] = f.ilu << 25 | f.mac << 21 | f.constant << 13 | f.input << 9 | a.negate << 8 | a.swizzle[0] << 6 |
             a.swizzle[1] << 4 | a.swizzle[2] << 2 | a.swizzle[3];
  words[2] = a.temporary << 28 | a.kind << 26 | b.negate << 25 | b.swizzle[0] << 23 | b.swizzle[1] << 21 |
             b.swizzle[2] << 19 | b.swizzle[3] << 17 | b.temporary << 13 | b.kind << 11 | c.negate << 10 |
             c.swizzle[0] << 8 | c.swizzle[1] << 6 | c.swizzle[2] << 4 | c.swizzle[3] << 2 | c.temporary >> 2;
  // The temporary of C straddles two words. Its upper two bits end word 2 and its lower two begin
  // this one: 11 (binary 1011) is split into 2 and 3.
  words[3] = (c.temporary & 3) << 30 | c.kind << 28 | f.macMask << 24 | f.temporary << 20 | f.iluMask << 16 |
             f.outputMask << 12 | f.outputIsRegister << 11 | f.outputIndex << 3 | f.outputFromIlu << 2 |
             f.relative << 1;
}

void ExpectSource(const VertexOpSource& got, const Source& expected) {
  EXPECT_EQ(got.kind, expected.kind);
  EXPECT_EQ(got.temporary, expected.temporary);
  EXPECT_EQ(got.negate, expected.negate);
  for (int k = 0; k < 4; k++) EXPECT_EQ(got.swizzle[k], expected.swizzle[k]) << k;
}

struct Lcg {
  uint32_t state;
  uint32_t Next(uint32_t bits) {
    state = state * 1664525u + 1013904223u;
    // The low eight bits are dropped because they repeat with short periods in a generator modulo
    // 2^32. That leaves 24 usable bits; the widest field asks for 8.
    return (state >> 8) & ((1u << bits) - 1);
  }
  // Braced initialisers are evaluated left to right, so the fixed seed gives the same sources on
  // every run.
  Source NextSource() { return {Next(2), Next(4), Next(1), {Next(2), Next(2), Next(2), Next(2)}}; }
};

TEST(VertexProgramDecoder, EveryFieldRoundTripsThroughItsBits) {
  Lcg random{12345};
  for (int round = 0; round < 500; round++) {
    SCOPED_TRACE(round);
    // The widths passed to Next mirror the shifts in Encode; a wider draw would corrupt the
    // neighbouring field.
    Fields f = {random.Next(4),
                random.Next(3),
                random.Next(8),
                random.Next(4),
                random.Next(1),
                random.NextSource(),
                random.NextSource(),
                random.NextSource(),
                random.Next(4),
                random.Next(4),
                random.Next(4),
                random.Next(4),
                random.Next(1),
                random.Next(8),
                random.Next(1)};
    uint32_t words[4];
    Encode(f, words);
    DecodedVertexOp op = DecodeVertexOp((const uint8_t*)words);
    EXPECT_EQ(op.macOperation, f.mac);
    EXPECT_EQ(op.iluOperation, f.ilu);
    EXPECT_EQ(op.constantIndex, f.constant);
    EXPECT_EQ(op.inputIndex, f.input);
    EXPECT_EQ(op.relative, f.relative);
    ExpectSource(op.sources[0], f.a);
    ExpectSource(op.sources[1], f.b);
    ExpectSource(op.sources[2], f.c);
    EXPECT_EQ(op.macMask, f.macMask);
    EXPECT_EQ(op.temporaryIndex, f.temporary);
    EXPECT_EQ(op.iluMask, f.iluMask);
    EXPECT_EQ(op.outputMask, f.outputMask);
    EXPECT_EQ(op.outputIsRegister, f.outputIsRegister);
    EXPECT_EQ(op.outputIndex, f.outputIndex);
    EXPECT_EQ(op.outputFromIlu, f.outputFromIlu);
  }
}

TEST(VertexProgramDecoder, TheScreenSpaceStepIsMarked) {
  // The identity swizzle without negation leaves only kind and temporary to vary between the
  // cases.
  auto source = [](uint32_t kind, uint32_t temporary) { return Source{kind, temporary, 0, {0, 1, 2, 3}}; };
  const Source none = source(0, 0);
  struct Case {
    const char* what;
    Source a, b, c;
    uint32_t constant;
    uint32_t marked;
  };
  // A source of kind 1 marks the step with temporary 12, one of kind 3 with constant 58 or 59. The
  // unmarked rows are near misses: the neighbouring indices, and index 58 beside a source of kind
  // 2.
  const Case cases[] = {
      {"temporary 12 in A", source(1, 12), none, none, 0, 1},
      {"temporary 12 in C", none, none, source(1, 12), 0, 1},
      {"temporary 11", source(1, 11), source(1, 11), source(1, 11), 0, 0},
      {"constant 58", none, source(3, 0), none, 58, 1},
      {"constant 59", none, none, source(3, 0), 59, 1},
      {"constant 57", source(3, 0), none, none, 57, 0},
      {"index 58 but no constant read", source(2, 0), none, none, 58, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Operations and masks stay zero, so the mark has to come from the operands alone.
    Fields f = {};
    f.a = c.a, f.b = c.b, f.c = c.c, f.constant = c.constant;
    uint32_t words[4];
    Encode(f, words);
    EXPECT_EQ(DecodeVertexOp((const uint8_t*)words).screenSpaceStep, c.marked);
  }
}

TEST(VertexProgramDecoder, AProgramIsDecodedSlotBySlot) {
  uint32_t words[3][4];
  for (uint32_t i = 0; i < 3; i++) {
    Fields f = {};
    // Slots differ in both fields (mac 1, 2, 3 and output 0, 10, 20), so a wrong stride or a slot
    // decoded twice shows up.
    f.mac = i + 1;
    f.outputIndex = 10 * i;
    Encode(f, words[i]);
  }
  DecodedVertexOp ops[3];
  DecodeVertexProgram((const uint8_t*)words, 3, ops);
  for (uint32_t i = 0; i < 3; i++) {
    EXPECT_EQ(ops[i].macOperation, i + 1);
    EXPECT_EQ(ops[i].outputIndex, 10 * i);
  }
}

}  // namespace
