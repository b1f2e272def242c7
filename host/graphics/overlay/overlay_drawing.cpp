// The overlay drawing primitives. Until the graphics-card renderer or --test-wide places them,
// nothing is drawn for a wide picture.
#include "overlay_drawing.h"

float WidescreenFactor(const HostResource* target) { return 0.0f; }
