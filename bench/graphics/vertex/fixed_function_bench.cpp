// The fixed-function stage's figures on one thread: vertices a second unlit, lit by 1 and by 8
// lights, lit by a directional and a point light with fog, and fogged with two texture stages,
// beside a bare composite transform of the same positions (the least any draw costs); then
// triangles a second through assembly and the guard-band clipper, with the trivial-accept share.
#include <benchmark/benchmark.h>

#include <string.h>

#include "graphics/draw_storage.h"
#include "graphics/host_address.h"
#include "graphics/vertex/fixed_function.h"
#include "graphics/vertex/primitive_assembly.h"
#include "graphics/vertex/vertex_jobs.h"
#include "runtime/platform.h"
#include "vertex_bench_scene.h"

namespace {

void Run(benchmark::State& state, uint32_t lights, uint32_t fog, uint32_t stages) {
  Scene scene = MakeScene(lights, fog, stages);
  for (auto _ : state) {
    TransformFixedFunctionVertices(scene.context, scene.record);
    benchmark::DoNotOptimize(scene.context->output[kVertices - 1].values[0]);
  }
  state.counters["vertices/s"] =
      benchmark::Counter((double)kVertices * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_BareTransformPeer(benchmark::State& state) {
  Scene scene = MakeScene(0, 0, 0);
  const float* in = AtAddress<float>(scene.record->streamData[0]);
  const float* m = scene.record->composite;
  for (auto _ : state) {
    for (uint32_t v = 0; v < kVertices; v++) {
      const float* p = in + v * (kStride / 4);
      float* out = scene.context->output[v].values;
      for (int c = 0; c < 4; c++) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    }
    benchmark::DoNotOptimize(scene.context->output[kVertices - 1].values[0]);
  }
  state.counters["vertices/s"] =
      benchmark::Counter((double)kVertices * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareTransformPeer);

void BM_Unlit(benchmark::State& state) { Run(state, 0, 0, 1); }
void BM_Lit1(benchmark::State& state) { Run(state, 1, 0, 1); }
void BM_Lit8(benchmark::State& state) { Run(state, 8, 0, 1); }
void BM_LitDirectionalPointFog(benchmark::State& state) { Run(state, 2, 1, 1); }
void BM_UnlitFogTwoStages(benchmark::State& state) { Run(state, 0, 1, 2); }
BENCHMARK(BM_Unlit);
BENCHMARK(BM_Lit1);
BENCHMARK(BM_Lit8);
BENCHMARK(BM_LitDirectionalPointFog);
BENCHMARK(BM_UnlitFogTwoStages);

// A strip over the scene's grid: most triangles inside the band, the rows nearest the eye cut.
void BM_AssembleAndClip(benchmark::State& state) {
  Scene scene = MakeScene(0, 0, 1);
  DrawRecord* r = scene.record;
  r->primitive = kPrimitiveTriangleStrip, r->primitiveCount = kVertices;
  r->attributeCount = 12, r->arena = 1;
  r->state.viewport[2] = 640, r->state.viewport[3] = 480, r->state.viewportMaxZ = 1;
  TransformFixedFunctionVertices(scene.context, r);
  for (uint32_t v = 0; v < kVertices; v += 37) scene.context->output[v].values[2] = -1;  // behind the eye
  uint32_t inside = 0;
  for (uint32_t t = 0; t < kVertices - 2; t++) {
    bool all = true;
    for (uint32_t k = t; k < t + 3; k++) {
      const float* v = scene.context->output[k].values;
      all = all && v[2] >= 0 && v[3] >= 0.00001f && v[0] >= -8 * v[3] && v[0] <= 8 * v[3] && v[1] >= -8 * v[3] &&
            v[1] <= 8 * v[3];
    }
    inside += all;
  }
  for (auto _ : state) {
    AssemblePrimitive(r, scene.context->output);
    benchmark::DoNotOptimize(r->triangleCount);
    ResetDrawStorage(&gDrawStorageArenas[0]);
  }
  state.counters["triangles/s"] =
      benchmark::Counter((double)(kVertices - 2) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["trivial accept %"] = 100.0 * inside / (kVertices - 2);
}
BENCHMARK(BM_AssembleAndClip);

}  // namespace

BENCHMARK_MAIN();
