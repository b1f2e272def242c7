// The host's frame end over the real frame recording and a render thread stand-in: the quads of a
// frame read back (tag, rectangle in page space, layout mode, picture) in the order of its steps,
// the discard, the slots of a frame, the fly-by's prompt, the title screen with its label, the click
// regions published, and the new-game detector as a table and through the frame end.
#include "menus/frame_end.h"

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game_addresses.h"
#include "graphics/device_state.h"
#include "graphics/draw_state.h"
#include "graphics/frame_duties.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/overlay/text_lines.h"
#include "graphics/vertex/menu_drawings.h"
#include "graphics_fixture.h"
#include "menus/drawing/page_drawing.h"
#include "menus/mouse/click_regions.h"
#include "menus/mouse/menu_hit_regions.h"
#include "menus/new_game_detector.h"
#include "menus/pages/host_page_state.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "test_platform.h"

namespace {

struct Quad {
  uint32_t tag;
  float x, y, width, height;  // page space
  uint32_t layout;
  uint32_t picture;  // texels sampled
  uint32_t slotRecord;
};

// What a frame holds: its quads in order, and where its present command begins.
struct FrameContents {
  std::vector<Quad> quads;
  std::vector<uint32_t> kinds;
  uint32_t presentAt = 0;
  uint32_t presentFrame = 0;
  uint32_t rangeBegin[3], rangeEnd[3];
};

FrameContents ReadFrame(const RecordedFrame* frame) {
  FrameContents contents;
  memcpy(contents.rangeBegin, frame->rangeBegin, sizeof(contents.rangeBegin));
  memcpy(contents.rangeEnd, frame->rangeEnd, sizeof(contents.rangeEnd));
  const CmdDrawStatePayload* state = nullptr;
  uint32_t triangles = 0;
  for (uint32_t offset = 0; offset < frame->used;) {
    const RenderCommand* entry = (const RenderCommand*)(frame->commands + offset);
    contents.kinds.push_back(entry->kind);
    if (entry->kind == kCmdDrawState) {
      state = (const CmdDrawStatePayload*)(entry + 1);
      triangles = 0;
    } else if (entry->kind == kCmdTriangle && state != nullptr && ++triangles == 1) {
      const CmdTrianglePayload* triangle = (const CmdTrianglePayload*)(entry + 1);
      // Top-left, top-right, bottom-right, in target pixels.
      const float* a = triangle->vertices[0].values;
      const float* c = triangle->vertices[2].values;
      float sx = 640.0f / (float)state->state.targetWidth, sy = 480.0f / (float)state->state.targetHeight;
      const TextureStage& stage = state->state.stages[0];
      contents.quads.push_back({stage.key,
                                a[0] * sx,
                                a[1] * sy,
                                (c[0] - a[0]) * sx,
                                (c[1] - a[1]) * sy,
                                state->state.layoutSlot,
                                stage.picture,
                                stage.texture});
    } else if (entry->kind == kCmdPresent) {
      contents.presentAt = offset;
      contents.presentFrame = ((const CmdPresentPayload*)(entry + 1))->frameNumber;
    }
    offset += entry->size;
  }
  return contents;
}

std::vector<uint32_t> Tags(const FrameContents& contents) {
  std::vector<uint32_t> tags;
  for (const Quad& quad : contents.quads) tags.push_back(quad.tag);
  return tags;
}

void ExpectRectangle(const Quad& quad, float x, float y, float width, float height, const char* what) {
  EXPECT_NEAR(quad.x, x, 0.01f) << what;
  EXPECT_NEAR(quad.y, y, 0.01f) << what;
  EXPECT_NEAR(quad.width, width, 0.01f) << what;
  EXPECT_NEAR(quad.height, height, 0.01f) << what;
}

// In page memory: quads keep 32-bit addresses of their pictures.
struct OwnedPicture {
  HostPicture picture;
  OwnedPicture(uint32_t width, uint32_t height, uint32_t colour) {
    auto* pixels = (uint32_t*)PageAlloc(width * height * 4);
    for (uint32_t i = 0; i < width * height; i++) pixels[i] = colour;
    picture = {width, height, pixels};
  }
  ~OwnedPicture() { PageFree(picture.pixels, picture.width * picture.height * 4); }
};

// A test double of the frame end's source, called at the new-game detector (after the fly-by's
// prompt, before the pages): it stands for drawing that comes between them.
std::atomic<uint32_t> gSavedGame;
uint32_t gSlotsTakenAtDetector;  // the counter is left here, 0 to leave it
std::vector<ClickRegion> gRegionsAddedAtDetector;
uint32_t SavedGameDouble() {
  if (gSlotsTakenAtDetector != 0) gOverlay.slotCounter = gSlotsTakenAtDetector;
  for (const ClickRegion& region : gRegionsAddedAtDetector) {
    AddClickRegion(region.x0, region.y0, region.x1, region.y1, region.target, region.value);
  }
  return gSavedGame.load();
}

constexpr uint32_t kNoticeTextTag = 0x6A;  // the high byte of a text line's tag

class FrameEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    TakeExecutedFrames();
    TakeTestLog();
    MemFill(&gHostPageState, 0, sizeof(gHostPageState));
    gFrameEnd = {};
    gFrameEndSources = {SavedGameDouble};
    gSavedGame.store(0);
    gSlotsTakenAtDetector = 0;
    gRegionsAddedAtDetector.clear();
    gFrameDuties.previousState = 0;
    gFrameDuties.menuDrawRecent.store(0);
    gFrameDuties.menuDrawPrevious = 0;
    gHostOptions = {};
    gPromptPicturesSeenMask = gSmallPromptSeen = gBigTitlePictureSeen = 0;
    gLastKind3TitleFrame = 0;
    gMenuDrawingFrames.hiddenPromptFrame.store(0);
    gMenuDrawingFrames.menuDrawSeen.store(0);
    gMenuHitRegions.count = 0;
    gDevice = {};
    target = MakeTestResource(kResourceSurface, 1280, 960, 0x1E);
    gDevice.backBuffer = target;
    SetTestClock(1000000);
    savedSettings = gHostSettings;
    gHostSettings.buttonPrompts = kPromptsXbox;
    gHostSettings.hudWide = 0;
    gHostSettings.vr = kVrOff;
  }
  void TearDown() override {
    HoldRenderThread(false);
    EnsureRenderThreadIdle();
    memset(gPromptPictureSet, 0, sizeof(gPromptPictureSet));
    gPromptPicturesPresent = 0;
    gNamedPictures.textBack = {};
    gHostFont = {};
    MemFill(&gHostPageState, 0, sizeof(gHostPageState));
    gFrameEndSources = {};
    gHostSettings = savedSettings;
    gDevice = {};
    FreeTestResource(target);
    SetTestClock(0);
  }

  // The prompt pictures of the Xbox and keyboard sets (button B, plain and _hi) and the B label.
  void LoadPromptPictures() {
    for (uint32_t layout : {0u, (uint32_t)kPromptLayoutKeyboard}) {
      uint32_t i = PromptPictureIndex(layout, 1, kPromptNormal, 0);
      gPromptPictureSet[i] = Picture(38, 52, 0xFF000010 + layout);
      gPromptPictureSet[i + 1] = Picture(76, 104, 0xFF000020 + layout);
    }
    gPromptPicturesPresent = 1;
    gNamedPictures.textBack.plain = Picture(40, 20, 0xFF00FF00);
  }
  // A font whose every glyph is 8 columns wide and moves the pen by 8.
  void LoadFont() {
    HostPicture atlas = Picture(8, 6, 0xFFFFFFFF);
    for (HostPicture& font : gHostFont.atlases) font = atlas;
    gHostFont.glyphHeight = 6;
    for (HostGlyph& glyph : gHostFont.glyphs) glyph = {0, 8, 8};
    gHostPageState.hostFontReady.store(1);
  }
  HostPicture Picture(uint32_t width, uint32_t height, uint32_t colour) {
    owned.emplace_back(new OwnedPicture(width, height, colour));
    return owned.back()->picture;
  }
  // One frame end; what the render thread was handed.
  FrameContents EndFrame(uint32_t frameNumber, uint32_t state) {
    memory.Word(GAME_STATE_WORD) = state;
    EndFrameAtPresent(target, frameNumber, 0);
    EnsureRenderThreadIdle();
    return ReadFrame(&gRecordedFrames[gRecordingIndex ^ 1]);
  }

  FakeGuestMemory memory;
  HostResource* target = nullptr;
  HostSettings savedSettings;
  std::vector<std::unique_ptr<OwnedPicture>> owned;
};

TEST_F(FrameEndTest, TheStepsDrawInTheirOrderWithTheirBackdropsAndLayouts) {
  LoadPromptPictures();
  LoadFont();
  HostPageState& p = gHostPageState;
  p.hostPagesReady.store(1);
  p.difficultyOpen.store(1);
  p.cheatsOpen.store(1);
  p.cheatsTitleReady.store(1);
  ShowNotice("Saved");
  // The fly-by: the game's A prompt without its B, and its own prompt hidden 11 frames ago.
  gPromptPicturesSeenMask = 1;
  gMenuDrawingFrames.hiddenPromptFrame.store(89);
  gLastKind3TitleFrame = 100;
  FrameContents frame = EndFrame(100, 0x40);

  std::vector<uint32_t> tags = Tags(frame);
  ASSERT_EQ(tags.size(), 7u);
  EXPECT_EQ(tags[0], 0x50000000u) << "the fly-by's B button, Xbox style";
  EXPECT_EQ(tags[1], 0x50000010u) << "its label";
  EXPECT_EQ(tags[2], kTagPageBackdrop) << "the Difficulty page's backdrop";
  EXPECT_EQ(tags[3], kTagPageBackdrop) << "the notice's bar...";
  EXPECT_EQ(tags[4], kTagPageBackdrop) << "...twice";
  EXPECT_EQ(tags[5] >> 24, kNoticeTextTag) << "the notice's text";
  EXPECT_EQ(tags[6], kTagPageBackdrop) << "the Cheats page's backdrop";

  ExpectRectangle(frame.quads[0], 331.5f, 422.8f, 19.0f, 26.0f, "button fitted in its box");
  ExpectRectangle(frame.quads[1], 355.5f, 426.5f, 40.0f, 20.0f, "label at its own size");
  ExpectRectangle(frame.quads[2], 0.0f, 0.0f, 640.0f, 480.0f, "backdrop");
  // "Saved": 5 glyphs of 8 = 40 texels, a 10-wide small line, at 0.85 plus 30.
  float bar = 10.0f * 0.85f + 30.0f;
  ExpectRectangle(frame.quads[3], 320.0f - bar / 2.0f, 150.0f, bar, 28.0f, "notice bar");
  ExpectRectangle(frame.quads[5], 320.0f - 8.5f / 2.0f, 164.0f - 2.0f * 0.85f / 2.0f, 8.5f, 1.7f, "notice text");
  const uint32_t layouts[] = {2, 2, 1, 2, 2, 2, 1};
  for (size_t i = 0; i < 7; i++) EXPECT_EQ(frame.quads[i].layout, layouts[i]) << "quad " << i;
  EXPECT_EQ(gOverlay.layoutMode, (uint32_t)kOverlayLayoutCentre);
  EXPECT_EQ(gOverlay.textScale, 1.0f);

  // Slots from 2 in order; the frame ends in its present, with the question-sign ranges empty before it.
  for (size_t i = 0; i < 7; i++) EXPECT_EQ(frame.quads[i].slotRecord, AddressOf(OverlaySlotRecord(2 + (uint32_t)i)));
  EXPECT_EQ(frame.kinds.back(), (uint32_t)kCmdPresent);
  EXPECT_EQ(frame.presentFrame, 100u);
  for (uint32_t r = 1; r <= 2; r++) {
    EXPECT_EQ(frame.rangeBegin[r], frame.presentAt) << "range " << r;
    EXPECT_EQ(frame.rangeEnd[r], frame.presentAt) << "range " << r;
  }

  // No tag stands for two pictures within the frame.
  std::map<uint32_t, uint32_t> pictureOfTag;
  for (const Quad& quad : frame.quads) {
    auto found = pictureOfTag.emplace(quad.tag, quad.picture);
    EXPECT_EQ(found.first->second, quad.picture) << std::hex << "tag " << quad.tag;
  }

  // The fly-by's prompt is up for the draw recording and answers the mouse as B.
  EXPECT_EQ(p.flyByPausePrompts.load(), 1u);
  EXPECT_EQ(MenuItemAtPoint(340.0f, 430.0f, 100), (int32_t)kMenuHitButtonB);
  EXPECT_EQ(MenuItemAtPoint(329.5f + 28.0f + 40.0f, 450.8f, 100), (int32_t)kMenuHitButtonB);
  EXPECT_EQ(MenuItemAtPoint(329.5f + 28.0f + 40.5f, 440.0f, 100), -1);
}

TEST_F(FrameEndTest, TheFlyByPromptUsesTheXboxPicturesWhenTheGameKeepsItsOwn) {
  LoadPromptPictures();
  struct Case {
    ButtonPrompts prompts;
    uint32_t layout;
  } cases[] = {{kPromptsOriginal, 0}, {kPromptsXbox, 0}, {kPromptsKeyboard, kPromptLayoutKeyboard}};
  uint32_t frameNumber = 200;
  for (const Case& c : cases) {
    gHostSettings.buttonPrompts = c.prompts;
    gPromptPicturesSeenMask = 1;
    gMenuDrawingFrames.hiddenPromptFrame.store(frameNumber - 11);
    FrameContents frame = EndFrame(frameNumber++, 0x40);
    ASSERT_EQ(frame.quads.size(), 2u) << c.prompts;
    uint32_t button = PromptPictureIndex(c.layout, 1, kPromptNormal, 0);
    EXPECT_EQ(frame.quads[0].tag, 0x50000000u + c.layout) << c.prompts;
    EXPECT_EQ(frame.quads[0].picture, AddressOf(gPromptPictureSet[button].pixels)) << c.prompts;
    EXPECT_EQ(frame.quads[1].tag, 0x50000010u + c.layout) << c.prompts;
  }
  // Not up: a B prompt seen, another state, or the game's own prompt hidden 10 frames ago.
  struct NotUp {
    uint32_t mask, state, hiddenAgo;
  } notUp[] = {{3, 0x40, 11}, {1, 0x20, 11}, {1, 0x40, 10}, {0, 0x40, 11}};
  gHostPageState.flyByPausePrompts.store(1);
  for (const NotUp& c : notUp) {
    gPromptPicturesSeenMask = c.mask;
    gMenuDrawingFrames.hiddenPromptFrame.store(frameNumber - c.hiddenAgo);
    FrameContents frame = EndFrame(frameNumber++, c.state);
    EXPECT_TRUE(frame.quads.empty()) << c.mask << " " << c.state << " " << c.hiddenAgo;
    EXPECT_EQ(gHostPageState.flyByPausePrompts.load(), 0u);
  }
}

TEST_F(FrameEndTest, TheDifficultyBackdropNeedsNoFontButTheOtherPagesDo) {
  HostPageState& p = gHostPageState;
  p.difficultyOpen.store(1);
  p.hostPagesReady.store(1);
  p.cheatsOpen.store(1);
  p.cheatsTitleReady.store(1);
  p.iconsOpen.store(1);
  p.iconsTitleReady.store(1);
  p.achievementsOpen.store(1);
  p.achievementsTitleReady.store(1);
  p.saveLocationSignOpen.store(1);  // its pictures are not ready
  FrameContents frame = EndFrame(10, 8);
  ASSERT_EQ(Tags(frame), (std::vector<uint32_t>{kTagPageBackdrop}));
  EXPECT_EQ(frame.quads[0].layout, 1u);
  ExpectRectangle(frame.quads[0], 0.0f, 0.0f, 640.0f, 480.0f, "backdrop");
  // With the font the other two come (the achievements stay away while there are none).
  LoadFont();
  EXPECT_EQ(Tags(EndFrame(11, 8)), (std::vector<uint32_t>{kTagPageBackdrop, kTagPageBackdrop, kTagPageBackdrop}));
}

TEST_F(FrameEndTest, InARaceWithNoPageOnlyTheNoticeShows) {
  LoadPromptPictures();
  LoadFont();
  gHostPageState.hostPagesReady.store(1);
  ShowNotice("Hi");
  // Every mark the front end's and pause's drawing look at.
  gPromptPicturesSeenMask = 1;
  gBigTitlePictureSeen = 1;
  gLastKind3TitleFrame = 50;
  FrameContents frame = EndFrame(50, 0x20);
  std::vector<uint32_t> tags = Tags(frame);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0], kTagPageBackdrop);
  EXPECT_EQ(tags[1], kTagPageBackdrop);
  EXPECT_EQ(tags[2] >> 24, kNoticeTextTag);
  // The notice ends after its 2 s.
  SetTestClock(1000000 + kNoticeDuration);
  EXPECT_TRUE(EndFrame(51, 0x20).quads.empty());
}

TEST_F(FrameEndTest, SlotsRunningOutDropOnlyThatFramesRemainingQuads) {
  LoadFont();
  HostPageState& p = gHostPageState;
  p.hostPagesReady.store(1);
  p.difficultyOpen.store(1);
  p.cheatsOpen.store(1);
  p.cheatsTitleReady.store(1);
  ShowNotice("Saved");
  gSlotsTakenAtDetector = 95;  // the drawing before the pages left one slot
  FrameContents frame = EndFrame(20, 8);
  ASSERT_EQ(Tags(frame), (std::vector<uint32_t>{kTagPageBackdrop}));
  EXPECT_EQ(frame.quads[0].slotRecord, AddressOf(OverlaySlotRecord(95)));
  // The next frame starts at slot 2 again and draws everything.
  gSlotsTakenAtDetector = 0;
  frame = EndFrame(21, 8);
  EXPECT_EQ(frame.quads.size(), 5u);
  EXPECT_EQ(frame.quads[0].slotRecord, AddressOf(OverlaySlotRecord(2)));
}

TEST_F(FrameEndTest, ADiscardedFrameIsNeitherDrawnNorPresentedAndKeepsItsFreesAndUploads) {
  LoadFont();
  ShowNotice("Saved");
  // The save-location question asking to overwrite hides the game's frame.
  gHostPageState.saveLocationQuestion.store(3);
  {
    RecordedFrame* frame = FrameBeingRecorded();
    AppendRenderCommand(kCmdDrawState, sizeof(CmdDrawStatePayload));
    ((CmdFreeGuestMemoryPayload*)AppendRenderCommand(kCmdFreeGuestMemory, 4))->address = 0x1234000;
    auto* upload = (CmdUploadTexturesHeader*)AppendRenderCommand(kCmdUploadTextures, 4 + sizeof(TextureStage));
    upload->count = 1;
    AppendRenderCommand(kCmdTriangle, sizeof(CmdTrianglePayload));
    frame->rangeBegin[1] = 8;
    frame->rangeEnd[2] = 16;
    DrawRecord* claimed = AddTestDraw(frame, kDrawClaimed);
    std::thread worker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      claimed->claim.store(kDrawDone);
    });
    gPromptPicturesSeenMask = 5;
    gSmallPromptSeen = 1;
    uint32_t dropped = gFrameHandOver.framesDropped.load();
    uint32_t yields = TestYieldCount(), underLock = TestYieldsUnderGlobalLock();
    memory.Word(GAME_STATE_WORD) = 8;
    EndFrameAtPresent(target, 30, 0);
    worker.join();
    EnsureRenderThreadIdle();
    EXPECT_TRUE(TakeExecutedFrames().empty()) << "nothing presented";
    EXPECT_EQ(FrameBeingRecorded(), frame) << "recorded over";
    EXPECT_EQ(CommandKinds(frame), (std::vector<uint32_t>{kCmdFreeGuestMemory, kCmdUploadTextures}));
    EXPECT_EQ(frame->drawCount, 0u);
    EXPECT_EQ(frame->rangeBegin[1], 0u);
    EXPECT_EQ(frame->rangeEnd[2], 0u);
    EXPECT_EQ(gFrameHandOver.framesDropped.load() - dropped, 1u);
    EXPECT_GT(TestYieldCount(), yields) << "the discard waited for the worker";
    EXPECT_EQ(TestYieldsUnderGlobalLock(), underLock) << "outside the global lock";
    EXPECT_EQ(gPromptPicturesSeenMask, 0u);
    EXPECT_EQ(gSmallPromptSeen, 0u);
  }
  // The question answered: the next frame is drawn and presented, with the commands kept before.
  gHostPageState.saveLocationQuestion.store(0);
  FrameContents next = EndFrame(31, 8);
  EXPECT_EQ(next.kinds.front(), (uint32_t)kCmdFreeGuestMemory);
  EXPECT_EQ(next.kinds.back(), (uint32_t)kCmdPresent);
  EXPECT_EQ(next.quads.size(), 3u);
}

TEST_F(FrameEndTest, TheTitleScreenIsLoggedAtEachChangeAndCarriesTheEditionLabel) {
  LoadFont();
  struct Step {
    uint32_t state, bigTitle, mask, profilesMode;
    size_t labels;
    const char* line;
  } steps[] = {
      {4, 1, 0, 0, 1, "INFO title screen on"},
      {4, 1, 0, 0, 1, nullptr},
      {4, 1, 0, 1, 0, nullptr},                  // the Profiles sign covers it
      {4, 1, 1, 0, 0, "INFO title screen off"},  // a prompt: the menus
      {4, 1, 0, 0, 1, "INFO title screen on"},
      {8, 1, 0, 0, 0, "INFO title screen off"},
      {4, 0, 0, 0, 0, nullptr},
  };
  uint32_t frameNumber = 40;
  for (const Step& s : steps) {
    gBigTitlePictureSeen = s.bigTitle;
    gPromptPicturesSeenMask = s.mask;
    gHostPageState.profilesMode.store(s.profilesMode);
    FrameContents frame = EndFrame(frameNumber, s.state);
    std::vector<std::string> log = TakeTestLog();
    EXPECT_EQ(log, s.line != nullptr ? std::vector<std::string>{s.line} : std::vector<std::string>{}) << frameNumber;
    ASSERT_EQ(frame.quads.size(), s.labels) << frameNumber;
    if (s.labels != 0) {
      // "Orlavine Edition": 16 glyphs of 8, a 32 x 2 small line at 0.95, centred on (320, 352), in font 1.
      ExpectRectangle(frame.quads[0], 320.0f - 32.0f * 0.95f / 2.0f, 352.0f - 0.95f, 32.0f * 0.95f, 1.9f, "label");
      EXPECT_EQ(frame.quads[0].tag, (TextLineKey("Orlavine Edition", 1) & 0xFFFFFF) | kOverlayFlagsTextLine);
    }
    EXPECT_EQ(gBigTitlePictureSeen, 0u) << "the mark is cleared for the next frame";
    frameNumber++;
  }
}

TEST_F(FrameEndTest, TheClickRegionsOfAFrameArePublishedWhole) {
  uint32_t word = 0;
  AddClickRegion(0, 0, 10, 10, &word, 9);  // before the frame's reset: gone
  gRegionsAddedAtDetector = {{1, 2, 3, 4, &word, 5}, {5, 6, 7, 8, &word, 6}};
  EndFrame(60, 8);
  ClickRegion read[kClickRegionLimit];
  ASSERT_EQ(ReadFinishedClickRegions(read, kClickRegionLimit), 2u);
  EXPECT_EQ(read[0].value, 5u);
  EXPECT_EQ(read[1].x0, 5.0f);
  EXPECT_EQ(read[1].value, 6u);
  gRegionsAddedAtDetector.clear();
  EndFrame(61, 8);
  EXPECT_EQ(ReadFinishedClickRegions(read, kClickRegionLimit), 0u);
}

// The detector's rule, frame by frame: a new game's set-up held for 30 frames.
TEST(NewGameDetector, OpensOnceAfter30FramesByTheSettingsAndWhatTheRunLoaded) {
  NewGameSignals base = {};
  base.state = 8;
  base.promptMask = 1;
  base.mainMenuNew = 1;
  base.frameNumber = 1000;
  base.lastKind3TitleFrame = 996;
  base.hostPagesReady = 1;
  base.difficultyPrompt = 1;
  base.saveLocationSignsReady = 1;
  base.saveLocationCount = 2;
  struct Case {
    const char* what;
    void (*change)(NewGameSignals*);
    NewGameAction action;  // at the 30th frame; none of the cases fires before
  } cases[] = {
      {"new main menu, title picture 4 frames ago", [](NewGameSignals*) {}, kNewGameAskDifficulty},
      {"in state 4", [](NewGameSignals* s) { s->state = 4; }, kNewGameAskDifficulty},
      {"in a race", [](NewGameSignals* s) { s->state = 0x20; }, kNewGameNothing},
      {"title picture 5 frames ago", [](NewGameSignals* s) { s->lastKind3TitleFrame = 995; }, kNewGameNothing},
      {"a B prompt too", [](NewGameSignals* s) { s->promptMask = 3; }, kNewGameNothing},
      {"no A prompt", [](NewGameSignals* s) { s->promptMask = 4; }, kNewGameNothing},
      {"a menu drawn lately", [](NewGameSignals* s) { s->menuDrawRecent = 1; }, kNewGameNothing},
      {"old main menu with an X prompt",
       [](NewGameSignals* s) {
         s->mainMenuNew = 0;
         s->promptMask = 5;
         s->lastKind3TitleFrame = 0;
       },
       kNewGameAskDifficulty},
      {"old main menu without one", [](NewGameSignals* s) { s->mainMenuNew = 0; }, kNewGameNothing},
      {"a saved game loaded", [](NewGameSignals* s) { s->savedGameLoaded = 1; }, kNewGameNothing},
      {"host pages off", [](NewGameSignals* s) { s->hostPagesReady = 0; }, kNewGameNothing},
      {"no difficulty prompt: the save-location sign",
       [](NewGameSignals* s) { s->difficultyPrompt = 0; },
       kNewGameOpenSaveLocationSign},
      {"no difficulty prompt and no location",
       [](NewGameSignals* s) {
         s->difficultyPrompt = 0;
         s->saveLocationCount = 0;
       },
       kNewGameNothing},
      {"no difficulty prompt, the sign's pictures missing",
       [](NewGameSignals* s) {
         s->difficultyPrompt = 0;
         s->saveLocationSignsReady = 0;
       },
       kNewGameNothing},
  };
  uint32_t fired = 0;
  for (const Case& c : cases) {
    NewGameSignals signals = base;
    c.change(&signals);
    NewGameDetector detector = {};
    for (uint32_t frame = 1; frame < kNewGameFrames; frame++) {
      ASSERT_EQ(StepNewGameDetector(&detector, signals), kNewGameNothing) << c.what << " at frame " << frame;
    }
    EXPECT_EQ(StepNewGameDetector(&detector, signals), c.action) << c.what;
    if (detector.fired == 0) continue;  // it never looked like a new game
    fired++;
    // Once per run: whatever the 30th frame did, nothing opens again.
    NewGameSignals later = base;
    for (uint32_t frame = 0; frame < 2 * kNewGameFrames; frame++) {
      ASSERT_EQ(StepNewGameDetector(&detector, later), kNewGameNothing) << c.what << " later";
    }
  }
  // The look held in the cases that open something and in those the run or the settings stop.
  EXPECT_EQ(fired, 8u);
  // A frame that does not look like one starts the count again.
  NewGameDetector detector = {};
  NewGameSignals other = base;
  other.promptMask = 0;
  for (uint32_t frame = 0; frame < 29; frame++) StepNewGameDetector(&detector, base);
  StepNewGameDetector(&detector, other);
  for (uint32_t frame = 0; frame < 29; frame++) EXPECT_EQ(StepNewGameDetector(&detector, base), kNewGameNothing);
  EXPECT_EQ(StepNewGameDetector(&detector, base), kNewGameAskDifficulty);
}

TEST_F(FrameEndTest, TheDetectorOpensTheDifficultyPageWithTheGamesClampedValue) {
  gHostPageState.hostPagesReady.store(1);
  gHostSettings.mainMenuNew = 1;
  gHostSettings.difficultyPrompt = 1;
  memory.Word(GAME_DIFFICULTY) = 5;
  for (uint32_t frame = 1; frame <= 30; frame++) {
    EXPECT_EQ(gHostPageState.difficultyOpen.load(), 0u) << frame;
    gPromptPicturesSeenMask = 1;
    gLastKind3TitleFrame = 500 + frame;
    EndFrame(500 + frame, 8);
  }
  EXPECT_EQ(gHostPageState.difficultyOpen.load(), 1u);
  EXPECT_EQ(gHostPageState.difficultyAsked.load(), 1u);
  EXPECT_EQ(gHostPageState.difficultyAtNewGame.load(), 1u);
  EXPECT_EQ(gHostPageState.difficultyChoice.load(), 0u);
  EXPECT_EQ(CountLogLines(TakeTestLog(), "INFO difficulty: new game, asking (now 5)"), 1u);
}

TEST_F(FrameEndTest, ASavedGameLoadedFirstOpensNothingAllRun) {
  gHostPageState.hostPagesReady.store(1);
  gHostSettings.mainMenuNew = 1;
  gHostSettings.difficultyPrompt = 1;
  gSavedGame.store(1);
  for (uint32_t frame = 1; frame <= 100; frame++) {
    gPromptPicturesSeenMask = 1;
    gLastKind3TitleFrame = 700 + frame;
    EndFrame(700 + frame, 8);
  }
  EXPECT_EQ(gHostPageState.difficultyOpen.load(), 0u);
  EXPECT_EQ(gHostPageState.saveLocationSignOpen.load(), 0u);
  EXPECT_TRUE(TakeTestLog().empty());
}

}  // namespace
