// The fixed-function stage against exact double-precision formulas on random draws (lighting, fog,
// texture coordinates), within what the power and log approximations allow, and its edge cases.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <random>
#include <string>

#include "graphics/vertex/fixed_function.h"
#include "graphics/vertex/vertex_fetch.h"

namespace {

// The vertex registers as the fetch would fill them: here 0 is the position, 2 the normal, 3 and 4
// the diffuse and specular colours, 9 to 12 the texture coordinates.
struct Inputs {
  float registers[16][4] = {};
  uint32_t present[16] = {};
  // Also marks the register as present; one that is never set counts as missing from the vertex,
  // and the shading then falls back to its defaults.
  void Set(int r, float x, float y, float z, float w = 1) {
    registers[r][0] = x, registers[r][1] = y, registers[r][2] = z, registers[r][3] = w;
    present[r] = 1;
  }
};

// The caller deletes the record. The tests count on the rest starting at zero, with lights, fog
// and texture stages off until they turn them on.
DrawRecord* NewRecord() {
  auto* record = new DrawRecord();
  record->state.viewport[2] = 640, record->state.viewport[3] = 480;
  record->state.viewportMaxZ = 1;
  // Steps of 5 hit elements 0, 5, 10 and 15, the diagonal, so the three matrices start as the
  // identity.
  for (int k = 0; k < 16; k += 5) record->composite[k] = record->lighting[k] = record->depth[k] = 1;
  return record;
}

// Prepares the draw anew on each call, so a change to the record between two calls takes effect.
// In the result, values 0 to 3 are the clip position, 4 to 7 the diffuse colour, 8 to 10 the
// specular colour, 11 the fog, and from 12 on four texture coordinates per stage.
ScreenVertex Shade(const DrawRecord* record, const Inputs& in) {
  FixedFunctionDraw draw;
  PrepareFixedFunction(record, &draw);
  ScreenVertex out = {};
  FixedFunctionVertex(&draw, in.registers, in.present, &out);
  return out;
}

// Copies the light as raw bytes, the way ReferenceLighting reads it back. A slot that is set twice
// keeps the later light.
void SetLight(DrawRecord* record, int k, const DrawLight& light) {
  memcpy(record->lights[k], &light, sizeof light);
  record->lightEnabled[k] = 1;
}

TEST(FixedFunction, PretransformedPositionsGoBackIntoClipSpace) {
  struct Case {
    float sx, sy, sz, rhw, minZ, maxZ;
    float clip[4];
  };
  // The position is undone through the viewport at 10,20 of 640x480, then multiplied by w = 1 /
  // rhw; an rhw of 0 counts as w 1. For 650,500 with rhw 0.25: x is 1 and y is -1 before w, z is
  // (0.75 - 0.5) / 0.5 = 0.5, and times 4 that gives 4, -4, 2, 4.
  const Case cases[] = {
      // The viewport's top-left corner.
      {10, 20, 0.5f, 1, 0, 1, {-1, 1, 0.5f, 1}},
      {10, 20, 0.5f, 0, 0, 1, {-1, 1, 0.5f, 1}},
      // The bottom-right corner at w 4, and z through the depth range.
      {650, 500, 0.75f, 0.25f, 0.5f, 1, {4, -4, 2, 4}},
      // The centre; an empty depth range keeps z.
      {330, 260, 0.3f, 0.5f, 0.2f, 0.2f, {0, 0, 0.6f, 2}},
  };
  DrawRecord* record = NewRecord();
  record->layout.pretransformed = 1;
  record->lightingOn = 1;  // not applied to screen positions
  record->state.viewport[0] = 10, record->state.viewport[1] = 20;
  for (const Case& c : cases) {
    record->state.viewportMinZ = c.minZ, record->state.viewportMaxZ = c.maxZ;
    Inputs in;
    in.Set(0, c.sx, c.sy, c.sz, c.rhw);
    // With a normal present, the pre-transformed layout is the only thing left that keeps the
    // lighting off.
    in.Set(2, 0, 0, 1);
    ScreenVertex v = Shade(record, in);
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(v.values[k], c.clip[k]) << c.sx << " " << k;
    EXPECT_EQ(v.values[4], 1.0f) << "unlit, white without a diffuse colour";
    EXPECT_EQ(v.values[8], 0.0f);
  }
  delete record;
}

TEST(FixedFunction, UnlitColoursComeFromTheVertexOrTheDefaults) {
  DrawRecord* record = NewRecord();
  Inputs in;
  in.Set(0, 1, 2, 3, 99);
  ScreenVertex v = Shade(record, in);
  // White for diffuse, and 0 for specular and the fog slot behind it.
  const float defaults[8] = {1, 1, 1, 1, 0, 0, 0, 0};
  for (int k = 0; k < 8; k++) EXPECT_EQ(v.values[4 + k], defaults[k]);
  EXPECT_EQ(v.values[3], 1.0f) << "the input's w is not used";
  in.Set(3, 0.1f, 0.2f, 0.3f, 0.4f);
  in.Set(4, 0.5f, 0.6f, 0.7f, 0.8f);
  // Lighting on but no normal: the vertex's colours as they are.
  record->lightingOn = 1;
  v = Shade(record, in);
  for (int k = 0; k < 4; k++) {
    // Compared exactly, since unlit colours should pass through without any arithmetic.
    EXPECT_EQ(v.values[4 + k], in.registers[3][k]);
    EXPECT_EQ(v.values[8 + k], in.registers[4][k]);
  }
  delete record;
}

// The lighting of one vertex in double precision, with pow in place of the approximations.
struct Reference {
  double diffuse[4], specular[3];
  double specularSlack[3];  // the approximations' share of each specular component
  bool nearRange;           // a light's range lies too close to call
};

// Takes position and normal through the lighting matrix, chooses the four material colours, adds
// up the enabled lights and clamps at the end. The caller has to drop the result when nearRange is
// set, and allow specularSlack on top of its own tolerance.
Reference ReferenceLighting(const DrawRecord* record, const Inputs& in) {
  Reference ref = {};
  DrawMaterial material;
  memcpy(&material, record->material, sizeof material);
  const float* m = record->lighting;
  const float* p = in.registers[0];
  const float* n = in.registers[2];
  double position[3], normal[3];
  for (int c = 0; c < 3; c++) {
    // Vectors are rows, so the translation sits in elements 12 to 14. The normal is a direction
    // and leaves it out.
    position[c] = p[0] * (double)m[c] + p[1] * (double)m[4 + c] + p[2] * (double)m[8 + c] + m[12 + c];
    normal[c] = n[0] * (double)m[c] + n[1] * (double)m[4 + c] + n[2] * (double)m[8 + c];
  }
  double length = sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  // A normal of length 0 stays 0 instead of being divided by 0; it then faces no light, which
  // leaves only the ambient and emissive parts.
  if (length > 1e-8)
    for (double& c : normal) c /= length;
  // 1 picks the vertex's diffuse colour and 2 its specular colour, but only if the vertex has it.
  // Any other case, or colourVertex being off, gives the material's own colour.
  auto source = [&](uint32_t which, const float* own) -> const float* {
    if (!record->colourVertex) return own;
    if (which == 1 && in.present[3]) return in.registers[3];
    if (which == 2 && in.present[4]) return in.registers[4];
    return own;
  };
  const float* ds = source(record->diffuseSource, material.diffuse);
  const float* as = source(record->ambientSource, material.ambient);
  const float* ss = source(record->specularSource, material.specular);
  const float* es = source(record->emissiveSource, material.emissive);
  double ambient[3] = {((record->ambientColour >> 16) & 255) / 255.0,
                       ((record->ambientColour >> 8) & 255) / 255.0,
                       (record->ambientColour & 255) / 255.0};
  double colour[3];
  // The part that needs no light: emissive plus the scene's ambient times the ambient source.
  for (int c = 0; c < 3; c++) colour[c] = es[c] + ambient[c] * as[c];
  double power = material.power;
  // An error in the approximated logarithm is multiplied by the power before the exponential, so
  // the allowance grows with it. For power 8 it is 2^0.04 * 1.006 - 1, about 3.4 percent.
  double slack = exp2(0.005 * fabs(power)) * 1.006 - 1;
  for (int k = 0; k < 8; k++) {
    if (!record->lightEnabled[k]) continue;
    DrawLight light;
    memcpy(&light, record->lights[k], sizeof light);
    double l[3], a = 1;
    if (light.type == kLightDirectional) {
      // The direction points away from the light, while l has to point towards it. Range and
      // attenuation don't apply to this type.
      for (int c = 0; c < 3; c++) l[c] = -light.direction[c];
    } else {
      for (int c = 0; c < 3; c++) l[c] = light.position[c] - position[c];
      double d = sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
      // Within a thousandth of the range, float and double arithmetic may disagree on whether the
      // light reaches the vertex. The flag is set before the range test, so it holds for both
      // outcomes.
      if (light.range > 0 && fabs(d - light.range) < 1e-3 * light.range) ref.nearRange = true;
      if (light.range > 0 && d > light.range) continue;
      double sum = light.attenuation[0] + light.attenuation[1] * d + light.attenuation[2] * d * d;
      // A sum near 0 would give a huge factor or a division by 0; the light then keeps its full
      // strength.
      if (sum > 1e-8) a = 1 / sum;
    }
    double ll = sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    if (ll > 1e-8)
      for (double& c : l) c /= ll;
    double facing = normal[0] * l[0] + normal[1] * l[1] + normal[2] * l[2];
    // The light's ambient share is added even when the surface faces away; only the diffuse share
    // depends on the angle.
    for (int c = 0; c < 3; c++)
      colour[c] += a * (light.ambient[c] * (double)as[c] + fmax(facing, 0) * light.diffuse[c] * (double)ds[c]);
    if (facing > 0 && record->state.renderState93) {
      // The half vector uses a fixed direction to the viewer, +z, instead of one worked out per
      // vertex.
      double h[3] = {l[0], l[1], l[2] + 1};
      double hl = sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
      double cosine = (normal[0] * h[0] + normal[1] * h[1] + normal[2] * h[2]) / hl;
      // A light straight along -z gives a half vector of length 0, whose cosine is not a number;
      // the length test keeps it out of the sum.
      if (hl > 1e-8 && cosine > 0) {
        double highlight = a * pow(cosine, power);
        for (int c = 0; c < 3; c++) {
          double term = highlight * light.specular[c] * ss[c];
          ref.specular[c] += term;
          // Summed from the terms before the clamp, so it covers the error of several lights
          // together.
          ref.specularSlack[c] += fabs(term) * slack;
        }
      }
    }
  }
  for (int c = 0; c < 3; c++) {
    ref.diffuse[c] = fmin(fmax(colour[c], 0), 1);
    ref.specular[c] = fmin(fmax(ref.specular[c], 0), 1);
  }
  // The alpha comes from the diffuse source alone; lights don't change it.
  ref.diffuse[3] = fmin(fmax((double)ds[3], 0), 1);
  return ref;
}

TEST(FixedFunction, LightingMatchesTheExactFormulasOnRandomDraws) {
  // The seed is fixed, so the draw number in a failure message leads back to the same input on a
  // later run.
  std::mt19937 random(131);
  std::uniform_real_distribution<float> unit(0, 1), signed1(-1, 1), spread(-20, 20);
  DrawRecord* record = NewRecord();
  record->lightingOn = 1;
  int compared = 0, withSpecular = 0;
  for (int draw = 0; draw < 400; draw++) {
    SCOPED_TRACE("draw " + std::to_string(draw));
    memset(record->lightEnabled, 0, sizeof record->lightEnabled);
    // The diagonal lies between 1 and 2 and the rest within half a unit, so the matrix scales and
    // skews, and normals come out with a length other than 1.
    for (int k = 0; k < 16; k++) record->lighting[k] = (k % 5 == 0 ? 1.5f : 0) + 0.5f * signed1(random);
    for (int k = 12; k < 15; k++) record->lighting[k] = spread(random);
    record->lighting[15] = 1;
    record->colourVertex = random() & 1;
    record->diffuseSource = random() % 3, record->ambientSource = random() % 3;
    record->specularSource = random() % 3, record->emissiveSource = random() % 3;
    record->ambientColour = (uint32_t)random();
    record->state.renderState93 = (random() % 4) != 0;
    DrawMaterial material;
    for (int c = 0; c < 4; c++) {
      material.diffuse[c] = unit(random), material.ambient[c] = unit(random);
      material.specular[c] = unit(random), material.emissive[c] = 0.3f * unit(random);
    }
    const float powers[] = {1, 2, 8, 10, 20, 0.5f};
    material.power = powers[random() % 6];
    memcpy(record->material, &material, sizeof material);
    int lights = random() % 9;
    for (int k = 0; k < lights; k++) {
      DrawLight light = {};
      light.type = 1 + random() % 3;
      for (int c = 0; c < 4; c++) {
        light.diffuse[c] = unit(random), light.specular[c] = unit(random), light.ambient[c] = 0.2f * unit(random);
      }
      for (int c = 0; c < 3; c++) light.position[c] = spread(random), light.direction[c] = signed1(random);
      // Half of the lights have range 0, which means no limit; the others end somewhere below 30,
      // so that some vertices fall outside.
      light.range = (random() & 1) ? 0 : 30 * unit(random);
      light.attenuation[0] = (random() % 3) ? 1 : 0;
      light.attenuation[1] = 0.05f * unit(random), light.attenuation[2] = (random() & 1) ? 0.002f * unit(random) : 0;
      SetLight(record, random() % 8, light);  // some slots twice, some left off
    }
    for (int vertex = 0; vertex < 8; vertex++) {
      Inputs in;
      // The w of 7 has to be ignored; a stage that used it would shift the position.
      in.Set(0, spread(random), spread(random), spread(random), 7);
      in.Set(2, signed1(random), signed1(random), signed1(random), 0);
      // About half of the vertices lack each colour, which exercises the fallback to the material
      // even when the source asks for the vertex.
      if (random() & 1) in.Set(3, unit(random), unit(random), unit(random), unit(random));
      if (random() & 1) in.Set(4, unit(random), unit(random), unit(random), unit(random));
      Reference ref = ReferenceLighting(record, in);
      if (ref.nearRange) continue;
      ScreenVertex v = Shade(record, in);
      for (int c = 0; c < 4; c++) ASSERT_NEAR(v.values[4 + c], ref.diffuse[c], 2e-5) << "diffuse " << c;
      for (int c = 0; c < 3; c++) {
        ASSERT_NEAR(v.values[8 + c], ref.specular[c], ref.specularSlack[c] + 2e-5) << "specular " << c;
        // Counts the highlights large enough to matter, so that the comparison can't pass on
        // specular values that are nearly all 0.
        withSpecular += ref.specular[c] > 0.05;
      }
      ASSERT_EQ(v.values[11], 0.0f) << "the specular alpha without fog";
      compared++;
    }
  }
  // Of 400 * 8 = 3200 vertices fewer than 200 may be left out for lying near a range.
  EXPECT_GT(compared, 3000);
  EXPECT_GT(withSpecular, 500) << "the highlights were seen";
  delete record;
}

TEST(FixedFunction, TheLightingEdgeCases) {
  DrawRecord* record = NewRecord();
  record->lightingOn = 1;
  // Diffuse with alpha 0.25, ambient, specular, emissive, and a power of 8.
  DrawMaterial material = {{0.5f, 0.5f, 0.5f, 0.25f}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 0}, 8};
  memcpy(record->material, &material, sizeof material);
  record->ambientColour = 0xFF333333;  // 0.2
  DrawLight point = {};
  point.type = kLightPoint;
  for (int c = 0; c < 3; c++) point.diffuse[c] = 1, point.specular[c] = 1;
  point.position[2] = 10.5f;
  point.range = 10;
  point.attenuation[0] = 1;
  SetLight(record, 3, point);
  Inputs in;
  in.Set(0, 0, 0, 0);
  in.Set(2, 0, 0, 1);
  // 10.5 away from a light of range 10: ambient and emissive only.
  ScreenVertex v = Shade(record, in);
  // Emissive 0.1 plus ambient 0.2 times 1; the blue value below has 0.3 as its emissive part.
  EXPECT_FLOAT_EQ(v.values[4], 0.1f + 0.2f);
  EXPECT_FLOAT_EQ(v.values[6], 0.3f + 0.2f);
  EXPECT_FLOAT_EQ(v.values[7], 0.25f) << "the diffuse source's alpha";
  // A range of 0 is unlimited: full diffuse, and the highlight straight on is 1 (the log of 1 is 0).
  point.range = 0;
  SetLight(record, 3, point);
  v = Shade(record, in);
  // The light is straight above the normal and not attenuated, so it adds the whole diffuse 0.5.
  EXPECT_FLOAT_EQ(v.values[4], 0.1f + 0.2f + 0.5f);
  EXPECT_EQ(v.values[8], 0.0f) << "no specular without render state 93";
  record->state.renderState93 = 1;
  v = Shade(record, in);
  EXPECT_NEAR(v.values[8], 1.0f, 0.04f) << "1^power is 1, not 2^power";
  // A light 45 degrees up: H is 22.5 degrees off the normal, so the highlight is cos^8 of that.
  point.position[0] = 5, point.position[2] = 5;
  SetLight(record, 3, point);
  v = Shade(record, in);
  double highlight = pow(cos(M_PI / 8), 8);
  // cos(22.5 degrees)^8 is about 0.531; the 4 percent leave room for the 3.4 that the
  // approximations may take at power 8.
  EXPECT_NEAR(v.values[8], highlight, highlight * 0.04);
  // The diffuse part has no power in it, so it is held to a much closer bound: 0.3 + 0.5 * 0.7071,
  // about 0.654.
  EXPECT_NEAR(v.values[4], 0.3 + 0.5 * M_SQRT1_2, 1e-6);
  // A spot light lights like a point light at its place, whatever its cone.
  point.position[0] = 3, point.position[2] = 4;
  SetLight(record, 3, point);
  ScreenVertex asPoint = Shade(record, in);
  DrawLight spot = point;
  spot.type = kLightSpot;
  // The light sits at 3,0,4 and points along +x with a tiny cone, so the vertex at the origin is
  // far outside it. If the cone counted, the spot would add nothing.
  spot.direction[0] = 1, spot.theta = 0.01f, spot.phi = 0.02f, spot.falloff = 5;
  SetLight(record, 3, spot);
  ScreenVertex asSpot = Shade(record, in);
  for (int k = 4; k < 12; k++) EXPECT_EQ(asSpot.values[k], asPoint.values[k]) << k;
  // A disabled light is not visited; a normal of length 0 leaves ambient and emissive.
  record->lightEnabled[3] = 0;
  EXPECT_FLOAT_EQ(Shade(record, in).values[4], 0.3f);
  record->lightEnabled[3] = 1;
  in.Set(2, 0, 0, 0);
  v = Shade(record, in);
  EXPECT_FLOAT_EQ(v.values[4], 0.3f);
  EXPECT_EQ(v.values[8], 0.0f);
  delete record;
}

TEST(FixedFunction, FogAndTextureCoordinatesMatchTheExactFormulas) {
  std::mt19937 random(132);
  std::uniform_real_distribution<float> signed1(-1, 1), spread(-50, 50), unit(0, 1);
  DrawRecord* record = NewRecord();
  record->state.fog = 1;
  record->state.activeStages = 4;
  for (int draw = 0; draw < 2000; draw++) {
    SCOPED_TRACE("draw " + std::to_string(draw));
    for (float& m : record->depth) m = signed1(random);
    for (int k = 12; k < 16; k++) record->depth[k] = spread(random);
    // Mode 3 is linear, 2 is squared exponential, and both 0 and 1 are expected to give the plain
    // exponential, as fog is on throughout.
    record->state.fogMode = (uint8_t)(random() % 4);
    record->state.fogStart = 20 * unit(random), record->state.fogEnd = 80 * unit(random);
    record->state.fogDensity = 0.05f * unit(random);
    for (int k = 0; k < 4; k++) {
      for (float& m : record->textureMatrix[k]) m = 2 * signed1(random);
      // Only the low two bits choose the coordinate set: an index of 5 reads set 1, register 10.
      record->textureCoordinateIndex[k] = (uint32_t)random() % 8;
      // The low byte is the coordinate count, 0 to 4; 0x100 asks for the division by the last
      // coordinate.
      record->textureTransformFlags[k] = (uint32_t)(random() % 5) | ((random() & 1) ? 0x100 : 0);
    }
    Inputs in;
    in.Set(0, spread(random), spread(random), spread(random));
    // The w of 5 has to be ignored, as the expected fourth coordinate is built from 1 or 0.
    for (int set = 0; set < 4; set++) in.Set(9 + set, signed1(random), signed1(random), signed1(random), 5);
    ScreenVertex v = Shade(record, in);

    const float* p = in.registers[0];
    const float* m = record->depth;
    // The fog distance is the size of the z that the depth matrix gives, taken from its third
    // column.
    double f = fabs(p[0] * (double)m[2] + p[1] * (double)m[6] + p[2] * (double)m[10] + m[14]);
    double s = record->state.fogStart, e = record->state.fogEnd, d = record->state.fogDensity;
    double fog;
    switch (record->state.fogMode) {
      // When the end is not beyond the start, the division would fail or turn the ramp round, so
      // the fog becomes a step at the end distance.
      case 3: fog = e > s ? (e - f) / (e - s) : (f < e ? 1 : 0); break;
      case 2: fog = exp(-(f * d) * (f * d)); break;
      default: fog = exp(-f * d); break;
    }
    fog = fmin(fmax(fog, 0), 1);
    // The exponential is approximated, hence the part relative to the result; the fixed part
    // covers values near 0.
    ASSERT_NEAR(v.values[11], fog, 0.006 * fog + 2e-5) << "mode " << (int)record->state.fogMode << " at " << f;

    for (int k = 0; k < 4; k++) {
      SCOPED_TRACE("stage " + std::to_string(k));
      const float* c = in.registers[9 + (record->textureCoordinateIndex[k] & 3)];
      uint32_t count = record->textureTransformFlags[k] & 0xFF;
      bool projected = record->textureTransformFlags[k] & 0x100;
      // With a count of 0 the matrix is not applied and nothing is divided, even with the
      // projected flag set.
      double expected[4] = {c[0], c[1], c[2], 1};
      if (count != 0) {
        // The input row depends on the count: u, v, 1, 1 for 1; u, v, 1, 0 for 2; and u, v and the
        // third coordinate with 1 for 3 and 4.
        double row[4] = {c[0], c[1], 1, 1};
        if (count == 2) row[3] = 0;
        if (count >= 3) row[2] = c[2];
        const float* t = record->textureMatrix[k];
        double r[4];
        for (int j = 0; j < 4; j++) r[j] = row[0] * t[j] + row[1] * t[4 + j] + row[2] * t[8 + j] + row[3] * t[12 + j];
        // The divisor is the last coordinate counted: the second for 2, the third for 3, and the
        // fourth for 4 and also for 1. A divisor of exactly 0 counts as 1.
        double divisor = !projected ? 1 : count == 2 ? r[1] : count == 3 ? r[2] : r[3];
        if (divisor == 0) divisor = 1;
        // Only the first two are divided; the third stays as the matrix gave it and the fourth
        // stays 1.
        expected[0] = r[0] / divisor, expected[1] = r[1] / divisor, expected[2] = r[2];
        // A divisor near 0 makes any rounding large.
        if (fabs(divisor) < 0.05) continue;
      }
      for (int j = 0; j < 4; j++) {
        ASSERT_NEAR(v.values[12 + 4 * k + j], expected[j], 1e-5 * (1 + fabs(expected[j]))) << j;
      }
    }
  }
  // A pre-transformed vertex fogs by its w.
  record->layout.pretransformed = 1;
  record->state.fogMode = 3, record->state.fogStart = 0, record->state.fogEnd = 8;
  Inputs in;
  // The 0.5 is 1 / w, so w is 2 and the linear fog from 0 to 8 gives (8 - 2) / 8 = 0.75.
  in.Set(0, 0, 0, 0, 0.5f);
  EXPECT_FLOAT_EQ(Shade(record, in).values[11], 0.75f);
  delete record;
}

TEST(FixedFunction, ACountOfTwoTakesTheThirdRowAsItsTranslation) {
  DrawRecord* record = NewRecord();
  record->state.activeStages = 1;
  record->textureTransformFlags[0] = 2;
  float* m = record->textureMatrix[0];
  m[0] = m[5] = 1;
  m[8] = 0.25f, m[9] = -0.5f;  // third row
  m[12] = 100, m[13] = 100;    // the fourth row meets w = 0
  Inputs in;
  in.Set(0, 0, 0, 0);
  // The third coordinate 0.75 must not be used. The row is 0.5, 0.5, 1, 0, so u is 0.5 + 0.25 =
  // 0.75 and v is 0.5 - 0.5 = 0. With 0.75 in place of the 1, u would be 0.6875, and with the
  // fourth row in play it would be above 100.
  in.Set(9, 0.5f, 0.5f, 0.75f);
  ScreenVertex v = Shade(record, in);
  EXPECT_FLOAT_EQ(v.values[12], 0.75f);
  EXPECT_FLOAT_EQ(v.values[13], 0.0f);
  EXPECT_EQ(v.values[15], 1.0f);
  delete record;
}

}  // namespace
