// Small fixtures for the recording and snapshot tests: resources and draw records in page memory
// (their addresses go into 32-bit fields), and a block that stands for the game's memory.
#pragma once

#include <stdint.h>

#include <vector>

#include "graphics/draw_record.h"
#include "graphics/frame_recording.h"
#include "graphics/host_resource.h"

// A zeroed resource with the tag, its storage and a level-0 pitch of width x 4.
HostResource* MakeTestResource(uint32_t kind, uint32_t width, uint32_t height, uint32_t format);
void FreeTestResource(HostResource* resource);

// Adds a draw record with the given claim to the frame's list.
DrawRecord* AddTestDraw(RecordedFrame* frame, uint32_t claim);
// True, once, for a record that AddTestDraw made: the caller frees it.
bool ForgetTestDraw(DrawRecord* record);

// The game's memory from guest 0x178000 to 0x2FC000, zeroed; the view points at it while it lives.
class FakeGuestMemory {
 public:
  FakeGuestMemory();
  ~FakeGuestMemory();
  uint32_t& Word(uint32_t guestAddress);
  uint32_t& RenderState(uint32_t n);
  uint32_t& StageState(uint32_t stage, uint32_t state);

 private:
  uint8_t* block_;
};

// Walks a command list: the kinds, in order.
std::vector<uint32_t> CommandKinds(const RecordedFrame* frame);
