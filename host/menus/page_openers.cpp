// The openers of the host's pages and what they list.
#include "page_openers.h"

#include "game/game_addresses.h"
#include "game/player_profiles.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/guest_memory.h"
#include "graphics/vertex/menu_drawings.h"
#include "menus/pages/host_page_state.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

static HostPageState& Pages() { return gHostPageState; }

uint32_t DifficultyChoiceOf(uint32_t gameDifficulty) { return gameDifficulty > 2 ? 0 : gameDifficulty; }

uint32_t IconsRowOf(int32_t buttonPrompts) {
  if (buttonPrompts == kPromptsPlayStation) return 1;
  if (buttonPrompts == kPromptsNintendo) return 2;
  return 0;
}

void OpenDifficultyPage() {
  HostPageState& pages = Pages();
  if (Read(pages.hostPagesReady) == 0) return;
  uint32_t game = GuestWord(GAME_DIFFICULTY);
  Write(pages.difficultyChoice, DifficultyChoiceOf(game));
  Write(pages.difficultyAsked, 1);
  Write(pages.difficultyAtNewGame, 0);
  Write(pages.difficultyOpen, 1);
  LogMessage(kLogInfo, "difficulty: from the main menu (now %u)", game);
}

// Stricter than ProfilesSignAvailable: the profiles setting must be on and PlayerProfilesAvailable
// must agree, besides the title pictures, the font and the gate pictures.
static bool ProfilesSignReady() {
  HostPageState& pages = Pages();
  return gHostSettings.profiles != 0 && PlayerProfilesAvailable() != 0 && Read(pages.profilesTitleReady) != 0 &&
         Read(pages.hostFontReady) != 0 && Read(pages.hostPagesReady) != 0;
}

// The sign's row of a profile index among the rows of a mode (0 when it is not there).
static uint32_t RowOfProfile(uint32_t mode, int32_t profile) {
  // Searches the same list the sign shows, so the cursor matches what is listed; a profile past
  // the listed ten falls back to row 0.
  int32_t rows[kProfileSignRowsMax];
  uint32_t count = ProfilesSignRows(mode, rows);
  for (uint32_t i = 0; i < count; i++) {
    if (rows[i] == profile) return i;
  }
  return 0;
}

int OpenChangeProfilePage() {
  HostPageState& pages = Pages();
  // A sign already up in some mode is left as it is: nothing is written and the caller gets 0.
  if (!ProfilesSignReady() || Read(pages.profilesMode) != 0) return 0;
  Write(pages.profilesMode, ProfileCount() == 0 ? 2 : 1);
  int32_t current = CurrentProfileIndex();
  Write(pages.profilesRow, current >= 0 ? RowOfProfile(1, current) : 0);
  Write(pages.profilesFromChangeProfile, 1);
  LogMessage(kLogInfo, "profiles: Change Profile (now %s)", current >= 0 ? ProfileName(current) : "none");
  return 1;
}

void OpenHeadToHeadPlayer2Page() {
  HostPageState& pages = Pages();
  // Mode 3 leaves player 1's profile out of the list, so one must be in use before player 2 can
  // choose.
  if (!ProfilesSignReady() || CurrentProfileIndex() < 0) return;
  Write(pages.profilesMode, 3);
  Write(pages.profilesRow, 0);
  // Clears what an earlier name entry left, so typing starts from an empty text, with the cursor
  // on A and no "taken" mark.
  PublishPageText(&pages.profileNameText, "");
  Write(pages.nameGridColumn, 0);
  Write(pages.nameGridRow, 0);
  Write(pages.profileNameTaken, 0);
  LogMessage(kLogInfo, "profiles: Head to Head: player 2 chooses a profile");
}

void OpenAchievementsPage() {
  HostPageState& pages = Pages();
  if (Read(pages.hostPagesReady) == 0) return;
  Write(pages.achievementsScroll, 0);
  // The drawn line moves toward the wanted one, so both are reset; otherwise the page could open
  // scrolled and slide to the top.
  Write(pages.achievementsScrollShown, 0);
  Write(pages.achievementsOpen, 1);
  LogMessage(kLogInfo, "achievements: the page");
}

void OpenControllerIconsPage() {
  HostPageState& pages = Pages();
  if (Read(pages.hostPagesReady) == 0) return;
  uint32_t row = IconsRowOf(gHostSettings.buttonPrompts);
  Write(pages.iconsRow, row);
  Write(pages.iconsOpen, 1);
  LogMessage(kLogInfo, "controller icons: the page (now %u)", row);
}

void OpenSupportPage() {
  if (Read(Pages().hostPagesReady) == 0) return;
  Write(Pages().supportOpen, 1);
  LogMessage(kLogInfo, "support: the page");
}

void OpenStartupOptionsPage() {
  HostPageState& pages = Pages();
  if (Read(pages.hostPagesReady) == 0) return;
  Write(pages.startupRow, 0);
  Write(pages.startupOpen, 1);
  LogMessage(kLogInfo, "startup options: the page");
}

void OpenCheatsPage() {
  HostPageState& pages = Pages();
  if (Read(pages.hostPagesReady) == 0) return;
  // Row and scroll go back together, so the chosen row is among the visible ones.
  Write(pages.cheatsRow, 0);
  Write(pages.cheatsScroll, 0);
  Write(pages.cheatsOpen, 1);
  LogMessage(kLogInfo, "cheats: the page");
}

void OpenChangelogPage() {
  HostPageState& pages = Pages();
  if (Read(pages.hostPagesReady) == 0) return;
  Write(pages.changelogScroll, 0);
  Write(pages.changelogOpen, 1);
  LogMessage(kLogInfo, "changelog: the page");
}

static int PageReady(const PageWord& titleReady) {
  HostPageState& pages = Pages();
  return Read(pages.hostPagesReady) != 0 && Read(pages.hostFontReady) != 0 && Read(titleReady) != 0;
}

int ProfilesSignAvailable() { return PageReady(Pages().profilesTitleReady); }
int ControllerIconsPageAvailable() { return PageReady(Pages().iconsTitleReady); }
int SupportPageAvailable() { return PageReady(Pages().supportTitleReady); }
int StartupOptionsPageAvailable() { return PageReady(Pages().startupTitleReady); }
int CheatsPageAvailable() { return PageReady(Pages().cheatsTitleReady); }
int SaveNameKeyboardAvailable() { return PageReady(Pages().saveLocationSignsReady); }
// Unlike the save-name keyboard, which checks the same pictures, the signs do not wait for the
// font.
int SaveLocationSignsReady() { return Read(Pages().hostPagesReady) != 0 && Read(Pages().saveLocationSignsReady) != 0; }
int ChangelogPageAvailable() { return Read(Pages().hostFontReady) != 0 && Read(Pages().changelogTitleReady) != 0; }
uint32_t ChangelogLineCount() { return Read(Pages().changelogLineCount); }

int WithinSevenFrames() {
  uint32_t marked = gMenuDrawingFrames.menuMarkerFrame.load(std::memory_order_relaxed);
  // With the marker seen at frame 100, frames 100 to 106 give 1 and frame 107 gives 0.
  return CurrentFrameNumber() - marked < 7;
}

uint32_t ProfilesSignRows(uint32_t mode, int32_t (&rows)[kProfileSignRowsMax]) {
  uint32_t count = 0;
  uint32_t profiles = ProfileCount();
  int32_t playerOne = mode == 3 ? CurrentProfileIndex() : -1;
  // The limit counts listed rows, not indexes: with 11 profiles and player 1 on index 4 in mode 3,
  // indexes 0 to 3 and 5 to 10 fill ten rows, and Guest and new make the 12 that the array holds.
  for (uint32_t i = 0; i < profiles && count < 10; i++) {
    if ((int32_t)i != playerOne) rows[count++] = (int32_t)i;
  }
  if (mode == 3) rows[count++] = kProfileRowGuest;
  rows[count++] = kProfileRowNew;
  return count;
}

uint32_t SetupSignRows(uint32_t connectedPads, int32_t (&rows)[kSetupSignRowsMax]) {
  static constexpr int32_t kFirst[] = {0, 1, 2, 8, 9};
  uint32_t count = 0;
  for (int32_t row : kFirst) rows[count++] = row;
  // From Startup Options only Continue follows, 6 rows in all. Otherwise, with a pad connected,
  // the list reaches 9, exactly kSetupSignRowsMax, so a further row needs a larger array.
  if (Read(Pages().setupFromStartupOptions) != 0) {
    rows[count++] = 7;
    return count;
  }
  if (connectedPads >= 1) {
    rows[count++] = 4;
    rows[count++] = 5;
  }
  rows[count++] = 6;
  rows[count++] = 7;
  return count;
}

static constexpr const char* kNameGridLetterRows[] = {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ", "0123456789"};
static constexpr uint8_t kNameGridSpecialKeys[] = {' ', kNameKeyDelete, kNameKeyDone};

// In letters-only mode the special keys take the digit row's place at index 3.
uint32_t NameGridLastRow(int lettersOnly) { return lettersOnly ? 3 : 4; }

uint32_t NameGridRowLength(int lettersOnly, uint32_t row) {
  uint32_t last = NameGridLastRow(lettersOnly);
  // A length of 0 past the grid makes NameGridCharAt refuse every column there before it indexes
  // the tables.
  if (row > last) return 0;
  if (row == last) return lettersOnly ? 2 : 3;
  return StrLength(kNameGridLetterRows[row]);
}

uint8_t NameGridCharAt(int lettersOnly, uint32_t row, uint32_t column) {
  if (column >= NameGridRowLength(lettersOnly, row)) return 0;
  // Letters-only mode skips the blank: column 0 gives Delete and column 1 Done.
  if (row == NameGridLastRow(lettersOnly)) return kNameGridSpecialKeys[column + (lettersOnly ? 1 : 0)];
  return (uint8_t)kNameGridLetterRows[row][column];
}

void MoveNameGridCursor(int lettersOnly, int32_t rowStep, int32_t columnStep) {
  HostPageState& pages = Pages();
  int32_t last = (int32_t)NameGridLastRow(lettersOnly);
  int32_t row = (int32_t)Read(pages.nameGridRow) + rowStep;
  if (row < 0) row = 0;
  if (row > last) row = last;
  // The row is settled first because the column wraps within the new row. After the clamp the
  // length is at least 2, so the modulo below never divides by zero.
  int32_t length = (int32_t)NameGridRowLength(lettersOnly, (uint32_t)row);
  int32_t column = (int32_t)Read(pages.nameGridColumn);
  if (column >= length) column = length - 1;  // onto a shorter row: its last key
  // The % operator keeps the sign, so the length is added before the second one: column 0 stepping
  // left in a row of 10 gives -1, then 9.
  column = ((column + columnStep) % length + length) % length;
  Write(pages.nameGridRow, (uint32_t)row);
  Write(pages.nameGridColumn, (uint32_t)column);
}

char FilterNameEntryChar(int lettersOnly, char typed, const char* text) {
  uint32_t length = StrLength(text);
  // 15 characters and the closing NUL just fill the 16 bytes of the profile name text.
  if (length >= kNameTextMax) return 0;
  if (typed >= 'a' && typed <= 'z') typed = (char)(typed - 'a' + 'A');
  if (typed >= 'A' && typed <= 'Z') return typed;
  if (lettersOnly) return 0;
  if (typed >= '0' && typed <= '9') return typed;
  // A blank is refused at the start and after another blank; one at the end passes, since the next
  // letter is not known yet.
  if (typed == ' ' && length > 0 && text[length - 1] != ' ') return typed;
  return 0;
}
