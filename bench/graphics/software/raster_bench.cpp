// A typical game frame through the rasterizer: 3000 textured triangles (256 x 256, bilinear, with
// their smaller levels), blended and depth-tested at 2.5 x overdraw, then 24 HUD quads, at 640 x 480
// and 1920 x 1080 on 1, 2, 4 and 8 bands (a band per thread, as the render thread splits a frame).
// Prints milliseconds per frame, Mpixels written per second and triangles per second; built natively
// (build/bench) and for i686 (run under Wine by scripts/bench.sh).
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/render_commands.h"
#include "graphics/software/rasterizer.h"
#include "runtime/platform.h"

namespace {

enum : uint32_t { kTriangles = 3000, kHudQuads = 24, kTextureSide = 256, kFrames = 12 };

struct Scene {
  uint32_t width, height;
  uint32_t* pixels;
  float* depth;
  uint32_t* texture;
  DrawState world, hud;
  std::vector<ScreenVertex> vertices;  // three per triangle; the HUD's after the world's
  uint32_t worldTriangles;
};

uint32_t gRandom = 12345;
float Random01() {
  gRandom = gRandom * 1664525u + 1013904223u;
  return (float)(gRandom >> 8) / 16777216.0f;
}

TextureStage Stage(const uint32_t* texels, uint32_t levels) {
  TextureStage stage;
  memset(&stage, 0, sizeof stage);
  stage.texture = 1;
  stage.picture = AddressOf(texels);
  stage.width = stage.height = kTextureSide;
  stage.levels = levels;
  stage.key = 1;
  stage.addressU = stage.addressV = 1;
  stage.filtered = 1;
  stage.colourOp = stage.alphaOp = 4;
  stage.colourArg1 = stage.alphaArg1 = 2;
  stage.colourArg2 = stage.alphaArg2 = 0;
  return stage;
}

ScreenVertex Vertex(float x, float y, float z, float q, float u, float v, float alpha) {
  ScreenVertex s;
  memset(&s, 0, sizeof s);
  s.values[0] = x, s.values[1] = y, s.values[2] = z, s.values[3] = q;
  float diffuse[4] = {0.6f + 0.4f * Random01(), 0.6f + 0.4f * Random01(), 0.6f + 0.4f * Random01(), alpha};
  for (int i = 0; i < 4; i++) s.values[4 + i] = diffuse[i] * q;
  s.values[11] = q;  // fog factor 1
  s.values[12] = u * q, s.values[13] = v * q;
  return s;
}

void MakeScene(Scene* scene, uint32_t width, uint32_t height) {
  scene->width = width, scene->height = height;
  scene->pixels = (uint32_t*)PageAlloc(width * height * 4);
  scene->depth = (float*)PageAlloc(width * height * 4);
  scene->texture = (uint32_t*)PageAlloc(kTextureSide * kTextureSide * 4);
  for (uint32_t i = 0; i < kTextureSide * kTextureSide; i++) scene->texture[i] = 0xC0000000u | (i * 2654435761u >> 8);
  DrawState base;
  memset(&base, 0, sizeof base);
  base.targetData = AddressOf(scene->pixels);
  base.targetPitch = width * 4, base.targetWidth = width, base.targetHeight = height, base.targetFormat = 18;
  base.depthBuffer = AddressOf(scene->depth);
  base.viewportRect[2] = (int32_t)width, base.viewportRect[3] = (int32_t)height;
  base.colourWriteMask = 0x01010101;
  base.blending = 1, base.sourceBlend = 0x302, base.destinationBlend = 0x303, base.blendEquation = 0x8006;
  base.activeStages = 1;
  base.stages[0] = Stage(scene->texture, 9);
  scene->world = base;
  scene->world.depthTest = 1, scene->world.depthWrite = 1, scene->world.depthFunction = 0x203;
  scene->hud = base;
  scene->hud.stages[0].levels = 1;

  // Right triangles of area 2.5 W H / 3000, each showing about a quarter of the texture so that
  // a smaller level is chosen at 640 x 480 and level 0 at 1080p, as a game's would be.
  float leg = sqrtf(2.0f * 2.5f * width * height / kTriangles);
  for (uint32_t i = 0; i < kTriangles; i++) {
    float x = Random01() * (width - leg), y = Random01() * (height - leg), z = Random01();
    float q = 0.5f + Random01(), u = Random01(), v = Random01(), span = 0.25f + 0.5f * Random01();
    scene->vertices.push_back(Vertex(x, y, z, q, u, v, 0.8f));
    scene->vertices.push_back(Vertex(x + leg, y, z, q, u + span, v, 0.8f));
    scene->vertices.push_back(Vertex(x, y + leg, z, q, u, v + span, 0.8f));
  }
  scene->worldTriangles = kTriangles;
  for (uint32_t i = 0; i < kHudQuads; i++) {
    float x = (float)(i % 6) * width / 6.0f + 8, y = (i / 6) * 40.0f + 8, w = width / 8.0f, h = 32;
    ScreenVertex a = Vertex(x, y, 0, 1, 0, 0, 1), b = Vertex(x + w, y, 0, 1, 1, 0, 1);
    ScreenVertex c = Vertex(x, y + h, 0, 1, 0, 1, 1), d = Vertex(x + w, y + h, 0, 1, 1, 1, 1);
    scene->vertices.insert(scene->vertices.end(), {a, b, c, b, d, c});
  }
}

void FreeScene(Scene* scene) {
  PageFree(scene->pixels, scene->width * scene->height * 4);
  PageFree(scene->depth, scene->width * scene->height * 4);
  PageFree(scene->texture, kTextureSide * kTextureSide * 4);
}

void DrawBand(const Scene* scene, uint32_t band, uint32_t bands) {
  // The band's own rows of the clears, then its rows of every triangle.
  for (uint32_t y = 0; y < scene->height; y++) {
    if (bands >= 2 && (y >> 4) % bands != band) continue;
    memset(scene->pixels + (size_t)y * scene->width, 0x20, scene->width * 4);
    std::fill(scene->depth + (size_t)y * scene->width, scene->depth + (size_t)(y + 1) * scene->width, 16777215.0f);
  }
  const ScreenVertex* v = scene->vertices.data();
  for (uint32_t i = 0; i < scene->worldTriangles; i++, v += 3) {
    DrawTriangleSqueezed(&v[0], &scene->world, &v[1], &v[2], 12, band, bands);
  }
  for (uint32_t i = 0; i < 2 * kHudQuads; i++, v += 3)
    DrawTriangleSqueezed(&v[0], &scene->hud, &v[1], &v[2], 12, band, bands);
}

// A start semaphore per worker: with one shared one, a worker done early could take a second
// token and draw its band twice while another band waits for the next frame.
struct Pool {
  const Scene* scene;
  uint32_t bands;
  HostSemaphore* start[8];
  HostSemaphore* done;
};
Pool gPool;
uint32_t gBandNumbers[8];

void Worker(void* argument) {
  uint32_t band = *(uint32_t*)argument;
  for (;;) {
    SemaphoreWait(gPool.start[band]);
    DrawBand(gPool.scene, band, gPool.bands);
    SemaphoreRelease(gPool.done, 1);
  }
}

double FrameMilliseconds(const Scene* scene, uint32_t bands) {
  gPool.scene = scene;
  gPool.bands = bands;
  auto begin = std::chrono::steady_clock::now();
  for (uint32_t b = 1; b < bands; b++) SemaphoreRelease(gPool.start[b], 1);
  DrawBand(scene, 0, bands);
  for (uint32_t b = 1; b < bands; b++) SemaphoreWait(gPool.done);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace

int main() {
  gPool.done = SemaphoreCreate();
  for (uint32_t i = 1; i < 8; i++) {
    gPool.start[i] = SemaphoreCreate();
    gBandNumbers[i] = i;
    StartThread(Worker, &gBandNumbers[i], 256 * 1024);
  }
  printf("rasterizer: %u textured, blended, depth-tested triangles (2.5 x overdraw) + %u HUD quads, %u processors\n",
         kTriangles,
         kHudQuads,
         ProcessorCount());
  printf("%-10s %6s %12s %12s %14s %10s\n", "size", "bands", "ms/frame", "Mpixels/s", "triangles/s", "speed-up");
  const uint32_t sizes[][2] = {{640, 480}, {1920, 1080}};
  for (const auto& size : sizes) {
    Scene scene;
    MakeScene(&scene, size[0], size[1]);
    // The frame's smaller levels, as the render thread builds them before the bands draw.
    std::vector<uint8_t> commands(RenderCommandEntrySize(sizeof(CmdDrawStatePayload)));
    RenderCommand* command = (RenderCommand*)commands.data();
    command->kind = kCmdDrawState;
    command->size = (uint32_t)commands.size();
    ((CmdDrawStatePayload*)(command + 1))->state = scene.world;
    RecordedFrame frame;
    memset(&frame, 0, sizeof frame);
    frame.commands = commands.data();
    frame.used = (uint32_t)commands.size();
    PrepareFrameStagePictures(&frame);
    double single = 0;
    for (uint32_t bands : {1u, 2u, 4u, 8u}) {
      FrameMilliseconds(&scene, bands);  // warm
      uint64_t pixelsBefore = gRasterizerStatistics.pixelsWritten.load();
      std::vector<double> times;
      for (uint32_t f = 0; f < kFrames; f++) times.push_back(FrameMilliseconds(&scene, bands));
      uint64_t pixels = (gRasterizerStatistics.pixelsWritten.load() - pixelsBefore) / kFrames;
      std::sort(times.begin(), times.end());
      double ms = times[times.size() / 2];
      if (bands == 1) single = ms;
      printf("%4ux%-5u %6u %12.2f %12.1f %14.0f %9.2fx\n",
             size[0],
             size[1],
             bands,
             ms,
             pixels / ms / 1000.0,
             (kTriangles + 2 * kHudQuads) / ms * 1000.0,
             single / ms);
    }
    FreeScene(&scene);
  }
  return 0;
}
