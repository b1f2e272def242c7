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

// The same texel as bytes (0 to 255), the border colour scaled to match.
static inline Float4 TexelBytes(const StageSampler* sampler, const uint32_t* texels, int32_t i, int32_t j) {
  int32_t u = Address(i, sampler->width, sampler->cube != 0 ? 3 : sampler->addressU);
  int32_t v = Address(j, sampler->height, sampler->cube != 0 ? 3 : sampler->addressV);
  if (u < 0 || v < 0) return sampler->border * 255.0f;
  return UnpackArgbBytes(texels[(uint32_t)v * (uint32_t)sampler->width + (uint32_t)u]);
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
  // Weighed as bytes and scaled to 0..1 once; every bilinear path here does the same.
  Float4 top = Lerp4(TexelBytes(sampler, texels, i, j), TexelBytes(sampler, texels, i + 1, j), fu);
  Float4 bottom = Lerp4(TexelBytes(sampler, texels, i, j + 1), TexelBytes(sampler, texels, i + 1, j + 1), fu);
  return Lerp4(top, bottom, fv) * Splat(1.0f / 255.0f);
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
  Float4 top = Lerp4(UnpackArgbBytes(row0[u0]), UnpackArgbBytes(row0[u1]), fu);
  Float4 bottom = Lerp4(UnpackArgbBytes(row1[u0]), UnpackArgbBytes(row1[u1]), fu);
  return Lerp4(top, bottom, fv) * Splat(1.0f / 255.0f);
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

// The pixels [x0, x1) of each row that every edge keeps, walked down the rows in integers: per edge
// the quotient and remainder of its function by its x step, so the ends are exact (neighbours sharing
// an edge never both draw a pixel on it) without a division per row.
template <typename T>
struct EdgeWalk {
  T quotient, remainder, divisor;  // floor(c / |stepX|) and what is left; divisor 0: a flat edge
  T stepQuotient, stepRemainder;   // the same of stepY; on a flat edge stepY itself
  T value;                         // c itself on a flat edge
  int32_t rising;                  // stepX > 0: the edge bounds the left end
};

// Where the set-up found every edge exact in doubles (whole numbers below 2^52 over the box), the
// walk goes on in doubles: every sum is exact, so the ends and weights are those the integers give,
// without the 32-bit build's 64-bit pairs. Edges 1 and 2 weigh the row's first pixel: their
// functions at x = 0 of the row are kept as doubles too.
struct RowWalk {
  EdgeWalk<int64_t> edges[3];
  EdgeWalk<double> exact[3];
  int64_t boxX0, boxX1;
  double rowValue[2], rowStep[2], columnStep[2];
  bool inDoubles;
};

static void StartRowWalk(const TriangleSetup* setup, int32_t y, RowWalk* walk) {
  walk->boxX0 = setup->boxX0;
  walk->boxX1 = setup->boxX1;
  walk->inDoubles = setup->edgesInDoubles != 0;
  for (int k = 0; k < 3; k++) {
    const RasterEdge* e = &setup->edges[k];
    EdgeWalk<int64_t>* w = &walk->edges[k];
    int64_t c = e->origin + e->stepY * y - e->bias;  // inside: c + x × stepX >= 0
    w->rising = e->stepX > 0;
    w->divisor = e->divisor;
    w->value = c;
    w->quotient = w->remainder = w->stepRemainder = 0;
    if (w->divisor == 0) {
      w->stepQuotient = e->stepY;
    } else {
      w->stepQuotient = e->stepQuotient;
      w->stepRemainder = e->stepRemainder;
      w->quotient = FloorDivide(c, w->divisor, &w->remainder);
    }
    if (walk->inDoubles) {
      EdgeWalk<double>* d = &walk->exact[k];
      d->quotient = ExactDouble(w->quotient);
      d->remainder = ExactDouble(w->remainder);
      d->divisor = ExactDouble(w->divisor);
      d->stepQuotient = ExactDouble(w->stepQuotient);
      d->stepRemainder = ExactDouble(w->stepRemainder);
      d->value = ExactDouble(w->value);
      d->rising = w->rising;
    }
  }
  for (int k = 0; k < 2; k++) {
    const RasterEdge* e = &setup->edges[k + 1];
    walk->rowValue[k] = ExactDouble(e->origin + e->stepY * y);
    walk->rowStep[k] = ExactDouble(e->stepY);
    walk->columnStep[k] = ExactDouble(e->stepX);
  }
}

template <typename T>
static inline void StepEdges(EdgeWalk<T>* edges) {
  for (int k = 0; k < 3; k++) {
    EdgeWalk<T>* w = &edges[k];
    if (w->divisor == 0) {
      w->value += w->stepQuotient;
      continue;
    }
    w->quotient += w->stepQuotient;
    w->remainder += w->stepRemainder;
    if (w->remainder >= w->divisor) {
      w->remainder -= w->divisor;
      w->quotient += 1;
    }
  }
}

static inline void StepRowWalk(RowWalk* walk) {
  walk->rowValue[0] += walk->rowStep[0];
  walk->rowValue[1] += walk->rowStep[1];
  if (walk->inDoubles) {
    StepEdges(walk->exact);
  } else {
    StepEdges(walk->edges);
  }
}

template <typename T>
static inline bool EdgesSpan(const EdgeWalk<T>* edges, T lo, T hi, int32_t* x0, int32_t* x1) {
  for (int k = 0; k < 3; k++) {
    const EdgeWalk<T>* w = &edges[k];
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

static inline bool RowSpan(const RowWalk* walk, int32_t* x0, int32_t* x1) {
  if (walk->inDoubles) return EdgesSpan(walk->exact, (double)walk->boxX0, (double)walk->boxX1, x0, x1);
  return EdgesSpan(walk->edges, walk->boxX0, walk->boxX1, x0, x1);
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
  if ((c & (1u << 27)) == 0 || (c & (1u << 28)) == 0 || (c & (1u << 23)) == 0) return false;  // OSXSAVE, AVX, POPCNT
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

// a > b ? a : b and a < b ? a : b, lane by lane: what the processor's maximum and minimum give
// (the second operand where either is not a number), one instruction each where a comparison and a
// select would be two.
KW_LANES Float4 MaxLanes(Float4 a, Float4 b) { return __builtin_ia32_maxps(a, b); }
KW_LANES Float4 MinLanes(Float4 a, Float4 b) { return __builtin_ia32_minps(a, b); }
__attribute__((target("avx2"))) static inline Float8 MaxLanes(Float8 a, Float8 b) {
  return __builtin_ia32_maxps256(a, b);
}
__attribute__((target("avx2"))) static inline Float8 MinLanes(Float8 a, Float8 b) {
  return __builtin_ia32_minps256(a, b);
}

template <typename F>
KW_LANES F Clamp01Lanes(F v) {
  F zero = {}, one = SplatLanes<F>(1.0f);
  return MinLanes(MaxLanes(v, zero), one);
}

template <typename F, typename I>
KW_LANES I FloorLanes(F x) {
  F low = SplatLanes<F>(-8388608.0f), high = SplatLanes<F>(8388608.0f);
  x = MinLanes(MaxLanes(x, low), high);
  I i = __builtin_convertvector(x, I);
  return i + (I)(__builtin_convertvector(i, F) > x);  // the comparison is -1 where it holds
}

// The eight-lane forms of the steps that SSE2 has no instruction for. The generic templates that call
// them are not AVX2 code of their own, so these cannot be forced inline there: the AVX2 routine
// flattens, which inlines them once everything above them is inside it.
#define KW_WIDE_LANES __attribute__((target("avx2,popcnt"))) static inline
typedef char Char32 __attribute__((vector_size(32)));

// FloorLanes' result, from the rounding instruction where there is one.
KW_LANES Int4 FloorOf(Float4 x) { return FloorLanes<Float4, Int4>(x); }
KW_WIDE_LANES Int8 FloorOf(Float8 x) {
  Float8 low = SplatLanes<Float8>(-8388608.0f), high = SplatLanes<Float8>(8388608.0f);
  x = __builtin_ia32_roundps256(x, 9);   // towards minus infinity, no exception
  x = MinLanes(MaxLanes(x, low), high);  // not-a-number lands on the low end, as FloorLanes has it
  return __builtin_convertvector(x, Int8);
}

// One bit a lane, set where the lane's word is negative (the comparisons' all-ones).
KW_LANES uint32_t LaneBits(Int4 m) { return (uint32_t)__builtin_ia32_movmskps((Float4)m); }
KW_WIDE_LANES uint32_t LaneBits(Int8 m) { return (uint32_t)__builtin_ia32_movmskps256((Float8)m); }
KW_LANES uint32_t LaneCount(Int4 m) {
  uint32_t bits = LaneBits(m);
  return (bits & 1) + (bits >> 1 & 1) + (bits >> 2 & 1) + (bits >> 3);
}
KW_WIDE_LANES uint32_t LaneCount(Int8 m) { return (uint32_t)__builtin_popcount(LaneBits(m)); }

KW_LANES Int4 GatherTexels(const uint32_t* texels, Int4 index) {
  Int4 t;
  for (int j = 0; j < 4; j++) t[j] = (int32_t)texels[index[j]];
  return t;
}
KW_WIDE_LANES Int8 GatherTexels(const uint32_t* texels, Int8 index) {
  Int8 all = {-1, -1, -1, -1, -1, -1, -1, -1}, none = {};
  return __builtin_ia32_gathersiv8si(none, (const int*)texels, index, all, 4);
}

// The lanes of a step that lie inside the span ([0, count)); the others read and write nothing, so
// the last step of a row never touches memory past its end. Eight lanes by the masked moves.
KW_LANES Float4 LoadInside(const float* p, Int4, int32_t count) {
  Float4 v = {};
  for (int j = 0; j < count && j < 4; j++) v[j] = p[j];
  return v;
}
KW_LANES Int4 LoadInside(const uint32_t* p, Int4, int32_t count) {
  Int4 v = {};
  for (int j = 0; j < count && j < 4; j++) v[j] = (int32_t)p[j];
  return v;
}
KW_LANES void StoreKept(uint32_t* p, Int4 kept, Int4 v) {
  for (int j = 0; j < 4; j++) {
    if (kept[j] != 0) p[j] = (uint32_t)v[j];
  }
}
KW_LANES void StoreKept(float* p, Int4 kept, Float4 v) {
  for (int j = 0; j < 4; j++) {
    if (kept[j] != 0) p[j] = v[j];
  }
}
KW_WIDE_LANES Float8 LoadInside(const float* p, Int8 inside, int32_t) {
  return __builtin_ia32_maskloadps256((const Float8*)p, inside);
}
KW_WIDE_LANES Int8 LoadInside(const uint32_t* p, Int8 inside, int32_t) {
  return __builtin_ia32_maskloadd256((const Int8*)p, inside);
}
KW_WIDE_LANES void StoreKept(uint32_t* p, Int8 kept, Int8 v) { __builtin_ia32_maskstored256((Int8*)p, kept, v); }
KW_WIDE_LANES void StoreKept(float* p, Int8 kept, Float8 v) { __builtin_ia32_maskstoreps256((Float8*)p, kept, v); }

// A8R8G8B8 words to channels as bytes (0 to 255); red and green by a byte shuffle where there is one.
KW_LANES void UnpackTexelBytes(Int4 t, Channels<Float4>* out) {
  out->r = __builtin_convertvector((t >> 16) & 0xFF, Float4);
  out->g = __builtin_convertvector((t >> 8) & 0xFF, Float4);
  out->b = __builtin_convertvector(t & 0xFF, Float4);
  out->a = __builtin_convertvector((Int4)((UInt4)t >> 24), Float4);
}
KW_WIDE_LANES void UnpackTexelBytes(Int8 t, Channels<Float8>* out) {
  const char z = (char)0x80;  // a shuffle index that gives a zero byte
  Char32 red = {2, z, z, z, 6, z, z, z, 10, z, z, z, 14, z, z, z, 2, z, z, z, 6, z, z, z, 10, z, z, z, 14, z, z, z};
  Char32 green = {1, z, z, z, 5, z, z, z, 9, z, z, z, 13, z, z, z, 1, z, z, z, 5, z, z, z, 9, z, z, z, 13, z, z, z};
  out->r = __builtin_convertvector((Int8)__builtin_ia32_pshufb256((Char32)t, red), Float8);
  out->g = __builtin_convertvector((Int8)__builtin_ia32_pshufb256((Char32)t, green), Float8);
  out->b = __builtin_convertvector(t & 0xFF, Float8);
  out->a = __builtin_convertvector((Int8)((UInt8)t >> 24), Float8);
}

template <typename F>
KW_LANES void ScaleChannels(Channels<F>* c) {
  F scale = SplatLanes<F>(1.0f / 255.0f);
  c->r = c->r * scale;
  c->g = c->g * scale;
  c->b = c->b * scale;
  c->a = c->a * scale;
}

// The same in 0..1.
template <typename I, typename F>
KW_LANES void UnpackTexels(I t, Channels<F>* out) {
  UnpackTexelBytes(t, out);
  ScaleChannels(out);
}

template <typename F>
KW_LANES void LerpChannels(Channels<F>* a, const Channels<F>* b, F t) {
  a->r = a->r + (b->r - a->r) * t;
  a->g = a->g + (b->g - a->g) * t;
  a->b = a->b + (b->b - a->b) * t;
  a->a = a->a + (b->a - a->a) * t;
}

// The simple sampler in lanes, settled once per triangle. Each axis addresses as
// min(max(i & keep, low), high): wrap over a power of two keeps the size's mask with no bounds,
// clamp keeps every bit within 0 .. size - 1; the same texels as SimpleAddress picks.
template <typename F, typename I>
struct LaneSampler {
  const uint32_t* texels;
  F scaleU, scaleV;
  I width, keepU, lowU, highU, keepV, lowV, highV;
};

template <typename F, typename I>
KW_LANES void MakeLaneSampler(const SimpleSampler* s, LaneSampler<F, I>* out) {
  I zero = {};
  out->texels = s->texels;
  out->scaleU = SplatLanes<F>(s->scaleU);
  out->scaleV = SplatLanes<F>(s->scaleV);
  out->width = zero + s->width;
  out->keepU = zero + (s->wrapU ? s->maskU : -1);
  out->lowU = zero + (s->wrapU ? INT32_MIN : 0);
  out->highU = zero + (s->wrapU ? INT32_MAX : s->width - 1);
  out->keepV = zero + (s->wrapV ? s->maskV : -1);
  out->lowV = zero + (s->wrapV ? INT32_MIN : 0);
  out->highV = zero + (s->wrapV ? INT32_MAX : s->height - 1);
}

template <typename I>
KW_LANES I AxisLanes(I i, I keep, I low, I high) {
  i = i & keep;
  i = i > low ? i : low;
  return i < high ? i : high;
}

template <typename F, typename I>
KW_LANES void SampleLanes(const LaneSampler<F, I>* sampler, bool filtered, F s, F t, Channels<F>* out) {
  s = s * sampler->scaleU;
  t = t * sampler->scaleV;
  if (!filtered) {
    I u = AxisLanes(FloorOf(s), sampler->keepU, sampler->lowU, sampler->highU);
    I v = AxisLanes(FloorOf(t), sampler->keepV, sampler->lowV, sampler->highV);
    UnpackTexels(GatherTexels(sampler->texels, v * sampler->width + u), out);
    return;
  }
  s = s - 0.5f;
  t = t - 0.5f;
  I i = FloorOf(s), j = FloorOf(t), one = I{} + 1;
  F fu = s - __builtin_convertvector(i, F), fv = t - __builtin_convertvector(j, F);
  I u0 = AxisLanes(i, sampler->keepU, sampler->lowU, sampler->highU);
  I u1 = AxisLanes(i + one, sampler->keepU, sampler->lowU, sampler->highU);
  I row0 = AxisLanes(j, sampler->keepV, sampler->lowV, sampler->highV) * sampler->width;
  I row1 = AxisLanes(j + one, sampler->keepV, sampler->lowV, sampler->highV) * sampler->width;
  // All four loads first, so their latencies overlap.
  I t00 = GatherTexels(sampler->texels, row0 + u0), t10 = GatherTexels(sampler->texels, row0 + u1);
  I t01 = GatherTexels(sampler->texels, row1 + u0), t11 = GatherTexels(sampler->texels, row1 + u1);
  // Weighed as bytes and scaled once, as SampleSimple does.
  Channels<F> c00, c10, c01, c11;
  UnpackTexelBytes(t00, &c00);
  UnpackTexelBytes(t10, &c10);
  LerpChannels(&c00, &c10, fu);
  UnpackTexelBytes(t01, &c01);
  UnpackTexelBytes(t11, &c11);
  LerpChannels(&c01, &c11, fu);
  LerpChannels(&c00, &c01, fv);
  ScaleChannels(&c00);
  *out = c00;
}

// The attributes the modulated lanes read: depth, q, the diffuse colour and texture set 0's s and t,
// by group and component.
enum : int { kLaneDepth, kLaneQ, kLaneRed, kLaneGreen, kLaneBlue, kLaneAlpha, kLaneS, kLaneT, kLaneAttributes };
static const uint8_t kLaneGroup[kLaneAttributes] = {0, 0, 1, 1, 1, 1, 3, 3};
static const uint8_t kLaneComponent[kLaneAttributes] = {0, 1, 0, 1, 2, 3, 0, 1};

// Whether row y belongs to the set-up's band, with the division only where a strip of 16 rows begins.
struct BandRows {
  uint32_t band, count;
  bool own;
};

static inline bool RowIsOwn(BandRows* rows, int32_t y, bool first) {
  if (rows->count < 2) return true;
  if (first || (y & 15) == 0) rows->own = (uint32_t)((y >> 4) % (int32_t)rows->count) == rows->band;
  return rows->own;
}

// Row y's span [x0, x1) when the row is the band's and the triangle covers it, with the attributes
// of its first pixel (groups [0, groups)) from the weights of vertices 1 and 2 there.
static inline bool RowToDraw(const TriangleSetup* setup, const RowWalk* walk, BandRows* band, int32_t y, bool first,
                             const Float4* base, const Float4* delta1, const Float4* delta2, uint32_t groups,
                             int32_t* x0, int32_t* x1, Float4* rowStart) {
  if (!RowIsOwn(band, y, first) || !RowSpan(walk, x0, x1)) return false;
  double w1, w2;
  if (walk->inDoubles) {
    double x = (double)*x0;
    w1 = (walk->rowValue[0] + walk->columnStep[0] * x) * setup->inverseArea;
    w2 = (walk->rowValue[1] + walk->columnStep[1] * x) * setup->inverseArea;
  } else {
    const RasterEdge* e1 = &setup->edges[1];
    const RasterEdge* e2 = &setup->edges[2];
    w1 = ExactDouble(e1->origin + e1->stepY * y + e1->stepX * *x0) * setup->inverseArea;
    w2 = ExactDouble(e2->origin + e2->stepY * y + e2->stepX * *x0) * setup->inverseArea;
  }
  for (uint32_t g = 0; g < groups; g++) rowStart[g] = base[g] + delta1[g] * (float)w1 + delta2[g] * (float)w2;
  return true;
}

// The rows [first, end) of the one modulated texture into a 32-bit target, a lane per pixel: the
// same operations in the same order as the pixel-at-a-time routine, so both give the same pixels.
// Written once over the lane type: four lanes in SSE2 (the baseline), eight in AVX2 where the
// processor has it (chosen once). Each row's span is drawn kWidth pixels a step; the last step's
// lanes past the end are masked off. kUsual is the usual state, bilinear with a less-or-equal depth
// test, in a copy of its own with both settled.
template <int kWidth, bool kBlend, bool kDepth, bool kUsual>
KW_LANES uint32_t ModulatedRows(const TriangleSetup* setup, const SimpleSampler* simple, const Float4* base,
                                const Float4* delta1, const Float4* delta2, const Float4* stepX, int32_t first,
                                int32_t end) {
  typedef typename LaneTypes<kWidth>::F F;
  typedef typename LaneTypes<kWidth>::I I;
  I lane;
  for (int j = 0; j < kWidth; j++) lane[j] = j;
  F step[kLaneAttributes];
  for (int a = 0; a < kLaneAttributes; a++) step[a] = SplatLanes<F>(stepX[kLaneGroup[a]][kLaneComponent[a]]);
  LaneSampler<F, I> sampler;
  MakeLaneSampler(simple, &sampler);
  uint32_t m = kUsual ? 3 : setup->depthCompare;
  bool filtered = kUsual || simple->filtered;
  I zeroLanes = {};
  I passLess = zeroLanes - (int32_t)(m & 1), passEqual = zeroLanes - (int32_t)(m >> 1 & 1),
    passGreater = zeroLanes - (int32_t)(m >> 2 & 1);
  bool writeDepth = kDepth && setup->depthWrite != 0;
  int32_t rowLength = (int32_t)setup->rowLength;
  BandRows band = {setup->band, setup->bandCount, true};
  uint32_t written = 0;
  RowWalk walk;
  StartRowWalk(setup, first, &walk);
  for (int32_t y = first; y < end; y++, StepRowWalk(&walk)) {
    int32_t x0, x1;
    Float4 rowStart[4];
    if (!RowToDraw(setup, &walk, &band, y, y == first, base, delta1, delta2, 4, &x0, &x1, rowStart)) continue;
    F start[kLaneAttributes];
    for (int a = 0; a < kLaneAttributes; a++) start[a] = SplatLanes<F>(rowStart[kLaneGroup[a]][kLaneComponent[a]]);
    uint32_t* row = (uint32_t*)(setup->target + (uint64_t)y * setup->pitch);
    float* depthRow = kDepth ? setup->depth + (uint64_t)y * rowLength : nullptr;
// Attribute a at the lanes' offsets i from the span's start.
#define KW_ATTRIBUTE(a) (start[a] + step[a] * i)
    // The lanes' offsets from the span's start, whole numbers well within a float's exact range.
    F i = __builtin_convertvector(lane, F);
    for (int32_t x = x0; x < x1; x += kWidth, i = i + (float)kWidth) {
      int32_t lanes = x1 - x;
      // Where the step's lanes all lie within the row, the lanes past the span load and store back
      // what they held (the row is this thread's alone): whole moves, no masked ones. Only at the
      // row's end are the lanes past the span left untouched.
      bool roomy = x + kWidth <= rowLength;
      I inside = lane < lanes;
      F zero = {}, one = SplatLanes<F>(1.0f);
      F z = KW_ATTRIBUTE(kLaneDepth);
      z = MinLanes(MaxLanes(z, zero), one);
      I depthValue = __builtin_convertvector(z * 16777215.0f + 0.5f, I);
      F depthFloat = __builtin_convertvector(depthValue, F);
      I pass = inside;
      F stored = {};
      if (kDepth) {
        if (roomy) {
          __builtin_memcpy(&stored, depthRow + x, sizeof stored);
        } else {
          stored = LoadInside(depthRow + x, inside, lanes);
        }
        // Less-or-equal and less are the usual tests: one comparison gives them (false where a
        // stored value is not a number, as the three-way form has it).
        if (m == 3) {
          pass &= (I)(depthFloat <= stored);
        } else if (m == 1) {
          pass &= (I)(depthFloat < stored);
        } else {
          I less = depthFloat < stored, equal = depthFloat == stored, greater = ~(less | equal);
          pass &= (less & passLess) | (equal & passEqual) | (greater & passGreater);
        }
        if (LaneBits(pass) == 0) continue;
      }
      F q = KW_ATTRIBUTE(kLaneQ);
      F inverseQ = q != zero ? one / q : zero;
      Channels<F> diffuse;
      diffuse.r = Clamp01Lanes(KW_ATTRIBUTE(kLaneRed) * inverseQ);
      diffuse.g = Clamp01Lanes(KW_ATTRIBUTE(kLaneGreen) * inverseQ);
      diffuse.b = Clamp01Lanes(KW_ATTRIBUTE(kLaneBlue) * inverseQ);
      diffuse.a = Clamp01Lanes(KW_ATTRIBUTE(kLaneAlpha) * inverseQ);
      F s = KW_ATTRIBUTE(kLaneS) * inverseQ;
      F t = KW_ATTRIBUTE(kLaneT) * inverseQ;
      Channels<F> c;
      SampleLanes(&sampler, filtered, s, t, &c);
      c.r = Clamp01Lanes(c.r * diffuse.r);
      c.g = Clamp01Lanes(c.g * diffuse.g);
      c.b = Clamp01Lanes(c.b * diffuse.b);
      c.a = Clamp01Lanes(c.a * diffuse.a);
      I destination = {};
      if (roomy) {
        __builtin_memcpy(&destination, row + x, sizeof destination);
      } else if (kBlend) {
        destination = LoadInside(row + x, inside, lanes);
      }
      if (kBlend) {
        // Blend's Clamp01 is left out: with the source, its alpha and the destination all in 0..1
        // (and never not-a-number), d + (s − d)·a rounds to a value in 0..1 as well.
        Channels<F> d;
        UnpackTexels(destination, &d);
        c.r = d.r + (c.r - d.r) * c.a;
        c.g = d.g + (c.g - d.g) * c.a;
        c.b = d.b + (c.b - d.b) * c.a;
        c.a = d.a + (c.a - d.a) * c.a;
      }
      F half = SplatLanes<F>(0.5f);
      I r = __builtin_convertvector(c.r * 255.0f + half, I), g = __builtin_convertvector(c.g * 255.0f + half, I);
      I b = __builtin_convertvector(c.b * 255.0f + half, I), a = __builtin_convertvector(c.a * 255.0f + half, I);
      I packed = a << 24 | r << 16 | g << 8 | b;
      if (roomy) {
        // Every lane is stored, the failed ones with what they held: no branch per pixel.
        packed = pass != 0 ? packed : destination;
        __builtin_memcpy(row + x, &packed, sizeof packed);
        if (writeDepth) {
          stored = pass != 0 ? depthFloat : stored;
          __builtin_memcpy(depthRow + x, &stored, sizeof stored);
        }
      } else {
        StoreKept(row + x, pass, packed);
        if (writeDepth) StoreKept(depthRow + x, pass, depthFloat);
      }
      written += LaneCount(pass);
    }
#undef KW_ATTRIBUTE
  }
  return written;
}

template <bool kBlend, bool kDepth>
static uint32_t ModulatedQuadRows(const TriangleSetup* setup, const SimpleSampler* simple, const Float4* base,
                                  const Float4* delta1, const Float4* delta2, const Float4* stepX, int32_t first,
                                  int32_t end) {
  if (kDepth && simple->filtered && setup->depthCompare == 3) {
    return ModulatedRows<4, kBlend, kDepth, true>(setup, simple, base, delta1, delta2, stepX, first, end);
  }
  return ModulatedRows<4, kBlend, kDepth, false>(setup, simple, base, delta1, delta2, stepX, first, end);
}

template <bool kBlend, bool kDepth>
__attribute__((target("avx2,popcnt"), flatten)) static uint32_t ModulatedOctetRows(
    const TriangleSetup* setup, const SimpleSampler* simple, const Float4* base, const Float4* delta1,
    const Float4* delta2, const Float4* stepX, int32_t first, int32_t end) {
  if (kDepth && simple->filtered && setup->depthCompare == 3) {
    return ModulatedRows<8, kBlend, kDepth, true>(setup, simple, base, delta1, delta2, stepX, first, end);
  }
  return ModulatedRows<8, kBlend, kDepth, false>(setup, simple, base, delta1, delta2, stepX, first, end);
}

#undef KW_WIDE_LANES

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
  double step1 = ExactDouble(setup->edges[1].stepX) * setup->inverseArea;
  double step2 = ExactDouble(setup->edges[2].stepX) * setup->inverseArea;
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
  if (kMode == kStagesModulated && kKind == kTarget32 && !kExtras && setup->modulatedLanes) {
    if (setup->wideLanes != 0) {
      return ModulatedOctetRows<kBlend, kDepth>(setup, &simple, base, delta1, delta2, stepX, first, end);
    }
    return ModulatedQuadRows<kBlend, kDepth>(setup, &simple, base, delta1, delta2, stepX, first, end);
  }
  uint32_t written = 0;
  int32_t rowLength = (int32_t)setup->rowLength;
  BandRows band = {setup->band, setup->bandCount, true};
  RowWalk walk;
  StartRowWalk(setup, first, &walk);
  for (int32_t y = first; y < end; y++, StepRowWalk(&walk)) {
    int32_t x0, x1;
    Float4 rowStart[kRasterGroupLimit];
    if (!RowToDraw(setup, &walk, &band, y, y == first, base, delta1, delta2, groups, &x0, &x1, rowStart)) continue;
    uint8_t* row = setup->target + (uint64_t)y * setup->pitch;
    float* depthRow = kDepth ? setup->depth + (uint64_t)y * rowLength : nullptr;
    int32_t x = x0;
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
