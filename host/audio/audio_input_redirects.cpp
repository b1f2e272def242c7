/*
 * Sets the game's logo-skippable byte unless the settings keep the original logos, takes the press
 * time base and options, then writes a jump at each table row's guest address and logs the count.
 */
#include "audio_input_redirects.h"

#include "game/game_addresses.h"
#include "input/pad_pipeline.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"

void InstallAudioInputRedirects() {
  if (gHostSettings.logos != kLogosOriginal) *(volatile uint8_t*)(uintptr_t)GAME_LOGOS_SKIPPABLE = 1;
  TakePressTimeBase(HostClockNow());
  TakePressOptions();
  uint32_t written = 0;
  for (uint32_t i = 0; i < kAudioInputRedirectCount; i++) {
    const RedirectRow& row = kAudioInputRedirects[i];
    WriteJump(row.guestAddress, (uint32_t)(uintptr_t)row.replacement);
    written++;
  }
  LogMessage(kLogInfo, "audio/input: %u entry points replaced", written);
}
