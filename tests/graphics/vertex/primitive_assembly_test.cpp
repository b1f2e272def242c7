// Primitive assembly: the triangle table by type, count and indices; the guard-band clipper's exact
// cases and, on random triangles, the fan's area against the same clip done exactly in double
// precision; the list's growth in the frame's arena; GPU placement and its rebuild.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/draw_storage.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/vertex/primitive_assembly.h"
#include "graphics/vertex/vertex_jobs.h"
#include "runtime/platform.h"
#include "test_platform.h"

namespace {

using Triangles = std::vector<std::vector<uint32_t>>;

class AssemblyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    ASSERT_NE(record, nullptr);
    // Arena numbers start at 1, with 0 for none: arena 1 is gDrawStorageArenas[0], the one
    // TearDown resets.
    record->arena = 1;
    // Twelve attributes are values 4 to 15; the clipper test relies on value 16 lying just past
    // them.
    record->attributeCount = 12;
    record->state.viewport[2] = 640, record->state.viewport[3] = 480;
    record->state.viewportMaxZ = 1;
    // The placement switches are global and tests turn them on, so they are cleared both before
    // and after each test.
    gVertexPlacement.gpu = 0, gVertexPlacement.rebuild = 0;
  }
  void TearDown() override {
    ResetDrawStorage(&gDrawStorageArenas[0]);
    PageFree(record, sizeof(DrawRecord));
    if (indices) PageFree(indices, indexBytes);
    gVertexPlacement.gpu = 0, gVertexPlacement.rebuild = 0;
  }
  // Vertices inside the band with w 1, vertex n carrying n in its first attribute.
  std::vector<ScreenVertex> Numbered(uint32_t count) {
    std::vector<ScreenVertex> vertices(count);
    for (uint32_t n = 0; n < count; n++) {
      memset(&vertices[n], 0, sizeof(ScreenVertex));
      float* v = vertices[n].values;
      v[0] = -0.9f + 1.8f * (n % 7) / 7, v[1] = -0.9f + 1.8f * (n % 5) / 5, v[2] = 0.5f, v[3] = 1;
      v[4] = (float)n;
    }
    return vertices;
  }
  void UseIndices(const std::vector<uint32_t>& list) {
    // The 4 spare bytes keep the size above zero for an empty list. The fixture owns the block,
    // and a second call without freeing the first would lose it.
    indexBytes = (uint32_t)(list.size() * 4 + 4);
    indices = (uint32_t*)PageAlloc(indexBytes);
    memcpy(indices, list.data(), list.size() * 4);
    record->indices = AddressOf(indices);
  }
  // Reads the stored list back as vertex numbers, three vertices to a triangle. It works only for
  // vertices from Numbered that were not clipped, since a cut would blend the numbers.
  Triangles Stored() {
    Triangles out;
    const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
    for (uint32_t k = 0; k < record->triangleCount; k++) {
      out.push_back({(uint32_t)t[3 * k].values[4], (uint32_t)t[3 * k + 1].values[4], (uint32_t)t[3 * k + 2].values[4]});
    }
    return out;
  }
  DrawRecord* record = nullptr;
  uint32_t* indices = nullptr;
  uint32_t indexBytes = 0;
};

TEST_F(AssemblyTest, EachTypeMakesItsTrianglesInOrder) {
  struct Case {
    // The count is in vertices or indices, not in finished primitives, and it is what
    // primitiveCount receives below.
    uint32_t type, count;
    Triangles expected;
    uint32_t gpuIndices;
  };
  // Leftover vertices that do not complete a primitive are ignored: 7 vertices of type 5 give two
  // triangles, and 7 of type 9 give the same as 6. Type 9 takes its vertices in pairs, so its
  // first quadrilateral runs round 0, 1, 3, 2.
  const Case cases[] = {
      {5, 7, {{0, 1, 2}, {3, 4, 5}}, 6},
      {5, 2, {}, 0},
      // The odd strip triangle swaps its first two.
      {6, 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}, 9},
      {6, 2, {}, 0},
      {7, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, 9},
      {10, 4, {{0, 1, 2}, {0, 2, 3}}, 6},
      {10, 2, {}, 0},
      {8, 7, {{0, 1, 2}, {0, 2, 3}}, 6},
      {8, 8, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}, 12},
      {8, 3, {}, 0},
      {9, 6, {{0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}}, 12},
      {9, 7, {{0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}}, 12},
      {9, 4, {{0, 1, 3}, {0, 3, 2}}, 6},
      {9, 3, {}, 0},
  };
  // The same table through indices that reverse the vertices.
  for (int indexed = 0; indexed < 2; indexed++) {
    for (const Case& c : cases) {
      SCOPED_TRACE("type " + std::to_string(c.type) + " of " + std::to_string(c.count) + (indexed ? " indexed" : ""));
      std::vector<ScreenVertex> vertices = Numbered(c.count);
      record->primitive = c.type, record->primitiveCount = c.count, record->vertexCount = c.count;
      record->indices = 0;
      std::vector<uint32_t> list;
      // Index k names vertex count - 1 - k. With 5 vertices the triangle {0, 1, 2} is then
      // expected as {4, 3, 2}, which fails if the indices are ignored.
      for (uint32_t k = 0; k < c.count; k++) list.push_back(c.count - 1 - k);
      if (indexed) UseIndices(list);
      Triangles expected = c.expected;
      if (indexed)
        for (auto& t : expected)
          for (auto& n : t) n = c.count - 1 - n;
      gVertexPlacement.gpu = 0;
      // The triangle count is not reset by hand here: AssemblePrimitive is expected to start its
      // list afresh on each call, whereas ClipTriangleGuardBand appends to it.
      AssemblePrimitive(record, vertices.data());
      EXPECT_EQ(Stored(), expected);
      EXPECT_EQ(record->indexCount, 0u);

      gVertexPlacement.gpu = 1;
      AssemblePrimitive(record, vertices.data());
      EXPECT_EQ(record->indexCount, c.gpuIndices);
      EXPECT_EQ(record->triangleCount, c.gpuIndices / 3);
      Triangles placed;
      // These counts are small, so the placed indices are 16 bits wide, which a placedIndexWidth
      // of 0 confirms below. Reading them as 16-bit values depends on that.
      const uint16_t* triples = AtAddress<uint16_t>(record->placedIndices);
      for (uint32_t k = 0; k < record->indexCount; k += 3)
        placed.push_back({triples[k], triples[k + 1], triples[k + 2]});
      EXPECT_EQ(placed, expected);
      EXPECT_EQ(record->placedIndexWidth, 0u);
      EXPECT_EQ(record->placedCount, c.count);
      // Clearing the pointer keeps TearDown from freeing the block a second time.
      if (indices) PageFree(indices, indexBytes), indices = nullptr;
    }
  }
}

TEST_F(AssemblyTest, PointsAndLinesAreCountedAndLoggedFiveTimesForEachMode) {
  std::vector<ScreenVertex> vertices = Numbered(4);
  record->primitive = 4, record->primitiveCount = 4, record->vertexCount = 4;
  // Takes away what was logged earlier, so that the count below covers only these calls.
  TakeTestLog();
  // The counters last for the whole process and the fixture does not reset them, so the
  // expectations are relative to their values at this point.
  uint32_t before[2] = {gVertexPlacement.undrawn[0].load(), gVertexPlacement.undrawn[1].load()};
  for (uint32_t gpu = 0; gpu < 2; gpu++) {
    gVertexPlacement.gpu = gpu;
    for (int k = 0; k < 7; k++) AssemblePrimitive(record, vertices.data());
    EXPECT_EQ(record->triangleCount, 0u);
    EXPECT_EQ(record->indexCount, 0u);
    EXPECT_EQ(gVertexPlacement.undrawn[gpu].load(), before[gpu] + 7);
  }
  // Only the first five in each mode are logged. From fresh counters that makes 5 + 5 = 10 lines;
  // a mode that had already counted 3 adds 2 more, and one at 5 or above adds none. Seven calls
  // are enough to pass the limit from any start.
  uint32_t lines = (before[0] < 5 ? 5 - before[0] : 0) + (before[1] < 5 ? 5 - before[1] : 0);
  EXPECT_EQ(CountLogLines(TakeTestLog(), "WARN render: primitive type 4 (points/lines) not drawn yet"), lines);
}

// Makes a vertex in clip space whose attributes differ by slot: value k holds attribute + k, so a
// base of 10 puts 25 in value 15. A mix-up of slots then shows in the result.
ScreenVertex Clip(float x, float y, float z, float w, float attribute = 0) {
  ScreenVertex v = {};
  v.values[0] = x, v.values[1] = y, v.values[2] = z, v.values[3] = w;
  for (int k = 4; k < 20; k++) v.values[k] = attribute + k;
  return v;
}

TEST_F(AssemblyTest, TheClipperKeepsCutsAndDropsExactly) {
  // Inside the band, though past the viewport: unchanged but for the projection.
  ScreenVertex a = Clip(-7, 0, 0.5f, 1), b = Clip(7.5f, 7.9f, 0.5f, 1), c = Clip(0, -7.9f, 0.25f, 2, 10);
  // The band reaches to 8 times w on each side, so x = -7 with w = 1 is inside although it
  // projects to pixel -1920.
  ClipTriangleGuardBand(&a, record, &b, &c);
  ASSERT_EQ(record->triangleCount, 1u);
  const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
  EXPECT_FLOAT_EQ(t[0].values[0], (-7 + 1) * 0.5f * 640);
  EXPECT_FLOAT_EQ(t[1].values[1], (1 - 7.9f) * 0.5f * 480);
  EXPECT_FLOAT_EQ(t[2].values[2], 0.125f);
  // Value 3 of a stored vertex holds 1 / w, here 1 / 2.
  EXPECT_FLOAT_EQ(t[2].values[3], 0.5f);
  EXPECT_FLOAT_EQ(t[2].values[4 + 11], (10 + 15) * 0.5f) << "the last of 12 attributes is divided by w";
  EXPECT_FLOAT_EQ(t[2].values[16], 10 + 16) << "past the attributes nothing changes";

  // One vertex behind the eye: a quadrilateral, stored as two triangles, cut where z is 0.
  record->triangleCount = 0;
  // The bases 0, 100 and 200 make value 4 equal to 4, 104 and 204, so each cut's attribute tells
  // which edge it lies on: (4 + 104) / 2 = 54 on a-b and (204 + 4) / 2 = 104 on c-a.
  a = Clip(0, 0, -1, 1, 0), b = Clip(0.5f, 0, 1, 1, 100), c = Clip(0, 0.5f, 1, 1, 200);
  ClipTriangleGuardBand(&a, record, &b, &c);
  ASSERT_EQ(record->triangleCount, 2u);
  t = AtAddress<ScreenVertex>(record->triangles);
  // The polygon: the cut on a-b (t = 0.5), b, c, the cut on c-a (t = 0.5); the fan from the first.
  const float cutAB[3] = {0.25f, 0, 0}, cutCA[3] = {0, 0.25f, 0};
  EXPECT_FLOAT_EQ(t[0].values[0], (cutAB[0] + 1) * 320);
  EXPECT_FLOAT_EQ(t[0].values[1], (1 - cutAB[1]) * 240);
  EXPECT_FLOAT_EQ(t[0].values[2], 0);
  EXPECT_FLOAT_EQ(t[0].values[4], 54) << "the attribute halfway from a to b";
  EXPECT_FLOAT_EQ(t[1].values[4], 104);
  EXPECT_FLOAT_EQ(t[2].values[4], 204);
  // Vertices 3 to 5 are the second triangle of the fan: the first cut again, then c, then the cut
  // on c-a.
  EXPECT_FLOAT_EQ(t[3].values[0], t[0].values[0]);
  EXPECT_FLOAT_EQ(t[5].values[0], (cutCA[0] + 1) * 320);
  EXPECT_FLOAT_EQ(t[5].values[1], (1 - cutCA[1]) * 240);
  EXPECT_FLOAT_EQ(t[5].values[4], 104) << "halfway from c back to a";

  // All three below the minimum w: nothing. Nor past the band on one side.
  record->triangleCount = 0;
  // The largest w, 0.000009, is just under the limit of 0.00001 that the exact clip below uses as
  // well.
  a = Clip(0, 0, 0.5f, 0.000009f), b = Clip(0, 0, 0.5f, 0.000001f), c = Clip(0, 0, 0.5f, -1);
  ClipTriangleGuardBand(&a, record, &b, &c);
  a = Clip(9, 0, 0.5f, 1), b = Clip(10, 1, 0.5f, 1), c = Clip(20, -1, 0.5f, 1);
  ClipTriangleGuardBand(&a, record, &b, &c);
  EXPECT_EQ(record->triangleCount, 0u);

  // Reaching past the band: cut at x = 8w; no far plane.
  a = Clip(0, 0, 5, 1), b = Clip(16, 0, 5, 1), c = Clip(0, 1, 5, 1);
  ClipTriangleGuardBand(&a, record, &b, &c);
  ASSERT_EQ(record->triangleCount, 2u);
  t = AtAddress<ScreenVertex>(record->triangles);
  float right = 0;
  for (int k = 0; k < 6; k++) right = fmaxf(right, t[k].values[0]);
  EXPECT_FLOAT_EQ(right, 9 * 320);
  EXPECT_FLOAT_EQ(t[0].values[2], 5) << "depth past 1 is kept";
}

// The clip in homogeneous coordinates in double precision, then the area of the projected polygon.
double ExactClippedArea(const double in[3][4], double width, double height) {
  // Each inner pair is a begin and an end pointer, which copies four coordinates into a vector; it
  // is not a list of two numbers.
  std::vector<std::vector<double>> polygon = {{in[0], in[0] + 4}, {in[1], in[1] + 4}, {in[2], in[2] + 4}};
  // Zero or more counts as inside. The planes are z at 0, the least w, and the four sides at 8
  // times w. The w plane also makes the later division by w possible.
  auto distance = [](const std::vector<double>& v, int plane) {
    switch (plane) {
      case 0: return v[2];
      case 1: return v[3] - 0.00001;
      case 2: return 8 * v[3] - v[0];
      case 3: return 8 * v[3] + v[0];
      case 4: return 8 * v[3] - v[1];
      default: return 8 * v[3] + v[1];
    }
  };
  for (int plane = 0; plane < 6; plane++) {
    std::vector<std::vector<double>> next;
    for (size_t q = 0; q < polygon.size(); q++) {
      const auto& from = polygon[q];
      const auto& to = polygon[(q + 1) % polygon.size()];
      double dq = distance(from, plane), dp = distance(to, plane);
      if (dq >= 0) next.push_back(from);
      // The edge is cut only where its ends lie on different sides, so dq - dp cannot be 0. With
      // dq = -1 and dp = 1 the cut is at t = 0.5. If the start lies exactly on the plane and the
      // end outside, the cut repeats the start, which adds no area.
      if ((dq < 0) != (dp < 0)) {
        double t = dq / (dq - dp);
        std::vector<double> cut(4);
        for (int k = 0; k < 4; k++) cut[k] = from[k] + (to[k] - from[k]) * t;
        next.push_back(cut);
      }
    }
    polygon = next;
    // Fewer than three corners enclose nothing, so the remaining planes can be skipped.
    if (polygon.size() <= 2) return 0;
  }
  // The sum of cross products over the edges is twice the signed area. The sign depends on the
  // winding, so the absolute value is taken at the end.
  double area = 0;
  for (size_t q = 0; q < polygon.size(); q++) {
    const auto& a = polygon[q];
    const auto& b = polygon[(q + 1) % polygon.size()];
    double ax = (a[0] / a[3] + 1) * 0.5 * width, ay = (1 - a[1] / a[3]) * 0.5 * height;
    double bx = (b[0] / b[3] + 1) * 0.5 * width, by = (1 - b[1] / b[3]) * 0.5 * height;
    area += ax * by - bx * ay;
  }
  return fabs(area) / 2;
}

TEST_F(AssemblyTest, OnRandomTrianglesTheFansAreaIsTheExactClipsArea) {
  // The fixed seed repeats the same triangles on each run, so a reported triangle number can be
  // found again.
  std::mt19937 random(134);
  // The ranges reach past each plane: negative z and w put vertices behind the eye, and x or y of
  // 30 is outside the band for any w below 3.75.
  std::uniform_real_distribution<double> xy(-30, 30), z(-4, 6), w(-2, 6);
  int clipped = 0, empty = 0;
  for (int n = 0; n < 5000; n++) {
    double corners[3][4];
    ScreenVertex v[3];
    for (int k = 0; k < 3; k++) {
      corners[k][0] = xy(random), corners[k][1] = xy(random), corners[k][2] = z(random), corners[k][3] = w(random);
      // What single precision holds, so that both clips start alike.
      for (int c = 0; c < 4; c++) corners[k][c] = (float)corners[k][c];
      v[k] = Clip((float)corners[k][0], (float)corners[k][1], (float)corners[k][2], (float)corners[k][3]);
    }
    // The clipper appends, so without this the areas of earlier triangles would be added in.
    record->triangleCount = 0;
    ClipTriangleGuardBand(&v[0], record, &v[1], &v[2]);
    double area = 0;
    const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
    for (uint32_t k = 0; k < record->triangleCount; k++) {
      const float* a = t[3 * k].values;
      const float* b = t[3 * k + 1].values;
      const float* c = t[3 * k + 2].values;
      // Half the cross product is one triangle's area. The clipped polygon is convex, so the
      // triangles of its fan do not overlap and their areas add up to the polygon's; a wrong
      // corner order would make the sum differ.
      area += fabs(((double)b[0] - a[0]) * ((double)c[1] - a[1]) - ((double)c[0] - a[0]) * ((double)b[1] - a[1])) / 2;
    }
    double exact = ExactClippedArea(corners, 640, 480);
    // Single precision over a band 8 viewports wide.
    ASSERT_NEAR(area, exact, 1e-3 * exact + 2.0) << "triangle " << n;
    // More than one stored triangle proves that a corner was cut. A clip that leaves a single
    // triangle is not counted, so this is a lower bound.
    clipped += record->triangleCount > 1;
    empty += exact == 0;
  }
  // These make sure the sample really contained many cut and many vanished triangles; otherwise
  // the comparison above could pass without testing the clipper much.
  EXPECT_GT(clipped, 500);
  EXPECT_GT(empty, 200);
}

TEST_F(AssemblyTest, TheListGrowsByDoublingAndATriangleWithoutStorageIsDropped) {
  ScreenVertex a = Clip(0, 0, 0.5f, 1), b = Clip(0.5f, 0, 0.5f, 1), c = Clip(0, 0.5f, 0.5f, 1);
  // 33 is one more than the first capacity of 32, so the last triangle forces the growth to 64.
  for (int k = 0; k < 33; k++) {
    a.values[4] = (float)k;
    ClipTriangleGuardBand(&a, record, &b, &c);
  }
  EXPECT_EQ(record->triangleCount, 33u);
  EXPECT_EQ(record->triangleCapacity, 64u);
  // The address is read only after the loop, because growing moves the list.
  const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
  for (int k = 0; k < 33; k++) EXPECT_EQ(t[3 * k].values[4], (float)k) << "copied over as it grew";

  // A record with no arena gets nothing, and each triangle tries again.
  record->arena = 0;
  // With the list cleared, the next triangle has to ask for storage, which arena 0 cannot give.
  record->triangles = 0, record->triangleCount = 0, record->triangleCapacity = 0;
  ClipTriangleGuardBand(&a, record, &b, &c);
  EXPECT_EQ(record->triangleCount, 0u);
  record->arena = 1;
  // The failure before leaves nothing behind: the same record gets a first list of 32 as soon as
  // it has an arena.
  ClipTriangleGuardBand(&a, record, &b, &c);
  EXPECT_EQ(record->triangleCount, 1u);
  EXPECT_EQ(record->triangleCapacity, 32u);
}

TEST_F(AssemblyTest, GpuPlacementPacksTheVerticesAndTheRebuildClipsThem) {
  record->state.activeStages = 2;
  record->state.stages[1].linear = 1;
  record->state.stages[1].width = 256, record->state.stages[1].height = 64;
  // Sixteen attributes are two colours and two texture coordinate sets of four values each.
  record->attributeCount = 16;
  std::vector<ScreenVertex> vertices = Numbered(4);
  float* v = vertices[1].values;
  // 1.5 and -1 lie outside 0 to 1 on purpose, to show the clamping to 255 and 0 in the packed
  // bytes.
  const float colours[8] = {1.5f, 0.5f, 0.002f, -1, 0.25f, 1, 0, 0.75f};
  memcpy(v + 4, colours, sizeof colours);
  // Set 1 belongs to the linear texture and is given in texels: 128 / 256 = 0.5 and 16 / 64 = 0.25
  // are what the placed form should hold. The fourth value of each set stays 0 here.
  v[12] = 0.25f, v[13] = 0.5f, v[14] = 3, v[16] = 128, v[17] = 16, v[18] = 7;
  record->primitive = 8, record->primitiveCount = 4, record->vertexCount = 4;
  gVertexPlacement.gpu = 1;
  AssemblePrimitive(record, vertices.data());
  // 48 bytes are 16 for the position, 8 for two packed colours and 24 for two sets of three
  // floats.
  ASSERT_EQ(record->placedStride, 48u);
  ASSERT_EQ(record->placedStages, 2u);
  // Skips vertex 0, so that what follows reads vertex 1, the one filled in above.
  const uint8_t* placed = AtAddress<uint8_t>(record->placedVertices) + 48;
  float floats[10];
  uint32_t packed[2];
  memcpy(floats, placed, 16);
  memcpy(packed, placed + 16, 8);
  memcpy(floats + 4, placed + 24, 24);
  EXPECT_EQ(memcmp(floats, v, 16), 0);
  // Bytes by (clamped) x 255 + 0.5: 0.5 gives 128, 0.002 gives 1; fog in the specular's alpha.
  EXPECT_EQ(packed[0], 0x00FF8001u);
  EXPECT_EQ(packed[1], 0xBF40FF00u);
  const float sets[6] = {0.25f, 0.5f, 3, 0.5f, 0.25f, 7};
  for (int k = 0; k < 6; k++) EXPECT_EQ(floats[4 + k], sets[k]) << "the linear texture's in texels" << k;

  // The rebuild: screen triangles from the placed form, the linear scale undone.
  gVertexPlacement.rebuild = 1;
  // The rebuild flag is added to GPU placement, so this call leaves both the 6 indices and the 2
  // screen triangles.
  AssemblePrimitive(record, vertices.data());
  EXPECT_EQ(record->indexCount, 6u);
  ASSERT_EQ(record->triangleCount, 2u);
  const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
  EXPECT_FLOAT_EQ(t[1].values[4], 1);
  // 128 / 255 instead of the 0.5 put in shows that the colour was read back from the packed byte
  // and not from the source vertex.
  EXPECT_FLOAT_EQ(t[1].values[5], 128 / 255.0f);
  EXPECT_FLOAT_EQ(t[1].values[11], 191 / 255.0f);
  // The placed 0.5 is multiplied by the width of 256 again.
  EXPECT_FLOAT_EQ(t[1].values[16], 128);
  EXPECT_FLOAT_EQ(t[1].values[19], 1);
  EXPECT_FLOAT_EQ(t[1].values[15], 1) << "q is 1";

  // 65536 vertices and more take 32-bit indices.
  gVertexPlacement.rebuild = 0;
  std::vector<ScreenVertex> many = Numbered(70000);
  record->primitive = 6, record->primitiveCount = 70000, record->vertexCount = 70000;
  AssemblePrimitive(record, many.data());
  EXPECT_EQ(record->placedIndexWidth, 1u);
  EXPECT_EQ(record->indexCount, 3u * 69998);
  const uint32_t* wide = AtAddress<uint32_t>(record->placedIndices);
  // Strip triangle 69997 is odd, so it is stored as 69998, 69997, 69999. None of these fits in 16
  // bits, so a narrow index would wrap.
  EXPECT_EQ(wide[3 * 69997 + 2], 69999u);
  EXPECT_EQ(wide[3 * 69997], 69998u) << "the odd one's swap";
  // With 65535 vertices the highest index is 65534, and the indices are 16 bits wide again.
  record->vertexCount = 65535, record->primitiveCount = 65535;
  AssemblePrimitive(record, many.data());
  EXPECT_EQ(record->placedIndexWidth, 0u);
}

TEST_F(AssemblyTest, ADrawIsFetchedTransformedAndClippedThroughItsRecord) {
  // Three positions and colours in one stream, a composite that halves x and moves by 0.25.
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };
  auto* stream = (Vertex*)PageAlloc(3 * sizeof(Vertex));
  // The colour is read with alpha in the top byte, then red, green and blue: 0x80FF0000 is red
  // with an alpha of 128 / 255.
  stream[0] = {0, 0, 0.5f, 0xFF0000FFu}, stream[1] = {1, 0, 0.5f, 0x80FF0000u}, stream[2] = {0, 1, 0.5f, 0};
  record->layout.inputCount = 2;
  // The last two numbers of each input match the struct: 12 bytes at offset 0 for the position and
  // 4 bytes at offset 12 for the colour. A change to Vertex has to be carried over here and to the
  // stride of 16.
  record->layout.inputs[0] = {0, 0, 0x32, 12, 0};
  record->layout.inputs[1] = {0, 3, 0x40, 4, 12};
  record->streamData[0] = AddressOf(stream), record->streamStride[0] = 16, record->streamBytes[0] = 48;
  record->vertexCount = 3, record->primitive = 5, record->primitiveCount = 3;
  // Steps of 5 hit the diagonal of the 4 x 4 matrix, giving the identity. Element 12 then moves x,
  // so the translation sits in the last group of four.
  for (int k = 0; k < 16; k += 5) record->composite[k] = 1;
  record->composite[0] = 0.5f, record->composite[12] = 0.25f;
  auto* context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
  // The record is handed over as a worker would hold it, already claimed; finishing the draw is
  // expected to turn the claim into done.
  record->claim.store(kDrawClaimed);
  ProcessDrawVertices(context, record);
  EXPECT_EQ(record->claim.load(), (uint32_t)kDrawDone);
  ASSERT_EQ(record->triangleCount, 1u);
  const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
  // Vertex 1 has x = 1 * 0.5 + 0.25 = 0.75, which lands at (0.75 + 1) * 320 = 560. Vertex 0 at
  // 0.25 lands at 400, and vertex 2 with y = 1 lands on the top line, 0.
  const float expected[3][7] = {{400, 240, 0.5f, 1, 0, 0, 1}, {560, 240, 0.5f, 1, 1, 0, 0}, {400, 0, 0.5f, 1, 0, 0, 0}};
  for (int v = 0; v < 3; v++)
    for (int k = 0; k < 7; k++) EXPECT_FLOAT_EQ(t[v].values[k], expected[v][k]) << v << " " << k;
  EXPECT_FLOAT_EQ(t[1].values[7], 128 / 255.0f);

  // The context had no output buffer when it was passed in; the processing made one of the
  // capacity recorded there. It has to be freed before the context, which holds its address and
  // size.
  PageFree(context->output, context->outputCapacity * sizeof(ScreenVertex));
  PageFree(context, sizeof(VertexWorkerContext));
  PageFree(stream, 3 * sizeof(Vertex));
}

}  // namespace
