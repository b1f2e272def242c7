// The interpreter of the game's vertex programs: 16 vertices (lanes) at a time, every register held
// component-major in the worker's context (16 x, then 16 y, z, w), so that each operation is a run
// of 4-wide float operations. The Xbox's own quirks are kept: an ILU result paired with a MAC write
// lands in r1, ARL rounds with 0.001, relative constants clamp to the table, and the position
// writes of the game's screen-space step are dropped so that o0 stays in clip space.
#pragma once

#include <stdint.h>

#include "vertex_jobs.h"
#include "vertex_program.h"

struct VertexFetchSource;

enum : uint32_t {
  kProgramConstants = 192,
  kProgramTemporaries = 12,
  kProgramOutputs = 13,
  kOutputPosition = 0,
  kOutputDiffuse = 3,
  kOutputSpecular = 4,
  kOutputFog = 5,
  kOutputTexture0 = 9,
};

// One register of the program path: 4 components of 16 lanes.
typedef float LaneRegister[4][kVertexLanes];

// The source (0 A, 1 B, 2 C) after relative addressing, swizzle and negation: the register itself
// when it is a plain one with the identity swizzle and no negation, otherwise scratch.
const LaneRegister* ReadVertexProgramSource(const DecodedVertexOp* op, uint32_t source,
                                            const VertexWorkerContext* context, const float (*constants)[4],
                                            LaneRegister* scratch);

// Copies the components the mask selects (8 x, 4 y, 2 z, 1 w), all 16 lanes each.
void WriteLanesByMask(const LaneRegister* value, LaneRegister* target, uint32_t mask);

// The input registers some instruction reads (kind 2), bit n for register n.
uint32_t VertexProgramInputSet(const DecodedVertexOp* ops, uint32_t count);

// One batch: the inputs of vertices first to first + lanes - 1 (lanes 1 to 16) fetched into the
// program inputs, the registers cleared and every instruction run for all 16 lanes.
void RunVertexProgramBatch(VertexWorkerContext* context, const DecodedVertexOp* ops, uint32_t count,
                           const float (*constants)[4], const VertexFetchSource* source, uint32_t inputSet,
                           uint32_t first, uint32_t lanes);

// The record's every vertex through its program into the context's output buffer, in clip form.
void RunVertexProgram(VertexWorkerContext* context, const DrawRecord* record);
