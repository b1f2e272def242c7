// The screen-space rules of vertex processing: once a draw's vertices are in clip form, where it goes
// in a picture wider than the game's 4:3 one. A flat draw over the whole target is a backdrop whose
// edges are snapped to the target's; the 3D scene widens with the picture; a 2D piece of the HUD or
// the menus keeps its 4:3 proportions at the edge it belongs to (its layout class, which the
// renderers apply); a flat 3D piece of the race is squeezed here. The intro's HUD pieces at the sides
// are dropped. Any thread that processes a draw runs them; the counters are interlocked.
#pragma once

#include <stdint.h>

#include <atomic>

#include "graphics/draw_record.h"
#include "screen_vertex.h"

struct VertexWorkerContext;

// Layout slot values: where a wide picture keeps a 4:3 piece.
enum : uint32_t { kLayoutCentred = 2, kLayoutLeft = 3, kLayoutRight = 4 };

// How a draw of a widened frame takes part in the widening.
enum WideTreatment : uint8_t {
  kWideKeepProjection,  // widens with the picture, as the 3D scene does
  kWideBackdrop,        // stretched over the wide target, its edges snapped to the target's
  kWideSqueezed,        // squeezed here to its 4:3 proportions around its own centre
  kWideHudPiece,        // its layout class: the renderers keep it 4:3 at its edge or the middle
  kWideOwnViewport,     // centred; with the race's wide HUD, its viewport's range gives the class
};

enum : uint8_t { kWideAny = 2 };  // a condition of the table that either value meets

// One case of the decision, in the order it is looked up; the first row that matches holds.
struct WideRuleRow {
  uint8_t narrowViewport;   // the viewport is narrower than 0.95 x the target
  uint8_t flat;             // every vertex at the same depth
  uint8_t fullTarget;       // a flat draw spanning the target
  uint8_t widescreen;       // the recorder's widescreen flag: drawn through a 3D projection
  uint8_t racingOrHudDrop;  // the recorder's racing or HUD-drop flag
  WideTreatment treatment;
  const char* reason;
};
extern const WideRuleRow kWideRules[];
extern const uint32_t kWideRuleCount;
const WideRuleRow& WideRuleFor(uint32_t narrowViewport, uint32_t flat, uint32_t fullTarget, uint32_t widescreen,
                               uint32_t racingOrHudDrop);

// Screen position of a clip-form vertex with w > 0 in the draw's viewport.
void ScreenPosition(const DrawState& state, const float* clip, float* sx, float* sy);

// The box of the vertices with w > 0; left and top start at 1e30, right and bottom at -1e30.
struct ScreenBox {
  float left, top, right, bottom;
  uint32_t behind;  // vertices with w <= 0
};
ScreenBox ScreenBoxOfVertices(const DrawState& state, const ScreenVertex* vertices, uint32_t count);

// Two or more vertices whose w all lie within 0.0001 x the first one's, which is above 0.
int IsFlatDraw(const ScreenVertex* vertices, uint32_t count);
// A flat draw in a viewport of the target's width whose box spans more than 0.9 of the target.
int IsFullTargetDraw(const DrawState& state, const ScreenBox& box);

// The smallest and largest screen x of the first count vertices of the context's output, over those
// with w > 0 (1e30 and -1e30 when none counts).
void ScreenXRangeOfVertices(uint32_t count, const VertexWorkerContext* context, float* outMin, float* outMax);
// Snaps the box's edges that lie within 1 % of the target's pixel edges onto them; changes nothing
// when a vertex lies behind the eye.
void RemapVerticesScreenRange(VertexWorkerContext* context, uint32_t count);

// 3 when [left, right] ends by 0.34 x width, else 4 when it starts from 0.66 x width, else 2.
uint32_t LayoutClassOfRange(float left, float right, float width);
// The class of a draw: 2 unless the hud setting is wide with no VR pose; a narrow viewport by its own
// range, otherwise by the vertices' range [left, right].
uint32_t LayoutClassOfDraw(const DrawRecord* record, float left, float right);

// Each clip x becomes ((x/w - c) x s + c) x w, c the mean x/w and s = (4/3) / factor.
void SqueezeHorizontally(ScreenVertex* vertices, uint32_t count, float factor);

// The five steps of the HUD-drop test, with the class the draw was given and its vertices' range.
int DropsHudDraw(const DrawRecord* record, float factor, uint32_t layoutClass, float left, float right);

// All of the screen rules and the menu drawings for one draw; 1 when the draw is dropped (it then
// gets no triangles), else 0.
int ApplyScreenRules(VertexWorkerContext* context, DrawRecord* record);

// For the frame end's statistics; cleared by the line's report.
struct WideStatistics {
  std::atomic<uint32_t> classes[3];  // layout classes 2, 3 and 4 given
  std::atomic<uint32_t> stretched;   // widened draws that kept their projection or became backdrops
  std::atomic<uint32_t> squeezed;    // flat 3D pieces squeezed to 4:3
  std::atomic<uint32_t> dropped;     // HUD-drop draws hidden
  std::atomic<uint32_t> on;          // a widened draw was processed: the report includes the line
};
extern WideStatistics gWideStatistics;

// Logs the statistics' "wide:" line when the counters are on, then clears them.
void ReportWideStatistics();
