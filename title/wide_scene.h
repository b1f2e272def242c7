/* The wide scenario's pieces, defined once for the title that draws them and for the tests that
   find them in the host's dumps: 2D quads in screen pixels and the colours of every piece. Each
   colour is a different one of full channels, so that a dump shows which piece covers a pixel and no
   piece looks like a menu row (white or the highlight). C, for the title and the tests alike. */
#ifndef KW_TITLE_WIDE_SCENE_H
#define KW_TITLE_WIDE_SCENE_H

#include <stdint.h>

#define KW_WIDE_WIDTH 640
#define KW_WIDE_HEIGHT 480
#define KW_WIDE_SCREEN_QUADS 6
#define KW_WIDE_CLEAR_LEFT 440 /* the clear of the right part: x 440 to 640, every row */
#define KW_WIDE_CLEAR_COLOUR 0xFF203040u
#define KW_WIDE_FLOOR_COLOUR 0xFFFFFFFFu
#define KW_WIDE_PIECE_COLOUR 0xFF000000u /* the race's flat piece */
/* Where the race's piece lands in a 640 x 480 viewport, drawn through the projection. */
#define KW_WIDE_PIECE_LEFT 400
#define KW_WIDE_PIECE_RIGHT 500
#define KW_WIDE_PIECE_TOP 180
#define KW_WIDE_PIECE_BOTTOM 210

typedef struct WideQuad {
  float left, right, top, bottom;
  uint32_t colour;
  uint32_t flyBy; /* drawn in the fly-by's state, only in the title's even frames */
} WideQuad;

static const WideQuad kWideQuads[KW_WIDE_SCREEN_QUADS] = {
    {-0.4f, 639.6f, -0.4f, 479.6f, 0xFF0000FFu, 0}, /* 0 the backdrop, a tenth of a pixel inside every edge */
    {20, 120, 20, 60, 0xFFFF0000u, 0},              /* 1 a HUD piece at the left */
    {520, 620, 20, 60, 0xFF00FF00u, 0},             /* 2 at the right */
    {270, 370, 420, 460, 0xFFFFFF00u, 0},           /* 3 in the middle */
    {520, 620, 200, 240, 0xFFFF00FFu, 1},           /* 4 a fly-by HUD piece at the right */
    {270, 370, 200, 240, 0xFF00FFFFu, 1},           /* 5 one in the middle */
};

#endif
