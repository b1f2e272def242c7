// The host's drawing over the game's picture: textured quads recorded into the frame being recorded,
// placed in a 640 x 480 space whatever the target's size, and the helpers above them (text lines,
// the Controls page's pictures, button prompts, the pending picture). Game thread only, on the
// thread that records the frame.
#pragma once

#include <stdint.h>

#include "host_pictures.h"

struct HostResource;

enum : uint32_t {
  kOverlaySlotCount = 100,
  kOverlayFirstPageSlot = 2,    // the counter starts each frame here...
  kOverlayLastPageSlot = 95,    // ...and nothing is taken from it past here
  kOverlayDrawStateSlots = 96,  // 96 and 97: the draw-state code's
  kOverlayPendingSlot = 99,
};

// Layout modes copied into each quad: where a wide picture puts it.
enum : uint32_t { kOverlayLayoutCentre = 2, kOverlayLayoutLeft = 3, kOverlayLayoutRight = 4 };

// Quad kinds, in the top byte of a quad's flags word.
enum : uint32_t {
  kOverlayFlagsTextLine = 0x6A000000,
  kOverlayFlagsControlsPicture = 0x60000000,
  kOverlayFlagsPending = 0x7B000000,
  kOverlayFlagsGlow = 0x80000,  // flipped when a prompt is drawn in its glow style
};

struct OverlayState {
  uint32_t slotCounter;  // the next slot for page drawing; the frame end sets it back to 2
  uint32_t layoutMode;
  float textScale;  // DrawTextCentered's factor
};
extern OverlayState gOverlay;

// The texture record of an overlay slot (the HostResource layout the renderers read), or null
// for a number past 99 or when the records could not be made.
HostResource* OverlaySlotRecord(uint32_t slot);

// One textured quad of picture at (x, y), width x height in the 640 x 480 space; the hi picture, when
// given with pixels, is what the graphics card samples. The flags word is the stage's key.
void RecordOverlayQuad(uint32_t slot, HostResource* target, float x, float y, float width, float height,
                       const HostPicture* picture, const HostPicture* hi, uint32_t flags);

// The drawing aspect used for widescreen placement on that target, or 0.
float WidescreenFactor(const HostResource* target);

// The next page slot from the counter; 0 once the counter has passed 95.
int TakeOverlayPageSlot(uint32_t* slot);

// One line of text centred on (x, y) at the overlay text scale.
void DrawTextCentered(const char* text, HostResource* target, float x, float y, uint32_t font);
// A Controls page picture with its left edge at x, centred on y; its drawn width goes to outWidth
// (0 when nothing was drawn).
void DrawCachedPictureCentered(uint32_t index, HostResource* target, float x, float y, float* outWidth);
// A picture fitted in a box; a normal-style button prompt is drawn in its glow style instead.
void DrawPromptPictureFitted(uint32_t slot, HostResource* target, float x, float y, float width, float height,
                             const HostPicture* picture, const HostPicture* hi, uint32_t flags);

// A host picture standing for a game texture, drawn once at the next overlay: its rectangle belongs
// to a 125 x 125 reference square.
struct PendingPicture {
  HostPicture picture;
  HostPicture hi;
  HostResource* target;
  float x, y, width, height;
  uint32_t pending;
};
extern PendingPicture gPendingPicture;

void DrawPendingPicture();
