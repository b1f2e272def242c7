// The typical game frame (typical_frame.h) as the software renderer draws it in the product: a
// recorded command list (the clear, 30 draw records of 100 triangles, the HUD's state and quads)
// handed over by HandOverFrame to the real render thread, which finishes its vertex work, builds the
// smaller levels and draws it in its bands through ExecuteCommandList. The band count is fixed when
// the render thread starts, so one run measures one count: frame_bench_software.exe BANDS [sse2]
// (sse2: the textured spans on four lanes even where the processor runs the eight-lane AVX2 path).
// Prints one line per size: ms per frame (median), Mpixels written per second, triangles per second.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "graphics/draw_record.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/render_commands.h"
#include "graphics/software/raster_span.h"
#include "graphics/software/rasterizer.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "typical_frame.h"

namespace {

enum : uint32_t { kWarmFrames = 3, kTimedFrames = 15, kAttributes = 12 };

struct SoftwareFrame {
  uint32_t width, height;
  uint32_t* pixels;
  float* depth;
  uint32_t* texture;
  ScreenVertex* world;  // in page memory: the records hold 32-bit addresses
  std::vector<ScreenVertex> hud;
  std::vector<DrawRecord*> records;
  std::vector<uint8_t> commands;
};

ScreenVertex ToScreen(const FrameVertex& f) {
  ScreenVertex s;
  memset(&s, 0, sizeof s);
  float q = f.rhw;
  s.values[0] = f.x, s.values[1] = f.y, s.values[2] = f.z, s.values[3] = q;
  s.values[4] = (float)(f.diffuse >> 16 & 255) / 255.0f * q;
  s.values[5] = (float)(f.diffuse >> 8 & 255) / 255.0f * q;
  s.values[6] = (float)(f.diffuse & 255) / 255.0f * q;
  s.values[7] = (float)(f.diffuse >> 24) / 255.0f * q;
  s.values[12] = f.u * q, s.values[13] = f.v * q;
  return s;
}

void* Append(std::vector<uint8_t>* list, uint32_t kind, uint32_t payloadSize) {
  uint32_t size = RenderCommandEntrySize(payloadSize), offset = (uint32_t)list->size();
  list->resize(offset + size);
  RenderCommand* command = (RenderCommand*)(list->data() + offset);
  command->kind = kind;
  command->size = size;
  return command + 1;
}

void MakeStates(const SoftwareFrame& f, DrawState* world, DrawState* hud) {
  DrawState base;
  memset(&base, 0, sizeof base);
  base.targetData = AddressOf(f.pixels);
  base.targetPitch = f.width * 4, base.targetWidth = f.width, base.targetHeight = f.height, base.targetFormat = 18;
  base.depthBuffer = AddressOf(f.depth);
  base.viewportRect[2] = (int32_t)f.width, base.viewportRect[3] = (int32_t)f.height;
  base.colourWriteMask = 0x01010101;
  base.blending = 1, base.sourceBlend = 0x302, base.destinationBlend = 0x303, base.blendEquation = 0x8006;
  base.activeStages = 1;
  TextureStage& stage = base.stages[0];
  stage.texture = 1;
  stage.picture = AddressOf(f.texture);
  stage.width = stage.height = kFrameTextureSide;
  stage.levels = kFrameTextureLevels;
  stage.key = 1;
  stage.addressU = stage.addressV = 1;
  stage.filtered = 1;
  stage.colourOp = stage.alphaOp = 4;
  stage.colourArg1 = stage.alphaArg1 = 2;
  stage.colourArg2 = stage.alphaArg2 = 0;
  *world = base;
  world->depthTest = 1, world->depthWrite = 1, world->depthFunction = 0x203;
  *hud = base;
  hud->stages[0].levels = 1;
}

void MakeSoftwareFrame(SoftwareFrame* f, const TypicalFrame& frame) {
  f->width = frame.width, f->height = frame.height;
  uint32_t bytes = frame.width * frame.height * 4;
  f->pixels = (uint32_t*)PageAlloc(bytes);
  f->depth = (float*)PageAlloc(bytes);
  f->texture = (uint32_t*)PageAlloc(kFrameTextureSide * kFrameTextureSide * 4);
  memcpy(f->texture, frame.texture.data(), kFrameTextureSide * kFrameTextureSide * 4);
  f->world = (ScreenVertex*)PageAlloc((uint32_t)(frame.world.size() * sizeof(ScreenVertex)));
  for (size_t i = 0; i < frame.world.size(); i++) f->world[i] = ToScreen(frame.world[i]);
  for (const FrameVertex& v : frame.hud) f->hud.push_back(ToScreen(v));
  DrawState world, hud;
  MakeStates(*f, &world, &hud);

  CmdClearPayload* clear = (CmdClearPayload*)Append(&f->commands, kCmdClear, sizeof(CmdClearPayload));
  memset(clear, 0, sizeof *clear);
  clear->targetData = world.targetData;
  clear->targetPitch = world.targetPitch, clear->targetWidth = f->width, clear->targetHeight = f->height;
  clear->targetFormat = 18;
  clear->depthBuffer = world.depthBuffer;
  clear->depthRowLength = f->width;
  clear->area[2] = (int32_t)f->width, clear->area[3] = (int32_t)f->height;
  clear->flags = 0xF1;
  clear->colour = frame.clearColour;
  clear->depth = frame.clearDepth * 16777215.0f;
  // The world as the game's draws arrive: records whose vertex work is done.
  for (uint32_t first = 0; first < kFrameTriangles; first += kFrameTrianglesPerDraw) {
    DrawRecord* record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    memset((void*)record, 0, sizeof *record);
    record->state = world;
    record->attributeCount = kAttributes;
    record->triangles = AddressOf(&f->world[3 * first]);
    record->triangleCount = kFrameTrianglesPerDraw;
    record->claim.store(kDrawDone);
    f->records.push_back(record);
    ((CmdDrawPayload*)Append(&f->commands, kCmdDraw, sizeof(CmdDrawPayload)))->record = AddressOf(record);
  }
  // The HUD as the overlay primitives record it: a state, then its triangles.
  CmdDrawStatePayload* state = (CmdDrawStatePayload*)Append(&f->commands, kCmdDrawState, sizeof(CmdDrawStatePayload));
  state->state = hud;
  state->attributeCount = kAttributes;
  for (size_t i = 0; i + 3 <= f->hud.size(); i += 3) {
    CmdTrianglePayload* triangle = (CmdTrianglePayload*)Append(&f->commands, kCmdTriangle, sizeof(CmdTrianglePayload));
    memcpy(triangle->vertices, &f->hud[i], sizeof triangle->vertices);
  }
}

// One frame through the game thread's hand-over, waiting until the render thread has drawn it.
void HandOver(SoftwareFrame* f) {
  RecordedFrame* recording = FrameBeingRecorded();
  recording->commands = f->commands.data();
  recording->used = recording->capacity = (uint32_t)f->commands.size();
  recording->draws = f->records.data();
  recording->drawCount = recording->drawCapacity = (uint32_t)f->records.size();
  HandOverFrame(1, 0);
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t bands = argc > 1 ? (uint32_t)atoi(argv[1]) : 0;
  if (bands < 1 || bands > 8) {
    fprintf(stderr, "usage: frame_bench_software.exe BANDS (1 to 8)\n");
    return 2;
  }
  bool narrow = argc > 2 && strcmp(argv[2], "sse2") == 0;
  if (narrow) SetRasterWideLanes(false);
  const char* lanes = RasterWideLanes() ? "avx2" : "sse2";
  GlobalLockInit();
  gHostOptions.renderThreads = bands;
  const uint32_t sizes[][2] = {{640, 480}, {1920, 1080}};
  for (const auto& size : sizes) {
    TypicalFrame frame;
    MakeTypicalFrame(&frame, size[0], size[1]);
    SoftwareFrame f;
    MakeSoftwareFrame(&f, frame);
    for (uint32_t i = 0; i < kWarmFrames; i++) HandOver(&f);
    uint64_t pixelsBefore = gRasterizerStatistics.pixelsWritten.load();
    std::vector<double> times;
    for (uint32_t i = 0; i < kTimedFrames; i++) {
      auto begin = std::chrono::steady_clock::now();
      HandOver(&f);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    double pixels = (double)(gRasterizerStatistics.pixelsWritten.load() - pixelsBefore) / (double)kTimedFrames;
    std::sort(times.begin(), times.end());
    double ms = times[times.size() / 2];
    uint32_t triangles = kFrameTriangles + 2 * kFrameHudQuads;
    // One line per figure set, read by frame_bench.sh: renderer, threads, size, then the figures.
    printf("frame software-%s %u %ux%u %.3f %.1f %.0f %.0f\n",
           lanes,
           bands,
           size[0],
           size[1],
           ms,
           pixels / ms / 1000.0,
           triangles / ms * 1000.0,
           pixels);
  }
  return 0;
}
