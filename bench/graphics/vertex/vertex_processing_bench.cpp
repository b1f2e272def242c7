// The vertex stage's figures in the i686 build, as the host runs it under Wine or Windows: vertices a
// second on one thread (unlit, lit by 1 and by 8 lights, lit by a directional and a point light with
// fog, fogged with two texture stages) beside a bare composite transform of the same positions;
// triangles a second through assembly and the guard-band clipper with the trivial-accept share; and
// whole draws (transform, lighting, fog, assembly and clipping) through the job ring with 1, 2, 4
// and 8 workers, beside the game thread alone and the one-thread figure times the workers. With
// --gpu-placement the ring's draws end in placed vertices and index lists instead of screen
// triangles (a fraction of the bytes written: the screen triangles' 336 bytes each are the most).
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "graphics/draw_storage.h"
#include "graphics/vertex/primitive_assembly.h"
#include "vertex_bench_scene.h"

namespace {

constexpr uint32_t kRounds = 7;
constexpr uint32_t kRingDraws = 200, kRingDrawVertices = 500;  // a frame of 100,000 vertices
constexpr uint32_t kRingFramesPerRound = 10;
constexpr double kGoal = 20e6;  // lit vertices a second on 8 workers

volatile float gSink;

double Seconds(uint64_t from, uint64_t to) { return (double)(to - from) / 1e7; }

struct Figures {
  std::vector<double> rates;
  double Best() const { return *std::max_element(rates.begin(), rates.end()); }
  double Median() const {
    std::vector<double> sorted = rates;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

void Print(const char* name, const Figures& f, const char* unit, const char* note = "") {
  printf("  %-52s %8.2f %8.2f M %s/s%s\n", name, f.Best() / 1e6, f.Median() / 1e6, unit, note);
}

// Vertices a second of one pass over the scene, repeated until about 20 ms have gone.
double TransformRate(Scene& scene, void (*pass)(Scene&)) {
  uint64_t start = HostClockNow(), now;
  uint32_t passes = 0;
  do {
    pass(scene);
    passes++;
    now = HostClockNow();
  } while (now - start < 200000);
  gSink = scene.context->output[kVertices - 1].values[0];
  return (double)kVertices * passes / Seconds(start, now);
}

void FixedFunctionPass(Scene& scene) { TransformFixedFunctionVertices(scene.context, scene.record); }

// The least any draw costs: the composite transform alone.
void BareTransformPass(Scene& scene) {
  const float* in = AtAddress<float>(scene.record->streamData[0]);
  const float* m = scene.record->composite;
  for (uint32_t v = 0; v < kVertices; v++) {
    const float* p = in + v * (kStride / 4);
    float* out = scene.context->output[v].values;
    for (int c = 0; c < 4; c++) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
  }
}

struct OneThreadCase {
  const char* name;
  uint32_t lights, fog, stages;
};
const OneThreadCase kOneThreadCases[] = {
    {"unlit", 0, 0, 1},
    {"lit, 1 light", 1, 0, 1},
    {"lit, 8 lights", 8, 0, 1},
    {"lit, a directional and a point light, fog", 2, 1, 1},
    {"unlit, fog, two texture stages", 0, 1, 2},
};
constexpr uint32_t kGoalCase = 3;

// The ring's workers: started as the figures ask for more (they never end).
uint32_t gStartedWorkers;
void UseWorkers(uint32_t workers) {
  VertexJobRing& ring = gVertexJobRing;
  if (ring.started.exchange(1) == 0) ring.semaphore = SemaphoreCreate();
  ring.spin = ProcessorCount() >= 6;
  while (gStartedWorkers < workers) {
    StartThread(VertexWorker, PageAlloc(sizeof(VertexWorkerContext)), kVertexWorkerStack);
    gStartedWorkers++;
  }
  ring.workerCount = workers;
}

// A frame of strips cut from the lit scene's grid, each its own record.
DrawRecord* RingDraws(const Scene& scene) {
  auto* records = (DrawRecord*)PageAlloc(kRingDraws * sizeof(DrawRecord));
  for (uint32_t i = 0; i < kRingDraws; i++) {
    DrawRecord* r = &records[i];
    memcpy((void*)r, (const void*)scene.record, sizeof(DrawRecord));
    uint32_t first = (i * kRingDrawVertices) % (kVertices - kRingDrawVertices);
    r->streamData[0] = scene.record->streamData[0] + first * kStride;
    r->streamBytes[0] = kRingDrawVertices * kStride;
    r->vertexCount = r->primitiveCount = kRingDrawVertices;
    r->primitive = kPrimitiveTriangleStrip;
    r->attributeCount = 12, r->arena = 1;
    r->state.viewport[2] = 640, r->state.viewport[3] = 480, r->state.viewportMaxZ = 1;
  }
  return records;
}

// Vertices a second of whole frames: every draw queued, then waited for (the game thread does not
// help, so the workers alone are measured; with none it processes each draw as it queues it).
double RingRate(DrawRecord* records, uint32_t* triangles) {
  uint64_t start = HostClockNow();
  *triangles = 0;
  for (uint32_t frame = 0; frame < kRingFramesPerRound; frame++) {
    ResetDrawStorage(&gDrawStorageArenas[0]);
    for (uint32_t i = 0; i < kRingDraws; i++) {
      records[i].claim.store(kDrawRecording, std::memory_order_relaxed);
      QueueVertexJob(&records[i]);
    }
    for (uint32_t i = 0; i < kRingDraws; i++) {
      // Yielding, as the render thread waits: on a loaded machine a spinning waiter takes a worker's turn.
      while (records[i].claim.load(std::memory_order_acquire) != kDrawDone) YieldThread();
      *triangles += records[i].triangleCount;
    }
  }
  return (double)kRingDraws * kRingDrawVertices * kRingFramesPerRound / Seconds(start, HostClockNow());
}

}  // namespace

int main(int argc, char** argv) {
  const bool gpu = argc > 1 && strcmp(argv[1], "--gpu-placement") == 0;
  SetVertexPlacement(gpu, 0);
  printf("vertex processing, i686 build (%u processors), %s placement; best and median of %u rounds\n",
         ProcessorCount(),
         gpu ? "GPU" : "CPU",
         kRounds);

  printf("one thread, %u vertices a draw:\n", kVertices);
  const uint32_t caseCount = sizeof kOneThreadCases / sizeof *kOneThreadCases;
  Scene scenes[caseCount];
  for (uint32_t k = 0; k < caseCount; k++) {
    const OneThreadCase& c = kOneThreadCases[k];
    scenes[k] = MakeScene(c.lights, c.fog, c.stages);
  }
  Figures bare, oneThread[caseCount];
  // The cases alternate round by round, so that a slower stretch of a loaded machine falls on all.
  for (uint32_t round = 0; round < kRounds; round++) {
    bare.rates.push_back(TransformRate(scenes[0], BareTransformPass));
    for (uint32_t k = 0; k < caseCount; k++) oneThread[k].rates.push_back(TransformRate(scenes[k], FixedFunctionPass));
  }
  Print("bare composite transform (the peer)", bare, "vertices");
  for (uint32_t k = 0; k < caseCount; k++) Print(kOneThreadCases[k].name, oneThread[k], "vertices");

  // A strip over the grid: most triangles inside the band, every 37th vertex put behind the eye.
  {
    Scene& scene = scenes[0];
    DrawRecord* r = scene.record;
    r->primitive = kPrimitiveTriangleStrip, r->primitiveCount = kVertices;
    r->attributeCount = 12, r->arena = 1;
    r->state.viewport[2] = 640, r->state.viewport[3] = 480, r->state.viewportMaxZ = 1;
    TransformFixedFunctionVertices(scene.context, r);
    for (uint32_t v = 0; v < kVertices; v += 37) scene.context->output[v].values[2] = -1;
    uint32_t inside = 0;
    for (uint32_t t = 0; t + 2 < kVertices; t++) {
      bool all = true;
      for (uint32_t k = t; k < t + 3; k++) {
        const float* v = scene.context->output[k].values;
        all = all && v[2] >= 0 && v[3] >= 0.00001f && v[0] >= -8 * v[3] && v[0] <= 8 * v[3] && v[1] >= -8 * v[3] &&
              v[1] <= 8 * v[3];
      }
      inside += all;
    }
    Figures clip;
    uint32_t stored = 0;
    for (uint32_t round = 0; round < kRounds; round++) {
      uint64_t start = HostClockNow(), now;
      uint32_t passes = 0;
      do {
        ResetDrawStorage(&gDrawStorageArenas[0]);
        AssemblePrimitive(r, scene.context->output);
        passes++;
        now = HostClockNow();
      } while (now - start < 200000);
      stored = r->triangleCount;
      clip.rates.push_back((double)(kVertices - 2) * passes / Seconds(start, now));
    }
    char note[96];
    snprintf(note,
             sizeof note,
             "  (trivial accept %.1f %%; %u triangles stored from %u)",
             100.0 * inside / (kVertices - 2),
             stored,
             kVertices - 2);
    printf("assembly, a strip of %u vertices:\n", kVertices);
    Print(gpu ? "triangles placed (vertices packed, indices written)" : "triangles through the guard-band clipper",
          clip,
          "triangles",
          gpu ? "" : note);
    r->primitive = 0, r->primitiveCount = 0;
  }

  printf("through the ring: %u strips of %u vertices a frame, %s\n",
         kRingDraws,
         kRingDrawVertices,
         kOneThreadCases[kGoalCase].name);
  DrawRecord* records = RingDraws(scenes[kGoalCase]);
  const uint32_t workerCounts[] = {0, 1, 2, 4, 8};
  Figures ring[5];
  uint32_t triangles = 0;
  for (uint32_t w = 0; w < 5; w++) {
    UseWorkers(workerCounts[w]);
    RingRate(records, &triangles);  // the workers' first frame and the arena's first commit
    for (uint32_t round = 0; round < kRounds; round++) ring[w].rates.push_back(RingRate(records, &triangles));
    const uint32_t expected = kRingDraws * (kRingDrawVertices - 2) * kRingFramesPerRound;
    if (triangles != expected) {
      printf("through the ring: %u triangles stored of %u: a draw lost its output\n", triangles, expected);
      return 1;
    }
  }
  const double single = oneThread[kGoalCase].Median();
  for (uint32_t w = 0; w < 5; w++) {
    char name[64], note[96];
    if (workerCounts[w] == 0) {
      snprintf(name, sizeof name, "the game thread alone");
      note[0] = 0;
    } else {
      snprintf(name, sizeof name, "%u worker%s", workerCounts[w], workerCounts[w] == 1 ? "" : "s");
      snprintf(note, sizeof note, "  (%.2f x the one-thread transform)", ring[w].Median() / single);
    }
    Print(name, ring[w], "vertices", note);
  }
  printf("goal: %.0f M lit vertices/s on 8 workers: %s (best %.2f M)\n",
         kGoal / 1e6,
         ring[4].Best() >= kGoal ? "met" : "not met",
         ring[4].Best() / 1e6);
  return 0;
}
