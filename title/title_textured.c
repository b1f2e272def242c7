/* The textured scenario: the textures of textured_scenes.h made as the game makes them (created,
   locked and filled; the swizzled ones through the library's SwizzleRect, the palette locked and
   filled), then the scene's quads drawn every frame through the Direct3D library's own addresses
   and shown by Swap. After the first frame the title locks the back buffer, as the game does to read
   what was drawn, and reports each probe pixel through DbgPrint as "textured: probe x,y: ok|FAILED
   (got g, expected e)", then "textured: done after N frames, calls good G", which the tests read. */
#include <stdint.h>

#include "address_map.h"
#include "textured_scenes.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"
#include "title_states.h"

/* Arguments travel as 32-bit words, so a pointer goes through uintptr_t first and is then cut to
   32 bits; this holds only where addresses fit in 32 bits. */
#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

enum {
  kCreateDevice = 0x158F20,
  kRegisterShadow = 0x15A040, /* fastcall: method offset, value */
  kCreateTexture = 0x15B290,
  kGetBackBuffer = 0x15BC40,
  kSetViewport = 0x15BF30,
  kSetTexture = 0x15C360,
  kSetPalette = 0x15C4E0,
  kClear = 0x15C9B0,
  kSetStreamSource = 0x15D3E0,
  kSetVertexShader = 0x15D780,
  kSurfaceLockRect = 0x15E410,
  kTextureLockRect = 0x161160,
  kSwap = 0x1652F0,
  kPaletteLock = 0x1653F0,
  kCreateVertexBuffer = 0x165420,
  kVertexBufferLock = 0x165480,
  kCreatePalette = 0x1654E0,
  kDrawVertices = 0x165550,
  kSwizzleRect = 0x1AF7AD,
  kFormat = 0x244, /* x, y, z, 1/w, diffuse, two sets of two coordinates: 36 bytes */
  /* Four floats of position (16 bytes), the colour (4) and two sets of two floats (16) make 36; it
     must agree with kFormat and with the offsets FillQuads writes. */
  kStride = 36,
  kQuadList = 8,
  /* Stage states in the game's own array, written as its inline setters do. */
  kStageAddressU = 0,
  kStageAddressV = 1,
  kStageMagFilter = 3,
  kStageMinFilter = 4,
  kStageMipFilter = 5,
  kStageColourArg2 = 15,
  kStageAlphaArg2 = 19,
  kOpModulate = 4,
  kArgCurrent = 1,
  kArgTexture = 2,
  /* The blend registers of the register shadow. */
  kBlendEnable = 0x304,
  kBlendSource = 0x344,
  kBlendDestination = 0x348,
  kBlendEquation = 0x350,
};

/* One flag for the whole scenario. A nonzero answer from a ZERO call clears it, as does a missing
   texture or palette; MakeTextures and RunTexturedScenario stop early on it, and the last log line
   prints it. */
static uint32_t gGood = 1;

/* pops is the number of bytes the callee takes off the stack, 4 for each stack argument here:
   CreateTexture has seven and pops 28. ecx and edx matter only to the fastcall entry. */
static uint32_t Game(uint32_t function, uint32_t pops, uint32_t ecx, uint32_t edx, uint32_t count,
                     const uint32_t* arguments) {
  CheckedCall call = {0};
  call.function = function;
  call.argumentCount = count;
  call.arguments = arguments;
  call.calleePops = pops;
  call.ecx = ecx;
  call.edx = edx;
  uint32_t eax = MakeCheckedCall(&call);
  if (!CheckedCallKeptConvention(&call)) gGood = 0;
  return eax;
}

/* A call that must return 0. */
#define ZERO(function, pops, ...) \
  (gGood &=                       \
   Game((function), (pops), 0, 0, sizeof((const uint32_t[]){__VA_ARGS__}) / 4, (const uint32_t[]){__VA_ARGS__}) == 0)
/* A call whose result does not matter (SwizzleRect returns nothing). */
#define ANY(function, pops, ...) \
  Game((function), (pops), 0, 0, sizeof((const uint32_t[]){__VA_ARGS__}) / 4, (const uint32_t[]){__VA_ARGS__})

/* DbgPrint is variadic, so the caller cleans the stack and the callee pops 0. Six words are always
   passed, so each format must use up five values; the short ones end in %s fed with empty strings,
   since a plain number there would be read as a pointer. */
static void Say(const char* format, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  Call("textured: DbgPrint keeps the convention",
       KernelThunkTable[kImportDbgPrint],
       0,
       0,
       6,
       ADDRESS(format),
       a,
       b,
       c,
       d,
       e);
}

/* Both values go in registers, so nothing is on the stack to count or pop. The answer is dropped;
   only the calling convention is checked. */
static void SetRegister(uint32_t method, uint32_t value) { Game(kRegisterShadow, 0, method, value, 0, 0); }

static void CopyBytes(uint8_t* to, const void* from, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) to[i] = ((const uint8_t*)from)[i];
}

/* ---- The textures ---- */

static uint32_t gTextures[KW_TEXTURED_TEXTURES];
static uint32_t gPalette;
/* The linear source of the swizzled ones, as the game keeps its pictures before swizzling them. */
static uint32_t gSource[64];

/* Returns the address of the texels, or 0 when the call fills nothing in, because both words start
   at 0. Callers must test for 0 before writing. */
static uint32_t Lock(uint32_t texture, uint32_t* pitch) {
  uint32_t locked[2] = {0, 0}; /* pitch, bits */
  ZERO(kTextureLockRect, 20, texture, 0, ADDRESS(locked), 0, 0);
  *pitch = locked[0];
  return locked[1];
}

/* The source is packed without gaps, so its pitch is width times the bytes of a texel: 8 * 4 = 32
   for the checker, 4 * 1 = 4 for the palette indices. The pitch of the locked texture is not
   needed, since a swizzled image is not laid out in rows. */
static void Swizzle(uint32_t texture, const void* source, uint32_t width, uint32_t height, uint32_t bytes) {
  uint32_t pitch = 0;
  uint32_t bits = Lock(texture, &pitch);
  if (bits == 0) return;
  ANY(kSwizzleRect, 32, ADDRESS(source), width * bytes, 0, bits, width, height, 0, bytes);
}

static void MakeTextures(void) {
  for (uint32_t t = 0; t < KW_TEXTURED_TEXTURES; t++) {
    const TexturedTexture* texture = &kTexturedTextures[t];
    ZERO(kCreateTexture, 28, texture->width, texture->height, 1, 0, texture->format, 0, ADDRESS(&gTextures[t]));
    /* A call may answer 0 and still leave no texture, so the handle is tested as well. */
    if (gTextures[t] == 0) gGood = 0;
  }
  /* The flag is shared, so a failed device or back buffer call also ends the work here, before any
     texture is locked. */
  if (!gGood) return;
  for (uint32_t y = 0; y < 8; y++) {
    for (uint32_t x = 0; x < 8; x++) gSource[8 * y + x] = TexturedChecker(x, y);
  }
  Swizzle(gTextures[KW_TEXTURED_CHECKER], gSource, 8, 8, 4);
  Swizzle(gTextures[KW_TEXTURED_565], kTextured565, 4, 4, 2);
  Swizzle(gTextures[KW_TEXTURED_P8], kTexturedP8, 4, 4, 1);

  uint32_t pitch = 0;
  uint32_t bits = Lock(gTextures[KW_TEXTURED_LINEAR], &pitch);
  /* Copied row by row because the texture's pitch may be larger than the 16 bytes of a row. A
     failed lock skips the loop. */
  for (uint32_t y = 0; bits != 0 && y < 4; y++)
    CopyBytes((uint8_t*)(uintptr_t)(bits + y * pitch), &kTexturedLinear[4 * y], 16);
  /* Two rows of two blocks each. */
  bits = Lock(gTextures[KW_TEXTURED_DXT1], &pitch);
  /* For compressed textures the pitch spans a row of blocks, not of pixels. A DXT1 block takes 8
     bytes, so two make 16; the DXT5 blocks below take 16 each, so two make 32. */
  for (uint32_t row = 0; bits != 0 && row < 2; row++)
    CopyBytes((uint8_t*)(uintptr_t)(bits + row * pitch), &kTexturedDxt1[16 * row], 16);
  bits = Lock(gTextures[KW_TEXTURED_DXT5], &pitch);
  for (uint32_t row = 0; bits != 0 && row < 2; row++)
    CopyBytes((uint8_t*)(uintptr_t)(bits + row * pitch), &kTexturedDxt5[32 * row], 32);

  ZERO(kCreatePalette, 8, 0, ADDRESS(&gPalette));
  uint32_t colours = 0;
  if (gPalette != 0) ZERO(kPaletteLock, 12, gPalette, ADDRESS(&colours), 0);
  /* colours stays 0 both when no palette was made and when its lock gave no address, so one test
     covers both. */
  if (colours == 0) {
    gGood = 0;
    return;
  }
  for (uint32_t k = 0; k < KW_TEXTURED_PALETTE_ENTRIES; k++)
    ((volatile uint32_t*)(uintptr_t)colours)[k] = TexturedPaletteEntry(k);
}

/* ---- The quads ---- */

static void FillQuads(uint8_t* data) {
  for (uint32_t q = 0; q < KW_TEXTURED_QUADS; q++) {
    const TexturedQuad* quad = &kTexturedQuads[q];
    /* The corners run around the edge (x1,y1), (x2,y1), (x2,y2), (x1,y2), the order a quad list
       needs; u and v follow the same order so that each corner keeps its own coordinates. */
    const float x[4] = {quad->x1, quad->x2, quad->x2, quad->x1}, y[4] = {quad->y1, quad->y1, quad->y2, quad->y2};
    const float u[4] = {quad->u1, quad->u2, quad->u2, quad->u1}, v[4] = {quad->v1, quad->v1, quad->v2, quad->v2};
    for (uint32_t k = 0; k < 4; k++) {
      /* Corner 1 of quad 2 is vertex 4 * 2 + 1 = 9 and starts at byte 9 * 36 = 324. */
      uint8_t* at = data + (4 * q + k) * kStride;
      PutWord(at, FloatBits(x[k])), PutWord(at + 4, FloatBits(y[k])), PutWord(at + 8, FloatBits(0.5f)),
          PutWord(at + 12, FloatBits(1.0f));
      PutWord(at + 16, quad->diffuse[k]);
      /* Both sets get the same coordinates, at bytes 20 and 28, so a second texture lies exactly
         over the first. */
      for (uint32_t set = 0; set < 2; set++)
        PutWord(at + 20 + 8 * set, FloatBits(u[k])), PutWord(at + 24 + 8 * set, FloatBits(v[k]));
    }
  }
}

/* These are plain writes to the library's state words, not calls, so they must come before the
   draw and cannot affect gGood. Mip filtering is off because the textures have a single level. */
static void SetSampler(uint32_t stage, const TexturedQuad* quad) {
  SetStageState(stage, kStageAddressU, quad->address);
  SetStageState(stage, kStageAddressV, quad->address);
  SetStageState(stage, kStageMagFilter, quad->filter);
  SetStageState(stage, kStageMinFilter, quad->filter);
  SetStageState(stage, kStageMipFilter, 0);
}

/* States persist from one draw to the next, so each quad sets everything it depends on instead of
   relying on its neighbour. */
static void DrawQuads(void) {
  for (uint32_t q = 0; q < KW_TEXTURED_QUADS; q++) {
    const TexturedQuad* quad = &kTexturedQuads[q];
    ZERO(kSetTexture, 8, 0, gTextures[quad->texture]);
    ZERO(kSetPalette, 8, 0, quad->texture == KW_TEXTURED_P8 ? gPalette : 0);
    SetSampler(0, quad);
    SetStageState(0, kStageColourOp, quad->operation);
    SetStageState(0, kStageColourArg1, kArgTexture);
    SetStageState(0, kStageColourArg2, kArgDiffuse);
    SetStageState(0, kStageAlphaOp, quad->operation);
    SetStageState(0, kStageAlphaArg1, kArgTexture);
    SetStageState(0, kStageAlphaArg2, kArgDiffuse);
    /* Stage 1 multiplies the result of stage 0 by the second texture, with the same addressing and
       filter as the first. */
    if (quad->second != KW_TEXTURED_NONE) {
      ZERO(kSetTexture, 8, 1, gTextures[quad->second]);
      SetSampler(1, quad);
      SetStageState(1, kStageColourOp, kOpModulate);
      SetStageState(1, kStageColourArg1, kArgCurrent);
      SetStageState(1, kStageColourArg2, kArgTexture);
      SetStageState(1, kStageAlphaOp, kOpModulate);
      SetStageState(1, kStageAlphaArg1, kArgCurrent);
      SetStageState(1, kStageAlphaArg2, kArgTexture);
    } else {
      /* Without this, a second texture set for an earlier quad would still be applied to this one. */
      ZERO(kSetTexture, 8, 1, 0);
      SetStageState(1, kStageColourOp, kOpDisable);
      SetStageState(1, kStageAlphaOp, kOpDisable);
    }
    SetRegister(kBlendEnable, quad->blend);
    SetRegister(kBlendSource, 0x302);      /* source alpha */
    SetRegister(kBlendDestination, 0x303); /* one minus source alpha */
    SetRegister(kBlendEquation, 0x8006);   /* add */
    /* Quad 3 draws the four vertices from 12 to 15, matching the layout of FillQuads. */
    ZERO(kDrawVertices, 12, kQuadList, 4 * q, 4);
  }
  SetRegister(kBlendEnable, 0);
}

static uint32_t Channel(uint32_t colour, uint32_t shift) { return (colour >> shift) & 0xFF; }

/* Compares the four bytes separately, alpha included, and returns the worst: 0xFF102030 against
   0xFF142030 gives 4. The smaller is taken from the larger because unsigned subtraction would
   wrap. */
static uint32_t LargestDifference(uint32_t a, uint32_t b) {
  uint32_t most = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    uint32_t x = Channel(a, shift), y = Channel(b, shift);
    uint32_t d = x > y ? x - y : y - x;
    if (d > most) most = d;
  }
  return most;
}

void RunTexturedScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_TEXTURED) return;
  uint32_t presentation[16] = {KW_TEXTURED_WIDTH, KW_TEXTURED_HEIGHT, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  ZERO(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));
  uint32_t backBuffer = 0;
  ZERO(kGetBackBuffer, 12, 0, 0, ADDRESS(&backBuffer));
  MakeTextures();
  uint32_t buffer = 0;
  uint8_t* data = 0;
  ZERO(kCreateVertexBuffer, 20, KW_TEXTURED_QUADS * 4 * kStride, 0, 0, 0, ADDRESS(&buffer));
  if (buffer != 0) ZERO(kVertexBufferLock, 20, buffer, 0, 0, ADDRESS(&data), 0);
  Say("textured: device %u, back buffer %u, textures and buffer %u%s%s\n",
      device != 0,
      backBuffer != 0,
      gGood && data != 0,
      ADDRESS(""),
      ADDRESS(""));
  /* Leaving here prints no "done" line, so the log shows that nothing was drawn. */
  if (backBuffer == 0 || data == 0 || !gGood) return;
  /* Filled once; every frame draws the same vertices. */
  FillQuads(data);
  /* x, y, width, height, then the depth range 0 to 1, whose end is given as the bits of 1.0f. */
  static const uint32_t kWhole[6] = {0, 0, KW_TEXTURED_WIDTH, KW_TEXTURED_HEIGHT, 0, 0x3F800000};
  ZERO(kSetViewport, 4, ADDRESS(kWhole));
  SetRenderState(kStateLighting, 0);
  SetRenderState(kStateFog, 0);
  ZERO(kSetVertexShader, 4, kFormat);
  ZERO(kSetStreamSource, 12, 0, buffer, kStride);

  for (uint32_t frame = 0; frame < KW_TEXTURED_FRAMES; frame++) {
    ZERO(kClear, 24, 0, 0, 0xF0 | 0x01, KW_TEXTURED_BACKGROUND, FloatBits(1.0f), 0);
    DrawQuads();
    ZERO(kSwap, 4, 0);
    /* Later frames are only drawn and shown. */
    if (frame != 0) continue;
    /* The lock waits for the renderer to finish what was drawn into the back buffer. */
    uint32_t locked[2] = {0, 0}; /* pitch, bits */
    ZERO(kSurfaceLockRect, 16, backBuffer, ADDRESS(locked), 0, 0);
    /* If the lock gives no address, no probe line is printed, though the "done" line still
       follows. */
    for (uint32_t i = 0; locked[1] != 0 && i < KW_TEXTURED_PROBES; i++) {
      const TexturedProbe* probe = &kTexturedProbes[i];
      /* With a pitch of 2560, probe 10,2 is read 2 * 2560 + 10 * 4 = 5160 bytes into the surface. */
      uint32_t got = *(volatile const uint32_t*)(uintptr_t)(locked[1] + probe->y * locked[0] + probe->x * 4);
      Say("textured: probe %u,%u: %s (got %08x, expected %08x)\n",
          probe->x,
          probe->y,
          ADDRESS(LargestDifference(got, probe->colour) <= probe->tolerance ? "ok" : "FAILED"),
          got,
          probe->colour);
    }
  }
  /* gGood covers the calls only; a probe that fails shows up just in its own line. */
  Say("textured: done after %u frames, calls good %u%s%s%s\n",
      KW_TEXTURED_FRAMES,
      gGood,
      ADDRESS(""),
      ADDRESS(""),
      ADDRESS(""));
}
