// The Direct3D 9 renderer's device. Other parts only ask whether it runs.
#pragma once

#include <stdint.h>

// Set once at start-up when the graphics-card renderer is up; 0 means the software renderer.
extern uint32_t gGpuRendererActive;
