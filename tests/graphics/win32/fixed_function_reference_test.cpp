// The fixed-function stage beside Wine's Direct3D 9 fixed-function pipeline in the same run: every
// vertex of a case is drawn by Direct3D as a one-pixel point at a pixel of its own (a projection per
// vertex that only places it; lighting and fog happen in camera space, which the view's identity
// makes world space), and the same vertex bytes go through FetchVertexInputs and FixedFunctionVertex
// with the record that the same states give. Colours within 2 steps of 8 bits; where a pixel holds
// specular light, also what the power and log approximations allow at the case's power.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>

#include "child_process.h"
#include "d3d9_reference.h"
#include "graphics/vertex/fixed_function.h"
#include "graphics/vertex/vertex_fetch.h"
// After the host's headers: windows.h's DrawState macro would rename the record's type.
#include <d3d9.h>
#undef DrawState

namespace {

// D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR.
struct PointVertex {
  float position[3];
  float normal[3];
  uint32_t diffuse, specular;  // ARGB
};
static_assert(sizeof(PointVertex) == 32);
constexpr uint32_t kPointFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// The same vertex as the record's layout reads it.
const VertexInput kPointLayout[] = {
    {0, 0, 0x32, 12, 0},   // position
    {0, 2, 0x32, 12, 12},  // normal
    {0, 3, 0x40, 4, 24},   // diffuse
    {0, 4, 0x40, 4, 28},   // specular
};

constexpr uint32_t kSide = 16;  // a 16 x 16 target: 256 vertices a case

uint32_t Bits(float value) { return ReferenceFloat(value); }

// The record's states and the Direct3D 9 render states they stand for, in one place.
struct StateRow {
  D3DRENDERSTATETYPE state;
  uint32_t (*value)(const DrawRecord& record);
};
const StateRow kStateRows[] = {
    {D3DRS_LIGHTING, [](const DrawRecord& r) { return r.lightingOn; }},                    // 92
    {D3DRS_SPECULARENABLE, [](const DrawRecord& r) { return r.state.renderState93; }},     // 93
    {D3DRS_COLORVERTEX, [](const DrawRecord& r) { return r.colourVertex; }},               // 95
    {D3DRS_SPECULARMATERIALSOURCE, [](const DrawRecord& r) { return r.specularSource; }},  // 100
    {D3DRS_DIFFUSEMATERIALSOURCE, [](const DrawRecord& r) { return r.diffuseSource; }},    // 101
    {D3DRS_AMBIENTMATERIALSOURCE, [](const DrawRecord& r) { return r.ambientSource; }},    // 102
    {D3DRS_EMISSIVEMATERIALSOURCE, [](const DrawRecord& r) { return r.emissiveSource; }},  // 103
    {D3DRS_AMBIENT, [](const DrawRecord& r) { return r.ambientColour; }},                  // 105
    {D3DRS_FOGENABLE, [](const DrawRecord& r) { return r.state.fog; }},
    // The fog modes share their numbers: 1 exponential, 2 squared, 3 linear.
    {D3DRS_FOGVERTEXMODE, [](const DrawRecord& r) { return r.state.fog ? (uint32_t)r.state.fogMode : 0u; }},
    {D3DRS_FOGSTART, [](const DrawRecord& r) { return Bits(r.state.fogStart); }},
    {D3DRS_FOGEND, [](const DrawRecord& r) { return Bits(r.state.fogEnd); }},
    {D3DRS_FOGDENSITY, [](const DrawRecord& r) { return Bits(r.state.fogDensity); }},
};

// What the record has no field for: the comparison's fixed frame.
const ReferenceState kFixedStates[] = {
    {0, D3DRS_LOCALVIEWER, FALSE},
    {0, D3DRS_NORMALIZENORMALS, TRUE},
    {0, D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {0, D3DRS_RANGEFOGENABLE, FALSE},
    {0, D3DRS_CULLMODE, D3DCULL_NONE},
    {0, D3DRS_ZENABLE, D3DZB_FALSE},
};
// The pixel is the stage's diffuse (with specular added after the stages), untextured.
const ReferenceState kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
    {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
};

struct Light {
  uint32_t type;
  float diffuse[3], specular[3], ambient[3];
  float position[3], direction[3];
  float range;  // 0: unlimited
  float attenuation[3];
};

struct Case {
  const char* name;
  uint32_t lighting, specularOn, colourVertex;
  uint32_t diffuseSource, ambientSource, specularSource, emissiveSource;
  uint32_t ambient;  // ARGB
  DrawMaterial material;
  Light lights[3];
  uint32_t lightCount;
  uint32_t fogMode;  // 0 off
  float fogStart, fogEnd, fogDensity;
  uint32_t fogColour;
};

static_assert(sizeof(D3DLIGHT9) == sizeof(DrawLight), "the Xbox's light layout is Direct3D's");

const Case kCases[] = {
    {"a directional and a point light on the material's colours",
     1,
     0,
     0,
     0,
     0,
     0,
     0,
     0xFF302010,
     {{0.8f, 0.6f, 0.4f, 0.7f}, {0.5f, 0.7f, 0.9f, 1}, {0, 0, 0, 0}, {0.05f, 0.1f, 0.02f, 0}, 1},
     {{kLightDirectional, {0.7f, 0.6f, 0.5f}, {}, {0.1f, 0.05f, 0.2f}, {}, {0.3f, -0.5f, 0.8f}, 0, {1, 0, 0}},
      {kLightPoint, {0.6f, 0.9f, 0.3f}, {}, {0.05f, 0.1f, 0.05f}, {1, 2, 4}, {}, 0, {0.4f, 0.08f, 0.01f}}},
     2,
     0,
     0,
     0,
     0,
     0},
    {"colour-vertex sources: diffuse from the vertex, ambient from its specular, emissive from its diffuse",
     1,
     0,
     1,
     1,
     2,
     0,
     1,
     0xFF404040,
     {{0.2f, 0.2f, 0.2f, 0.5f}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
     {{kLightDirectional, {0.6f, 0.5f, 0.7f}, {}, {0.2f, 0.1f, 0.1f}, {}, {-0.4f, -0.4f, 1}, 0, {1, 0, 0}}},
     1,
     0,
     0,
     0,
     0,
     0},
    {"a spot light lights like a point light at its place; a range cuts it off",
     1,
     0,
     0,
     0,
     0,
     0,
     0,
     0xFF000000,
     {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
     {{kLightSpot, {0.9f, 0.8f, 0.7f}, {}, {0.1f, 0.1f, 0.1f}, {0, 0, 6}, {0, 0, 1}, 0, {0.2f, 0.1f, 0.02f}},
      {kLightPoint, {0.5f, 0.4f, 0.9f}, {}, {0.2f, 0.05f, 0}, {-2, 1, 8}, {}, 5, {1, 0, 0}}},
     2,
     0,
     0,
     0,
     0,
     0},
    {"specular at power 8 from a directional and a point light, the vertex's specular as its source",
     1,
     1,
     1,
     0,
     0,
     2,
     0,
     0xFF000000,
     {{0, 0, 0, 1}, {0, 0, 0, 0}, {0.9f, 0.8f, 1, 0}, {0, 0, 0, 0}, 8},
     {{kLightDirectional, {}, {0.9f, 0.9f, 0.8f}, {}, {}, {0.2f, 0.3f, 0.9f}, 0, {1, 0, 0}},
      {kLightPoint, {}, {0.8f, 0.7f, 0.9f}, {}, {1, -1, 3}, {}, 0, {0.6f, 0.05f, 0}}},
     2,
     0,
     0,
     0,
     0,
     0},
    {"specular at power 20 beside diffuse light",
     1,
     1,
     0,
     0,
     0,
     0,
     0,
     0xFF101010,
     {{0.4f, 0.3f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.6f, 0.6f, 0.6f, 0}, {0, 0, 0, 0}, 20},
     {{kLightDirectional, {0.5f, 0.5f, 0.5f}, {0.7f, 0.7f, 0.7f}, {}, {}, {0, -0.2f, 1}, 0, {1, 0, 0}}},
     1,
     0,
     0,
     0,
     0,
     0},
    {"linear fog on unlit vertex colours", 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0, 3, 3, 11, 0, 0xFF4080C0},
    {"exponential fog", 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0, 1, 0, 0, 0.15f, 0xFF000000},
    {"squared exponential fog", 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0, 2, 0, 0, 0.12f, 0xFFFFFFFF},
    {"linear fog over lit vertices",
     1,
     0,
     0,
     0,
     0,
     0,
     0,
     0xFF202020,
     {{0.9f, 0.7f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
     {{kLightPoint, {0.8f, 0.8f, 0.8f}, {}, {0, 0, 0}, {0, 0, 0}, {}, 0, {1, 0, 0}}},
     1,
     3,
     2,
     14,
     0,
     0xFF802040},
};

struct Matrix {
  float m[16];
};

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r = {};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++) r.m[4 * i + j] += a.m[4 * i + k] * b.m[4 * k + j];
  return r;
}

// A rotation about a tilted axis, a uniform scale and a translation: normals through its upper 3 x 3
// keep their directions, as they would through the inverse transpose that Direct3D takes.
Matrix World() {
  const double angle = 0.6, axis[3] = {0.48, 0.6, 0.64}, scale = 1.25;
  const double c = cos(angle), s = sin(angle), t = 1 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  const double r[9] = {t * x * x + c,
                       t * x * y + s * z,
                       t * x * z - s * y,
                       t * x * y - s * z,
                       t * y * y + c,
                       t * y * z + s * x,
                       t * x * z + s * y,
                       t * y * z - s * x,
                       t * z * z + c};
  Matrix m = {};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m.m[4 * i + j] = (float)(r[3 * i + j] * scale);
  m.m[12] = 0.5f, m.m[13] = -0.25f, m.m[14] = 7, m.m[15] = 1;
  return m;
}

// Clip (x, y, 0.5, 1) wherever the point is: a quarter pixel into the pixel's square, so that
// either pixel-centre convention finds it there.
Matrix PlacingProjection(uint32_t pixel) {
  Matrix m = {};
  m.m[12] = ((float)(pixel % kSide) + 0.25f) / kSide * 2 - 1;
  m.m[13] = 1 - ((float)(pixel / kSide) + 0.25f) / kSide * 2;
  m.m[14] = 0.5f, m.m[15] = 1;
  return m;
}

ReferenceTransform Transform(uint32_t which, const Matrix& m) {
  ReferenceTransform t;
  t.transform = which;
  memcpy(t.m, m.m, sizeof t.m);
  return t;
}

std::vector<PointVertex> RandomVertices(uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> position(-4, 4), unit(-1, 1);
  std::vector<PointVertex> vertices(kSide * kSide);
  for (PointVertex& v : vertices) {
    v.position[0] = position(random), v.position[1] = position(random), v.position[2] = position(random);
    float n[3], length;
    do {
      n[0] = unit(random), n[1] = unit(random), n[2] = unit(random);
      length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    } while (length < 0.2f || length > 1);
    // Lengths other than 1: both sides normalise.
    for (int c = 0; c < 3; c++) v.normal[c] = n[c] / length * (0.5f + (float)(random() % 100) / 50);
    v.diffuse = (uint32_t)random(), v.specular = (uint32_t)random();
  }
  return vertices;
}

void FillRecord(const Case& c, const Matrix& world, DrawRecord* record) {
  record->lightingOn = c.lighting;
  record->state.renderState93 = c.specularOn;
  record->colourVertex = c.colourVertex;
  record->diffuseSource = c.diffuseSource, record->ambientSource = c.ambientSource;
  record->specularSource = c.specularSource, record->emissiveSource = c.emissiveSource;
  record->ambientColour = c.ambient;
  memcpy(record->material, &c.material, sizeof c.material);
  for (uint32_t k = 0; k < c.lightCount; k++) {
    const Light& l = c.lights[k];
    DrawLight light = {};
    light.type = l.type;
    for (int i = 0; i < 3; i++) {
      light.diffuse[i] = l.diffuse[i], light.specular[i] = l.specular[i], light.ambient[i] = l.ambient[i];
      light.position[i] = l.position[i], light.direction[i] = l.direction[i], light.attenuation[i] = l.attenuation[i];
    }
    light.diffuse[3] = light.specular[3] = light.ambient[3] = 1;
    light.range = l.range;
    if (l.type == kLightSpot) light.theta = 0.1f, light.phi = 0.2f, light.falloff = 1;  // a narrow cone, not applied
    memcpy(record->lights[k], &light, sizeof light);
    record->lightEnabled[k] = 1;
  }
  record->state.fog = c.fogMode != 0;
  record->state.fogMode = (uint8_t)c.fogMode;
  record->state.fogStart = c.fogStart, record->state.fogEnd = c.fogEnd, record->state.fogDensity = c.fogDensity;
  memcpy(record->lighting, world.m, 64);
  memcpy(record->depth, world.m, 64);  // world x an identity view
}

// Direct3D's draws of the case: the states once, then one point per vertex with its own projection.
ReferenceScene SceneOf(const Case& c, const DrawRecord& record, const Matrix& world,
                       const std::vector<PointVertex>& vertices) {
  ReferenceScene scene;
  scene.width = scene.height = kSide;
  scene.clearColour = 0x00000000;
  ReferenceDraw first;
  first.renderStates.assign(kFixedStates, kFixedStates + sizeof kFixedStates / sizeof *kFixedStates);
  for (const StateRow& row : kStateRows) first.renderStates.push_back({0, (uint32_t)row.state, row.value(record)});
  first.renderStates.push_back({0, D3DRS_FOGCOLOR, c.fogColour});
  first.stageStates.assign(kStageStates, kStageStates + sizeof kStageStates / sizeof *kStageStates);
  Matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  // Wine puts the distant viewer at (0, 0, -1) of camera space where the Xbox has (0, 0, 1):
  // Direct3D gets the scene mirrored in z, which leaves the diffuse terms and the fog distance's
  // size alone and turns its half vector L + (0, 0, -1) into the mirror of L + (0, 0, 1).
  const Matrix mirror = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};
  first.transforms = {Transform(D3DTS_WORLD, Multiply(world, mirror)), Transform(D3DTS_VIEW, identity)};
  first.hasMaterial = 1;
  memcpy(&first.material, &c.material, sizeof c.material);
  for (uint32_t k = 0; k < kDrawLightCount; k++) {
    if (!record.lightEnabled[k]) continue;
    DrawLight light;
    memcpy(&light, record.lights[k], sizeof light);
    ReferenceLight l = {};
    l.index = k, l.enabled = 1;
    memcpy(&l.type, &light, sizeof light);  // the layouts agree
    l.type = light.type == kLightDirectional ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
    // Direct3D's range 0 lights nothing; the record's means unlimited.
    if (l.range == 0) l.range = sqrtf(3.4e38f);
    if (l.type == D3DLIGHT_POINT) l.theta = l.phi = l.falloff = 0;
    l.position[2] = -l.position[2], l.direction[2] = -l.direction[2];
    first.lights.push_back(l);
  }
  scene.draws.push_back(first);
  for (uint32_t i = 0; i < vertices.size(); i++) {
    ReferenceDraw point;
    point.transforms = {Transform(D3DTS_PROJECTION, PlacingProjection(i))};
    point.primitive = D3DPT_POINTLIST, point.primitiveCount = 1;
    point.fvf = kPointFvf, point.stride = sizeof(PointVertex);
    point.vertices = ReferenceVertexBytes(&vertices[i], 1);
    scene.draws.push_back(point);
  }
  return scene;
}

int Byte(float value) { return (int)floorf((value < 0 ? 0 : value > 1 ? 1 : value) * 255 + 0.5f); }

TEST(FixedFunctionBesideDirect3D9, LightingColourSourcesAndFogMatchWinesPipeline) {
  const Matrix world = World();
  uint32_t seed = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<PointVertex> vertices = RandomVertices(seed++);
    DrawRecord* record = new DrawRecord();
    FillRecord(c, world, record);
    ReferencePicture picture;
    std::string error;
    ASSERT_TRUE(DrawReferenceScene(SceneOf(c, *record, world, vertices), &picture, &error)) << error;

    VertexFetchSource source = {};
    source.inputs = kPointLayout, source.inputCount = 4;
    source.data[0] = (const uint8_t*)vertices.data();
    source.stride[0] = sizeof(PointVertex), source.bytes[0] = (uint32_t)(vertices.size() * sizeof(PointVertex));
    FixedFunctionDraw draw;
    PrepareFixedFunction(record, &draw);
    const float fogColour[3] = {(float)((c.fogColour >> 16) & 0xFF) / 255,
                                (float)((c.fogColour >> 8) & 0xFF) / 255,
                                (float)(c.fogColour & 0xFF) / 255};
    int worst = 0, lit = 0;
    for (uint32_t i = 0; i < vertices.size(); i++) {
      float inputs[16][4];
      uint32_t present[16];
      FetchVertexInputs(i, &source, inputs, present);
      ScreenVertex out = {};
      FixedFunctionVertex(&draw, inputs, present, &out);
      const float* v = out.values;
      uint32_t pixel = picture.At(i % kSide, i / kSide);
      for (int k = 0; k < 4; k++) {
        float expected;
        float slack = 2;
        if (k == 3) {
          expected = v[7];
        } else {
          float colour = v[4 + k] + (c.specularOn ? v[8 + k] : 0);
          colour = colour > 1 ? 1 : colour;
          // The approximations' share of the highlight: 4 % of it at power 8, in proportion above.
          if (c.specularOn) slack += 255 * v[8 + k] * 0.04f * c.material.power / 8;
          expected = c.fogMode ? v[11] * colour + (1 - v[11]) * fogColour[k] : colour;
        }
        int got = (int)((pixel >> (k == 3 ? 24 : 16 - 8 * k)) & 0xFF);
        int difference = abs(got - Byte(expected));
        worst = difference > worst ? difference : worst;
        EXPECT_LE(difference, slack) << "vertex " << i << " component " << k << ": Direct3D " << got << ", ours "
                                     << Byte(expected) << " (diffuse " << v[4 + k] << ", specular " << v[8 + k]
                                     << ", fog " << v[11] << ")";
      }
      if ((pixel & 0xFFFFFF) != 0) lit++;
    }
    // Most points must have something to compare: a point missing its pixel would read as black.
    EXPECT_GT(lit, (int)vertices.size() / 4) << "points with a colour";
    printf("%s: worst difference %d of 255, %d of %zu pixels not black\n", c.name, worst, lit, vertices.size());
    delete record;
  }
}

}  // namespace

// The drawer as other renderers' tests take it: pre-transformed triangles with render states in a
// scene file, drawn by d3d9_reference.exe into a PAM file. Two overlapping quads, the second blended
// at half its alpha over the first, on a cleared target: every pixel's colour follows from the
// blend formula alone.
TEST(Direct3D9ReferenceDrawer, DrawsASceneFileOfBlendedScreenTriangles) {
  struct ScreenPoint {
    float x, y, z, rhw;
    uint32_t diffuse;
  };
  auto quad = [](float left, float top, float right, float bottom, uint32_t colour) {
    ScreenPoint corners[4] = {{left, top, 0.5f, 1, colour},
                              {right, top, 0.5f, 1, colour},
                              {left, bottom, 0.5f, 1, colour},
                              {right, bottom, 0.5f, 1, colour}};
    ReferenceDraw draw;
    draw.primitive = D3DPT_TRIANGLESTRIP, draw.primitiveCount = 2;
    draw.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE, draw.stride = sizeof(ScreenPoint);
    draw.vertices = ReferenceVertexBytes(corners, 4);
    return draw;
  };
  ReferenceScene scene;
  scene.width = 32, scene.height = 24;
  scene.clearColour = 0xFF102030;
  ReferenceDraw under = quad(0, 0, 16, 24, 0xFFC08040);
  under.renderStates = {{0, D3DRS_LIGHTING, FALSE}, {0, D3DRS_CULLMODE, D3DCULL_NONE}};
  under.stageStates.assign(kStageStates, kStageStates + sizeof kStageStates / sizeof *kStageStates);
  ReferenceDraw over = quad(8, 0, 32, 12, 0x80FFFFFF);
  over.renderStates = {{0, D3DRS_ALPHABLENDENABLE, TRUE},
                       {0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                       {0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
  scene.draws = {under, over};

  const std::string folder = ScratchFolder("d3d9-reference");
  const std::string scenePath = folder + "\\scene.bin", picturePath = folder + "\\picture.pam";
  ASSERT_TRUE(WriteFileBytes(scenePath.c_str(), WriteReferenceScene(scene)));
  ChildResult child = RunChild(FolderOfThisProgram() + "\\d3d9_reference.exe", scenePath + " " + picturePath, folder);
  ASSERT_TRUE(child.started);
  ASSERT_EQ(child.exitCode, 0u) << child.output;
  std::vector<uint8_t> bytes;
  ReferencePicture picture;
  ASSERT_TRUE(ReadFileBytes(picturePath.c_str(), &bytes));
  ASSERT_TRUE(ReadReferencePicture(bytes.data(), bytes.size(), &picture));
  ASSERT_EQ(picture.width, 32u);
  ASSERT_EQ(picture.height, 24u);

  // The blend of white at alpha 128/255 over a colour c: c + (255 - c) * 128 / 255, per channel.
  auto blend = [](uint32_t under, uint32_t destinationAlpha) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      double c = (under >> shift) & 0xFF;
      out |= (uint32_t)(c + (255 - c) * 128 / 255 + 0.5) << shift;
    }
    return out | destinationAlpha << 24;
  };
  // The target's alpha blends too: 128 * 128/255 + 255 * 127/255 over opaque pixels.
  const uint32_t blendedAlpha = (uint32_t)(128.0 * 128 / 255 + 255.0 * 127 / 255 + 0.5);
  struct Probe {
    uint32_t x, y, expected;
  };
  const Probe probes[] = {
      {4, 4, 0xFFC08040},                      // the first quad alone
      {4, 20, 0xFFC08040},                     // its lower half
      {12, 6, blend(0xC08040, blendedAlpha)},  // both
      {24, 6, blend(0x102030, blendedAlpha)},  // the second over the cleared target
      {24, 18, 0xFF102030},                    // neither
  };
  for (const Probe& p : probes) {
    uint32_t got = picture.At(p.x, p.y);
    for (int shift = 0; shift < 32; shift += 8) {
      int difference = abs((int)((got >> shift) & 0xFF) - (int)((p.expected >> shift) & 0xFF));
      EXPECT_LE(difference, 1) << p.x << "," << p.y << std::hex << ": got " << got << ", expected " << p.expected;
    }
  }

  // The same scene drawn in this process gives the same picture.
  ReferencePicture here;
  std::string error;
  ASSERT_TRUE(DrawReferenceScene(scene, &here, &error)) << error;
  EXPECT_EQ(here.pixels, picture.pixels);

  // A file cut short anywhere is refused, never read past its end.
  std::vector<uint8_t> file = WriteReferenceScene(scene);
  ReferenceScene back;
  ASSERT_TRUE(ReadReferenceScene(file.data(), file.size(), &back));
  for (size_t cut = 0; cut < file.size(); cut += 7) {
    std::vector<uint8_t> part(file.begin(), file.begin() + cut);
    EXPECT_FALSE(ReadReferenceScene(part.data(), part.size(), &back)) << cut;
  }
}

// Textures and sampler states reach the device: a 2 x 2 texture point-sampled over a screen quad,
// modulated by the vertex colour in stage 0 and its alpha taken from the texture alone.
TEST(Direct3D9ReferenceDrawer, DrawsATexturedQuadThroughItsStageAndSamplerStates) {
  struct TexturedPoint {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
  };
  const uint32_t colour = 0xFF808080;
  const TexturedPoint corners[4] = {{0, 0, 0.5f, 1, colour, 0, 0},
                                    {32, 0, 0.5f, 1, colour, 1, 0},
                                    {0, 32, 0.5f, 1, colour, 0, 1},
                                    {32, 32, 0.5f, 1, colour, 1, 1}};
  ReferenceDraw draw;
  draw.primitive = D3DPT_TRIANGLESTRIP, draw.primitiveCount = 2;
  draw.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, draw.stride = sizeof(TexturedPoint);
  draw.vertices = ReferenceVertexBytes(corners, 4);
  draw.renderStates = {{0, D3DRS_LIGHTING, FALSE}, {0, D3DRS_CULLMODE, D3DCULL_NONE}};
  draw.stageStates = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                      {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                      {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                      {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                      {1, D3DTSS_COLOROP, D3DTOP_DISABLE}};
  draw.samplerStates = {{0, D3DSAMP_MINFILTER, D3DTEXF_POINT}, {0, D3DSAMP_MAGFILTER, D3DTEXF_POINT}};
  const uint32_t texels[4] = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xFFFFFFFF};
  draw.textures.push_back({0, 2, 2, std::vector<uint32_t>(texels, texels + 4)});
  ReferenceScene scene;
  scene.width = scene.height = 32;
  scene.draws = {draw};
  ReferencePicture picture;
  std::string error;
  ASSERT_TRUE(DrawReferenceScene(scene, &picture, &error)) << error;

  // Each quarter shows its texel's colour times 128/255 and the texel's own alpha.
  auto modulated = [](uint32_t texel) {
    uint32_t out = texel & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
      out |= (uint32_t)(((texel >> shift) & 0xFF) * 128.0 / 255 + 0.5) << shift;
    }
    return out;
  };
  const uint32_t probes[4][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
  for (int k = 0; k < 4; k++) {
    uint32_t got = picture.At(probes[k][0], probes[k][1]), expected = modulated(texels[k]);
    for (int shift = 0; shift < 32; shift += 8) {
      int difference = abs((int)((got >> shift) & 0xFF) - (int)((expected >> shift) & 0xFF));
      EXPECT_LE(difference, 1) << "quarter " << k << std::hex << ": got " << got << ", expected " << expected;
    }
  }
}
