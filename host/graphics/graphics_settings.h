// The settings and options that the frame recording and the draw-state snapshot read, with the
// settings file's start values. Start-up copies them in from the settings and the command line.
#pragma once

#include <stdint.h>

enum : int32_t {
  kButtonPromptsAuto = 0,
  kButtonPromptsXbox = 1,
  kButtonPromptsPlayStation = 2,
  kButtonPromptsOriginal = 3,
  kButtonPromptsKeyboard = 4,
  kButtonPromptsNintendo = 5,
};

struct GraphicsSettings {
  int32_t fog;            // fog: 0 turns the game's fog off
  float drawDistance;     // draw_distance: 1 .. 3
  int32_t hudWide;        // hud: 1 wide, 0 centred
  int32_t buttonPrompts;  // button_prompts
  uint32_t testHd;        // --test-hd: HD textures with the software renderer too
};

extern GraphicsSettings gGraphicsSettings;
