// The frame of each draw's vertex processing: the output buffer, the stages that fill it, the time
// and the claim. Draws are transformed and lit by the fixed-function stage or run through their vertex
// program, then placed by the widescreen rules, assembled and clipped.
#include "fixed_function.h"
#include "primitive_assembly.h"
#include "runtime/platform.h"
#include "vertex_jobs.h"
#include "vertex_program_interpreter.h"
#include "widescreen_rules.h"

// Grows the buffer to the draw's copied range and 1024 more; false when that cannot be had.
static bool FitOutputBuffer(VertexWorkerContext* context, uint32_t vertices) {
  if (vertices <= context->outputCapacity) return true;
  if (context->output != nullptr) PageFree(context->output, context->outputCapacity * (uint32_t)sizeof(ScreenVertex));
  context->output = nullptr;
  context->outputCapacity = 0;
  uint64_t capacity = (uint64_t)vertices + kVertexOutputSlack;
  uint64_t bytes = capacity * sizeof(ScreenVertex);
  if (bytes > 0xFFFFFFFFu) return false;
  auto* output = (ScreenVertex*)PageAlloc((uint32_t)bytes);
  if (output == nullptr) return false;
  context->output = output;
  context->outputCapacity = (uint32_t)capacity;
  return true;
}

static void ClearOutputs(DrawRecord* record) {
  record->triangleCount = 0;
  record->indexCount = 0;
  record->placedCount = 0;
}

void ProcessDrawVertices(VertexWorkerContext* context, DrawRecord* record) {
  uint64_t started = HostClockNow();
  context->record = record;
  ClearOutputs(record);
  // A buffer that cannot be had leaves the draw without triangles, and its time is not counted;
  // the next draw tries again.
  if (FitOutputBuffer(context, record->vertexCount)) {
    if (record->layout.hasProgram != 0 && record->layout.decodedProgram != 0 && record->programInstructions != 0) {
      RunVertexProgram(context, record);
    } else {
      TransformFixedFunctionVertices(context, record);
    }
    // A draw the screen rules drop is done without triangles, and its time is not counted.
    if (ApplyScreenRules(context, record) != 0) {
      record->claim.store(kDrawDone, std::memory_order_release);
      return;
    }
    AssemblePrimitive(record, context->output);
    AddVertexProcessingTime(HostClockNow() - started);
  }
  record->claim.store(kDrawDone, std::memory_order_release);
}
