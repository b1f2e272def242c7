// Lines of text drawn once with the host font and kept as pictures: each line is drawn at four times
// its size (the large picture, the one the graphics card samples at high resolutions) and reduced
// 4 x 4 into the small one. 72 slots keyed by text and font; a slot is taken for another line only
// after 8 frames without use. Game thread only.
#pragma once

#include <stdint.h>

#include "host_pictures.h"

enum : uint32_t {
  kTextLineSlotCount = 72,
  kTextLineIdleFrames = 8,
  kTextLineMaxWidth = 16384,  // large picture texels: the advances are outside data
  kTextLineWarnings = 5,
};

struct TextLineSlot {
  uint32_t key;  // 0: empty
  uint32_t lastUse;
  HostPicture small;
  HostPicture large;
  uint32_t smallCapacity;  // pixels allocated
  uint32_t largeCapacity;
};

struct TextLineCache {
  TextLineSlot slots[kTextLineSlotCount];
  uint32_t refusals;  // lines not drawn in this run
};
extern TextLineCache gTextLines;

// FNV-1a over the text, then the font folded in; never 0.
uint32_t TextLineKey(const char* text, uint32_t font);

// The slot holding text drawn in font (0 to 2; a larger number draws with font 0's atlas), or -1
// without the host font, with every slot in use or without memory for the line.
int32_t CacheTextLine(const char* text, uint32_t font);
