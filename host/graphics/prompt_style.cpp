#include "draw_state.h"
#include "graphics_settings.h"
#include "host_pictures.h"
#include "input/controllers.h"

int32_t PromptStyleInForce() {
  int32_t setting = gGraphicsSettings.buttonPrompts;
  if (setting == kButtonPromptsKeyboard) return kPromptStyleKeyboard;
  if (setting == kButtonPromptsOriginal) return kPromptStyleGame;
  if (setting == kButtonPromptsXbox) return kPromptStyleXbox;
  uint32_t pad = GetPadKind(kPortLastActive);
  bool keyboard = PromptLayoutLoaded(kPromptLayoutKeyboard) && pad == kPadKeyboardMouse;
  if (setting == kButtonPromptsPlayStation) return keyboard ? kPromptStyleKeyboard : kPromptStylePlayStation;
  if (setting == kButtonPromptsNintendo) {
    if (keyboard) return kPromptStyleKeyboard;
    return PromptLayoutLoaded(kPromptLayoutNintendo) ? kPromptStyleNintendo : kPromptStyleXbox;
  }
  if (pad == kPadDualSense) return kPromptStylePlayStation;
  return keyboard ? kPromptStyleKeyboard : kPromptStyleXbox;
}
