// The vertex-program interpreter's figures: instructions x vertices a second for a 20-instruction
// transform-and-light program on this thread and on 1, 2, 4 and 8 threads of their own (each with
// its own context, taking draws from a shared counter, as the workers do), and vertices a second
// beside the fixed-function stage lighting the same vertices by the same directional light; the
// largest difference between the two outputs is printed with them.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../../../tests/graphics/vertex/vertex_microcode.h"
#include "graphics/host_address.h"
#include "graphics/vertex/fixed_function.h"
#include "graphics/vertex/vertex_program_interpreter.h"
#include "runtime/platform.h"

namespace {

using namespace microcode;

constexpr uint32_t kVertices = 10000;
constexpr uint32_t kStride = 44;  // position, normal, colour, one coordinate set

struct Scene {
  DrawRecord* record;
  std::vector<Op> program;
};

VertexWorkerContext* NewContext() {
  auto* context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
  context->output = (ScreenVertex*)PageAlloc(kVertices * sizeof(ScreenVertex));
  context->outputCapacity = kVertices;
  return context;
}

// One draw that both paths can take: the program's constants are the fixed-function matrices and
// light, so that both give the same position, diffuse colour and coordinates.
Scene MakeScene() {
  Scene scene;
  auto* r = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
  scene.record = r;
  auto* data = (uint8_t*)PageAlloc(kVertices * kStride);
  for (uint32_t v = 0; v < kVertices; v++) {
    float t = (float)v;
    float f[7] = {(float)(v % 100) - 50, (float)(v / 100) - 50, 20, cosf(t), sinf(t), 0.5f, 0};
    memcpy(data + v * kStride, f, 24);
    uint32_t colour = 0xFF804020u + (v & 0x3F);
    memcpy(data + v * kStride + 24, &colour, 4);
    float uv[2] = {t * 0.01f, 1 - t * 0.02f};
    memcpy(data + v * kStride + 28, uv, 8);
  }
  r->streamData[0] = AddressOf(data), r->streamStride[0] = kStride, r->streamBytes[0] = kVertices * kStride;
  r->layout.inputCount = 4;
  r->layout.inputs[0] = {0, 0, 0x32, 12, 0};
  r->layout.inputs[1] = {0, 2, 0x32, 12, 12};
  r->layout.inputs[2] = {0, 3, 0x40, 4, 24};
  r->layout.inputs[3] = {0, 9, 0x22, 8, 28};
  r->vertexCount = kVertices;
  const float composite[16] = {1.2f, 0.1f, 0, 0, -0.1f, 1.2f, 0, 0, 0, 0, 1.01f, 1, 2, 3, 10, 20};
  const float world[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  memcpy(r->composite, composite, 64), memcpy(r->lighting, world, 64), memcpy(r->depth, world, 64);
  r->lightingOn = 1, r->colourVertex = 1, r->diffuseSource = 1;
  r->state.activeStages = 1;
  DrawMaterial material = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
  memcpy(r->material, &material, sizeof material);
  DrawLight light = {};
  light.type = kLightDirectional;
  light.diffuse[0] = 0.9f, light.diffuse[1] = 0.8f, light.diffuse[2] = 0.7f;
  light.direction[0] = 0.48f, light.direction[1] = -0.6f, light.direction[2] = -0.64f;
  memcpy(r->lights[0], &light, sizeof light);
  r->lightEnabled[0] = 1;

  auto* constants = (float(*)[4])PageAlloc(kDrawProgramRoom);
  for (uint32_t j = 0; j < 4; j++) {
    for (uint32_t k = 0; k < 4; k++) constants[j][k] = composite[4 * k + j];  // columns
    for (uint32_t k = 0; k < 3; k++) constants[4 + j][k] = world[4 * k + j];
  }
  const float toLight[4] = {-0.48f, 0.6f, 0.64f, 0}, diffuse[4] = {0.9f, 0.8f, 0.7f, 0};
  memcpy(constants[7], toLight, 16), memcpy(constants[9], diffuse, 16);
  r->programConstants = AddressOf(constants);
  scene.program = {
      Mac(DP4, OR(0, "x"), V(0), C(0)),     Mac(DP4, OR(0, "y"), V(0), C(1)),
      Mac(DP4, OR(0, "z"), V(0), C(2)),     Mac(DP4, OR(0, "w"), V(0), C(3)),
      Mac(DP3, TR(0, "x"), V(2), C(4)),     Mac(DP3, TR(0, "y"), V(2), C(5)),
      Mac(DP3, TR(0, "z"), V(2), C(6)),     Mac(DP3, TR(0, "w"), R(0), R(0)),
      Ilu(RSQ, TR(1, "x"), R(0).Swz("w")),  Mac(MUL, TR(0, "xyz"), R(0), R(1).Swz("x")),
      Mac(DP3, TR(2, "x"), R(0), C(7)),     Mac(MAX, TR(2, "x"), R(2), C(8)),  // c8 is 0
      Mac(MUL, TR(3), R(2).Swz("x"), C(9)), Mac(MUL, OR(3, "xyz"), R(3), V(3)),
      Mac(MOV, OR(3, "w"), V(3)),           Mac(MOV, OR(9), V(9)),
      Mac(DP4, OR(5, "x"), V(0), C(6)),     Mac(MOV, OR(4), C(8)),
      Mac(MIN, TR(4), R(0), C(9)),          Mac(ADD, TR(5), R(4), {}, R(3)),
  };
  auto* ops = (DecodedVertexOp*)PageAlloc(kVertexProgramSlotLimit * sizeof(DecodedVertexOp));
  std::vector<uint8_t> slots = Slots(scene.program);
  DecodeVertexProgram(slots.data(), (uint32_t)scene.program.size(), ops);
  r->layout.hasProgram = 1, r->layout.decodedProgram = AddressOf(ops);
  r->programInstructions = (uint32_t)scene.program.size();
  return scene;
}

Scene& TheScene() {
  static Scene scene = MakeScene();
  return scene;
}

// The largest difference of position, diffuse and the coordinate set between the two paths.
float LargestDifference() {
  Scene& scene = TheScene();
  VertexWorkerContext* a = NewContext();
  VertexWorkerContext* b = NewContext();
  RunVertexProgram(a, scene.record);
  TransformFixedFunctionVertices(b, scene.record);
  float largest = 0;
  for (uint32_t v = 0; v < kVertices; v++) {
    for (uint32_t k = 0; k < 14; k++) {
      float difference = fabsf(a->output[v].values[k] - b->output[v].values[k]);
      if (!(difference <= largest)) largest = difference;  // a NaN shows
    }
  }
  return largest;
}

void BM_ProgramOneThread(benchmark::State& state) {
  Scene& scene = TheScene();
  VertexWorkerContext* context = NewContext();
  for (auto _ : state) {
    RunVertexProgram(context, scene.record);
    benchmark::DoNotOptimize(context->output[kVertices - 1].values[0]);
  }
  state.counters["instruction x vertex/s"] =
      benchmark::Counter((double)kVertices * scene.program.size() * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["vertices/s"] =
      benchmark::Counter((double)kVertices * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["largest difference"] = LargestDifference();
}
BENCHMARK(BM_ProgramOneThread);

void BM_FixedFunctionPeer(benchmark::State& state) {
  Scene& scene = TheScene();
  VertexWorkerContext* context = NewContext();
  // Without a program the record is the fixed-function draw.
  for (auto _ : state) {
    TransformFixedFunctionVertices(context, scene.record);
    benchmark::DoNotOptimize(context->output[kVertices - 1].values[0]);
  }
  state.counters["vertices/s"] =
      benchmark::Counter((double)kVertices * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedFunctionPeer);

// 32 draws of the scene a round, taken one at a time by each thread from a shared counter.
void BM_ProgramWorkers(benchmark::State& state) {
  Scene& scene = TheScene();
  const uint32_t threads = (uint32_t)state.range(0), draws = 32;
  std::vector<VertexWorkerContext*> contexts;
  for (uint32_t t = 0; t < threads; t++) contexts.push_back(NewContext());
  for (auto _ : state) {
    std::atomic<uint32_t> next{0};
    std::vector<std::thread> pool;
    for (uint32_t t = 0; t < threads; t++) {
      pool.emplace_back([&, t] {
        while (next.fetch_add(1) < draws) RunVertexProgram(contexts[t], scene.record);
      });
    }
    for (std::thread& thread : pool) thread.join();
  }
  state.counters["instruction x vertex/s"] = benchmark::Counter(
      (double)kVertices * draws * scene.program.size() * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
