/*
 * Chooses the button prompt style from the player's setting, then from the pad last active and the
 * prompt layouts that are loaded.
 */
#include "draw_state.h"
#include "graphics/overlay/host_pictures.h"
#include "input/controllers.h"
#include "runtime/host_options.h"
#include "runtime/settings.h"

int32_t PromptStyleInForce() {
  int32_t setting = gHostSettings.buttonPrompts;
  if (setting == kPromptsKeyboard) return kPromptStyleKeyboard;
  if (setting == kPromptsOriginal) return kPromptStyleGame;
  if (setting == kPromptsXbox) return kPromptStyleXbox;
  uint32_t pad = GetPadKind(kPortLastActive);
  // The keyboard style needs its layout loaded here, unlike under the explicit keyboard setting
  // above, which returns without that check.
  bool keyboard = PromptLayoutLoaded(kPromptLayoutKeyboard) && pad == kPadKeyboardMouse;
  if (setting == kPromptsPlayStation) return keyboard ? kPromptStyleKeyboard : kPromptStylePlayStation;
  if (setting == kPromptsNintendo) {
    if (keyboard) return kPromptStyleKeyboard;
    return PromptLayoutLoaded(kPromptLayoutNintendo) ? kPromptStyleNintendo : kPromptStyleXbox;
  }
  // Other settings follow the pad.
  if (pad == kPadDualSense) return kPromptStylePlayStation;
  return keyboard ? kPromptStyleKeyboard : kPromptStyleXbox;
}
