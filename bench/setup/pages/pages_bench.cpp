// DrawPage of every page at UI scale 1.3 (1040 x 728) and 3.9 (3120 x 2184) with a warm glyph cache
// and backdrop, beside a plain copy of the same frame buffer in the same run; the window repaints
// every 33 ms.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "pages/page_controls.h"
#include "pages/page_drawing.h"
#include "pages/page_input.h"
#include "text/text_drawing.h"
#include "text/text_support.h"

namespace {

// The context pointer is unused; SetTextMemory takes these two with a null context, so text memory
// comes from the C heap.
void* Allocate(void*, size_t bytes) { return malloc(bytes); }
void Release(void*, void* block) { free(block); }

// Runs its body once per process, with the first font's non-empty buffer as the mark. The buffers
// are static because LoadFontFace is given pointers into them, and those must stay valid through
// every later benchmark.
void LoadFonts() {
  static std::vector<uint8_t> bytes[kTextFontCount];
  if (!bytes[0].empty()) return;
  SetTextMemory({Allocate, Release, nullptr});
  // The index here is the font number passed to TextFont and LoadFontFace, so the order of the
  // names decides which file serves which face.
  const char* names[kTextFontCount] = {
      "setup-font-0-dejavu-sans-bold.ttf", "setup-font-1-dejavu-sans.ttf", "setup-font-2-dejavu-serif-bold.ttf"};
  for (uint32_t font = 0; font < kTextFontCount; font++) {
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", KWS_SETUP_FONTS, names[font]);
    FILE* file = fopen(path, "rb");
    if (file == nullptr) abort();
    uint8_t buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes[font].insert(bytes[font].end(), buffer, buffer + got);
    fclose(file);
    if (!LoadFontFace(TextFont(font), bytes[font].data(), (uint32_t)bytes[font].size(), font)) abort();
  }
}

// A page with what it shows when busiest: a path, a progress with its log, a focused control.
SetupState BusyPage(int page) {
  SetupState state = {};
  // InitSetupState comes before the sample values, so that it cannot overwrite them; OpenPage
  // follows once they are all in place.
  InitSetupState(&state, page);
  snprintf(state.sourcePath, sizeof state.sourcePath, "%s", "D:\\Games\\Xbox\\The Quimbles Kerbwick (NTSC)");
  snprintf(state.installFolder, sizeof state.installFolder, "%s", "C:\\Games\\The Quimbles Kerbwick");
  state.sourceValidity = kSourceValid;
  state.task.plan = 4, state.task.step = 2, state.task.fraction = 0.4f;
  snprintf(state.task.stepTitle, sizeof state.task.stepTitle, "%s", "making the menu pictures");
  snprintf(state.task.note, sizeof state.task.note, "%s", "214 of 1200 pictures");
  // Fills the log to its last visible line, so a page that shows it has a full view to draw.
  for (int i = 0; i < kLogViewLines; i++)
    snprintf(state.logLines[i], sizeof state.logLines[i], "line %d of the script", i);
  state.logCount = kLogViewLines;
  snprintf(state.errorText, sizeof state.errorText, "%s", "The setup did not finish.");
  OpenPage(&state, page);
  return state;
}

void DrawEveryPage(benchmark::State& bench, float scale) {
  LoadFonts();
  // Adding 0.5 before the cast rounds to the nearest pixel: 800 x 1.3 gives 1040 and 560 x 1.3
  // gives 728, even if the float product falls just under.
  int width = (int)(800 * scale + 0.5f), height = (int)(560 * scale + 0.5f);
  std::vector<uint32_t> pixels((size_t)width * height);
  DrawTarget target;
  InitDrawTarget(&target, pixels.data(), width, height, scale);
  int page = (int)bench.range(0);
  SetupState state = BusyPage(page);
  // This first frame is drawn outside the timed loop, so one-time work does not count towards the
  // figures.
  DrawPage(&state, &target);  // the glyph cache and the backdrop warm
  float clock = 0;
  for (auto _ : bench) {
    // Each pass moves the clock on by one repaint interval, so the frames are drawn at successive
    // times and not at one frozen moment.
    state.clock = clock += 0.033f;
    DrawPage(&state, &target);
    // Makes the buffer's address escape, so the compiler must treat the drawn pixels as used.
    benchmark::DoNotOptimize(pixels.data());
  }
  bench.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " page " + std::to_string(page));
}

void PlainCopy(benchmark::State& bench, float scale) {
  int width = (int)(800 * scale + 0.5f), height = (int)(560 * scale + 0.5f);
  // Both buffers are filled before timing starts, which keeps the first touch of their memory
  // pages out of the copy's figure.
  std::vector<uint32_t> from((size_t)width * height, 0x123456), to((size_t)width * height);
  for (auto _ : bench) {
    // Four bytes a pixel: 3,028,480 bytes a pass at scale 1.3 and 27,256,320 at 3.9.
    memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
  }
  bench.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " memcpy");
}

void BM_DrawPage_Scale1_3(benchmark::State& bench) { DrawEveryPage(bench, 1.3f); }
void BM_DrawPage_Scale3_9(benchmark::State& bench) { DrawEveryPage(bench, 3.9f); }
void BM_PlainCopy_Scale1_3(benchmark::State& bench) { PlainCopy(bench, 1.3f); }
void BM_PlainCopy_Scale3_9(benchmark::State& bench) { PlainCopy(bench, 3.9f); }

BENCHMARK(BM_PlainCopy_Scale1_3)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, so this registers eight runs, pages 0 to 7, and bench.range(0) is
// the page number.
BENCHMARK(BM_DrawPage_Scale1_3)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy_Scale3_9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPage_Scale3_9)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
