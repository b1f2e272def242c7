/*
 * Looks at a 2D draw outside a race and notes what it shows of the game's menus. The draw's box is
 * turned from target pixels into page units, moved first if the draw carries a menu scale, and
 * then matched by place, size, colour and texture. The findings go three ways: into shared frame
 * numbers and row buckets through relaxed atomic stores, into fields of the record, and into the
 * result for the caller. The move comes before the position tests, so these judge a line where it
 * ends up.
 */
#include "menu_drawings.h"

#include "graphics/draw_recording.h"
#include "menus/mouse/menu_hit_regions.h"
#include "vertex_jobs.h"

MenuDrawingFrames gMenuDrawingFrames;

struct TextureSize {
  uint32_t width, height;
};
static const TextureSize kMenuMarker = {122, 17};
static const TextureSize kSecondMenuMarker = {123, 17};
static const TextureSize kPromptVariants[2] = {{49, 18}, {83, 16}};  // variants 1 and 2
static const TextureSize kHiddenPrompts[2] = {{43, 37}, {55, 49}};

static bool TextureIs(const DrawState& state, const TextureSize& size) {
  const TextureStage& stage = state.stages[0];
  return stage.texture != 0 && stage.width == size.width && stage.height == size.height;
}

// On a 1280 x 960 target both scales are 0.5, so a right edge at 900 becomes 450. A target size of
// zero leaves that axis unscaled instead of dividing by it.
PageBox PageBoxOf(const DrawState& state, const ScreenBox& box) {
  float sx = state.targetWidth != 0 ? 640.0f / (float)state.targetWidth : 1.0f;
  float sy = state.targetHeight != 0 ? 480.0f / (float)state.targetHeight : 1.0f;
  return {box.left * sx, box.top * sy, box.right * sx, box.bottom * sy};
}

// The host's new menus scale a line about its own centre (the selected one pulses) and move it.
static PageBox MoveMenuLine(VertexWorkerContext* context, DrawRecord* record, const PageBox& page) {
  // Divides by the target and viewport sizes, so the caller must have ruled out zeros first. With
  // a centre of 320 and a scale of 1.1, an edge at 440 goes to 120 * 1.1 + 320 = 452 before the
  // offset.
  const DrawState& state = record->state;
  float cx = (page.left + page.right) * 0.5f, cy = (page.top + page.bottom) * 0.5f;
  float toPageX = 640.0f / (float)state.targetWidth, toPageY = 480.0f / (float)state.targetHeight;
  for (uint32_t i = 0; i < record->vertexCount; i++) {
    float* v = context->output[i].values;
    float sx, sy;
    ScreenPosition(state, v, &sx, &sy);
    float px = (sx * toPageX - cx) * record->menuScale[0] + cx + record->menuOffset[0];
    float py = (sy * toPageY - cy) * record->menuScale[1] + cy + record->menuOffset[1];
    sx = px / toPageX, sy = py / toPageY;
    // Undoes the viewport mapping and multiplies by w, because the vertex stays in clip form and
    // is divided by w later. In a 640 wide viewport at 0, sx = 480 gives 0.5 * w.
    v[0] = (2.0f * (sx - state.viewport[0]) / state.viewport[2] - 1.0f) * v[3];
    v[1] = (1.0f - 2.0f * (sy - state.viewport[1]) / state.viewport[3]) * v[3];
  }
  // The box takes the same scale and offset as the vertices, so that the hit region covers the
  // line as drawn.
  PageBox moved;
  moved.left = (page.left - cx) * record->menuScale[0] + cx + record->menuOffset[0];
  moved.right = (page.right - cx) * record->menuScale[0] + cx + record->menuOffset[0];
  moved.top = (page.top - cy) * record->menuScale[1] + cy + record->menuOffset[1];
  moved.bottom = (page.bottom - cy) * record->menuScale[1] + cy + record->menuOffset[1];
  return moved;
}

static void RowTests(DrawRecord* record, const float* diffuse, const PageBox& page) {
  // The first vertex's diffuse colour stands for the whole draw; one that is neither highlight nor
  // white leaves no trace here.
  float r = diffuse[0], g = diffuse[1], b = diffuse[2];
  bool highlight = r > 0.9f && g > 0.7f && g < 0.95f && b < 0.2f;
  bool white = r > 0.95f && g > 0.95f && b > 0.95f;
  if (!highlight && !white) return;
  float cx = (page.left + page.right) * 0.5f, cy = (page.top + page.bottom) * 0.5f;
  float wd = page.right - page.left;
  uint32_t frame = record->frameNumber;
  if (wd < 300.0f && cx > 150.0f && cx < 500.0f && cy > 160.0f && cy < 340.0f) record->hiddenUnderVariant = 1;
  // The limits on cy also keep the bucket index positive: a row centred at 200 falls in bucket 25,
  // modulo the bucket count. Rows that share a bucket overwrite one another.
  if (wd < 200.0f && cx > 250.0f && cx < 410.0f && cy > 150.0f && cy < 345.0f) {
    // Readers take whole words and may see a bucket of the frame before.
    RowBucket& bucket = gRowBuckets[(uint32_t)(int32_t)cy / 8 % kRowBucketCount];
    std::atomic_ref<float>(bucket.y).store(cy, std::memory_order_relaxed);
    std::atomic_ref<uint32_t>(bucket.kind).store(highlight ? 1 : 0, std::memory_order_relaxed);
    std::atomic_ref<uint32_t>(bucket.frame).store(frame, std::memory_order_relaxed);
    gMenuDrawingFrames.menuDrawSeen.store(1, std::memory_order_relaxed);
  }
  if (white && cy > 226.0f && cy < 256.0f && cx > 250.0f && cx < 410.0f) {
    if (wd > 180.0f && wd < 270.0f) gMenuDrawingFrames.widePanelFrame.store(frame, std::memory_order_relaxed);
    if (wd > 120.0f && wd <= 180.0f) gMenuDrawingFrames.narrowPanelFrame.store(frame, std::memory_order_relaxed);
  }
}

// The prompt bar's variant: which of the two overlay ranges the render thread keeps.
static uint8_t PromptVariant(const DrawRecord* record, const PageBox& page) {
  if (record->promptCandidate == 0) return 0;
  float top = record->newPauseMenu != 0 ? 80.0f : 120.0f;
  float bottom = record->newPauseMenu != 0 ? 125.0f : 165.0f;
  // Sideways the box need only overlap 190 to 470, but its top and bottom must both lie inside the
  // band.
  if (!(page.right > 190.0f && page.left < 470.0f && page.top > top && page.bottom < bottom)) return 0;
  for (uint8_t k = 0; k < 2; k++) {
    if (TextureIs(record->state, kPromptVariants[k])) return (uint8_t)(k + 1);
  }
  return 0;
}

MenuDrawingResult RecogniseMenuDrawings(VertexWorkerContext* context, DrawRecord* record, const ScreenBox& box) {
  // The menus are 2D pieces drawn outside a race.
  if (record->widescreen != 0 || record->racing != 0 || record->vertexCount == 0) return kMenuDrawingKept;
  const float* viewport = record->state.viewport;
  // An inverted box or an empty target or viewport has no page position. The negated comparisons
  // turn away NaN sizes as well.
  if (box.left > box.right || record->state.targetWidth == 0 || record->state.targetHeight == 0 ||
      !(viewport[2] > 0.0f) || !(viewport[3] > 0.0f)) {
    return kMenuDrawingKept;
  }
  const DrawState& state = record->state;
  uint32_t frame = record->frameNumber;
  MenuDrawingResult result = kMenuDrawingKept;
  if (TextureIs(state, kMenuMarker)) gMenuDrawingFrames.menuMarkerFrame.store(frame, std::memory_order_relaxed);
  if (TextureIs(state, kSecondMenuMarker)) {
    gMenuDrawingFrames.secondMenuMarkerFrame.store(frame, std::memory_order_relaxed);
  }
  PageBox page = PageBoxOf(state, box);
  // A draw with a vertex behind the eye has no dependable box, so it stays where it is and gives
  // no clickable line.
  if (record->hasMenuScale != 0 && box.behind == 0) {
    page = MoveMenuLine(context, record, page);
    AppendMenuHitRegion(page.left, page.top, page.right, page.bottom, frame, (uint8_t)record->menuLineId);
    result = kMenuDrawingMoved;
  }
  RowTests(record, context->output[0].values + 4, page);
  uint8_t variant = PromptVariant(record, page);
  if (variant != 0) {
    record->layoutVariant = variant;
    return result;
  }
  // Reached when no variant matched. A hidden prompt is dropped even if its vertices were moved
  // above.
  if (record->promptCandidate != 0 && (TextureIs(state, kHiddenPrompts[0]) || TextureIs(state, kHiddenPrompts[1]))) {
    gMenuDrawingFrames.hiddenPromptFrame.store(frame, std::memory_order_relaxed);
    return kMenuDrawingDropped;
  }
  return result;
}
