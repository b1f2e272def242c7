#include "raster_span.h"

#include <atomic>

#include "graphics/resource_pixels.h"
#include "texture_stage_ops.h"

// ---- Blend factors ----

void MakeBlendFactor(BlendFactorTerms* terms, uint32_t factor, const float* constant, uint32_t isSource) {
  __builtin_memset(terms, 0, sizeof *terms);
  Float4 one = Splat(1.0f);
  switch (factor) {
    case 0: break;
    case 1: terms->constant = one; break;
    case 0x300: terms->source = one; break;
    case 0x301:
      terms->constant = one;
      terms->source = -one;
      break;
    case 0x302: terms->sourceAlpha = one; break;
    case 0x303:
      terms->constant = one;
      terms->sourceAlpha = -one;
      break;
    case 0x304: terms->destinationAlpha = one; break;
    case 0x305:
      terms->constant = one;
      terms->destinationAlpha = -one;
      break;
    case 0x306: terms->destination = one; break;
    case 0x307:
      terms->constant = one;
      terms->destination = -one;
      break;
    case 0x308:
      terms->saturate = Float4{1.0f, 1.0f, 1.0f, 0.0f};
      terms->constant = Float4{0.0f, 0.0f, 0.0f, 1.0f};
      break;
    case 0x8001: terms->constant = Load4(constant); break;
    case 0x8002: terms->constant = one - Load4(constant); break;
    case 0x8003: terms->constant = Splat(constant[3]); break;
    case 0x8004: terms->constant = Splat(1.0f - constant[3]); break;
    // An unknown factor leaves the blend as if it were off: the source whole, no destination.
    default: terms->constant = isSource != 0 ? one : Splat(0.0f); break;
  }
}

static inline Float4 BlendFactor(const BlendFactorTerms* t, Float4 s, Float4 sa, Float4 d, Float4 da, Float4 sat) {
  return t->constant + t->source * s + t->sourceAlpha * sa + t->destination * d + t->destinationAlpha * da +
         t->saturate * sat;
}

static inline Float4 Blend(const BlendSetup* blend, Float4 s, Float4 d) {
  if (blend->minMax == 1) return Min4(s, d);
  if (blend->minMax == 2) return Max4(s, d);
  if (blend->byAlpha) {
    Float4 a = SplatAlpha(s);
    return Clamp01(d + (s - d) * a);
  }
  Float4 sa = SplatAlpha(s), da = SplatAlpha(d);
  Float4 sat = Min4(sa, Splat(1.0f) - da);
  Float4 fs = BlendFactor(&blend->source, s, sa, d, da, sat);
  Float4 fd = BlendFactor(&blend->destination, s, sa, d, da, sat);
  return Clamp01(blend->sourceSign * s * fs + blend->destinationSign * d * fd);
}

// ---- Sampling ----

static inline int32_t FloorToInt(float x) {
  // Beyond ±2^23 a float has no fraction left; not-a-number lands on the low end.
  x = x > -8388608.0f ? x : -8388608.0f;
  x = x < 8388608.0f ? x : 8388608.0f;
  int32_t i = (int32_t)x;
  return i - ((float)i > x);
}

// Returns -1 for the border colour.
static inline int32_t Address(int32_t i, int32_t n, uint32_t mode) {
  switch (mode) {
    case 1: {
      int32_t m = i % n;
      return m < 0 ? m + n : m;
    }
    case 2: {
      int32_t period = 2 * n, m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - 1 - m;
    }
    case 4: return i >= 0 && i < n ? i : -1;
    default: return i < 0 ? 0 : (i >= n ? n - 1 : i);
  }
}

static inline Float4 Texel(const StageSampler* sampler, const uint32_t* texels, int32_t i, int32_t j) {
  int32_t u = Address(i, sampler->width, sampler->cube != 0 ? 3 : sampler->addressU);
  int32_t v = Address(j, sampler->height, sampler->cube != 0 ? 3 : sampler->addressV);
  if (u < 0 || v < 0) return sampler->border;
  return UnpackArgb(texels[(uint32_t)v * (uint32_t)sampler->width + (uint32_t)u]);
}

static inline Float4 Lerp4(Float4 a, Float4 b, float t) { return a + (b - a) * t; }

// Cube maps: the face of the largest coordinate, the other two projected onto 0..1.
static const uint32_t* CubeFace(const StageSampler* sampler, float* s, float* t, float r) {
  float x = *s, y = *t, z = r;
  float ax = x < 0 ? -x : x, ay = y < 0 ? -y : y, az = z < 0 ? -z : z;
  uint32_t face;
  float major, sc, tc;
  if (ax >= ay && ax >= az) {
    face = x >= 0 ? 0 : 1;
    major = ax;
    sc = x >= 0 ? -z : z;
    tc = -y;
  } else if (ay >= az) {
    face = y >= 0 ? 2 : 3;
    major = ay;
    sc = x;
    tc = y >= 0 ? z : -z;
  } else {
    face = z >= 0 ? 4 : 5;
    major = az;
    sc = z >= 0 ? x : -x;
    tc = -y;
  }
  float inverse = major > 0 ? 0.5f / major : 0.0f;
  *s = sc * inverse + 0.5f;
  *t = tc * inverse + 0.5f;
  return sampler->texels + face * sampler->faceStride;
}

__attribute__((always_inline)) static inline Float4 Sample(const StageSampler* sampler, float s, float t, float r) {
  const uint32_t* texels = sampler->texels;
  if (sampler->cube != 0) {
    texels = CubeFace(sampler, &s, &t, r);
    s *= (float)sampler->width;
    t *= (float)sampler->height;
  } else {
    s *= sampler->scaleU;
    t *= sampler->scaleV;
  }
  if (sampler->filtered == 0) return Texel(sampler, texels, FloorToInt(s), FloorToInt(t));
  s -= 0.5f;
  t -= 0.5f;
  int32_t i = FloorToInt(s), j = FloorToInt(t);
  float fu = s - (float)i, fv = t - (float)j;
  Float4 top = Lerp4(Texel(sampler, texels, i, j), Texel(sampler, texels, i + 1, j), fu);
  Float4 bottom = Lerp4(Texel(sampler, texels, i, j + 1), Texel(sampler, texels, i + 1, j + 1), fu);
  return Lerp4(top, bottom, fv);
}

void SampleStage(const StageSampler* sampler, float s, float t, float r, Float4* texel) {
  *texel = Sample(sampler, s, t, r);
}

static bool AxisIsSimple(uint32_t mode, int32_t wrapMask) {
  return (mode == 1 && wrapMask >= 0) || mode == 3 || mode == 5;
}

bool SamplerIsSimple(const StageSampler* sampler) {
  return sampler->cube == 0 && AxisIsSimple(sampler->addressU, sampler->wrapMaskU) &&
         AxisIsSimple(sampler->addressV, sampler->wrapMaskV);
}

// Wrap over a power of two or clamp, without a branch on the mode.
static inline int32_t SimpleAddress(int32_t i, int32_t n, int32_t wrapMask, bool wrap) {
  int32_t clamped = i < 0 ? 0 : (i >= n ? n - 1 : i);
  return wrap ? (i & wrapMask) : clamped;
}

struct SimpleSampler {
  const uint32_t* texels;
  int32_t width, height, maskU, maskV;
  bool wrapU, wrapV, filtered;
  float scaleU, scaleV;
};

__attribute__((always_inline)) static inline Float4 SampleSimple(const SimpleSampler* sampler, float s, float t) {
  s *= sampler->scaleU;
  t *= sampler->scaleV;
  if (!sampler->filtered) {
    int32_t u = SimpleAddress(FloorToInt(s), sampler->width, sampler->maskU, sampler->wrapU);
    int32_t v = SimpleAddress(FloorToInt(t), sampler->height, sampler->maskV, sampler->wrapV);
    return UnpackArgb(sampler->texels[v * sampler->width + u]);
  }
  s -= 0.5f;
  t -= 0.5f;
  int32_t i = FloorToInt(s), j = FloorToInt(t);
  float fu = s - (float)i, fv = t - (float)j;
  int32_t u0 = SimpleAddress(i, sampler->width, sampler->maskU, sampler->wrapU);
  int32_t u1 = SimpleAddress(i + 1, sampler->width, sampler->maskU, sampler->wrapU);
  const uint32_t* row0 =
      sampler->texels + SimpleAddress(j, sampler->height, sampler->maskV, sampler->wrapV) * sampler->width;
  const uint32_t* row1 =
      sampler->texels + SimpleAddress(j + 1, sampler->height, sampler->maskV, sampler->wrapV) * sampler->width;
  Float4 top = Lerp4(UnpackArgb(row0[u0]), UnpackArgb(row0[u1]), fu);
  Float4 bottom = Lerp4(UnpackArgb(row1[u0]), UnpackArgb(row1[u1]), fu);
  return Lerp4(top, bottom, fv);
}

// ---- Targets ----

static inline uint32_t Widen565(uint32_t v) {
  uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
  return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

static inline uint32_t Narrow565(uint32_t c) { return (c >> 8 & 0xF800) | (c >> 5 & 0x7E0) | (c >> 3 & 0x1F); }

template <TargetKind kKind>
static inline uint32_t ReadTarget(uint8_t* row, int32_t x, uint32_t format) {
  if (kKind == kTarget32) return ((uint32_t*)row)[x];
  if (kKind == kTarget565) return Widen565(((uint16_t*)row)[x]);
  return DecodePixel((uint32_t)x, row, format);
}

template <TargetKind kKind>
static inline void WriteTarget(uint8_t* row, int32_t x, uint32_t format, uint32_t argb) {
  if (kKind == kTarget32) {
    ((uint32_t*)row)[x] = argb;
  } else if (kKind == kTarget565) {
    ((uint16_t*)row)[x] = (uint16_t)Narrow565(argb);
  } else {
    EncodePixel((uint32_t)x, row, format, argb);
  }
}

// ---- Spans ----

static inline int64_t FloorDivide(int64_t n, int64_t d) {
  int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// The pixels [x0, x1) of each row that every edge keeps, walked down the rows in integers: per edge
// the quotient and remainder of its function by its x step, so the ends are exact (neighbours sharing
// an edge never both draw a pixel on it) without a division per row.
struct EdgeWalk {
  int64_t quotient, remainder, divisor;  // floor(c / |stepX|) and what is left; divisor 0: a flat edge
  int64_t stepQuotient, stepRemainder;   // the same of stepY
  int64_t value;                         // c itself on a flat edge
  int32_t rising;                        // stepX > 0: the edge bounds the left end
};

struct RowWalk {
  EdgeWalk edges[3];
  int64_t boxX0, boxX1;
};

static void StartRowWalk(const TriangleSetup* setup, int32_t y, RowWalk* walk) {
  walk->boxX0 = setup->boxX0;
  walk->boxX1 = setup->boxX1;
  for (int k = 0; k < 3; k++) {
    const RasterEdge* e = &setup->edges[k];
    EdgeWalk* w = &walk->edges[k];
    int64_t c = e->origin + e->stepY * y - e->bias;  // inside: c + x × stepX >= 0
    w->rising = e->stepX > 0;
    w->divisor = e->stepX > 0 ? e->stepX : -e->stepX;
    w->value = c;
    if (w->divisor == 0) {
      w->stepQuotient = e->stepY;
      continue;
    }
    w->quotient = FloorDivide(c, w->divisor);
    w->remainder = c - w->quotient * w->divisor;
    w->stepQuotient = FloorDivide(e->stepY, w->divisor);
    w->stepRemainder = e->stepY - w->stepQuotient * w->divisor;
  }
}

static inline void StepRowWalk(RowWalk* walk) {
  for (int k = 0; k < 3; k++) {
    EdgeWalk* w = &walk->edges[k];
    if (w->divisor == 0) {
      w->value += w->stepQuotient;
      continue;
    }
    w->quotient += w->stepQuotient;
    w->remainder += w->stepRemainder;
    if (w->remainder >= w->divisor) {
      w->remainder -= w->divisor;
      w->quotient++;
    }
  }
}

static inline bool RowSpan(const RowWalk* walk, int32_t* x0, int32_t* x1) {
  int64_t lo = walk->boxX0, hi = walk->boxX1;
  for (int k = 0; k < 3; k++) {
    const EdgeWalk* w = &walk->edges[k];
    if (w->divisor == 0) {
      if (w->value < 0) return false;
    } else if (w->rising) {
      if (-w->quotient > lo) lo = -w->quotient;
    } else if (w->quotient + 1 < hi) {
      hi = w->quotient + 1;
    }
  }
  if (lo >= hi) return false;
  *x0 = (int32_t)lo;
  *x1 = (int32_t)hi;
  return true;
}

template <typename T>
static inline uint32_t PassesCompare(uint32_t mask, T value, T reference) {
  uint32_t index = value < reference ? 0 : (value == reference ? 1 : 2);
  return mask >> index & 1;
}

// ---- The lane width ----

static bool ProcessorRunsAvx2() {
#if defined(__i386__) || defined(__x86_64__)
  uint32_t a, b, c, d;
  __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0), "c"(0));
  if (a < 7) return false;
  __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(1), "c"(0));
  if ((c & (1u << 27)) == 0 || (c & (1u << 28)) == 0) return false;  // OSXSAVE and AVX
  uint32_t low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;  // the system saves the SSE and AVX registers
  __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(7), "c"(0));
  return (b & (1u << 5)) != 0;
#else
  return false;
#endif
}

// 0 until chosen, then 4 or 8; every band thread may choose, all to the same value.
static std::atomic<int32_t> gRasterLanes;
static std::atomic<int32_t> gRasterAvx2;  // 0 unknown, 1 no, 2 yes

static bool Avx2Runs() {
  int32_t known = gRasterAvx2.load(std::memory_order_relaxed);
  if (known == 0) {
    known = ProcessorRunsAvx2() ? 2 : 1;
    gRasterAvx2.store(known, std::memory_order_relaxed);
  }
  return known == 2;
}

bool RasterWideLanes() {
  int32_t lanes = gRasterLanes.load(std::memory_order_relaxed);
  if (lanes == 0) {
    lanes = Avx2Runs() ? 8 : 4;
    gRasterLanes.store(lanes, std::memory_order_relaxed);
  }
  return lanes == 8;
}

void SetRasterWideLanes(bool wide) { gRasterLanes.store(wide && Avx2Runs() ? 8 : 4, std::memory_order_relaxed); }

// ---- Four or eight pixels at once ----

// The one modulated texture into a 32-bit target, a lane per pixel: the same operations in the same
// order as the pixel-at-a-time routine, so both give the same pixels. Written once over the lane
// type: four lanes in SSE2 (the baseline), eight in AVX2 where the processor has it (chosen once).
// The eight-lane helpers are always inlined into the AVX2 routine, so no 32-byte vector crosses a
// call: the warning about their calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Float8 __attribute__((vector_size(32)));
typedef int32_t Int8 __attribute__((vector_size(32)));
typedef uint32_t UInt4 __attribute__((vector_size(16)));
typedef uint32_t UInt8 __attribute__((vector_size(32)));

template <int kWidth>
struct LaneTypes;
template <>
struct LaneTypes<4> {
  typedef Float4 F;
  typedef Int4 I;
  typedef UInt4 U;
};
template <>
struct LaneTypes<8> {
  typedef Float8 F;
  typedef Int8 I;
  typedef UInt8 U;
};

#define KW_LANES __attribute__((always_inline)) static inline

template <typename F>
struct Channels {
  F r, g, b, a;
};

template <typename F>
KW_LANES F SplatLanes(float x) {
  F v = {};
  return v + x;
}

template <typename F>
KW_LANES F Clamp01Lanes(F v) {
  F zero = {}, one = SplatLanes<F>(1.0f);
  v = v > zero ? v : zero;
  return v < one ? v : one;
}

template <typename F, typename I>
KW_LANES I FloorLanes(F x) {
  F low = SplatLanes<F>(-8388608.0f), high = SplatLanes<F>(8388608.0f);
  x = x > low ? x : low;
  x = x < high ? x : high;
  I i = __builtin_convertvector(x, I);
  return i + (I)(__builtin_convertvector(i, F) > x);  // the comparison is -1 where it holds
}

template <typename I>
KW_LANES I SimpleAddressLanes(I i, int32_t n, int32_t wrapMask, bool wrap) {
  I zero = {}, size = zero + n, last = zero + (n - 1);
  I clamped = i < zero ? zero : (i >= size ? last : i);
  return wrap ? (i & wrapMask) : clamped;
}

template <typename F, typename I, int kWidth>
KW_LANES void Unpack(I t, Channels<F>* out) {
  typedef typename LaneTypes<kWidth>::U U;
  F scale = SplatLanes<F>(1.0f / 255.0f);
  out->r = __builtin_convertvector((t >> 16) & 0xFF, F) * scale;
  out->g = __builtin_convertvector((t >> 8) & 0xFF, F) * scale;
  out->b = __builtin_convertvector(t & 0xFF, F) * scale;
  out->a = __builtin_convertvector((I)((U)t >> 24), F) * scale;
}

template <typename F, typename I, int kWidth>
KW_LANES void Gather(const uint32_t* texels, I index, Channels<F>* out) {
  I t;
  for (int j = 0; j < kWidth; j++) t[j] = (int32_t)texels[index[j]];
  Unpack<F, I, kWidth>(t, out);
}

template <typename F>
KW_LANES void LerpChannels(Channels<F>* a, const Channels<F>* b, F t) {
  a->r = a->r + (b->r - a->r) * t;
  a->g = a->g + (b->g - a->g) * t;
  a->b = a->b + (b->b - a->b) * t;
  a->a = a->a + (b->a - a->a) * t;
}

template <typename F, typename I, int kWidth>
KW_LANES void SampleLanes(const SimpleSampler* sampler, F s, F t, Channels<F>* out) {
  s = s * sampler->scaleU;
  t = t * sampler->scaleV;
  I width = I{} + sampler->width;
  if (!sampler->filtered) {
    I u = SimpleAddressLanes(FloorLanes<F, I>(s), sampler->width, sampler->maskU, sampler->wrapU);
    I v = SimpleAddressLanes(FloorLanes<F, I>(t), sampler->height, sampler->maskV, sampler->wrapV);
    Gather<F, I, kWidth>(sampler->texels, v * width + u, out);
    return;
  }
  s = s - 0.5f;
  t = t - 0.5f;
  I i = FloorLanes<F, I>(s), j = FloorLanes<F, I>(t);
  F fu = s - __builtin_convertvector(i, F), fv = t - __builtin_convertvector(j, F);
  I u0 = SimpleAddressLanes(i, sampler->width, sampler->maskU, sampler->wrapU);
  I u1 = SimpleAddressLanes(i + 1, sampler->width, sampler->maskU, sampler->wrapU);
  I row0 = SimpleAddressLanes(j, sampler->height, sampler->maskV, sampler->wrapV) * width;
  I row1 = SimpleAddressLanes(j + 1, sampler->height, sampler->maskV, sampler->wrapV) * width;
  Channels<F> c00, c10, c01, c11;
  Gather<F, I, kWidth>(sampler->texels, row0 + u0, &c00);
  Gather<F, I, kWidth>(sampler->texels, row0 + u1, &c10);
  Gather<F, I, kWidth>(sampler->texels, row1 + u0, &c01);
  Gather<F, I, kWidth>(sampler->texels, row1 + u1, &c11);
  LerpChannels(&c00, &c10, fu);
  LerpChannels(&c01, &c11, fu);
  LerpChannels(&c00, &c01, fv);
  *out = c00;
}

// Draws the whole span, kWidth pixels a step; the last step's lanes past the end are masked off and
// read nothing from the rows (they may lie past the target's last pixel).
template <int kWidth, bool kBlend, bool kDepth>
KW_LANES void ModulatedLanes(const TriangleSetup* setup, const SimpleSampler* sampler, const Float4* rowStart,
                             const Float4* stepX, uint32_t* row, float* depthRow, int32_t x0, int32_t x1,
                             uint32_t* written) {
  typedef typename LaneTypes<kWidth>::F F;
  typedef typename LaneTypes<kWidth>::I I;
  I lane;
  for (int j = 0; j < kWidth; j++) lane[j] = j;
// Group g, component c of the attributes at the lanes' offsets i from the span's start.
#define KW_ATTRIBUTE(g, c, i) (SplatLanes<F>(rowStart[g][c]) + SplatLanes<F>(stepX[g][c]) * (i))
  for (int32_t x = x0; x < x1; x += kWidth) {
    int32_t k = x - x0, lanes = x1 - x;
    F i = __builtin_convertvector(lane + k, F);
    I inside = lane < lanes;
    bool whole = lanes >= kWidth;
    F zero = {}, one = SplatLanes<F>(1.0f);
    F z = KW_ATTRIBUTE(0, 0, i);
    z = z > zero ? (z < one ? z : one) : zero;
    I depthValue = __builtin_convertvector(z * 16777215.0f + 0.5f, I);
    F depthFloat = __builtin_convertvector(depthValue, F);
    I pass = inside;
    if (kDepth) {
      F stored = {};
      if (whole) {
        __builtin_memcpy(&stored, depthRow + x, sizeof stored);
      } else {
        for (int j = 0; j < lanes; j++) stored[j] = depthRow[x + j];
      }
      I less = depthFloat < stored, equal = depthFloat == stored, greater = ~(less | equal);
      uint32_t m = setup->depthCompare;
      pass &= (less & -(int32_t)(m & 1)) | (equal & -(int32_t)(m >> 1 & 1)) | (greater & -(int32_t)(m >> 2 & 1));
      int32_t any = 0;
      for (int j = 0; j < kWidth; j++) any |= pass[j];
      if (any == 0) continue;
    }
    F q = KW_ATTRIBUTE(0, 1, i);
    F inverseQ = q != zero ? one / q : zero;
    Channels<F> diffuse;
    diffuse.r = Clamp01Lanes(KW_ATTRIBUTE(1, 0, i) * inverseQ);
    diffuse.g = Clamp01Lanes(KW_ATTRIBUTE(1, 1, i) * inverseQ);
    diffuse.b = Clamp01Lanes(KW_ATTRIBUTE(1, 2, i) * inverseQ);
    diffuse.a = Clamp01Lanes(KW_ATTRIBUTE(1, 3, i) * inverseQ);
    F s = KW_ATTRIBUTE(3, 0, i) * inverseQ;
    F t = KW_ATTRIBUTE(3, 1, i) * inverseQ;
    Channels<F> c;
    SampleLanes<F, I, kWidth>(sampler, s, t, &c);
    c.r = Clamp01Lanes(c.r * diffuse.r);
    c.g = Clamp01Lanes(c.g * diffuse.g);
    c.b = Clamp01Lanes(c.b * diffuse.b);
    c.a = Clamp01Lanes(c.a * diffuse.a);
    I destination = {};
    if (kBlend || whole) {
      if (whole) {
        __builtin_memcpy(&destination, row + x, sizeof destination);
      } else {
        for (int j = 0; j < lanes; j++) destination[j] = (int32_t)row[x + j];
      }
    }
    if (kBlend) {
      Channels<F> d;
      Unpack<F, I, kWidth>(destination, &d);
      c.r = Clamp01Lanes(d.r + (c.r - d.r) * c.a);
      c.g = Clamp01Lanes(d.g + (c.g - d.g) * c.a);
      c.b = Clamp01Lanes(d.b + (c.b - d.b) * c.a);
      c.a = Clamp01Lanes(d.a + (c.a - d.a) * c.a);
    }
    F half = SplatLanes<F>(0.5f);
    I r = __builtin_convertvector(c.r * 255.0f + half, I), g = __builtin_convertvector(c.g * 255.0f + half, I);
    I b = __builtin_convertvector(c.b * 255.0f + half, I), a = __builtin_convertvector(c.a * 255.0f + half, I);
    I packed = a << 24 | r << 16 | g << 8 | b;
    if (whole) {
      // Whole steps store every lane, the failed ones with what they held: no branch per pixel.
      I kept = pass != 0;
      packed = kept ? packed : destination;
      __builtin_memcpy(row + x, &packed, sizeof packed);
      if (kDepth && setup->depthWrite) {
        F depths;
        __builtin_memcpy(&depths, depthRow + x, sizeof depths);
        depths = kept ? depthFloat : depths;
        __builtin_memcpy(depthRow + x, &depths, sizeof depths);
      }
      int32_t count = 0;
      for (int j = 0; j < kWidth; j++) count -= kept[j];
      *written += (uint32_t)count;
      continue;
    }
    for (int j = 0; j < kWidth; j++) {
      if (pass[j] == 0) continue;
      row[x + j] = (uint32_t)packed[j];
      if (kDepth && setup->depthWrite) depthRow[x + j] = depthFloat[j];
      (*written)++;
    }
  }
#undef KW_ATTRIBUTE
}

template <bool kBlend, bool kDepth>
static void ModulatedQuads(const TriangleSetup* setup, const SimpleSampler* sampler, const Float4* rowStart,
                           const Float4* stepX, uint32_t* row, float* depthRow, int32_t x0, int32_t x1,
                           uint32_t* written) {
  ModulatedLanes<4, kBlend, kDepth>(setup, sampler, rowStart, stepX, row, depthRow, x0, x1, written);
}

template <bool kBlend, bool kDepth>
__attribute__((target("avx2"))) static void ModulatedOctets(const TriangleSetup* setup, const SimpleSampler* sampler,
                                                            const Float4* rowStart, const Float4* stepX, uint32_t* row,
                                                            float* depthRow, int32_t x0, int32_t x1,
                                                            uint32_t* written) {
  ModulatedLanes<8, kBlend, kDepth>(setup, sampler, rowStart, stepX, row, depthRow, x0, x1, written);
}

#undef KW_LANES

template <StageMode kMode, TargetKind kKind, bool kBlend, bool kDepth, bool kExtras>
static uint32_t Spans(const TriangleSetup* setup, int32_t rowBegin, int32_t rowEnd) {
  int32_t first = setup->boxY0 > rowBegin ? setup->boxY0 : rowBegin;
  int32_t end = setup->boxY1 < rowEnd ? setup->boxY1 : rowEnd;
  if (first >= end) return 0;
  const DrawState* state = setup->state;
  uint32_t groups = setup->groupCount;
  if (kMode == kStagesFlat) groups = groups < 2 ? groups : 2 + (kExtras && groups > 2);
  if (kMode == kStagesModulated) groups = groups < 4 ? groups : 4;
  Float4 base[kRasterGroupLimit], delta1[kRasterGroupLimit], delta2[kRasterGroupLimit], stepX[kRasterGroupLimit];
  double step1 = (double)setup->edges[1].stepX * setup->inverseArea;
  double step2 = (double)setup->edges[2].stepX * setup->inverseArea;
  for (uint32_t g = 0; g < groups; g++) {
    base[g] = Load4(setup->base[g]);
    delta1[g] = Load4(setup->delta1[g]);
    delta2[g] = Load4(setup->delta2[g]);
    stepX[g] = delta1[g] * (float)step1 + delta2[g] * (float)step2;
  }
  SimpleSampler simple = {};
  if (kMode == kStagesModulated) {
    const StageSampler* s = &setup->samplers[0];
    simple = {s->texels,
              s->width,
              s->height,
              s->wrapMaskU,
              s->wrapMaskV,
              s->addressU == 1,
              s->addressV == 1,
              s->filtered != 0,
              s->scaleU,
              s->scaleV};
  }
  uint32_t written = 0;
  int32_t rowLength = (int32_t)setup->rowLength;
  bool wide = setup->wideLanes != 0;
  RowWalk walk;
  StartRowWalk(setup, first, &walk);
  for (int32_t y = first; y < end; y++, StepRowWalk(&walk)) {
    if (setup->bandCount >= 2 && (uint32_t)((y >> 4) % (int32_t)setup->bandCount) != setup->band) continue;
    int32_t x0, x1;
    if (!RowSpan(&walk, &x0, &x1)) continue;
    double w1 =
        (double)(setup->edges[1].origin + setup->edges[1].stepY * y + setup->edges[1].stepX * x0) * setup->inverseArea;
    double w2 =
        (double)(setup->edges[2].origin + setup->edges[2].stepY * y + setup->edges[2].stepX * x0) * setup->inverseArea;
    Float4 rowStart[kRasterGroupLimit];
    for (uint32_t g = 0; g < groups; g++) rowStart[g] = base[g] + delta1[g] * (float)w1 + delta2[g] * (float)w2;
    uint8_t* row = setup->target + (uint64_t)y * setup->pitch;
    float* depthRow = kDepth ? setup->depth + (uint64_t)y * rowLength : nullptr;
    int32_t x = x0;
    if (kMode == kStagesModulated && kKind == kTarget32 && !kExtras && groups == 4 && !setup->partialMask &&
        (!kBlend || setup->blend.byAlpha)) {
      if (wide) {
        ModulatedOctets<kBlend, kDepth>(setup, &simple, rowStart, stepX, (uint32_t*)row, depthRow, x0, x1, &written);
      } else {
        ModulatedQuads<kBlend, kDepth>(setup, &simple, rowStart, stepX, (uint32_t*)row, depthRow, x0, x1, &written);
      }
      continue;
    }
    for (; x < x1; x++) {
      float i = (float)(x - x0);
      Float4 misc = rowStart[0] + stepX[0] * i;
      float z = misc[0] > 0.0f ? (misc[0] < 1.0f ? misc[0] : 1.0f) : 0.0f;
      int32_t depthValue = (int32_t)(z * 16777215.0f + 0.5f);
      if (kDepth && !PassesCompare(setup->depthCompare, (float)depthValue, depthRow[x])) continue;
      float inverseQ = misc[1] != 0.0f ? 1.0f / misc[1] : 0.0f;
      Float4 attributes[kRasterGroupLimit];
      for (uint32_t g = 1; g < groups; g++) attributes[g] = (rowStart[g] + stepX[g] * i) * inverseQ;
      Float4 diffuse = groups > 1 ? Clamp01(attributes[1]) : Splat(0.0f);
      Float4 specular = groups > 2 ? Clamp01(attributes[2]) : Splat(0.0f);
      Float4 colour;
      if (kMode == kStagesFlat) {
        colour = diffuse;
      } else if (kMode == kStagesModulated) {
        Float4 set0 = groups > 3 ? attributes[3] : Splat(0.0f);
        colour = SampleSimple(&simple, set0[0], set0[1]) * diffuse;
      } else {
        StageInputs inputs;
        inputs.sources[kSourceDiffuse] = diffuse;
        inputs.sources[kSourceCurrent] = diffuse;
        inputs.sources[kSourceFactor] = setup->textureFactor;
        inputs.sources[kSourceSpecular] = specular;
        inputs.sources[kSourceTemporary] = Splat(0.0f);
        inputs.sources[kSourceNone] = Splat(0.0f);
        for (uint32_t s = 0; s < setup->stageCount; s++) {
          const TextureStage* stage = &state->stages[s];
          Float4 set = 3 + s < groups ? attributes[3 + s] : Splat(0.0f);
          inputs.sources[kSourceTexture] =
              setup->samplers[s].present ? Sample(&setup->samplers[s], set[0], set[1], set[2]) : Splat(1.0f);
          ApplyTextureStage(&inputs,
                            stage->colourOp,
                            stage->colourArg0,
                            stage->colourArg1,
                            stage->colourArg2,
                            stage->alphaOp,
                            stage->alphaArg0,
                            stage->alphaArg1,
                            stage->alphaArg2,
                            &inputs.sources[kSourceCurrent]);
        }
        colour = inputs.sources[kSourceCurrent];
      }
      if (kExtras) {
        if (setup->specular) {
          Float4 sum = Min4(colour + specular, Splat(1.0f));
          colour = Float4{sum[0], sum[1], sum[2], colour[3]};
        }
        if (setup->fog) {
          float f = specular[3];  // the fog factor, already at most 1
          Float4 fogged = colour * f + setup->fogColour * (1.0f - f);
          colour = Float4{fogged[0], fogged[1], fogged[2], colour[3]};
        }
        if (setup->alphaCompare != 7) {
          float a = colour[3] > 0.0f ? (colour[3] < 1.0f ? colour[3] : 1.0f) : 0.0f;
          if (!PassesCompare(setup->alphaCompare, (int32_t)(a * 255.0f + 0.5f), setup->alphaReference)) continue;
        }
      }
      colour = Clamp01(colour);
      if (kBlend || setup->partialMask) {
        Float4 destination = UnpackArgb(ReadTarget<kKind>(row, x, setup->format));
        if (kBlend) colour = Blend(&setup->blend, colour, destination);
        if (setup->partialMask) colour = setup->writeMask != 0 ? colour : destination;
      }
      WriteTarget<kKind>(row, x, setup->format, PackArgb(colour));
      written++;
      if (kDepth && setup->depthWrite) depthRow[x] = (float)depthValue;
    }
  }
  return written;
}

typedef uint32_t (*SpanRoutine)(const TriangleSetup* setup, int32_t rowBegin, int32_t rowEnd);

#define KW_SPAN_ROW(mode, kind)                                                      \
  {                                                                                  \
    Spans<mode, kind, false, false, false>, Spans<mode, kind, false, false, true>,   \
        Spans<mode, kind, false, true, false>, Spans<mode, kind, false, true, true>, \
        Spans<mode, kind, true, false, false>, Spans<mode, kind, true, false, true>, \
        Spans<mode, kind, true, true, false>, Spans<mode, kind, true, true, true>    \
  }

// By mode and target kind; within a row by blended, depth and extras.
static const SpanRoutine kSpanRoutines[3][3][8] = {
    {KW_SPAN_ROW(kStagesFlat, kTarget32),
     KW_SPAN_ROW(kStagesFlat, kTarget565),
     KW_SPAN_ROW(kStagesGeneral, kTargetOther16)},
    {KW_SPAN_ROW(kStagesModulated, kTarget32),
     KW_SPAN_ROW(kStagesModulated, kTarget565),
     KW_SPAN_ROW(kStagesGeneral, kTargetOther16)},
    {KW_SPAN_ROW(kStagesGeneral, kTarget32),
     KW_SPAN_ROW(kStagesGeneral, kTarget565),
     KW_SPAN_ROW(kStagesGeneral, kTargetOther16)},
};
#undef KW_SPAN_ROW

uint32_t DrawSpans(const TriangleSetup* setup, int32_t rowBegin, int32_t rowEnd) {
  if (setup->kind > kTargetOther16 || setup->mode > kStagesGeneral) return 0;
  uint32_t variant = (setup->blending ? 4 : 0) + (setup->depthSpans ? 2 : 0) + (setup->extrasSpans ? 1 : 0);
  return kSpanRoutines[setup->mode][setup->kind][variant](setup, rowBegin, rowEnd);
}
