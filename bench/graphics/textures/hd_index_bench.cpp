// The HD texture index's build for 2,200 and 100,000 pack entries in a listing's order (mostly
// ascending with every tenth out of place, and one in twenty a key seen before): appended, sorted
// in place and the first of equal keys kept. Beside it, in the same run, the peer the order asks
// for: each entry shifted into its sorted place as it comes (skipping keys already there), and
// std::sort with std::unique of the same entries (which keeps no rule about which duplicate stays).
// The goal, 100,000 entries under 0.1 s, is printed after the figures.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/textures/hd_texture_index.h"

namespace {

struct Key {
  uint32_t width, height, hash;
};

std::vector<Key> Keys(uint32_t count) {
  std::mt19937 random(count);
  std::vector<Key> keys(count);
  for (uint32_t i = 0; i < count; i++) {
    uint32_t n = i % 10 == 9 ? (uint32_t)(random() % count) : i;
    if (i % 20 == 7 && i > 0) n = (uint32_t)(random() % i);
    keys[i] = {64u << (n % 4), 64u << (n / 4 % 4), n * 2654435761u};
  }
  return keys;
}

int Less(const HdTextureEntry& a, const Key& b) {
  if (a.gameWidth != b.width) return a.gameWidth < b.width;
  if (a.gameHeight != b.height) return a.gameHeight < b.height;
  return a.contentHash < b.hash;
}

void AppendAndSort(benchmark::State& state) {
  std::vector<Key> keys = Keys((uint32_t)state.range(0));
  std::vector<HdTextureEntry> storage(keys.size() + kHdIndexSpare);
  for (auto _ : state) {
    HdTextureIndex index;
    BeginHdTextureIndex(&index, storage.data(), (uint32_t)storage.size());
    for (const Key& k : keys) AppendHdEntry(&index, k.width, k.height, k.hash, 0, 0, 0);
    FinishHdTextureIndex(&index);
    benchmark::DoNotOptimize(index.count);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)keys.size());
}

void ShiftingInsertion(benchmark::State& state) {
  std::vector<Key> keys = Keys((uint32_t)state.range(0));
  std::vector<HdTextureEntry> storage(keys.size() + kHdIndexSpare);
  for (auto _ : state) {
    uint32_t count = 0;
    for (const Key& k : keys) {
      uint32_t low = 0, high = count;
      while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (Less(storage[middle], k)) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      if (low < count && !Less(storage[low], k) && storage[low].gameWidth == k.width &&
          storage[low].gameHeight == k.height && storage[low].contentHash == k.hash) {
        continue;
      }
      memmove(&storage[low + 1], &storage[low], (count - low) * sizeof(HdTextureEntry));
      storage[low] = {k.width, k.height, k.hash};
      count++;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)keys.size());
}

bool EntryLess(const HdTextureEntry& a, const HdTextureEntry& b) {
  return Less(a, Key{b.gameWidth, b.gameHeight, b.contentHash});
}

bool EntrySame(const HdTextureEntry& a, const HdTextureEntry& b) {
  return a.gameWidth == b.gameWidth && a.gameHeight == b.gameHeight && a.contentHash == b.contentHash;
}

void StdSort(benchmark::State& state) {
  std::vector<Key> keys = Keys((uint32_t)state.range(0));
  std::vector<HdTextureEntry> storage(keys.size() + kHdIndexSpare);
  for (auto _ : state) {
    for (size_t i = 0; i < keys.size(); i++) storage[i] = {keys[i].width, keys[i].height, keys[i].hash};
    std::sort(storage.begin(), storage.begin() + (ptrdiff_t)keys.size(), EntryLess);
    size_t count = std::unique(storage.begin(), storage.begin() + (ptrdiff_t)keys.size(), EntrySame) - storage.begin();
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)keys.size());
}

BENCHMARK(AppendAndSort)->Arg(2200)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ShiftingInsertion)->Arg(2200)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdSort)->Arg(2200)->Arg(100000)->Unit(benchmark::kMillisecond);

// The console's figures, and the index's own build of 100,000 entries kept for the goal's line.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  double seconds = -1.0;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0 &&
          run.benchmark_name() == "AppendAndSort/100000") {
        seconds = run.real_accumulated_time / (double)run.iterations;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int count, char** words) {
  benchmark::Initialize(&count, words);
  if (benchmark::ReportUnrecognizedArguments(count, words)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.seconds >= 0.0) {
    printf("goal: the index of 100,000 pack entries built under 0.1 s: %s (%.2f ms)\n",
           reporter.seconds < 0.1 ? "met" : "NOT met",
           reporter.seconds * 1000.0);
  }
  return 0;
}
