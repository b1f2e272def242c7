// The test title's meshes in the host under Wine, read back from the --dump frames: every triangle
// type in order and indexed, the 70,000-vertex strip and the HUD quads fill exactly their areas
// (the left-over vertices and the points and lines leave the background), the lit quads take the
// colours of the lighting formula and the fogged ones those of linear fog, both worked out here in
// double precision; the points and lines say so in the log five times only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "address_map.h"
#include "mesh_scenes.h"
#include "title_run.h"

namespace {

struct Region {
  MeshBox box;
  double rgb[3];  // 0 to 255
};

void Channels(uint32_t argb, double* rgb) {
  for (int c = 0; c < 3; c++) rgb[c] = (double)((argb >> (16 - 8 * c)) & 0xFF);
}

Region Flat(const MeshBox& box, uint32_t argb) {
  Region region{box, {}};
  Channels(argb, region.rgb);
  return region;
}

// The fixed-function colour of a quad lit by the one directional light: emissive, the ambient
// colour and the light's ambient on the material's ambient, and N.L on the diffuse, each clamped.
Region Lit(uint32_t q) {
  Region region{kMeshLitBoxes[q], {}};
  double ambient[3];
  Channels(KW_MESH_AMBIENT, ambient);
  const float* n = kMeshLitNormals[q];
  double length = std::sqrt((double)n[0] * n[0] + (double)n[1] * n[1] + (double)n[2] * n[2]);
  const float* d = kMeshLightDirection;
  double dot = -((double)n[0] * d[0] + (double)n[1] * d[1] + (double)n[2] * d[2]) / length;
  for (int c = 0; c < 3; c++) {
    double value = kMeshMaterialEmissive[c] + ambient[c] / 255.0 * kMeshMaterialAmbient[c] +
                   (double)kMeshLightAmbient[c] * kMeshMaterialAmbient[c] +
                   std::max(dot, 0.0) * kMeshLightDiffuse[c] * kMeshMaterialDiffuse[c];
    region.rgb[c] = std::min(std::max(value, 0.0), 1.0) * 255.0;
  }
  return region;
}

// Linear fog on the quad's depth (identity matrices), stretched by the host's default draw
// distance of 1.5 as the host's fog setting does.
Region Fogged(uint32_t q) {
  const double stretch = 1.5;
  double start = KW_MESH_FOG_START * stretch, end = KW_MESH_FOG_END * stretch;
  double f = std::min(std::max((end - kMeshFogDepths[q]) / (end - start), 0.0), 1.0);
  Region region{kMeshFogBoxes[q], {}};
  double colour[3], fog[3];
  Channels(KW_MESH_FOG_QUAD_COLOUR, colour);
  Channels(KW_MESH_FOG_COLOUR, fog);
  for (int c = 0; c < 3; c++) region.rgb[c] = colour[c] * f + fog[c] * (1.0 - f);
  return region;
}

// In drawing order: a later region covers an earlier one.
std::vector<Region> Scene() {
  std::vector<Region> regions;
  for (uint32_t row = 0; row < 2; row++) {
    for (uint32_t t = 0; t < KW_MESH_TYPES; t++) {
      MeshBox box{KW_MESH_CELL_LEFT(t),
                  KW_MESH_CELL_TOP(row),
                  KW_MESH_CELL_LEFT(t) + KW_MESH_CELL_SIZE,
                  KW_MESH_CELL_TOP(row) + KW_MESH_CELL_SIZE};
      regions.push_back(Flat(box, kMeshCellColours[row][t]));
    }
  }
  for (const MeshHudQuad& quad : kMeshHudQuads) regions.push_back(Flat(quad.box, quad.colour));
  regions.push_back(Flat(kMeshStripBand, KW_MESH_STRIP_COLOUR));
  for (uint32_t q = 0; q < KW_MESH_LIT_QUADS; q++) regions.push_back(Lit(q));
  for (uint32_t q = 0; q < KW_MESH_FOG_QUADS; q++) regions.push_back(Fogged(q));
  return regions;
}

bool Inside(const MeshBox& box, double x, double y, double margin) {
  return x >= box.x1 + margin && x <= box.x2 - margin && y >= box.y1 + margin && y <= box.y2 - margin;
}

size_t CountLines(const std::string& log, const std::string& pattern, std::vector<std::string>* firsts = nullptr) {
  std::regex expression(pattern);
  std::stringstream stream(log);
  std::string line;
  size_t count = 0;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch match;
    if (!std::regex_search(line, match, expression)) continue;
    count++;
    if (firsts != nullptr && match.size() > 1) firsts->push_back(match[1]);
  }
  return count;
}

std::string DumpName(uint32_t frame) {
  char name[32];
  snprintf(name, sizeof name, "frame_%05u.bgra", frame);
  return name;
}

struct Difference {
  size_t wrong = 0, checked = 0;
  std::string first;
};

// Each pixel sampled at its corner: a pixel a step or more inside a region has its colour within
// 2 steps, one a step or more outside them all the background; edges themselves are left alone.
Difference Compare(const std::string& bytes, const std::vector<Region>& regions) {
  Difference result;
  Region background = Flat({0, 0, 0, 0}, KW_MESH_BACKGROUND);
  for (int y = 0; y < KW_MESH_HEIGHT; y++) {
    for (int x = 0; x < KW_MESH_WIDTH; x++) {
      const Region* expected = &background;
      bool nearEdge = false;
      for (const Region& region : regions) {
        if (Inside(region.box, x, y, 1.0)) {
          expected = &region;
          nearEdge = false;
        } else if (Inside(region.box, x, y, -1.0)) {
          nearEdge = true;
        }
      }
      if (nearEdge) continue;
      const uint8_t* pixel = (const uint8_t*)bytes.data() + 4 * (y * KW_MESH_WIDTH + x);
      double got[3] = {(double)pixel[2], (double)pixel[1], (double)pixel[0]};
      result.checked++;
      bool bad = false;
      for (int c = 0; c < 3; c++) bad |= std::fabs(got[c] - expected->rgb[c]) > 2.0;
      if (!bad) continue;
      if (result.wrong++ == 0) {
        char text[160];
        snprintf(text,
                 sizeof text,
                 "(%d, %d): got %g %g %g, expected %.1f %.1f %.1f",
                 x,
                 y,
                 got[0],
                 got[1],
                 got[2],
                 expected->rgb[0],
                 expected->rgb[1],
                 expected->rgb[2]);
        result.first = text;
      }
    }
  }
  return result;
}

TEST(MeshTitle, EveryTypeTheLongStripHudLitAndFoggedQuadsFillTheirAreasWithTheirColours) {
  struct Case {
    const char* threads;
  };
  const Case cases[] = {{"1"}, {"4"}};
  std::vector<Region> scene = Scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    TitleRunSetup setup;
    setup.xbe = "kerbwick-title-meshes.xbe";
    setup.arguments = std::string("--dump 1 --render-threads ") + c.threads;
    TitleRun run = RunTitle(std::string("meshes-") + c.threads, setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] meshes: device 1 \(1\)$)"), 1u) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] meshes: vertex buffers 1 1$)"), 1u) << run.log;
    EXPECT_EQ(CountLines(run.log, R"(INFO \[game\] meshes: 3 frames, calls good 1$)"), 1u) << run.log;
    for (uint32_t frame = 0; frame < KW_MESH_FRAMES; frame++) {
      SCOPED_TRACE(frame);
      std::string bytes = ReadWholeFile(run.folder + "\\" + DumpName(frame));
      ASSERT_EQ(bytes.size(), (size_t)KW_MESH_WIDTH * KW_MESH_HEIGHT * 4);
      Difference difference = Compare(bytes, scene);
      EXPECT_GT(difference.checked, (size_t)KW_MESH_WIDTH * KW_MESH_HEIGHT * 9 / 10);
      EXPECT_EQ(difference.wrong, 0u) << difference.first;
    }
  }
}

TEST(MeshTitle, PointsAndLinesAreLoggedForTheFirstFiveDrawsOnly) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-meshes.xbe";
  TitleRun run = RunTitle("meshes-lines", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
  // Eight draws of types 1, 2, 3, 4, 1, 2, 3, 4, taken by the workers in any order: five lines, each
  // type at most twice.
  std::vector<std::string> types;
  EXPECT_EQ(CountLines(run.log, R"(render: primitive type (\d+) \(points/lines\) not drawn yet$)", &types), 5u)
      << run.log;
  for (const char* type : {"1", "2", "3", "4"}) EXPECT_LE(std::count(types.begin(), types.end(), type), 2) << type;
  for (const std::string& type : types) EXPECT_TRUE(type >= "1" && type <= "4") << type;
}

}  // namespace
