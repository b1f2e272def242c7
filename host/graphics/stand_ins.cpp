// What the frame recording and the draw-state snapshot ask of parts of the host that are not
// written yet, in the simplest form that keeps their meaning. Each moves to its own file when its
// part is written.
#include "frame_pacing.h"
#include "gpu_device.h"
#include "host_address.h"
#include "host_resource.h"
#include "input/controllers.h"
#include "overlay_drawing.h"
#include "texture_preparation.h"
#include "vr_bridge.h"

// Frame pacing: raised by the game's frame end.
std::atomic<uint32_t> gFrameNumber;

// The Direct3D 9 device: until it exists, the software renderer draws.
uint32_t gGpuRendererActive;

// The VR bridge: no head pose without the companion.
uint32_t gVrHeadPoseInUse;

// The overlay primitives: no widescreen placement without the graphics-card renderer or --test-wide.
float WidescreenFactor(const HostResource* target) { return 0.0f; }

// Texture preparation: the picture decoded so far, keyed by the content version.
uint32_t* PrepareTexture(HostResource* texture, HostResource* palette, uint32_t* key) {
  *key = texture->contentVersion.load(std::memory_order_relaxed);
  return AtAddress<uint32_t>(texture->decodedPicture);
}

// The controllers core: only the last active pad, which nothing sets yet.
uint32_t gLastActivePadKind;
uint32_t GetPadKind(int32_t port) { return port == kPortLastActive ? gLastActivePadKind : kPadNone; }
