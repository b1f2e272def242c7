// Copies between the game's surfaces and its swizzle helpers. The host keeps every texture linear, so
// the swizzles are plain copies; CopyRects shrinks by whole factors by averaging boxes of pixels.
#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/resource_pixels.h"
#include "resource_entry_points.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

void KW_STDCALL SwizzleRect(const uint8_t* source, uint32_t pitch, const GuestRect* rectangle, uint8_t* destination,
                            uint32_t width, uint32_t height, const GuestPoint* point, uint32_t bytesPerPixel) {
  int64_t columns = rectangle != nullptr ? (int64_t)rectangle->right - rectangle->left : width;
  int64_t rows = rectangle != nullptr ? (int64_t)rectangle->bottom - rectangle->top : height;
  int64_t x = point != nullptr ? point->x : 0, y = point != nullptr ? point->y : 0;
  // Never past the destination texture, whatever the rectangle says.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // The corner test above leaves at least one column and one row, so this only shortens: x 48 in a
  // width of 64 leaves 16 columns. An empty or reversed rectangle ends at the test below.
  if (columns > (int64_t)width - x) columns = (int64_t)width - x;
  if (rows > (int64_t)height - y) rows = (int64_t)height - y;
  if (columns <= 0 || rows <= 0) return;
  uint32_t rowBytes = (uint32_t)columns * bytesPerPixel;
  uint32_t step = pitch != 0 ? pitch : rowBytes;
  // The source starts at the rectangle's corner, as the game's library reads it.
  if (rectangle != nullptr) source += (intptr_t)rectangle->top * step + (intptr_t)rectangle->left * bytesPerPixel;
  // The destination has no row padding: with width 64 and 4 bytes a pixel, point (2, 3) starts at
  // byte 4 * (2 + 64 * 3) = 776.
  uint8_t* to = destination + bytesPerPixel * ((uint32_t)x + width * (uint32_t)y);
  for (int64_t row = 0; row < rows; row++) {
    MemCopy(to, source, rowBytes);
    source += step;
    to += width * bytesPerPixel;
  }
}

// Steps through the source by its pitches and writes the destination without gaps, so that pointer
// simply runs on through rows and slices. A pitch of 0 means tightly packed: 16 by 16 at 4 bytes
// gives rows of 64 and slices of 1024 bytes.
void KW_STDCALL SwizzleBox(const uint8_t* source, uint32_t rowPitch, uint32_t slicePitch, const void* box,
                           uint8_t* destination, uint32_t width, uint32_t height, uint32_t depth,
                           const GuestPoint* point, uint32_t bytesPerPixel) {
  uint32_t rowBytes = width * bytesPerPixel;
  uint32_t rowStep = rowPitch != 0 ? rowPitch : rowBytes;
  uint32_t sliceStep = slicePitch != 0 ? slicePitch : height * rowStep;
  for (uint32_t z = 0; z < depth; z++) {
    const uint8_t* from = source + (uintptr_t)z * sliceStep;
    for (uint32_t y = 0; y < height; y++) {
      MemCopy(destination, from, rowBytes);
      from += rowStep;
      destination += rowBytes;
    }
  }
}

enum : uint32_t { kCopyWarningLimit = 5 };

// Gates the pixel-by-pixel paths of CopyRects. Its whole-surface copy between equal formats runs
// before this test and so takes formats outside the list too.
static bool CopyableFormat(uint32_t format) {
  return format == 16 || format == 17 || format == 18 || format == 28 || format == 29 || format == 30;
}

// Worked out for each axis on its own: 640 to 320 gives 2, while 640 to 400, an enlargement or a
// destination of 0 gives 1, a one-to-one copy. The zero test must precede the remainder, which
// would divide by it.
static uint32_t ShrinkFactor(uint32_t source, uint32_t destination) {
  return destination != 0 && destination < source && source % destination == 0 ? source / destination : 1;
}

static const uint8_t* PixelRow(const HostResource* resource, uint32_t y) {
  return AtAddress<const uint8_t>(resource->storage + y * resource->pitches[0]);
}

struct CopyArea {
  int32_t left, top, right, bottom;  // in the source, clamped to it
  int32_t x, y;                      // where it lands in the destination
};

// The rectangle clamped to the source, and its place in the destination; false when nothing is left.
static bool TakeArea(const HostResource* source, const GuestRect* rectangles, const GuestPoint* points, uint32_t i,
                     uint32_t sx, uint32_t sy, CopyArea* area) {
  GuestRect whole = {0, 0, (int32_t)source->width, (int32_t)source->height};
  GuestRect rect = rectangles != nullptr ? rectangles[i] : whole;
  area->left = rect.left < 0 ? 0 : rect.left;
  area->top = rect.top < 0 ? 0 : rect.top;
  area->right = rect.right > whole.right ? whole.right : rect.right;
  area->bottom = rect.bottom > whole.bottom ? whole.bottom : rect.bottom;
  if (area->right <= area->left || area->bottom <= area->top) return false;
  if (points != nullptr) {
    area->x = points[i].x;
    area->y = points[i].y;
  } else {
    // Without a point the area keeps its relative place in the shrunken picture: left 100 at
    // factor 2 lands at x 50.
    area->x = area->left / (int32_t)sx;
    area->y = area->top / (int32_t)sy;
  }
  return true;
}

// The graphics card holds what was drawn: the copy goes to it as a recorded block of pixels.
static void RecordCopy(HostResource* source, const GuestRect* rectangles, uint32_t count, HostResource* destination,
                       const GuestPoint* points, uint32_t sx, uint32_t sy) {
  // Without rectangles count is ignored and the whole source is the one area.
  uint32_t areas = rectangles != nullptr ? count : 1;
  for (uint32_t i = 0; i < areas; i++) {
    CopyArea area;
    if (!TakeArea(source, rectangles, points, i, sx, sy, &area)) continue;
    uint32_t width = (uint32_t)(area.right - area.left), height = (uint32_t)(area.bottom - area.top);
    uint32_t bytes = width * height * 4;
    auto* block = (uint32_t*)PageAlloc(bytes);
    if (block == nullptr) FatalError("d3d: out of memory for a copy of %ux%u pixels", width, height);
    for (uint32_t y = 0; y < height; y++) {
      const uint8_t* row = PixelRow(source, (uint32_t)area.top + y);
      for (uint32_t x = 0; x < width; x++) {
        // Alpha is forced to full here, whereas CopyInMemory averages the source's alpha along
        // with the colours.
        block[y * width + x] = DecodePixel((uint32_t)area.left + x, row, source->format) | 0xFF000000u;
      }
    }
    // The block keeps the source's size and the target size goes beside it: 640x480 at factor 2 is
    // passed with a 320x240 target. The block is freed right after, so the callee must be done
    // with it when it returns.
    RecordCopyPixels(destination, (uint32_t)area.x, (uint32_t)area.y, width / sx, height / sy, width, height, block);
    PageFree(block, bytes);
  }
}

static void CopyInMemory(HostResource* source, const GuestRect* rectangles, uint32_t count, HostResource* destination,
                         const GuestPoint* points, uint32_t sx, uint32_t sy) {
  uint32_t areas = rectangles != nullptr ? count : 1;
  uint32_t boxPixels = sx * sy;
  for (uint32_t i = 0; i < areas; i++) {
    CopyArea area;
    if (!TakeArea(source, rectangles, points, i, sx, sy, &area)) continue;
    // Pixels that do not fill a box are dropped: 5 columns at factor 2 make 2 blocks, and the
    // fifth column is left out.
    int64_t blockWidth = (area.right - area.left) / (int32_t)sx, blockHeight = (area.bottom - area.top) / (int32_t)sy;
    for (int64_t by = 0; by < blockHeight; by++) {
      int64_t y = area.y + by;
      // A point may put part of the area outside the destination. Such rows, and such columns
      // below, are skipped one at a time; the signed 64-bit position keeps a negative place from
      // wrapping.
      if (y < 0 || y >= destination->height) continue;
      uint8_t* to = AtAddress<uint8_t>(destination->storage + (uint32_t)y * destination->pitches[0]);
      for (int64_t bx = 0; bx < blockWidth; bx++) {
        int64_t x = area.x + bx;
        if (x < 0 || x >= destination->width) continue;
        uint32_t sums[4] = {0, 0, 0, 0};
        for (uint32_t j = 0; j < sy; j++) {
          const uint8_t* row = PixelRow(source, (uint32_t)(area.top + by * sy + j));
          for (uint32_t k = 0; k < sx; k++) {
            uint32_t argb = DecodePixel((uint32_t)(area.left + bx * sx + k), row, source->format);
            for (uint32_t c = 0; c < 4; c++) sums[c] += argb >> (8 * c) & 0xFF;
          }
        }
        uint32_t argb = 0;
        // Each channel's mean is rounded down: 10, 20, 30 and 41 sum to 101 and give 25. With both
        // factors 1 the box is a single pixel and only the format can change.
        for (uint32_t c = 0; c < 4; c++) argb |= sums[c] / boxPixels << (8 * c);
        EncodePixel((uint32_t)x, to, destination->format, argb);
      }
    }
  }
  BumpResourceVersion(destination);
}

uint32_t KW_STDCALL CopyRects(HostResource* source, const GuestRect* rectangles, uint32_t count,
                              HostResource* destination, const GuestPoint* points) {
  // Comes before any pixel is touched, since the paths below read the source's storage directly
  // and may write the destination's.
  SyncHandOverFrame();
  if (source == nullptr || destination == nullptr) return 0;
  if (source->tag != kResourceTag || destination->tag != kResourceTag) return 0;
  const HostResource* parent = ResourceParent(destination);
  // A surface view and its parent have separate drawnTo flags, so both are asked. If either is
  // set, or this is the back buffer, writing to storage alone would miss the picture the card
  // holds.
  bool onCard = gGpuRendererActive != 0 &&
                (destination->drawnTo.load(std::memory_order_relaxed) != 0 || destination == gDevice.backBuffer ||
                 (parent != nullptr && parent->drawnTo.load(std::memory_order_relaxed) != 0));

  if (!onCard && rectangles == nullptr && points == nullptr && source->format == destination->format &&
      source->width == destination->width && source->height == destination->height) {
    // The smaller pitch keeps a row from running past either side when their padding differs. The
    // loop counts stored rows, not pixel height.
    uint32_t rowBytes = source->pitches[0] < destination->pitches[0] ? source->pitches[0] : destination->pitches[0];
    for (uint32_t y = 0; y < source->rows[0]; y++) {
      MemCopy(AtAddress<void>(destination->storage + y * destination->pitches[0]), PixelRow(source, y), rowBytes);
    }
    BumpResourceVersion(destination);
    return 0;
  }

  // An unsupported pair leaves the destination as it was and still returns 0, so the game sees no
  // failure.
  if (!CopyableFormat(source->format) || !CopyableFormat(destination->format)) {
    if (gResourceWarnings.copyFormats < kCopyWarningLimit) {
      gResourceWarnings.copyFormats++;
      LogMessage(kLogWarning, "CopyRects: format %02x -> %02x not supported", source->format, destination->format);
    }
    return 0;
  }

  uint32_t sx = ShrinkFactor(source->width, destination->width);
  uint32_t sy = ShrinkFactor(source->height, destination->height);
  if (onCard) {
    RecordCopy(source, rectangles, count, destination, points, sx, sy);
  } else {
    CopyInMemory(source, rectangles, count, destination, points, sx, sy);
  }
  return 0;
}
