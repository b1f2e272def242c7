// Row vectors throughout: a point is x row0 + y row1 + z row2 + row3, the input's w unused. The
// cone of a spot light is not applied, as the game's hardware path never showed it.
#include "fixed_function.h"

#include "vertex_fetch.h"
#include "vertex_jobs.h"

// One SSE instruction in place of a library call. A negative value would give NaN; the callers
// pass sums of squares.
static inline float SquareRoot(float value) {
  float result;
  __asm__("sqrtss %1, %0" : "=x"(result) : "x"(value));
  return result;
}

static inline float Clamp01(float value) {
  // Written as a negated test so that NaN also ends as 0.
  if (!(value > 0.0f)) return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

static inline void TransformPoint(const float m[16], float x, float y, float z, float out[4]) {
  for (int c = 0; c < 4; c++) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}

static inline float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Divides by the length, or by 1 when the length is not above 1e-8.
static inline void Normalise(float v[3]) {
  float length = SquareRoot(Dot3(v, v));
  if (length > 1e-8f) {
    float inverse = 1.0f / length;
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
  }
}

// Gathers what is the same for every vertex of a draw. For an unlit draw it returns before
// material, lights and ambient are filled, so Light may run only when lit is set.
void PrepareFixedFunction(const DrawRecord* record, FixedFunctionDraw* draw) {
  draw->record = record;
  draw->pretransformed = record->layout.pretransformed != 0;
  draw->lit = record->lightingOn != 0 && !draw->pretransformed;
  draw->specular = record->state.renderState93 != 0;
  draw->fog = record->state.fog != 0;
  draw->stages = record->state.activeStages < 4 ? record->state.activeStages : 4;
  draw->lightCount = 0;
  if (!draw->lit) return;
  __builtin_memcpy(&draw->material, record->material, sizeof(DrawMaterial));
  for (uint32_t k = 0; k < kDrawLightCount; k++) {
    if (record->lightEnabled[k] == 0) continue;
    // Enabled lights are packed to the front: with lights 0 and 3 on, they land in 0 and 1 and
    // lightCount is 2.
    __builtin_memcpy(&draw->lights[draw->lightCount++], record->lights[k], sizeof(DrawLight));
  }
  uint32_t ambient = record->ambientColour;
  // The colour is ARGB; its alpha is not used, and 0x80 becomes 128 / 255, about 0.502.
  draw->ambient[0] = (float)((ambient >> 16) & 0xFF) / 255.0f;
  draw->ambient[1] = (float)((ambient >> 8) & 0xFF) / 255.0f;
  draw->ambient[2] = (float)(ambient & 0xFF) / 255.0f;
}

// A material source: 1 the vertex's diffuse colour, 2 its specular, when colour-vertex is on and
// that register is there; otherwise the material's own.
static const float* MaterialSource(const FixedFunctionDraw* draw, uint32_t source, const float* own,
                                   const float inputs[16][4], const uint32_t present[16]) {
  if (draw->record->colourVertex == 0) return own;
  if (source == 1 && present[3]) return inputs[3];
  if (source == 2 && present[4]) return inputs[4];
  return own;
}

// Sums emissive, ambient and each light's share in the space that the record's lighting matrix
// leads to, and clamps only at the end, so bright lights add up before they are cut to 1.
static void Light(const FixedFunctionDraw* draw, const float inputs[16][4], const uint32_t present[16],
                  float diffuseOut[4], float specularOut[4]) {
  const DrawRecord* record = draw->record;
  const DrawMaterial& material = draw->material;
  float position[4];
  TransformPoint(record->lighting, inputs[0][0], inputs[0][1], inputs[0][2], position);
  const float* m = record->lighting;
  const float* n = inputs[2];
  float normal[3];
  // The matrix's translation row is left out, as a normal is a direction and must not move with
  // the object.
  for (int c = 0; c < 3; c++) normal[c] = n[0] * m[c] + n[1] * m[4 + c] + n[2] * m[8 + c];
  Normalise(normal);

  const float* diffuseSource = MaterialSource(draw, record->diffuseSource, material.diffuse, inputs, present);
  const float* ambientSource = MaterialSource(draw, record->ambientSource, material.ambient, inputs, present);
  const float* specularSource = MaterialSource(draw, record->specularSource, material.specular, inputs, present);
  const float* emissiveSource = MaterialSource(draw, record->emissiveSource, material.emissive, inputs, present);

  float colour[3], specular[3] = {0.0f, 0.0f, 0.0f};
  for (int c = 0; c < 3; c++) colour[c] = emissiveSource[c] + draw->ambient[c] * ambientSource[c];

  for (uint32_t k = 0; k < draw->lightCount; k++) {
    const DrawLight& light = draw->lights[k];
    float toLight[3];
    float attenuation = 1.0f;
    if (light.type == kLightDirectional) {
      // The stored direction runs from the light to the scene, so it is turned round.
      toLight[0] = -light.direction[0];
      toLight[1] = -light.direction[1];
      toLight[2] = -light.direction[2];
    } else {
      for (int c = 0; c < 3; c++) toLight[c] = light.position[c] - position[c];
      float distance = SquareRoot(Dot3(toLight, toLight));
      // A range of 0 or less sets no limit.
      if (light.range > 0.0f && distance > light.range) continue;
      float sum = light.attenuation[0] + light.attenuation[1] * distance + light.attenuation[2] * distance * distance;
      // Factors 1, 0.1 and 0 at distance 10 sum to 2 and halve the light; a sum near 0 leaves it
      // at full strength.
      if (sum > 1e-8f) attenuation = 1.0f / sum;
      if (distance > 1e-8f) {
        float inverse = 1.0f / distance;
        for (int c = 0; c < 3; c++) toLight[c] *= inverse;
      }
    }
    Normalise(toLight);
    float facing = Dot3(normal, toLight);
    // A surface turned away gets no diffuse light but still takes the light's ambient part.
    float lambert = facing > 0.0f ? facing : 0.0f;
    for (int c = 0; c < 3; c++) {
      colour[c] += attenuation * (light.ambient[c] * ambientSource[c] + lambert * light.diffuse[c] * diffuseSource[c]);
    }
    if (facing > 0.0f && draw->specular) {
      // The viewer is taken to lie along +z for every vertex, so the half vector needs no eye
      // position.
      float half[3] = {toLight[0], toLight[1], toLight[2] + 1.0f};
      float length = SquareRoot(Dot3(half, half));
      if (length > 1e-8f) {
        float h = Dot3(normal, half) / length;
        if (h > 0.0f) {
          // h to the power, as 2^(log2(h) * power): h = 0.5 with power 4 gives about 0.0625. The
          // logarithm needs the h > 0 test above.
          float highlight = attenuation * ApproximatePower2(ApproximateLog2(h) * material.power);
          for (int c = 0; c < 3; c++) specular[c] += highlight * light.specular[c] * specularSource[c];
        }
      }
    }
  }
  for (int c = 0; c < 3; c++) {
    diffuseOut[c] = Clamp01(colour[c]);
    specularOut[c] = Clamp01(specular[c]);
  }
  // Lights do not touch alpha; it comes from the diffuse source alone.
  diffuseOut[3] = Clamp01(diffuseSource[3]);
  specularOut[3] = 0.0f;
}

// Fills the output in a fixed layout: position in 0 to 3, diffuse in 4 to 7, specular in 8 to 11
// with fog in 11, then four values per texture stage from 12.
void FixedFunctionVertex(const FixedFunctionDraw* draw, const float inputs[16][4], const uint32_t present[16],
                         ScreenVertex* out) {
  const DrawRecord* record = draw->record;
  const DrawState& state = record->state;
  float* v = out->values;

  if (draw->pretransformed) {
    float rhw = inputs[0][3];
    float w = rhw != 0.0f ? 1.0f / rhw : 1.0f;
    float minZ = state.viewportMinZ, maxZ = state.viewportMaxZ;
    float z = maxZ != minZ ? (inputs[0][2] - minZ) / (maxZ - minZ) : inputs[0][2];
    // Undoes the viewport: in one 640 wide at 0, x = 160 gives -0.5. The factor w cancels the
    // later division by w.
    v[0] = (2.0f * (inputs[0][0] - state.viewport[0]) / state.viewport[2] - 1.0f) * w;
    v[1] = (1.0f - 2.0f * (inputs[0][1] - state.viewport[1]) / state.viewport[3]) * w;
    v[2] = z * w;
    v[3] = w;
  } else {
    TransformPoint(record->composite, inputs[0][0], inputs[0][1], inputs[0][2], v);
  }

  // A lit draw whose vertices carry no normal falls back to the vertex colours, white and black
  // where those are missing.
  if (draw->lit && present[2]) {
    Light(draw, inputs, present, v + 4, v + 8);
  } else {
    for (int c = 0; c < 4; c++) {
      v[4 + c] = present[3] ? inputs[3][c] : 1.0f;
      v[8 + c] = present[4] ? inputs[4][c] : 0.0f;
    }
  }

  if (draw->fog) {
    float distance;
    if (draw->pretransformed) {
      distance = v[3];
    } else {
      const float* m = record->depth;
      // Only the z column of the depth matrix is needed.
      distance = inputs[0][0] * m[2] + inputs[0][1] * m[6] + inputs[0][2] * m[10] + m[14];
    }
    distance = distance < 0.0f ? -distance : distance;
    // Takes the place of the specular alpha, so it must follow the colours above.
    v[11] = FogFactor(distance, state.fogMode, state.fogStart, state.fogEnd, state.fogDensity);
  }

  for (uint32_t k = 0; k < draw->stages; k++) {
    // The mask keeps the set within 0 to 3, which are registers 9 to 12.
    const float* set = inputs[9 + (record->textureCoordinateIndex[k] & 3)];
    float* t = v + 12 + 4 * k;
    uint32_t flags = record->textureTransformFlags[k];
    uint32_t count = flags & 0xFF;
    if (count == 0) {
      t[0] = set[0];
      t[1] = set[1];
      t[2] = set[2];
      t[3] = 1.0f;
      continue;
    }
    float in[4] = {set[0], set[1], 1.0f, 1.0f};
    // With two coordinates the input is (u, v, 1, 0), so a translation is read from the matrix's
    // third row and the fourth adds nothing.
    if (count == 2) in[3] = 0.0f;
    if (count >= 3) in[2] = set[2];
    const float* m = record->textureMatrix[k];
    float r[4];
    for (int c = 0; c < 4; c++) r[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + in[3] * m[12 + c];
    if (flags & 0x100) {
      // Projection divides by the last coordinate in use, the second, third or fourth by count; a
      // divisor of 0 is replaced by 1.
      float divisor = count == 2 ? r[1] : count == 3 ? r[2] : r[3];
      if (divisor == 0.0f) divisor = 1.0f;
      t[0] = r[0] / divisor;
      t[1] = r[1] / divisor;
    } else {
      t[0] = r[0];
      t[1] = r[1];
    }
    t[2] = r[2];
    t[3] = 1.0f;
  }
}

// The inputs in the context are filled again for each vertex, so every vertex must be finished
// before the next is fetched; output needs room for vertexCount entries.
void TransformFixedFunctionVertices(VertexWorkerContext* context, const DrawRecord* record) {
  FixedFunctionDraw draw;
  PrepareFixedFunction(record, &draw);
  VertexFetchSource source = VertexFetchSourceOf(record);
  for (uint32_t i = 0; i < record->vertexCount; i++) {
    FetchVertexInputs(i, &source, context->inputs, context->inputPresent);
    FixedFunctionVertex(&draw, context->inputs, context->inputPresent, &context->output[i]);
  }
}
