// The software renderer beside Wine's Direct3D 9 in the same run: the same pre-transformed
// triangles (screen position, 1/w and a diffuse colour each) drawn by Direct3D 9 into its target and
// by the command executor from a command list into ours, with the states mapped in one table. The
// coverage must be the same but for ties on an edge through a sample point, the colours within 2
// steps of 8 bits.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "d3d9_reference.h"
#include "graphics/frame_recording.h"
#include "graphics/software/command_executor.h"
#include "picture_comparison.h"
#include "raster_fixture.h"
#include "xbox_d3d9_states.h"
// After the host's headers: windows.h's DrawState macro would rename the record's type.
#include <d3d9.h>
#undef DrawState

namespace {

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE.
struct TransformedVertex {
  float x, y, z, rhw;
  uint32_t diffuse;  // ARGB
};
// The vertices go to Direct3D 9 as raw bytes with this size as the stride, so four floats and one
// 32-bit colour must follow each other in this order without padding: 4 * 4 + 4 = 20.
static_assert(sizeof(TransformedVertex) == 20);

// One set of states and the triangles drawn under it. The scenes fill it by position, so a field
// added or moved here shifts the meaning of each initialiser list below.
struct Pass {
  uint32_t blending, source, destination, operation;  // Xbox numbers
  uint32_t depthTest, depthWrite, depthFunction;
  uint32_t alphaTest, alphaFunction, alphaReference;  // the reference as a byte
  std::vector<TransformedVertex> triangles;           // three a triangle
};

struct Scene {
  const char* name;
  uint32_t width, height, background;
  std::vector<Pass> passes;
};

// Blending, the depth test, depth writes and the alpha test are all off, so a later triangle
// simply replaces what lies under it.
Pass Opaque(std::vector<TransformedVertex> triangles) {
  return {0, 1, 0, 0x8006, 0, 0, 0x207, 0, 0x207, 0, std::move(triangles)};
}

// A grid of cells, each split into two triangles, its inner points moved by up to a third of a
// cell on a grid of 1/8 pixel, with a colour that changes from point to point.
std::vector<TransformedVertex> Grid(uint32_t columns, uint32_t rows, float width, float height, float rhw,
                                    uint32_t seed) {
  // Corners are worked out once and then copied into the triangles, so neighbours share them bit
  // for bit. A 5 by 4 grid has 6 * 5 = 30 points and gives 40 triangles.
  std::vector<TransformedVertex> points((columns + 1) * (rows + 1));
  for (uint32_t j = 0; j <= rows; j++) {
    for (uint32_t i = 0; i <= columns; i++) {
      // The unsigned arithmetic wraps, so the same seed gives the same grid in every run. The
      // sequence runs on from point to point.
      seed = seed * 1664525u + 1013904223u;
      // Points on the border stay put, so the grid fills the whole area. For the others % 7 - 3
      // gives -3 to 3, hence at most 3 / 8 / 1.5 = a quarter of a cell: 3.2 pixels when 64 pixels
      // hold 5 columns. Two neighbours therefore cannot swap places.
      float dx = (i > 0 && i < columns) ? (float)((int32_t)(seed >> 8) % 7 - 3) / 8 * width / columns / 1.5f : 0;
      float dy = (j > 0 && j < rows) ? (float)((int32_t)(seed >> 16) % 7 - 3) / 8 * height / rows / 1.5f : 0;
      float x = roundf((width * i / columns + dx) * 8) / 8, y = roundf((height * j / rows + dy) * 8) / 8;
      uint32_t colour = 0xFF000000 | (seed & 0xFFFFFF);
      points[j * (columns + 1) + i] = {x, y, 0.5f, rhw, colour};
    }
  }
  std::vector<TransformedVertex> triangles;
  for (uint32_t j = 0; j < rows; j++) {
    for (uint32_t i = 0; i < columns; i++) {
      const TransformedVertex& a = points[j * (columns + 1) + i];
      const TransformedVertex& b = points[j * (columns + 1) + i + 1];
      const TransformedVertex& c = points[(j + 1) * (columns + 1) + i];
      const TransformedVertex& d = points[(j + 1) * (columns + 1) + i + 1];
      // Both triangles use the diagonal from a to d and both run clockwise on the screen.
      triangles.insert(triangles.end(), {a, b, d, a, d, c});
    }
  }
  return triangles;
}

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  scenes.push_back(
      {"a grid of gouraud triangles sharing their edges", 64, 48, 0xFF000000, {Opaque(Grid(5, 4, 64, 48, 1, 7))}});
  scenes.push_back({"the same grid in perspective: 1/w changes from point to point", 64, 48, 0xFF000000, {}});
  {
    std::vector<TransformedVertex> grid = Grid(4, 3, 64, 48, 1, 11);
    // As 1/w depends on the position alone, the copies of a shared corner keep equal values. It
    // runs from 0.25 at (0, 0) to 0.25 + 1 + 0.5 = 1.75 at (64, 48), so it stays above 0.
    for (size_t i = 0; i < grid.size(); i++) grid[i].rhw = 0.25f + grid[i].x / 64 + grid[i].y / 96;
    scenes.back().passes.push_back(Opaque(grid));
  }
  std::vector<TransformedVertex> cover = {
      {2.5f, 1.25f, 0.3f, 1, 0xFF20C040}, {61.75f, 6, 0.3f, 1, 0xFFC02040}, {8, 46.5f, 0.3f, 1, 0xFF4020C0}};
  std::vector<TransformedVertex> over = {
      {60, 44, 0.6f, 1, 0x80FF8000}, {4, 30.5f, 0.6f, 1, 0x40FFFFFF}, {40.25f, 0.75f, 0.6f, 1, 0xC00080FF}};
  // The opaque triangle comes first, so the second one blends over both it and the bare
  // background.
  scenes.push_back({"source alpha over the destination",
                    64,
                    48,
                    0xFF204080,
                    {Opaque(cover), {1, 0x302, 0x303, 0x8006, 0, 0, 0x207, 0, 0x207, 0, over}}});
  // At the first corner red would be 0x80 + 0xFF = 0x17F, which must stop at 0xFF.
  scenes.push_back({"adding saturates at 1", 64, 48, 0xFF808080, {{1, 1, 1, 0x8006, 0, 0, 0x207, 0, 0x207, 0, over}}});
  // At the first corner red would be 0x40 - 0xFF, which must stop at 0.
  scenes.push_back({"the destination less the source goes no lower than 0",
                    64,
                    48,
                    0xFF406080,
                    {{1, 1, 1, 0x800B, 0, 0, 0x207, 0, 0x207, 0, over}}});
  scenes.push_back(
      {"the source less the destination, and the larger of both",
       64,
       48,
       0xFF406080,
       {{1, 1, 1, 0x800A, 0, 0, 0x207, 0, 0x207, 0, cover}, {1, 1, 1, 0x8008, 0, 0, 0x207, 0, 0x207, 0, over}}});
  // Neither triangle is nearer everywhere. At (16, 24) this one has depth 0.7 and the other about
  // 0.636, so the second wins; at (48, 24) it is 0.3 against about 0.386, so the first stays. They
  // also wind in opposite directions, so culling on either side would lose one of them.
  std::vector<TransformedVertex> farther = {
      {0, 0, 0.9f, 1, 0xFFFF0000}, {64, 0, 0.1f, 1, 0xFFFF0000}, {32, 48, 0.5f, 1, 0xFFFF0000}};
  std::vector<TransformedVertex> nearer = {
      {0, 48, 0.8f, 1, 0xFF00FF00}, {64, 48, 0.3f, 1, 0xFF00FF00}, {32, 0, 0.4713f, 1, 0xFF00FF00}};
  scenes.push_back(
      {"depth: the nearer of two crossing triangles (no sample point where both are as near)",
       64,
       48,
       0xFF000000,
       {{0, 1, 0, 0x8006, 1, 1, 0x201, 0, 0x207, 0, farther}, {0, 1, 0, 0x8006, 1, 1, 0x201, 0, 0x207, 0, nearer}}});
  // Alpha rises from 0 at the top left corner to full along the opposite edge, so the test cuts
  // that corner off and leaves background there.
  std::vector<TransformedVertex> fade = {
      {0, 0, 0.5f, 1, 0x00FFFFFF}, {64, 0, 0.5f, 1, 0xFF40C0FF}, {0, 48, 0.5f, 1, 0xFFFF8020}};
  scenes.push_back(
      {"alpha test: greater than 0x80", 64, 48, 0xFF000000, {{0, 1, 0, 0x8006, 0, 0, 0x207, 1, 0x204, 0x80, fade}}});
  return scenes;
}

ReferenceScene ReferenceOf(const Scene& scene) {
  ReferenceScene reference;
  reference.width = scene.width;
  reference.height = scene.height;
  reference.clearColour = scene.background;
  // Scenes without a depth test get a depth buffer too; it starts at the far end, as DrawOurs
  // fills its own.
  reference.depthBuffer = 1;
  reference.clearDepth = 1.0f;
  for (const Pass& pass : scene.passes) {
    ReferenceDraw draw;
    draw.renderStates = {
        {0, D3DRS_LIGHTING, FALSE},
    };
    AppendPassStates(pass, &draw.renderStates);
    draw.renderStates.insert(draw.renderStates.end(),
                             {
                                 {0, D3DRS_FOGENABLE, FALSE},
                                 {0, D3DRS_SPECULARENABLE, FALSE},
                             });
    // Stage 0 passes on the interpolated diffuse colour and alpha, and stage 1 ends the chain, so
    // no texture takes part.
    draw.stageStates = {
        {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    };
    draw.primitive = D3DPT_TRIANGLELIST;
    draw.primitiveCount = (uint32_t)pass.triangles.size() / 3;
    draw.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    draw.stride = sizeof(TransformedVertex);
    draw.vertices = ReferenceVertexBytes(pass.triangles.data(), pass.triangles.size());
    reference.draws.push_back(draw);
  }
  return reference;
}

// Our command list: a CmdDrawState for each pass and a CmdTriangle for each triangle.
struct List {
  RecordedFrame frame = {};
  List() {
    frame.capacity = 1 << 20;
    frame.commands = (uint8_t*)PageAlloc(frame.capacity);
  }
  ~List() { PageFree(frame.commands, frame.capacity); }
  // Writes the header at the end of the list, moves the end past the whole entry and returns the
  // place for the payload, just behind the header. The caller fills it in.
  void* Append(uint32_t kind, uint32_t size) {
    RenderCommand* entry = (RenderCommand*)(frame.commands + frame.used);
    entry->kind = kind;
    entry->size = RenderCommandEntrySize(size);
    frame.used += entry->size;
    return entry + 1;
  }
};

float Channel(uint32_t argb, uint32_t shift) { return (float)((argb >> shift) & 0xFF) / 255.0f; }

void DrawOurs(const Scene& scene, RasterTarget* target, uint32_t bands) {
  target->Fill32(scene.background);
  target->FillDepth(16777215.0f);
  List list;
  for (const Pass& pass : scene.passes) {
    CmdDrawStatePayload* payload = (CmdDrawStatePayload*)list.Append(kCmdDrawState, sizeof(CmdDrawStatePayload));
    DrawState& state = payload->state;
    // This copy must come before the assignments below, which replace only what a pass sets; the
    // rest stays as the target gives it.
    state = target->State();
    state.blending = pass.blending;
    state.sourceBlend = pass.source;
    state.destinationBlend = pass.destination;
    state.blendEquation = pass.operation;
    state.depthTest = pass.depthTest;
    state.depthWrite = pass.depthWrite;
    state.depthFunction = pass.depthFunction;
    state.alphaTest = pass.alphaTest;
    state.alphaFunction = pass.alphaFunction;
    // Scaled as Channel scales alpha, so the two compare directly: 0x80 becomes 128 / 255, about
    // 0.502.
    state.alphaReference = (float)pass.alphaReference / 255.0f;
    // The eight values given to each vertex below: red, green, blue and alpha, taken out of ARGB
    // order, then 0, 0, 0, 1.
    payload->attributeCount = 8;
    for (size_t i = 0; i < pass.triangles.size(); i += 3) {
      CmdTrianglePayload* triangle = (CmdTrianglePayload*)list.Append(kCmdTriangle, sizeof(CmdTrianglePayload));
      for (size_t k = 0; k < 3; k++) {
        const TransformedVertex& v = pass.triangles[i + k];
        triangle->vertices[k] = Vertex(
            v.x,
            v.y,
            v.z,
            v.rhw,
            {Channel(v.diffuse, 16), Channel(v.diffuse, 8), Channel(v.diffuse, 0), Channel(v.diffuse, 24), 0, 0, 0, 1});
      }
    }
  }
  // Each band runs the whole list again, so the picture is complete only after the last one.
  for (uint32_t band = 0; band < bands; band++) ExecuteCommandList(&list.frame, band, bands);
}

// The sample point (x, y) lies on an edge of one of the scene's triangles: there Direct3D and we may
// each give the pixel to a different triangle of the two that share the edge.
bool OnAnEdge(const Scene& scene, double x, double y) {
  for (const Pass& pass : scene.passes) {
    for (size_t i = 0; i < pass.triangles.size(); i += 3) {
      for (size_t k = 0; k < 3; k++) {
        const TransformedVertex& a = pass.triangles[i + k];
        const TransformedVertex& b = pass.triangles[i + (k + 1) % 3];
        // Zero when the point is on the endless line through a and b; the range check then keeps
        // it between the two ends. For the edge from (32, 48) to (0, 0), the point (16, 24) gives
        // 768 - 768 = 0 and counts, while (17, 24) gives 768 - 720 = 48 and does not.
        double cross = ((double)b.x - a.x) * (y - a.y) - ((double)b.y - a.y) * (x - a.x);
        bool within = x >= fmin(a.x, b.x) && x <= fmax(a.x, b.x) && y >= fmin(a.y, b.y) && y <= fmax(a.y, b.y);
        if (fabs(cross) < 1e-6 && within) return true;
      }
    }
  }
  return false;
}

TEST(SoftwareBesideDirect3D9, TheSameTrianglesGiveTheSamePicture) {
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.name);
    ReferencePicture picture;
    std::string error;
    ASSERT_TRUE(DrawReferenceScene(ReferenceOf(scene), &picture, &error)) << error;
    // Compares only the number of pixels, before the loops read the reference by x and y.
    ASSERT_EQ(picture.width * picture.height, scene.width * scene.height);
    // The reference is drawn once a scene, ours twice on a fresh target: in one piece and in three
    // bands, which must meet without a seam.
    for (uint32_t bands : {1u, 3u}) {
      SCOPED_TRACE(bands);
      RasterTarget target(scene.width, scene.height);
      DrawOurs(scene, &target, bands);
      PictureComparison c;
      for (uint32_t y = 0; y < scene.height; y++) {
        for (uint32_t x = 0; x < scene.width; x++) {
          uint32_t ours = target.Pixel32(x, y), theirs = picture.At(x, y);
          c.drawn += ours != scene.background;
          TallyPixel(
              &c, x, y, ours, theirs, LargestChannelDifference(ours, theirs), 2, "ours %08x, Direct3D's %08x", [&] {
                return OnAnEdge(scene, x, y);
              });
        }
      }
      EXPECT_EQ(c.wrong, 0u) << "worst difference " << c.worst << ", first at " << c.first;
      // Limits how much the edge rule may excuse: 3072 / 50 = 61 pixels for a 64 by 48 scene.
      EXPECT_LE(c.ties, scene.width * scene.height / 50) << "ties on the edges";
      // Guards against two empty pictures agreeing. The alpha test scene keeps about three
      // quarters of a triangle that covers half the target, some 1152 pixels against the 768 asked
      // for.
      EXPECT_GT(c.drawn, scene.width * scene.height / 4) << "the scene draws something";
    }
  }
}

}  // namespace
