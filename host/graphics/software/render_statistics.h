// What the render thread counts, read on other threads by the frame statistics and the test run's
// last line. Relaxed counters: each is a figure of its own.
#pragma once

#include <stdint.h>

#include <atomic>

struct RenderStatistics {
  std::atomic<uint64_t> triangles;
  std::atomic<uint64_t> vertexFinishTime;  // 100-ns units
  std::atomic<uint64_t> renderTime;
  std::atomic<uint32_t> framesRendered;
  std::atomic<uint32_t> picturesPresented;
};
extern RenderStatistics gRenderStatistics;
