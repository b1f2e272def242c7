// The pages drawn into the frame buffer: DrawPage and its helpers. Everything goes through a page
// canvas, which draws into a target and, for the tests, tells a recorder each text and shape in page
// units. The caller holds the setup lock; the drawing belongs to the window thread (the backdrop's
// cache and the glyph cache are its own).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pages/setup_state.h"
#include "text/raster_primitives.h"

enum PaintKind {
  kPaintBackdrop = 0,  // the cached street scene, copied whole
  kPaintRect = 1,
  kPaintRoundedRect = 2,
  kPaintRoundedStroke = 3,
  kPaintLine = 4,
  kPaintText = 5,
};

struct PaintRecord {
  int32_t kind;               // PaintKind
  float x, y, width, height;  // a line's ends are (x, y) and (width, height)
  float radius, lineWidth;
  uint32_t colour, bottomColour;
  float opacity;
  uint32_t font;
  float size;
  uint32_t alignment;
  const char* text;  // valid during the call only
  uint32_t outlineColour;
  float outlineWidth;
};

struct PaintRecorder {
  void* context;
  void (*record)(void* context, const PaintRecord& record);
};

// A null target draws nothing; a null recorder records nothing.
struct PageCanvas {
  DrawTarget* target;
  const PaintRecorder* recorder;
};

constexpr uint32_t kGold = 0xFFE600;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr float kTitleMaxWidth = 564.0f;
constexpr const char kGameTitle[] = "THE QUIMBLES KERBWICK";

void DrawPage(const SetupState* state, DrawTarget* target);
void DrawPageOn(const SetupState* state, const PageCanvas& canvas);

// Lines wrapped at blanks (and at line feeds) within width, each centred at centreX, the first one's
// baseline at topY and lineHeight apart; at most maxLines. A null canvas only measures. Returns the lines.
int32_t DrawTextBlock(const PageCanvas* canvas, uint32_t font, float size, float centreX, float topY, float width,
                      float lineHeight, const char* text, uint32_t colour, int32_t maxLines);
// A rounded box 34 high with the path (elided to fit), or the placeholder, and the validity's mark.
void DrawPathBox(const PageCanvas& canvas, float x, float y, float width, const char* text, const char* placeholder,
                 int32_t validity);
void DrawKeyPrompt(const PageCanvas& canvas, float x, const char* key, const char* label, bool padStyle,
                   uint32_t colour);
void PaintText(const PageCanvas& canvas, uint32_t font, float size, float x, float y, uint32_t alignment,
               const char* text, uint32_t colour, uint32_t outlineColour, float outlineWidth);

constexpr uint32_t kPathFont = 1;
constexpr float kPathSize = 14.0f;
constexpr float kPathBoxHeight = 34.0f;
// The path as it fits in width: its beginning up to the second separator within the first 24
// characters, "…", and as much of its end as fits, cut only between whole characters.
void ElidePath(const char* path, float width, char* destination, size_t capacity);
// The room a path box leaves for its text.
float PathTextWidth(float boxWidth, int32_t validity);

// The title's size: 38, or smaller so that it is at most 564 wide.
float FittedTitleSize(const char* title);

// The overall progress as the record has it (any value), and as it is drawn (0...1).
float OverallProgress(const TaskRecord& task);
float DrawnProgress(const TaskRecord& task);
int32_t ProgressPercent(const TaskRecord& task);
// "Step n of m" when a plan was given, else empty.
void StepLine(const TaskRecord& task, char* destination, size_t capacity);

// The focus pulse at a clock: 0.95 + 0.07 sin((clock - focus time + 0.6) pi / 1.2).
float FocusPulse(float clock, float focusTime);
float PageSine(float radians);

// Frees the backdrop's cached picture.
void ReleasePageBackdrop();
