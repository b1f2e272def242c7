/* The scenes scenario's images, defined once for the title that draws them through the game's
   Direct3D calls and reads its probes back, and for the tests that draw the same passes with Wine's
   Direct3D 9 and compare the host's --dump frames and window with them. Each image is cleared to its
   background (depth to 1) and draws its passes in order on a 640 x 480 target: blends, two crossing
   depth-tested triangles, the alpha test, fixed-function draws with linear fog and lit by a
   directional light, and 16-bit R5G6B5 and A4R4G4B4 targets. Positions are in pixels, sampled at whole coordinates as Direct3D 9 samples; the
   fixed-function passes' x and y are turned into clip space by the title (identity matrices), their
   z is the fog's depth; the lit passes' normals are given, their colours unused. Blend factors, operations and compare functions are the Xbox's numbers.
   C, for the title and the tests alike. */
#ifndef KW_TITLE_RASTER_SCENES_H
#define KW_TITLE_RASTER_SCENES_H

#include <stdint.h>

#define KW_SCENE_WIDTH 640
#define KW_SCENE_HEIGHT 480
#define KW_SCENE_FOG_START 0.0f
#define KW_SCENE_FOG_END 1.0f
#define KW_SCENE_FOG_COLOUR 0xFFC0C0C0u
#define KW_SCENE_R5G6B5 0x11 /* the 16-bit targets' formats */
#define KW_SCENE_A4R4G4B4 0x1D

typedef struct SceneVertex {
  float x, y, z, rhw;
  uint32_t colour;  /* ARGB */
  float nx, ny, nz; /* the lit passes' normal */
} SceneVertex;

typedef struct ScenePass {
  uint32_t blending, source, destination, operation;
  uint32_t depthTest, depthWrite, depthFunction;
  uint32_t alphaTest, alphaFunction, alphaReference; /* the reference as a byte */
  uint32_t fixedFunction;                            /* 1: through the transforms, fogged; 0: pre-transformed */
  const SceneVertex* vertices;                       /* three a triangle */
  uint32_t count;
} ScenePass;

/* A vertex with a colour, and one of the lit passes with a normal; 1/w is 1 throughout. */
#define KW_SCENE_V(x, y, z, colour) \
  { x, y, z, 1, colour, 0, 0, 0 }
#define KW_SCENE_N(x, y, z, nx, ny, nz) \
  { x, y, z, 1, 0, nx, ny, nz }

#define KW_SCENE_COUNT(array) (sizeof(array) / sizeof((array)[0]))
#define KW_SCENE_OPAQUE 0, 1, 0, 0x8006, 0, 0, 0x207, 0, 0x207, 0, 0
#define KW_SCENE_PASS(vertices) (vertices), KW_SCENE_COUNT(vertices)

/* Blends: an opaque flat and an opaque gouraud triangle, source alpha over both (flat and with the
   alpha changing), then adding, which saturates at 1, and the destination less the source, which
   goes below 0 in red and green. */
static const SceneVertex kSceneCover[] = {
    KW_SCENE_V(20, 20, 0.5f, 0xFF20C040u),
    KW_SCENE_V(300, 40, 0.5f, 0xFF20C040u),
    KW_SCENE_V(40, 300, 0.5f, 0xFF20C040u),
    KW_SCENE_V(330, 20, 0.5f, 0xFFFF0000u),
    KW_SCENE_V(620, 30, 0.5f, 0xFF00FF00u),
    KW_SCENE_V(470, 230, 0.5f, 0xFF0000FFu),
};
static const SceneVertex kSceneOver[] = {
    KW_SCENE_V(120, 120, 0.5f, 0x80FF8000u),
    KW_SCENE_V(300, 250, 0.5f, 0x80FF8000u),
    KW_SCENE_V(80, 290, 0.5f, 0x80FF8000u),
    KW_SCENE_V(360, 120, 0.5f, 0x20FFFFFFu),
    KW_SCENE_V(600, 100, 0.5f, 0xE0FFFFFFu),
    KW_SCENE_V(500, 260, 0.5f, 0x80000000u),
};
static const SceneVertex kSceneAdded[] = {
    KW_SCENE_V(340, 280, 0.5f, 0xFFC08040u),
    KW_SCENE_V(620, 270, 0.5f, 0xFFC08040u),
    KW_SCENE_V(480, 460, 0.5f, 0xFFC08040u),
};
static const SceneVertex kSceneTakenAway[] = {
    KW_SCENE_V(20, 320, 0.5f, 0xFFFF8000u),
    KW_SCENE_V(300, 330, 0.5f, 0xFFFF8000u),
    KW_SCENE_V(160, 470, 0.5f, 0xFFFF8000u),
};

/* Depth: a red triangle leaning back to the right, then a green one crossing it, both tested with
   less and written; no sample point lies where both are as near. */
static const SceneVertex kSceneFarther[] = {KW_SCENE_V(0, 0, 0.9f, 0xFFFF0000u),
                                            KW_SCENE_V(640, 0, 0.1f, 0xFFFF0000u),
                                            KW_SCENE_V(320, 480, 0.5f, 0xFFFF0000u)};
static const SceneVertex kSceneNearer[] = {KW_SCENE_V(0, 480, 0.8f, 0xFF00FF00u),
                                           KW_SCENE_V(640, 480, 0.3f, 0xFF00FF00u),
                                           KW_SCENE_V(320, 0, 0.4713f, 0xFF00FF00u)};

/* The alpha test: the alpha grows from the top-left corner (greater than 0x80 passes) and from the
   diagonal to the bottom-right corner (at most 0x40 passes); the colours are flat. */
static const SceneVertex kSceneAlphaGreater[] = {
    KW_SCENE_V(0, 0, 0.5f, 0x0040C0FFu), KW_SCENE_V(640, 0, 0.5f, 0xFF40C0FFu), KW_SCENE_V(0, 480, 0.5f, 0xFF40C0FFu)};
static const SceneVertex kSceneAlphaAtMost[] = {KW_SCENE_V(640, 0, 0.5f, 0x00E04020u),
                                                KW_SCENE_V(640, 480, 0.5f, 0xFFE04020u),
                                                KW_SCENE_V(0, 480, 0.5f, 0x00E04020u)};

/* Fixed-function draws with linear fog from KW_SCENE_FOG_START to _END: three flat squares at depths
   0.2, 0.5 and 0.9, and a gouraud triangle whose depth changes across it.
   Their corners lie between sample points: through clip space a corner on one would fall to either
   side. */
#define KW_SCENE_SQUARE(x1, x2, z)                                                   \
  KW_SCENE_V(x1, 20.5f, z, 0xFF2040E0u), KW_SCENE_V(x2, 20.5f, z, 0xFF2040E0u),      \
      KW_SCENE_V(x2, 200.5f, z, 0xFF2040E0u), KW_SCENE_V(x1, 20.5f, z, 0xFF2040E0u), \
      KW_SCENE_V(x2, 200.5f, z, 0xFF2040E0u), KW_SCENE_V(x1, 200.5f, z, 0xFF2040E0u)
static const SceneVertex kSceneFogged[] = {
    KW_SCENE_SQUARE(20.5f, 200.5f, 0.2f),
    KW_SCENE_SQUARE(230.5f, 410.5f, 0.5f),
    KW_SCENE_SQUARE(440.5f, 620.5f, 0.9f),
    KW_SCENE_V(20, 240, 0.1f, 0xFFFF4020u),
    KW_SCENE_V(620, 260, 0.9f, 0xFF20FF40u),
    KW_SCENE_V(320, 460, 0.5f, 0xFF4020FFu),
};

/* Lit: a directional light along +z, a material, the ambient colour (render state 105); a flat
   triangle facing the light, one facing away (the ambient and emissive parts alone) and one whose
   normals turn from the light. */
static const float kSceneLightDirection[3] = {0, 0, 1};
static const float kSceneLightDiffuse[4] = {0.9f, 0.7f, 0.5f, 1};
static const float kSceneLightAmbient[4] = {0.1f, 0.1f, 0.2f, 1};
static const float kSceneMaterialDiffuse[4] = {0.8f, 0.9f, 0.6f, 1};
static const float kSceneMaterialAmbient[4] = {0.5f, 0.4f, 0.3f, 1};
static const float kSceneMaterialEmissive[4] = {0.05f, 0.0f, 0.1f, 0};
#define KW_SCENE_AMBIENT 0xFF304050u
static const SceneVertex kSceneLit[] = {
    KW_SCENE_N(40.5f, 40.5f, 0.5f, 0, 0, -1),
    KW_SCENE_N(280.5f, 60.5f, 0.5f, 0, 0, -1),
    KW_SCENE_N(60.5f, 300.5f, 0.5f, 0, 0, -1),
    KW_SCENE_N(340.5f, 40.5f, 0.5f, 0, 0, 1),
    KW_SCENE_N(600.5f, 40.5f, 0.5f, 0, 0, 1),
    KW_SCENE_N(600.5f, 300.5f, 0.5f, 0, 0, 1),
    KW_SCENE_N(40.5f, 330.5f, 0.5f, 0, 0, -1),
    KW_SCENE_N(600.5f, 340.5f, 0.5f, 0.6f, 0, -0.8f),
    KW_SCENE_N(320.5f, 470.5f, 0.5f, 0, -0.8f, 0.6f),
};

static const ScenePass kScenePasses[] = {
    /* image 0: blends */
    {KW_SCENE_OPAQUE, KW_SCENE_PASS(kSceneCover)},
    {1, 0x302, 0x303, 0x8006, 0, 0, 0x207, 0, 0x207, 0, 0, KW_SCENE_PASS(kSceneOver)},
    {1, 1, 1, 0x8006, 0, 0, 0x207, 0, 0x207, 0, 0, KW_SCENE_PASS(kSceneAdded)},
    {1, 1, 1, 0x800B, 0, 0, 0x207, 0, 0x207, 0, 0, KW_SCENE_PASS(kSceneTakenAway)},
    /* image 1: depth */
    {0, 1, 0, 0x8006, 1, 1, 0x201, 0, 0x207, 0, 0, KW_SCENE_PASS(kSceneFarther)},
    {0, 1, 0, 0x8006, 1, 1, 0x201, 0, 0x207, 0, 0, KW_SCENE_PASS(kSceneNearer)},
    /* image 2: the alpha test */
    {0, 1, 0, 0x8006, 0, 0, 0x207, 1, 0x204, 0x80, 0, KW_SCENE_PASS(kSceneAlphaGreater)},
    {0, 1, 0, 0x8006, 0, 0, 0x207, 1, 0x203, 0x40, 0, KW_SCENE_PASS(kSceneAlphaAtMost)},
    /* image 3: fixed-function draws, fogged */
    {0, 1, 0, 0x8006, 0, 0, 0x207, 0, 0x207, 0, 1, KW_SCENE_PASS(kSceneFogged)},
    /* image 4: fixed-function draws, lit */
    {0, 1, 0, 0x8006, 0, 0, 0x207, 0, 0x207, 0, 2, KW_SCENE_PASS(kSceneLit)},
    /* images 5 and 6: the 16-bit targets, source alpha over what they hold */
    {KW_SCENE_OPAQUE, KW_SCENE_PASS(kSceneCover)},
    {1, 0x302, 0x303, 0x8006, 0, 0, 0x207, 0, 0x207, 0, 0, KW_SCENE_PASS(kSceneOver)},
};

typedef struct SceneImage {
  uint32_t background;
  /* 0: the back buffer; else the format of a surface drawn into, then copied into the back buffer */
  uint32_t targetFormat;
  uint32_t firstPass, passCount;
} SceneImage;

static const SceneImage kSceneImages[] = {
    {0xFF406080u, 0, 0, 4},
    {0xFF000000u, 0, 4, 2},
    {0xFF000000u, 0, 6, 2},
    {0xFF102030u, 0, 8, 1},
    {0xFF000000u, 0, 9, 1},
    {0xFF406080u, KW_SCENE_R5G6B5, 10, 2},
    {0xFF406080u, KW_SCENE_A4R4G4B4, 10, 2},
};
#define KW_SCENE_IMAGES KW_SCENE_COUNT(kSceneImages)
/* The 16-bit images come last: they leave no depth surface set. One frame an image, and two for
   each 16-bit one: its draws, then the frame that shows its copy. */
#define KW_SCENE_FRAMES (KW_SCENE_IMAGES + 2)

/* Probe pixels worked out by hand: RGB (alpha not compared) of the 32-bit back buffer, or of the
   16-bit image's word, each channel within the steps of its own bits (SceneChannelsOf). */
typedef struct SceneProbe {
  uint32_t image, x, y, colour;
} SceneProbe;

typedef struct SceneChannels {
  uint32_t shifts[3], bits[3], steps; /* red, green, blue */
} SceneChannels;
static inline SceneChannels SceneChannelsOf(uint32_t targetFormat) {
  SceneChannels eight = {{16, 8, 0}, {8, 8, 8}, 2}, r5g6b5 = {{11, 5, 0}, {5, 6, 5}, 1},
                a4r4g4b4 = {{8, 4, 0}, {4, 4, 4}, 1};
  return targetFormat == KW_SCENE_R5G6B5 ? r5g6b5 : targetFormat == KW_SCENE_A4R4G4B4 ? a4r4g4b4 : eight;
}

static const SceneProbe kSceneProbes[] = {
    /* blends: the background, the cover, 0xFF8000 at 128/255 over the cover and over the background,
       0x406080 + 0xC08040 saturated, 0x406080 - 0xFF8000 clamped at 0 */
    {0, 5, 5, 0x406080u},
    {0, 40, 40, 0x20C040u},
    {0, 130, 150, 0x90A020u},
    {0, 200, 240, 0xA07040u},
    {0, 480, 350, 0xFFE0C0u},
    {0, 160, 380, 0x000080u},
    /* depth: red where it is nearer or alone, green where the green one is nearer */
    {1, 320, 10, 0x00FF00u},
    {1, 100, 100, 0xFF0000u},
    {1, 540, 100, 0xFF0000u},
    {1, 320, 240, 0xFF0000u},
    {1, 320, 470, 0xFF0000u},
    {1, 100, 400, 0x00FF00u},
    {1, 560, 400, 0x00FF00u},
    {1, 20, 240, 0x000000u},
    /* the alpha test: alpha x/640 + y/480 above 0x80 passes; x/640 + y/480 - 1 at most 0x40 passes */
    {2, 40, 40, 0x000000u},
    {2, 200, 60, 0x000000u},
    {2, 300, 200, 0x40C0FFu},
    {2, 400, 100, 0x40C0FFu},
    {2, 340, 250, 0xE04020u},
    {2, 400, 330, 0x000000u},
    {2, 600, 460, 0x000000u},
    /* fog: 0x2040E0 with f = 1 - z, the rest 0xC0C0C0 */
    {3, 5, 5, 0x102030u},
    {3, 110, 110, 0x405ADAu},
    {3, 215, 110, 0x102030u},
    {3, 320, 110, 0x7080D0u},
    {3, 530, 110, 0xB0B3C3u},
    /* lit: emissive + ambient x (0x304050 + the light's ambient), + the light's diffuse facing it */
    {4, 5, 5, 0x000000u},
    {4, 100, 100, 0xE9C48Du},
    {4, 500, 100, 0x312441u},
    /* the 16-bit target: the background (8, 24, 16), the cover (4, 48, 8), the blend over the
       cover's widened 0x21C342 and over the background's widened 0x426184 */
    {5, 5, 5, 0x4310u},
    {5, 40, 40, 0x2608u},
    {5, 130, 150, 0x9504u},
    {5, 200, 240, 0xA388u},
    /* the A4R4G4B4 target: the background (4, 6, 8), the cover (2, C, 4), the blend over the cover's
       widened 0x22CC44 and over the background's widened 0x446688 */
    {6, 5, 5, 0x468u},
    {6, 40, 40, 0x2C4u},
    {6, 130, 150, 0x9A2u},
    {6, 200, 240, 0xA74u},
};
#define KW_SCENE_PROBES KW_SCENE_COUNT(kSceneProbes)

#endif
