// The Profiles sign at start, once a run at the first front-end frame: the Changelog first when this
// version is new to a player who had an older one, then the Welcome page (unless turned off), the
// Setup sign (until it was finished once) and the profiles. Each sign opens the next as it closes.
#include "game/player_profiles.h"
#include "menus/pages/host_page_state.h"
#include "page_input.h"
#include "page_openers.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

static const char kVersionSeen[] = "V1.0";

static void LogSignUp(bool welcomeFirst) {
  uint32_t count = ProfileCount();
  LogMessage(kLogInfo,
             "profiles: the sign is up (%d profile%s%s)",
             (int)count,
             count == 1 ? "" : "s",
             welcomeFirst ? ", the Welcome first" : "");
}

// As the settings file's values are read at start, without regard to case.
static bool SettingIs(const char* key, const char* value) {
  char text[32];
  if (SettingsReadKey(key, text, sizeof(text)) != kFileOk) text[0] = 0;
  return StrCompareNoCase(text, value) == 0;
}

void OpenNextStartSign(uint32_t after) {
  HostPageState& pages = gHostPageState;
  if (after < kStartSignWelcome && gHostSettings.welcomeMessage != 0 && ProfilesSignAvailable() != 0) {
    LogSignUp(true);
    Write(pages.profilesRow, 0);
    Write(pages.profilesMode, 6);
    return;
  }
  if (after < kStartSignSetup && !SettingIs("setup_done", "1") && ProfilesSignAvailable() != 0) {
    if (after != kStartSignWelcome) LogSignUp(false);
    Write(pages.setupFromStartupOptions, 0);
    Write(pages.setupLayoutPageOpen, 0);
    Write(pages.hdTexturesPageOpen, 0);
    Write(pages.profilesRow, 0);
    Write(pages.profilesMode, 7);
    return;
  }
  if (after < kStartSignProfiles) OpenChangeProfilePage();
}

void OpenStartSignsOnce() {
  if (gStartSigns.opened.exchange(1) != 0) return;
  HostPageState& pages = gHostPageState;
  if (Read(pages.hostPagesReady) == 0 || AnyHostPageOpen() != 0) return;
  char last[32];
  if (SettingsReadKey("changelog_seen", last, sizeof(last)) != kFileOk) last[0] = 0;
  if (!SettingIs("changelog_seen", kVersionSeen)) {
    SettingsWriteKey("changelog_seen", kVersionSeen);
    // A first start has seen no version: the Changelog waits on the Setup sign for it.
    if (last[0] != 0 && ChangelogPageAvailable() != 0) {
      LogMessage(kLogInfo, "profiles: version %s is new here (last %s): its Changelog first", kVersionSeen, last);
      gStartSigns.changelogReturnsTo.store(0);
      Write(pages.profilesMode, 8);
      OpenChangelogPage();
      return;
    }
  }
  OpenNextStartSign(0);
}
