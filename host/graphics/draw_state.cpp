// The draw-state snapshot: the game's render and stage states, the register shadow and the device
// slots copied into one DrawState, with each stage's picture prepared.
#include "draw_state.h"

#include "device_state.h"
#include "frame_recording.h"
#include "graphics/textures/texture_preparation.h"
#include "host_address.h"
#include "host_resource.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "stage_pictures.h"

DrawState gDrawStateSnapshot;
HostDepthBuffer gHostDepthBuffer;
uint32_t gPromptPicturesSeenMask;
uint32_t gSmallPromptSeen;
uint32_t gBigTitlePictureSeen;
uint32_t gLastKind3TitleFrame;
uint32_t gTitleMenuSelector;
uint32_t gTitleSecondSelector;

// Splits a 0xAARRGGBB word into fractions of 1: 0xFF804000 gives red 128/255 = 0.502, green 64/255
// = 0.251, blue 0 and alpha 1. A null alpha is for callers with room for three floats only, as the
// fog colour has.
static void ColourToFloats(uint32_t argb, float* rgb, float* alpha) {
  rgb[0] = (float)((argb >> 16) & 0xFF) / 255.0f;
  rgb[1] = (float)((argb >> 8) & 0xFF) / 255.0f;
  rgb[2] = (float)(argb & 0xFF) / 255.0f;
  if (alpha != nullptr) *alpha = (float)(argb >> 24) / 255.0f;
}

// Reinterprets the bits, it does not convert the number: the word 0x3F800000 becomes 1.0, where a
// cast would give 1065353216.0.
static float WordAsFloat(uint32_t word) {
  float value;
  MemCopy(&value, &word, sizeof(value));
  return value;
}

// The depth buffer follows the target's size; an old one may still be read by a frame in flight.
static float* DepthBufferFor(uint32_t width, uint32_t height) {
  HostDepthBuffer& depth = gHostDepthBuffer;
  // Targets of equal size share one buffer and its contents; only a change of size brings a fresh
  // one.
  if (depth.values != nullptr && depth.width == width && depth.height == height) return depth.values;
  if (depth.values != nullptr) FreeGuestMemory(depth.values, depth.width * depth.height * 4);
  // Emptied before the new allocation, so that a failure below leaves no pointer to freed memory
  // and the next call tries again.
  depth.values = nullptr;
  depth.width = 0;
  depth.height = 0;
  // The product is taken in 64 bits so that a huge size cannot wrap past the test. A zero size or
  // more than 256 MB yields null.
  uint64_t bytes = (uint64_t)width * height * 4;
  if (bytes == 0 || bytes > 0x10000000) return nullptr;
  auto* values = (float*)PageAlloc((uint32_t)bytes);
  if (values == nullptr) return nullptr;
  for (uint64_t i = 0; i < (uint64_t)width * height; i++) values[i] = 1.0f;
  depth = {values, width, height};
  return values;
}

// Keeps two forms of the viewport: the integer rectangle is clipped to the target, the floats stay
// as the game set them. With x = -16, width 640 and a 640 wide target, the rectangle runs from 0
// to 624 while viewport[0] stays -16. Sums are 64-bit so that a large extent cannot overflow.
// Needs targetWidth and targetHeight already filled in.
static void FillViewport(DrawState* state) {
  const DeviceViewport& viewport = gDevice.viewport;
  int64_t left = (int32_t)viewport.x;
  int64_t top = (int32_t)viewport.y;
  int64_t right = left + viewport.width;
  int64_t bottom = top + viewport.height;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > state->targetWidth) right = state->targetWidth;
  if (bottom > state->targetHeight) bottom = state->targetHeight;
  state->viewportRect[0] = (int32_t)left;
  state->viewportRect[1] = (int32_t)top;
  state->viewportRect[2] = (int32_t)right;
  state->viewportRect[3] = (int32_t)bottom;
  state->viewport[0] = (float)(int32_t)viewport.x;
  state->viewport[1] = (float)(int32_t)viewport.y;
  state->viewport[2] = (float)viewport.width;
  state->viewport[3] = (float)viewport.height;
  state->viewportMinZ = viewport.minZ;
  state->viewportMaxZ = viewport.maxZ;
}

static void FillFog(DrawState* state) {
  // Every early return leaves the fog fields at the zeros the snapshot began with, which means no
  // fog.
  if (gHostSettings.fog == 0) return;
  uint32_t mode = RenderState(83);
  if (RenderState(82) == 0 || mode < 1 || mode > 3) return;
  // Fog moves out with the draw distance, and a setting below 1 counts as 1 so that it never comes
  // nearer. At a distance of 2, start 100 and end 400 become 200 and 800. Density is divided
  // instead: 0.01 becomes 0.005, so density times distance is the same at 200 as it was at 100.
  float scale = gHostSettings.drawDistance < 1.0f ? 1.0f : gHostSettings.drawDistance;
  state->fog = 1;
  ColourToFloats(RenderState(119), state->fogColour, nullptr);
  state->fogMode = (uint8_t)mode;
  state->fogStart = WordAsFloat(RenderState(84)) * scale;
  state->fogEnd = WordAsFloat(RenderState(85)) * scale;
  state->fogDensity = WordAsFloat(RenderState(86)) / scale;
}

static void NoteFrameMarks(const HostResource* texture) {
  uint32_t index = texture->promptIndex;
  // Prompt indices start at 1 and run in groups of three, one group to a button: indices 4 to 6
  // all give (index - 1) / 3 = 1 and set bit 1. Index 0 means the texture is no prompt.
  if (index != 0) gPromptPicturesSeenMask |= 1u << ((index - 1) / 3);
  if (texture->width == 360 && texture->height == 230) gBigTitlePictureSeen = 1;
  // The third picture of each group counts as the small one, so index 6 raises this mark and 5
  // does not. Textures 17 high in format 12 or 14 raise it without an index.
  if ((index != 0 && index % 3 == 0) || ((texture->format == 12 || texture->format == 14) && texture->height == 17)) {
    gSmallPromptSeen = 1;
  }
}

// Returns 0 when the stage is disabled, which ends the snapshot.
static int FillStage(TextureStage* stage, uint32_t s) {
  const uint32_t* states = StageStates(s);
  if (states[12] < 2) return 0;
  stage->colourOp = states[12];
  stage->colourArg1 = states[14];
  stage->colourArg2 = states[15];
  stage->colourArg0 = states[13];
  stage->alphaOp = states[16];
  stage->alphaArg1 = states[18];
  stage->alphaArg2 = states[19];
  stage->alphaArg0 = states[17];
  stage->resultArg = states[20];

  HostResource* texture = gDevice.textureSlots[s];
  if (texture == nullptr || texture->tag != kResourceTag || texture->storage == 0 ||
      texture->kind == kResourceVertexBuffer) {
    // A stage without a usable texture still counts as active: its operations and arguments are
    // kept, with texture and picture left at zero.
    return 1;
  }
  if (texture->kind == kResourceSurface && ResourceParent(texture) != nullptr) texture = ResourceParent(texture);
  stage->texture = AddressOf(texture);
  // PrepareTexture fills in the picture and its key first; the substitution runs afterwards so
  // that it has the last word on both.
  stage->picture = AddressOf(PrepareTexture(texture, gDevice.paletteSlots[s], &stage->key));
  NoteFrameMarks(texture);
  SubstituteStagePictures(stage, texture);
  // Set after the substitution, so these sizes are the game's own texture's even when another
  // picture has taken its place.
  stage->width = texture->width;
  stage->height = texture->height;
  stage->levels = texture->levels;
  stage->linear = GetTextureFormatInfo(texture->format).linear;
  stage->cube = texture->kind == kResourceCubeTexture;
  stage->addressU = states[0];
  stage->addressV = states[1];
  stage->filtered = states[3] > 1 || states[4] >= 2;
  stage->zero = 0;
  stage->borderColour = states[29];
  stage->magFilter = states[3];
  stage->minFilter = states[4];
  stage->mipFilter = states[5];
  // A face count of 0 is taken as 1, which keeps the division below from dividing by zero. Storage
  // is counted at 4 bytes a texel: 393216 bytes over 6 faces give 16384 texels each.
  uint32_t faces = texture->faces == 0 ? 1 : texture->faces;
  stage->texelsPerFace = texture->storageSize / 4 / faces;
  return 1;
}

// Fills the single scratch record, so a caller must copy what it needs before the next snapshot.
// The target's fields come early because the viewport is clipped against them.
void SnapshotDrawState() {
  DrawState* state = &gDrawStateSnapshot;
  // The helpers return early and leave fields unwritten; without this clearing, those would keep
  // values from the draw before.
  MemFill(state, 0, sizeof(DrawState));
  HostResource* target = CurrentRenderTarget();
  state->targetData = target->dataAddress;
  state->targetPitch = target->pitches[0];
  state->targetWidth = target->width;
  state->targetHeight = target->height;
  state->targetFormat = target->format;
  state->target = AddressOf(target);

  state->depthBuffer = AddressOf(DepthBufferFor(target->width, target->height));
  target->drawnTo.store(1, std::memory_order_relaxed);
  // A target that is a surface of a texture marks the parent too, so the mark is found from either
  // resource.
  if (ResourceParent(target) != nullptr) ResourceParent(target)->drawnTo.store(1, std::memory_order_relaxed);

  state->depthTest = gDevice.depthSurfaceSlot != nullptr && RenderState(124) != 0;
  // Depth is written only while the depth test is on, whatever the write register says.
  state->depthWrite = state->depthTest && GpuRegister(0x35C) != 0;
  // A register still at zero stands for a default, so the replay never meets a function of 0. The
  // blend equation and alpha function below are treated alike.
  state->depthFunction = GpuRegister(0x354) != 0 ? GpuRegister(0x354) : 0x203;
  state->blending = GpuRegister(0x304) != 0;
  state->sourceBlend = GpuRegister(0x344);
  state->destinationBlend = GpuRegister(0x348);
  state->blendEquation = GpuRegister(0x350) != 0 ? GpuRegister(0x350) : 0x8006;
  ColourToFloats(GpuRegister(0x34C), state->blendColour, &state->blendColour[3]);
  state->alphaTest = GpuRegister(0x300) != 0;
  state->alphaFunction = GpuRegister(0x33C) != 0 ? GpuRegister(0x33C) : 0x207;
  state->alphaReference = (float)(GpuRegister(0x340) & 0xFF) / 255.0f;
  state->colourWriteMask = GpuRegister(0x358);
  ColourToFloats(RenderState(129), state->textureFactor, &state->textureFactor[3]);
  state->renderState93 = RenderState(93) != 0;
  state->renderState128 = RenderState(128);

  FillFog(state);
  FillViewport(state);

  state->activeStages = 0;
  for (uint32_t s = 0; s < 4; s++) {
    // The first disabled stage ends the run: with stages 0, 1 and 3 on and 2 off, activeStages is
    // 2 and stage 3 stays zeroed.
    if (!FillStage(&state->stages[s], s)) break;
    state->activeStages = s + 1;
  }
}
