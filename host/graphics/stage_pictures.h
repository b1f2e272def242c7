// Host pictures that stand in for a texture stage's picture: prompt buttons in the style in force,
// title pictures, sharper pictures and HD textures.
#pragma once

#include "draw_state.h"

struct HostResource;

void SubstituteStagePictures(TextureStage* stage, const HostResource* texture);
