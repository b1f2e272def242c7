// The host's own pictures, loaded once at start-up from TGA files and never freed: button prompts,
// title pictures, the Controls page's pictures, the sharper copies of game textures and the host
// font. A missing picture leaves its entry empty; the loader fills these, the overlay drawing and the
// draw-state snapshot read them.
#pragma once

#include <stdint.h>

struct HostPicture {
  uint32_t width;
  uint32_t height;
  uint32_t* pixels;  // A8R8G8B8, bottom row first; null when the picture is missing
};

struct HostPicturePair {
  HostPicture plain;
  HostPicture hi;  // a larger drawing of the same picture
};

enum : uint32_t {
  kPromptLayouts = 4,  // xbox, ps, key, sw
  kPromptButtons = 4,  // a, b, x, y
  kPromptLayoutKeyboard = 2,
  kPromptLayoutNintendo = 3,
  kPromptPictureCount = 96,
  kSharperPictureLimit = 96,
  kControlsPagePictureCount = 73,
};

enum : uint32_t { kPromptNormal = 0, kPromptGlow = 1, kPromptSmall = 2 };

// For each layout and button: normal, normal _hi, glow, glow _hi, small, small _hi.
extern HostPicture gPromptPictureSet[kPromptPictureCount];
extern uint32_t gPromptPicturesPresent;

inline uint32_t PromptPictureIndex(uint32_t layout, uint32_t button, uint32_t variant, uint32_t hi) {
  return layout * 24 + button * 6 + variant * 2 + hi;
}

// Whether any picture of one prompt layout loaded.
int PromptLayoutLoaded(uint32_t layout);

// Title pictures by the menu's picture selector (1 to 3), by the game's second selector (1 to 4)
// and by title kind (1 to 10).
extern HostPicturePair gTitlePicturesBySelector[3];
extern HostPicturePair gTitlePicturesBySecondSelector[4];
extern HostPicturePair gTitlePicturesByKind[11];

struct SharperPicture {
  uint32_t width, height, contentHash;
  HostPicture picture;
};
extern SharperPicture gSharperPictures[kSharperPictureLimit];
extern uint32_t gSharperPictureCount;

// The Controls page's pictures, in the loader's name order (xb_a first, sw_minus last).
extern HostPicturePair gControlsPagePictures[kControlsPagePictureCount];

// The host font: one atlas per font (0 "font_w", 1 "font_y", 2 "font_d") with every glyph H rows
// high, and for character codes 32 to 127 where each glyph lies in the atlases and how far it moves
// the pen. The numbers come from font.txt beside the atlases: outside data, so a reader keeps every
// column inside the atlas it reads. Usable only while the page state's hostFontReady is set.
enum : uint32_t { kHostFontCount = 3, kHostGlyphFirst = 32, kHostGlyphCount = 96 };

struct HostGlyph {
  uint16_t column;  // first atlas column
  uint16_t width;   // columns of the glyph in the atlas
  uint16_t advance;
};

struct HostFont {
  HostPicture atlases[kHostFontCount];
  uint32_t glyphHeight;  // H: the atlases' height
  HostGlyph glyphs[kHostGlyphCount];
};
extern HostFont gHostFont;
