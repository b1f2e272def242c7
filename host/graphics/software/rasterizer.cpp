#include "rasterizer.h"

RasterizerStatistics gRasterizerStatistics;

void DrawTriangleSqueezed(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1,
                          const ScreenVertex* v2, uint32_t attributeCount, uint32_t band, uint32_t bandCount) {
  RasterizeTriangle(v0, state, v1, v2, attributeCount, band, bandCount);
}

void RasterizeTriangle(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1, const ScreenVertex* v2,
                       uint32_t attributeCount, uint32_t band, uint32_t bandCount) {
  gRasterizerStatistics.trianglesEntered.fetch_add(1, std::memory_order_relaxed);
}

void PrepareFrameStagePictures(RecordedFrame* frame) {}
