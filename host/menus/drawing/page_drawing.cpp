/*
 * Draws the parts that menu pages are built from: the frame, fitted and wrapped text, rows of
 * pictures, the controls legend, scroll arrows and the prompt bar. Pictures mostly go through
 * DrawPicture, which takes an overlay slot and records a quad; text is measured first, then drawn
 * centred under a scale set for that one draw. The text scale, the layout mode and the slot
 * counter live in the shared gOverlay, so the order of calls matters: DrawPageFrame lies behind
 * the rest and leaves the centre layout in force. A missing picture or a lack of slots skips that
 * drawing without telling the caller.
 */
#include "page_drawing.h"

#include "graphics/direct3d/frame_pacing.h"
#include "graphics/draw_state.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/overlay/text_lines.h"
#include "menus/mouse/menu_hit_regions.h"
#include "menus/pages/host_page_state.h"
#include "runtime/platform.h"
#include "runtime/settings.h"

// Holds turned copies of the arrow_right picture, filled once by MakeScrollArrows.
ScrollArrows gScrollArrows;

namespace {

enum : uint32_t {
  // The character limits here leave out the closing zero; the buffers sized from them add one.
  kWrapLineChars = 159,
  kPictureNameChars = 31,
  kCaptionShortest = 3,
  kCaptionLongest = 199,
  kCaptionFont = 2,
  kPromptBarSlotsUsedMost = 93,
  kPromptReferenceHeight = 16,
  kBackdropTexel = 0xA0000000,
  kDiffSign = 0,     // difficulty pictures: the sign board...
  kDiffAccept = 10,  // ...and the A label (no picture of its own)
};

const float kCaptionWidth = 272.0f;
const float kPageMiddle = 320.0f;

// Sets the text scale for one draw and puts it back to rest.
struct ScaleForDraw {
  explicit ScaleForDraw(float scale) { gOverlay.textScale = scale; }
  // Rest is 1.0, not the scale found on entry, so a scale set by a caller does not outlast one of
  // these draws and two scopes must not nest.
  ~ScaleForDraw() { gOverlay.textScale = 1.0f; }
};

// Null when the cache gives no line; the callers need the line for its measured size.
const TextLineSlot* CachedLine(const char* text, uint32_t font) {
  int32_t line = CacheTextLine(text, font);
  return line >= 0 ? &gTextLines.slots[line] : nullptr;
}

// Takes the size from the plain picture even when the hi one is present, so both cover the same
// area of the page.
void DrawPairCentred(HostResource* target, const HostPicturePair& pair, float x, float y, float scale, uint32_t tag) {
  float width = (float)pair.plain.width * scale;
  float height = (float)pair.plain.height * scale;
  DrawPicture(target, x - width / 2.0f, y - height / 2.0f, width, height, pair.plain, &pair.hi, tag);
}

uint32_t TextLength(const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) length++;
  return length;
}

// Copies at most count characters and ends the copy; returns the length copied.
uint32_t CopyText(char* out, uint32_t capacity, const char* text, uint32_t count) {
  uint32_t n = 0;
  // n + 1 keeps a place for the closing zero. The zero is written in every case, so the capacity
  // must be at least 1.
  while (n < count && n + 1 < capacity && text[n] != 0) {
    out[n] = text[n];
    n++;
  }
  out[n] = 0;
  return n;
}

void DrawTextAtScale(HostResource* target, const char* text, float x, float y, float scale, uint32_t font) {
  // This has to be a named object: a temporary would put the scale back before the text is drawn.
  ScaleForDraw scaled(scale);
  DrawTextCentered(text, target, x, y, font);
}

}  // namespace

void DrawPicture(HostResource* target, float x, float y, float width, float height, const HostPicture& plain,
                 const HostPicture* hi, uint32_t tag) {
  uint32_t slot;
  // The pixels are tested first, so that a missing picture does not use up a slot.
  if (plain.pixels == nullptr || !TakeOverlayPageSlot(&slot)) return;
  // A hi picture without pixels is passed on as null, which lets callers hand over a pair's hi
  // member without testing it.
  RecordOverlayQuad(
      slot, target, x, y, width, height, &plain, hi != nullptr && hi->pixels != nullptr ? hi : nullptr, tag);
}

// Adds up the glyph advances, which are in quarters of a page unit, and rounds up before scaling.
// Advances of 20 and 21 with a last glyph 24 wide give 41 + 3 = 44, so 11 units, or 8.8 at scale
// 0.8. Bytes outside 32 to 126 are measured as a question mark.
float PageTextWidth(const char* text, float scale) {
  uint32_t sum = 0;
  int32_t overhang = 0;
  for (const unsigned char* c = (const unsigned char*)text; *c != 0; c++) {
    uint32_t code = *c >= 32 && *c <= 126 ? *c : '?';
    const HostGlyph& glyph = gHostFont.glyphs[code - kHostGlyphFirst];
    sum += glyph.advance;
    // Overwritten on each pass, so what remains is how far the last glyph reaches past its
    // advance.
    overhang = (int32_t)glyph.width - (int32_t)glyph.advance;
  }
  if (overhang > 0) sum += (uint32_t)overhang;
  return (float)((sum + 3) / 4) * scale;
}

const HostPicture* PageBackdrop() {
  static HostPicture backdrop;
  // Made on the first call and kept. If the allocation fails the picture stays empty, and the next
  // call tries again.
  if (backdrop.pixels == nullptr) {
    uint32_t* pixels = (uint32_t*)PageAlloc(4 * 4 * 4);
    if (pixels == nullptr) return nullptr;
    for (uint32_t i = 0; i < 16; i++) pixels[i] = kBackdropTexel;
    backdrop = {4, 4, pixels};
  }
  return &backdrop;
}

void DrawPageFrame(HostResource* target, const HostPicturePair* title, uint32_t titleTag) {
  // This layout mode is for the backdrop alone; the centre mode is set again below even when there
  // is no backdrop, since the sign and title rely on it.
  gOverlay.layoutMode = 1;
  const HostPicture* backdrop = PageBackdrop();
  if (backdrop != nullptr) DrawPicture(target, 0.0f, 0.0f, 640.0f, 480.0f, *backdrop, nullptr, kTagPageBackdrop);
  gOverlay.layoutMode = kOverlayLayoutCentre;

  const HostPicturePair& bigSign = gNamedPictures.pageTitles[kTitleBigSign];
  const HostPicture& board = gNamedPictures.difficulty[kDiffSign];
  if (bigSign.plain.pixels != nullptr) {
    DrawPicture(target, 20.0f, 8.0f, 600.0f, 440.0f, bigSign.plain, &bigSign.hi, kTagBigSign);
  } else if (board.pixels != nullptr) {
    float scale = gOverlay.textScale;
    float width = (float)board.width * scale;
    float height = (float)board.height * scale;
    // Keeps the board's middle in place at any scale: a board 200 high has its top at 73 at scale
    // 1 and at 123 at scale 0.5, with the middle at 173 both times.
    float top = 73.0f + (float)board.height / 2.0f - height / 2.0f;
    DrawPicture(target, 325.5f - width / 2.0f, top, width, height, board, nullptr, kTagSignBoard);
  }
  if (title != nullptr && title->plain.pixels != nullptr)
    DrawPairCentred(target, *title, 320.0f, 57.5f, 1.0f, titleTag);
}

void DrawTextFitted(HostResource* target, const char* text, float x, float y, float maxWidth, uint32_t font) {
  const TextLineSlot* line = CachedLine(text, font);
  if (line == nullptr) return;
  float width = (float)line->small.width;
  DrawTextAtScale(target, text, x, y, width > maxWidth ? maxWidth / width : 1.0f, font);
}

void DrawTextFittedMiddle(HostResource* target, const char* text, float y, float maxWidth, float scale, uint32_t font) {
  const TextLineSlot* line = CachedLine(text, font);
  if (line == nullptr) return;
  float width = (float)line->small.width;
  // The given scale is the upper limit: 400 wide at 0.8 would take 320, so with 272 allowed the
  // scale drops to 0.68.
  DrawTextAtScale(target, text, kPageMiddle, y, width * scale > maxWidth ? maxWidth / width : scale, font);
}

void DrawRowCaption(HostResource* target, const char* text) {
  uint32_t length = TextLength(text);
  // The blank nearest the middle, between the first and the last characters; a tie takes the first.
  int32_t split = -1;
  uint32_t nearest = 0;
  // Written as i + 1 < length because length - 1 would wrap for an empty text.
  for (uint32_t i = 1; i + 1 < length; i++) {
    if (text[i] != ' ') continue;
    // Twice the distance from the middle, which avoids halves: in 11 characters, blanks at 4 and 7
    // both give 3, and the strict comparison below keeps the 4.
    uint32_t distance = 2 * i > length ? 2 * i - length : length - 2 * i;
    if (split < 0 || distance < nearest) split = (int32_t)i, nearest = distance;
  }
  // One line is kept while the text at 0.8 fits the width, that is up to 340 units at full size.
  // Texts with no usable blank, or too long for the buffer below, stay on one line too and are
  // shrunk to fit.
  if (PageTextWidth(text, 0.8f) <= kCaptionWidth || length < kCaptionShortest || length > kCaptionLongest ||
      split < 0) {
    DrawTextFitted(target, text, kPageMiddle, 367.0f, kCaptionWidth, kCaptionFont);
    return;
  }
  // The split lies inside a text of at most 199 characters, so the first half and its zero fit.
  char first[kCaptionLongest + 1];
  CopyText(first, sizeof(first), text, (uint32_t)split);
  const char* second = text + split + 1;
  const TextLineSlot* firstLine = CachedLine(first, kCaptionFont);
  // The width is copied out before the second line is cached, so the result does not depend on the
  // first slot staying unchanged.
  float firstWidth = firstLine != nullptr ? (float)firstLine->small.width : 0.0f;
  const TextLineSlot* secondLine = CachedLine(second, kCaptionFont);
  float secondWidth = secondLine != nullptr ? (float)secondLine->small.width : 0.0f;
  float wider = firstWidth > secondWidth ? firstWidth : secondWidth;
  // Both lines share the scale the wider one needs, so their letters match in size: 500 wide would
  // take 340 at 0.68, so both are drawn at 0.544.
  float scale = wider * 0.68f > kCaptionWidth ? kCaptionWidth / wider : 0.68f;
  DrawTextAtScale(target, first, kPageMiddle, 359.0f, scale, kCaptionFont);
  DrawTextAtScale(target, second, kPageMiddle, 372.0f, scale, kCaptionFont);
}

// Fills each line with as many words as fit and draws it when the next word would overflow.
// Returns the y below the last line, which can serve as the top of the next paragraph.
float DrawWrappedText(HostResource* target, const char* text, float top, float maxWidth, float scale, uint32_t font,
                      float lineStep) {
  char line[kWrapLineChars + 1] = {};
  uint32_t lineLength = 0;
  float y = top;
  const char* at = text;
  while (true) {
    while (*at == ' ') at++;
    if (*at == 0) break;
    const char* word = at;
    while (*at != 0 && *at != ' ') at++;
    uint32_t wordLength = (uint32_t)(at - word);

    char tentative[kWrapLineChars + 1];
    uint32_t length = CopyText(tentative, sizeof(tentative), line, lineLength);
    // The length stays at or below 159, so the copy after it has at least the one byte CopyText
    // needs for its zero.
    if (length > 0 && length < kWrapLineChars) tentative[length++] = ' ';
    length += CopyText(tentative + length, sizeof(tentative) - length, word, wordLength);
    // The lineLength test lets a word that is too wide by itself start a line; without it an empty
    // line would be drawn and a step lost before that word.
    if (lineLength > 0 && PageTextWidth(tentative, scale) > maxWidth) {
      DrawTextAtScale(target, line, kPageMiddle, y, scale, font);
      y += lineStep;
      // The word that did not fit begins the next line. With 100 allowed, a line of 70 that the
      // word would bring to 110 is drawn as it was.
      lineLength = CopyText(line, sizeof(line), word, wordLength);
    } else {
      lineLength = CopyText(line, sizeof(line), tentative, length);
    }
  }
  // The last line keeps its step even when empty: an empty paragraph is a blank line of the page.
  if (lineLength > 0) DrawTextAtScale(target, line, kPageMiddle, y, scale, font);
  return y + lineStep;
}

void DrawPictureRow(HostResource* target, const char* names, float left, float y) {
  float x = left;
  const char* at = names;
  while (true) {
    while (*at == ' ') at++;
    if (*at == 0) break;
    const char* start = at;
    while (*at != 0 && *at != ' ') at++;
    char name[kPictureNameChars + 1];
    CopyText(name, sizeof(name), start, (uint32_t)(at - start));
    int32_t index = ControlsPictureIndex(name);
    // An unknown name takes no room, while a known one without pixels still moves the row on by
    // the gap of 5.
    if (index < 0) continue;
    const HostPicture& plain = gControlsPagePictures[index].plain;
    if (plain.pixels == nullptr) {
      x += 5.0f;
      continue;
    }
    float drawn;
    DrawCachedPictureCentered((uint32_t)index, target, x, y, &drawn);
    // Steps by the plain picture's width: from 100, pictures 20 and 30 wide put the second at 125
    // and the next at 160.
    x += (float)plain.width + 5.0f;
  }
}

namespace {

// The legend's tokens in each pad's own names: Xbox, PlayStation, Nintendo.
struct LegendToken {
  // Rows are written with the Xbox names; the columns of names follow the order of kPadPrefixes,
  // and the pad number indexes both.
  const char* token;
  const char* names[3];
};
constexpr LegendToken kLegendTokens[] = {
    {"a", {"a", "cross", "b"}},
    {"b", {"b", "circle", "a"}},
    {"x", {"x", "square", "y"}},
    {"y", {"y", "triangle", "x"}},
    {"lb", {"lb", "l1", "l"}},
    {"rb", {"rb", "r1", "r"}},
    {"lt", {"lt", "l2", "zl"}},
    {"rt", {"rt", "r2", "zr"}},
    {"l3", {"l3", "l3", "l3"}},
    {"ls", {"ls", "ls", "ls"}},
    {"rs_up", {"rs_up", "rs_up", "rs_up"}},
    {"rs_down", {"rs_down", "rs_down", "rs_down"}},
    {"dpad", {"dpad", "dpad", "dpad"}},
    {"menu", {"menu", "options", "plus"}},
    {"view", {"view", "share", "minus"}},
    {"dpad_up", {"dpad_up", "dpad_up", "dpad_up"}},
    {"rs", {"rs", "rs", "rs"}},
};
// TranslateLegendRow copies exactly two characters of a prefix, so a new one must have that
// length.
constexpr const char* kPadPrefixes[3] = {"xb", "ps", "sw"};

// The rows match those of kPadLegend and the caller's rowY by index. Each needs a string: a row
// left out would be null, and DrawPictureRow reads through it.
constexpr const char* kKeyboardLegend[kLegendRows] = {"key_a key_d",
                                                      "key_w",
                                                      "key_s",
                                                      "key_space",
                                                      "key_q",
                                                      "key_e",
                                                      "key_mouse",
                                                      "key_v",
                                                      "key_r",
                                                      "key_esc",
                                                      "key_f12"};

// Rows by layout: modern, classic, switch.
constexpr const char* kPadLegend[3][kLegendRows] = {
    {"dpad or ls", "rt or rs_up", "lt or rs_down", "x", "a", "l3", "rs", "y", "view", "menu", "dpad_up"},
    {"dpad or ls", "a or rs_up", "b or rs_down", "x or rt", "lt", "lb", "rs", "y", "view", "menu", "dpad_up"},
    {"dpad or ls", "b or rs_up", "a or rs_down", "rb", "lb", "x", "rs", "y", "view", "menu", "dpad_up"},
};

// Here a is a piece of a longer row and b ends in a zero. The last test tells rs from rs_up, which
// begins with the same two letters.
bool SameText(const char* a, const char* b, uint32_t length) {
  for (uint32_t i = 0; i < length; i++) {
    if (a[i] != b[i]) return false;
  }
  return b[length] == 0;
}

// Writes the row's tokens as the pad's picture names, blank-separated.
void TranslateLegendRow(const char* row, uint32_t rowLength, uint32_t pad, char* out, uint32_t capacity) {
  uint32_t length = 0;
  out[0] = 0;
  const char* at = row;
  const char* end = row + rowLength;
  while (at < end) {
    while (at < end && *at == ' ') at++;
    if (at >= end) break;
    const char* token = at;
    while (at < end && *at != ' ') at++;
    uint32_t tokenLength = (uint32_t)(at - token);
    char name[kPictureNameChars + 1];
    name[0] = 0;
    // The word between two buttons has a picture name of its own and gets no pad prefix: "a or
    // rs_up" for pad 1 becomes "ps_cross or ps_rs_up".
    if (SameText(token, "or", tokenLength)) {
      CopyText(name, sizeof(name), "or", 2);
    } else {
      for (const LegendToken& entry : kLegendTokens) {
        if (!SameText(token, entry.token, tokenLength)) continue;
        uint32_t n = CopyText(name, sizeof(name), kPadPrefixes[pad], 2);
        name[n++] = '_';
        CopyText(name + n, sizeof(name) - n, entry.names[pad], kPictureNameChars);
        break;
      }
    }
    // A token not in the table is left out, before a blank is written for it.
    if (name[0] == 0) continue;
    if (length > 0 && length + 1 < capacity) out[length++] = ' ';
    length += CopyText(out + length, capacity - length, name, kPictureNameChars);
  }
}

// Where " or rs_" begins in a row, or its length.
uint32_t WithoutStickLook(const char* row) {
  static const char kCut[] = " or rs_";
  uint32_t length = TextLength(row);
  // The size counts the closing zero, so 7 characters are compared. Adding on the left keeps a row
  // shorter than that from wrapping; "rt or rs_up" gives 2.
  for (uint32_t i = 0; i + sizeof(kCut) - 1 <= length; i++) {
    uint32_t k = 0;
    while (k + 1 < sizeof(kCut) && row[i + k] == kCut[k]) k++;
    if (k + 1 == sizeof(kCut)) return i;
  }
  return length;
}

}  // namespace

void DrawControlsLegend(HostResource* target, uint32_t layout, float left, LegendStyle style,
                        const float (&rowY)[kLegendRows]) {
  if (layout > kLegendKeyboard) return;
  if (layout == kLegendKeyboard) {
    for (uint32_t row = 0; row < kLegendRows; row++) DrawPictureRow(target, kKeyboardLegend[row], left, rowY[row]);
    return;
  }
  // A style outside the three columns uses the Xbox names; a negative one turns into a large
  // number in the cast and ends up there too.
  uint32_t pad = (uint32_t)style <= 2 ? (uint32_t)style : 0;
  if (style == LegendStyle::kNintendo) {
    // The sw_a picture stands for the whole Nintendo set: without it the legend falls back to the
    // Xbox pictures instead of showing gaps.
    int32_t switchA = ControlsPictureIndex("sw_a");
    if (switchA < 0 || gControlsPagePictures[switchA].plain.pixels == nullptr) pad = 0;
  }
  bool stickLook = gHostSettings.stickLook != 0;
  for (uint32_t row = 0; row < kLegendRows; row++) {
    const char* tokens = kPadLegend[layout][row];
    uint32_t length = TextLength(tokens);
    // With stick look on, the right stick is not offered for rows 1 and 2, so "rt or rs_up"
    // shrinks to "rt".
    if (stickLook && (row == 1 || row == 2)) length = WithoutStickLook(tokens);
    // Row 6 is the right stick by itself, shown with stick look on. Otherwise it is left blank,
    // and the other rows keep their heights.
    if (!stickLook && row == 6) length = 0;
    char names[128];
    TranslateLegendRow(tokens, length, pad, names, sizeof(names));
    DrawPictureRow(target, names, left, rowY[row]);
  }
}

namespace {

// A quarter turn of a picture whose rows are stored bottom row first; anticlockwise as seen on the
// screen when anticlockwise is set.
HostPicture TurnQuarter(const HostPicture& source, bool anticlockwise) {
  uint32_t w = source.width, h = source.height;
  auto* pixels = (uint32_t*)PageAlloc(w * h * 4);
  // The empty picture has null pixels, which DrawPicture passes over.
  if (pixels == nullptr) return {};
  // Top-down rows: the stored row of top-down row y is h - 1 - y; the turned picture is h wide.
  for (uint32_t y2 = 0; y2 < w; y2++) {
    for (uint32_t x2 = 0; x2 < h; x2++) {
      // Looks up the source texel for each target texel. In a picture 3 wide and 2 high, turning
      // anticlockwise fills the target's top left from x 2, y 0, the source's top right, so a
      // right arrow's tip ends at the top.
      uint32_t x = anticlockwise ? w - 1 - y2 : y2;
      uint32_t y = anticlockwise ? x2 : h - 1 - x2;
      // Both indexes turn a top-down row into a stored one; the target's rows are h texels long,
      // the source's w.
      pixels[(w - 1 - y2) * h + x2] = source.pixels[(h - 1 - y) * w + x];
    }
  }
  return {h, w, pixels};
}

const HostPicturePair* ArrowRight() {
  int32_t index = ControlsPictureIndex("arrow_right");
  if (index < 0 || gControlsPagePictures[index].plain.pixels == nullptr) return nullptr;
  return &gControlsPagePictures[index];
}

}  // namespace

int MakeScrollArrows() {
  const HostPicturePair* right = ArrowRight();
  // Returning 0 leaves made unset, so the arrows can still be made by a later call once the source
  // picture is there.
  if (right == nullptr) return 0;
  // The turned pixels are allocated once; without this test every draw would allocate new ones.
  if (gScrollArrows.made == 0) {
    gScrollArrows.up.plain = TurnQuarter(right->plain, true);
    gScrollArrows.down.plain = TurnQuarter(right->plain, false);
    if (right->hi.pixels != nullptr) {
      gScrollArrows.up.hi = TurnQuarter(right->hi, true);
      gScrollArrows.down.hi = TurnQuarter(right->hi, false);
    }
    gScrollArrows.made = 1;
  }
  return 1;
}

void DrawListScrollArrows(HostResource* target, uint32_t firstRow, uint32_t rowCount, float top) {
  if (MakeScrollArrows() == 0) return;
  if (firstRow > 0) DrawPairCentred(target, gScrollArrows.up, 483.0f, top, 1.0f, kTagListArrowUp);
  // Nine rows are visible: of 12 rows, first row 2 gives 11 and shows the arrow, first row 3 gives
  // 12 and does not. The sum avoids the wrap that rowCount - 9 would have on short lists.
  if (firstRow + 9 < rowCount)
    DrawPairCentred(target, gScrollArrows.down, 483.0f, top + 192.0f, 1.0f, kTagListArrowDown);
}

void DrawScrollArrow(HostResource* target, uint32_t direction, float x, float y) {
  if (direction > kScrollDown) return;
  // Without the arrow picture a text character stands in, so the direction is still shown.
  if (MakeScrollArrows() == 0) {
    DrawTextCentered(direction == kScrollUp ? "^" : "v", target, x, y, 0);
    return;
  }
  const HostPicturePair& arrow = direction == kScrollUp ? gScrollArrows.up : gScrollArrows.down;
  DrawPairCentred(target, arrow, x, y, 0.8f, kTagScrollArrow + direction);
}

namespace {

// One measured prompt. The bar is centred, so every width must be known before the first item is
// drawn; these records carry the sizes from the measuring pass to the drawing pass.
struct PromptBarItem {
  uint32_t button;
  const HostPicture* picture;
  const HostPicture* hi;
  const HostPicture* label;  // null for the word "Delete"
  const HostPicture* labelHi;
  uint32_t labelTag;
  float labelScale;  // the word's scale
  float labelWidth;
  float width;
};

}  // namespace

void DrawPromptBar(HostResource* target, const uint32_t* buttons, float x, float y, uint32_t count) {
  // The game's own prompts have no pictures of the host's: its bar shows the Xbox ones then.
  int32_t inForce = PromptStyleInForce();
  uint32_t style = inForce >= 0 && inForce < (int32_t)kPromptLayouts ? (uint32_t)inForce : (uint32_t)kPromptStyleXbox;

  const HostPicturePair& textBack = gNamedPictures.textBack;
  // The height the word "Delete" is scaled to, so that it matches the picture label beside it.
  float reference = textBack.plain.pixels != nullptr ? (float)textBack.plain.height : (float)kPromptReferenceHeight;
  static const char kDelete[] = "Delete";

  PromptBarItem items[kPromptButtons];
  uint32_t itemCount = 0;
  float total = 0.0f;
  for (uint32_t i = 0; i < count && itemCount < kPromptButtons; i++) {
    uint32_t button = buttons[i];
    if (button > kPromptBarX) continue;
    PromptBarItem item = {};
    item.button = button;
    item.picture = &gPromptPictureSet[PromptPictureIndex(style, button, kPromptNormal, 0)];
    item.hi = &gPromptPictureSet[PromptPictureIndex(style, button, kPromptNormal, 1)];
    // On the keyboard layout this button is shown as the delete key, whose pictures are kept apart
    // from the prompt set.
    if (button == kPromptBarX && style == kPromptLayoutKeyboard) {
      item.picture = &gNamedPictures.deleteKey[kPromptNormal].plain;
      item.hi = &gNamedPictures.deleteKey[kPromptNormal].hi;
    }
    // A prompt lacking its button picture or its label is dropped before it adds to the total, so
    // the rest stay centred without a hole.
    if (item.picture->pixels == nullptr) continue;
    if (button == kPromptBarA) {
      item.label = &gNamedPictures.difficulty[kDiffAccept];
      item.labelTag = kTagPromptLabelA;
    } else if (button == kPromptBarB) {
      item.label = &textBack.plain;
      item.labelHi = &textBack.hi;
      item.labelTag = kTagPromptLabelB;
    }
    if (item.label != nullptr) {
      if (item.label->pixels == nullptr) continue;
      item.labelWidth = (float)item.label->width;
    } else {
      if (gHostPageState.hostFontReady.load(std::memory_order_relaxed) == 0) continue;
      const TextLineSlot* line = CachedLine(kDelete, 0);
      // A height of 0 must not reach the division below.
      if (line == nullptr || line->small.height == 0) continue;
      item.labelScale = reference / (float)line->small.height;
      item.labelWidth = (float)line->small.width * item.labelScale;
    }
    item.width = (float)item.picture->width + 4.0f + item.labelWidth;
    // The gap of 22 counts from the second item on. Two items of 30 + 4 + 46 = 80 total 182, so
    // around x 320 they start at 229 and 331.
    total += item.width + (itemCount > 0 ? 22.0f : 0.0f);
    items[itemCount++] = item;
  }

  float left = x - total / 2.0f;
  uint32_t frame = CurrentFrameNumber();
  for (uint32_t i = 0; i < itemCount; i++) {
    const PromptBarItem& item = items[i];
    // Tested before the hit region is added, so an item left out here cannot be clicked either.
    if (gOverlay.slotCounter > kPromptBarSlotsUsedMost) break;
    AppendMenuHitRegion(left - 2.0f, y - 15.0f, left + item.width + 2.0f, y + 15.0f, frame, (uint8_t)item.button);
    float width = (float)item.picture->width;
    float height = (float)item.picture->height;
    uint32_t slot;
    if (TakeOverlayPageSlot(&slot)) {
      // The tag combines style and button, so changing either gives the picture a different tag.
      DrawPromptPictureFitted(slot,
                              target,
                              left,
                              y - 1.0f - height / 2.0f,
                              width,
                              height,
                              item.picture,
                              item.hi,
                              kTagPromptButton + style + 0x100000 * item.button);
    }
    float labelLeft = left + width + 4.0f;
    if (item.label != nullptr) {
      float labelHeight = (float)item.label->height;
      DrawPicture(target,
                  labelLeft,
                  y - labelHeight / 2.0f,
                  item.labelWidth,
                  labelHeight,
                  *item.label,
                  item.labelHi,
                  item.labelTag);
    } else {
      // The text call takes the middle of the word, while labelLeft is its left edge, hence the
      // half width.
      DrawTextAtScale(target, kDelete, labelLeft + item.labelWidth / 2.0f, y, item.labelScale, 0);
    }
    left += item.width + 22.0f;
  }
}
