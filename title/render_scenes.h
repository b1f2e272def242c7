/* The render scenario's scene, defined once for the title that clears it and reads its probes back
   and for the tests that compare the host's dumps with it: a background, then clears of rectangles
   (cut to the target, and an empty one), on a 640 x 480 32-bit back buffer, the same every frame.
   C, for the title and the tests alike. */
#ifndef KW_TITLE_RENDER_SCENES_H
#define KW_TITLE_RENDER_SCENES_H

#include <stdint.h>

#define KW_RENDER_WIDTH 640
#define KW_RENDER_HEIGHT 480
#define KW_RENDER_FRAMES 8
#define KW_RENDER_BACKGROUND 0xFF203040u

typedef struct RenderRectangle {
  int32_t x1, y1, x2, y2;
} RenderRectangle;

typedef struct RenderClear {
  uint32_t colour;
  uint32_t count;
  RenderRectangle rectangles[2];
} RenderClear;

/* After the background, in order; a later clear covers an earlier one. */
static const RenderClear kRenderClears[] = {
    {0xFFC08020u, 2, {{100, 80, 300, 200}, {250, 150, 400, 300}}},
    {0xFF10E010u, 1, {{560, 420, 700, 520}}}, /* past the target's corner */
    {0xFFFFFFFFu, 1, {{300, 300, 300, 400}}}, /* empty */
    {0x80402010u, 2, {{0, 470, 3, 480}, {637, 0, 640, 1}}},
};
#define KW_RENDER_CLEARS (sizeof(kRenderClears) / sizeof(kRenderClears[0]))

typedef struct RenderProbe {
  uint32_t x, y, colour;
} RenderProbe;

/* Worked out by hand from the clears above: edges, corners and the ends that are exclusive. */
static const RenderProbe kRenderProbes[] = {
    {0, 0, KW_RENDER_BACKGROUND},   {100, 80, 0xFFC08020u},  {99, 80, KW_RENDER_BACKGROUND},
    {299, 199, 0xFFC08020u},        {300, 80, KW_RENDER_BACKGROUND}, {399, 299, 0xFFC08020u},
    {400, 299, KW_RENDER_BACKGROUND}, {260, 160, 0xFFC08020u}, {639, 479, 0xFF10E010u},
    {560, 420, 0xFF10E010u},        {559, 420, KW_RENDER_BACKGROUND}, {300, 350, KW_RENDER_BACKGROUND},
    {2, 479, 0x80402010u},          {3, 479, KW_RENDER_BACKGROUND}, {639, 0, 0x80402010u},
    {639, 1, KW_RENDER_BACKGROUND},
};
#define KW_RENDER_PROBES (sizeof(kRenderProbes) / sizeof(kRenderProbes[0]))

#endif
