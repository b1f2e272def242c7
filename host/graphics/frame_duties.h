// The graphics duties of the frame end that the game's frame end calls in its order.
#pragma once

#include <stdint.h>

struct HostResource;

// Ends the frame being recorded with its present command (the picture of the game's back buffer)
// and hands it to the render thread; allowDrop is the frame end's argument that lets the hand-over
// drop the frame when the renderer is still busy.
void PresentAndHandOver(HostResource* backBuffer, uint32_t frameNumber, uint32_t allowDrop);
