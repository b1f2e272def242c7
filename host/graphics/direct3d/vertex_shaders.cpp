/*
 * Turns vertex shader handles and vertex formats into the input layouts that draws read.
 * CreateVertexShader parses a declaration into a record of gShaders, copies its program and gives
 * out a handle that encodes the record's index. SetVertexShader puts a handle or a format in
 * gDevice, and RecordDraw later passes that value to GetVertexLayout. Bit 0 decides there: odd
 * values index gShaders, even ones are laid out in gFormatScratch. Shader constants bypass the
 * records and go straight into gDevice.
 */
#include "vertex_shaders.h"

#include "direct3d_entry_points.h"
#include "graphics/device_state.h"
#include "graphics/host_address.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

struct VertexShaderTable {
  VertexShaderRecord records[kVertexShaderLimit];
  uint32_t count;
};
static VertexShaderTable gShaders;

// Holds one format's layout at a time. The next different format overwrites it in place, so a
// caller that needs the layout for longer must copy it, as RecordDraw does.
struct VertexFormatScratch {
  VertexShaderRecord layout;
  uint32_t format;
  uint32_t vertexSize;
  uint32_t built;  // the format above is the one laid out
  uint32_t builds;
};
static VertexFormatScratch gFormatScratch;

struct AttributeSizeRow {
  uint8_t type;
  uint8_t size;
};
constexpr AttributeSizeRow kAttributeSizes[] = {
    {0x11, 2}, {0x15, 2}, {0x24, 2}, {0x12, 4}, {0x16, 4}, {0x21, 4},  {0x25, 4},  {0x40, 4}, {0x44, 4},  {0x14, 1},
    {0x22, 8}, {0x41, 8}, {0x45, 8}, {0x31, 6}, {0x35, 6}, {0x32, 12}, {0x72, 12}, {0x34, 3}, {0x42, 16},
};

uint32_t VertexAttributeSize(uint32_t type) {
  for (const AttributeSizeRow& row : kAttributeSizes) {
    if (row.type == type) return row.size;
  }
  return 0;
}

uint32_t VertexShaderCount() { return gShaders.count; }
uint32_t VertexFormatLayoutBuilds() { return gFormatScratch.builds; }

void ResetVertexShaders() {
  for (uint32_t i = 0; i < gShaders.count; i++) {
    const VertexShaderRecord& record = gShaders.records[i];
    // The size must match the allocation in CreateVertexShader, which is why slotCount keeps the
    // clamped count.
    if (record.program != 0) PageFree(AtAddress<void>(record.program), record.slotCount * 16 + 16);
  }
  gShaders = {};
  gFormatScratch = {};
}

enum : uint32_t {
  kTokenStream = 1,
  kTokenStreamData = 2,
  kTokenSkip = 1u << 28,
  kTokenSkipBytes = 1u << 27,
  kDeclarationEnd = 0xFFFFFFFF,
};

// Appends one input at the running offset and moves the offset past it. Once the inputs are full,
// further ones are dropped and the offset stays. An unlisted type is still recorded, with size 0.
static void AddInput(VertexShaderRecord* record, uint32_t stream, uint32_t reg, uint32_t type, uint32_t* offset) {
  if (record->inputCount >= kVertexInputLimit) return;
  uint32_t size = VertexAttributeSize(type);
  record->inputs[record->inputCount++] = {
      (uint8_t)stream, (uint8_t)reg, (uint8_t)type, (uint8_t)size, (uint16_t)*offset};
  *offset += size;
}

static void ReadDeclaration(VertexShaderRecord* record, const uint32_t* declaration) {
  if (declaration == nullptr) return;
  uint32_t stream = 0, offset = 0;
  // The limit ends the walk when no end token turns up.
  for (uint32_t i = 0; i < kDeclarationTokenLimit; i++) {
    uint32_t token = declaration[i];
    if (token == kDeclarationEnd) break;
    uint32_t kind = token >> 29;
    if (kind == kTokenStream) {
      stream = token & 0xF;
      // Offsets count within one stream, so selecting a stream starts again at 0.
      offset = 0;
    } else if (kind == kTokenStreamData && (token & kTokenSkip) != 0) {
      // A skip counts bytes when bit 27 is set, otherwise 4-byte words: 0x50020000 skips 2 words,
      // since shifting by 14 and masking with 0x3C gives 8.
      offset += (token & kTokenSkipBytes) != 0 ? (token >> 16) & 0xFF : (token >> 14) & 0x3C;
    } else if (kind == kTokenStreamData) {
      AddInput(record, stream, token & 0x1F, (token >> 16) & 0xFF, &offset);
    }
  }
}

uint32_t KW_STDCALL CreateVertexShader(const uint32_t* declaration, const uint32_t* program, uint32_t* handle,
                                       uint32_t usage) {
  // A full table still returns 0; only the handle differs. 4113 >> 4 is 257, beyond any record, so
  // GetVertexLayout returns null and RecordDraw skips the draw.
  if (gShaders.count >= kVertexShaderLimit) {
    LogMessage(kLogWarning, "d3d: too many vertex shaders");
    if (handle != nullptr) *handle = kTooManyShadersHandle;
    return 0;
  }
  // Shader 3 gets handle 49: odd, so it cannot pass for a format, and 49 >> 4 gives 3 back.
  uint32_t n = gShaders.count++;
  VertexShaderRecord* record = &gShaders.records[n];
  *record = {};
  ReadDeclaration(record, declaration);
  record->hasProgram = program != nullptr;
  if (handle != nullptr) *handle = 16 * n + 1;
  LogMessage(kLogInfo,
             "d3d: CreateVertexShader #%u: %u inputs%s",
             n,
             record->inputCount,
             program != nullptr ? ", vertex shader program" : " (fixed-function)");
  if (program != nullptr) {
    // The first word holds the slot count in its upper half and is not copied: 0x000A0000 means 10
    // slots, 160 bytes copied into a 176-byte allocation.
    uint32_t slots = program[0] >> 16;
    if (slots > kVertexProgramSlotLimit) slots = kVertexProgramSlotLimit;
    void* copy = PageAlloc(slots * 16 + 16);
    if (copy == nullptr) FatalError("out of memory for a vertex shader's program");
    MemCopy(copy, program + 1, slots * 16);
    record->program = AddressOf(copy);
    record->slotCount = slots;
  }
  return 0;
}

// Register 1's blend weights, by the position code of the format (6 to 14).
static uint32_t BlendWeightType(uint32_t position) {
  switch (position) {
    case 6: return 0x12;
    case 8: return 0x22;
    case 10: return 0x32;
    default: return 0x42;
  }
}

// Inputs are packed in the order added here, all in stream 0. Format 0x142 gives a position at 0,
// register 3 at 12 and one coordinate set at 16, so a vertex takes 24 bytes.
static void BuildFormatLayout(VertexShaderRecord* record, uint32_t format, uint32_t* vertexSize) {
  *record = {};
  uint32_t offset = 0;
  uint32_t position = format & 0xE;
  if (position == 4) {
    AddInput(record, 0, 0, 0x42, &offset);
    record->pretransformed = 1;
  } else if (position == 2) {
    AddInput(record, 0, 0, 0x32, &offset);
  } else if (position >= 6) {
    AddInput(record, 0, 0, 0x32, &offset);
    AddInput(record, 0, 1, BlendWeightType(position), &offset);
  }
  if ((format & 0x10) != 0) AddInput(record, 0, 2, 0x32, &offset);
  if ((format & 0x40) != 0) AddInput(record, 0, 3, 0x40, &offset);
  if ((format & 0x80) != 0) AddInput(record, 0, 4, 0x40, &offset);
  static constexpr uint8_t kCoordinateTypes[4] = {0x22, 0x32, 0x42, 0x12};
  uint32_t sets = (format >> 8) & 0xF;
  if (sets > 4) sets = 4;
  // Each set has a 2-bit code from bit 16 up; code 0 means 8 bytes, code 1 means 12.
  for (uint32_t i = 0; i < sets; i++)
    AddInput(record, 0, 9 + i, kCoordinateTypes[(format >> (16 + 2 * i)) & 3], &offset);
  *vertexSize = offset;
}

const VertexShaderRecord* GetVertexLayout(uint32_t handleOrFormat, uint32_t* vertexSize) {
  if ((handleOrFormat & 1) != 0) {
    if (vertexSize != nullptr) *vertexSize = 0;
    // A handle past the records (the one the game got once they ran out) names no shader.
    uint32_t index = handleOrFormat >> 4;
    if (index >= gShaders.count) return nullptr;
    return &gShaders.records[index];
  }
  VertexFormatScratch& scratch = gFormatScratch;
  // Format 0 equals the zeroed field, so built is what tells it from an empty scratch.
  if (scratch.built == 0 || scratch.format != handleOrFormat) {
    BuildFormatLayout(&scratch.layout, handleOrFormat, &scratch.vertexSize);
    scratch.format = handleOrFormat;
    scratch.built = 1;
    scratch.builds++;
  }
  if (vertexSize != nullptr) *vertexSize = scratch.vertexSize;
  return &scratch.layout;
}

// The handle is not checked here; an unknown one shows up only when a draw asks for its layout.
uint32_t KW_STDCALL SetVertexShader(uint32_t handle) {
  gDevice.vertexShader = handle;
  return 0;
}

uint32_t KW_STDCALL SelectVertexShader(uint32_t handle, uint32_t address) {
  gDevice.vertexShader = handle;
  return 0;
}

uint32_t KW_STDCALL SetVertexShaderConstant(int32_t first, const void* data, uint32_t count) {
  // Registers may be numbered from -kVertexConstantBias. A start below that drops the whole call,
  // while a range running past the top is only cut short.
  if (first < -(int32_t)kVertexConstantBias || data == nullptr) return 0;
  // The 64-bit sum keeps a huge count from wrapping round before the clamp.
  int64_t end = (int64_t)first + count;
  if (end > (int64_t)(kVertexConstantCount - kVertexConstantBias)) end = kVertexConstantCount - kVertexConstantBias;
  // Catches a count of 0 and a start beyond the last register, which would make the unsigned
  // difference below wrap.
  if (end <= first) return 0;
  uint32_t registers = (uint32_t)(end - first);
  MemCopy(gDevice.vertexConstants[first + kVertexConstantBias], data, registers * 16);
  return 0;
}
