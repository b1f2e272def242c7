// The bridge to the VR companion. Without the companion no head pose steers a frame.
#include "vr_bridge.h"

uint32_t gVrHeadPoseInUse;
