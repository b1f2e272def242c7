// The bridge to the VR companion. Without the companion no head pose steers a frame, and there is
// no look view.
#include "vr_bridge.h"

uint32_t gVrHeadPoseInUse;

int VrLookViewActive() { return 0; }

VrLookHud VrLookHudScales() { return {1.0f, 1.0f}; }

float VrHeadsetWidescreenFactor() { return -1.0f; }
