// The pieces every host page is drawn from, on top of the overlay primitives: the page frame and
// title, captions fitted to a width, wrapped paragraphs, rows of the Controls pictures named by
// text, the controls legend, the scroll arrows and the prompt bar with its mouse items. Positions
// are in the 640 x 480 page space; a helper that changes the overlay text scale puts it back to 1.0.
// Game thread only, while the frame end draws.
#pragma once

#include <stdint.h>

#include "graphics/overlay/host_pictures.h"

struct HostResource;

// Quad tags of the page pieces (the text lines carry their own).
enum : uint32_t {
  kTagPageBackdrop = 0x62100000,
  kTagSignBoard = 0x62000000,  // diff_sign standing in for the big sign
  kTagBigSign = 0x6B000006,
  kTagListArrowUp = 0x61000000,
  kTagListArrowDown = 0x61000001,
  kTagScrollArrow = 0x61000010,   // plus the direction
  kTagPromptButton = 0x62200000,  // plus the prompt style, plus 0x100000 x the button
  kTagPromptLabelB = 0x62300010,
  kTagPromptLabelA = 0x62300020,
};

// Title tags of DrawPageFrame.
enum : uint32_t {
  kTitleTagProfiles = 0x6B000001,
  kTitleTagAchievements = 0x6B000002,
  kTitleTagIcons = 0x6B000003,
  kTitleTagSupport = 0x6B000004,
  kTitleTagCheats = 0x6B000005,
  kTitleTagChangelog = 0x6B000007,
  kTitleTagWelcome = 0x6B000008,
  kTitleTagStartup = 0x6B00000A,
  kTitleTagSetup = 0x6B00000B,
  kTitleTagSetupLayout = 0x6B00000C,
  kTitleTagPostSetup = 0x6B00000D,
  kTitleTagHdTextures = 0x6B00000E,
};

// The controller layouts of the legend.
enum : uint32_t { kLegendModern = 0, kLegendClassic = 1, kLegendSwitch = 2, kLegendKeyboard = 3 };
enum : uint32_t { kLegendRows = 11 };

// Which pad's pictures the legend shows. Not the prompt style (0 Xbox, 1 PlayStation, 2 keyboard,
// 3 Nintendo): a type of its own keeps the two numberings apart.
enum class LegendStyle : uint32_t { kXbox = 0, kPlayStation = 1, kNintendo = 2 };

enum : uint32_t { kScrollUp = 0, kScrollDown = 1 };

// The prompt bar's buttons (the pad buttons of the menus' items).
enum : uint32_t { kPromptBarA = 0, kPromptBarB = 1, kPromptBarX = 2 };

// A text's width in page units at scale, from the font's advances alone (no line is made).
float PageTextWidth(const char* text, float scale);

// The full-page backdrop: 4 x 4 texels of black at alpha 160, made on first use; null without memory.
const HostPicture* PageBackdrop();
// A picture at its own or a given size in the next page slot; the hi copy only when it has pixels.
void DrawPicture(HostResource* target, float x, float y, float width, float height, const HostPicture& plain,
                 const HostPicture* hi, uint32_t tag);

void DrawPageFrame(HostResource* target, const HostPicturePair* title, uint32_t titleTag);
void DrawTextFitted(HostResource* target, const char* text, float x, float y, float maxWidth, uint32_t font);
void DrawTextFittedMiddle(HostResource* target, const char* text, float y, float maxWidth, float scale, uint32_t font);
// The selected row's explanation, in one line or two at the bottom of the page.
void DrawRowCaption(HostResource* target, const char* text);
// A paragraph centred at x 320, its first line's middle at top; returns the y below its last line.
float DrawWrappedText(HostResource* target, const char* text, float top, float maxWidth, float scale, uint32_t font,
                      float lineStep);
// Controls pictures named in a blank-separated list, side by side from left, their middles at y.
void DrawPictureRow(HostResource* target, const char* names, float left, float y);
void DrawControlsLegend(HostResource* target, uint32_t layout, float left, LegendStyle style,
                        const float (&rowY)[kLegendRows]);

// The up and down arrows, turned from arrow_right once. 1 when arrow_right is loaded.
int MakeScrollArrows();
// The arrows beside a list that shows ten rows.
void DrawListScrollArrows(HostResource* target, uint32_t firstRow, uint32_t rowCount, float top);
void DrawScrollArrow(HostResource* target, uint32_t direction, float x, float y);

// The made arrows (tests read them); empty until MakeScrollArrows made them.
struct ScrollArrows {
  HostPicturePair up, down;
  uint32_t made;
};
extern ScrollArrows gScrollArrows;

// The bottom prompt bar centred on x: each listed button with its label, and its menu item.
void DrawPromptBar(HostResource* target, const uint32_t* buttons, float x, float y, uint32_t count);
