// The gamepads, read at each timer tick through XInput (xinput1_4.dll, else xinput9_1_0.dll, loaded
// at the first tick): pads 0 to 3 merged, new presses and held directions fired as navigation codes.
#pragma once

void PollSetupPads();
