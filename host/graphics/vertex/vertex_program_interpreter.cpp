// Registers are runs of 16 lanes; the MAC side works on them four lanes at a time (GCC vectors,
// SSE on both builds), the ILU side lane by lane on C.x with the vertex unit's own approximations.
#include "vertex_program_interpreter.h"

#include "graphics/draw_record.h"
#include "graphics/host_address.h"
#include "vertex_fetch.h"

// Lane arrays are accessed through these types by pointer casts, so each must be 16-byte aligned.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

// With 16 lanes there are 4 groups to a component and 16 vectors to a register: vectors 0 to 3
// hold x, 4 to 7 y, 8 to 11 z and 12 to 15 w.
enum : uint32_t {
  kGroups = kVertexLanes / 4,      // 4-wide groups in one component
  kRegisterVectors = 4 * kGroups,  // 4-wide groups in one register
  kRccSmallest = 0x1F7FFFFDu,  // 5.42101e-20
  kRccLargest = 0x5F82C2DCu,   // 1.884467e19
};

static const uint32_t kSignBit = 0x80000000u;
static const uint32_t kLastConstant = kProgramConstants - 1;
static const float kIluInfinity = 1e30f;
static const float kLitPowerLimit = 127.9961f;
// Lifts a value just under a whole number over it before the floor: 2.9995 becomes address 3, not
// 2.
static const float kArlRounding = 0.001f;

// Reads of temporaries beyond r12 and of unknown kinds.
alignas(16) static const LaneRegister kZeroRegister = {};
// The constant table of a program draw whose copy is missing.
alignas(16) static const float kNoConstants[kProgramConstants][4] = {};

static inline const F4* Vectors(const LaneRegister* r) { return (const F4*)&(*r)[0][0]; }
static inline F4* Vectors(LaneRegister* r) { return (F4*)&(*r)[0][0]; }

static inline bool IdentitySwizzle(const VertexOpSource& s) {
  return s.swizzle[0] == 0 && s.swizzle[1] == 1 && s.swizzle[2] == 2 && s.swizzle[3] == 3;
}

// Flips the sign bit itself, so zeros and NaNs change sign too.
static inline float FlipSign(float value, uint32_t sign) { return BitsFloat(FloatBits(value) ^ sign); }

// Constant index plus a0.x, in 64 bits so that no a0.x overflows it, clamped to the table.
static inline uint32_t RelativeConstant(uint32_t index, int32_t address) {
  // Index 10 with a0.x -12 sums to -2 and reads constant 0.
  int64_t sum = (int64_t)index + address;
  if (sum < 0) return 0;
  return sum > kLastConstant ? kLastConstant : (uint32_t)sum;
}

// Returns one source operand for all 16 lanes, swizzled and negated. The result is either scratch
// or, when nothing has to change, the register itself, so the caller must finish with it before
// writing any register.
const LaneRegister* ReadVertexProgramSource(const DecodedVertexOp* op, uint32_t source,
                                            const VertexWorkerContext* context, const float (*constants)[4],
                                            LaneRegister* scratch) {
  const VertexOpSource& s = op->sources[source];
  uint32_t sign = s.negate != 0 ? kSignBit : 0;
  if (s.kind == kSourceConstant) {
    if (op->relative != 0) {
      // Each lane has its own a0.x and so may read a different constant.
      for (uint32_t lane = 0; lane < kVertexLanes; lane++) {
        const float* c = constants[RelativeConstant(op->constantIndex, context->addressRegister[lane])];
        for (uint32_t k = 0; k < 4; k++) (*scratch)[k][lane] = FlipSign(c[s.swizzle[k] & 3], sign);
      }
    } else {
      // Without a0.x every lane reads the same constant, so each component is one value repeated
      // across its groups.
      const float* c = constants[op->constantIndex > kLastConstant ? kLastConstant : op->constantIndex];
      for (uint32_t k = 0; k < 4; k++) {
        float f = FlipSign(c[s.swizzle[k] & 3], sign);
        F4 value = {f, f, f, f};
        F4* row = (F4*)(*scratch)[k];
        for (uint32_t g = 0; g < kGroups; g++) row[g] = value;
      }
    }
    return scratch;
  }

  const LaneRegister* base = &kZeroRegister;
  if (s.kind == kSourceTemporary) {
    if (s.temporary < kProgramTemporaries) base = &context->temporaries[s.temporary];
    // Temporary 12 has no storage of its own: it reads back the position output, as written so
    // far.
    if (s.temporary == kProgramTemporaries) base = &context->outputs[kOutputPosition];
  } else if (s.kind == kSourceInput) {
    base = &context->programInputs[op->inputIndex & 15];
  }
  // The common plain read costs no copy.
  if (sign == 0 && IdentitySwizzle(s)) return base;

  // A zero flip leaves the bits alone, so one loop serves swizzles with and without negation.
  // scratch must not be the source register, or a swizzle would read components already
  // overwritten.
  I4 flip = {(int32_t)sign, (int32_t)sign, (int32_t)sign, (int32_t)sign};
  for (uint32_t k = 0; k < 4; k++) {
    const I4* from = (const I4*)(*base)[s.swizzle[k] & 3];
    I4* to = (I4*)(*scratch)[k];
    for (uint32_t g = 0; g < kGroups; g++) to[g] = from[g] ^ flip;
  }
  return scratch;
}

// Bit 8 selects x and bit 1 w: mask 0xA writes x and z and leaves y and w as they were. The write
// covers all 16 lanes, even in a batch with fewer vertices.
void WriteLanesByMask(const LaneRegister* value, LaneRegister* target, uint32_t mask) {
  for (uint32_t k = 0; k < 4; k++) {
    if ((mask & (8u >> k)) == 0) continue;
    const F4* from = (const F4*)(*value)[k];
    F4* to = (F4*)(*target)[k];
    for (uint32_t g = 0; g < kGroups; g++) to[g] = from[g];
  }
}

// One bit for each input register named by a source, whether or not the operation uses that
// source. It has to cover whatever ReadVertexProgramSource may read, because registers left out
// are not refilled for a batch.
uint32_t VertexProgramInputSet(const DecodedVertexOp* ops, uint32_t count) {
  uint32_t set = 0;
  for (uint32_t i = 0; i < count; i++) {
    const DecodedVertexOp& op = ops[i];
    for (const VertexOpSource& s : op.sources) {
      if (s.kind == kSourceInput) set |= 1u << (op.inputIndex & 15);
    }
  }
  return set;
}

// mask must be all ones or all zeros in each lane, as a vector comparison yields.
static inline F4 Select(I4 mask, F4 yes, F4 no) { return (F4)(((I4)yes & mask) | ((I4)no & ~mask)); }

// a0.x from A.x: saturating for values beyond 32 bits, 0 for NaN.
static int32_t AddressFrom(float x) {
  float value = VertexFloor(x + kArlRounding);
  if (value != value) return 0;
  // INT32_MAX has no exact float, so the test is against 2^31. Converting a float outside the
  // integer's range is undefined, hence both limits come before the cast.
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return (int32_t)value;
}

// Computes all four components of the MAC result; the caller applies the masks. Operation 0 is
// filtered out by the caller, and numbers without a case give zeros.
static void RunMac(uint32_t operation, const F4* a, const F4* b, const F4* c, F4* r, int32_t* address) {
  const F4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
  const I4 ones = (I4)one;
  switch (operation) {
    case 1:
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = a[i];
      break;
    case 2:
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = a[i] * b[i];
      break;
    case 3:
      // The second term is C; B plays no part in the addition.
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = a[i] + c[i];
      break;
    case 4:
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = a[i] * b[i] + c[i];
      break;
    // Dot products, repeated into all four components: 5 sums x, y and z, 6 adds B.w alone, and 7
    // adds A.w * B.w. For A (1, 2, 3, 4) and B (5, 6, 7, 8) they give 38, 46 and 70.
    case 5:
    case 6:
    case 7:
      for (uint32_t g = 0; g < kGroups; g++) {
        F4 sum = a[g] * b[g] + a[kGroups + g] * b[kGroups + g];
        sum = sum + a[2 * kGroups + g] * b[2 * kGroups + g];
        if (operation == 6) sum = sum + b[3 * kGroups + g];
        if (operation == 7) sum = sum + a[3 * kGroups + g] * b[3 * kGroups + g];
        for (uint32_t k = 0; k < 4; k++) r[k * kGroups + g] = sum;
      }
      break;
    case 8:
      for (uint32_t g = 0; g < kGroups; g++) {
        r[g] = one;
        r[kGroups + g] = a[kGroups + g] * b[kGroups + g];
        r[2 * kGroups + g] = a[2 * kGroups + g];
        r[3 * kGroups + g] = b[3 * kGroups + g];
      }
      break;
    case 9:
      // A NaN on either side fails the comparison, so B is taken, here and in the maximum below.
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = Select(a[i] < b[i], a[i], b[i]);
      break;
    case 10:
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = Select(a[i] > b[i], a[i], b[i]);
      break;
    case 11:
      // The comparison's all-ones mask keeps the bits of 1.0 and its zero mask gives 0.0; a NaN
      // gives 0.
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = (F4)((a[i] < b[i]) & ones);
      break;
    case 12:
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = (F4)((a[i] >= b[i]) & ones);
      break;
    case 13: {
      // At once: the following instructions address with it.
      const float* x = (const float*)a;
      for (uint32_t lane = 0; lane < kVertexLanes; lane++) address[lane] = AddressFrom(x[lane]);
      // Temporaries are not written for this operation, but an output fed by the MAC receives
      // these zeros.
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = zero;
      break;
    }
    default:
      for (uint32_t i = 0; i < kRegisterVectors; i++) r[i] = zero;
      break;
  }
}

static inline float Magnitude(float value) { return BitsFloat(FloatBits(value) & ~kSignBit); }

static inline float SquareRoot(float value) {
  float result;
  __asm__("sqrtss %1, %0" : "=x"(result) : "x"(value));
  return result;
}

// Negative zero equals zero as well and gives the positive limit.
static inline float Reciprocal(float c) { return c == 0.0f ? kIluInfinity : 1.0f / c; }

// Clamps the magnitude of 1/c and then restores its sign: 1e-30 gives 1.884467e19, and -1e25 gives
// -5.42101e-20. Zero of either sign gives the positive largest value.
static inline float ClampedReciprocal(float c) {
  float r = c == 0.0f ? BitsFloat(kRccLargest) : 1.0f / c;
  float m = Magnitude(r);
  if (m < BitsFloat(kRccSmallest)) m = BitsFloat(kRccSmallest);
  if (m > BitsFloat(kRccLargest)) m = BitsFloat(kRccLargest);
  return BitsFloat(FloatBits(m) | (FloatBits(r) & kSignBit));
}

// Computes all four components from C; the caller skips operation 0. Except for the plain copy and
// LIT, only C.x counts, so C's swizzle decides which component is used.
static void RunIlu(uint32_t operation, const LaneRegister* c, LaneRegister* out) {
  if (operation == 1) {
    WriteLanesByMask(c, out, 0xF);
    return;
  }
  const float* x = (*c)[0];
  float(*r)[kVertexLanes] = *out;
  for (uint32_t lane = 0; lane < kVertexLanes; lane++) {
    float v = x[lane];
    float result[4];
    switch (operation) {
      case 2: result[0] = result[1] = result[2] = result[3] = Reciprocal(v); break;
      case 3: result[0] = result[1] = result[2] = result[3] = ClampedReciprocal(v); break;
      // The sign is dropped before the root: -4 gives 0.5 rather than a NaN.
      case 4: {
        float a = Magnitude(v);
        float value = a == 0.0f ? kIluInfinity : 1.0f / SquareRoot(a);
        result[0] = result[1] = result[2] = result[3] = value;
        break;
      }
      // For 2.5: x is about 4 (2 to the floor), y the fraction 0.5, z about 5.66. The floor goes
      // downward for negatives too, so -2.5 has floor -3 and fraction 0.5.
      case 5: {
        float whole = VertexFloor(v);
        result[0] = ApproximatePower2(whole);
        result[1] = v - whole;
        result[2] = ApproximatePower2(v);
        result[3] = 1.0f;
        break;
      }
      case 6: {
        float a = Magnitude(v);
        // Zero has no logarithm, so it is answered here and ApproximateLog2 gets only nonzero
        // magnitudes.
        if (a == 0.0f) {
          result[0] = result[2] = -kIluInfinity;
          result[1] = result[3] = 1.0f;
        } else {
          float l = ApproximateLog2(a);
          float whole = VertexFloor(l);
          result[0] = whole;
          // Divided by the power of the same whole number as x, so that x and y together describe
          // the magnitude. For 10 the log is about 3.32, x is 3 and y about 1.25.
          result[1] = a / ApproximatePower2(whole);
          result[2] = l;
          result[3] = 1.0f;
        }
        break;
      }
      default: {  // 7, LIT
        float y = (*c)[1][lane];
        // Written so that a NaN also becomes 0.
        y = y > 0.0f ? y : 0.0f;
        float p = (*c)[3][lane];
        if (p < -kLitPowerLimit) p = -kLitPowerLimit;
        if (p > kLitPowerLimit) p = kLitPowerLimit;
        result[0] = 1.0f;
        result[1] = v > 0.0f ? v : 0.0f;
        // The specular term needs both x and y positive, which also keeps zero away from the
        // logarithm. With x 0.5, y 0.5 and w 2, the log -1 times 2 gives about 0.25.
        result[2] = v <= 0.0f || y <= 0.0f ? 0.0f : ApproximatePower2(ApproximateLog2(y) * p);
        result[3] = 1.0f;
        break;
      }
    }
    for (uint32_t k = 0; k < 4; k++) r[k][lane] = result[k];
  }
}

// The first 12 vectors, x to z, take value and the last 4 take w.
static void FillRegisters(LaneRegister* registers, uint32_t count, F4 value, F4 w) {
  for (uint32_t n = 0; n < count; n++) {
    F4* v = Vectors(&registers[n]);
    for (uint32_t i = 0; i < kRegisterVectors; i++) v[i] = i < 3 * kGroups ? value : w;
  }
}

// Runs the whole program over one batch of up to 16 vertices, leaving the results in
// context->outputs. Unused lanes are computed along with the rest but hold no vertex, so the
// caller must read only the first lanes of them.
void RunVertexProgramBatch(VertexWorkerContext* context, const DecodedVertexOp* ops, uint32_t count,
                           const float (*constants)[4], const VertexFetchSource* source, uint32_t inputSet,
                           uint32_t first, uint32_t lanes) {
  // Only the registers the program reads go into the lanes' columns.
  for (uint32_t lane = 0; lane < lanes && lane < kVertexLanes; lane++) {
    // The fetch delivers one vertex as 16 registers of four floats; the copy below turns that into
    // one lane of each component's row.
    FetchVertexInputs(first + lane, source, context->inputs, context->inputPresent);
    for (uint32_t n = 0; n < kVertexInputRegisters; n++) {
      if ((inputSet & (1u << n)) == 0) continue;
      for (uint32_t k = 0; k < 4; k++) context->programInputs[n][k][lane] = context->inputs[n][k];
    }
  }
  const F4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
  // Reset for each batch, so that no vertex sees what an earlier batch computed. Outputs the
  // program never writes stay (0, 0, 0, 1).
  FillRegisters(context->temporaries, kProgramTemporaries, zero, zero);
  FillRegisters(context->outputs, kProgramOutputs, zero, one);
  for (uint32_t lane = 0; lane < kVertexLanes; lane++) context->addressRegister[lane] = 0;

  // One scratch register for each source, as swizzled copies of A, B and C must exist together.
  alignas(16) LaneRegister scratch[3];
  alignas(16) LaneRegister mac;
  alignas(16) LaneRegister ilu;
  for (uint32_t i = 0; i < count; i++) {
    const DecodedVertexOp* op = &ops[i];
    const LaneRegister* a = &kZeroRegister;
    const LaneRegister* b = &kZeroRegister;
    // Only the MAC side uses A and B; C feeds both sides.
    if (op->macOperation != 0) {
      a = ReadVertexProgramSource(op, 0, context, constants, &scratch[0]);
      b = ReadVertexProgramSource(op, 1, context, constants, &scratch[1]);
    }
    const LaneRegister* c = ReadVertexProgramSource(op, 2, context, constants, &scratch[2]);

    if (op->macOperation != 0) {
      RunMac(op->macOperation, Vectors(a), Vectors(b), Vectors(c), Vectors(&mac), context->addressRegister);
    }
    if (op->iluOperation != 0) RunIlu(op->iluOperation, c, &ilu);

    // Register writes start only here, after both sides have computed: a, b and c may point
    // straight at registers, and both sides must see the values from before the instruction.
    uint32_t target = op->temporaryIndex;
    // Operation 13 changes a0.x alone. Indexes from 12 up have no storage to write, although 12
    // can be read.
    if (op->macOperation != 0 && op->macOperation != 13 && op->macMask != 0 && target < kProgramTemporaries) {
      WriteLanesByMask(&mac, &context->temporaries[target], op->macMask);
    }
    if (op->iluOperation != 0 && op->iluMask != 0) {
      // Paired with a MAC operation, the ILU writes r1 whatever the index says.
      if (op->macOperation != 0) {
        WriteLanesByMask(&ilu, &context->temporaries[1], op->iluMask);
      } else if (target < kProgramTemporaries) {
        WriteLanesByMask(&ilu, &context->temporaries[target], op->iluMask);
      }
    }
    // Constant registers are never written, nor the game's screen-space position: o0 keeps the
    // program's clip-space position for the clipper.
    uint32_t index = op->outputIndex;
    // Only the output write is dropped for a screen-space step; its temporary writes above still
    // happen.
    if (op->outputMask != 0 && op->outputIsRegister != 0 && index < kProgramOutputs &&
        !(index == kOutputPosition && op->screenSpaceStep != 0)) {
      if (op->outputFromIlu != 0) {
        // A side that was idle in this instruction has no result of its own, so nothing is written
        // from it.
        if (op->iluOperation != 0) WriteLanesByMask(&ilu, &context->outputs[index], op->outputMask);
      } else if (op->macOperation != 0) {
        WriteLanesByMask(&mac, &context->outputs[index], op->outputMask);
      }
    }
  }
}

static inline float Clamp01(float value) {
  // The negated test also sends a NaN to 0.
  if (!(value > 0.0f)) return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

// Runs the draw's program in batches of 16 and copies the lanes back into one ScreenVertex per
// vertex. context->output must already hold vertexCount entries, which ProcessDrawVertices sees to
// before calling.
void RunVertexProgram(VertexWorkerContext* context, const DrawRecord* record) {
  const DecodedVertexOp* ops = AtAddress<const DecodedVertexOp>(record->layout.decodedProgram);
  // Without decoded instructions the count is 0, and each vertex gets the default outputs.
  uint32_t count = ops != nullptr ? record->programInstructions : 0;
  const float(*constants)[4] = AtAddress<const float[4]>(record->programConstants);
  if (constants == nullptr) constants = kNoConstants;
  VertexFetchSource source = VertexFetchSourceOf(record);
  // Found once for the draw, since the program is the same for every batch.
  uint32_t inputSet = VertexProgramInputSet(ops, count);
  const DrawState& state = record->state;
  uint32_t stages = state.activeStages < 4 ? state.activeStages : 4;

  for (uint32_t first = 0; first < record->vertexCount; first += kVertexLanes) {
    // The last batch may be short: 35 vertices run as 16, 16 and 3.
    uint32_t lanes = record->vertexCount - first < kVertexLanes ? record->vertexCount - first : kVertexLanes;
    RunVertexProgramBatch(context, ops, count, constants, &source, inputSet, first, lanes);
    const LaneRegister* o = context->outputs;
    for (uint32_t lane = 0; lane < lanes; lane++) {
      // Position fills values 0 to 3, diffuse 4 to 7, specular 8 to 11, and each texture stage
      // four more from 12 on.
      float* v = context->output[first + lane].values;
      for (uint32_t k = 0; k < 4; k++) {
        v[k] = o[kOutputPosition][k][lane];
        v[4 + k] = Clamp01(o[kOutputDiffuse][k][lane]);
        v[8 + k] = Clamp01(o[kOutputSpecular][k][lane]);
      }
      for (uint32_t stage = 0; stage < stages; stage++) {
        for (uint32_t k = 0; k < 4; k++) v[12 + 4 * stage + k] = o[kOutputTexture0 + stage][k][lane];
      }
      // Fog replaces specular w, value 11, so it has to follow the colour copy. Without fog the
      // program's own clamped value stays there.
      if (state.fog != 0) {
        v[11] =
            FogFactor(Magnitude(o[kOutputFog][0][lane]), state.fogMode, state.fogStart, state.fogEnd, state.fogDensity);
      }
    }
  }
}
