// The Direct3D 9 device. Until it exists the software renderer draws.
#include "gpu_device.h"

uint32_t gGpuRendererActive;
