/*
 * Paints a setup page in a layout of 800 by 560 units, back to front: backdrop and title plate,
 * page title, body, controls, help bar and key prompts. DrawPageOn leads and takes everything it
 * shows from the state record. The Paint functions report a PaintRecord to the canvas's recorder
 * and then draw on its target; either may be null, so a page can be recorded without pixels. The
 * backdrop is kept in gBackdrop between calls without a lock, so drawing and ReleasePageBackdrop
 * must not overlap in time.
 */
#include "pages/page_drawing.h"

#include "pages/page_controls.h"
#include "text/text_drawing.h"
#include "text/text_support.h"

namespace {

constexpr uint32_t kBodyText = 0xE6EEF8;
constexpr uint32_t kDimText = 0x9AA6B4;
constexpr uint32_t kDarkOutline = 0x0A1A33;
constexpr uint32_t kGreen = 0x4CD964;
constexpr uint32_t kRed = 0xFF4B3E;
constexpr float kPi = 3.14159265f;

// ---- The canvas: each call records, then draws

void Record(const PageCanvas& canvas, const PaintRecord& record) {
  if (canvas.recorder != nullptr) canvas.recorder->record(canvas.recorder->context, record);
}

void PaintRounded(const PageCanvas& canvas, float x, float y, float width, float height, float radius, uint32_t top,
                  uint32_t bottom, float opacity) {
  // The record starts zeroed, so fields that this kind does not use read as 0. It goes out before
  // the drawing and also when there is no target.
  PaintRecord r = {};
  r.kind = kPaintRoundedRect, r.x = x, r.y = y, r.width = width, r.height = height, r.radius = radius;
  r.colour = top, r.bottomColour = bottom, r.opacity = opacity;
  Record(canvas, r);
  if (canvas.target != nullptr) FillRoundedRect(canvas.target, x, y, width, height, radius, top, bottom, opacity);
}

void PaintStroke(const PageCanvas& canvas, float x, float y, float width, float height, float radius, float lineWidth,
                 uint32_t colour, float opacity) {
  PaintRecord r = {};
  r.kind = kPaintRoundedStroke, r.x = x, r.y = y, r.width = width, r.height = height, r.radius = radius;
  r.lineWidth = lineWidth, r.colour = colour, r.opacity = opacity;
  Record(canvas, r);
  if (canvas.target != nullptr) {
    StrokeRoundedRect(canvas.target, x, y, width, height, radius, lineWidth, colour, opacity);
  }
}

void PaintLine(const PageCanvas& canvas, float x0, float y0, float x1, float y1, float width, uint32_t colour) {
  PaintRecord r = {};
  // For a line, width and height carry the end point, not an extent: a reader of the record must
  // not add them to x and y.
  r.kind = kPaintLine, r.x = x0, r.y = y0, r.width = x1, r.height = y1, r.lineWidth = width, r.colour = colour;
  r.opacity = 1;
  Record(canvas, r);
  if (canvas.target != nullptr) DrawThickLine(canvas.target, x0, y0, x1, y1, width, colour, 1.0f);
}

void Clip(const PageCanvas& canvas, float x, float y, float width, float height) {
  // Clipping is not recorded, so a recorder sees a clipped shape at its full size. Callers end a
  // clipped stretch by passing a width of -1.
  if (canvas.target != nullptr) SetClip(canvas.target, x, y, width, height);
}

// ---- Small text helpers

size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != 0) length++;
  return length;
}

// Appends bytes [from, from + count) and a NUL, cut at capacity.
void AppendBytes(char* destination, size_t capacity, size_t* at, const char* from, size_t count) {
  // The position is the caller's and moves on, so several appends follow each other without
  // measuring the text again. One place is held back for the NUL, and a position already at
  // capacity writes nothing.
  for (size_t i = 0; i < count && *at + 1 < capacity; i++) destination[(*at)++] = from[i];
  if (*at < capacity) destination[*at] = 0;
}

void Append(char* destination, size_t capacity, const char* text) {
  // The append begins at the destination's NUL, so the buffer must hold a text already; this is
  // why the callers start theirs with "" or a literal.
  size_t at = Length(destination);
  AppendBytes(destination, capacity, &at, text, Length(text));
}

void AppendNumber(char* destination, size_t capacity, int64_t value) {
  char digits[24];
  int32_t count = 0;
  bool negative = value < 0;
  // The lowest int64_t has no positive counterpart, so negating it directly would overflow. Adding
  // 1 first gives 9223372036854775807 after the negation, and the last 1 is added back unsigned.
  uint64_t magnitude = negative ? (uint64_t)(-(value + 1)) + 1 : (uint64_t)value;
  // Digits come out lowest first and are turned round below; the test at the end lets 0 give one
  // digit.
  do {
    digits[count++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char text[26];
  int32_t at = 0;
  if (negative) text[at++] = '-';
  while (count > 0) text[at++] = digits[--count];
  text[at] = 0;
  Append(destination, capacity, text);
}

// In UTF-8 the second and later bytes of a character have 10 as their top bits.
bool IsContinuation(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

// Cuts whole characters from the end until the text is at most width wide.
void ShortenToWidth(char* text, uint32_t font, float size, float width) {
  size_t length = Length(text);
  while (length > 0 && MeasureText(font, size, text) > width) {
    // Steps back to the character's first byte before cutting: a "…" at the end is three bytes,
    // two of them continuations, so the length falls by 3 in one round. If nothing fits, the text
    // ends up empty and the loop stops.
    do length--;
    while (length > 0 && IsContinuation(text[length]));
    text[length] = 0;
  }
}

float Fraction(float value) { return value - TextFloor(value); }

// ---- The backdrop, drawn once for each frame-buffer size

// The backdrop with the title plate over it, which no page changes.
struct BackdropCache {
  // Allocated with TextAllocate and owned here until ReleasePageBackdrop; null means nothing is
  // cached. The other fields say what the pixels were drawn for, and a difference in any of them
  // makes PaintBackdrop draw them anew.
  uint32_t* pixels;
  int32_t width, height;
  float scale;
  char versionText[8];
};
BackdropCache gBackdrop;

void DrawHouse(DrawTarget* t, float x, float width, float height, uint32_t wall, uint32_t roof) {
  // The houses stand on y 330 and height counts upwards from there. The hedge, 312 to 352, covers
  // their feet, so it has to be drawn after them.
  float top = 330 - height;
  FillRect(t, x, top, width, height, wall, 1);
  FillRoundedRect(t, x - 6, top - 18, width + 12, 24, 6, roof, MixColour(roof, 0x000000, 0.25f), 1);
  // Windows are 16 wide and begin every 28, as long as 6 units of wall stay free at the right. A
  // house 120 wide gets four, at 10, 38, 66 and 94; the next, at 122, would lie outside.
  for (float wx = x + 10; wx + 16 <= x + width - 6; wx += 28) FillRect(t, wx, top + 18, 16, 18, 0xFFF2B0, 0.9f);
}

void DrawLampPost(DrawTarget* t, float x) {
  DrawThickLine(t, x, 390, x, 170, 6, 0x2B2F36, 1);
  // The arm and its lamp lean towards the middle of the picture: right on the post at 28, left on
  // the one at 772.
  DrawThickLine(t, x, 172, x + (x < 400 ? 18 : -18), 160, 5, 0x2B2F36, 1);
  FillCircle(t, x + (x < 400 ? 20 : -20), 166, 8, 0xFFF4C2, 1);
}

void DrawBackdropScene(DrawTarget* t) {
  FillGradientRect(t, 0, 0, 800, 340, 0x4F9BE0, 0xCDE7FA);
  DrawCloud(t, 70, 60, 0.9f);
  DrawCloud(t, 250, 30, 0.7f);
  DrawCloud(t, 470, 70, 1.0f);
  DrawCloud(t, 640, 28, 0.8f);
  DrawCloud(t, 700, 120, 0.6f);
  static const struct {
    float x, width, height;
    uint32_t wall, roof;
  } kHouses[] = {
      {-20, 120, 90, 0xE8D2B0, 0xB0493A},
      {130, 150, 110, 0xF1E6D6, 0x6B4E3D},
      {330, 140, 96, 0xD9C2A4, 0x9C3B2E},
      {520, 130, 118, 0xEDE0C8, 0x5A4A42},
      {690, 130, 100, 0xE3CCAA, 0xA8443A},
  };
  for (const auto& h : kHouses) DrawHouse(t, h.x, h.width, h.height, h.wall, h.roof);
  // Each bush is 78 wide and the step is 70, so neighbours overlap by 8 and leave no gap; the row
  // starts and ends beyond the edges.
  for (float x = -30; x < 820; x += 70) FillRoundedRect(t, x, 312, 78, 40, 18, 0x4E9A3C, 0x2F6B27, 1);
  FillRect(t, 0, 352, 800, 14, 0xB9B7AE, 1);   // the kerb
  FillRect(t, 0, 366, 800, 194, 0x4A4E57, 1);  // the road
  for (float x = 10; x < 800; x += 90) FillRect(t, x, 470, 44, 6, 0xF4F4F0, 1);
  DrawLampPost(t, 28);
  DrawLampPost(t, 772);
  // The sign board that carries the page.
  FillRoundedRect(t, 56, 120, 688, 436, 18, 0x18406F, 0x0C2142, 0.97f);
  StrokeRoundedRect(t, 56, 120, 688, 436, 18, 4, 0xF2F6FF, 1);
  FillCircle(t, 78, 142, 5, 0xC8CDD6, 1);
  FillCircle(t, 722, 142, 5, 0xC8CDD6, 1);
}

void CopyPixels(uint32_t* to, const uint32_t* from, size_t count) {
  size_t i = 0;
  // Or-ing the addresses tests both for 8-byte alignment at once. Then two pixels move per step,
  // and the last loop takes an odd one left over, or the whole run when either address is not
  // aligned.
  if ((((uintptr_t)to | (uintptr_t)from) & 7) == 0) {
    for (; i + 2 <= count; i += 2) *(uint64_t*)(to + i) = *(const uint64_t*)(from + i);
  }
  for (; i < count; i++) to[i] = from[i];
}

bool SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) a++, b++;
  // The loop stops at the first difference or at the common end, so the two characters are equal
  // here only when both texts have ended.
  return *a == *b;
}

// Of the record only the version text shows on the plate, which is why the cache compares that and
// nothing else of the state.
void DrawTitlePlate(const SetupState* state, const PageCanvas& canvas) {
  PaintRounded(canvas, 96, 46, 608, 66, 20, 0x24508F, 0x142E5A, 1);
  PaintStroke(canvas, 96, 46, 608, 66, 20, 2, 0xF2F6FF, 0.7f);
  PaintText(canvas, 2, FittedTitleSize(kGameTitle), 400, 94, kAlignCentre, kGameTitle, kWhite, kDarkOutline, 2);
  char line[64] = "PC Setup  ·  Version ";
  Append(line, sizeof(line), state->versionText);
  PaintText(canvas, 0, 15, 400, 134, kAlignCentre, line, kGold, 0, 0);
}

// The backdrop and the title plate: from the cache when it holds them (true), else drawn afresh.
bool PaintBackdrop(const SetupState* state, const PageCanvas& canvas) {
  PaintRecord r = {};
  r.kind = kPaintBackdrop, r.width = 800, r.height = 560, r.opacity = 1;
  // Recorded before any look at the target or the cache, so a recorder gets the same sequence
  // whether the pixels are copied, drawn or absent.
  Record(canvas, r);
  DrawTarget* target = canvas.target;
  if (target == nullptr) return false;
  if (gBackdrop.pixels == nullptr || gBackdrop.width != target->width || gBackdrop.height != target->height ||
      gBackdrop.scale != target->scale || !SameText(gBackdrop.versionText, state->versionText)) {
    // The old pixels go before the new ones are allocated, so two backdrops never take memory at
    // once. If the allocation fails the cache stays empty, and the next page tries again.
    ReleasePageBackdrop();
    size_t count = (size_t)target->width * (size_t)target->height;
    gBackdrop.pixels = (uint32_t*)TextAllocate(count * sizeof(uint32_t));
    if (gBackdrop.pixels != nullptr) {
      gBackdrop.width = target->width, gBackdrop.height = target->height, gBackdrop.scale = target->scale;
      TextZero(gBackdrop.pixels, count * sizeof(uint32_t));
      DrawTarget scene;
      InitDrawTarget(&scene, gBackdrop.pixels, target->width, target->height, target->scale);
      DrawBackdropScene(&scene);
      // The plate goes into the cache without a recorder: DrawPageOn reports it for every page,
      // and a record from here would make it appear twice whenever the cache is filled.
      DrawTitlePlate(state, {&scene, nullptr});
      CopyPageText(gBackdrop.versionText, sizeof(gBackdrop.versionText), state->versionText);
    }
  }
  SetClip(target, 0, 0, -1, 0);
  if (gBackdrop.pixels != nullptr) {
    // The copy covers the whole target, so nothing of the page drawn before shows through.
    CopyPixels(target->pixels, gBackdrop.pixels, (size_t)target->width * (size_t)target->height);
    return true;
  }
  // Without a cache the scene goes straight to the target. The false tells the caller that the
  // plate is still to be drawn.
  DrawBackdropScene(target);
  return false;
}

// ---- The page's parts

void DrawProgressBody(const SetupState* state, const PageCanvas& canvas) {
  const TaskRecord& task = state->task;
  char line[64] = "";
  StepLine(task, line, sizeof(line));
  if (line[0] != 0) PaintText(canvas, 0, 14, 400, 200, kAlignCentre, line, kGold, 0, 0);
  char title[kStepTitleBytes];
  // A copy, because the first letter is raised for display and the task's record must keep its
  // text. Only a to z is raised; any other first character stays.
  CopyPageText(title, sizeof(title), task.stepTitle);
  if (title[0] >= 'a' && title[0] <= 'z') title[0] = (char)(title[0] - 'a' + 'A');
  DrawTextBlock(&canvas, 1, 16, 400, 224, 560, 18, title, kBodyText, 2);

  PaintRounded(canvas, 120, 258, 560, 26, 13, 0x0B1830, 0x0E1E3A, 1);
  float drawn = DrawnProgress(task);
  if (drawn > 0) PaintRounded(canvas, 120, 258, 560 * drawn, 26, 13, 0xFFE600, 0xE0A800, 1);
  // A negative fraction means the step's progress is unknown: a light block then runs along the
  // bar to show that work goes on. A program copy goes without it.
  if (task.fraction < 0 && LoadWord(task.kind) != kTaskProgramCopy) {
    // The block is 80 wide and travels from -80, just left of the bar, to 560, its right end. At
    // clock 1 the fraction is 0.6, so it lies at 0.6 * 640 - 80 = 304. The clip cuts it where it
    // enters and leaves.
    float along = Fraction(state->clock * 0.6f) * (560 + 80) - 80;
    Clip(canvas, 120, 258, 560, 26);
    PaintRounded(canvas, 120 + along, 258, 80, 26, 13, 0xFFFFFF, 0xDDE8F8, 0.45f);
    Clip(canvas, 0, 0, -1, 0);
  }
  PaintStroke(canvas, 120, 258, 560, 26, 13, 1.5f, 0xF2F6FF, 0.8f);
  char percent[16] = "";
  // The number comes from the same bounded progress as the bar's length, so the two agree.
  AppendNumber(percent, sizeof(percent), ProgressPercent(task));
  Append(percent, sizeof(percent), "%");
  PaintText(canvas, 0, 14, 400, 276, kAlignCentre, percent, kWhite, kDarkOutline, 1.5f);
  if (task.note[0] != 0) PaintText(canvas, 1, 13, 400, 302, kAlignCentre, task.note, kBodyText, 0, 0);

  PaintRounded(canvas, 110, 314, 580, 106, 10, 0x08142A, 0x0B1A33, 0.9f);
  PaintStroke(canvas, 110, 314, 580, 106, 10, 1, 0x5D7DA8, 0.8f);
  int32_t count = state->logCount < kLogViewLines ? state->logCount : kLogViewLines;
  for (int32_t i = 0; i < count; i++) {
    // Shortened in a copy, so the record keeps the full line. The last line shown is white and the
    // earlier ones are dimmed.
    char shown[kLogLineBytes];
    CopyPageText(shown, sizeof(shown), state->logLines[i]);
    ShortenToWidth(shown, 1, 12, 556);
    uint32_t colour = i == count - 1 ? kWhite : 0x8FA2BA;
    PaintText(canvas, 1, 12, 122, 333 + 16 * (float)i, kAlignLeft, shown, colour, 0, 0);
  }
}

void DrawDoneBody(const SetupState* state, const PageCanvas& canvas) {
  // Room for a full error text and 512 bytes for the sentences before it. DrawTextBlock's line
  // buffers have the same size, so a text from here is not cut there.
  char text[kErrorTextBytes + 512] = "";
  if (LoadWord(state->task.kind) == kTaskRemoval) {
    Append(text, sizeof(text), "The Quimbles Kerbwick was removed from this PC.");
    if (state->errorText[0] != 0) {
      Append(text, sizeof(text), "\n");
      Append(text, sizeof(text), state->errorText);
    }
  } else {
    Append(text,
           sizeof(text),
           "The Quimbles Kerbwick is installed. Press Play: the game opens with its Setup menu (shortcuts, Add to "
           "Steam, the controller layout), then you make your profile. Have fun, and drive safely!");
    // A count of 0 adds no line, and 1 takes the singular sentence.
    int32_t kept = state->task.keptCount;
    if (kept > 0) {
      Append(text, sizeof(text), "\n");
      AppendNumber(text, sizeof(text), kept);
      Append(text,
             sizeof(text),
             kept == 1 ? " picture you changed was kept as it is." : " pictures you changed were kept as they are.");
    }
    // A finished task can carry an error text too; it follows the good news on a line of its own
    // instead of replacing it.
    if (state->errorText[0] != 0) {
      Append(text, sizeof(text), "\n");
      Append(text, sizeof(text), state->errorText);
    }
  }
  DrawTextBlock(&canvas, 1, 16, 400, 210, 560, 22, text, kBodyText, 4);
}

constexpr const char kNotGameFiles[] = "That is not the game's files: a folder with default.xbe, or an .iso";

void DrawPageBody(const SetupState* state, const PageCanvas& canvas) {
  switch (state->page) {
    case kPageNumberChooseCopy:
      DrawTextBlock(&canvas,
                    1,
                    15,
                    400,
                    204,
                    560,
                    20,
                    "The folder with default.xbe and the .vpf files from your own disc (Xbox, NTSC version), or a "
                    "disc image (.iso) you made of it.",
                    kBodyText,
                    2);
      DrawPathBox(canvas, 110, 292, 580, state->sourcePath, "Nothing chosen yet", state->sourceValidity);
      if (state->sourceValidity == kSourceNotValid) {
        PaintText(canvas, 1, 13, 400, 426, kAlignCentre, kNotGameFiles, kGold, 0, 0);
      }
      break;
    // kSourceNothing here means that the box shows no mark: the path is only displayed, not
    // judged.
    case kPageNumberInstalled: DrawPathBox(canvas, 150, 186, 500, state->installFolder, "", kSourceNothing); break;
    case kPageNumberProgress: DrawProgressBody(state, canvas); break;
    case kPageNumberDone: DrawDoneBody(state, canvas); break;
    case kPageNumberFailed:
      DrawTextBlock(&canvas,
                    1,
                    15,
                    400,
                    206,
                    560,
                    20,
                    state->errorText[0] != 0 ? state->errorText : "Something went wrong.",
                    kBodyText,
                    8);
      PaintText(canvas,
                1,
                13,
                400,
                396,
                kAlignCentre,
                "Everything the setup did is in KerbwickSetup.log, next to Kerbwick.exe.",
                kDimText,
                0,
                0);
      break;
    case kPageNumberInstallFolder:
      PaintText(canvas, 0, 15, 120, 204, kAlignLeft, "1. Where should the game go?", kGold, 0, 0);
      DrawPathBox(canvas, 120, 213, 444, state->installFolder, "No folder chosen", kSourceNothing);
      PaintText(canvas,
                1,
                12,
                120,
                264,
                kAlignLeft,
                "Your saved games, settings and screenshots are kept in this folder too.",
                kDimText,
                0,
                0);
      PaintText(canvas, 0, 15, 120, 288, kAlignLeft, "2. Your own copy of the game (Xbox, NTSC):", kGold, 0, 0);
      DrawPathBox(canvas,
                  120,
                  296,
                  560,
                  state->sourcePath,
                  state->gamePresent ? "Already in this folder: kept (or choose them again)"
                                     : "Nothing chosen yet: a game folder or a disc image",
                  state->sourceValidity);
      if (state->sourceValidity == kSourceNotValid) {
        PaintText(canvas, 1, 13, 400, 426, kAlignCentre, kNotGameFiles, kGold, 0, 0);
      }
      break;
    case kPageNumberRemove:
      DrawPathBox(canvas, 150, 196, 500, state->installFolder, "", kSourceNothing);
      DrawTextBlock(&canvas,
                    1,
                    15,
                    400,
                    258,
                    560,
                    20,
                    "The program is removed. Your saved games and settings stay unless you tick the box below.",
                    kBodyText,
                    2);
      break;
    case kPageNumberSetupMissing:
      DrawTextBlock(&canvas, 1, 15, 400, 210, 560, 20, state->errorText, kBodyText, 8);
      break;
  }
}

void DrawButton(const SetupState* state, const PageCanvas& canvas, const SetupControl& c, bool focused, float pulse) {
  // A focused button grows by 3 on each side. The label below is placed from the control's own
  // rectangle, which has the same middle, so it stays put when the focus comes or goes.
  float grow = focused ? 3.0f : 0.0f;
  float x = c.x - grow, y = c.y - grow, width = c.width + 2 * grow, height = c.height + 2 * grow;
  float opacity = c.enabled ? 1.0f : 0.45f;
  uint32_t top = focused ? 0x4C93F2 : 0x2D6CC8, bottom = focused ? 0x2B67C6 : 0x1B4A96;
  PaintRounded(canvas, x, y, width, height, height / 2, top, bottom, opacity);
  if (focused) {
    PaintStroke(canvas, x, y, width, height, height / 2, 2.5f, kGold, 1);
  } else {
    PaintStroke(canvas, x, y, width, height, height / 2, 1.5f, 0xBFD4F2, 0.6f * opacity);
  }
  float size = (c.kind == kControlSmallButton ? 15.0f : 19.0f) * pulse;
  uint32_t colour = !c.enabled ? 0xA3ABB5 : (focused ? kGold : kWhite);
  // The y given to PaintText is a baseline, so the label is set 0.36 of its size below the middle
  // to look centred: 6.84 units at size 19. The pulse changes the size, and the offset follows it.
  PaintText(canvas, 0, size, c.x + c.width / 2, c.y + c.height / 2 + size * 0.36f, kAlignCentre, c.label, colour, 0, 0);
}

void DrawCheckbox(const SetupState* state, const PageCanvas& canvas, const SetupControl& c, bool focused, float pulse) {
  float x = c.x, y = c.y + (c.height - 22) / 2;
  PaintRounded(canvas, x, y, 22, 22, 5, 0x0B1830, 0x122646, 1);
  PaintStroke(canvas, x, y, 22, 22, 5, focused ? 2.5f : 1.5f, focused ? kGold : 0xBFD4F2, 1);
  // CheckboxFlag hands out a pointer for changing the flag, so the const is cast away; drawing
  // only reads through it. A null means no flag, and no tick is drawn.
  bool* flag = CheckboxFlag((SetupState*)state, c.checkboxTarget);
  if (flag != nullptr && *flag) {
    PaintLine(canvas, x + 5, y + 11.5f, x + 9.5f, y + 16, 3, kGold);
    PaintLine(canvas, x + 9.5f, y + 16, x + 17, y + 6.5f, 3, kGold);
  }
  PaintText(canvas, 0, 16 * pulse, x + 34, y + 16, kAlignLeft, c.label, focused ? kGold : kWhite, 0, 0);
}

}  // namespace

// ---- What the tests and the window call

void PaintText(const PageCanvas& canvas, uint32_t font, float size, float x, float y, uint32_t alignment,
               const char* text, uint32_t colour, uint32_t outlineColour, float outlineWidth) {
  // The record holds the text's pointer, often to a local buffer of the caller, so a recorder that
  // keeps the text must copy it during the call.
  PaintRecord r = {};
  r.kind = kPaintText, r.font = font, r.size = size, r.x = x, r.y = y, r.alignment = alignment, r.text = text;
  r.colour = colour, r.outlineColour = outlineColour, r.outlineWidth = outlineWidth, r.opacity = 1;
  Record(canvas, r);
  if (canvas.target == nullptr) return;
  if (outlineWidth > 0) {
    DrawText(canvas.target, font, size, x, y, alignment, text, colour, outlineColour, outlineWidth);
  } else {
    DrawPlainText(canvas.target, font, size, x, y, alignment, text, colour, 1.0f);
  }
}

// Breaks a text into centred lines, taking words as long as they fit, and returns how many lines
// it used. With a null canvas it only counts, which lets the caller place the block before drawing
// it. Text beyond maxLines is left out.
int32_t DrawTextBlock(const PageCanvas* canvas, uint32_t font, float size, float centreX, float topY, float width,
                      float lineHeight, const char* text, uint32_t colour, int32_t maxLines) {
  int32_t lines = 0;
  const char* at = text;
  while (*at != 0 && lines < maxLines) {
    char line[kErrorTextBytes + 512];
    size_t length = 0;
    line[0] = 0;
    // Moves only past words the line has taken. When a word does not fit, it still stands before
    // that word, and the next line starts there and skips the blanks.
    const char* cursor = at;
    while (*cursor != 0 && *cursor != '\n') {
      const char* start = cursor;
      while (*start == ' ') start++;
      const char* end = start;
      while (*end != 0 && *end != ' ' && *end != '\n') end++;
      if (end == start) {
        cursor = end;
        continue;
      }
      // The word is tried in a second buffer, so the line is still whole when the result proves
      // too wide. Words are joined by one blank, however many the text has.
      char candidate[sizeof(line)];
      size_t candidateLength = 0;
      AppendBytes(candidate, sizeof(candidate), &candidateLength, line, length);
      if (length != 0) AppendBytes(candidate, sizeof(candidate), &candidateLength, " ", 1);
      AppendBytes(candidate, sizeof(candidate), &candidateLength, start, (size_t)(end - start));
      // A word wider than the whole line keeps a line of its own.
      if (length != 0 && MeasureText(font, size, candidate) > width) break;
      // One byte more than the length, to bring the NUL along.
      TextCopy(line, candidate, candidateLength + 1);
      length = candidateLength;
      cursor = end;
    }
    bool lineFeed = *cursor == '\n';
    if (lineFeed) cursor++;
    // Blanks at the very end make no line, but an empty line before a line feed counts: "a", two
    // line feeds and "b" give three lines.
    if (length == 0 && !lineFeed && *cursor == 0) break;
    if (canvas != nullptr) {
      float baseline = topY + lineHeight * (float)lines;
      PaintText(*canvas, font, size, centreX, baseline, kAlignCentre, line, colour, 0, 0);
    }
    lines++;
    at = cursor;
  }
  return lines;
}

// Takes off 14 at each side and 26 more when a mark stands at the right: a box 580 wide leaves 526
// for a judged path and 552 without a mark.
float PathTextWidth(float boxWidth, int32_t validity) { return boxWidth - 28 - (validity != kSourceNothing ? 26 : 0); }

// A path too wide is shown as its beginning, "…" and the longest end that fits, since the last
// folders tell more than the middle. The path itself is not changed.
void ElidePath(const char* path, float width, char* destination, size_t capacity) {
  if (MeasureText(kPathFont, kPathSize, path) <= width) {
    CopyPageText(destination, capacity, path);
    return;
  }
  // The beginning: up to the second separator within the first 24 characters.
  size_t head = 0;
  int32_t separators = 0;
  uint32_t used = 0;
  // The limit counts characters, while i moves by the bytes that NextCodePoint reports. In
  // "C:\Games\Kerbwick" the second separator is at 8, so the head is the first 9 bytes. With fewer
  // than two separators in reach the head stays empty and the "…" comes first.
  for (size_t i = 0, characters = 0; path[i] != 0 && characters < 24; i += used, characters++) {
    NextCodePoint(path + i, &used);
    if ((path[i] == '\\' || path[i] == '/') && ++separators == 2) {
      head = i + 1;
      break;
    }
  }
  size_t length = Length(path);
  // Character starts after the head, in order; the shortest tail that fits is searched by halves.
  size_t starts[kPathTextBytes * 2];
  size_t startCount = 0;
  for (size_t i = head; i < length && startCount < sizeof(starts) / sizeof(starts[0]); i += used) {
    NextCodePoint(path + i, &used);
    starts[startCount++] = i;
  }
  size_t at = 0;
  AppendBytes(destination, capacity, &at, path, head);
  // The "…" is three bytes in UTF-8.
  AppendBytes(destination, capacity, &at, "…", 3);
  size_t prefix = at;
  size_t low = 0, high = startCount;  // starts[high] = the end: an empty tail
  // A later start gives a shorter tail, so once one fits, those after it fit too, and low ends on
  // the first that does. Eight starts take at most four measurements. Each try writes from the
  // prefix on, over the tail of the try before.
  while (low < high) {
    size_t middle = (low + high) / 2;
    size_t tryAt = prefix;
    AppendBytes(destination, capacity, &tryAt, path + starts[middle], length - starts[middle]);
    if (MeasureText(kPathFont, kPathSize, destination) <= width) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  // The last try need not be the one that won, so the tail is written once more from low. If none
  // fitted, the NUL below cuts off what the tries left behind.
  at = prefix;
  if (low < startCount) AppendBytes(destination, capacity, &at, path + starts[low], length - starts[low]);
  if (at < capacity) destination[at] = 0;
}

void DrawPathBox(const PageCanvas& canvas, float x, float y, float width, const char* text, const char* placeholder,
                 int32_t validity) {
  PaintRounded(canvas, x, y, width, kPathBoxHeight, 10, 0x0A1730, 0x0F2140, 1);
  PaintStroke(canvas, x, y, width, kPathBoxHeight, 10, 1.5f, 0x6C8CB8, 0.9f);
  if (text[0] == 0) {
    PaintText(canvas, kPathFont, kPathSize, x + 14, y + 22, kAlignLeft, placeholder, kDimText, 0, 0);
  } else {
    char shown[kPathTextBytes * 2];
    // The validity that decides on the mark also narrows the text, so the path ends before the
    // mark's place.
    ElidePath(text, PathTextWidth(width, validity), shown, sizeof(shown));
    PaintText(canvas, kPathFont, kPathSize, x + 14, y + 22, kAlignLeft, shown, kWhite, 0, 0);
  }
  if (validity == kSourceValid) PaintText(canvas, 0, 18, x + width - 20, y + 24, kAlignCentre, "✓", kGreen, 0, 0);
  if (validity == kSourceNotValid) PaintText(canvas, 0, 18, x + width - 20, y + 24, kAlignCentre, "!", kRed, 0, 0);
}

void DrawKeyPrompt(const PageCanvas& canvas, float x, const char* key, const char* label, bool padStyle,
                   uint32_t colour) {
  // A pad button is a circle of fixed size, so its key text must be short; a keyboard key is as
  // wide as its text plus 7 on each side. The label follows 8 units after either.
  float capWidth;
  if (padStyle) {
    capWidth = 20;
    PaintRounded(canvas, x, 535, 20, 20, 10, colour, MixColour(colour, 0x000000, 0.3f), 1);
    PaintText(canvas, 0, 12, x + 10, 549.5f, kAlignCentre, key, kWhite, 0, 0);
  } else {
    capWidth = MeasureText(0, 12, key) + 14;
    PaintRounded(canvas, x, 535, capWidth, 20, 5, colour, MixColour(colour, 0x000000, 0.2f), 1);
    PaintText(canvas, 0, 12, x + capWidth / 2, 549.5f, kAlignCentre, key, 0x16202E, 0, 0);
  }
  PaintText(canvas, 0, 14, x + capWidth + 8, 550, kAlignLeft, label, kWhite, kDarkOutline, 1);
}

float FittedTitleSize(const char* title) {
  float width = MeasureText(2, 38, title);
  // Scales the size by the ratio of the widths, taking width to grow in step with size: a title
  // measured at 1.25 times the limit is drawn at 38 / 1.25 = 30.4.
  return width > kTitleMaxWidth ? 38 * kTitleMaxWidth / width : 38;
}

// Steps count from 1 and share the bar equally: step 3 of 4 at half gives (0.5 + 3 - 1) / 4 =
// 0.625. An unknown fraction counts as half a step, or as 0 when there is no plan. A program copy
// passes its fraction on as it is, even below 0; DrawnProgress bounds it.
float OverallProgress(const TaskRecord& task) {
  bool known = task.fraction >= 0;
  if (LoadWord(task.kind) == kTaskProgramCopy) return task.fraction;
  if (task.plan > 0) return ((known ? task.fraction : 0.5f) + (float)task.step - 1) / (float)task.plan;
  return known ? task.fraction : 0;
}

// The first test is written as "not above 0" so that a NaN, which fails every comparison, also
// gives an empty bar.
float DrawnProgress(const TaskRecord& task) {
  float progress = OverallProgress(task);
  // Whatever a script said: the bar keeps inside its box.
  if (!(progress > 0)) return 0;
  return progress < 1 ? progress : 1;
}

// Adding 0.5 before the cut rounds to the nearest: 0.625 becomes 63.
int32_t ProgressPercent(const TaskRecord& task) { return (int32_t)(DrawnProgress(task) * 100 + 0.5f); }

void StepLine(const TaskRecord& task, char* destination, size_t capacity) {
  if (capacity == 0) return;
  destination[0] = 0;
  // Without a plan the text stays empty, and DrawProgressBody then leaves the line out.
  if (task.plan <= 0) return;
  Append(destination, capacity, "Step ");
  AppendNumber(destination, capacity, task.step);
  Append(destination, capacity, " of ");
  AppendNumber(destination, capacity, task.plan);
}

// Takes whole turns off, folds the rest into a quarter turn either side of 0, and sums the sine's
// series up to the ninth power. The folding comes first because the short series is close only
// near 0.
float PageSine(float radians) {
  float turns = radians / (2 * kPi);
  float x = radians - 2 * kPi * TextFloor(turns + 0.5f);  // -pi...pi
  // The sine of pi - x equals that of x, so an angle of 3 becomes about 0.14 with the same result.
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  float x2 = x * x;
  return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72))));
}

float FocusPulse(float clock, float focusTime) {
  // Swings between 0.88 and 1.02, one full wave in 2.4 units of the clock. The added 0.6 is a
  // quarter wave, so a control is at its largest at the moment it gets the focus.
  return 0.95f + 0.07f * PageSine((clock - focusTime + 0.6f) * kPi / 1.2f);
}

void ReleasePageBackdrop() {
  TextRelease(gBackdrop.pixels);
  // Clearing the whole record leaves no pointer to the released pixels, and the next page with a
  // target builds the backdrop again.
  gBackdrop = {};
}

void DrawPageOn(const SetupState* state, const PageCanvas& canvas) {
  // A cached plate is only recorded: its pixels came with the backdrop.
  bool plateCached = PaintBackdrop(state, canvas);
  DrawTitlePlate(state, plateCached ? PageCanvas{nullptr, canvas.recorder} : canvas);
  PaintText(canvas, 0, 22, 400, 176, kAlignCentre, PageTitle(state), kWhite, 0, 0);
  DrawPageBody(state, canvas);

  SetupControl controls[kMaxPageControls];
  // Built afresh for each drawing from the same record as the body, so labels and enabled flags
  // match what the page shows.
  int32_t count = BuildPageControls(state, controls);
  for (int32_t i = 0; i < count; i++) {
    bool focused = i == state->focus;
    float pulse = focused ? FocusPulse(state->clock, state->focusTime) : 1.0f;
    if (controls[i].kind == kControlCheckbox) {
      DrawCheckbox(state, canvas, controls[i], focused, pulse);
    } else {
      DrawButton(state, canvas, controls[i], focused, pulse);
    }
  }

  PaintRounded(canvas, 130, 492, 540, 40, 12, 0x08142A, 0x0B1A33, 0.85f);
  // A focus outside the list, such as a negative one, highlights no control and leaves the help
  // bar empty.
  const char* help = state->focus >= 0 && state->focus < count ? controls[state->focus].help : "";
  // This first pass only counts lines; its font, size, width and line limit must match the drawing
  // call below, or the block would sit off the middle. One line gives a top of 515.5, two give
  // 507.5.
  int32_t lines = DrawTextBlock(nullptr, 1, 13, 400, 0, 520, 16, help, kBodyText, 2);
  // The lines' middle on the bar's: a line's ink lies about 11.5 above its baseline and 4 below.
  float top = 492 + (40 - 16 * (float)lines) / 2 + 11.5f;
  DrawTextBlock(&canvas, 1, 13, 400, top, 520, 16, help, kBodyText, 2);

  // One flag switches both prompts between pad buttons and keys, in text, shape and colour
  // together.
  bool pad = state->padPrompts;
  DrawKeyPrompt(canvas, 556, pad ? "A" : "Enter", "Accept", pad, pad ? 0x3CB043 : 0xE8EEF6);
  DrawKeyPrompt(canvas, 680, pad ? "B" : "Esc", "Back", pad, pad ? 0xD6402E : 0xE8EEF6);
}

void DrawPage(const SetupState* state, DrawTarget* target) {
  // No recorder here: the page only goes to the target.
  PageCanvas canvas = {target, nullptr};
  DrawPageOn(state, canvas);
}
