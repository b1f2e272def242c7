#include "draw_recording.h"

#include "device_state.h"
#include "direct3d/frame_pacing.h"
#include "direct3d/vertex_shaders.h"
#include "draw_state.h"
#include "frame_recording.h"
#include "game/game_addresses.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/vertex/primitive_assembly.h"
#include "graphics/vertex/vertex_jobs.h"
#include "graphics/vertex/vertex_program.h"
#include "guest_memory.h"
#include "host_address.h"
#include "host_resource.h"
#include "menus/pages/host_page_state.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

RowBucket gRowBuckets[kRowBucketCount];
DrawRecordingStatistics gDrawRecordingStatistics;
uint32_t gFullScreen3DDrawSeen;
RaceMapViewport gRaceMapViewport;

// Records are carved from blocks that are never given back; the frames' arrays reuse them.
struct DrawRecordBlocks {
  uint8_t* block;
  uint32_t left;
  uint32_t carved;
};
static DrawRecordBlocks gRecordBlocks;

struct DropCounts {
  uint32_t unknownShader;
  uint32_t missingProgram;
  uint32_t absurdRange;
};
static DropCounts gDrops;

uint32_t DrawRecordsCarved() { return gRecordBlocks.carved; }

void ResetDrawRecorderForTest() {
  gDrops = {};
  gDrawRecordingStatistics = {};
  gFullScreen3DDrawSeen = 0;
  gRaceMapViewport = {};
}

// Transforms of the device, in the Xbox numbering.
enum : uint32_t { kTransformView = 0, kTransformProjection = 1, kTransformTexture0 = 2, kTransformWorld = 6 };
// Render states of the lighting.
enum : uint32_t {
  kStateLighting = 92,
  kStateColourVertex = 95,
  kStateSpecularSource = 100,
  kStateDiffuseSource = 101,
  kStateAmbientSource = 102,
  kStateEmissiveSource = 103,
  kStateAmbient = 105,
};
// Stage states of the texture coordinates.
enum : uint32_t { kStageTransformFlags = 21, kStageCoordinateIndex = 28 };
// Values of the game's state word.
enum : uint32_t {
  kGameStateFrontEnd2 = 2,
  kGameStateFrontEnd8 = 8,
  kGameStateFlyBy = 0x10,
  kGameStateRacing = 0x20,
  kGameStatePaused = 0x40,
  kGameStateLogos = 0x2000,
  kGameStateFrontEnd8000 = 0x8000,
};

void MatrixMultiply4x4(const float* a, const float* b, float* out) {
  for (uint32_t i = 0; i < 4; i++) {
    for (uint32_t j = 0; j < 4; j++) {
      float sum = 0.0f;
      for (uint32_t k = 0; k < 4; k++) sum += a[4 * i + k] * b[4 * k + j];
      out[4 * i + j] = sum;
    }
  }
}

int32_t CountRowsAboveNewest() {
  uint32_t now = CurrentFrameNumber();
  const RowBucket* newest = nullptr;
  for (const RowBucket& bucket : gRowBuckets) {
    if (bucket.kind == 0 || now - bucket.frame > 4) continue;
    if (newest == nullptr || bucket.frame > newest->frame) newest = &bucket;
  }
  if (newest == nullptr) return -1;
  float top = newest->y - 8.0f;
  uint32_t frame = newest->frame;
  int32_t count = 0;
  for (const RowBucket& bucket : gRowBuckets) {
    uint32_t apart = bucket.frame > frame ? bucket.frame - frame : frame - bucket.frame;
    if (bucket.kind == 0 && apart <= 1 && bucket.y < top) count++;
  }
  return count;
}

static uint32_t FloatBits(float value) {
  uint32_t bits;
  MemCopy(&bits, &value, sizeof(bits));
  return bits;
}

static uint64_t RoundUp16(uint64_t bytes) { return (bytes + 15) & ~(uint64_t)15; }

// What step 5 finds out about a draw, for the host's overlays and the widescreen rules.
struct DrawClassification {
  uint32_t racing, frontEnd, widescreen, hudDrop, promptCandidate, hostPageFlags, raceMap, hudWide, vrPose;
  uint32_t newPauseMenu, hasMenuScale;
  float raceMapViewport[4];
};

// Recognises the race map: the game draws it into a small square viewport of the back buffer.
static bool IsRaceMapViewport(uint32_t gameState, const DrawState& state) {
  if (gameState < kGameStateRacing || gameState > 0x1FFF || gHostSettings.hudStyleModern != 1) return false;
  if (state.target != AddressOf(gDevice.backBuffer) || state.targetWidth == 0) return false;
  float scale = 640.0f / (float)state.targetWidth;
  float width = state.viewport[2] * scale, height = state.viewport[3] * scale;
  float apart = height > width ? height - width : width - height;
  return width >= 100.0f && width <= 160.0f && apart <= 1.5f;
}

static DrawClassification ClassifyDraw(const VertexShaderRecord* layout, const DrawState& state) {
  DrawClassification c = {};
  uint32_t gameState = GuestWord(GAME_STATE_WORD);
  const float* projection = gDevice.transforms[kTransformProjection];
  // Racing: the game's state word says a race is on.
  c.racing = gameState == kGameStateRacing;
  // Front end: the game's menus (and the start-up logos before them) are up.
  c.frontEnd = gameState == kGameStateFrontEnd2 || gameState == kGameStateFrontEnd8 || gameState == kGameStateLogos ||
               gameState == kGameStateFrontEnd8000;
  // VR pose: a head pose is in use for the frame; none until the VR bridge samples one.
  c.vrPose = 0;
  // Hud wide: the hud setting is wide and no VR pose moves the picture; the HUD goes to the edges.
  c.hudWide = gHostSettings.hudWide == 1 && c.vrPose == 0;
  // Widescreen: a 3D draw that may be widened, its positions through the matrices (a program, or a
  // perspective projection); pre-transformed and orthographic draws are the game's 2D pieces.
  c.widescreen = layout->pretransformed == 0 && (layout->hasProgram != 0 || projection[11] != 0.0f);
  // HUD drop: the race's fly-by intro with the modern HUD, whose side pieces the host hides.
  c.hudDrop = gameState == kGameStateFlyBy && gHostSettings.hudStyleModern == 1;
  // Prompt candidate: a textured draw in the menus or the pause screen, where the button prompts are.
  c.promptCandidate = (c.frontEnd || gameState == kGameStatePaused) && state.stages[0].texture != 0;
  // Host page: one of the host's pages is open over this draw.
  c.hostPageFlags = AnyHostPageOpen() ? kDrawHostPageOpen : 0;
  // New pause menu: the host's own pause menu is up; none until its hooks exist.
  c.newPauseMenu = 0;
  // Menu scale: the host's new menus move and scale the game's menu lines; none give them yet.
  c.hasMenuScale = 0;
  // Race map: the small square viewport of the map while racing with the modern HUD; remembered for
  // the overlays (its recolouring joins here once the race-map pictures exist).
  c.raceMap = IsRaceMapViewport(gameState, state);
  if (c.raceMap) {
    for (uint32_t i = 0; i < 4; i++) c.raceMapViewport[i] = state.viewport[i];
    MemCopy(gRaceMapViewport.rectangle, c.raceMapViewport, sizeof(c.raceMapViewport));
    gRaceMapViewport.frame = CurrentFrameNumber();
    gRaceMapViewport.seen = 1;
  }
  return c;
}

static uint8_t ClassificationByte(const DrawClassification& c) {
  return (uint8_t)((c.racing ? kDrawClassRacing : 0) | (c.frontEnd ? kDrawClassFrontEnd : 0) |
                   (c.widescreen ? kDrawClassWidescreen : 0) | (c.hudDrop ? kDrawClassHudDrop : 0) |
                   (c.promptCandidate ? kDrawClassPromptCandidate : 0) | (c.raceMap ? kDrawClassRaceMap : 0));
}

// The slot's record, carved anew when the array has none there yet; null when memory ran out.
static DrawRecord* TakeRecord(RecordedFrame* frame) {
  if (frame->drawCount == frame->drawCapacity) {
    uint32_t capacity = frame->drawCapacity == 0 ? kFirstDrawArrayCapacity : frame->drawCapacity * 2;
    auto** draws = (DrawRecord**)PageAlloc(capacity * (uint32_t)sizeof(DrawRecord*));
    if (draws == nullptr) FatalError("out of memory for the frame's draw records (%u)", capacity);
    if (frame->drawCapacity != 0) MemCopy(draws, frame->draws, frame->drawCapacity * sizeof(DrawRecord*));
    PageFree(frame->draws, frame->drawCapacity * (uint32_t)sizeof(DrawRecord*));
    frame->draws = draws;
    frame->drawCapacity = capacity;
  }
  DrawRecord*& slot = frame->draws[frame->drawCount];
  if (slot == nullptr) {
    DrawRecordBlocks& blocks = gRecordBlocks;
    if (blocks.left < kDrawRecordSlotBytes) {
      blocks.block = (uint8_t*)PageAlloc(kDrawRecordBlockBytes);
      if (blocks.block == nullptr) FatalError("out of memory for the draw records");
      blocks.left = kDrawRecordBlockBytes;
    }
    slot = (DrawRecord*)blocks.block;
    blocks.block += kDrawRecordSlotBytes;
    blocks.left -= kDrawRecordSlotBytes;
    blocks.carved++;
    MemFill(slot, 0, sizeof(DrawRecord));
    slot->claim.store(kDrawDone, std::memory_order_relaxed);
  }
  DrawRecord* record = slot;
  record->claim.store(kDrawRecording, std::memory_order_relaxed);
  frame->drawCount++;
  return record;
}

// The layout's program decoded once per shader, kept with it; without memory the draw goes the
// fixed-function way and the next draw tries again.
static void DecodeProgramOnce(VertexShaderRecord* layout) {
  if (layout->hasProgram == 0 || layout->decodedProgram != 0 || layout->slotCount == 0) return;
  auto* ops = (DecodedVertexOp*)PageAlloc(layout->slotCount * (uint32_t)sizeof(DecodedVertexOp));
  if (ops == nullptr) return;
  DecodeVertexProgram(AtAddress<uint8_t>(layout->program), layout->slotCount, ops);
  layout->decodedProgram = AddressOf(ops);
}

struct VertexRange {
  uint64_t lowest, highest;
};

static VertexRange RangeOf(uint32_t count, const uint16_t* indices, uint32_t start, uint32_t base) {
  if (indices == nullptr) return {start, (uint64_t)start + count - 1};
  VertexRange range = {UINT64_MAX, 0};
  for (uint32_t i = 0; i < count; i++) {
    uint64_t vertex = (uint64_t)indices[i] + base;
    if (vertex < range.lowest) range.lowest = vertex;
    if (vertex > range.highest) range.highest = vertex;
  }
  return range;
}

// The bytes of stream s the draw needs from the lowest vertex on, cut to what its buffer holds.
static uint64_t StreamLength(const VertexShaderRecord& layout, uint32_t s, const VertexRange& range, uint64_t* start) {
  const DeviceStream& stream = gDevice.streams[s];
  uint64_t reach = 0;
  bool read = false;
  for (uint32_t i = 0; i < layout.inputCount && i < kVertexInputLimit; i++) {
    const VertexInput& input = layout.inputs[i];
    if (input.stream != s) continue;
    read = true;
    uint64_t end = (uint64_t)input.offset + input.size;
    if (end > reach) reach = end;
  }
  const HostResource* buffer = stream.buffer;
  if (!read || buffer == nullptr || buffer->storage == 0) return 0;
  *start = (uint64_t)stream.stride * range.lowest;
  if (*start >= buffer->storageSize) return 0;
  uint64_t needed = (uint64_t)stream.stride * (range.highest - range.lowest) + reach;
  uint64_t held = buffer->storageSize - *start;
  return needed < held ? needed : held;
}

static void CopyTransformInputs(DrawRecord* record, const VertexShaderRecord& layout) {
  const float* world = gDevice.transforms[kTransformWorld];
  float worldView[16];
  MatrixMultiply4x4(world, gDevice.transforms[kTransformView], worldView);
  MatrixMultiply4x4(worldView, gDevice.transforms[kTransformProjection], record->composite);
  MemCopy(record->lighting, world, sizeof(record->lighting));
  MemCopy(record->depth, worldView, sizeof(record->depth));
  for (uint32_t stage = 0; stage < kStageCount; stage++) {
    const uint32_t* states = StageStates(stage);
    record->textureCoordinateIndex[stage] = states[kStageCoordinateIndex];
    record->textureTransformFlags[stage] = states[kStageTransformFlags];
    if ((states[kStageTransformFlags] & 0xFF) != 0) {
      MemCopy(record->textureMatrix[stage], gDevice.transforms[kTransformTexture0 + stage], 64);
    }
  }
  record->lightingOn = RenderState(kStateLighting);
  if (record->lightingOn == 0 || layout.hasProgram != 0 || layout.pretransformed != 0) return;
  record->colourVertex = RenderState(kStateColourVertex);
  record->diffuseSource = RenderState(kStateDiffuseSource);
  record->ambientSource = RenderState(kStateAmbientSource);
  record->specularSource = RenderState(kStateSpecularSource);
  record->emissiveSource = RenderState(kStateEmissiveSource);
  record->ambientColour = RenderState(kStateAmbient);
  MemCopy(record->material, gDevice.material, sizeof(record->material));
  for (uint32_t light = 0; light < kDrawLightCount; light++) {
    record->lightEnabled[light] = gDevice.lightEnabled[light] != 0;
    if (record->lightEnabled[light] != 0) MemCopy(record->lights[light], gDevice.lights[light], kDrawLightBytes);
  }
}

static void FillClassification(DrawRecord* record, const DrawClassification& c) {
  record->racing = c.racing;
  record->frontEnd = c.frontEnd;
  record->widescreen = c.widescreen;
  record->hudDrop = c.hudDrop;
  record->promptCandidate = c.promptCandidate;
  record->hostPageFlags = c.hostPageFlags;
  record->frameNumber = CurrentFrameNumber();
  record->raceMap = c.raceMap;
  record->hudWide = c.hudWide;
  record->newPauseMenu = c.newPauseMenu;
  record->vrPose = c.vrPose;
  record->hasMenuScale = c.hasMenuScale;
  MemCopy(record->raceMapViewport, c.raceMapViewport, sizeof(record->raceMapViewport));
  record->classification = ClassificationByte(c);
}

static bool IsDebugFrame() {
  uint32_t debugFrame = gHostOptions.debugFrame;
  return debugFrame != 0 && debugFrame == CurrentFrameNumber();
}

void RecordDraw(uint32_t primitive, uint32_t count, const uint16_t* indices, uint32_t start) {
  uint64_t began = HostClockNow();
  uint32_t handle = gDevice.vertexShader;
  auto* layout = const_cast<VertexShaderRecord*>(GetVertexLayout(handle, nullptr));
  if (layout == nullptr) {
    if (++gDrops.unknownShader <= kDrawDropLinesLogged) {
      LogMessage(kLogWarning, "render: unknown vertex shader %x", handle);
    }
    return;
  }
  if (layout->hasProgram != 0 && (layout->program == 0 || layout->slotCount == 0)) {
    if (++gDrops.missingProgram <= kDrawDropLinesLogged) {
      LogMessage(kLogWarning, "render: programmable vertex shader %x without a program skipped", handle);
    }
    return;
  }
  if (count == 0) return;

  DecodeProgramOnce(layout);
  // The software renderer places on the CPU, --test-gpu-vs on both; a renderer that places on the
  // graphics card fixes the mode at its own start-up, before this.
  SetVertexPlacement(gHostOptions.testGpuVs, gHostOptions.testGpuVs);
  StartVertexWorkers();
  SnapshotDrawState();
  const DrawState& snapshot = gDrawStateSnapshot;
  DrawClassification classification = ClassifyDraw(layout, snapshot);

  VertexRange range = RangeOf(count, indices, start, gDevice.baseVertexIndex);
  uint64_t rangeCount = range.highest - range.lowest + 1;
  if (rangeCount > kDrawVertexRangeLimit) {
    if (++gDrops.absurdRange <= kDrawDropLinesLogged) {
      LogMessage(kLogWarning, "render: absurd vertex range %u-%u", (uint32_t)range.lowest, (uint32_t)range.highest);
    }
    return;
  }

  RecordedFrame* frame = FrameBeingRecorded();
  DrawRecord* record = TakeRecord(frame);
  // The first 1024 bytes are written whole below; the rest may hold an earlier frame's draw.
  MemFill((uint8_t*)record + 1024, 0, offsetof(DrawRecord, claim) - 1024);
  record->state = snapshot;
  HostResource* target = AtAddress<HostResource>(snapshot.target);
  record->state.widescreenSlot = FloatBits(WidescreenFactor(target));
  record->attributeCount = 8 + 4 * snapshot.activeStages;
  record->layout = *layout;
  record->primitive = primitive;
  record->primitiveCount = count;
  record->vertexCount = (uint32_t)rangeCount;
  record->indices = 0;

  uint64_t streamStart[kDrawStreamCount] = {};
  uint64_t streamLength[kDrawStreamCount] = {};
  uint64_t total = 0;
  for (uint32_t s = 0; s < kDrawStreamCount; s++) {
    record->streamData[s] = 0;
    record->streamBytes[s] = 0;
    record->streamStride[s] = gDevice.streams[s].stride;
    streamLength[s] = StreamLength(*layout, s, range, &streamStart[s]);
    total += RoundUp16(streamLength[s]);
  }
  uint64_t indexBytes = indices != nullptr ? (uint64_t)count * 4 : 0;
  uint64_t programRoom = layout->hasProgram != 0 ? kDrawProgramRoom : 0;
  total += RoundUp16(indexBytes) + programRoom;

  DrawStorageArena* arena = ArenaOfFrame(frame);
  record->arena = arena == &gDrawStorageArenas[1] ? 2 : 1;
  uint8_t* block = total <= 0xFFFFFFFFu ? (uint8_t*)DrawStorageAlloc(arena, (uint32_t)total) : nullptr;
  if (block == nullptr) {
    // The record stays in the frame, empty and finished; nothing announces it.
    record->triangleCount = 0;
    record->placedCount = 0;
    record->indexCount = 0;
    record->claim.store(kDrawDone, std::memory_order_release);
    return;
  }
  record->storageBlock = AddressOf(block);
  record->storageUsed = (uint32_t)total;
  uint8_t* at = block;
  for (uint32_t s = 0; s < kDrawStreamCount; s++) {
    if (streamLength[s] == 0) continue;
    const HostResource* buffer = gDevice.streams[s].buffer;
    MemCopy(at, AtAddress<uint8_t>(buffer->storage) + streamStart[s], (uint32_t)streamLength[s]);
    record->streamData[s] = AddressOf(at);
    record->streamBytes[s] = (uint32_t)streamLength[s];
    at += RoundUp16(streamLength[s]);
  }
  if (indices != nullptr) {
    auto* list = (uint32_t*)at;
    uint64_t rebase = (uint64_t)gDevice.baseVertexIndex - range.lowest;
    for (uint32_t i = 0; i < count; i++) list[i] = (uint32_t)(indices[i] + rebase);
    record->indices = AddressOf(list);
    at += RoundUp16(indexBytes);
  }
  if (programRoom != 0) {
    MemCopy(at, gDevice.vertexConstants, kDrawProgramRoom);
    record->programConstants = AddressOf(at);
    record->programInstructions = layout->decodedProgram != 0 ? layout->slotCount : 0;
  }

  CopyTransformInputs(record, *layout);
  FillClassification(record, classification);
  record->debugDraw = IsDebugFrame() ? 1 : 0;
  record->keyboardPrompts = PromptStyleInForce() == kPromptStyleKeyboard ? 1 : 0;
  record->layoutVariant = 0;
  record->hiddenUnderVariant = 0;
  if (snapshot.depthTest != 0 && snapshot.viewport[2] >= 0.95f * (float)snapshot.targetWidth &&
      layout->pretransformed == 0 && classification.widescreen != 0) {
    gFullScreen3DDrawSeen = 1;
  }

  *(uint32_t*)AppendRenderCommand(kCmdDraw, 4) = AddressOf(record);
  DrawRecordingStatistics& statistics = gDrawRecordingStatistics;
  statistics.draws++;
  statistics.vertices += rangeCount;
  if (layout->hasProgram != 0) statistics.programVertices += rangeCount;

  QueueVertexJob(record);

  BumpResourceVersion(target);
  statistics.recordingTime += HostClockNow() - began;
}
