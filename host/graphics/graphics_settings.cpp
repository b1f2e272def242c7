/*
 * Start values: fog on, draw distance 1.5, wide HUD, automatic prompts.
 */
#include "graphics_settings.h"

GraphicsSettings gGraphicsSettings = {1, 1.5f, 1, kButtonPromptsAuto, 0};
