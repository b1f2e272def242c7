// The bridge to the VR companion. Other parts only ask whether a head pose steers this frame.
#pragma once

#include <stdint.h>

extern uint32_t gVrHeadPoseInUse;
