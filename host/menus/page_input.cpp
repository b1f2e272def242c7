// The pad on the host's pages: each page's rows, settings, sounds and log lines.
#include "page_input.h"

#include "cheats.h"
#include "game/game_addresses.h"
#include "game/player_profiles.h"
#include "graphics/guest_memory.h"
#include "menus/pages/host_page_state.h"
#include "menus/pages/timed_presses.h"
#include "page_links.h"
#include "page_openers.h"
#include "page_rows.h"
#include "page_sounds.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window_input.h"

// Turns each pad read into page actions: RunPageInput takes the edges of the read, OpenPageInput
// hands them to one handler, and the pad is cleared before the game sees it while a page is open.
// The handlers work on words in gHostPageState, where profilesMode and the open words decide which
// handler the next read reaches. gPageInput keeps what must last between reads: the earlier
// buttons and directions, the hold after a page closes and the overwrite wait. Typed keys come
// from the window's queue and go through the same editing path as keys picked on the name grid.
PageInput gPageInput = {.edges = {{1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}}};

// A stick axis counts as a push only beyond 20000, about 61 percent of the 32767 a 16-bit axis can
// reach, so small movements near the centre do nothing.
enum : int16_t { kStickPush = 20000 };
// Pressed means strictly above 128: a value of exactly 128 is still up. ButtonsUp tests the
// opposite with the same constant, so there is no value that counts as both or as neither.
enum : uint8_t { kAnalogPressed = 128 };

StartSignWords gStartSigns;

void ResetPageInput() {
  // Members not named here become 0, so this also drops any hold, overwrite wait and pending
  // profile to delete. The start signs' words are atomics shared with another thread and are
  // stored one by one.
  gPageInput = {.edges = {{1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}}};
  gStartSigns.opened.store(0);
  gStartSigns.changelogReturnsTo.store(0);
}

// D-pad and stick are merged into one direction, with up tested first: D-pad down together with
// the stick pushed up gives 1.
static int32_t VerticalOf(const GamepadState& pad) {
  if ((pad.buttons & kButtonUp) != 0 || pad.leftY > kStickPush) return 1;
  if ((pad.buttons & kButtonDown) != 0 || pad.leftY < -kStickPush) return -1;
  return 0;
}

static int32_t HorizontalOf(const GamepadState& pad) {
  if ((pad.buttons & kButtonRight) != 0 || pad.leftX > kStickPush) return 1;
  if ((pad.buttons & kButtonLeft) != 0 || pad.leftX < -kStickPush) return -1;
  return 0;
}

// The last value is replaced on each call, so a press is reported once and the button must be seen
// up before it can count again.
static uint32_t Edge(uint32_t* last, uint32_t now) {
  uint32_t pressed = now != 0 && *last == 0 ? 1 : 0;
  *last = now;
  return pressed;
}

// Reports a direction when it differs from the last one. Holding up gives 1, 0, 0; going straight
// from up to down gives -1 without passing the centre; letting go gives 0. A held direction does
// not repeat.
static int32_t DirectionEdge(int32_t* last, int32_t now) {
  int32_t pushed = now != *last ? now : 0;
  *last = now;
  return pushed;
}

// Uses up the edges of the read: a second call with the same pad would find no presses. It should
// therefore run once per port and read, and its result be passed on.
PagePresses TakePagePresses(uint32_t port, const GamepadState& pad) {
  PageEdges& edges = gPageInput.edges[port & 1];
  PagePresses presses;
  presses.vertical = DirectionEdge(&edges.vertical, VerticalOf(pad));
  presses.horizontal = DirectionEdge(&edges.horizontal, HorizontalOf(pad));
  presses.a = Edge(&edges.a, pad.analog[kAnalogA] > kAnalogPressed);
  presses.b = Edge(&edges.b, pad.analog[kAnalogB] > kAnalogPressed);
  presses.x = Edge(&edges.x, pad.analog[kAnalogX] > kAnalogPressed);
  presses.start = Edge(&edges.start, (pad.buttons & kButtonStart) != 0);
  return presses;
}

static bool Accepts(const PagePresses& p) { return p.a != 0 || p.start != 0; }

// Moves a page's row word by the vertical push, with the move sound when it moved.
static uint32_t MoveRowWord(PageWord& word, uint32_t count, const PagePresses& p) {
  uint32_t row = Read(word);
  // The word is written even when MoveRow gives another row without a push, for instance for a row
  // that no longer fits count. Such a correction is silent, as the sound needs a vertical push.
  uint32_t moved = MoveRow(row, count, p.vertical);
  if (moved != row) {
    Write(word, moved);
    if (p.vertical != 0) PlayPageSound(kSoundMove);
  }
  return moved;
}

static uint32_t gSettingWriteFailures;

static void WriteSetting(const char* key, const char* value) {
  // The counter goes up only on a failed write and is shared by all keys, so the log gets three
  // warnings a run at most. Callers get no result: they set gHostSettings regardless, and a choice
  // that could not be written still holds until the host ends.
  if (SettingsWriteKey(key, value) != kFileOk && ++gSettingWriteFailures <= 3) {
    LogMessage(kLogWarning, "settings: %s could not be written", key);
  }
}

[[noreturn]] void QuitToWindows() {
  LogMessage(kLogInfo, "quit: to Windows");
  ExitHost(0);
}

// ---- Difficulty ----

static void CloseDifficulty() {
  HostPageState& pages = gHostPageState;
  Write(pages.difficultyOpen, 0);
  Write(pages.difficultyAsked, 0);
  Write(pages.difficultyAtNewGame, 0);
}

static void DifficultyInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  // Moving changes only the page's own choice. The game's difficulty word is written on accept,
  // which is why B can leave without restoring anything.
  uint32_t choice = MoveRowWord(pages.difficultyChoice, kDifficultyRows, p);
  if (Accepts(p)) {
    *GuestWordPointer(GAME_DIFFICULTY) = choice;
    LogMessage(kLogInfo, "difficulty: %s chosen", kDifficultyNames[choice]);
    PlayPageSound(kSoundAccept);
    CloseDifficulty();
  } else if (p.b != 0 && Read(pages.difficultyAtNewGame) == 0) {
    // At a new game a difficulty must be chosen: B has no prompt there and does nothing.
    LogMessage(kLogInfo, "difficulty: left as it was");
    PlayPageSound(kSoundBack);
    CloseDifficulty();
  }
}

// ---- Cheats ----

static void CheatsInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t row = MoveRowWord(pages.cheatsRow, kCheatRows, p);
  // The scroll is worked out again on each read from the row and the old scroll, so the list
  // follows the cursor. Accepting a row leaves the page open, so several cheats can be toggled in
  // one visit.
  Write(pages.cheatsScroll, ScrollToShow(row, Read(pages.cheatsScroll), kCheatsVisibleRows));
  if (Accepts(p)) {
    ToggleCheat(row);
    PlayPageSound(kSoundAccept);
  } else if (p.b != 0) {
    Write(pages.cheatsOpen, 0);
    LogMessage(kLogInfo, "cheats: the page is closed (%s)", Read(pages.tickedCheats) != 0 ? "cheats on" : "none on");
    PlayPageSound(kSoundBack);
  }
}

// ---- Controller Icons ----

static const ButtonPrompts kIconsRowPrompts[kIconsRows] = {kPromptsAuto, kPromptsPlayStation, kPromptsNintendo};

// One row number indexes both kIconsRowKeys, the text that is stored, and kIconsRowPrompts, the
// value the running host uses. The two tables must keep the same order, or the stored choice and
// the one in use would differ.
static void IconsInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t row = MoveRowWord(pages.iconsRow, kIconsRows, p);
  if (Accepts(p)) {
    WriteSetting("button_prompts", kIconsRowKeys[row]);
    gHostSettings.buttonPrompts = kIconsRowPrompts[row];
    LogMessage(kLogInfo, "controller icons: %s", kIconsRowKeys[row]);
    PlayPageSound(kSoundAccept);
    Write(pages.iconsOpen, 0);
  } else if (p.b != 0) {
    LogMessage(kLogInfo, "controller icons: left as they were");
    PlayPageSound(kSoundBack);
    Write(pages.iconsOpen, 0);
  }
}

// ---- Support ----

static void SupportInput(const PagePresses& p) {
  if (Accepts(p)) {
    // A missing link and an action that returns 0 sound the same, a refusal. The page stays open
    // in both cases.
    bool taken = gPageLinks.updateAction != nullptr && gPageLinks.updateAction() != 0;
    PlayPageSound(taken ? kSoundAccept : kSoundRefusal);
  } else if (p.b != 0) {
    Write(gHostPageState.supportOpen, 0);
    LogMessage(kLogInfo, "support: the page is closed");
    PlayPageSound(kSoundBack);
  }
}

// ---- Skip Opening Logos (Startup Options and the Setup sign) and the Welcome Message ----

static void ToggleSkipLogos(const char* area) {
  // Any value other than kLogosNone turns skipping on: kLogosSkippable gives on = true, stores
  // "none" and sets kLogosNone. The next press finds kLogosNone and goes back to kLogosSkippable.
  // The value must be taken before gHostSettings.logos changes, as the stored text, the log line
  // and the new setting all follow from it.
  bool on = gHostSettings.logos != kLogosNone;  // on now: the logos will be skipped
  const char* value = on ? "none" : "skippable";
  WriteSetting("logos", value);
  gHostSettings.logos = on ? kLogosNone : kLogosSkippable;
  LogMessage(kLogInfo, "%s: skip opening logos %s (logos = %s, from the next start)", area, on ? "on" : "off", value);
  PlayPageSound(kSoundMove);
}

static void SetWelcomeMessage(uint32_t on) {
  WriteSetting("welcome_message", on ? "1" : "0");
  gHostSettings.welcomeMessage = (int32_t)on;
}

// ---- Startup Options ----

static void OpenSetupSign(uint32_t fromStartupOptions) {
  HostPageState& pages = gHostPageState;
  Write(pages.setupFromStartupOptions, fromStartupOptions);
  // Both sub-pages are closed first because SetupSignInput hands the presses to an open sub-page
  // before it looks at the sign's own rows.
  Write(pages.setupLayoutPageOpen, 0);
  Write(pages.hdTexturesPageOpen, 0);
  if (gPageLinks.setupSignRefresh != nullptr) gPageLinks.setupSignRefresh();
  Write(pages.profilesRow, 0);
  // Mode 7 is what makes OpenPageInput route to the Setup sign, so it is set last, after the
  // refresh and the row.
  Write(pages.profilesMode, 7);
}

static void StartupInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t row = MoveRowWord(pages.startupRow, kStartupRows, p);
  // Left, right and accept all count as a change, so an on/off row toggles whichever way it is
  // pushed. The post-setup row opens another page and takes accept only. B is looked at last: on a
  // row that already took a change in this read, it is ignored.
  bool change = p.horizontal != 0 || Accepts(p);
  if (change && row == kStartupSkipLogos) {
    ToggleSkipLogos("startup options");
  } else if (change && row == kStartupWelcome) {
    uint32_t on = gHostSettings.welcomeMessage != 0 ? 0 : 1;
    SetWelcomeMessage(on);
    LogMessage(kLogInfo, "startup options: welcome message %s", on ? "on" : "off");
    PlayPageSound(kSoundMove);
  } else if (change && (row == kStartupDisplay || row == kStartupResolution)) {
    PlayPageSound(kSoundRefusal);  // the display choices have no writer yet
  } else if (Accepts(p) && row == kStartupPostSetup) {
    Write(pages.startupOpen, 0);
    PlayPageSound(kSoundAccept);
    OpenSetupSign(1);
  } else if (p.b != 0) {
    Write(pages.startupOpen, 0);
    LogMessage(kLogInfo, "startup options: the page is closed");
    PlayPageSound(kSoundBack);
  }
}

// ---- Achievements and Changelog ----

static void AchievementsInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t count = gPageLinks.achievementCount != nullptr ? gPageLinks.achievementCount() : 0;
  // The scroll position is kept as a row word with one position per achievement. Nothing can be
  // chosen here, so the returned row is not needed.
  MoveRowWord(pages.achievementsScroll, count, p);
  if (p.b != 0) {
    Write(pages.achievementsOpen, 0);
    LogMessage(kLogInfo, "achievements: the page is closed");
    PlayPageSound(kSoundBack);
  }
}

static void ChangelogInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t lines = ChangelogLineCount();
  // Counts the possible first lines, not the lines themselves. If 20 lines were visible, a text of
  // 30 would have 30 - 20 + 1 = 11 positions, 0 to 10, and position 10 would put the last line at
  // the bottom. A text that fits has one position and cannot scroll.
  uint32_t positions = lines > kChangelogVisibleLines ? lines - kChangelogVisibleLines + 1 : 1;
  MoveRowWord(pages.changelogScroll, positions, p);
  if (p.b != 0 || Accepts(p)) {
    Write(pages.changelogOpen, 0);
    LogMessage(kLogInfo, "changelog: the page is closed");
    PlayPageSound(kSoundBack);
    // Shown first at the start, or from the Setup sign: back to the sign it stood in for.
    if (Read(pages.profilesMode) == 8) {
      // exchange reads the return mode and clears it in one step, so a visit from the Setup sign
      // does not decide where a later Changelog returns to.
      uint32_t after = gStartSigns.changelogReturnsTo.exchange(0);
      if (after == 7) {
        Write(pages.profilesMode, 7);
      } else {
        // The mode is cleared before OpenNextStartSign runs; done after it, the 0 would wipe out a
        // mode set for the next sign.
        Write(pages.profilesMode, 0);
        OpenNextStartSign(kStartSignChangelog);
      }
    }
  }
}

// ---- The Welcome page and the Setup sign ----

static void WelcomeInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t row = MoveRowWord(pages.profilesRow, kWelcomeRows, p);
  // Only A or START leaves this page; B does nothing. Both rows go on to the next start sign, and
  // row 1 also turns the welcome message off for later starts.
  if (!Accepts(p)) return;
  if (row == 1) {
    SetWelcomeMessage(0);
    LogMessage(kLogInfo, "welcome: not shown again");
  }
  PlayPageSound(kSoundAccept);
  Write(pages.profilesMode, 0);
  OpenNextStartSign(kStartSignWelcome);
}

static void LayoutPageInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t row = Read(pages.setupLayoutRow);
  if (row >= kLayoutPageRows) row = 0;
  // The sum is signed so that left from row 0 gives -1 and fails the range test, where an unsigned
  // row would wrap to a huge number. The rows stop at both ends.
  int32_t moved = (int32_t)row + p.horizontal;
  if (p.horizontal != 0 && moved >= 0 && moved < (int32_t)kLayoutPageRows) {
    Write(pages.setupLayoutRow, (uint32_t)moved);
    PlayPageSound(kSoundMove);
    row = (uint32_t)moved;
  }
  // Rows 0 to 2 are the layouts, and the row is used directly as index into kLayoutKeys and as
  // ControllerLayout value, so all three must keep one order. The last row only shows the
  // keyboard's keys, and accepting it closes the page like B, with no setting changed.
  if (Accepts(p) && row < 3) {
    WriteSetting("controller_layout", kLayoutKeys[row]);
    gHostSettings.controllerLayout = (ControllerLayout)row;
    LogMessage(kLogInfo, "setup: controller layout %s", kLayoutKeys[row]);
    PlayPageSound(kSoundAccept);
    Write(pages.setupLayoutPageOpen, 0);
  } else if (p.b != 0 || Accepts(p)) {
    PlayPageSound(kSoundBack);  // the keyboard's keys are shown, not chosen
    Write(pages.setupLayoutPageOpen, 0);
  }
}

static void HdPageInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  int32_t rows[kHdRowsMax];
  uint32_t count = HdTexturesPageRows(rows);
  uint32_t row = MoveRowWord(pages.hdTexturesRow, count, p);
  // The rows are built anew on each read, and decisions go by the row's code instead of its
  // number, because the same number can stand for another row when the list changes.
  int32_t code = rows[row];
  if (p.b != 0 || (Accepts(p) && code == kHdBack)) {
    Write(pages.hdTexturesPageOpen, 0);
    Write(pages.hdTexturesQuestion, 0);
    LogMessage(kLogInfo, "setup: HD Textures page closed");
    PlayPageSound(kSoundBack);
    return;
  }
  if (code == kHdWorks && p.horizontal != 0) {
    // When the job may work: kept in hd_when, read by the job when it starts.
    char when[16];
    if (SettingsReadKey("hd_when", when, sizeof(when)) != kFileOk) when[0] = 0;
    // A value that matches no entry leaves at on 0, so it is treated as the first choice: right
    // then stores entry 1, and left ends in the range test below without a sound or a write.
    uint32_t at = 0;
    for (uint32_t i = 0; i < kHdWhenCount; i++) {
      if (StrCompareNoCase(when, kHdWhenValues[i]) == 0) at = i;
    }
    int32_t moved = (int32_t)at + p.horizontal;
    if (moved < 0 || moved >= (int32_t)kHdWhenCount) return;
    WriteSetting("hd_when", kHdWhenValues[moved]);
    PlayPageSound(kSoundMove);
    return;
  }
  if (!Accepts(p) && p.horizontal == 0) return;
  int (*action)() = code == kHdMake ? gPageLinks.hdStartOrPause : code == kHdDelete ? gPageLinks.hdDelete : nullptr;
  // Accepts is tested before the call, so a left or right push on these rows never starts or
  // deletes anything; it only gives the refusal sound. Rows without an action are refused in the
  // same way.
  bool taken = action != nullptr && Accepts(p) && action() != 0;
  PlayPageSound(taken ? kSoundAccept : kSoundRefusal);
}

static void SetupSignInput(const PagePresses& p, uint32_t connectedPads) {
  HostPageState& pages = gHostPageState;
  // An open sub-page takes the whole read, so the sign's own row stays where it was and is found
  // again when the sub-page closes.
  if (Read(pages.setupLayoutPageOpen) != 0) return LayoutPageInput(p);
  if (Read(pages.hdTexturesPageOpen) != 0) return HdPageInput(p);
  int32_t rows[kSetupSignRowsMax];
  uint32_t count = SetupSignRows(connectedPads, rows);
  uint32_t row = MoveRowWord(pages.profilesRow, count, p);
  int32_t code = rows[row];
  bool fromStartup = Read(pages.setupFromStartupOptions) != 0;
  bool change = p.horizontal != 0 || Accepts(p);

  // At the start the sign can be left only through its Continue row. B works as a second way out
  // when Startup Options opened it, and both ways store setup_done.
  if ((Accepts(p) && code == kSetupContinue) || (p.b != 0 && fromStartup)) {
    WriteSetting("setup_done", "1");
    Write(pages.profilesMode, 0);
    PlayPageSound(Accepts(p) ? kSoundAccept : kSoundBack);
    if (fromStartup) {
      Write(pages.setupFromStartupOptions, 0);
      LogMessage(kLogInfo, "setup: the Setup sign is closed (back to Startup Options)");
      OpenStartupOptionsPage();
      // The row is set after the page is opened so that this value is the one that stays, and the
      // cursor is back on the row the player came from.
      Write(pages.startupRow, kStartupPostSetup);
    } else {
      OpenNextStartSign(kStartSignSetup);
    }
    return;
  }
  if (!change) return;
  switch (code) {
    case kSetupDesktopShortcut:
    case kSetupStartMenuShortcut: {
      PageWord& word = code == kSetupDesktopShortcut ? pages.setupDesktopShortcut : pages.setupStartMenuShortcut;
      uint32_t on = Read(word) != 0 ? 0 : 1;
      // The word changes only after the link reports success, so the box on the sign does not show
      // a shortcut that could not be made or removed.
      if (gPageLinks.setShortcut == nullptr || gPageLinks.setShortcut((uint32_t)code, (int)on) == 0) {
        PlayPageSound(kSoundRefusal);
        break;
      }
      Write(word, on);
      LogMessage(kLogInfo,
                 "setup: %s shortcut %s",
                 code == kSetupDesktopShortcut ? "desktop" : "Start menu",
                 on ? "made" : "removed");
      PlayPageSound(kSoundMove);
      break;
    }
    case kSetupSteam: {
      int32_t present = (int32_t)Read(pages.setupSteamShortcut);
      // The tests run from left to right, so the link is called only when the state is not
      // negative and no earlier request is busy. It gets 1 to make the shortcut when present is 0,
      // else 0 to remove it. Unlike the shortcut rows above, this case does not write the new
      // state itself.
      bool taken = present >= 0 && Read(pages.setupSteamBusy) == 0 && gPageLinks.setSteamShortcut != nullptr &&
                   gPageLinks.setSteamShortcut(present == 0) != 0;
      PlayPageSound(taken ? kSoundMove : kSoundRefusal);
      break;
    }
    case kSetupSkipLogos: ToggleSkipLogos("setup"); break;
    case kSetupHdTextures:
      if (!Accepts(p)) break;
      Write(pages.hdTexturesRow, 0);
      Write(pages.hdTexturesQuestion, 0);
      Write(pages.hdTexturesPageOpen, 1);
      LogMessage(kLogInfo, "setup: HD Textures page");
      PlayPageSound(kSoundAccept);
      break;
    case kSetupControllerLayout:
      if (!Accepts(p)) break;
      // The cast turns a negative layout into a large number, so one comparison catches values on
      // both sides of 0 to 2 and starts the page on row 0.
      Write(pages.setupLayoutRow, (uint32_t)gHostSettings.controllerLayout <= 2 ? gHostSettings.controllerLayout : 0);
      Write(pages.setupLayoutPageOpen, 1);
      LogMessage(kLogInfo, "setup: Controller Layout page");
      PlayPageSound(kSoundAccept);
      break;
    case kSetupControllerIcons: {
      uint32_t now = IconsRowOf(gHostSettings.buttonPrompts);
      // Accept steps forward like right. With three rows, left from row 0 gives (0 + 3 - 1) % 3 =
      // 2, and right from row 2 gives (2 + 3 + 1) % 3 = 0. Adding kIconsRows first matters because
      // the sum is unsigned: 0 - 1 would wrap to 4294967295, whose remainder by 3 is 0, and left
      // would be stuck.
      uint32_t next = (now + kIconsRows + (p.horizontal < 0 ? -1 : 1)) % kIconsRows;
      WriteSetting("button_prompts", kIconsRowKeys[next]);
      gHostSettings.buttonPrompts = kIconsRowPrompts[next];
      LogMessage(kLogInfo, "controller icons: %s", kIconsRowKeys[next]);
      PlayPageSound(kSoundMove);
      break;
    }
    case kSetupChangelog:
      if (!Accepts(p) || ChangelogPageAvailable() == 0) {
        if (Accepts(p)) PlayPageSound(kSoundRefusal);
        break;
      }
      WriteSetting("changelog_seen", "V1.0");
      // Tells ChangelogInput to come back to the Setup sign. Without it, closing the Changelog
      // would go on to the next start sign instead.
      gStartSigns.changelogReturnsTo.store(7);
      Write(pages.profilesMode, 8);
      OpenChangelogPage();
      PlayPageSound(kSoundAccept);
      break;
    default: break;
  }
}

// ---- The Profiles sign's own modes ----

// The sign's choose mode for a new-name mode (2 from 1, 4 from 3).
static uint32_t ChooseModeOf(uint32_t mode) { return mode == 4 ? 3 : 1; }

static void ProfilesChooseInput(const PagePresses& p, uint32_t mode) {
  HostPageState& pages = gHostPageState;
  int32_t rows[kProfileSignRowsMax];
  uint32_t count = ProfilesSignRows(mode, rows);
  uint32_t row = MoveRowWord(pages.profilesRow, count, p);
  int32_t chosen = rows[row];
  if (p.x != 0 && mode == 1 && chosen >= 0) {
    // The profile has to be remembered here because the delete question uses profilesRow for its
    // own Yes and No.
    gPageInput.profileToDelete = chosen;
    Write(pages.profilesRow, 1);  // the question starts on No
    Write(pages.profilesMode, 5);
    PlayPageSound(kSoundAccept);
    return;
  }
  // B closes the sign only when it came from Change Profile. Otherwise the player has to pick a
  // row, and B has no effect.
  if (p.b != 0 && mode == 1 && Read(pages.profilesFromChangeProfile) != 0) {
    Write(pages.profilesMode, 0);
    Write(pages.profilesFromChangeProfile, 0);
    PlayPageSound(kSoundBack);
    return;
  }
  if (!Accepts(p)) return;
  if (chosen == kProfileRowNew) {
    PublishPageText(&pages.profileNameText, "");
    Write(pages.nameGridRow, 0);
    Write(pages.nameGridColumn, 0);
    Write(pages.profileNameTaken, 0);
    Write(pages.profilesMode, mode == 3 ? 4 : 2);
    PlayPageSound(kSoundAccept);
    return;
  }
  uint32_t player = mode == 3 ? 2 : 1;
  int32_t before = CurrentProfileIndex();  // choosing makes the chosen one current
  // Guest is accepted without a ChooseProfile call. For the other rows a failed choice leaves the
  // sign open in the same mode, so the player can pick again.
  if (chosen != kProfileRowGuest && ChooseProfile(chosen, player) == 0) {
    PlayPageSound(kSoundRefusal);
    return;
  }
  if (Read(pages.profilesFromChangeProfile) != 0) {
    LogMessage(kLogInfo, "profiles: Change Profile: %s", chosen == before ? "the same profile" : "another profile");
  }
  PlayPageSound(kSoundAccept);
  Write(pages.profilesMode, 0);
  Write(pages.profilesFromChangeProfile, 0);
}

// A key of a name entry (a grid key or a typed one) into text: Delete or a character the filter takes.
// Returns 1 when text changed.
static uint32_t EditName(int lettersOnly, uint8_t key, char (&text)[kProfileNameBytes]) {
  uint32_t length = StrLength(text);
  if (key == kNameKeyDelete) {
    if (length == 0) return 0;
    text[length - 1] = 0;
    return 1;
  }
  // The filter gets the text so far as well as the key, so its answer can depend on what is
  // already entered; 0 means refused. The accepted character replaces the old end mark and a new
  // one follows it, so two bytes must be free from length on.
  char accepted = FilterNameEntryChar(lettersOnly, (char)key, text);
  if (accepted == 0) return 0;
  text[length] = accepted;
  text[length + 1] = 0;
  return 1;
}

static void FinishProfileName(uint32_t mode, char (&text)[kProfileNameBytes]) {
  HostPageState& pages = gHostPageState;
  uint32_t length = StrLength(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;  // no blank at the end
  // A name of blanks only is empty after the trim and never reaches CreateProfile. When creating
  // or choosing fails, the mode is left alone, so the entry stays up with the text as typed.
  int32_t made = length != 0 ? CreateProfile(text) : kProfilesNotKept;
  if (made == kProfileNameTaken) Write(pages.profileNameTaken, 1);
  if (made < 0 || ChooseProfile(made, mode == 4 ? 2 : 1) == 0) return PlayPageSound(kSoundRefusal);
  PlayPageSound(kSoundAccept);
  Write(pages.profilesMode, 0);
}

static void TypeNameKey(uint8_t key, uint32_t mode) {
  HostPageState& pages = gHostPageState;
  char text[kProfileNameBytes];
  ReadPageText(&pages.profileNameText, text);
  // Works on a local copy and publishes it only after an accepted edit, so a refused key leaves
  // the shown name untouched. An accepted edit also clears the "taken" mark, which belonged to the
  // previous text.
  if (key == kNameKeyDone) return FinishProfileName(mode, text);
  if (EditName(0, key, text) == 0) return PlayPageSound(kSoundRefusal);
  Write(pages.profileNameTaken, 0);
  PublishPageText(&pages.profileNameText, text);
  PlayPageSound(kSoundMove);
}

// Keys typed while a name is entered: letters and digits as the grid takes them, Backspace deletes,
// Enter is Done. The window queues every key; the others are not the name's.
enum : uint32_t { kTypedBackspace = 0x08, kTypedEnter = 0x0D };
static uint8_t TypedNameKey(uint32_t key) {
  if (key == kTypedBackspace) return kNameKeyDelete;
  if (key == kTypedEnter) return kNameKeyDone;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ' ') return (uint8_t)key;
  // 0 means the key is ignored: the callers skip it without a refusal sound.
  return 0;
}

static void ProfilesNameInput(const PagePresses& p, uint32_t mode) {
  HostPageState& pages = gHostPageState;
  // The mode is tested again after each key because Done can close the entry in the middle of the
  // queue, and later keys must not edit a finished name.
  for (uint32_t key = PopKey(); key != 0 && Read(pages.profilesMode) == mode; key = PopKey()) {
    uint8_t typed = TypedNameKey(key);
    if (typed != 0) TypeNameKey(typed, mode);
  }
  // Enter also reaches the pad as START. When a typed Done has closed the entry, this return keeps
  // the presses of the same read from acting on it again.
  if (Read(pages.profilesMode) != mode) return;
  if (p.vertical != 0 || p.horizontal != 0) {
    // The vertical push is turned round because +1 means up while grid rows count downwards. The 0
    // stands for the profile-name grid; the save-name page passes 1 for letters only.
    MoveNameGridCursor(0, -p.vertical, p.horizontal);
    PlayPageSound(kSoundMove);
  }
  if (Accepts(p)) {
    TypeNameKey(NameGridCharAt(0, Read(pages.nameGridRow), Read(pages.nameGridColumn)), mode);
  } else if (p.x != 0) {
    TypeNameKey(kNameKeyDelete, mode);
  } else if (p.b != 0) {
    Write(pages.profilesRow, 0);
    Write(pages.profilesMode, ChooseModeOf(mode));
    PlayPageSound(kSoundBack);
  }
}

static void ProfilesDeleteInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  // Anything above 1 is read as No, so a row left over from a longer list cannot become a Yes.
  uint32_t answer = Read(pages.profilesRow) > 1 ? 1 : Read(pages.profilesRow);  // 0 Yes, 1 No
  // Left and right work too, turned so that right does what down does. The vertical push wins when
  // both come in one read.
  int32_t step = p.vertical != 0 ? p.vertical : -p.horizontal;
  if (step != 0 && MoveRow(answer, 2, step) != answer) {
    answer = MoveRow(answer, 2, step);
    Write(pages.profilesRow, answer);
    PlayPageSound(kSoundMove);
  }
  bool yes = Accepts(p) && answer == 0;
  if (!yes && !Accepts(p) && p.b == 0) return;
  // A failed deletion returns before the mode changes, so the question stays open. No and B share
  // the way out below without deleting.
  if (yes && DeleteProfile(gPageInput.profileToDelete) == 0) return PlayPageSound(kSoundRefusal);
  PlayPageSound(yes ? kSoundAccept : kSoundBack);
  Write(pages.profilesRow, 0);
  Write(pages.profilesMode, 1);
}

// ---- The host keyboard over the game's save-name page ----

static void CloseSaveNameKeyboard() {
  Write(gHostPageState.saveNameKeyboardOpen, 0);
  LogMessage(kLogInfo, "save name: the keyboard is down");
}

// A save name the grid can type: letters only, 1 to 15 of them.
static bool SaveNameAcceptable(const char* name) {
  uint32_t length = StrLength(name);
  if (length == 0 || length > kNameTextMax) return false;
  for (uint32_t i = 0; i < length; i++) {
    if (name[i] < 'A' || name[i] > 'Z') return false;
  }
  return true;
}

int OpenSaveNameKeyboard() {
  HostPageState& pages = gHostPageState;
  uint32_t length = 0;
  char* buffer = gPageLinks.saveNameBuffer != nullptr ? gPageLinks.saveNameBuffer(&length) : nullptr;
  // Every condition is checked before anything is written, so a return of 0 leaves the page words
  // as they were.
  if (buffer == nullptr || length == 0 || SaveNameKeyboardAvailable() == 0 || AnyHostPageOpen() != 0) return 0;
  char name[kProfileNameBytes + 1];
  uint32_t n = 0;
  while (n < length && n < kProfileNameBytes && buffer[n] != 0) {
    name[n] = buffer[n];
    n++;
  }
  name[n] = 0;
  // n equal to length means the game's buffer held no end mark, and such a name is not taken over
  // whatever its letters are.
  bool acceptable = n < length && SaveNameAcceptable(name);
  // "A" is the fallback. "ROAD" is taken whole, "MAX1" fails on the digit and leaves "M", and "7X"
  // has no usable first letter and leaves "A".
  char text[kProfileNameBytes] = "A";
  if (acceptable) StrCopyBounded(text, name, sizeof(text));
  if (!acceptable && name[0] >= 'A' && name[0] <= 'Z') text[0] = name[0];
  LogMessage(kLogInfo,
             "save name: the host's keyboard is up (the game's name \"%s\"%s)",
             name,
             acceptable ? "" : ", replaced by the first letter");
  LogMessage(kLogInfo, "name entry: letters typed on the keyboard go in (Backspace deletes, Enter is Done)");
  PublishPageText(&pages.profileNameText, text);
  Write(pages.nameGridRow, 0);
  Write(pages.nameGridColumn, 0);
  Write(pages.saveNameKeyboardOpen, 1);
  return 1;
}

static void SaveNameKey(uint8_t key) {
  HostPageState& pages = gHostPageState;
  char text[kProfileNameBytes];
  ReadPageText(&pages.profileNameText, text);
  if (key != kNameKeyDone) {
    if (EditName(1, key, text) == 0) return PlayPageSound(kSoundRefusal);
    PublishPageText(&pages.profileNameText, text);
    return PlayPageSound(kSoundMove);
  }
  uint32_t length = 0;
  // The buffer is asked for again at Done instead of being kept from the opening, because the
  // game's page may have changed in between. With no buffer the key is refused and the keyboard
  // stays up.
  char* buffer = gPageLinks.saveNameBuffer != nullptr ? gPageLinks.saveNameBuffer(&length) : nullptr;
  if (text[0] == 0 || buffer == nullptr || length == 0) return PlayPageSound(kSoundRefusal);
  StrCopyBounded(buffer, text, length);  // never past what the game's page declares
  LogMessage(kLogInfo, "save name: \"%s\" (Done)", text);
  PlayPageSound(kSoundAccept);
  CloseSaveNameKeyboard();
}

static void SaveNameInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  for (uint32_t key = PopKey(); key != 0 && Read(pages.saveNameKeyboardOpen) != 0; key = PopKey()) {
    uint8_t typed = TypedNameKey(key);
    if (typed != 0) SaveNameKey(typed);
  }
  if (Read(pages.saveNameKeyboardOpen) == 0) return;
  if (p.vertical != 0 || p.horizontal != 0) {
    MoveNameGridCursor(1, -p.vertical, p.horizontal);
    PlayPageSound(kSoundMove);
  }
  if (Accepts(p)) {
    SaveNameKey(NameGridCharAt(1, Read(pages.nameGridRow), Read(pages.nameGridColumn)));
  } else if (p.x != 0) {
    SaveNameKey(kNameKeyDelete);
  } else if (p.b != 0) {
    LogMessage(kLogInfo, "save name: back (B)");
    PlayPageSound(kSoundBack);
    // Closing with B never touches the game's buffer, so the game keeps the name it had; only Done
    // writes to it.
    CloseSaveNameKeyboard();
  }
}

// ---- The host Controls page over the game's own: left and right show the layouts and the keys ----

static void ControlsPageInput(const PagePresses& p) {
  HostPageState& pages = gHostPageState;
  uint32_t shown = Read(pages.controlsLayoutShown);
  int32_t moved = (int32_t)shown + p.horizontal;
  if (p.horizontal == 0 || moved < 0 || moved >= (int32_t)kLayoutPageRows) return;
  Write(pages.controlsLayoutShown, (uint32_t)moved);
  PlayPageSound(kSoundMove);
  // Here a move is itself the choice: layouts 0 to 2 are stored as soon as they are shown, with no
  // accept. Position 3 shows the keyboard and stores nothing, so going from 2 to 3 leaves layout 2
  // in use.
  if (moved == 3) {
    LogMessage(kLogInfo, "controls: keyboard page");
    return;
  }
  WriteSetting("controller_layout", kLayoutKeys[moved]);
  gHostSettings.controllerLayout = (ControllerLayout)moved;
  LogMessage(kLogInfo, "controls: layout %s", kLayoutKeys[moved]);
}

// ---- The save-location sign ----

static void CloseSaveLocationSign() {
  HostPageState& pages = gHostPageState;
  Write(pages.saveLocationQuestion, 0);
  Write(pages.saveLocationSignOpen, 0);
  gPageInput.overwriteSince = 0;
  gPageInput.overwritePresses = 0;
}

// State 3 holds the game's picture back while the presses take the game's Save Game pages through the
// overwrite, so it ends when they finish or, when they never answer, after a bounded wait.
static void OverwriteTick(uint64_t now) {
  PageInput& input = gPageInput;
  if (input.overwriteSince == 0) {
    // 0 is kept for "not begun", so a clock value of 0 is stored as 1. This block runs once per
    // question and queues the presses; later ticks only watch them.
    input.overwriteSince = now != 0 ? now : 1;
    TimedPressStep steps[kTimedStepsMax];
    uint32_t count =
        gPageLinks.saveOverwritePresses != nullptr ? gPageLinks.saveOverwritePresses(steps, kTimedStepsMax) : 0;
    if (count > kTimedStepsMax) count = kTimedStepsMax;
    input.overwritePresses = count != 0 ? 1 : 0;
    if (count != 0) StoreTimedSequence(steps, count, now);
  }
  // The end of the presses is tested before the time limit, so a sequence that finishes on the
  // last tick still counts as done. If no presses were given, this test is skipped and the sign
  // stays until the wait runs out.
  if (input.overwritePresses != 0 && PressSequencePlaying(now) == 0) {
    LogMessage(kLogInfo, "save locations: done");
    CloseSaveLocationSign();
  } else if (now - input.overwriteSince >= kOverwriteWait) {
    LogMessage(kLogInfo, "save locations: the Save Game pages did not answer; left as they are");
    CloseSaveLocationSign();
  }
}

static void SaveLocationInput(const PagePresses& p, uint64_t now) {
  HostPageState& pages = gHostPageState;
  uint32_t question = Read(pages.saveLocationQuestion);
  // While the overwrite runs, the player's presses are dropped, B included, so the sign cannot be
  // closed halfway through.
  if (question == 3) return OverwriteTick(now);
  if (question == 1 || question == 2) {
    uint32_t row = Read(pages.saveLocationQuestionRow);
    if (p.horizontal != 0 && MoveRow(row, 2, -p.horizontal) != row) {
      Write(pages.saveLocationQuestionRow, MoveRow(row, 2, -p.horizontal));
      PlayPageSound(kSoundMove);
    }
    if (p.b != 0) {
      Write(pages.saveLocationQuestion, 0);
      LogMessage(kLogInfo, "save locations: question left (B)");
      PlayPageSound(kSoundBack);
    }
    return;
  }
  uint32_t count = gPageLinks.saveLocationCount != nullptr ? gPageLinks.saveLocationCount() : 0;
  MoveRowWord(pages.saveLocationRow, count, p);
}

// ---- Routing ----

static bool ButtonsUp(const GamepadState& pad) {
  return pad.analog[kAnalogA] <= kAnalogPressed && pad.analog[kAnalogB] <= kAnalogPressed &&
         pad.analog[kAnalogX] <= kAnalogPressed && (pad.buttons & kButtonStart) == 0;
}

static void OpenPageInput(const PagePresses& p, uint32_t connectedPads, uint64_t now) {
  HostPageState& pages = gHostPageState;
  uint32_t mode = Read(pages.profilesMode);
  // The order is the priority, and one handler at most runs per read. The Changelog comes first
  // because it can be open while profilesMode is 8, a mode with no handler below. Any other mode
  // that is not 0 takes the read without acting, and the plain pages are reached only in mode 0.
  if (Read(pages.changelogOpen) != 0) return ChangelogInput(p);
  if (mode == 6) return WelcomeInput(p);
  if (mode == 7) return SetupSignInput(p, connectedPads);
  if (mode == 1 || mode == 3) return ProfilesChooseInput(p, mode);
  if (mode == 2 || mode == 4) return ProfilesNameInput(p, mode);
  if (mode == 5) return ProfilesDeleteInput(p);
  if (mode != 0) return;
  if (Read(pages.saveNameKeyboardOpen) != 0) return SaveNameInput(p);
  if (Read(pages.saveLocationSignOpen) != 0) return SaveLocationInput(p, now);
  if (Read(pages.difficultyOpen) != 0) return DifficultyInput(p);
  if (Read(pages.cheatsOpen) != 0) return CheatsInput(p);
  if (Read(pages.iconsOpen) != 0) return IconsInput(p);
  if (Read(pages.supportOpen) != 0) return SupportInput(p);
  if (Read(pages.startupOpen) != 0) return StartupInput(p);
  if (Read(pages.achievementsOpen) != 0) return AchievementsInput(p);
}

// The window's text entry is on while a name is typed, and only then.
static void UpdateTextEntry() {
  HostPageState& pages = gHostPageState;
  uint32_t mode = Read(pages.profilesMode);
  uint32_t naming = mode == 2 || mode == 4 || Read(pages.saveNameKeyboardOpen) != 0 ? 1 : 0;
  // Runs up to twice per read, so it acts only on a change; otherwise the queue would be cleared
  // each time and typed letters lost.
  if (naming == gPageInput.textEntry) return;
  gPageInput.textEntry = naming;
  ClearKeys();  // what was typed before is not the name's
  SetTextEntry(naming);
}

uint32_t RunPageInput(uint32_t port, GamepadState* state, uint32_t connectedPads, uint64_t now) {
  if (port > 1) return 0;
  HostPageState& pages = gHostPageState;
  // Taken on every read, also with no page open, so that the remembered buttons stay current and a
  // button already held when a page opens is no new press.
  PagePresses presses = TakePagePresses(port, *state);
  // The overwrite's wait starts again whenever question 3 begins, whoever ended the last one.
  if (port == 0 && Read(pages.saveLocationQuestion) != 3) {
    gPageInput.overwriteSince = 0;
    gPageInput.overwritePresses = 0;
  }
  uint32_t mode = Read(pages.profilesMode);
  // Port 1 is taken only in modes 3 and 4, when player 2 chooses or names a profile. At other
  // times that pad goes on to the game.
  bool open = port == 0 ? AnyHostPageOpen() != 0 || Read(pages.saveNameKeyboardOpen) != 0 : mode == 3 || mode == 4;
  // Called before the handler so that a name entry opened since the last read starts with an empty
  // key queue, and again after it because the handler may itself open or close one.
  if (port == 0) UpdateTextEntry();
  uint32_t& hold = gPageInput.holdUntilReleased[port];
  if (open) {
    // Player 2's choice answers port 1's pad and port 0's (the keyboard is port 0's alone).
    OpenPageInput(presses, connectedPads, now);
    if (port == 0) UpdateTextEntry();
    // Has to be worked out before the pad is cleared on the next line, after which the buttons
    // would always look up. It is renewed on each read, so the value from the read that closed the
    // page is the one that stays.
    hold = ButtonsUp(*state) ? 0 : 1;
    *state = {};
    // The presses a page stores for the game's own pages reach the game under it.
    if (port == 0) ApplyTimedSequence(state, now);
    return 1;
  }
  if (hold != 0) {
    // The hold ends in the read that finds the buttons up, and that same read already goes through
    // to the game.
    if (ButtonsUp(*state)) {
      hold = 0;
    } else {
      *state = {};
      return 1;
    }
  }
  // This page lies over the game's own and does not take the pad: the same read also reaches the
  // game, and the result is 0.
  if (port == 0 && Read(pages.controlsPageOpen) != 0) ControlsPageInput(presses);
  if (port == 0) ApplyTimedSequence(state, now);
  return 0;
}
