// Draws a reference scene with the system's Direct3D 9 (under Wine: its fixed-function pipeline on
// the display's OpenGL) into an A8R8G8B8 render target and reads the target back. A hidden window
// of its own carries the device; nothing is presented.
#pragma once

#include <string>

#include "reference_scene.h"

// 1 with the picture; 0 with the step that failed and its HRESULT in error.
int DrawReferenceScene(const ReferenceScene& scene, ReferencePicture* picture, std::string* error);
