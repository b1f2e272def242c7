#include "command_executor.h"

#include "graphics/draw_record.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/resource_pixels.h"
#include "raster_span.h"
#include "rasterizer.h"

// The build's SSE2 baseline turns these into 16-byte stores; alignment 4 is all a row promises.
typedef uint32_t Store32x4 __attribute__((vector_size(16), aligned(4)));
typedef uint16_t Store16x8 __attribute__((vector_size(16), aligned(2)));

static void FillRow32(uint32_t* row, uint32_t count, uint32_t value) {
  Store32x4 quad = {value, value, value, value};
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) *(Store32x4*)(row + i) = quad;
  for (; i < count; i++) row[i] = value;
}

static void FillRow16(uint16_t* row, uint32_t count, uint16_t value) {
  Store16x8 eight = {value, value, value, value, value, value, value, value};
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) *(Store16x8*)(row + i) = eight;
  for (; i < count; i++) row[i] = value;
}

static void FillRowFloat(float* row, uint32_t count, float value) {
  uint32_t bits;
  __builtin_memcpy(&bits, &value, 4);
  FillRow32((uint32_t*)row, count, bits);
}

static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

static void ClearBox(const CmdClearPayload* clear, const int32_t box[4], uint32_t band, uint32_t bandCount) {
  // The area comes from the clipped viewport; the target's own size bounds it once more.
  int32_t x0 = Max(box[0], 0), y0 = Max(box[1], 0);
  int32_t x1 = Min(box[2], (int32_t)clear->targetWidth), y1 = Min(box[3], (int32_t)clear->targetHeight);
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t count = (uint32_t)(x1 - x0);
  bool colour = (clear->flags & 0xF0) != 0 && clear->targetData != 0;
  bool depth = (clear->flags & 1) != 0 && clear->depthBuffer != 0 && (int32_t)clear->depthRowLength >= x1;
  // Each target in its own layout, as the triangles write it: 32 bits only into 32-bit rows.
  TargetKind kind = TargetKindOf(clear->targetFormat);
  if (colour && kind == kTargetRefused) {
    WarnRefusedFormat(clear->targetFormat);
    colour = false;
  }
  bool wide = kind == kTarget32;
  uint16_t narrow = 0;
  if (kind == kTarget565) narrow = ToR5G6B5(clear->colour);
  if (kind == kTargetOther16) {
    uint8_t encoded[2] = {0, 0};
    EncodePixel(0, encoded, clear->targetFormat, clear->colour);
    narrow = (uint16_t)(encoded[0] | encoded[1] << 8);
  }
  uint8_t* pixels = AtAddress<uint8_t>(clear->targetData);
  float* depths = AtAddress<float>(clear->depthBuffer);
  for (int32_t y = y0; y < y1; y++) {
    if (!RowInBand(y, band, bandCount)) continue;
    uint8_t* row = pixels + (uint32_t)y * clear->targetPitch;
    if (colour && !wide) FillRow16((uint16_t*)row + x0, count, narrow);
    if (colour && wide) FillRow32((uint32_t*)row + x0, count, clear->colour);
    if (depth) FillRowFloat(depths + (uint32_t)y * clear->depthRowLength + x0, count, clear->depth);
  }
}

void ExecuteClear(const CmdClearPayload* clear, uint32_t band, uint32_t bandCount) {
  const int32_t* area = clear->area;
  uint32_t count = clear->rectangleCount < kClearRectangleLimit ? clear->rectangleCount : kClearRectangleLimit;
  if (count == 0) {
    ClearBox(clear, area, band, bandCount);
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    const ClearRectangle& r = clear->rectangles[i];
    int32_t box[4] = {Max(area[0], r.x1), Max(area[1], r.y1), Min(area[2], r.x2), Min(area[3], r.y2)};
    ClearBox(clear, box, band, bandCount);
  }
}

static void DrawRecordTriangles(const DrawRecord* record, uint32_t band, uint32_t bandCount) {
  const ScreenVertex* vertices = AtAddress<const ScreenVertex>(record->triangles);
  if (vertices == nullptr) return;
  for (uint32_t i = 0; i < record->triangleCount; i++) {
    const ScreenVertex* v = vertices + 3 * i;
    DrawTriangleSqueezed(&v[0], &record->state, &v[1], &v[2], record->attributeCount, band, bandCount);
  }
}

void ExecuteCommandList(const RecordedFrame* frame, uint32_t band, uint32_t bandCount) {
  const CmdDrawStatePayload* current = nullptr;
  const uint8_t* commands = frame->commands;
  uint32_t used = frame->used;
  for (uint32_t offset = 0; offset + sizeof(RenderCommand) <= used;) {
    const RenderCommand* entry = (const RenderCommand*)(commands + offset);
    uint32_t size = entry->size;
    if (size < sizeof(RenderCommand) || size > used - offset) break;  // a damaged list ends here
    const void* payload = entry + 1;
    uint32_t payloadSize = size - sizeof(RenderCommand);
    switch (entry->kind) {
      case kCmdDrawState:
        if (payloadSize >= sizeof(CmdDrawStatePayload)) current = (const CmdDrawStatePayload*)payload;
        break;
      case kCmdTriangle:
        if (current != nullptr && payloadSize >= sizeof(CmdTrianglePayload)) {
          const ScreenVertex* v = ((const CmdTrianglePayload*)payload)->vertices;
          DrawTriangleSqueezed(&v[0], &current->state, &v[1], &v[2], current->attributeCount, band, bandCount);
        }
        break;
      case kCmdClear:
        if (payloadSize >= sizeof(CmdClearPayload)) ExecuteClear((const CmdClearPayload*)payload, band, bandCount);
        break;
      case kCmdDraw:
        if (payloadSize >= sizeof(CmdDrawPayload)) {
          const DrawRecord* record = AtAddress<const DrawRecord>(((const CmdDrawPayload*)payload)->record);
          if (record != nullptr) DrawRecordTriangles(record, band, bandCount);
        }
        current = nullptr;
        break;
      default: break;
    }
    offset += size;
  }
}
