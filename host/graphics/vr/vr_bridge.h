// The bridge to the VR companion. Other parts only ask whether a head pose steers this frame, and,
// for the look view, where the HUD goes in the headset and the headset's own aspect. Until the
// companion's look mode is built they are told there is no look view.
#pragma once

#include <stdint.h>

extern uint32_t gVrHeadPoseInUse;

// The scales of the look view's HUD space; 1.0 while none is set.
struct VrLookHud {
  float scaleX, scaleY;
};

// 1 while the look view is active (vr = look, the companion ready, a pose for this frame).
int VrLookViewActive();
VrLookHud VrLookHudScales();
// The headset's drawing aspect for widescreen placement this frame; -1 until it is known.
float VrHeadsetWidescreenFactor();
