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
  kSubstitutePictureLimit = 8,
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

// Title pictures by the menu's picture selector (1 to 3: pttl_video, pttl_controls, pttl_speaker,
// the pause pages' order), by the game's second selector (1 to 4: ttl_gamemodes, ttl_settings,
// ttl_extras, ttl_viewmovies) and by title kind (1 to 10: ttl_paused, ttl_driver, ttl_mainmenu,
// ttl_missions, ttl_startloc, ttl_gamelength, ttl_savegame, ttl_loadgame, ttl_p2driver,
// ttl_p1driver; entry 0 stays empty).
extern HostPicturePair gTitlePicturesBySelector[3];
extern HostPicturePair gTitlePicturesBySecondSelector[4];
extern HostPicturePair gTitlePicturesByKind[11];

struct SharperPicture {
  uint32_t width, height, contentHash;
  HostPicture picture;
};
extern SharperPicture gSharperPictures[kSharperPictureLimit];
extern uint32_t gSharperPictureCount;
// Pictures that take a game texture's place outright, keyed the same way.
extern SharperPicture gSubstitutePictures[kSubstitutePictureLimit];
extern uint32_t gSubstitutePictureCount;

// The Controls page's pictures, in the order of their names (xb_a first, sw_minus last).
extern HostPicturePair gControlsPagePictures[kControlsPagePictureCount];
extern const char* const kControlsPageNames[kControlsPagePictureCount];
// The index of a picture by its name, or -1.
int32_t ControlsPictureIndex(const char* name);

// The named pictures of the host's pages and signs, each in the order its table gives.
enum PausePicture : uint32_t {
  kPauseSign,
  kRadarFrame,
  kPauseTitleControls,
  kPauseTitleVideo,
  kPauseTitleSpeaker,
  kVideoTitle,
  kSpeakerTitle,
  kPausePictureCount
};
// Quit and reset question signs: quit_title, quit_q1, quit_q2, quit_main, quit_win, quit_no,
// quit_main_sel, quit_win_sel, quit_no_sel, rst_title, rst_q2, rst_yes, rst_yes_sel.
enum : uint32_t { kQuestionPictureCount = 13 };
// diff_sign, diff_easy, diff_medium, diff_hard, diff_easy_sel, diff_medium_sel, diff_hard_sel,
// diff_t75, diff_t50, diff_t40, diff_accept, diff_hpbox, diff_title, diff_icon_e, diff_icon_m,
// diff_icon_h.
enum : uint32_t { kDifficultyPictureCount = 16 };
// loc_title, loc_0 to loc_7, loc_0_sel to loc_7_sel, loc_d0 to loc_d7, loc_info0 to loc_info3,
// loc_q0, loc_q1, loc_over, loc_new, loc_over_sel, loc_new_sel.
enum : uint32_t { kSaveLocationPictureCount = 35 };
enum PageTitle : uint32_t {
  kTitleProfiles,
  kTitleAchievements,
  kTitleIcons,
  kTitleSupport,
  kTitleCheats,
  kTitleChangelog,
  kTitleWelcome,
  kTitleBigSign,
  kTitleStartup,
  kTitlePerformance,
  kTitleSetup,
  kTitlePostSetup,
  kTitleHdTextures,
  kPageTitleCount
};

struct NamedHostPictures {
  HostPicturePair textBack;
  HostPicturePair soundTitle;                 // snd_title
  HostPicturePair pause[kPausePictureCount];  // PausePicture order
  HostPicturePair deleteKey[3];               // key_del in the normal, glow and small styles
  HostPicture shopperBar;
  HostPicturePair credit;
  HostPicturePair questions[kQuestionPictureCount];
  HostPicture difficulty[kDifficultyPictureCount];
  HostPicture saveLocations[kSaveLocationPictureCount];
  HostPicturePair pageTitles[kPageTitleCount];  // PageTitle order
};
extern NamedHostPictures gNamedPictures;

// What loaded, for the pages that need a whole set. The page state's readiness words say the rest
// (hostPagesReady, hostFontReady, saveLocationSignsReady, the title words, controlsPicturesReady).
struct HostPictureFlags {
  uint32_t questionsComplete;    // all 13 quit and reset pictures
  uint32_t pausePicturesLoaded;  // the seven pause pictures, for the new pause menu's pages
  uint32_t pageTitleLoaded[kPageTitleCount];
};
extern HostPictureFlags gHostPictureFlags;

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
