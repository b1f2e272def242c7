// A small assembler of Xbox vertex microcode for the tests, made from the microcode's field table
// alone (where each field's bits lie), so that the host's decoder is checked, not restated. A
// program is written as a list of MAC and ILU operations with their destinations and sources, and
// comes out as 16-byte slots (four little-endian words; word 0 unused).
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

namespace microcode {

// Where a field's bits lie: word 1 to 3, its lowest bit and its width.
struct Place {
  uint32_t word, low, width;
};

constexpr Place kMac = {1, 21, 4}, kIlu = {1, 25, 3}, kConstant = {1, 13, 8}, kInput = {1, 9, 4};
constexpr Place kRelative = {3, 1, 1};
// Per source A, B, C: kind, negate, and the four swizzle selectors x, y, z, w.
constexpr Place kKind[3] = {{2, 26, 2}, {2, 11, 2}, {3, 28, 2}};
constexpr Place kNegate[3] = {{1, 8, 1}, {2, 25, 1}, {2, 10, 1}};
constexpr Place kSwizzle[3][4] = {
    {{1, 6, 2}, {1, 4, 2}, {1, 2, 2}, {1, 0, 2}},
    {{2, 23, 2}, {2, 21, 2}, {2, 19, 2}, {2, 17, 2}},
    {{2, 8, 2}, {2, 6, 2}, {2, 4, 2}, {2, 2, 2}},
};
constexpr Place kTemporaryA = {2, 28, 4}, kTemporaryB = {2, 13, 4};
constexpr Place kTemporaryCHigh = {2, 0, 2}, kTemporaryCLow = {3, 30, 2};
constexpr Place kMacMask = {3, 24, 4}, kTemporary = {3, 20, 4}, kIluMask = {3, 16, 4};
constexpr Place kOutputMask = {3, 12, 4}, kOutputIsRegister = {3, 11, 1}, kOutputIndex = {3, 3, 8};
constexpr Place kOutputFromIlu = {3, 2, 1};

inline void Put(uint32_t words[4], Place place, uint32_t value) {
  uint32_t mask = ((1u << place.width) - 1) << place.low;
  words[place.word] = (words[place.word] & ~mask) | ((value << place.low) & mask);
}

enum Kind : uint32_t { kNone = 0, kTemp = 1, kIn = 2, kConst = 3 };

struct Src {
  uint32_t kind = kNone;
  uint32_t index = 0;  // temporary, input or constant number
  uint32_t negate = 0;
  uint32_t relative = 0;
  uint32_t swizzle[4] = {0, 1, 2, 3};
  // ".xyzw"-style selectors; one letter repeats, as in the shader languages.
  Src Swz(const char* letters) const {
    Src s = *this;
    size_t n = strlen(letters);
    for (size_t k = 0; k < 4; k++) {
      char l = letters[k < n ? k : n - 1];
      s.swizzle[k] = l == 'x' ? 0 : l == 'y' ? 1 : l == 'z' ? 2 : 3;
    }
    return s;
  }
  Src operator-() const {
    Src s = *this;
    s.negate ^= 1;
    return s;
  }
};
inline Src R(uint32_t n) { return {kTemp, n}; }
inline Src V(uint32_t n) { return {kIn, n}; }
inline Src C(uint32_t n) { return {kConst, n}; }
// c[a0.x + n]
inline Src CA(uint32_t n) { return {kConst, n, 0, 1}; }

inline uint32_t Mask(const char* letters) {
  uint32_t mask = 0;
  for (const char* l = letters; *l; l++) mask |= *l == 'x' ? 8 : *l == 'y' ? 4 : *l == 'z' ? 2 : *l == 'w' ? 1 : 0;
  return mask;
}

struct Dst {
  enum Where { kNowhere, kTemporaryRegister, kOutputRegister, kConstantRegister } where = kNowhere;
  uint32_t index = 0, mask = 0;
};
inline Dst TR(uint32_t n, const char* mask = "xyzw") { return {Dst::kTemporaryRegister, n, Mask(mask)}; }
inline Dst OR(uint32_t n, const char* mask = "xyzw") { return {Dst::kOutputRegister, n, Mask(mask)}; }
// The output side aimed at a constant register, which the hardware never writes.
inline Dst CR(uint32_t n, const char* mask = "xyzw") { return {Dst::kConstantRegister, n, Mask(mask)}; }

enum MacCode : uint32_t {
  NOP = 0,
  MOV,
  MUL,
  ADD,
  MAD,
  DP3,
  DPH,
  DP4,
  DST,
  MIN,
  MAX,
  SLT,
  SGE,
  ARL,
};
enum IluCode : uint32_t { INOP = 0, IMOV, RCP, RCC, RSQ, EXP, LOG, LIT };

// One slot under construction.
struct Op {
  uint32_t words[4] = {0, 0, 0, 0};

  Op& Source(uint32_t which, const Src& s) {
    Put(words, kKind[which], s.kind);
    Put(words, kNegate[which], s.negate);
    for (uint32_t k = 0; k < 4; k++) Put(words, kSwizzle[which][k], s.swizzle[k]);
    if (s.kind == kTemp) {
      if (which == 0) Put(words, kTemporaryA, s.index);
      if (which == 1) Put(words, kTemporaryB, s.index);
      if (which == 2) Put(words, kTemporaryCHigh, s.index >> 2), Put(words, kTemporaryCLow, s.index & 3);
    }
    if (s.kind == kIn) Put(words, kInput, s.index);
    if (s.kind == kConst) Put(words, kConstant, s.index), Put(words, kRelative, s.relative);
    return *this;
  }
  // The MAC side: its operation, destination and sources A, B, C.
  Op& Mac(uint32_t code, const Dst& d, const Src& a = {}, const Src& b = {}, const Src& c = {}) {
    Put(words, kMac, code);
    Destination(d, false);
    if (a.kind) Source(0, a);
    if (b.kind) Source(1, b);
    if (c.kind) Source(2, c);
    return *this;
  }
  // The ILU side, which reads C.
  Op& Ilu(uint32_t code, const Dst& d, const Src& c) {
    Put(words, kIlu, code);
    Destination(d, true);
    Source(2, c);
    return *this;
  }
  void Destination(const Dst& d, bool ilu) {
    if (d.where == Dst::kTemporaryRegister) {
      Put(words, ilu ? kIluMask : kMacMask, d.mask);
      Put(words, kTemporary, d.index);
    } else if (d.where != Dst::kNowhere) {
      Put(words, kOutputMask, d.mask);
      Put(words, kOutputIsRegister, d.where == Dst::kOutputRegister ? 1 : 0);
      Put(words, kOutputIndex, d.index);
      Put(words, kOutputFromIlu, ilu ? 1 : 0);
    }
  }
  // A side that writes no temporary still names one: 15, beyond the temporaries.
  Op& NoTemporary() {
    Put(words, kTemporary, 15);
    return *this;
  }
};

inline Op Mac(uint32_t code, const Dst& d, const Src& a = {}, const Src& b = {}, const Src& c = {}) {
  return Op().Mac(code, d, a, b, c);
}
inline Op Ilu(uint32_t code, const Dst& d, const Src& c) { return Op().Ilu(code, d, c); }

// The program's slots, as CreateVertexShader receives them.
inline std::vector<uint8_t> Slots(const std::vector<Op>& ops) {
  std::vector<uint8_t> bytes(ops.size() * 16);
  for (size_t i = 0; i < ops.size(); i++) {
    for (uint32_t w = 0; w < 4; w++) {
      for (uint32_t b = 0; b < 4; b++) bytes[16 * i + 4 * w + b] = (uint8_t)(ops[i].words[w] >> (8 * b));
    }
  }
  return bytes;
}

}  // namespace microcode
