// The frame pacing as the game sees it: the test title's timed frames in Kerbwick.exe under Wine
// (the low half of KeQueryPerformanceCounter at each Swap's return, 600 frames) at fps_limit 60 with
// a light scene and with 10 ms of the game thread's own work a frame, at 30 and at 144. Beside each,
// in the same run, the peer: a loop in this process that sleeps whole milliseconds (Sleep with a
// 1 ms timer resolution) to the same deadlines. Mean, standard deviation, 99th percentile and worst
// frame time in ms.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "address_map.h"
#include "title_run.h"

namespace {

struct Figures {
  double mean, deviation, p99, worst;
  size_t count;
};

Figures Summarise(const std::vector<double>& frames) {
  Figures f = {0, 0, 0, 0, frames.size()};
  if (frames.empty()) return f;
  for (double t : frames) f.mean += t;
  f.mean /= (double)frames.size();
  for (double t : frames) f.deviation += (t - f.mean) * (t - f.mean);
  f.deviation = sqrt(f.deviation / (double)frames.size());
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  f.p99 = sorted[std::min(sorted.size() - 1, (size_t)(0.99 * (double)sorted.size()))];
  f.worst = sorted.back();
  return f;
}

void Print(const char* what, const Figures& f) {
  printf("  %-34s %4zu frames: mean %7.3f ms, sd %6.3f ms, p99 %7.3f ms, worst %7.3f ms\n",
         what,
         f.count,
         f.mean,
         f.deviation,
         f.p99,
         f.worst);
}

// Frame times of the title's timed frames, in ms.
std::vector<double> HostFrames(const std::string& xbe, uint32_t limit) {
  TitleRunSetup setup;
  setup.xbe = xbe;
  setup.files["Kerbwick.ini"] = "fps_limit = " + std::to_string(limit) + "\r\n";
  setup.reads.push_back({KW_FRAMES_RECORDS, 4 * (1 + KW_FRAMES_RECORD_COUNT)});
  TitleRun run = RunTitle("pacing-" + std::to_string(limit), setup);
  std::vector<double> frames;
  auto found = run.memory.find(KW_FRAMES_RECORDS);
  if (found == run.memory.end()) {
    printf("  (the run left no records: %s)\n",
           run.log.substr(run.log.size() > 400 ? run.log.size() - 400 : 0).c_str());
    return frames;
  }
  const uint32_t* records = (const uint32_t*)found->second.data();
  uint32_t count = std::min<uint32_t>(records[0], KW_FRAMES_RECORD_COUNT);
  for (uint32_t i = 2; i <= count; i++) frames.push_back((double)(uint32_t)(records[i] - records[i - 1]) / 10000.0);
  return frames;
}

// The peer: deadlines a period apart, slept to in whole milliseconds.
std::vector<double> PeerFrames(uint32_t limit, uint32_t count, uint32_t busyMs) {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  auto ms = [&](const LARGE_INTEGER& t) { return (double)t.QuadPart * 1000.0 / (double)frequency.QuadPart; };
  double period = 1000.0 / limit;
  QueryPerformanceCounter(&now);
  double deadline = ms(now), last = ms(now);
  std::vector<double> frames;
  for (uint32_t i = 0; i < count; i++) {
    if (busyMs != 0) {
      QueryPerformanceCounter(&now);
      double until = ms(now) + busyMs;
      while (QueryPerformanceCounter(&now), ms(now) < until) {}
    }
    deadline += period;
    for (;;) {
      QueryPerformanceCounter(&now);
      double left = deadline - ms(now);
      if (left <= 0) break;
      Sleep((DWORD)left);
    }
    QueryPerformanceCounter(&now);
    frames.push_back(ms(now) - last);
    last = ms(now);
  }
  return frames;
}

}  // namespace

int main() {
  timeBeginPeriod(1);
  struct Case {
    const char* what;
    const char* xbe;
    uint32_t limit, busyMs;
  };
  const Case cases[] = {
      {"fps_limit 60, light", "kerbwick-title-frames-bench.xbe", 60, 0},
      {"fps_limit 60, 10 ms of work a frame", "kerbwick-title-frames-bench-busy.xbe", 60, 10},
      {"fps_limit 30", "kerbwick-title-frames-bench.xbe", 30, 0},
      {"fps_limit 144", "kerbwick-title-frames-bench.xbe", 144, 0},
  };
  printf("frame pacing (goal at 60: mean within 0.1 ms of 16.667 ms, sd at most 0.5 ms)\n");
  for (const Case& c : cases) {
    printf("%s (period %.3f ms)\n", c.what, 1000.0 / c.limit);
    Print("Kerbwick.exe, the title's frames", Summarise(HostFrames(c.xbe, c.limit)));
    Print("peer: whole-ms Sleep to deadlines", Summarise(PeerFrames(c.limit, 300, c.busyMs)));
    fflush(stdout);
  }
  timeEndPeriod(1);
  return 0;
}
