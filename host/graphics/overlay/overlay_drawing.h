// The overlay drawing primitives. The frame recording needs only the widescreen factor of a target.
#pragma once

struct HostResource;

// The drawing aspect used for widescreen placement on that target, or 0.
float WidescreenFactor(const HostResource* target);
