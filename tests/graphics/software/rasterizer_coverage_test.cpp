// Coverage: meshes of triangles that share their edges and tile the whole target (jittered grids,
// fans, slivers, sub-pixel cells, either winding) must touch every pixel exactly once, whatever the
// target's size and however many bands draw it. Each triangle adds one to the pixel's blue byte.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/software/raster_span.h"
#include "graphics/software/rasterizer.h"
#include "raster_fixture.h"

namespace {

struct Point {
  float x, y;
};
using Mesh = std::vector<Point>;  // three points per triangle

void AddTriangle(Mesh* mesh, Point a, Point b, Point c, std::mt19937* random) {
  // Either winding: the rasterizer draws both faces with no cull mode.
  if ((*random)() & 1) std::swap(b, c);
  mesh->insert(mesh->end(), {a, b, c});
}

// Cells of about the given size; interior vertices move by up to the jitter (a share of a cell),
// snapped to the given grid (0: not snapped) so that exact ties on sample points occur.
Mesh Grid(float w, float h, float cell, float jitter, float snap, std::mt19937* random) {
  uint32_t columns = (uint32_t)(w / cell) + 1, rows = (uint32_t)(h / cell) + 1;
  std::uniform_real_distribution<float> move(-jitter, jitter);
  std::vector<Point> points((columns + 1) * (rows + 1));
  for (uint32_t j = 0; j <= rows; j++) {
    for (uint32_t i = 0; i <= columns; i++) {
      float x = w * i / columns, y = h * j / rows;
      if (i > 0 && i < columns) x += move(*random) * w / columns;
      if (j > 0 && j < rows) y += move(*random) * h / rows;
      if (snap > 0 && i > 0 && i < columns) x = std::round(x / snap) * snap;
      if (snap > 0 && j > 0 && j < rows) y = std::round(y / snap) * snap;
      points[j * (columns + 1) + i] = {x, y};
    }
  }
  Mesh mesh;
  for (uint32_t j = 0; j < rows; j++) {
    for (uint32_t i = 0; i < columns; i++) {
      Point a = points[j * (columns + 1) + i], b = points[j * (columns + 1) + i + 1];
      Point c = points[(j + 1) * (columns + 1) + i], d = points[(j + 1) * (columns + 1) + i + 1];
      if ((*random)() & 1) {
        AddTriangle(&mesh, a, b, d, random);
        AddTriangle(&mesh, a, d, c, random);
      } else {
        AddTriangle(&mesh, a, b, c, random);
        AddTriangle(&mesh, b, d, c, random);
      }
    }
  }
  return mesh;
}

// A fan from one centre to points around the border, in order round it. A centre at a corner with
// many border points gives long slivers.
Mesh Fan(float w, float h, Point centre, uint32_t borderPoints, std::mt19937* random) {
  std::uniform_real_distribution<float> along(0.0f, 1.0f);
  std::vector<float> t = {0.0f, 0.25f, 0.5f, 0.75f};  // the corners, perimeter from 0 to 1
  for (uint32_t i = 0; i < borderPoints; i++) t.push_back(along(*random));
  std::sort(t.begin(), t.end());
  auto at = [&](float s) -> Point {
    s *= 4;
    if (s < 1) return {w * s, 0};
    if (s < 2) return {w, h * (s - 1)};
    if (s < 3) return {w * (3 - s), h};
    return {0, h * (4 - s)};
  };
  Mesh mesh;
  for (size_t i = 0; i < t.size(); i++) {
    Point a = at(t[i]), b = at(i + 1 < t.size() ? t[i + 1] : 1.0f);
    // A border segment through the centre would make a zero-area triangle: it covers nothing anyway.
    AddTriangle(&mesh, centre, a, b, random);
  }
  return mesh;
}

// A jittered grid over nearly the whole range of positions drawn (±2^20 pixels) with the target in
// its middle: edges from vertices hundreds of thousands of pixels away, whose functions and row
// crossings run past 32 bits and past a double's exact integers.
Mesh FarGrid(float w, float h, float cell, std::mt19937* random) {
  const float reach = 1000000.0f;
  Mesh mesh = Grid(2 * reach, 2 * reach, cell, 0.3f, 0.0f, random);
  for (Point& p : mesh) p = {p.x - reach + w / 2, p.y - reach + h / 2};
  return mesh;
}

// Two triangles across the whole range whose top edge climbs 1/256 pixel in two million: the rows'
// crossings of it lie billions of pixels away, quotients past 32 bits.
Mesh FarFlatQuad(float w, float h, std::mt19937* random) {
  const float reach = 1000000.0f;
  Point a = {-reach, -100.0f}, b = {reach, -100.0f + 1.0f / 256}, c = {-reach, h + 100}, d = {reach, h + 100};
  Mesh mesh;
  AddTriangle(&mesh, a, b, d, random);
  AddTriangle(&mesh, a, d, c, random);
  return mesh;
}

void Draw(const Mesh& mesh, const DrawState& state, uint32_t band, uint32_t bands) {
  for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
    ScreenVertex a = Vertex(mesh[i].x, mesh[i].y, 0.5f, 1.0f, {0, 0, 1.0f / 255, 0});
    ScreenVertex b = Vertex(mesh[i + 1].x, mesh[i + 1].y, 0.5f, 1.0f, {0, 0, 1.0f / 255, 0});
    ScreenVertex c = Vertex(mesh[i + 2].x, mesh[i + 2].y, 0.5f, 1.0f, {0, 0, 1.0f / 255, 0});
    DrawTriangleSqueezed(&a, &state, &b, &c, 8, band, bands);
  }
}

DrawState CountingState(const RasterTarget& target) {
  DrawState state = target.State();
  state.blending = 1;
  state.sourceBlend = 1;
  state.destinationBlend = 1;
  state.blendEquation = 0x8006;
  return state;
}

// Returns the first pixel whose count is not the expected one, or -1.
int64_t FirstWrongPixel(const RasterTarget& target, uint32_t expected, uint32_t band, uint32_t bands) {
  for (uint32_t y = 0; y < target.height; y++) {
    uint32_t want = bands < 2 || band >= bands || (y >> 4) % bands == band ? expected : 0;
    for (uint32_t x = 0; x < target.width; x++) {
      if ((target.Pixel32(x, y) & 0xFF) != want) return (int64_t)y * target.width + x;
    }
  }
  return -1;
}

struct Size {
  uint32_t width, height;
};

TEST(RasterizerCoverage, SharedEdgeMeshesCoverEveryPixelOnceInEveryBandSplit) {
  const Size sizes[] = {{1, 1}, {7, 5}, {64, 48}, {333, 17}, {640, 480}, {1920, 1080}};
  const uint32_t bandCounts[] = {1, 3, 8};
  std::mt19937 random(21);
  for (const Size& size : sizes) {
    float w = (float)size.width, h = (float)size.height;
    struct Named {
      const char* name;
      Mesh mesh;
    };
    float cell = std::max(w, h) / 24 + 0.5f;
    std::vector<Named> meshes;
    meshes.push_back({"aligned grid", Grid(w, h, std::max(1.0f, std::round(cell)), 0.0f, 1.0f, &random)});
    meshes.push_back({"jittered grid", Grid(w, h, cell, 0.2f, 0.0f, &random)});
    meshes.push_back({"grid on 1/256", Grid(w, h, cell, 0.2f, 1.0f / 256, &random)});
    meshes.push_back({"grid on 1/2", Grid(w, h, cell, 0.2f, 0.5f, &random)});
    meshes.push_back({"sub-pixel grid", Grid(std::min(w, 40.0f), std::min(h, 30.0f), 0.37f, 0.2f, 0.0f, &random)});
    meshes.push_back({"fan", Fan(w, h, {w * 0.37f, h * 0.61f}, 40, &random)});
    meshes.push_back({"slivers", Fan(w, h, {0, 0}, 300, &random)});
    meshes.push_back({"far grid", FarGrid(w, h, 90000.0f, &random)});
    meshes.push_back({"far fine grid", FarGrid(w, h, 15000.0f, &random)});
    meshes.push_back({"far coarse grid", FarGrid(w, h, 700000.0f, &random)});
    meshes.push_back({"far flat quad", FarFlatQuad(w, h, &random)});
    // The largest target takes the meshes with most ties and slivers only, to bound the run.
    if (size.width > 1000) meshes.erase(meshes.begin(), meshes.begin() + 2);
    for (const Named& named : meshes) {
      // The sub-pixel grid covers only its own corner of the target.
      RasterTarget target(size.width, size.height);
      bool corner = named.name[0] == 's' && named.name[1] == 'u';
      for (uint32_t bands : bandCounts) {
        target.Fill32(0);
        for (uint32_t band = 0; band < bands; band++) Draw(named.mesh, CountingState(target), band, bands);
        if (corner) {
          for (uint32_t y = 0; y < std::min(size.height, 30u); y++)
            for (uint32_t x = 0; x < std::min(size.width, 40u); x++)
              ASSERT_EQ(target.Pixel32(x, y) & 0xFF, 1u) << named.name << " " << size.width << "x" << size.height
                                                         << " bands " << bands << " at " << x << "," << y;
          continue;
        }
        int64_t wrong = FirstWrongPixel(target, 1, bands, bands);
        ASSERT_EQ(wrong, -1) << named.name << " " << size.width << "x" << size.height << " bands " << bands << " at "
                             << wrong % size.width << "," << wrong / size.width;
        // One band alone touches its own rows only.
        if (bands > 1) {
          target.Fill32(0);
          Draw(named.mesh, CountingState(target), 1, bands);
          wrong = FirstWrongPixel(target, 1, 1, bands);
          ASSERT_EQ(wrong, -1) << named.name << " band 1 of " << bands << " at " << wrong % size.width << ","
                               << wrong / size.width;
        }
      }
    }
  }
}

// The row walk's floor division against exact arithmetic: 128-bit where the compiler has it, else
// the 64-bit division (whose floor is then corrected by hand here, not by the routine under test).
TEST(RasterizerCoverage, FloorDivisionIsExactOverTheWholeRange) {
  auto check = [](int64_t n, int64_t d) {
    int64_t remainder = -1;
    int64_t q = FloorDivide(n, d, &remainder);
#ifdef __SIZEOF_INT128__
    __int128 wide = (__int128)n / d;
    if ((__int128)n % d != 0 && n < 0) wide--;
    int64_t expected = (int64_t)wide;
#else
    int64_t expected = n / d - (n % d != 0 && n < 0 ? 1 : 0);
#endif
    ASSERT_EQ(q, expected) << n << " / " << d;
    ASSERT_EQ(remainder, n - expected * d) << n << " / " << d;
    ASSERT_TRUE(remainder >= 0 && remainder < d) << n << " / " << d;
  };
  const int64_t limit = (int64_t)1 << 52, big = (int64_t)1 << 62;
  const int64_t divisors[] = {1,
                              2,
                              3,
                              255,
                              256,
                              65536,
                              0x7FFFFFFF,
                              (int64_t)1 << 31,
                              (int64_t)1 << 37,
                              limit - 1,
                              limit,
                              limit + 1,
                              (int64_t)1 << 60};
  for (int64_t d : divisors) {
    // Around 0, the exactness limit and the range's ends.
    for (int64_t n :
         {(int64_t)0, (int64_t)1, (int64_t)-1, d - 1, d, d + 1, limit - 1, limit, limit + 1, big, big + 12345}) {
      check(n, d);
      check(-n, d);
    }
    // Quotients either side of what 32 bits hold, with every kind of remainder.
    for (int64_t quotient : {(int64_t)0x7FFFFF00, (int64_t)0x7FFFFFFF, (int64_t)1 << 31, ((int64_t)1 << 31) + 1}) {
      if (quotient > big / d) continue;
      for (int64_t r : {(int64_t)0, (int64_t)1, d - 1}) {
        check(quotient * d + r, d);
        check(-quotient * d - r, d);
      }
    }
  }
  std::mt19937_64 random(52);
  for (int i = 0; i < 1000000; i++) {
    int64_t magnitude = (int64_t)(random() >> (2 + random() % 62));  // below 2^62, as edge values are
    int64_t n = (random() & 1) != 0 ? -magnitude : magnitude;
    int64_t d = (int64_t)(random() >> (2 + random() % 62));
    if (d <= 0) d = 1;
    check(n, d);
  }
}

}  // namespace
