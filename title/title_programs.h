/* The vertex programs of the program scenario, as the game hands them to CreateVertexShader: a word
   whose high half is the slot count, then 16-byte slots of the Xbox vertex microcode (word 0 of each
   unused). The game's c[n] is constant n + 96. Written out by the tests' microcode assembler, whose
   readable form of each program a native test compares with these words. */
#ifndef KW_TITLE_PROGRAMS_H
#define KW_TITLE_PROGRAMS_H

#include <stdint.h>

/* o0 = v0 through the matrix c0..c3 (constants 96 to 99, one per column), o3 = v3. */
static const uint32_t kTitleTransformProgram[1 + 5 * 4] = {
    5u << 16,                                       /* the slot count */
    0x00000000, 0x00EC001B, 0x08361800, 0x00008800, /* dp4 o0.x, v0, c96 */
    0x00000000, 0x00EC201B, 0x08361800, 0x00004800, /* dp4 o0.y, v0, c97 */
    0x00000000, 0x00EC401B, 0x08361800, 0x00002800, /* dp4 o0.z, v0, c98 */
    0x00000000, 0x00EC601B, 0x08361800, 0x00001800, /* dp4 o0.w, v0, c99 */
    0x00000000, 0x0020061B, 0x08000000, 0x0000F818, /* mov o3, v3 */
};

/* The same, then the game's screen-space step, whose writes of o0 the host leaves out. */
static const uint32_t kTitleScreenStepProgram[1 + 8 * 4] = {
    8u << 16,                                       /* the slot count */
    0x00000000, 0x00EC001B, 0x08361800, 0x00008800, /* dp4 o0.x, v0, c96 */
    0x00000000, 0x00EC201B, 0x08361800, 0x00004800, /* dp4 o0.y, v0, c97 */
    0x00000000, 0x00EC401B, 0x08361800, 0x00002800, /* dp4 o0.z, v0, c98 */
    0x00000000, 0x00EC601B, 0x08361800, 0x00001800, /* dp4 o0.w, v0, c99 */
    0x00000000, 0x0020061B, 0x08000000, 0x0000F818, /* mov o3, v3 */
    0x00000000, 0x0047401B, 0xC4361800, 0x0000E800, /* mul o0.xyz, r12, c58 */
    0x00000000, 0x04000000, 0x000003FF, 0x10001804, /* rcp o0.w, r12.w */
    0x00000000, 0x0087601B, 0xC5FF886C, 0x3000E800, /* mad o0.xyz, r12, r12.w, c59 */
};

/* A palette of matrices chosen by v3.w (0, 4 or 8): o0 = v0 through c[a0.x + 100..103]. */
static const uint32_t kTitlePaletteProgram[1 + 7 * 4] = {
    7u << 16,                                       /* the slot count */
    0x00000000, 0x01A006FF, 0x08000000, 0x00000000, /* arl a0.x, v3.w */
    0x00000000, 0x00EC801B, 0x08361800, 0x00008802, /* dp4 o0.x, v0, c[a0.x + 100] */
    0x00000000, 0x00ECA01B, 0x08361800, 0x00004802, /* dp4 o0.y, v0, c[a0.x + 101] */
    0x00000000, 0x00ECC01B, 0x08361800, 0x00002802, /* dp4 o0.z, v0, c[a0.x + 102] */
    0x00000000, 0x00ECE01B, 0x08361800, 0x00001802, /* dp4 o0.w, v0, c[a0.x + 103] */
    0x00000000, 0x0020061B, 0x08000000, 0x0000E818, /* mov o3.xyz, v3 */
    0x00000000, 0x002C801B, 0x0C000000, 0x0000181A, /* mov o3.w, c[a0.x + 100] */
};

/* What the scenario hands the programs: c0..c3 (columns of a matrix that halves and moves), c-38 and
   c-37 (the viewport's scale and offset, which the screen-space step reads), and at c4, c8 and c12
   three palette matrices, each scaling by 1 - 0.2 m (w too) and moving x by 0.1 m. */
static const float kTitleProgramMatrix[16] = {0.5f, 0, 0, 0.1f, 0, 0.5f, 0, -0.1f, 0, 0, 1, 0, 0, 0, 0, 1};
static const float kTitleProgramViewport[8] = {320, -240, 1, 0, 320, 240, 0, 0};
enum { kTitleProgramVertices = 21, kTitlePaletteFloats = 48 };
/* What each frame is cleared to. */
#define KW_PROGRAMS_BACKGROUND 0xFF203040u

static inline void TitleProgramPalette(float palette[kTitlePaletteFloats]) {
  for (uint32_t k = 0; k < kTitlePaletteFloats; k++) palette[k] = 0;
  for (uint32_t m = 0; m < 3; m++) {
    for (uint32_t r = 0; r < 4; r++) palette[16 * m + 5 * r] = 1.0f - 0.2f * (float)m;
    palette[16 * m + 3] = 0.1f * (float)m;
  }
}

/* Vertex v of the fan of triangles around the middle: v0 (x, y, z, 1) and v3, a colour whose w
   names the palette matrix (0, 4 or 8). */
static inline void TitleProgramVertex(uint32_t v, float vertex[8]) {
  float step = (float)(v % 3);
  vertex[0] = v % 3 == 0 ? 0.0f : 0.05f * (float)v - 0.5f;
  vertex[1] = v % 3 == 2 ? 0.6f : -0.2f + 0.02f * (float)v;
  vertex[2] = 0.5f, vertex[3] = 1;
  vertex[4] = 0.3f * step, vertex[5] = 1.2f - 0.05f * (float)v, vertex[6] = 0.5f, vertex[7] = 4.0f * (float)(v % 3);
}

#endif
