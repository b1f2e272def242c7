// The rectangles of the host's pages that carry a value for a page variable (a row, an answer, a key
// of the name grid). The drawing fills this frame's list; the frame end publishes it as the last
// finished frame's list, which the pad thread reads when the pointer moves or clicks.
#pragma once

#include <stdint.h>

enum : uint32_t { kClickRegionLimit = 160 };

// Name-grid keys carry this flag with row * 256 + column.
enum : uint32_t { kClickRegionGridKey = 0x10000 };

struct ClickRegion {
  float x0, y0, x1, y1;  // 640 x 480 menu space, edges included
  uint32_t* target;      // a page-state word
  uint32_t value;
};
static_assert(sizeof(void*) != 4 || sizeof(ClickRegion) == 24);

// This frame's list: appended while the frame is drawn; nothing is added past 160 entries.
// Returns 0 when the list was full.
int AddClickRegion(float x0, float y0, float x1, float y1, uint32_t* target, uint32_t value);
uint32_t ClickRegionCount();
// The overlay reset: this frame's list starts empty.
void ResetClickRegions();

// The frame end: this frame's list becomes the last finished frame's list as a whole.
void PublishClickRegions();

// A copy of the last finished frame's list, never a mix of two frames; returns its count.
uint32_t ReadFinishedClickRegions(ClickRegion* out, uint32_t capacity);
