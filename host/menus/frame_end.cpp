// EndFrameAtPresent reads top-down in the order the frame needs: the discard comes before anything
// is drawn, the HD duties and the menu-draw flag before the pages that read them, the pages in the
// order they lie over each other, the click regions once everything that adds them has drawn, and
// the present last.
#include "frame_end.h"

#include "frame_end_hooks.h"
#include "game/game_addresses.h"
#include "graphics/draw_state.h"
#include "graphics/frame_duties.h"
#include "graphics/frame_recording.h"
#include "graphics/guest_memory.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/overlay/text_lines.h"
#include "graphics/textures/hd_texture_index.h"
#include "graphics/vertex/menu_drawings.h"
#include "menus/drawing/page_drawing.h"
#include "menus/mouse/click_regions.h"
#include "menus/mouse/menu_hit_regions.h"
#include "menus/page_openers.h"
#include "menus/pages/host_page_state.h"
#include "menus/pages/timed_presses.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"

// Static storage starts savedGameLoaded at null; RunNewGameDetector tests for that and takes 0, no
// saved game, as the answer.
FrameEndSources gFrameEndSources;
FrameEnd gFrameEnd;

// The states are compared whole, never as bits. kPromptA and kPromptB are bits of the seen-prompts
// mask, while kPromptButtonB is an index into the prompt pictures, so the equal values 1 must not
// be swapped.
enum : uint32_t {
  kTitleState = 4,
  kMenuState = 8,
  kPauseState = 0x40,
  kPromptA = 1,
  kPromptB = 2,
  kPromptButtonB = 1,  // in the prompt pictures' button order: a, b, x, y
  kLayoutBackdrop = 1,
};

static bool FrontEnd(uint32_t state) { return state == kTitleState || state == kMenuState; }

// Every page block's first quad: the backdrop over the whole page, then the page's own layout.
static void BeginPageBlock(HostResource* target) {
  // The backdrop quad needs its own layout mode. The mode goes to centre afterwards even when
  // there is no backdrop, so the page's drawing starts from the same mode either way.
  gOverlay.layoutMode = kLayoutBackdrop;
  const HostPicture* backdrop = PageBackdrop();
  if (backdrop != nullptr) DrawPicture(target, 0.0f, 0.0f, 640.0f, 480.0f, *backdrop, nullptr, kTagPageBackdrop);
  gOverlay.layoutMode = kOverlayLayoutCentre;
}

// ---- Step 5: the fly-by's pause prompt ----

static void DrawFlyByPausePrompt(HostResource* target, uint32_t state, uint32_t frameNumber) {
  uint32_t hidden = gMenuDrawingFrames.hiddenPromptFrame.load(std::memory_order_relaxed);
  // Masking with 3 asks for A without B and ignores X and Y: mask 1 or 5 passes, 3 fails. The
  // unsigned difference survives a wrap of the frame counter; with the prompt hidden at frame 100,
  // frame 110 gives 10 and fails, frame 111 gives 11 and passes.
  bool up = state == kPauseState && (gPromptPicturesSeenMask & (kPromptA | kPromptB)) == kPromptA &&
            frameNumber - hidden >= kFlyByPromptFrames;
  // Stored ahead of the return, so the flag also drops on frames without the prompt. It can be 1
  // while nothing is drawn, because the loaded-pictures test comes after it.
  gHostPageState.flyByPausePrompts.store(up ? 1 : 0, std::memory_order_relaxed);
  if (!up || gPromptPicturesPresent == 0) return;
  // With the game's own prompts chosen the host's drawings still need a set: the Xbox one.
  int32_t style = PromptStyleInForce();
  if (style < kPromptStyleXbox) style = kPromptStyleXbox;
  float shift = NewPauseMenuOn() != 0 ? 10.0f : 0.0f;
  uint32_t button = PromptPictureIndex((uint32_t)style, kPromptButtonB, kPromptNormal, 0);
  // The hi copy sits one entry after its plain picture; null tells the drawing there is none.
  const HostPicture* hi = gPromptPictureSet[button + 1].pixels != nullptr ? &gPromptPictureSet[button + 1] : nullptr;
  uint32_t slot;
  // The pixels are tested first so that a picture without them uses up no page slot.
  if (gPromptPictureSet[button].pixels != nullptr && TakeOverlayPageSlot(&slot)) {
    DrawPromptPictureFitted(slot,
                            target,
                            331.5f,
                            422.8f - shift,
                            19.0f,
                            26.0f,
                            &gPromptPictureSet[button],
                            hi,
                            kPromptButtonTag + (uint32_t)style);
  }
  const HostPicturePair& label = gNamedPictures.textBack;
  float labelWidth = label.plain.pixels != nullptr ? (float)label.plain.width : 0.0f;
  DrawPicture(target,
              355.5f,
              426.5f - shift,
              labelWidth,
              (float)label.plain.height,
              label.plain,
              label.hi.pixels != nullptr ? &label.hi : nullptr,
              kPromptLabelTag + (uint32_t)style);
  // The region moves up with the pictures and grows with the label: a label 60 wide ends it at
  // 417.5, and one that did not load (width 0) at 357.5, which still covers the button.
  AppendMenuHitRegion(329.5f, 420.8f - shift, 357.5f + labelWidth, 450.8f - shift, frameNumber, kMenuHitButtonB);
}

// ---- Step 9: the new-game detector ----

static void RunNewGameDetector(uint32_t state, uint32_t frameNumber) {
  HostPageState& pages = gHostPageState;
  NewGameSignals signals = {};
  signals.state = state;
  signals.promptMask = gPromptPicturesSeenMask;
  signals.menuDrawRecent = gFrameDuties.menuDrawRecent.load(std::memory_order_relaxed);
  signals.mainMenuNew = gHostSettings.mainMenuNew != 0;
  signals.frameNumber = frameNumber;
  signals.lastKind3TitleFrame = gLastKind3TitleFrame;
  signals.savedGameLoaded = gFrameEndSources.savedGameLoaded != nullptr ? gFrameEndSources.savedGameLoaded() : 0;
  signals.hostPagesReady = Read(pages.hostPagesReady);
  signals.difficultyPrompt = gHostSettings.difficultyPrompt != 0;
  signals.saveLocationSignsReady = Read(pages.saveLocationSignsReady);
  // Asked only at the frame whose answer matters: the count walks the save locations.
  const NewGameDetector& detector = gFrameEnd.newGame;
  // StepNewGameDetector raises frames before it compares, hence the + 1: a stored 29 means this
  // call can be the 30th. In the other cases the step returns before it looks at the count, so the
  // 0 passed then changes nothing.
  bool mayAsk = signals.difficultyPrompt == 0 && signals.saveLocationSignsReady != 0 && detector.fired == 0 &&
                detector.frames + 1 >= kNewGameFrames;
  signals.saveLocationCount = mayAsk ? SaveLocationCount() : 0;
  // The detector gives an action other than nothing at most once per run, so the stores below
  // never reset a page the player is already using.
  switch (StepNewGameDetector(&gFrameEnd.newGame, signals)) {
    case kNewGameOpenSaveLocationSign:
      pages.saveLocationRow.store(0, std::memory_order_relaxed);
      pages.saveLocationQuestion.store(0, std::memory_order_relaxed);
      // DrawPages runs later in the same frame, and the detector has already required both of the
      // sign's gates, so the sign shows at once.
      pages.saveLocationSignOpen.store(1, std::memory_order_relaxed);
      break;
    case kNewGameAskDifficulty: {
      uint32_t game = GuestWord(GAME_DIFFICULTY);
      // What 3 and above mean is the game's: the page starts at easy then.
      pages.difficultyChoice.store(game > 2 ? 0 : game, std::memory_order_relaxed);
      pages.difficultyAsked.store(1, std::memory_order_relaxed);
      pages.difficultyAtNewGame.store(1, std::memory_order_relaxed);
      pages.difficultyOpen.store(1, std::memory_order_relaxed);
      // Logs the game's own word, which can be above 2, not the choice the page starts with.
      LogMessage(kLogInfo, "difficulty: new game, asking (now %u)", game);
      break;
    }
    case kNewGameNothing: break;
  }
}

// ---- Steps 10 to 20: the pages ----

static void DrawNotice(HostResource* target) {
  char text[kNoticeBytes];
  if (Read(gHostPageState.hostFontReady) == 0 || !NoticeShowing(HostClockNow(), text) || text[0] == 0) return;
  // Leaves the remaining slots to the pages drawn after the notice; at 92 used it still draws, at
  // 93 it does not.
  if (gOverlay.slotCounter > kNoticeMostSlotsUsed) return;
  int32_t line = CacheTextLine(text, 0);
  if (line < 0) return;
  float width = (float)gTextLines.slots[line].small.width * 0.85f + 30.0f;
  // Twice, for a darker bar.
  const HostPicture* backdrop = PageBackdrop();
  for (int i = 0; i < 2 && backdrop != nullptr; i++) {
    DrawPicture(target, 320.0f - width / 2.0f, 150.0f, width, 28.0f, *backdrop, nullptr, kTagPageBackdrop);
  }
  gOverlay.textScale = 0.85f;
  DrawTextCentered(text, target, 320.0f, 164.0f, 0);
  gOverlay.textScale = 1.0f;
}

// The tests are independent, not a chain: several pages can draw in one frame, and a later one
// lays its backdrop over those before it. Moving a block therefore changes what covers what.
static void DrawPages(HostResource* target) {
  const HostPageState& p = gHostPageState;
  bool gate = Read(p.hostPagesReady) != 0;
  // Includes the pages-ready gate, so the blocks that test font need not test gate too.
  bool font = gate && Read(p.hostFontReady) != 0;

  // The Difficulty page even before the font: its pictures carry its words.
  if (Read(p.difficultyOpen) != 0) {
    BeginPageBlock(target);
    DrawDifficultyPage(target);
  }
  if (Read(p.saveLocationSignOpen) != 0 && Read(p.saveLocationSignsReady) != 0 && gate) {
    BeginPageBlock(target);
    DrawSaveLocationSign(target);
  }
  uint32_t mode = Read(p.profilesMode);
  // Modes 0 and 8 show no sign here; 6 and 7 have their own, and any other value falls to the
  // profile sign.
  if (mode != 0 && mode != 8 && Read(p.profilesTitleReady) != 0 && font) {
    BeginPageBlock(target);
    if (mode == 6) {
      DrawWelcomePage(target);
    } else if (mode == 7) {
      DrawSetupSign(target);
    } else {
      DrawProfileSign(target);
    }
  }
  if (Read(p.saveNameKeyboardOpen) != 0 && font && Read(p.saveLocationSignsReady) != 0) {
    BeginPageBlock(target);
    DrawSaveNameKeyboard(target);
  }
  if (Read(p.achievementsOpen) != 0 && Read(p.achievementsTitleReady) != 0 && font && AchievementCount() != 0) {
    BeginPageBlock(target);
    DrawAchievementsPage(target);
  }
  if (Read(p.iconsOpen) != 0 && Read(p.iconsTitleReady) != 0 && font) {
    BeginPageBlock(target);
    DrawControllerIconsPage(target);
  }
  // Drawn between the pages on purpose of order: the four pages below cover the notice, the ones
  // above lie under it. It has no page block, so no full backdrop comes with it.
  DrawNotice(target);
  if (Read(p.supportOpen) != 0 && Read(p.supportTitleReady) != 0 && font) {
    BeginPageBlock(target);
    DrawSupportPage(target);
  }
  if (Read(p.startupOpen) != 0 && Read(p.startupTitleReady) != 0 && font) {
    BeginPageBlock(target);
    DrawStartupOptionsPage(target);
  }
  if (Read(p.cheatsOpen) != 0 && Read(p.cheatsTitleReady) != 0 && font) {
    BeginPageBlock(target);
    DrawCheatsPage(target);
  }
  if (Read(p.changelogOpen) != 0 && Read(p.changelogTitleReady) != 0 && font) {
    // The layout must exist before the page draws. A count of 0 is the only sign that it is due,
    // so it is tried again each frame while the count stays 0.
    if (Read(p.changelogLineCount) == 0) LayOutChangelog();
    BeginPageBlock(target);
    DrawChangelogPage(target);
  }
}

// ---- Steps 22 to 24 ----

static void DrawEditionLabel(HostResource* target, bool titleScreen) {
  // Any profiles mode but 0 hides the label, even 8, for which DrawPages shows no sign.
  if (!titleScreen || Read(gHostPageState.hostFontReady) == 0 || Read(gHostPageState.profilesMode) != 0) return;
  gOverlay.textScale = 0.95f;
  DrawTextCentered("Orlavine Edition", target, 320.0f, 352.0f, 1);
  gOverlay.textScale = 1.0f;
}

// The quit question's commands are range 1, the restart question's range 2: the render thread keeps
// the one whose prompt the game drew.
static void DrawQuestionSigns(HostResource* target) {
  // The ranges come from the command count read before, between and after the two calls, so
  // nothing else may record in between. Counts of 40, 46 and 52 give 40 to 46 and 46 to 52; a
  // question that draws nothing gets an empty range with equal ends.
  uint32_t first = FrameBeingRecorded()->used;
  DrawQuitQuestionSigns(target);
  uint32_t second = FrameBeingRecorded()->used;
  DrawRestartQuestionSigns(target);
  RecordedFrame* frame = FrameBeingRecorded();
  frame->rangeBegin[1] = first;
  frame->rangeEnd[1] = second;
  frame->rangeBegin[2] = second;
  frame->rangeEnd[2] = frame->used;
}

void EndFrameAtPresent(HostResource* target, uint32_t frameNumber, uint32_t allowDrop) {
  RunTestStall();
  // A discarded frame skips everything below: the detector does not count it, and the pad thread
  // keeps the click regions published before.
  if (DiscardFrameWhenHidden(PressSequencePlaying(HostClockNow()))) return;
  ResetOverlayForFrame();

  EvictHdTextures(&gHdTextureIndex, frameNumber);
  HdTexturesTick();
  // Read once and handed on, so that these steps all judge the frame by the same state.
  uint32_t state = GuestWord(GAME_STATE_WORD);
  RescanHdTexturesOnEntering(state);
  SummariseHdTexturesOnEntering(state);
  ShiftRecentMenuDraw();

  DrawFlyByPausePrompt(target, state, frameNumber);
  if (Read(gHostPageState.controlsPageOpen) != 0) DrawHostControlsPage(target);
  uint32_t pausePictures = gHostPictureFlags.pausePicturesLoaded;
  if (NewPauseMenuOn() != 0 && state == kPauseState && pausePictures != 0) DrawNewPauseMenuPages(target);
  if (FrontEnd(state) && pausePictures != 0) DrawNewOptionsPages(target);
  // Must run before DrawPages, which then shows a page opened here in this very frame.
  RunNewGameDetector(state, frameNumber);
  // The first front-end frames are where the Profiles sign at start can open.
  if (FrontEnd(state)) OpenStartSignsOnce();

  DrawPages(target);

  if (Read(gHostPageState.hostFontReady) != 0) {
    const char* title = AchievementBanner();
    if (title != nullptr) DrawAchievementPopUp(target, title);
  }
  // With the title last seen at frame 200, the overlay draws up to frame 203.
  if (FrontEnd(state) && frameNumber - gLastKind3TitleFrame <= kMainMenuOverlayFrames && AnyHostPageOpen() == 0) {
    DrawMainMenuOverlay(target);
  }
  bool titleScreen = gBigTitlePictureSeen != 0 && gPromptPicturesSeenMask == 0 && state == kTitleState;
  DrawEditionLabel(target, titleScreen);
  DrawQuestionSigns(target);
  PublishClickRegions();

  // Logs only on a change, not every frame.
  if ((titleScreen ? 1u : 0u) != gFrameEnd.titleScreenOn) {
    gFrameEnd.titleScreenOn = titleScreen ? 1 : 0;
    LogMessage(kLogInfo, "title screen %s", titleScreen ? "on" : "off");
  }
  PresentAndHandOver(target, frameNumber, allowDrop);
}
