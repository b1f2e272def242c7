/*
 * Reads the host's TGA pictures from the data folder into the global tables and records which sets
 * are usable. LoadHostPictures clears the tables, then runs one loader per group; the loaders
 * build their picture paths through LoadPicture and sum or store its result. Two folders are
 * listed rather than read by fixed names, and their files are keyed by the size and hash in the
 * file name. The substitutes must come after the sharper pictures, because their _hi copies are
 * appended to the same sharper table.
 */
#include "host_picture_loader.h"

#include <stdarg.h>

#include "graphics/textures/hd_texture_index.h"
#include "graphics/textures/texture_hash.h"
#include "host_font.h"
#include "host_pictures.h"
#include "menus/pages/host_page_state.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "tga_file.h"

enum : uint32_t { kPicturePathBytes = 1200 };

// The position is the layout number used by PromptPictureIndex, so "key" has to stay at
// kPromptLayoutKeyboard and "sw" at kPromptLayoutNintendo.
static const char* const kPromptLayoutNames[kPromptLayouts] = {"xbox", "ps", "key", "sw"};
static const char* const kPromptButtonNames[kPromptButtons] = {"a", "b", "x", "y"};
static const char* const kPromptStyleNames[3] = {"normal", "glow", "small"};

// Menu titles: the first ten by title kind 1 to 10, the next four by the second selector 1 to 4.
static const char* const kMenuTitleNames[14] = {
    "ttl_paused",
    "ttl_driver",
    "ttl_mainmenu",
    "ttl_missions",
    "ttl_startloc",
    "ttl_gamelength",
    "ttl_savegame",
    "ttl_loadgame",
    "ttl_p2driver",
    "ttl_p1driver",
    "ttl_gamemodes",
    "ttl_settings",
    "ttl_extras",
    "ttl_viewmovies",
};

static const char* const kPausePictureNames[kPausePictureCount] = {
    "pause_sign", "radar_frame", "pttl_controls", "pttl_video", "pttl_speaker", "vid_title", "spk_title"};

// The position in each of these name tables is the picture's index. A name too many does not
// compile, but a name too few leaves a null pointer at the end that the loader would format as
// text.
static const char* const kQuestionNames[kQuestionPictureCount] = {
    "quit_title",
    "quit_q1",
    "quit_q2",
    "quit_main",
    "quit_win",
    "quit_no",
    "quit_main_sel",
    "quit_win_sel",
    "quit_no_sel",
    "rst_title",
    "rst_q2",
    "rst_yes",
    "rst_yes_sel",
};

static const char* const kDifficultyNames[kDifficultyPictureCount] = {
    "diff_sign",
    "diff_easy",
    "diff_medium",
    "diff_hard",
    "diff_easy_sel",
    "diff_medium_sel",
    "diff_hard_sel",
    "diff_t75",
    "diff_t50",
    "diff_t40",
    "diff_accept",
    "diff_hpbox",
    "diff_title",
    "diff_icon_e",
    "diff_icon_m",
    "diff_icon_h",
};

static const char* const kSaveLocationNames[kSaveLocationPictureCount] = {
    "loc_title", "loc_0",     "loc_1",     "loc_2",     "loc_3",     "loc_4",        "loc_5",
    "loc_6",     "loc_7",     "loc_0_sel", "loc_1_sel", "loc_2_sel", "loc_3_sel",    "loc_4_sel",
    "loc_5_sel", "loc_6_sel", "loc_7_sel", "loc_d0",    "loc_d1",    "loc_d2",       "loc_d3",
    "loc_d4",    "loc_d5",    "loc_d6",    "loc_d7",    "loc_info0", "loc_info1",    "loc_info2",
    "loc_info3", "loc_q0",    "loc_q1",    "loc_over",  "loc_new",   "loc_over_sel", "loc_new_sel",
};

// Follows the PageTitle enum, which LoadPageTitles uses to pick results: "big_sign" must stay at
// index 7, kTitleBigSign.
static const char* const kPageTitleNames[kPageTitleCount] = {
    "prof_title",
    "ach_title",
    "icons_title",
    "support_title",
    "cheats_title",
    "changelog_title",
    "welcome_title",
    "big_sign",
    "startup_title",
    "perf_title",
    "setup_title",
    "postsetup_title",
    "hdtextures_title",
};

static const char* const kFontAtlasNames[kHostFontCount] = {"font_w", "font_y", "font_d"};

static const char kControlsForm[] = "%s/prompts/controls/%s%s.tga";

// The attribute has the compiler check the arguments from the third on against the format. It sits
// on a declaration of its own because GCC does not accept it after the parameters of a definition.
static int LoadPicture(HostPicture* out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
static int LoadPicture(HostPicture* out, const char* format, ...) {
  char path[kPicturePathBytes];
  va_list args;
  va_start(args, format);
  StrFormatV(path, sizeof(path), format, args);
  va_end(args);
  return ReadTga(path, out);
}

// A picture of prompts/controls and its _hi copy, plain first; the number of files that loaded.
static uint32_t LoadControlsPair(const char* folder, const char* name, HostPicturePair* pair) {
  uint32_t loaded = LoadPicture(&pair->plain, kControlsForm, folder, name, "");
  return loaded + LoadPicture(&pair->hi, kControlsForm, folder, name, "_hi");
}

// Tries all 4 * 4 * 3 * 2 = 96 files and returns how many loaded; a missing one does not stop the
// rest. For layout 1, button 1, style 1 and hi 1 the file is ps_b_glow_hi.tga and the entry is 24
// + 6 + 2 + 1 = 33.
static uint32_t LoadPrompts(const char* folder) {
  uint32_t loaded = 0;
  for (uint32_t layout = 0; layout < kPromptLayouts; layout++) {
    for (uint32_t button = 0; button < kPromptButtons; button++) {
      for (uint32_t style = 0; style < 3; style++) {
        for (uint32_t hi = 0; hi < 2; hi++) {
          loaded += LoadPicture(&gPromptPictureSet[PromptPictureIndex(layout, button, style, hi)],
                                "%s/prompts/%s_%s_%s%s.tga",
                                folder,
                                kPromptLayoutNames[layout],
                                kPromptButtonNames[button],
                                kPromptStyleNames[style],
                                hi ? "_hi" : "");
        }
      }
    }
  }
  return loaded;
}

static void LoadMenuTitles(const char* folder) {
  for (uint32_t i = 0; i < 14; i++) {
    // Names 0 to 9 go to kinds 1 to 10, leaving entry 0 alone; name 10, ttl_gamemodes, goes to
    // entry 0 of the second table, which is selector value 1.
    HostPicturePair* pair = i < 10 ? &gTitlePicturesByKind[i + 1] : &gTitlePicturesBySecondSelector[i - 10];
    LoadControlsPair(folder, kMenuTitleNames[i], pair);
  }
  LoadControlsPair(folder, "snd_title", &gNamedPictures.soundTitle);
}

// Only the plain pictures count towards the flag, so a missing _hi copy does not hold the set
// back. The selector table gets copies of the pairs, which share their pixels with
// gNamedPictures.pause; they are made after both loops because a copy taken earlier would miss the
// picture or its _hi.
static void LoadPausePictures(const char* folder) {
  HostPicturePair* pause = gNamedPictures.pause;
  uint32_t plain = 0;
  for (uint32_t i = 0; i < kPausePictureCount; i++) {
    plain += LoadPicture(&pause[i].plain, kControlsForm, folder, kPausePictureNames[i], "");
  }
  for (uint32_t i = 0; i < kPausePictureCount; i++) {
    LoadPicture(&pause[i].hi, kControlsForm, folder, kPausePictureNames[i], "_hi");
  }
  gHostPictureFlags.pausePicturesLoaded = plain == kPausePictureCount;
  // The menu's picture selector counts the pause pages: Video Settings, Controller Layout, Speaker.
  gTitlePicturesBySelector[0] = pause[kPauseTitleVideo];
  gTitlePicturesBySelector[1] = pause[kPauseTitleControls];
  gTitlePicturesBySelector[2] = pause[kPauseTitleSpeaker];
}

static void LoadKeyboardAndCorner(const char* folder) {
  for (uint32_t style = 0; style < 3; style++) {
    for (uint32_t hi = 0; hi < 2; hi++) {
      HostPicturePair& pair = gNamedPictures.deleteKey[style];
      LoadPicture(hi ? &pair.hi : &pair.plain,
                  "%s/prompts/key_del_%s%s.tga",
                  folder,
                  kPromptStyleNames[style],
                  hi ? "_hi" : "");
    }
  }
  LoadPicture(&gNamedPictures.shopperBar, "%s/prompts/controls/shopper_bar.tga", folder);
  LoadPicture(&gNamedPictures.credit.plain, "%s/prompts/controls/credit.tga", folder);
  LoadPicture(&gNamedPictures.credit.hi, "%s/prompts/controls/credit_hi.tga", folder);
}

// Entries of a listed folder whose names follow "<w>x<h>_<hash>.tga".
struct NamedFolder {
  char path[kPicturePathBytes];
  // Belongs to the list's user, who hands it to FreeFolderList once the names are no longer
  // needed.
  FolderEntry* entries;
  uint32_t count;
};

static void ListNamedFolder(NamedFolder* list, const char* folder, const char* sub) {
  StrFormat(list->path, sizeof(list->path), "%s/prompts/%s", folder, sub);
  // Set before the call because ListFolder's result is not looked at: if it leaves them alone, the
  // caller sees an empty list.
  list->entries = nullptr;
  list->count = 0;
  ListFolder(list->path, &list->entries, &list->count);
}

// Files are keyed by the size and hash in their names, not by the size of the picture: a 256x256
// picture whose name starts with 64x64 is filed under 64x64. Folders and names that do not parse
// are skipped, and reading stops at kSharperPictureLimit entries.
static void LoadSharperPictures(const char* folder) {
  NamedFolder list;
  ListNamedFolder(&list, folder, "hires");
  for (uint32_t i = 0; i < list.count && gSharperPictureCount < kSharperPictureLimit; i++) {
    TextureName name;
    if (list.entries[i].isFolder || !ParseTextureName(list.entries[i].name, ".tga", 0, &name)) continue;
    // The next free entry is filled in place and counted only after the load worked, so the entry
    // of a failed file is used again by the next one.
    SharperPicture& entry = gSharperPictures[gSharperPictureCount];
    if (!LoadPicture(&entry.picture, "%s/%s", list.path, list.entries[i].name)) continue;
    entry.width = name.width;
    entry.height = name.height;
    entry.contentHash = name.contentHash;
    gSharperPictureCount++;
  }
  FreeFolderList(list.entries, list.count);
  if (gSharperPictureCount != 0) {
    LogMessage(kLogInfo, "render: %u sharper pictures for the graphics card (prompts/hires)", gSharperPictureCount);
  }
}

static void LoadSubstitutePictures(const char* folder) {
  NamedFolder list;
  ListNamedFolder(&list, folder, "replace");
  for (uint32_t i = 0; i < list.count && gSubstitutePictureCount < kSubstitutePictureLimit; i++) {
    const char* fileName = list.entries[i].name;
    TextureName name;
    if (list.entries[i].isFolder || !ParseTextureName(fileName, ".tga", 0, &name)) continue;
    HostPicture picture;
    if (!LoadPicture(&picture, "%s/%s", list.path, fileName)) continue;
    // A substitute has to have the size its name gives, so any other picture is refused. No table
    // has taken its pixels yet, so they are given back here, at 4 bytes a pixel.
    if (picture.width != name.width || picture.height != name.height) {
      PageFree(picture.pixels, picture.width * picture.height * 4);
      continue;
    }
    gSubstitutePictures[gSubstitutePictureCount++] = {name.width, name.height, name.contentHash, picture};
    // Once a texture shows the substitute, its hash is the substitute's own: that is the _hi's key.
    if (gSharperPictureCount >= kSharperPictureLimit) continue;
    SharperPicture& sharper = gSharperPictures[gSharperPictureCount];
    // Drops the four characters of ".tga", the ending ParseTextureName was asked for: a name of 20
    // characters keeps 16, and "_hi.tga" follows them. The precision of %.*s has to be an int.
    int stem = (int)StrLength(fileName) - 4;
    if (!LoadPicture(&sharper.picture, "%s/%.*s_hi.tga", list.path, stem, fileName)) continue;
    sharper.width = name.width;
    sharper.height = name.height;
    sharper.contentHash = TextureContentHash(picture.width, picture.pixels, picture.height);
    gSharperPictureCount++;
  }
  FreeFolderList(list.entries, list.count);
  if (gSubstitutePictureCount != 0) {
    LogMessage(kLogInfo, "render: %u replaced pictures (prompts/replace)", gSubstitutePictureCount);
  }
}

static void LoadControlsPage(const char* folder) {
  uint32_t loaded = 0;
  for (uint32_t i = 0; i < kControlsPagePictureCount; i++) {
    // Entry i belongs to kControlsPageNames[i], so ControlsPictureIndex finds a picture's place in
    // this table from its name.
    loaded += LoadControlsPair(folder, kControlsPageNames[i], &gControlsPagePictures[i]);
  }
  uint32_t complete = loaded > kControlsPagePictureCount - 1;
  gHostPageState.controlsPicturesReady.store(complete, std::memory_order_relaxed);
  LogMessage(kLogInfo,
             "render: %u Controls page images%s",
             loaded,
             complete ? "" : " (incomplete: the game's own page is shown)");
}

// Loads three sets that stand or fall separately, each needing all its plain pictures. The
// question signs also have _hi copies, which are tried but not counted.
static void LoadSigns(const char* folder) {
  uint32_t questions = 0;
  for (uint32_t i = 0; i < kQuestionPictureCount; i++) {
    HostPicturePair& pair = gNamedPictures.questions[i];
    questions += LoadPicture(&pair.plain, kControlsForm, folder, kQuestionNames[i], "");
    LoadPicture(&pair.hi, kControlsForm, folder, kQuestionNames[i], "_hi");
  }
  gHostPictureFlags.questionsComplete = questions == kQuestionPictureCount;

  uint32_t difficulty = 0;
  for (uint32_t i = 0; i < kDifficultyPictureCount; i++) {
    difficulty += LoadPicture(&gNamedPictures.difficulty[i], kControlsForm, folder, kDifficultyNames[i], "");
  }
  // Relaxed order keeps the word itself whole but does not order the picture writes before it; a
  // reader on another thread needs some other ordering, such as being started after the load.
  gHostPageState.hostPagesReady.store(difficulty == kDifficultyPictureCount, std::memory_order_relaxed);

  uint32_t locations = 0;
  for (uint32_t i = 0; i < kSaveLocationPictureCount; i++) {
    locations += LoadPicture(&gNamedPictures.saveLocations[i], kControlsForm, folder, kSaveLocationNames[i], "");
  }
  gHostPageState.saveLocationSignsReady.store(locations == kSaveLocationPictureCount, std::memory_order_relaxed);
  // With 33 of the 35 loaded, the word is 0 and the warning reports 2 of 35.
  if (locations != kSaveLocationPictureCount) {
    LogMessage(kLogWarning,
               "render: save-location sign pictures missing (%u of %u); those signs are not shown",
               kSaveLocationPictureCount - locations,
               kSaveLocationPictureCount);
  }
}

static void LoadHostFont(const char* folder) {
  // Cleared first so that the early return below leaves the font off.
  gHostPageState.hostFontReady.store(0, std::memory_order_relaxed);
  uint32_t atlases = 0;
  for (uint32_t font = 0; font < kHostFontCount; font++) {
    atlases += LoadPicture(&gHostFont.atlases[font], "%s/prompts/controls/%s_hi.tga", folder, kFontAtlasNames[font]);
  }
  char path[kPicturePathBytes];
  StrFormat(path, sizeof(path), "%s/prompts/controls/font.txt", folder);
  HostFile* file = nullptr;
  // The file is opened only when all three atlases loaded, so this return leaves no open file
  // behind.
  if (atlases != kHostFontCount || FileOpen(path, kFileAccessRead, kFileOpenExisting, &file) != kFileOk) {
    LogMessage(kLogWarning, "render: the host's font (prompts/controls/font_*) is missing; profiles are off");
    return;
  }
  static char text[kHostFontTextLimit + 1];
  uint32_t length = 0;
  // A failed read becomes an empty text: ParseHostFont then finds no height and returns 0, so the
  // failure takes the same path as a bad file.
  if (FileReadAt(file, text, kHostFontTextLimit, 0, &length) != kFileOk) length = 0;
  FileClose(file);
  int ready = ParseHostFont(text, length, &gHostFont);
  gHostPageState.hostFontReady.store(ready, std::memory_order_relaxed);
  if (!ready) {
    LogMessage(kLogWarning,
               "render: the host's font (prompts/controls/font_*) did not load; profile names are not shown");
  }
}

static void LoadPageTitles(const char* folder) {
  uint32_t* loaded = gHostPictureFlags.pageTitleLoaded;
  for (uint32_t i = 0; i < kPageTitleCount; i++) {
    HostPicturePair& pair = gNamedPictures.pageTitles[i];
    // The plain picture alone decides; the _hi copy is optional. The array lies in
    // gHostPictureFlags, so each result is kept there as well as in the words below.
    loaded[i] = LoadPicture(&pair.plain, kControlsForm, folder, kPageTitleNames[i], "");
    LoadPicture(&pair.hi, kControlsForm, folder, kPageTitleNames[i], "_hi");
  }
  HostPageState& pages = gHostPageState;
  const std::memory_order relaxed = std::memory_order_relaxed;
  pages.profilesTitleReady.store(loaded[kTitleProfiles], relaxed);
  pages.achievementsTitleReady.store(loaded[kTitleAchievements], relaxed);
  pages.iconsTitleReady.store(loaded[kTitleIcons], relaxed);
  pages.supportTitleReady.store(loaded[kTitleSupport], relaxed);
  pages.cheatsTitleReady.store(loaded[kTitleCheats], relaxed);
  // This page needs two pictures, its own title and the big sign.
  pages.changelogTitleReady.store(loaded[kTitleChangelog] && loaded[kTitleBigSign], relaxed);
  pages.welcomeTitleReady.store(loaded[kTitleWelcome], relaxed);
  pages.startupTitleReady.store(loaded[kTitleStartup], relaxed);
  pages.setupTitleReady.store(loaded[kTitleSetup], relaxed);
  pages.postSetupTitleReady.store(loaded[kTitlePostSetup], relaxed);
  pages.hdTexturesTitleReady.store(loaded[kTitleHdTextures], relaxed);
}

void LoadHostPictures(const char* dataFolder) {
  // Once at start-up in the host; the tests load again into empty tables.
  for (HostPicture& picture : gPromptPictureSet) picture = {};
  for (HostPicturePair& pair : gTitlePicturesBySelector) pair = {};
  for (HostPicturePair& pair : gTitlePicturesBySecondSelector) pair = {};
  for (HostPicturePair& pair : gTitlePicturesByKind) pair = {};
  for (HostPicturePair& pair : gControlsPagePictures) pair = {};
  // Resetting the counts is enough for these two tables: entries are written from 0 again, and
  // none is counted until its picture has loaded.
  gSharperPictureCount = 0;
  gSubstitutePictureCount = 0;
  gNamedPictures = {};
  gHostPictureFlags = {};
  gHostFont = {};

  uint32_t prompts = LoadPrompts(dataFolder);
  gPromptPicturesPresent = prompts != 0;
  LoadPicture(&gNamedPictures.textBack.plain, "%s/prompts/text_back.tga", dataFolder);
  LoadPicture(&gNamedPictures.textBack.hi, "%s/prompts/text_back_hi.tga", dataFolder);
  LoadMenuTitles(dataFolder);
  LoadPausePictures(dataFolder);
  LoadKeyboardAndCorner(dataFolder);
  // Has to run before LoadSubstitutePictures: the hires files get the sharper table's places
  // first, and the _hi copies take what is left of its 96.
  LoadSharperPictures(dataFolder);
  LoadSubstitutePictures(dataFolder);
  // No device exists yet: the renderer the settings and options chose stands for the one in use.
  int graphicsCard = gHostSettings.renderer != kRendererSoftware && gHostOptions.software == 0;
  // The last argument is 0 when either the renderer setting or the software option asks for
  // software drawing, and 1 otherwise.
  BuildHdTextureIndex(dataFolder, gHostSettings.hdTextures, graphicsCard);
  LoadControlsPage(dataFolder);
  LoadSigns(dataFolder);
  LoadHostFont(dataFolder);
  LoadPageTitles(dataFolder);
  if (prompts != 0) {
    LogMessage(kLogInfo, "render: %u button prompt images loaded", prompts);
  } else {
    LogMessage(kLogInfo, "render: no button prompt images (prompts folder); the game's own are used");
  }
}
