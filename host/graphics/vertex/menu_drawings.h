// The game's own menu drawings, recognised by their screen position, colour and texture size while
// the vertices are in clip form, for the host's pages and the mouse: the frames in which its markers,
// panels and hidden prompt pictures were last drawn, the rows of its menus, the prompt variant that
// picks one of the frame's two overlay ranges, and the clickable lines. Only the game's 2D drawings
// outside a race are looked at. The frames are whole words that a reader may see a frame late.
#pragma once

#include <stdint.h>

#include <atomic>

#include "graphics/draw_record.h"
#include "screen_vertex.h"
#include "widescreen_rules.h"

struct VertexWorkerContext;

struct MenuDrawingFrames {
  std::atomic<uint32_t> menuMarkerFrame;        // a 122 x 17 picture
  std::atomic<uint32_t> secondMenuMarkerFrame;  // a 123 x 17 picture
  std::atomic<uint32_t> widePanelFrame;
  std::atomic<uint32_t> narrowPanelFrame;
  std::atomic<uint32_t> hiddenPromptFrame;  // one of the game's prompt pictures the host hides
  std::atomic<uint32_t> menuDrawSeen;       // a menu row was drawn in the frame; the frame end clears it
};
extern MenuDrawingFrames gMenuDrawingFrames;

// A rectangle in the game's 640 x 480 page space.
struct PageBox {
  float left, top, right, bottom;
};
PageBox PageBoxOf(const DrawState& state, const ScreenBox& box);

enum MenuDrawingResult : uint32_t { kMenuDrawingKept, kMenuDrawingMoved, kMenuDrawingDropped };

// The menu tests for one draw of clip-form vertices with their screen box: kMenuDrawingMoved when the
// draw's menu scale moved its vertices, kMenuDrawingDropped for a hidden prompt picture.
MenuDrawingResult RecogniseMenuDrawings(VertexWorkerContext* context, DrawRecord* record, const ScreenBox& box);
