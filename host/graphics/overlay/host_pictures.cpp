/*
 * Holds the tables the loader fills and two lookups over them. The tables are globals that start
 * zeroed, so an entry counts as missing, with null pixels, until a load fills it.
 * ControlsPictureIndex turns a name into a place in gControlsPagePictures through the name table
 * in the same order, and PromptLayoutLoaded scans one layout's part of gPromptPictureSet.
 */
#include "host_pictures.h"

HostPicture gPromptPictureSet[kPromptPictureCount];
uint32_t gPromptPicturesPresent;
HostPicturePair gTitlePicturesBySelector[3];
HostPicturePair gTitlePicturesBySecondSelector[4];
HostPicturePair gTitlePicturesByKind[11];
SharperPicture gSharperPictures[kSharperPictureLimit];
uint32_t gSharperPictureCount;
SharperPicture gSubstitutePictures[kSubstitutePictureLimit];
uint32_t gSubstitutePictureCount;
NamedHostPictures gNamedPictures;
HostPictureFlags gHostPictureFlags;
HostPicturePair gControlsPagePictures[kControlsPagePictureCount];
HostFont gHostFont;

const char* const kControlsPageNames[kControlsPagePictureCount] = {
    "xb_a",         "xb_b",          "xb_x",           "xb_y",           "xb_lb",       "xb_rb",       "xb_lt",
    "xb_rt",        "xb_l3",         "xb_ls",          "xb_rs_up",       "xb_rs_down",  "xb_dpad",     "xb_menu",
    "xb_view",      "ps_cross",      "ps_circle",      "ps_square",      "ps_triangle", "ps_l1",       "ps_r1",
    "ps_l2",        "ps_r2",         "ps_l3",          "ps_ls",          "ps_rs_up",    "ps_rs_down",  "ps_dpad",
    "ps_options",   "ps_share",      "key_a",          "key_d",          "key_w",       "key_s",       "key_q",
    "key_e",        "key_r",         "key_esc",        "key_space",      "key_left",    "key_right",   "or",
    "title_modern", "title_classic", "title_switch",   "title_keyboard", "arrow_left",  "arrow_right", "xb_dpad_up",
    "ps_dpad_up",   "key_f12",       "lbl_screenshot", "key_v",          "xb_rs",       "ps_rs",       "key_mouse",
    "sw_a",         "sw_b",          "sw_x",           "sw_y",           "sw_l",        "sw_r",        "sw_zl",
    "sw_zr",        "sw_l3",         "sw_ls",          "sw_rs",          "sw_rs_up",    "sw_rs_down",  "sw_dpad",
    "sw_dpad_up",   "sw_plus",       "sw_minus",
};

int32_t ControlsPictureIndex(const char* name) {
  for (uint32_t i = 0; i < kControlsPagePictureCount; i++) {
    const char* a = kControlsPageNames[i];
    const char* b = name;
    while (*a != 0 && *a == *b) a++, b++;
    // Both names must end together, so "xb_l" does not match "xb_lb".
    if (*a == 0 && *b == 0) return (int32_t)i;
  }
  return -1;
}

int PromptLayoutLoaded(uint32_t layout) {
  if (layout >= kPromptLayouts) return 0;
  // A layout takes 24 entries, 4 buttons by 3 styles by 2 sizes: layout 2 covers 48 to 71. The
  // check above keeps the scan inside the 96.
  for (uint32_t i = 0; i < 24; i++) {
    if (gPromptPictureSet[layout * 24 + i].pixels != nullptr) return 1;
  }
  return 0;
}
