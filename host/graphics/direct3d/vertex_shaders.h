// The game's vertex shaders: the input layout each declaration describes, the copy of its program,
// and the layouts the draws read, made from a shader handle or from a vertex format.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
  kVertexShaderLimit = 256,
  kVertexInputLimit = 16,
  kVertexProgramSlotLimit = 136,
  kDeclarationTokenLimit = 64,
  kTooManyShadersHandle = 4113,  // what the game gets once every record is taken
};

struct VertexInput {
  uint8_t stream;
  uint8_t vertexRegister;  // 0 to 31
  uint8_t type;            // the Xbox vertex data type
  uint8_t size;            // bytes
  uint16_t offset;         // within the stream's vertex
};
static_assert(sizeof(VertexInput) == 6);

struct VertexShaderRecord {
  uint32_t inputCount;
  VertexInput inputs[kVertexInputLimit];
  uint32_t hasProgram;
  uint32_t pretransformed;  // positions already on screen (a layout of a vertex format)
  uint32_t program;         // the copy of the program's 16-byte slots
  uint32_t slotCount;
  uint32_t decodedProgram;  // the vertex processing's own form of the program
};
static_assert(sizeof(VertexShaderRecord) == 120);
static_assert(offsetof(VertexShaderRecord, inputs) == 4);
static_assert(offsetof(VertexShaderRecord, hasProgram) == 100);
static_assert(offsetof(VertexShaderRecord, pretransformed) == 104);
static_assert(offsetof(VertexShaderRecord, program) == 108);
static_assert(offsetof(VertexShaderRecord, slotCount) == 112);
static_assert(offsetof(VertexShaderRecord, decodedProgram) == 116);

// Bytes of one attribute of an Xbox vertex data type; 0 for a type the host does not know.
uint32_t VertexAttributeSize(uint32_t type);

// The layout of a shader handle (bit 0 set; null for a shader never made) or of a vertex format
// (one scratch record, rebuilt only when the format changes). vertexSize gets the bytes a vertex of
// a format takes, 0 for a handle.
const VertexShaderRecord* GetVertexLayout(uint32_t handleOrFormat, uint32_t* vertexSize);

// The shaders made so far. For the tests.
uint32_t VertexShaderCount();
// How many times the vertex-format layout was built. For the tests.
uint32_t VertexFormatLayoutBuilds();
// Forgets every shader (their programs freed) and the vertex-format layout. For the tests.
void ResetVertexShaders();
