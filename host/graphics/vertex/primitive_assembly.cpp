// The triangle table, the guard-band clipper and the two placements. All storage comes from the
// draw's frame arena: a triangle list grows by doubling, and a triangle whose storage cannot be had
// is dropped while the next one tries again.
#include "primitive_assembly.h"

#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "runtime/log.h"

VertexPlacement gVertexPlacement;

// Both flags are reduced to 0 or 1 because gpu later indexes the undrawn counters. Rebuilding
// needs placed vertices, so it stays off under CPU placement.
void SetVertexPlacement(uint32_t gpu, uint32_t rebuild) {
  if (gVertexPlacement.fixed) return;
  gVertexPlacement.gpu = gpu != 0;
  gVertexPlacement.rebuild = gpu != 0 && rebuild != 0;
  gVertexPlacement.fixed = 1;
}

// Leftover vertices are ignored: 10 vertices of a quad list make two quads and so 4 triangles, and
// 7 of a quad strip make (7 - 2) & ~1 = 4. The checks for 3 and 4 keep the unsigned subtractions
// from wrapping.
uint32_t PrimitiveTriangleCount(uint32_t type, uint32_t count) {
  switch (type) {
    case kPrimitiveTriangleList: return count / 3;
    case kPrimitiveTriangleStrip:
    case kPrimitiveTriangleFan:
    case kPrimitivePolygon: return count >= 3 ? count - 2 : 0;
    case kPrimitiveQuadList: return count / 4 * 2;
    case kPrimitiveQuadStrip: return count >= 4 ? (count - 2) & ~1u : 0;
    default: return 0;
  }
}

// Expects t below PrimitiveTriangleCount for the same type and does not check it. The results are
// positions in the sequence, which the callers still pass through the index list if there is one.
void PrimitiveTriangle(uint32_t type, uint32_t t, uint32_t corners[3]) {
  uint32_t j = t + 2;
  switch (type) {
    case kPrimitiveTriangleList: corners[0] = 3 * t, corners[1] = 3 * t + 1, corners[2] = 3 * t + 2; break;
    // Triangle 0 takes corners 0, 1, 2 and triangle 1 takes 2, 1, 3.
    case kPrimitiveTriangleStrip:
      // Every odd triangle swaps its first two corners, so that all keep one winding.
      if (j & 1) {
        corners[0] = j - 1, corners[1] = j - 2;
      } else {
        corners[0] = j - 2, corners[1] = j - 1;
      }
      corners[2] = j;
      break;
    // Both halves share the quad's first corner: t = 2 gives 4, 5, 6 and t = 3 gives 4, 6, 7.
    case kPrimitiveQuadList: {
      uint32_t q = t / 2 * 4;
      corners[0] = q;
      corners[1] = (t & 1) ? q + 2 : q + 1;
      corners[2] = (t & 1) ? q + 3 : q + 2;
      break;
    }
    // A strip stores its quads in zigzag order, so the outline of the first is 0, 1, 3, 2. It
    // splits into 0, 1, 3 and 0, 3, 2, and the next quad starts two vertices on.
    case kPrimitiveQuadStrip: {
      uint32_t k = 3 + t / 2 * 2;
      corners[0] = k - 3;
      corners[1] = (t & 1) ? k : k - 2;
      corners[2] = (t & 1) ? k - 1 : k;
      break;
    }
    default:  // fan and polygon
      corners[0] = 0, corners[1] = j - 1, corners[2] = j;
      break;
  }
}

static const float kGuardBand = 8.0f;
// Keeps the division by w in Project away from zero and from negative w.
static const float kMinimumW = 0.00001f;

static inline uint32_t AttributeFloats(const DrawRecord* record) {
  // 24 is what a ScreenVertex holds after its four position floats, so a larger count cannot run
  // past the array.
  return record->attributeCount < 24 ? record->attributeCount : 24;
}

// Tests the same six planes as PlaneDistance, and the two must change together. There is no far
// plane. A NaN position fails the comparisons and so counts as outside.
static bool Inside(const ScreenVertex* v) {
  float x = v->values[0], y = v->values[1], z = v->values[2], w = v->values[3];
  float band = kGuardBand * w;
  return z >= 0.0f && w >= kMinimumW && x >= -band && x <= band && y >= -band && y <= band;
}

// Zero or more means inside. The distance is linear in the position, which lets the clipper find
// the crossing point from the two end distances alone.
static float PlaneDistance(const ScreenVertex* v, uint32_t plane) {
  float x = v->values[0], y = v->values[1], z = v->values[2], w = v->values[3];
  switch (plane) {
    case 0: return z;
    case 1: return w - kMinimumW;
    case 2: return kGuardBand * w - x;
    case 3: return kGuardBand * w + x;
    case 4: return kGuardBand * w - y;
    default: return kGuardBand * w + y;
  }
}

// Appends one screen-form triangle; false when its storage could not be had.
static bool AppendTriangle(DrawRecord* record, const ScreenVertex* a, const ScreenVertex* b, const ScreenVertex* c) {
  if (record->triangleCount >= record->triangleCapacity) {
    // Capacities run 32, 64, 128 and so on. The size is worked out in 64 bits so that an overlarge
    // list is refused rather than wrapped to a small allocation.
    uint32_t capacity = record->triangleCapacity == 0 ? kFirstTriangleCapacity : record->triangleCapacity * 2;
    uint64_t bytes = (uint64_t)capacity * kTriangleBytes;
    DrawStorageArena* arena = DrawStorageArenaOf(record);
    void* storage = bytes <= 0xFFFFFFFFu && arena != nullptr ? DrawStorageAlloc(arena, (uint32_t)bytes) : nullptr;
    // Nothing in the record has changed yet, so the triangles already stored stay valid.
    if (storage == nullptr) return false;
    if (record->triangleCount != 0) {
      __builtin_memcpy(storage, AtAddress<void>(record->triangles), (size_t)record->triangleCount * kTriangleBytes);
    }
    record->triangles = AddressOf(storage);
    record->triangleCapacity = capacity;
  }
  ScreenVertex* slot = AtAddress<ScreenVertex>(record->triangles) + 3 * record->triangleCount;
  slot[0] = *a;
  slot[1] = *b;
  slot[2] = *c;
  record->triangleCount++;
  return true;
}

// Expects a clipped vertex, since it divides by w. Attributes are multiplied by 1/w, and 1/w is
// kept in the fourth float, so that a renderer can interpolate both across the screen and divide
// for perspective-correct values. Clip y points up and screen y down, hence 1 - y.
static void Project(ScreenVertex* v, const DrawState& state, uint32_t attributes) {
  float* f = v->values;
  float l = 1.0f / f[3];
  float x = f[0] * l, y = f[1] * l;
  f[0] = (x + 1.0f) * 0.5f * state.viewport[2] + state.viewport[0];
  f[1] = (1.0f - y) * 0.5f * state.viewport[3] + state.viewport[1];
  f[2] = f[2] * l * (state.viewportMaxZ - state.viewportMinZ) + state.viewportMinZ;
  f[3] = l;
  for (uint32_t k = 0; k < attributes; k++) f[4 + k] *= l;
}

void ClipTriangleGuardBand(const ScreenVertex* a, DrawRecord* record, const ScreenVertex* b, const ScreenVertex* c) {
  // Each plane adds at most one vertex to the polygon: 3 + 6.
  ScreenVertex buffers[2][9];
  // The two buffers take turns: each plane reads the polygon from one and writes what it keeps to
  // the other.
  ScreenVertex* polygon = buffers[0];
  uint32_t count = 3;
  uint32_t floats = 4 + AttributeFloats(record);
  polygon[0] = *a;
  polygon[1] = *b;
  polygon[2] = *c;
  // A triangle wholly inside skips the planes and goes straight to projection.
  if (!(Inside(a) && Inside(b) && Inside(c))) {
    for (uint32_t plane = 0; plane < 6; plane++) {
      ScreenVertex* next = buffers[(plane + 1) & 1];
      uint32_t kept = 0;
      for (uint32_t q = 0; q < count; q++) {
        const ScreenVertex* from = &polygon[q];
        const ScreenVertex* to = &polygon[q + 1 == count ? 0 : q + 1];
        float dFrom = PlaneDistance(from, plane), dTo = PlaneDistance(to, plane);
        if (dFrom >= 0.0f) next[kept++] = *from;
        // An edge that changes sides gets a new vertex at the crossing. Distances of 1 and -3 give
        // t = 1 / 4, a quarter of the way along. The signs differ, so the divisor cannot be zero.
        if ((dFrom < 0.0f) != (dTo < 0.0f)) {
          float t = dFrom / (dFrom - dTo);
          ScreenVertex* cut = &next[kept++];
          *cut = *from;
          // Attributes are blended before the division by w, while they are still linear along the
          // edge. Floats beyond the used attributes keep the values copied from the start vertex.
          for (uint32_t k = 0; k < floats; k++) {
            cut->values[k] = from->values[k] + (to->values[k] - from->values[k]) * t;
          }
        }
      }
      polygon = next;
      count = kept;
      // Fewer than three corners leave no area, and the triangle adds nothing to the list.
      if (count <= 2) return;
    }
  }
  // Projection must wait until here, as the plane tests need clip coordinates. Each corner is
  // projected once although the fan uses some of them several times.
  for (uint32_t k = 0; k < count; k++) Project(&polygon[k], record->state, AttributeFloats(record));
  for (uint32_t j = 1; j + 1 < count; j++) AppendTriangle(record, &polygon[0], &polygon[j], &polygon[j + 1]);
}

static inline uint32_t ColourByte(float value) {
  // Written as a negated test so that NaN becomes 0 too. Adding 0.5 rounds to the nearest byte:
  // 0.5 becomes 128.
  if (!(value > 0.0f)) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  // Through a signed conversion: the i686 build turns a float-to-unsigned one into an x87 sequence
  // (control-word loads and a 64-bit store) that made placing a vertex several times slower.
  return (uint32_t)(int32_t)(value * 255.0f + 0.5f);
}

// Alpha lands in the top byte, then red, green and blue. RebuildFromPlaced unpacks with the same
// shifts.
static inline uint32_t PackColour(const float* rgba) {
  return ColourByte(rgba[3]) << 24 | ColourByte(rgba[0]) << 16 | ColourByte(rgba[1]) << 8 | ColourByte(rgba[2]);
}

static inline float Unpack(uint32_t colour, uint32_t shift) { return (float)((colour >> shift) & 0xFF) / 255.0f; }

// The linear-texture scale of stage s: its size, or 1 for a swizzled or sizeless one.
static void LinearScale(const DrawState& state, uint32_t stage, float* width, float* height) {
  const TextureStage& s = state.stages[stage];
  bool linear = s.linear != 0 && s.width != 0 && s.height != 0;
  *width = linear ? (float)s.width : 1.0f;
  *height = linear ? (float)s.height : 1.0f;
}

static void PlaceVertices(DrawRecord* record, const ScreenVertex* vertices, uint32_t type, uint32_t count,
                          const uint32_t* indices) {
  // The early returns rely on AssemblePrimitive having zeroed the placed fields, so a failed
  // allocation reads as nothing placed.
  DrawStorageArena* arena = DrawStorageArenaOf(record);
  if (arena == nullptr) return;
  uint32_t stages = record->state.activeStages < 4 ? record->state.activeStages : 4;
  uint32_t stride = PlacedVertexStride(stages);
  // With two stages the stride is 48 bytes: 16 of position, 8 of colours and 12 for each texture
  // set.
  uint64_t bytes = (uint64_t)record->vertexCount * stride;
  uint8_t* placed = bytes <= 0xFFFFFFFFu ? (uint8_t*)DrawStorageAlloc(arena, (uint32_t)bytes) : nullptr;
  if (placed == nullptr) return;
  float width[4], height[4];
  for (uint32_t s = 0; s < stages; s++) LinearScale(record->state, s, &width[s], &height[s]);
  for (uint32_t i = 0; i < record->vertexCount; i++) {
    const float* v = vertices[i].values;
    uint8_t* out = placed + (size_t)i * stride;
    __builtin_memcpy(out, v, 16);
    uint32_t diffuse = PackColour(v + 4), specular = PackColour(v + 8);
    __builtin_memcpy(out + 16, &diffuse, 4);
    __builtin_memcpy(out + 20, &specular, 4);
    // Linear textures are addressed in texels, so their coordinates are divided by the size: 320
    // on a 640 wide texture becomes 0.5. The fourth coordinate is not stored.
    for (uint32_t s = 0; s < stages; s++) {
      float set[3] = {v[12 + 4 * s] / width[s], v[13 + 4 * s] / height[s], v[14 + 4 * s]};
      __builtin_memcpy(out + 24 + 12 * s, set, 12);
    }
  }
  record->placedVertices = AddressOf(placed);
  record->placedCount = record->vertexCount;
  record->placedStride = stride;
  record->placedStages = stages;

  // Below 65536 vertices the highest index is at most 65534, which fits 16 bits.
  uint32_t wide = record->vertexCount >= 65536;
  uint32_t triangles = PrimitiveTriangleCount(type, count);
  if (triangles == 0) return;
  void* storage = DrawStorageAlloc(arena, triangles * 3 * (wide ? 4 : 2));
  if (storage == nullptr) return;
  uint32_t written = 0;
  for (uint32_t t = 0; t < triangles; t++) {
    uint32_t corners[3];
    PrimitiveTriangle(type, t, corners);
    uint32_t v[3];
    bool valid = true;
    for (int k = 0; k < 3; k++) {
      v[k] = indices != nullptr ? indices[corners[k]] : corners[k];
      // One index outside the copied vertices drops the whole triangle. The written count moves on
      // for kept triangles alone, which leaves the list without gaps.
      valid = valid && v[k] < record->vertexCount;
    }
    if (!valid) continue;
    for (int k = 0; k < 3; k++) {
      if (wide) {
        ((uint32_t*)storage)[written * 3 + k] = v[k];
      } else {
        ((uint16_t*)storage)[written * 3 + k] = (uint16_t)v[k];
      }
    }
    written++;
  }
  record->placedIndices = AddressOf(storage);
  record->placedIndexWidth = wide;
  record->indexCount = written * 3;
  record->triangleCount = written;
}

// The screen triangles again from the placed form, so that both outputs can be compared.
static void RebuildFromPlaced(DrawRecord* record) {
  // The count must be cleared before clipping: the list still has no storage, and AppendTriangle
  // would otherwise copy that many triangles from a null address.
  if (record->placedCount == 0 || record->indexCount == 0) return;
  // Counted afresh by the clipper.
  record->triangleCount = 0;
  const uint8_t* placed = AtAddress<const uint8_t>(record->placedVertices);
  float width[4], height[4];
  for (uint32_t s = 0; s < record->placedStages; s++) LinearScale(record->state, s, &width[s], &height[s]);
  uint32_t triangles = record->indexCount / 3;
  for (uint32_t t = 0; t < triangles; t++) {
    ScreenVertex corners[3] = {};
    for (int k = 0; k < 3; k++) {
      uint32_t n = 3 * t + k;
      uint32_t index = record->placedIndexWidth ? AtAddress<const uint32_t>(record->placedIndices)[n]
                                                : AtAddress<const uint16_t>(record->placedIndices)[n];
      const uint8_t* in = placed + (size_t)index * record->placedStride;
      float* v = corners[k].values;
      __builtin_memcpy(v, in, 16);
      uint32_t colours[2];
      __builtin_memcpy(colours, in + 16, 8);
      // Diffuse goes to floats 4 to 7 and specular to 8 to 11. Having passed through bytes, they
      // can differ slightly from the CPU path: 0.5 returns as 128 / 255.
      for (int c = 0; c < 2; c++) {
        v[4 + 4 * c] = Unpack(colours[c], 16);
        v[5 + 4 * c] = Unpack(colours[c], 8);
        v[6 + 4 * c] = Unpack(colours[c], 0);
        v[7 + 4 * c] = Unpack(colours[c], 24);
      }
      for (uint32_t s = 0; s < record->placedStages; s++) {
        float set[3];
        __builtin_memcpy(set, in + 24 + 12 * s, 12);
        // Undoes the division in PlaceVertices, so the coordinates are in texels again for a
        // linear texture. The fourth was not stored and is set to 1.
        v[12 + 4 * s] = set[0] * width[s];
        v[13 + 4 * s] = set[1] * height[s];
        v[14 + 4 * s] = set[2];
        v[15 + 4 * s] = 1.0f;
      }
    }
    ClipTriangleGuardBand(&corners[0], record, &corners[1], &corners[2]);
  }
}

// All outputs are zeroed first, so that every early return leaves an empty draw and no addresses
// from before.
void AssemblePrimitive(DrawRecord* record, const ScreenVertex* vertices) {
  record->triangles = 0;
  record->triangleCount = 0;
  record->triangleCapacity = 0;
  record->placedVertices = 0;
  record->placedCount = 0;
  record->placedStride = 0;
  record->placedStages = 0;
  record->placedIndices = 0;
  record->placedIndexWidth = 0;
  record->indexCount = 0;
  uint32_t type = record->primitive;
  uint32_t gpu = gVertexPlacement.gpu;
  if (type < kPrimitiveTriangleList || type > kPrimitivePolygon) {
    // The counter goes on rising after the log lines stop, so it still gives the number of such
    // draws.
    uint32_t seen = gVertexPlacement.undrawn[gpu].fetch_add(1, std::memory_order_relaxed);
    if (seen < kUndrawnPrimitiveLines)
      LogMessage(kLogWarning, "render: primitive type %u (points/lines) not drawn yet", type);
    return;
  }
  if (record->vertexCount == 0) return;
  uint32_t count = record->primitiveCount;
  const uint32_t* indices = AtAddress<const uint32_t>(record->indices);
  // Without indices the primitive uses the copied vertices in order.
  if (indices == nullptr && count > record->vertexCount) count = record->vertexCount;
  if (gpu) {
    PlaceVertices(record, vertices, type, count, indices);
    if (gVertexPlacement.rebuild) RebuildFromPlaced(record);
    return;
  }
  uint32_t triangles = PrimitiveTriangleCount(type, count);
  for (uint32_t t = 0; t < triangles; t++) {
    uint32_t corners[3];
    PrimitiveTriangle(type, t, corners);
    uint32_t v[3];
    bool valid = true;
    // Indices come from the draw and are checked one by one before any vertex is read.
    for (int k = 0; k < 3; k++) {
      v[k] = indices != nullptr ? indices[corners[k]] : corners[k];
      valid = valid && v[k] < record->vertexCount;
    }
    if (valid) ClipTriangleGuardBand(&vertices[v[0]], record, &vertices[v[1]], &vertices[v[2]]);
  }
}
