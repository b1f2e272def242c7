// A transformed vertex: 28 floats. Position (clip x, y, z, w, or screen x, y, z and 1/w), diffuse,
// specular with the fog factor in its fourth float, and four texture coordinate sets.
#pragma once

struct ScreenVertex {
  float values[28];
};
static_assert(sizeof(ScreenVertex) == 112);
