// The vertex fetch by every type code and the bounds rule; the approximations bit for bit against
// their formulas and against the true functions; the fog factor by mode against the exact curves.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/vertex/vertex_fetch.h"

namespace {

// Checks vertex decoding, the fast log2, power and floor, and the fog factor. The small builders
// turn numbers into stream bytes, which the fetch tests place in a VertexFetchSource, fetch, and
// compare register by register. FormulaLog2 and FormulaPower2 recompute the approximations one
// rounded step at a time, so results can be compared bit for bit, while the double-precision
// library functions bound the error against the true curves. Random inputs come from fixed seeds,
// and no state passes from one test to another.
struct FetchCase {
  uint8_t type;
  std::vector<uint8_t> bytes;
  float expected[4];
};

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

std::vector<uint8_t> Shorts(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> bytes;
  // Low byte first: -5 is 0xFFFB and becomes FB, FF.
  for (int16_t v : values) bytes.push_back((uint8_t)v), bytes.push_back((uint8_t)((uint16_t)v >> 8));
  return bytes;
}

std::vector<uint8_t> Word(uint32_t v) {
  return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
}

// x 11 bits, y 11 bits, z 10 bits, each two's complement.
uint32_t Packed(int x, int y, int z) {
  // The masks drop the sign extension, so -1023 becomes 0x401 in its 11 bits and cannot spill into
  // the next field. The casts keep the shift by 22 unsigned, since z reaches bit 31.
  return (uint32_t)(x & 0x7FF) | (uint32_t)(y & 0x7FF) << 11 | (uint32_t)(z & 0x3FF) << 22;
}

TEST(VertexFetch, EveryTypeCodeDecodesItsComponents) {
  // Components a type does not supply read 0, 0, 0, 1. Signed shorts and packed fields divide by
  // the largest positive value without clamping, so -32768 lands just below -1. Type 0x72 puts its
  // third float in w and leaves z at 0.
  const FetchCase cases[] = {
      {0x12, Floats({2.5f}), {2.5f, 0, 0, 1}},
      {0x22, Floats({2.5f, -3}), {2.5f, -3, 0, 1}},
      {0x32, Floats({2.5f, -3, 7}), {2.5f, -3, 7, 1}},
      {0x42, Floats({2.5f, -3, 7, 0.25f}), {2.5f, -3, 7, 0.25f}},
      {0x72, Floats({1, 2, 3}), {1, 2, 0, 3}},
      {0x11, Shorts({32767}), {1, 0, 0, 1}},
      {0x21, Shorts({-32767, 16384}), {-1, 16384.0f / 32767, 0, 1}},
      {0x31, Shorts({-32768, 0, 100}), {-32768.0f / 32767, 0, 100.0f / 32767, 1}},
      {0x41, Shorts({1, 2, 3, -4}), {1.0f / 32767, 2.0f / 32767, 3.0f / 32767, -4.0f / 32767}},
      {0x15, Shorts({-5}), {-5, 0, 0, 1}},
      {0x25, Shorts({-5, 300}), {-5, 300, 0, 1}},
      {0x35, Shorts({-5, 300, 32767}), {-5, 300, 32767, 1}},
      {0x45, Shorts({-5, 300, 32767, -32768}), {-5, 300, 32767, -32768}},
      {0x14, {255}, {1, 0, 0, 1}},
      {0x24, {255, 0}, {1, 0, 0, 1}},
      {0x34, {51, 102, 204}, {0.2f, 0.4f, 0.8f, 1}},
      {0x44, {51, 102, 204, 0}, {0.2f, 0.4f, 0.8f, 0}},
      // Blue, green, red, alpha in memory.
      {0x40, {51, 102, 204, 255}, {0.8f, 0.4f, 0.2f, 1}},
      {0x16, Word(Packed(1023, -1023, 511)), {1, -1, 1, 1}},
      {0x16, Word(Packed(-512, 256, -256)), {-512.0f / 1023, 256.0f / 1023, -256.0f / 511, 1}},
      {0x16, Word(Packed(-1024, 0, -512)), {-1024.0f / 1023, 0, -512.0f / 511, 1}},
      // Unknown: present, but nothing decoded.
      {0x13, Floats({9, 9, 9, 9}), {0, 0, 0, 1}},
  };
  for (const FetchCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    // The element after 3 bytes of padding, at vertex 1, in register 7 (given with high bits set).
    uint32_t stride = 3 + (uint32_t)c.bytes.size();
    // The 0xEE filler exposes a read at the wrong vertex or offset. A 4-byte element gives stride
    // 7 and a 14-byte stream, with the element in bytes 10 to 13, so it also ends exactly at the
    // bound and must still be accepted.
    std::vector<uint8_t> stream(2 * stride, 0xEE);
    memcpy(stream.data() + stride + 3, c.bytes.data(), c.bytes.size());
    // In order: stream, register, type, size in bytes, offset within the vertex. Only the low four
    // bits of 0x17 pick the register.
    VertexInput input = {2, 0x17, c.type, (uint8_t)c.bytes.size(), 3};
    VertexFetchSource source = {};
    source.inputs = &input;
    source.inputCount = 1;
    source.data[2] = stream.data();
    source.stride[2] = stride;
    source.bytes[2] = (uint32_t)stream.size();
    // Left uninitialised on purpose to the fetch: it has to fill all 16 registers and flags
    // itself, including those no input names.
    float registers[16][4];
    uint32_t present[16];
    FetchVertexInputs(1, &source, registers, present);
    for (int r = 0; r < 16; r++) {
      EXPECT_EQ(present[r], r == 7 ? 1u : 0u) << r;
      if (r == 7) continue;
      EXPECT_EQ(registers[r][0], 0.0f);
      EXPECT_EQ(registers[r][3], 1.0f);
    }
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(registers[7][k], c.expected[k]) << k;
  }
}

TEST(VertexFetch, AnElementPastItsStreamsCopyIsLeftOut) {
  // Position in stream 0 (12 bytes a vertex), colour in stream 1 whose copy is one byte short for
  // vertex 2, normal in stream 3 which has no data.
  std::vector<uint8_t> positions = Floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Vertices 0 and 1 use bytes 0 to 7; vertex 2 needs 8 to 11, and byte 11 is not there.
  std::vector<uint8_t> colours(11, 0xFF);
  const VertexInput inputs[] = {{0, 0, 0x32, 12, 0}, {1, 3, 0x40, 4, 0}, {3, 2, 0x32, 12, 0}};
  VertexFetchSource source = {};
  source.inputs = inputs;
  source.inputCount = 3;
  source.data[0] = positions.data(), source.stride[0] = 12, source.bytes[0] = 36;
  source.data[1] = colours.data(), source.stride[1] = 4, source.bytes[1] = 11;
  // The stride and byte count look valid while the pointer stays null, so the bounds alone would
  // let this input through.
  source.stride[3] = 12, source.bytes[3] = 1000;
  struct Case {
    uint32_t vertex;
    uint32_t position, colour;
  };
  // The last vertex is chosen for overflow: 0x40000000 times 12 or times 4 is a multiple of 2^32,
  // so a 32-bit offset would wrap to 0 and wrongly pass as vertex 0.
  const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {3, 0, 0}, {0x40000000, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertex);
    float registers[16][4];
    uint32_t present[16];
    FetchVertexInputs(c.vertex, &source, registers, present);
    EXPECT_EQ(present[0], c.position);
    EXPECT_EQ(present[3], c.colour);
    EXPECT_EQ(present[2], 0u) << "a stream without data";
    if (c.position) EXPECT_EQ(registers[0][2], 3.0f * c.vertex + 3);
    if (!c.colour) {
      EXPECT_EQ(registers[3][0], 0.0f);
      EXPECT_EQ(registers[3][3], 1.0f);
    }
  }
  // A layout whose size understates what its type reads cannot read past the copy either.
  const VertexInput small = {0, 0, 0x42, 4, 24};
  // By its stated size the element ends at 24 + 4 = 28, inside the 36 bytes, but four floats end
  // at 24 + 16 = 40. The bound must come from the type.
  source.inputs = &small;
  source.inputCount = 1;
  float registers[16][4];
  uint32_t present[16];
  FetchVertexInputs(0, &source, registers, present);
  EXPECT_EQ(present[0], 0u);
}

// The formulas as written down, in single precision, with the exponent less one for log2. Every
// step is rounded to a float on its own, as SSE does (an x87 test build would keep more).
float Round(float value) {
  // The volatile store forces the value to a real float and keeps a multiply and the following add
  // from being fused into one rounding.
  volatile float kept = value;
  return kept;
}

float FormulaLog2(float a) {
  uint32_t bits;
  memcpy(&bits, &a, 4);
  // Subtracts 128, not the usual bias of 127, because the quadratic below yields about log2(m) +
  // 1. For 8 the exponent field is 130, so e is 2, m is 1 and the result is about 3.005.
  int e = (int)((bits >> 23) & 0xFF) - 128;
  // Putting 127 in the exponent field leaves m in [1, 2).
  uint32_t mbits = (bits & 0x7FFFFF) | 0x3F800000;
  float m;
  memcpy(&m, &mbits, 4);
  float p = Round(-0.34484842f * m);
  p = Round(p + 2.0246658f);
  p = Round(p * m);
  p = Round(p + (float)e);
  return Round(p - 0.67487758f);
}

float FormulaPower2(float p) {
  // Below -126 the scale would no longer be a normal float, so the result is zero; -126 itself
  // still gives 2^-126.
  if (p < -126) return 0;
  float q = p < 126 ? p : 126;
  float i = truncf(q);
  // truncf rounds towards zero, so -2.25 gives -2 and needs the step to -3. That keeps f in [0,
  // 1), here 0.75.
  if (i > q) i -= 1;
  float f = Round(q - i);
  // The cubic is exactly 1 at f = 0, so whole exponents give exact powers. Near f = 1 it reaches
  // about 1.9889 instead of 2, the roughly 0.56 % error that the tests allow for.
  float r = Round(0.0555041f * f);
  r = Round(r + 0.2402265f);
  r = Round(r * f);
  r = Round(r + 0.6931472f);
  r = Round(r * f);
  r = Round(r + 1.0f);
  return Round(r * ldexpf(1.0f, (int)i));
}

std::vector<float> Sweep() {
  std::vector<float> values;
  std::mt19937 random(20);
  std::uniform_real_distribution<float> exponent(-125, 125);
  // Drawing the exponent, not the value, spreads the samples evenly over the magnitudes.
  for (int i = 0; i < 20000; i++) values.push_back(exp2f(exponent(random)));
  for (int k = -125; k <= 127; k++) {
    float a = ldexpf(1.0f, k);
    values.push_back(a);
    // Even the neighbour below 2^-125 is a normal float, which the formula needs because it
    // assumes an implicit leading one.
    values.push_back(nextafterf(a, 0));
    values.push_back(nextafterf(a, INFINITY));
  }
  return values;
}

TEST(VertexApproximations, TheLogMatchesItsFormulaAndStaysWithinAHalfHundredthOfTheTrueOne) {
  // log2(1) and log2(2) read 1.005 and 2.005 with the exponent unbiased by 127.
  EXPECT_NEAR(ApproximateLog2(1.0f), 0.0f, 0.005f);
  EXPECT_NEAR(ApproximateLog2(2.0f), 1.0f, 0.005f);
  for (float a : Sweep()) {
    float got = ApproximateLog2(a);
    ASSERT_EQ(FloatBits(got), FloatBits(FormulaLog2(a))) << a;
    ASSERT_NEAR(got, log2((double)a), 0.005) << a;
  }
}

TEST(VertexApproximations, TheFloorOfTheLogIsTheExponentAtEveryPowerOfTwoAndItsNeighbours) {
  for (int k = -125; k <= 127; k++) {
    SCOPED_TRACE(k);
    float a = ldexpf(1.0f, k);
    EXPECT_EQ(VertexFloor(ApproximateLog2(a)), (float)k);
    // Just below 2^k the approximation reads about k - 0.005 and at 2^k about k + 0.005, so the
    // error never carries the floor across a whole number.
    EXPECT_EQ(VertexFloor(ApproximateLog2(nextafterf(a, 0))), (float)(k - 1));
    EXPECT_EQ(VertexFloor(ApproximateLog2(nextafterf(a, INFINITY))), (float)k);
  }
}

TEST(VertexApproximations, ThePowerMatchesItsFormulaAndTheTrueOneWithinSixTenthsOfAPercent) {
  std::mt19937 random(21);
  // Reaches past both limits, -126 and 126, so the zero result and the upper clamp are sampled
  // too.
  std::uniform_real_distribution<float> exponent(-130, 130);
  for (int i = 0; i < 50000; i++) {
    float p = exponent(random);
    float got = ApproximatePower2(p);
    ASSERT_EQ(FloatBits(got), FloatBits(FormulaPower2(p))) << p;
    if (p < -126) {
      ASSERT_EQ(got, 0.0f) << p;
    } else {
      double exact = exp2(p < 126 ? (double)p : 126.0);
      ASSERT_NEAR(got / exact, 1.0, 0.006) << p;
    }
  }
  struct Case {
    float p, expected;
  };
  const Case cases[] = {{0, 1}, {1, 2}, {-1, 0.5f}, {10, 1024}, {-126, ldexpf(1, -126)}, {200, ldexpf(1, 126)}};
  for (const Case& c : cases) EXPECT_EQ(ApproximatePower2(c.p), c.expected) << c.p;
}

TEST(VertexApproximations, FloorTruncatesAndStepsDownForNegatives) {
  struct Case {
    float value, expected;
  };
  // 8388607.5 is the largest float with a fraction, and 1e20 is beyond the 32-bit integer range,
  // so it must come back unchanged.
  const Case cases[] = {{2.9995f, 2},
                        {-0.5f, -1},
                        {-1, -1},
                        {-1.0001f, -2},
                        {0, 0},
                        {-0.0f, 0},
                        {1e20f, 1e20f},
                        {-1e20f, -1e20f},
                        {8388607.5f, 8388607},
                        {-8388607.5f, -8388608}};
  for (const Case& c : cases) EXPECT_EQ(VertexFloor(c.value), c.expected) << c.value;
}

TEST(FogFactor, EachModeFollowsItsCurve) {
  std::mt19937 random(22);
  std::uniform_real_distribution<float> distance(0, 400), density(0, 0.05f);
  for (int i = 0; i < 5000; i++) {
    float f = distance(random), d = density(random);
    // Computed in double so that the reference adds no float rounding of its own. The product
    // reaches 400 * 0.05 = 20, where the curves are almost zero and the absolute 1e-6 takes over
    // from the relative bound.
    double exp1 = exp(-(double)f * d), exp2 = exp(-((double)f * d) * ((double)f * d));
    // The cubic's 0.6 % and the constant's rounding.
    ASSERT_NEAR(FogFactor(f, 1, 0, 0, d), exp1, 0.006 * exp1 + 1e-6) << f << " " << d;
    ASSERT_NEAR(FogFactor(f, 0, 0, 0, d), exp1, 0.006 * exp1 + 1e-6) << "any other mode is exponential";
    ASSERT_NEAR(FogFactor(f, 2, 0, 0, d), exp2, 0.006 * exp2 + 1e-6) << f << " " << d;
  }
  struct Case {
    float f, start, end, expected;
  };
  // Inside the range the factor is (end - f) / (end - start), as in (30 - 25) / 10 = 0.5, clamped
  // to 0 to 1. For an empty or reversed range f is compared with end: 15 with start 20 and end 10
  // gives 0, not the 0.5 of the division.
  const Case linear[] = {{50, 0, 100, 0.5f},
                         {-10, 0, 100, 1},
                         {150, 0, 100, 0},
                         {25, 20, 30, 0.5f},
                         // An empty or reversed range is all or nothing.
                         {5, 10, 10, 1},
                         {10, 10, 10, 0},
                         {15, 20, 10, 0},
                         {9, 20, 10, 1}};
  for (const Case& c : linear) {
    EXPECT_FLOAT_EQ(FogFactor(c.f, 3, c.start, c.end, 0), c.expected) << c.f << " " << c.start << " " << c.end;
  }
  EXPECT_EQ(FogFactor(0, 1, 0, 0, 0.5f), 1.0f);
  // A huge distance must give exactly zero, not a tiny remainder.
  EXPECT_EQ(FogFactor(1e30f, 1, 0, 0, 0.5f), 0.0f);
}

}  // namespace
