/* The textured scenario's scene, defined once for the title that creates its textures and draws it
   and for the tests that compare the host's dumps with Wine's Direct3D 9 drawing the same quads: on
   a 640 x 480 target cleared to KW_TEXTURED_BACKGROUND, pre-transformed quads (quad lists of x, y, z,
   1/w, a diffuse colour and two coordinate sets) textured from textures the title makes as the game
   does: A8R8G8B8 swizzled (written through SwizzleRect) and linear, R5G6B5, DXT1, DXT5 and P8 with a
   palette; point and bilinear, wrap and clamp, modulated with the diffuse colour, two stages, and
   alpha-blended. Every coordinate is moved by half a pixel so that no sample point lies on a texel
   boundary. C, for the title and the tests alike. */
#ifndef KW_TITLE_TEXTURED_SCENES_H
#define KW_TITLE_TEXTURED_SCENES_H

#include <stdint.h>

#define KW_TEXTURED_WIDTH 640
#define KW_TEXTURED_HEIGHT 480
#define KW_TEXTURED_FRAMES 4
#define KW_TEXTURED_BACKGROUND 0xFF203040u

/* The textures, by their Xbox format numbers. */
enum {
  KW_TEXTURED_CHECKER = 0, /* A8R8G8B8 swizzled (6), 8 x 8: TexturedChecker */
  KW_TEXTURED_LINEAR,      /* A8R8G8B8 linear (18), 4 x 4: kTexturedLinear */
  KW_TEXTURED_565,         /* R5G6B5 swizzled (5), 4 x 4: kTextured565 */
  KW_TEXTURED_DXT1,        /* DXT1 (12), 8 x 8: kTexturedDxt1 */
  KW_TEXTURED_DXT5,        /* DXT5 (15), 8 x 8: kTexturedDxt5 */
  KW_TEXTURED_P8,          /* P8 (11), 4 x 4: kTexturedP8 through TexturedPaletteEntry */
  KW_TEXTURED_TEXTURES,
  KW_TEXTURED_NONE = 0xFF
};

typedef struct TexturedTexture {
  uint32_t format, width, height;
} TexturedTexture;

static const TexturedTexture kTexturedTextures[KW_TEXTURED_TEXTURES] = {
    {6, 8, 8},
    {18, 4, 4},
    {5, 4, 4},
    {12, 8, 8},
    {15, 8, 8},
    {11, 4, 4},
};

/* The checker's texels, rows top first: red and green rise with x and y, blue alternates. */
static inline uint32_t TexturedChecker(uint32_t x, uint32_t y) {
  return 0xFF000000u | (36u * x) << 16 | (36u * y) << 8 | (((x ^ y) & 1) ? 0xE0u : 0x20u);
}

static const uint32_t kTexturedLinear[16] = {
    0xFFFF0000u,
    0xFF00FF00u,
    0xFF0000FFu,
    0xFFFFFF00u,
    0xFF00FFFFu,
    0xFFFF00FFu,
    0xFF808080u,
    0xFFFFFFFFu,
    0xFF400000u,
    0xFF004000u,
    0xFF000040u,
    0xFF404040u,
    0xFFC08040u,
    0xFF40C080u,
    0xFF8040C0u,
    0xFF000000u,
};

/* Full and half channels (16 of 31, 32 of 63). */
static const uint16_t kTextured565[16] = {
    0xF800,
    0x07E0,
    0x001F,
    0xFFFF,
    0x0000,
    0x8410,
    0xF81F,
    0x07FF,
    0xFFE0,
    0x8000,
    0x0400,
    0x0010,
    0x841F,
    0xFC10,
    0x87F0,
    0x8410,
};

/* Four blocks, left to right, then top to bottom: red to blue by rows; green and white in the
   three-colour form (index 3 transparent black); yellow to black by columns; half grey to half blue
   by columns. */
static const uint8_t kTexturedDxt1[32] = {
    0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF, /* c0 F800 > c1 001F */
    0xE0, 0x07, 0xFF, 0xFF, 0x00, 0x55, 0xAA, 0xFF, /* c0 07E0 <= c1 FFFF */
    0xE0, 0xFF, 0x00, 0x00, 0xE4, 0xE4, 0xE4, 0xE4, /* c0 FFE0 > c1 0000 */
    0x10, 0x84, 0x10, 0x00, 0xE4, 0xE4, 0xE4, 0xE4, /* c0 8410 > c1 0010 */
};

/* Four blocks in the same order; texel i of a block has alpha index i mod 8. The top two blocks use
   the eight-level form (255 > 0), the bottom two the six-level one (0 <= 255); white and red. */
static const uint8_t kTexturedDxt5[64] = {
    0xFF, 0x00, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, /* white */
    0xFF, 0x00, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0x00, 0xF8, 0x55, 0x55, 0x55, 0x55, /* red */
    0x00, 0xFF, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0x00, 0xF8, 0x55, 0x55, 0x55, 0x55, /* red */
    0x00, 0xFF, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, /* white */
};

/* Indices 15 down to 1, then one far past the first sixteen entries. */
static const uint8_t kTexturedP8[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 200};
#define KW_TEXTURED_PALETTE_ENTRIES 256 /* the palette's size code 0 */
static inline uint32_t TexturedPaletteEntry(uint32_t k) {
  if (k == 200) return 0xFFC0C0C0u;
  return k < 16 ? 0xFF000040u | (16u * k) << 16 | (255u - 16u * k) << 8 : 0;
}

/* A quad: its corners in pixels (quad-list order: x1 y1, x2 y1, x2 y2, x1 y2) with a diffuse colour
   each, the coordinates at x1 y1 and x2 y2 (both sets alike; texels for the linear texture), the
   texture of stage 0 and of stage 1 (KW_TEXTURED_NONE: one stage), the filter of both (1 point, 2
   linear), the address mode (1 wrap, 3 clamp), stage 0's colour and alpha operation (2 the texture,
   4 the texture times the diffuse colour; stage 1 multiplies by its texture) and source-alpha
   blending over what is there. */
typedef struct TexturedQuad {
  float x1, y1, x2, y2;
  float u1, v1, u2, v2;
  uint32_t diffuse[4];
  uint8_t texture, second, filter, address, operation, blend;
} TexturedQuad;

#define KW_TEXTURED_WHITE \
  { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu }
static const TexturedQuad kTexturedQuads[] = {
    /* 0: the checker, 16 pixels a texel */
    {32,
     32,
     160,
     160,
     0.00390625f,
     0.00390625f,
     1.00390625f,
     1.00390625f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_CHECKER,
     KW_TEXTURED_NONE,
     1,
     1,
     2,
     0},
    /* 1: the checker twice each way, wrapped */
    {176,
     32,
     304,
     160,
     0.0078125f,
     0.0078125f,
     2.0078125f,
     2.0078125f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_CHECKER,
     KW_TEXTURED_NONE,
     1,
     1,
     2,
     0},
    /* 2: the linear texture from texel -1 to 5, bilinear and clamped */
    {320,
     32,
     448,
     160,
     -0.9765625f,
     -0.9765625f,
     5.0234375f,
     5.0234375f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_LINEAR,
     KW_TEXTURED_NONE,
     2,
     3,
     2,
     0},
    /* 3: R5G6B5 times half grey */
    {464,
     32,
     592,
     160,
     0.00390625f,
     0.00390625f,
     1.00390625f,
     1.00390625f,
     {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u},
     KW_TEXTURED_565,
     KW_TEXTURED_NONE,
     1,
     1,
     4,
     0},
    /* 4: DXT1 */
    {32,
     176,
     160,
     304,
     0.00390625f,
     0.00390625f,
     1.00390625f,
     1.00390625f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_DXT1,
     KW_TEXTURED_NONE,
     1,
     1,
     2,
     0},
    /* 5: DXT5 blended by its alpha over the background */
    {176,
     176,
     304,
     304,
     0.00390625f,
     0.00390625f,
     1.00390625f,
     1.00390625f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_DXT5,
     KW_TEXTURED_NONE,
     1,
     1,
     2,
     1},
    /* 6: P8 through its palette */
    {320,
     176,
     448,
     304,
     0.00390625f,
     0.00390625f,
     1.00390625f,
     1.00390625f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_P8,
     KW_TEXTURED_NONE,
     1,
     1,
     2,
     0},
    /* 7: two stages: the checker times R5G6B5 */
    {464,
     176,
     592,
     304,
     0.00390625f,
     0.00390625f,
     1.00390625f,
     1.00390625f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_CHECKER,
     KW_TEXTURED_565,
     1,
     1,
     2,
     0},
    /* 8: the checker bilinear across its wrapped edge */
    {32,
     320,
     160,
     448,
     0.50390625f,
     0.50390625f,
     1.50390625f,
     1.50390625f,
     KW_TEXTURED_WHITE,
     KW_TEXTURED_CHECKER,
     KW_TEXTURED_NONE,
     2,
     1,
     2,
     0},
    /* 9: R5G6B5 bilinear and clamped, times colours that change across the quad */
    {176,
     320,
     304,
     448,
     -0.244140625f,
     -0.244140625f,
     1.255859375f,
     1.255859375f,
     {0xFF404040u, 0xFFC04040u, 0xFFC0C040u, 0xFF40C040u},
     KW_TEXTURED_565,
     KW_TEXTURED_NONE,
     2,
     3,
     4,
     0},
};
#define KW_TEXTURED_QUADS (sizeof(kTexturedQuads) / sizeof(kTexturedQuads[0]))

typedef struct TexturedProbe {
  uint32_t x, y, colour, tolerance; /* the largest difference of a channel */
} TexturedProbe;

/* Worked out by hand at texel centres (16-bit channels widened as floor(x * 255 / max), the DXT
   colours and alphas by the thirds, halves, sevenths and fifths of the block's endpoints). */
static const TexturedProbe kTexturedProbes[] = {
    {40, 40, 0xFF000020u, 0},   {120, 72, 0xFFB448E0u, 0},  {152, 152, 0xFFFCFC20u, 0}, /* 0 */
    {252, 116, 0xFF2448E0u, 0}, {204, 36, 0xFF6C00E0u, 0},                              /* 1 */
    {322, 34, 0xFFFF0000u, 0},  {445, 34, 0xFFFFFF00u, 0},  {322, 157, 0xFFC08040u, 0}, /* 2 */
    {445, 157, 0xFF000000u, 0},                                                         /* 2 */
    {480, 48, 0xFF800000u, 1},  {512, 80, 0xFF424142u, 2},  {576, 48, 0xFF808080u, 1},  /* 3 */
    {40, 184, 0xFFFF0000u, 0},  {56, 216, 0xFFAA0055u, 1},  {120, 232, 0x00000000u, 0}, /* 4 */
    {136, 216, 0xFF7FFF7Fu, 1}, {72, 264, 0xFFAAAA00u, 1},  {104, 248, 0xFF838183u, 1}, /* 4 */
    {152, 280, 0xFF2B2B83u, 1},                                                         /* 4 */
    {184, 184, 0xFFFFFFFFu, 0}, {200, 184, 0xFF203040u, 0}, {216, 184, 0xDFDFE1E3u, 2}, /* 5 */
    {248, 184, 0xFFFF0000u, 0}, {216, 248, 0xD64D2633u, 2}, {280, 264, 0xFF203040u, 0}, /* 5 */
    {296, 264, 0xFFFFFFFFu, 0},                                                         /* 5 */
    {336, 192, 0xFFF00F40u, 0}, {432, 288, 0xFFC0C0C0u, 0}, {368, 256, 0xFF609F40u, 0}, /* 6 */
    {584, 200, 0xFFFC2420u, 1}, {520, 200, 0xFF002400u, 1},                             /* 7 */
};
#define KW_TEXTURED_PROBES (sizeof(kTexturedProbes) / sizeof(kTexturedProbes[0]))

#endif
