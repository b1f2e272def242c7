// The vertex-program interpreter on programs written with the tests' own microcode assembler and
// decoded by the host's decoder: each MAC and ILU operation, the source reads (swizzles, negation,
// relative constants, r12), the write-back rules of the Xbox (the r1 pairing, masks, constant
// registers, the screen-space step), the batches and the copy out; and a program draw through
// ProcessDrawVertices against the fixed-function draw that gives the same picture.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../../title/title_programs.h"
#include "graphics/draw_storage.h"
#include "graphics/host_address.h"
#include "graphics/vertex/primitive_assembly.h"
#include "graphics/vertex/vertex_fetch.h"
#include "graphics/vertex/vertex_program_interpreter.h"
#include "runtime/platform.h"
#include "vertex_microcode.h"

namespace {

using namespace microcode;

// Positions copies an array of these straight into the vertex stream, so the type must stay four
// packed floats, 16 bytes with no padding.
struct Vec {
  float x, y, z, w;
};

// The fixture holds one draw record, one worker context, a constant table and room for a decoded
// program. A test sets constants, calls Program and, if the program reads inputs, Positions. Then
// either Batch runs a single batch and leaves the registers in the context for Output and
// Temporary, or RunAll goes on to the vertices copied out.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
    constants = (float(*)[4])PageAlloc(kDrawProgramRoom);
    ops = (DecodedVertexOp*)PageAlloc(kVertexProgramSlotLimit * sizeof(DecodedVertexOp));
    ASSERT_TRUE(record && context && constants && ops);
    record->programConstants = AddressOf(constants);
    record->layout.hasProgram = 1;
    record->layout.decodedProgram = AddressOf(ops);
    record->arena = 1;
    record->attributeCount = 8;
    record->state.viewport[2] = 640, record->state.viewport[3] = 480;
    record->state.viewportMaxZ = 1;
    // Constant n is (n, n + 0.5, -n, 1000 + n): every index and component tells itself apart.
    for (uint32_t n = 0; n < kProgramConstants; n++) SetConstant(n, {(float)n, n + 0.5f, -(float)n, 1000.0f + n});
  }
  void TearDown() override {
    // The output pointer and its capacity live in the context, so this buffer has to go before the
    // context does.
    if (context->output) PageFree(context->output, context->outputCapacity * sizeof(ScreenVertex));
    PageFree(context, sizeof(VertexWorkerContext));
    PageFree(record, sizeof(DrawRecord));
    PageFree(constants, kDrawProgramRoom);
    PageFree(ops, kVertexProgramSlotLimit * sizeof(DecodedVertexOp));
    if (stream) PageFree(stream, streamBytes);
    ResetDrawStorage(&gDrawStorageArenas[0]);
  }

  // Writes into the table that the record already points to, so a new value is seen by the next
  // batch without decoding the program again. The index is not checked and must be below
  // kProgramConstants.
  void SetConstant(uint32_t n, Vec v) {
    constants[n][0] = v.x, constants[n][1] = v.y, constants[n][2] = v.z, constants[n][3] = v.w;
  }
  // Assembles the slots to bytes and decodes them over the previous program, from ops[0] on. The
  // instruction count in the record is what ends the program, since decoded slots of a longer
  // earlier one may still follow. ops has room for kVertexProgramSlotLimit slots.
  void Program(const std::vector<Op>& program) {
    std::vector<uint8_t> slots = Slots(program);
    DecodeVertexProgram(slots.data(), (uint32_t)program.size(), ops);
    record->programInstructions = (uint32_t)program.size();
  }
  // Vertices of four floats each into v0 (and a copy into v3, the colour's usual register).
  void Positions(const std::vector<Vec>& vertices, uint32_t bytesKept = 0) {
    // The 16 spare bytes belong to the allocation alone; the size told to the fetch below leaves
    // them out. The member keeps the allocated size because TearDown must free the same number.
    // Call this once in a test, as there is one pointer to free.
    streamBytes = (uint32_t)(vertices.size() * 16 + 16);
    stream = (uint8_t*)PageAlloc(streamBytes);
    memcpy(stream, vertices.data(), vertices.size() * 16);
    record->streamData[0] = AddressOf(stream), record->streamStride[0] = 16;
    // bytesKept shortens what the fetch may read, not what is stored. With three vertices the full
    // size is 48; passing 44 cuts off the last vertex's w.
    record->streamBytes[0] = bytesKept != 0 ? bytesKept : (uint32_t)(vertices.size() * 16);
    record->layout.inputCount = 2;
    // Both entries take the same 16 bytes at offset 0 of stream 0, so v0 and v3 hold equal values.
    record->layout.inputs[0] = {0, 0, 0x42, 16, 0};
    record->layout.inputs[1] = {0, 3, 0x42, 16, 0};
    record->vertexCount = (uint32_t)vertices.size();
  }
  // One batch of the record's program (vertices from 0) with the registers left to look at.
  void Batch(uint32_t lanes = 1) {
    // The fetch source is built from the record on each call, so a test may change the stream or
    // layout between batches. The input set comes from the decoded instructions and tells the
    // batch which v registers to fill. Nothing is copied to context->output here. lanes may not
    // exceed kVertexLanes.
    VertexFetchSource source = VertexFetchSourceOf(record);
    uint32_t count = record->programInstructions;
    RunVertexProgramBatch(context, ops, count, constants, &source, VertexProgramInputSet(ops, count), 0, lanes);
  }
  // Registers are stored by component and then by lane, so one vertex's value is gathered from the
  // same lane of four rows.
  Vec Output(uint32_t n, uint32_t lane = 0) {
    const float(*o)[kVertexLanes] = context->outputs[n];
    return {o[0][lane], o[1][lane], o[2][lane], o[3][lane]};
  }
  Vec Temporary(uint32_t n, uint32_t lane = 0) {
    const float(*r)[kVertexLanes] = context->temporaries[n];
    return {r[0][lane], r[1][lane], r[2][lane], r[3][lane]};
  }
  // Every vertex through the program into a buffer that holds more, its tail marked.
  void RunAll(uint32_t capacity) {
    // The capacity must be at least the record's vertex count; whatever lies above that count is
    // the tail a test can check.
    context->output = (ScreenVertex*)PageAlloc(capacity * sizeof(ScreenVertex));
    context->outputCapacity = capacity;
    // A ScreenVertex is 28 floats, so this marks the whole buffer. No test program computes 12345,
    // so a float that still holds it was not written.
    for (uint32_t i = 0; i < capacity * 28; i++) context->output[0].values[i] = 12345.0f;
    RunVertexProgram(context, record);
  }

  DrawRecord* record = nullptr;
  VertexWorkerContext* context = nullptr;
  float (*constants)[4] = nullptr;
  DecodedVertexOp* ops = nullptr;
  // Stays null in tests that read no inputs, which is why TearDown checks it before freeing.
  uint8_t* stream = nullptr;
  uint32_t streamBytes = 0;
};

// With tolerance 0 the comparison is exact, though -0 still equals 0 and a NaN equals nothing.
// Otherwise the tolerance is absolute for expected sizes up to 1 and relative above.
void ExpectVec(Vec got, Vec expected, const std::string& what, float tolerance = 0) {
  const float g[4] = {got.x, got.y, got.z, got.w}, e[4] = {expected.x, expected.y, expected.z, expected.w};
  for (int k = 0; k < 4; k++) {
    if (tolerance == 0) {
      EXPECT_EQ(g[k], e[k]) << what << " component " << k;
    } else {
      // For a tolerance of 1e-6, an expected 0.25 allows 1e-6 and an expected 100 allows 1e-4.
      EXPECT_NEAR(g[k], e[k], tolerance * fmaxf(1.0f, fabsf(e[k]))) << what << " component " << k;
    }
  }
}

TEST_F(ProgramTest, EachMacOperationComputesItsFormula) {
  struct Case {
    uint32_t code;
    Vec a, b, c, expected;
  };
  // Small values with exact binary forms, so the results can be compared without a tolerance.
  const Vec a = {1, 2, 3, 4}, b = {2, 2, -1, 0.5f}, c = {10, 20, 30, 40};
  // ADD takes A and C, not B: 1 + 10 = 11. DPH adds B.w to the three-component product: 2 + 4 - 3
  // + 0.5 = 3.5. DST gives 1, A.y * B.y, A.z and B.w. SLT and SGE differ at y, where 2 meets 2.
  // ARL and the codes 14 and 15 must write zeros to the output: an o9 left alone would end in w =
  // 1.
  const Case cases[] = {
      {MOV, a, b, c, {1, 2, 3, 4}},
      {MUL, a, b, c, {2, 4, -3, 2}},
      {ADD, a, b, c, {11, 22, 33, 44}},
      {MAD, a, b, c, {12, 24, 27, 42}},
      {DP3, a, b, c, {3, 3, 3, 3}},
      {DPH, a, b, c, {3.5f, 3.5f, 3.5f, 3.5f}},
      {DP4, a, b, c, {5, 5, 5, 5}},
      // Added left to right: 1e8 + 1 is 1e8 in single precision, so the sum is 0.5, not 1.5.
      {DP4, {1e8f, 1, -1e8f, 0.5f}, {1, 1, 1, 1}, c, {0.5f, 0.5f, 0.5f, 0.5f}},
      {DST, a, b, c, {1, 4, 3, 0.5f}},
      {MIN, a, b, c, {1, 2, -1, 0.5f}},
      {MAX, a, b, c, {2, 2, 3, 4}},
      {SLT, a, b, c, {1, 0, 0, 0}},
      {SGE, a, b, c, {0, 1, 1, 1}},
      {ARL, a, b, c, {0, 0, 0, 0}},
      {14, a, b, c, {0, 0, 0, 0}},
      {15, a, b, c, {0, 0, 0, 0}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE("MAC " + std::to_string(t.code));
    // A slot has a single constant index, so three different constants cannot be read by the
    // tested instruction itself; the three MOVs bring them in first.
    SetConstant(10, t.a), SetConstant(11, t.b), SetConstant(12, t.c);
    // Sources through temporaries, so that A, B and C can each be a different register.
    Program(
        {Mac(MOV, TR(2), C(10)), Mac(MOV, TR(3), C(11)), Mac(MOV, TR(4), C(12)), Mac(t.code, OR(9), R(2), R(3), R(4))});
    Batch();
    ExpectVec(Output(9), t.expected, "result");
  }
}

TEST_F(ProgramTest, EachIluOperationComputesItsFormulaOnCx) {
  // The expected EXP, LOG and LIT values use the host's own approximations, so the table checks
  // that the operations apply them to the right operand. How close they are to the true power is
  // checked once, at the end of the test.
  const float e25 = ApproximatePower2(2.5f), eMinus = ApproximatePower2(-1.25f);
  const float log8 = ApproximateLog2(8), log10 = ApproximateLog2(10);
  // The limits of the size of RCC's result; the sign is kept. 1 / 1e-25 is above the largest and
  // is clamped to it, and 1 / -1e25 becomes minus the smallest.
  const float largest = BitsFloat(0x5F82C2DCu), smallest = BitsFloat(0x1F7FFFFDu);
  struct Case {
    const char* what;
    uint32_t code;
    Vec c, expected;
  };
  // The 9s fill components the operation must ignore, so a read of the wrong one shows. EXP of
  // -1.25 has floor -2, giving 2^-2 = 0.25 and the fraction -1.25 + 2 = 0.75. LOG uses the size of
  // its operand: 10 = 1.25 * 2^3 gives 3 and 1.25. LIT gives C.x in y and C.y to the power C.w in
  // z, with z 0 when C.x is not positive and the power held within 127.9961 either way.
  const Case cases[] = {
      {"MOV", IMOV, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"RCP", RCP, {4, 9, 9, 9}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"RCP of 0", RCP, {0, 9, 9, 9}, {1e30f, 1e30f, 1e30f, 1e30f}},
      {"RCP of -0", RCP, {-0.0f, 9, 9, 9}, {1e30f, 1e30f, 1e30f, 1e30f}},
      {"RCC", RCC, {-2, 9, 9, 9}, {-0.5f, -0.5f, -0.5f, -0.5f}},
      {"RCC of 0", RCC, {0, 9, 9, 9}, {largest, largest, largest, largest}},
      {"RCC above its range", RCC, {1e-25f, 9, 9, 9}, {largest, largest, largest, largest}},
      {"RCC below its range", RCC, {-1e25f, 9, 9, 9}, {-smallest, -smallest, -smallest, -smallest}},
      {"RSQ", RSQ, {16, 9, 9, 9}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"RSQ of -4", RSQ, {-4, 9, 9, 9}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"RSQ of 0", RSQ, {0, 9, 9, 9}, {1e30f, 1e30f, 1e30f, 1e30f}},
      {"EXP", EXP, {2.5f, 9, 9, 9}, {4, 0.5f, e25, 1}},
      {"EXP below 0", EXP, {-1.25f, 9, 9, 9}, {0.25f, 0.75f, eMinus, 1}},
      {"LOG", LOG, {8, 9, 9, 9}, {3, 1, log8, 1}},
      {"LOG of a negative", LOG, {-10, 9, 9, 9}, {3, 1.25f, log10, 1}},
      {"LOG of 0", LOG, {0, 9, 9, 9}, {-1e30f, 1, -1e30f, 1}},
      {"LIT with C.x 0", LIT, {0, 0.5f, 9, 2}, {1, 0, 0, 1}},
      {"LIT", LIT, {0.5f, 0.25f, 9, 2}, {1, 0.5f, ApproximatePower2(ApproximateLog2(0.25f) * 2), 1}},
      {"LIT with C.y 0", LIT, {0.5f, 0, 9, 2}, {1, 0.5f, 0, 1}},
      {"LIT with a negative C.x", LIT, {-0.5f, 0.5f, 9, 2}, {1, 0, 0, 1}},
      {"LIT's power clamped",
       LIT,
       {1, 1.01f, 9, 200},
       {1, 1, ApproximatePower2(ApproximateLog2(1.01f) * 127.9961f), 1}},
      {"LIT's negative power clamped",
       LIT,
       {1, 1.01f, 9, -200},
       {1, 1, ApproximatePower2(ApproximateLog2(1.01f) * -127.9961f), 1}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    SetConstant(20, t.c);
    Program({Ilu(t.code, OR(9), C(20))});
    Batch();
    ExpectVec(Output(9), t.expected, "result");
  }
  // Against the true values too: the approximations stay close.
  SetConstant(20, {2.5f, 0, 0, 0});
  Program({Ilu(EXP, OR(9), C(20))});
  Batch();
  EXPECT_NEAR(Output(9).z, powf(2, 2.5f), 0.01f);
}

TEST_F(ProgramTest, ArlFloorsWithItsRoundingAndRelativeReadsClampPerLane) {
  struct Case {
    float value;
    int32_t address;
    uint32_t constant;  // read at a0.x + 10
  };
  // 2.9995 becomes 3, so a small amount is added before the floor, while 0.5 still gives 0 and
  // -0.5 gives -1. The read adds 10 and clamps to 0 to 191: 181 lands exactly on 191 and -10
  // exactly on 0. The huge values saturate at the integer limits, and adding 10 to INT32_MAX must
  // not wrap round to a negative index, which would read constant 0 instead of 191.
  const Case cases[] = {
      {2.9995f, 3, 13},
      {-0.5f, -1, 9},
      {0.5f, 0, 10},
      {-200, -200, 0},
      {500, 500, 191},
      {181, 181, 191},
      {-10, -10, 0},
      {1e20f, INT32_MAX, 191},
      {-1e20f, INT32_MIN, 0},
      {2147483520.0f, 2147483520, 191},
      {-2147483648.0f, INT32_MIN, 0},
  };
  // Each case is one lane of a single batch, so the table may not grow beyond kVertexLanes
  // entries.
  const uint32_t lanes = sizeof cases / sizeof cases[0];
  std::vector<Vec> vertices;
  for (const Case& t : cases) vertices.push_back({t.value, 0, 0, 1});
  Positions(vertices);
  // The address is there at once for the next instruction, which reads each lane's own constant.
  Program({Mac(ARL, Dst(), V(0)), Mac(MOV, OR(9), CA(10))});
  Batch(lanes);
  for (uint32_t lane = 0; lane < lanes; lane++) {
    SCOPED_TRACE(cases[lane].value);
    // The register keeps the unclamped address, 500 for instance; the clamp belongs to the read of
    // the constant.
    EXPECT_EQ(context->addressRegister[lane], cases[lane].address);
    uint32_t n = cases[lane].constant;
    ExpectVec(Output(9, lane), {(float)n, n + 0.5f, -(float)n, 1000.0f + n}, "constant");
  }
  // A plain index above the table reads its last register.
  Program({Mac(MOV, OR(9), C(200))});
  Batch();
  ExpectVec(Output(9), {191, 191.5f, -191, 1191}, "constant 200");
}

TEST_F(ProgramTest, SourcesAreSwizzledNegatedAndReadFromTheirRegisters) {
  Positions({{1, 2, 3, 4}});
  SetConstant(7, {5, 6, 7, 8});
  struct Case {
    const char* what;
    std::vector<Op> program;
    Vec expected;
  };
  // ADD reads A and C, so B is left empty in these cases. The sums with r13 and with kind 0 also
  // show that w reads as 0: a default of (0, 0, 0, 1) would give 9 there, not 8.
  const Case cases[] = {
      {"an input swizzled", {Mac(MOV, OR(9), V(0).Swz("yyxw"))}, {2, 2, 1, 4}},
      {"a constant swizzled and negated", {Mac(MOV, OR(9), -C(7).Swz("wzyx"))}, {-8, -7, -6, -5}},
      {"a temporary repeated", {Mac(MOV, TR(5), V(0)), Mac(MOV, OR(9), R(5).Swz("z"))}, {3, 3, 3, 3}},
      {"r12 is o0", {Mac(MOV, OR(0), C(7)), Mac(ADD, OR(9), R(12), {}, V(0))}, {6, 8, 10, 12}},
      {"a temporary above 12 is 0", {Mac(ADD, OR(9), R(13), {}, C(7))}, {5, 6, 7, 8}},
      {"a source of kind 0 is 0", {Mac(ADD, OR(9), Src(), {}, C(7))}, {5, 6, 7, 8}},
      // Both operands read: a single source could stand in for both without notice.
      {"A and B apart", {Mac(MUL, OR(9), V(0), C(7).Swz("x"))}, {5, 10, 15, 20}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Program(t.program);
    Batch();
    ExpectVec(Output(9), t.expected, "result");
  }
  // Negation flips the sign bit, so 0 becomes -0.
  Program({Mac(MOV, OR(9), -R(13))});
  Batch();
  // An equality check cannot tell -0 from 0, so the sign bit is looked at directly.
  EXPECT_TRUE(signbit(Output(9).x)) << Output(9).x;
}

// ReadVertexProgramSource returns a pointer either to the register itself or to the scratch the
// caller passes. No batch is run, because the test compares addresses and not values.
TEST_F(ProgramTest, APlainRegisterIsReadInPlaceAndAnyOtherThroughScratch) {
  Program({Mac(MOV, TR(0), R(3)),
           Mac(MOV, TR(0), R(3).Swz("yxzw")),
           Mac(MOV, TR(0), -R(3)),
           Mac(MOV, TR(0), V(6)),
           Mac(MOV, TR(0), R(12)),
           Mac(MOV, TR(0), C(1))});
  alignas(16) LaneRegister scratch;
  // In the order of the instructions above. A swizzle or a negation needs the scratch. So does a
  // constant even when read plainly, because the table holds one value per component while a
  // LaneRegister holds one per lane. r12 is o0's own storage.
  const LaneRegister* expected[] = {
      &context->temporaries[3], &scratch, &scratch, &context->programInputs[6], &context->outputs[0], &scratch};
  for (uint32_t i = 0; i < 6; i++) {
    EXPECT_EQ(ReadVertexProgramSource(&ops[i], 0, context, constants, &scratch), expected[i]) << i;
  }
}

TEST_F(ProgramTest, WritesFollowTheMasksAndTheXboxsRules) {
  SetConstant(1, {1, 2, 3, 4});
  // RCP of c2 is 0.25, a value that does not occur in c1, so a result shows which side of the slot
  // wrote it.
  SetConstant(2, {4, 0, 0, 0});
  struct Case {
    const char* what;
    std::vector<Op> program;
    uint32_t readBack;  // a temporary copied to o9 at the end, or 99 for o9 itself
    Vec expected;
  };
  // An output starts as (0, 0, 0, 1) and a temporary as zeros, so components outside a mask show
  // those values. The cases share one context, so they also rely on each batch starting its
  // registers afresh. In the pair with r1 as both, the MAC writes (1, 2, 3, 4) and the ILU's w
  // lands after it, leaving 0.25 and not 4.
  const Case cases[] = {
      {"an output mask", {Mac(MOV, OR(9, "xz"), C(1))}, 99, {1, 0, 3, 1}},
      {"a temporary mask", {Mac(MOV, TR(6, "yw"), C(1))}, 6, {0, 2, 0, 4}},
      {"a write aimed at a constant register", {Mac(MOV, CR(9), C(1))}, 99, {0, 0, 0, 1}},
      {"an output index beyond o12", {Mac(MOV, OR(13), C(1)), Mac(MOV, OR(140), C(1))}, 99, {0, 0, 0, 1}},
      {"no temporary beyond r11", {Mac(MOV, TR(12), C(1))}, 99, {0, 0, 0, 1}},
      {"the ILU alone to its temporary", {Ilu(RCP, TR(6, "xw"), C(2))}, 6, {0.25f, 0, 0, 0.25f}},
      {"the ILU alone leaves r1", {Ilu(RCP, TR(6), C(2))}, 1, {0, 0, 0, 0}},
      {"the ILU alone beyond r11", {Ilu(RCP, TR(15), C(2)), Ilu(RCP, TR(12), C(2))}, 1, {0, 0, 0, 0}},
      // The one temporary index is shared: the MAC writes r6 and the ILU result goes to r1.
      // One constant index serves the whole slot, so the pairs' ILU reads c2 through r7.
      {"a pair writes the MAC's temporary",
       {Mac(MOV, TR(7), C(2)), Mac(MOV, TR(6), C(1)).Ilu(RCP, TR(6, "w"), R(7))},
       6,
       {1, 2, 3, 4}},
      {"a pair puts the ILU's result in r1",
       {Mac(MOV, TR(7), C(2)), Mac(MOV, TR(6), C(1)).Ilu(RCP, TR(6, "w"), R(7))},
       1,
       {0, 0, 0, 0.25f}},
      {"a pair with r1 as both",
       {Mac(MOV, TR(7), C(2)), Mac(MOV, TR(1), C(1)).Ilu(RCP, TR(1, "w"), R(7))},
       1,
       {1, 2, 3, 0.25f}},
      {"the output from the ILU",
       {Mac(MOV, TR(7), C(2)), Mac(MOV, TR(6), C(1)).Ilu(RCP, OR(9, "xy"), R(7))},
       99,
       {0.25f, 0.25f, 0, 1}},
      {"a pair whose MAC writes an output still puts the ILU's result in r1",
       {Mac(MOV, TR(7), C(2)), Mac(MOV, OR(9, "x"), C(1)).Ilu(RCP, TR(2), R(7))},
       1,
       {0.25f, 0.25f, 0.25f, 0.25f}},
      {"ARL writes no temporary", {Mac(MOV, TR(3), C(1)), Mac(ARL, TR(3), C(2))}, 3, {1, 2, 3, 4}},
      {"the output from a NOP ILU is nothing", {Op().Mac(MOV, TR(6), C(1)).Ilu(INOP, OR(9), C(2))}, 99, {0, 0, 0, 1}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::vector<Op> program = t.program;
    // Temporaries are read back by one more instruction, so the check also covers that a later
    // slot sees the write.
    if (t.readBack != 99) program.push_back(Mac(MOV, OR(9), R(t.readBack)));
    Program(program);
    Batch();
    ExpectVec(Output(9), t.expected, "result");
  }
  // No constant was written.
  for (uint32_t n = 3; n < kProgramConstants; n++) ASSERT_EQ(constants[n][0], (float)n) << n;
}

// The three last instructions scale o0 by c58, take 1 / w and add c59, which would turn the
// position into screen coordinates. The decoder marks them and the interpreter leaves o0 as it was
// before them.
TEST_F(ProgramTest, TheScreenSpaceStepLeavesThePositionInClipSpace) {
  Positions({{1, 2, 3, 1}, {-4, 0.5f, 2, 1}});
  // c0 to c3 the columns of a transform; c58 and c59 the game's scale and offset of the viewport.
  SetConstant(0, {2, 0, 0, 1}), SetConstant(1, {0, 3, 0, 0}), SetConstant(2, {0, 0, 1, 0}),
      SetConstant(3, {0, 0, 1, 0});
  SetConstant(58, {320, -240, 1, 0}), SetConstant(59, {320, 240, 0, 0});
  std::vector<Op> transform = {Mac(DP4, OR(0, "x"), V(0), C(0)),
                               Mac(DP4, OR(0, "y"), V(0), C(1)),
                               Mac(DP4, OR(0, "z"), V(0), C(2)),
                               Mac(DP4, OR(0, "w"), V(0), C(3))};
  std::vector<Op> program = transform;
  program.push_back(Mac(MUL, OR(0, "xyz"), R(12), C(58)));
  program.push_back(Ilu(RCP, OR(0, "w"), R(12).Swz("w")));
  program.push_back(Mac(MAD, OR(0, "xyz"), R(12), R(12).Swz("w"), C(59)));
  Program(program);
  // Slots 0 to 3 are the transform; 4, 5 and 6 are the multiply, the reciprocal and the
  // multiply-add.
  for (uint32_t i = 4; i < 7; i++) EXPECT_EQ(ops[i].screenSpaceStep, 1u) << i;
  Batch(2);
  // For (1, 2, 3, 1), x is 1 * 2 + 1 * 1 = 3, y is 2 * 3 = 6, and z and w are both 3. Had the step
  // been carried out, x would be 3 * 320 / 3 + 320 = 640.
  ExpectVec(Output(0, 0), {3, 6, 3, 3}, "vertex 0");
  ExpectVec(Output(0, 1), {-7, 1.5f, 2, 2}, "vertex 1");
  // The same steps aimed elsewhere are written: only o0 is spared.
  program[4] = Mac(MUL, OR(9, "xyz"), R(12), C(58));
  Program(program);
  Batch(1);
  // The multiply now takes effect: 3 * 320 = 960, 6 * -240 = -1440 and 3 * 1 = 3. The mask leaves
  // w at its starting 1.
  ExpectVec(Output(9, 0), {960, -1440, 3, 1}, "o9");
}

TEST_F(ProgramTest, BatchesCopyOutOnlyTheirRealLanesWithClampedColours) {
  std::vector<Vec> vertices;
  // Twenty vertices make one full batch of 16 and a second with 4 real lanes.
  for (uint32_t i = 0; i < 20; i++) vertices.push_back({(float)i, 2.0f * i, 0.5f, 1});
  Positions(vertices);
  SetConstant(30, {1.5f, -0.2f, 0.5f, 2});
  SetConstant(31, {-3, 7, 0.5f, 2});
  SetConstant(32, {0.25f, 0.75f, -1, 0.5f});
  // Two active stages mean that the sets from o9 and o10 are copied; o11 is written by the program
  // below to show that it is not.
  record->state.activeStages = 2;
  record->state.fog = 1, record->state.fogMode = 3, record->state.fogStart = 0, record->state.fogEnd = 10;
  // In the copied vertex, o0 fills floats 0 to 3, o3 the diffuse colour at 4, o4 the specular at
  // 8, o9 and o10 the texture sets at 12 and 16. o5.x is the fog distance, and its factor takes
  // the place of the specular w.
  Program({Mac(MOV, OR(0), V(0)),
           Mac(MOV, OR(3), C(30)),
           Mac(MOV, OR(4), C(32)),
           Mac(MOV, OR(9), C(31)),
           Mac(MOV, OR(10), C(30)),
           Mac(MOV, OR(11), C(31)),
           Mac(MUL, OR(5, "x"), V(0).Swz("x"), C(30).Swz("y"))});
  RunAll(32);
  for (uint32_t i = 0; i < 20; i++) {
    SCOPED_TRACE(i);
    const float* v = context->output[i].values;
    ExpectVec({v[0], v[1], v[2], v[3]}, {(float)i, 2.0f * i, 0.5f, 1}, "position");
    // c30 is (1.5, -0.2, 0.5, 2) and is clamped to 0 to 1 as a colour. The same constant goes
    // through o10 and comes out whole as texture set 1, so the clamp must not reach the
    // coordinates.
    ExpectVec({v[4], v[5], v[6], v[7]}, {1, 0, 0.5f, 1}, "diffuse");
    // o5.x is -0.2 i: the fog distance is its size, linear from 0 to 10.
    ExpectVec({v[8], v[9], v[10], v[11]}, {0.25f, 0.75f, 0, (10 - 0.2f * i) / 10}, "specular and fog", 1e-6f);
    ExpectVec({v[12], v[13], v[14], v[15]}, {-3, 7, 0.5f, 2}, "texture set 0");
    ExpectVec({v[16], v[17], v[18], v[19]}, {1.5f, -0.2f, 0.5f, 2}, "texture set 1");
    EXPECT_EQ(v[20], 12345.0f) << "the third set belongs to no active stage";
  }
  // The second batch computed all 16 lanes but copied 4.
  for (uint32_t i = 20; i < 32; i++) EXPECT_EQ(context->output[i].values[0], 12345.0f) << i;

  // Without fog the fourth specular float is the register's.
  record->state.fog = 0;
  RunAll(32);
  EXPECT_EQ(context->output[5].values[11], 0.5f);
}

TEST_F(ProgramTest, OnlyTheReadInputsAreCopiedAndAShortStreamGivesTheDefault) {
  // Three vertices, the copy one float short of the last.
  Positions({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, 44);
  // A mark in v3.x. It survives the batch only if the fetch skips inputs outside the program's
  // input set.
  for (uint32_t lane = 0; lane < kVertexLanes; lane++) context->programInputs[3][0][lane] = 77;
  Program({Mac(MOV, OR(9), V(0))});
  Batch(3);
  ExpectVec(Output(9, 1), {5, 6, 7, 8}, "vertex 1");
  // The last vertex spans bytes 32 to 47 and the stream ends at 44. Its x, y and z would fit, yet
  // the whole input takes the default; nothing is read in part.
  ExpectVec(Output(9, 2), {0, 0, 0, 1}, "vertex 2, past the copy");
  EXPECT_EQ(context->programInputs[3][0][0], 77) << "v3 is in the layout but no instruction reads it";
}

TEST_F(ProgramTest, NanInputsFinishWithoutAFault) {
  const float nan = BitsFloat(0x7FC00000u);
  Positions({{nan, nan, nan, nan}, {INFINITY, -INFINITY, nan, 0}});
  SetConstant(5, {nan, nan, nan, nan});
  std::vector<Op> program;
  // The MAC codes 1 to 15, the two without a name included. The remainder keeps the destination
  // within r0 to r11: code 12 writes r0 and code 15 writes r3.
  for (uint32_t mac = 1; mac < 16; mac++) program.push_back(Mac(mac, TR(mac % 12), V(0), C(5), R(2)));
  for (uint32_t ilu = 1; ilu < 8; ilu++) program.push_back(Ilu(ilu, TR(ilu), V(0)));
  // Puts the address of a NaN in a0.x, so the relative read that follows has to cope with it; the
  // expected address is 0.
  program.push_back(Mac(ARL, Dst(), V(0)));
  program.push_back(Mac(MOV, OR(0), CA(3)));
  // o12 reads r0, as 12 % 12 is 0, so the sources stay ordinary temporaries rather than r12, which
  // is o0.
  for (uint32_t n = 1; n < 13; n++) program.push_back(Mac(MOV, OR(n), R(n % 12)));
  record->state.activeStages = 4, record->state.fog = 1, record->state.fogMode = 1, record->state.fogDensity = 1;
  Program(program);
  RunAll(2);
  EXPECT_EQ(context->addressRegister[0], 0);
  const float* v = context->output[0].values;
  // Floats 4 to 11 are the diffuse colour and the specular with the fog factor. A NaN fails both
  // comparisons, so this also proves that the clamps turned it into a number. The position is not
  // checked.
  for (uint32_t k = 4; k < 12; k++) EXPECT_TRUE(v[k] >= 0 && v[k] <= 1) << k << " " << v[k];
}

// The same draw as a fixed-function draw and as a program that transforms by the same matrix and
// passes the colour on: the same screen triangles.
TEST_F(ProgramTest, ATransformAndDiffuseProgramDrawsAsTheFixedFunctionStageDoes) {
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };
  const Vertex vertices[3] = {{0, 0, 0.5f, 0xFF0000FFu}, {1, 0, 0.5f, 0x80FF0000u}, {0, 1, 0.5f, 0xFF00FF00u}};
  streamBytes = sizeof vertices;
  stream = (uint8_t*)PageAlloc(streamBytes);
  memcpy(stream, vertices, sizeof vertices);
  record->streamData[0] = AddressOf(stream), record->streamStride[0] = 16, record->streamBytes[0] = streamBytes;
  record->layout.inputCount = 2;
  // The position is 12 bytes at offset 0 and goes to v0; the colour is the 4 bytes at offset 12
  // and goes to v3.
  record->layout.inputs[0] = {0, 0, 0x32, 12, 0};
  record->layout.inputs[1] = {0, 3, 0x40, 4, 12};
  // These settings give a single triangle, as the three output vertices expected below show, so
  // primitiveCount does not count triangles here.
  record->vertexCount = 3, record->primitive = 5, record->primitiveCount = 3;
  // The translation is in the last row and the last column is (0, 0, 0, 1), so w stays 1. Vertex
  // (1, 0, 0.5) gets x = 0.5 + 0.25 = 0.75 and y = 0.1 - 0.1 = 0.
  const float m[16] = {0.5f, 0.1f, 0, 0, -0.2f, 0.7f, 0, 0, 0, 0, 1, 0, 0.25f, -0.1f, 0, 1};
  memcpy(record->composite, m, sizeof m);
  // Row vectors: output component j is the input dotted with column j.
  for (uint32_t j = 0; j < 4; j++) SetConstant(j, {m[j], m[4 + j], m[8 + j], m[12 + j]});

  // Runs the same record down either path, chosen by hasProgram. The claim is set anew for each
  // run, since the one before left it at kDrawDone. The triangles are copied out so that the first
  // result can be compared after the second run.
  auto triangles = [&](uint32_t program) {
    record->layout.hasProgram = program;
    record->claim.store(kDrawClaimed);
    ProcessDrawVertices(context, record);
    EXPECT_EQ(record->claim.load(), (uint32_t)kDrawDone);
    const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
    return std::vector<ScreenVertex>(t, t + 3 * record->triangleCount);
  };
  std::vector<ScreenVertex> fixed = triangles(0);
  // The input's w is 1 by default, as the fixed-function stage takes it.
  Program({Mac(DP4, OR(0, "x"), V(0), C(0)),
           Mac(DP4, OR(0, "y"), V(0), C(1)),
           Mac(DP4, OR(0, "z"), V(0), C(2)),
           Mac(DP4, OR(0, "w"), V(0), C(3)),
           Mac(MOV, OR(3), V(3))});
  std::vector<ScreenVertex> programmed = triangles(1);
  // The sizes are asserted before the loop because it indexes both lists by the first one's
  // length.
  ASSERT_EQ(fixed.size(), 3u);
  ASSERT_EQ(programmed.size(), fixed.size());
  for (size_t v = 0; v < fixed.size(); v++) {
    // The first eight floats are the position and the diffuse colour, which are what the program
    // writes. The two paths compute them in different ways, hence the tolerance.
    for (uint32_t k = 0; k < 8; k++) EXPECT_NEAR(programmed[v].values[k], fixed[v].values[k], 1e-5f) << v << " " << k;
  }
}

// The test title's programs are the words the assembler makes of their readable form.
TEST(TitlePrograms, AreTheAssembledPrograms) {
  const std::vector<Op> transform = {Mac(DP4, OR(0, "x"), V(0), C(96)),
                                     Mac(DP4, OR(0, "y"), V(0), C(97)),
                                     Mac(DP4, OR(0, "z"), V(0), C(98)),
                                     Mac(DP4, OR(0, "w"), V(0), C(99)),
                                     Mac(MOV, OR(3), V(3))};
  std::vector<Op> step = transform;
  step.push_back(Mac(MUL, OR(0, "xyz"), R(12), C(58)));
  step.push_back(Ilu(RCP, OR(0, "w"), R(12).Swz("w")));
  step.push_back(Mac(MAD, OR(0, "xyz"), R(12), R(12).Swz("w"), C(59)));
  // v3.w selects the matrix: the ARL loads it into a0.x, and the four rows are then read from 100
  // to 103 above that. o3 is put together from two slots, xyz from the input and w from the
  // palette's first row.
  const std::vector<Op> palette = {Mac(ARL, Dst(), V(3).Swz("w")),
                                   Mac(DP4, OR(0, "x"), V(0), CA(100)),
                                   Mac(DP4, OR(0, "y"), V(0), CA(101)),
                                   Mac(DP4, OR(0, "z"), V(0), CA(102)),
                                   Mac(DP4, OR(0, "w"), V(0), CA(103)),
                                   Mac(MOV, OR(3, "xyz"), V(3)),
                                   Mac(MOV, OR(3, "w"), CA(100))};
  struct Case {
    const char* name;
    const uint32_t* words;
    size_t count;
    const std::vector<Op>* program;
  };
  const Case cases[] = {
      {"transform", kTitleTransformProgram, sizeof kTitleTransformProgram / 4, &transform},
      {"screen-space step", kTitleScreenStepProgram, sizeof kTitleScreenStepProgram / 4, &step},
      {"palette", kTitlePaletteProgram, sizeof kTitlePaletteProgram / 4, &palette},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first word carries the slot count in its upper half, and four words per slot follow. The
    // transform has 5 slots, so 1 + 4 * 5 = 21 words.
    ASSERT_EQ(c.words[0] >> 16, c.program->size());
    ASSERT_EQ(c.count, 1 + 4 * c.program->size());
    std::vector<uint8_t> slots = Slots(*c.program);
    // Both lengths were asserted above, so this cannot read past the title's array. Comparing
    // bytes with words holds on a little-endian host, since Slots writes the low byte first.
    EXPECT_EQ(memcmp(slots.data(), c.words + 1, slots.size()), 0);
  }
}

}  // namespace
