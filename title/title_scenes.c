/* The scenes scenario: the images of raster_scenes.h drawn as the game draws, through the Direct3D
   library's own addresses (vertex buffers, DrawVertices, the state words and the GPU registers the
   game's inline setters write), one image a frame ended by Swap. After each frame the title locks
   what it drew into, as the game does to read it back, and reports each probe pixel through
   DbgPrint as "scenes: image I probe X,Y: ok|FAILED (got g, expected e)"; each 16-bit image is then
   copied into the back buffer by CopyRects and shown in the next frame. "scenes: done after N
   frames, calls good G" ends it. gScenePauseMs holds each shown frame for a while, so that the
   window can be looked at. */
#include <stdint.h>

#include "address_map.h"
#include "raster_scenes.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"
#include "title_states.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

__attribute__((used)) volatile uint32_t gScenePauseMs = 0;

enum {
  kCreateDevice = 0x158F20,
  kSetGpuRegisterShadow = 0x15A040, /* fastcall: the method in ecx, the value in edx */
  kSetRenderStateDirect124 = 0x15ADD0,
  kSetRenderStateDirect128 = 0x15A2E0,
  kSetTextureStageState = 0x15A890,
  kCreateImageSurface = 0x15B320,
  kSetTransform = 0x15B330,
  kSetRenderTarget = 0x15B7B0,
  kGetBackBuffer = 0x15BC40,
  kCopyRects = 0x15BC80,
  kSetViewport = 0x15BF30,
  kClear = 0x15C9B0,
  kSetStreamSource = 0x15D3E0,
  kSetVertexShader = 0x15D780,
  kSurfaceLockRect = 0x15E410,
  kSwap = 0x1652F0,
  kSetMaterial = 0x15B490,
  kSetLight = 0x15C090,
  kLightEnable = 0x15C270,
  kCreateVertexBuffer = 0x165420,
  kVertexBufferLock = 0x165480,
  kDrawVertices = 0x165550,
  kFormatScreenDiffuse = 0x44, /* x, y, z, 1/w, colour: 20 bytes */
  kFormatXyzDiffuse = 0x42,    /* x, y, z, colour: 16 bytes */
  kFormatXyzNormal = 0x12,     /* x, y, z, normal: 24 bytes */
  kScreenStride = 20,
  kFixedStride = 16,
  kLitStride = 24,
  kTriangleList = 5,
  kMaxVertices = 64,
  /* The GPU registers behind the pixel states. */
  kAlphaTestEnable = 0x300,
  kBlendEnable = 0x304,
  kAlphaFunction = 0x33C,
  kAlphaReference = 0x340,
  kSourceBlend = 0x344,
  kDestinationBlend = 0x348,
  kBlendEquation = 0x350,
  kDepthFunction = 0x354,
  kDepthWrite = 0x35C,
};

static void Say(const char* format, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
  Call("scenes: DbgPrint keeps the convention",
       KernelThunkTable[kImportDbgPrint],
       0,
       0,
       7,
       ADDRESS(format),
       a,
       b,
       c,
       d,
       e,
       f);
}

/* The game's inline setters hand the pixel states to the library's register shadow. */
static uint32_t Register(uint32_t method, uint32_t value) {
  CheckedCall call = {0};
  call.function = kSetGpuRegisterShadow;
  call.ecx = method;
  call.edx = value;
  MakeCheckedCall(&call);
  return call.eax == 0 && CheckedCallKeptConvention(&call);
}

/* The direct render-state setters answer with the value they set: only their convention counts. */
static uint32_t SetDirect(uint32_t function, uint32_t value) {
  CheckedCall call = {0};
  call.function = function;
  call.argumentCount = 1;
  call.arguments = &value;
  call.calleePops = 4;
  MakeCheckedCall(&call);
  return CheckedCallKeptConvention(&call);
}

static void Pause(void) {
  if (gScenePauseMs == 0) return;
  int64_t interval = -(int64_t)gScenePauseMs * 10000;
  Call("scenes: KeDelayExecutionThread keeps the convention",
       KernelThunkTable[kImportKeDelayExecutionThread],
       12,
       0,
       3,
       1,
       0,
       ADDRESS(&interval));
}

/* Where each pass's vertices start in its buffer. */
static uint32_t gPassFirst[KW_SCENE_COUNT(kScenePasses)];

static void FillBuffers(uint8_t* screen, uint8_t* fixed, uint8_t* lit) {
  uint32_t screenUsed = 0, fixedUsed = 0, litUsed = 0;
  for (uint32_t p = 0; p < KW_SCENE_COUNT(kScenePasses); p++) {
    const ScenePass* pass = &kScenePasses[p];
    gPassFirst[p] = pass->fixedFunction == 2 ? litUsed : pass->fixedFunction ? fixedUsed : screenUsed;
    for (uint32_t v = 0; v < pass->count; v++) {
      const SceneVertex* in = &pass->vertices[v];
      if (pass->fixedFunction == 2) {
        uint8_t* at = lit + kLitStride * litUsed++;
        PutWord(at, FloatBits(in->x / (KW_SCENE_WIDTH / 2) - 1.0f));
        PutWord(at + 4, FloatBits(1.0f - in->y / (KW_SCENE_HEIGHT / 2)));
        PutWord(at + 8, FloatBits(in->z));
        PutWord(at + 12, FloatBits(in->nx));
        PutWord(at + 16, FloatBits(in->ny));
        PutWord(at + 20, FloatBits(in->nz));
      } else if (pass->fixedFunction) {
        /* Pixels to clip space with identity matrices: x / 320 - 1 and 1 - y / 240. */
        uint8_t* at = fixed + kFixedStride * fixedUsed++;
        PutWord(at, FloatBits(in->x / (KW_SCENE_WIDTH / 2) - 1.0f));
        PutWord(at + 4, FloatBits(1.0f - in->y / (KW_SCENE_HEIGHT / 2)));
        PutWord(at + 8, FloatBits(in->z));
        PutWord(at + 12, in->colour);
      } else {
        uint8_t* at = screen + kScreenStride * screenUsed++;
        PutWord(at, FloatBits(in->x));
        PutWord(at + 4, FloatBits(in->y));
        PutWord(at + 8, FloatBits(in->z));
        PutWord(at + 12, FloatBits(in->rhw));
        PutWord(at + 16, in->colour);
      }
    }
  }
}

static uint32_t MakeBuffer(uint32_t bytes, uint8_t** data) {
  uint32_t buffer = 0;
  *data = 0;
  uint32_t good = GOOD(kCreateVertexBuffer, 20, bytes, 0, 0, 0, ADDRESS(&buffer)) &&
                  GOOD(kVertexBufferLock, 20, buffer, 0, 0, ADDRESS(data), 0) && *data != 0;
  return good ? buffer : 0;
}

typedef struct SceneBuffers {
  uint32_t screen, fixed, lit;
} SceneBuffers;

static uint32_t DrawPass(uint32_t p, const SceneBuffers* buffers) {
  const ScenePass* pass = &kScenePasses[p];
  uint32_t good = Register(kBlendEnable, pass->blending) & Register(kSourceBlend, pass->source) &
                  Register(kDestinationBlend, pass->destination) & Register(kBlendEquation, pass->operation) &
                  Register(kDepthWrite, pass->depthWrite) & Register(kDepthFunction, pass->depthFunction) &
                  Register(kAlphaTestEnable, pass->alphaTest) & Register(kAlphaFunction, pass->alphaFunction) &
                  Register(kAlphaReference, pass->alphaReference);
  good &= SetDirect(kSetRenderStateDirect124, pass->depthTest);
  SetRenderState(kStateFog, pass->fixedFunction == 1);
  SetRenderState(kStateLighting, pass->fixedFunction == 2);
  if (pass->fixedFunction == 2) {
    good &= GOOD(kSetVertexShader, 4, kFormatXyzNormal) && GOOD(kSetStreamSource, 12, 0, buffers->lit, kLitStride);
  } else if (pass->fixedFunction) {
    good &= GOOD(kSetVertexShader, 4, kFormatXyzDiffuse) && GOOD(kSetStreamSource, 12, 0, buffers->fixed, kFixedStride);
  } else {
    good &= GOOD(kSetVertexShader, 4, kFormatScreenDiffuse) &&
            GOOD(kSetStreamSource, 12, 0, buffers->screen, kScreenStride);
  }
  good &= GOOD(kDrawVertices, 12, kTriangleList, gPassFirst[p], pass->count);
  return good;
}

static uint32_t DrawImage(uint32_t i, const SceneBuffers* buffers) {
  const SceneImage* image = &kSceneImages[i];
  uint32_t good = GOOD(kClear, 24, 0, 0, 0xF0 | 0x01, image->background, FloatBits(1.0f), 0);
  for (uint32_t p = image->firstPass; p < image->firstPass + image->passCount; p++) good &= DrawPass(p, buffers);
  return good;
}

static uint32_t Channel(uint32_t word, uint32_t shift, uint32_t bits) { return word >> shift & ((1u << bits) - 1); }

static uint32_t Near(uint32_t got, uint32_t expected, uint32_t targetFormat) {
  SceneChannels channels = SceneChannelsOf(targetFormat);
  for (uint32_t c = 0; c < 3; c++) {
    int32_t a = (int32_t)Channel(got, channels.shifts[c], channels.bits[c]);
    int32_t b = (int32_t)Channel(expected, channels.shifts[c], channels.bits[c]);
    if (a - b > (int32_t)channels.steps || b - a > (int32_t)channels.steps) return 0;
  }
  return 1;
}

/* The lock waits for the renderer to finish what was drawn into the surface. */
static uint32_t ReadProbes(uint32_t i, uint32_t surface, uint32_t targetFormat) {
  uint32_t locked[2] = {0, 0}; /* pitch, bits */
  uint32_t good = GOOD(kSurfaceLockRect, 16, surface, ADDRESS(locked), 0, 0) && locked[1] != 0;
  if (!good) return 0;
  for (uint32_t k = 0; k < KW_SCENE_PROBES; k++) {
    const SceneProbe* probe = &kSceneProbes[k];
    if (probe->image != i) continue;
    uint32_t at = locked[1] + probe->y * locked[0];
    uint32_t got = targetFormat != 0 ? *(volatile const uint16_t*)(uintptr_t)(at + probe->x * 2)
                                     : *(volatile const uint32_t*)(uintptr_t)(at + probe->x * 4) & 0xFFFFFFu;
    Say("scenes: image %u probe %u,%u: %s (got %x, expected %x)\n",
        i,
        probe->x,
        probe->y,
        ADDRESS(Near(got, probe->colour, targetFormat) ? "ok" : "FAILED"),
        got,
        probe->colour);
  }
  return 1;
}

/* The light, the material and the lighting's colour sources, as the meshes scenario sets them. */
static uint32_t SetLighting(void) {
  /* The Xbox's light: type, diffuse, specular, ambient, position, direction, range, falloff,
     three attenuations, theta, phi. */
  static uint32_t light[26];
  light[0] = 3; /* directional */
  for (uint32_t c = 0; c < 4; c++) {
    light[1 + c] = FloatBits(kSceneLightDiffuse[c]);
    light[9 + c] = FloatBits(kSceneLightAmbient[c]);
  }
  for (uint32_t c = 0; c < 3; c++) light[16 + c] = FloatBits(kSceneLightDirection[c]);
  light[20] = FloatBits(1.0f); /* constant attenuation */
  uint32_t good = GOOD(kSetLight, 8, 0, ADDRESS(light)) && GOOD(kLightEnable, 8, 0, 1);
  /* Material: diffuse, ambient, specular, emissive, power. */
  static float material[17];
  for (uint32_t c = 0; c < 4; c++) {
    material[c] = kSceneMaterialDiffuse[c];
    material[4 + c] = kSceneMaterialAmbient[c];
    material[12 + c] = kSceneMaterialEmissive[c];
  }
  good &= GOOD(kSetMaterial, 4, ADDRESS(material));
  SetRenderState(kStateColourVertex, 0);
  SetRenderState(kStateSpecularSource, 0);
  SetRenderState(kStateDiffuseSource, 0);
  SetRenderState(kStateAmbientSource, 0);
  SetRenderState(kStateEmissiveSource, 0);
  SetRenderState(kStateAmbient, KW_SCENE_AMBIENT);
  return good;
}

void RunSceneScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_SCENES) return;
  uint32_t presentation[16] = {KW_SCENE_WIDTH, KW_SCENE_HEIGHT, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0, backBuffer = 0, r5g6b5 = 0, a4r4g4b4 = 0;
  uint32_t good = GOOD(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));
  good &= GOOD(kGetBackBuffer, 12, 0, 0, ADDRESS(&backBuffer));
  good &= GOOD(kCreateImageSurface, 16, KW_SCENE_WIDTH, KW_SCENE_HEIGHT, KW_SCENE_R5G6B5, ADDRESS(&r5g6b5));
  good &= GOOD(kCreateImageSurface, 16, KW_SCENE_WIDTH, KW_SCENE_HEIGHT, KW_SCENE_A4R4G4B4, ADDRESS(&a4r4g4b4));
  uint8_t *screenData = 0, *fixedData = 0, *litData = 0;
  SceneBuffers buffers;
  buffers.screen = MakeBuffer(kMaxVertices * kScreenStride, &screenData);
  buffers.fixed = MakeBuffer(kMaxVertices * kFixedStride, &fixedData);
  buffers.lit = MakeBuffer(kMaxVertices * kLitStride, &litData);
  uint32_t surfaces = (backBuffer != 0) + (r5g6b5 != 0) + (a4r4g4b4 != 0);
  Say("scenes: device %u, surfaces %u, buffers %u %u %u%s\n",
      device != 0,
      surfaces,
      buffers.screen != 0,
      buffers.fixed != 0,
      buffers.lit != 0,
      ADDRESS(""));
  if (surfaces != 3 || buffers.screen == 0 || buffers.fixed == 0 || buffers.lit == 0) return;
  FillBuffers(screenData, fixedData, litData);
  for (uint32_t s = 0; s < KW_SCENE_COUNT(kUntexturedStages); s++) {
    good &= GOOD(kSetTextureStageState, 12, kUntexturedStages[s][0], kUntexturedStages[s][1], kUntexturedStages[s][2]);
  }
  static const uint32_t kWhole[6] = {0, 0, KW_SCENE_WIDTH, KW_SCENE_HEIGHT, 0, 0x3F800000};
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  good &= GOOD(kSetViewport, 4, ADDRESS(kWhole));
  good &= GOOD(kSetTransform, 8, 0, ADDRESS(kIdentity)); /* view */
  good &= GOOD(kSetTransform, 8, 1, ADDRESS(kIdentity)); /* projection */
  good &= GOOD(kSetTransform, 8, 6, ADDRESS(kIdentity)); /* world */
  good &= SetDirect(kSetRenderStateDirect128, 0);        /* no culling */
  good &= SetLighting();
  SetRenderState(kStateSpecular, 0);
  SetRenderState(kStateFogMode, kFogLinear);
  SetRenderState(kStateFogStart, FloatBits(KW_SCENE_FOG_START));
  SetRenderState(kStateFogEnd, FloatBits(KW_SCENE_FOG_END));
  SetRenderState(kStateFogColour, KW_SCENE_FOG_COLOUR);

  uint32_t frames = 0;
  for (uint32_t i = 0; i < KW_SCENE_IMAGES; i++) {
    uint32_t format = kSceneImages[i].targetFormat;
    if (format != 0) {
      /* No depth surface for a 16-bit target: the image draws none. */
      uint32_t surface = format == KW_SCENE_R5G6B5 ? r5g6b5 : a4r4g4b4;
      good &= GOOD(kSetRenderTarget, 8, surface, 0);
      good &= DrawImage(i, &buffers);
      good &= GOOD(kSetRenderTarget, 8, backBuffer, 0);
      good &= GOOD(kSwap, 4, 0);
      frames++;
      good &= ReadProbes(i, surface, format);
      /* Copied in place once the renderer has drawn it, and shown by the next frame. */
      good &= GOOD(kCopyRects, 20, surface, 0, 0, backBuffer, 0);
    } else {
      good &= DrawImage(i, &buffers);
    }
    good &= GOOD(kSwap, 4, 0);
    frames++;
    if (format == 0) good &= ReadProbes(i, backBuffer, 0);
    Pause();
  }
  Say("scenes: done after %u frames, calls good %u%s%s%s%s\n",
      frames,
      good,
      ADDRESS(""),
      ADDRESS(""),
      ADDRESS(""),
      ADDRESS(""));
}
