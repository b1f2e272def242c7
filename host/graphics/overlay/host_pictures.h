// The host's own pictures, loaded once at start-up from TGA files: button prompts, title pictures
// and the sharper copies of game textures. A missing picture leaves its entry empty.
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
};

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
