// A program built like Kerbwick.exe that draws a host page each frame through the page pieces and
// the software renderer, so the tests can point and click at it with real X input:
//   page_probe TAG [host options]   the window's title is "The Quimbles Kerbwick (TAG)"
// Its pictures come from prompts/ in the program folder. Each frame a clear stands for the game's
// drawing, then the frame end's own steps that need no game (EndFrameAtPresent itself reads the
// game's state word): the test stall, the discard check, the overlay reset; the page frame (Welcome
// title), a column of five click rows (key_a pictures, rows 0 to 4) and the prompt bar with A and B
// stand for a page block; then the click regions published, the present and the hand-over. A thread
// of its own reads port 0 through XpadGetState every 10 ms, as the game does (which looks at the
// pointer first); it logs "probe: row N" when the row changes, for each left click
// "probe: click item I inside U row N", and "probe: pad A N B N after T ms" when the game's analog
// A or B changes. The controllers core finds the menu item under the pointer as the start-up links
// it, through MenuItemAtPoint.
// Requests arrive as request.txt, as the window probe's do: "N WORD [ARGUMENT]", answered by
// "probe: done N". Words: state (client size, fullscreen), fullscreen 1|0.
#include "game/game_addresses.h"
#include "graphics/device_state.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/frame_duties.h"
#include "graphics/frame_recording.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_picture_loader.h"
#include "graphics/overlay/overlay_drawing.h"
#include "input/controller_system.h"
#include "input/controllers.h"
#include "input/pad_pipeline.h"
#include "menus/drawing/page_drawing.h"
#include "menus/mouse/click_regions.h"
#include "menus/mouse/menu_hit_regions.h"
#include "probe_number.h"
#include "probe_request.h"
#include "probe_start.h"
#include "runtime/host_options.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/process_frame.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window.h"
#include "runtime/window_input.h"

namespace {

enum : uint32_t {
  kPageWidth = 640,
  kPageHeight = 480,
  kFormatLinearA8R8G8B8 = 0x12,
  kRows = 5,
  kClearColour = 0xFF204060,
  kFrameTime = 160000,  // 16 ms
  kPadPoll = 100000,    // 10 ms
};

// The row variable the click rows write, as a page's row word.
uint32_t gRowWord;

HostResource* MakeBackBuffer() {
  auto* buffer = (HostResource*)PageAlloc(sizeof(HostResource));
  auto* pixels = (uint32_t*)PageAlloc(kPageWidth * kPageHeight * 4);
  if (buffer == nullptr || pixels == nullptr) return nullptr;
  buffer->tag = kResourceTag;
  buffer->kind = kResourceSurface;
  buffer->width = kPageWidth;
  buffer->height = kPageHeight;
  buffer->depth = 1;
  buffer->levels = 1;
  buffer->faces = 1;
  buffer->format = kFormatLinearA8R8G8B8;
  buffer->storageSize = kPageWidth * kPageHeight * 4;
  buffer->storage = (uint32_t)(uintptr_t)pixels;
  buffer->dataAddress = buffer->storage;
  buffer->pitches[0] = kPageWidth * 4;
  buffer->rows[0] = kPageHeight;
  return buffer;
}

void RecordClear(const HostResource* target) {
  auto* clear = (CmdClearPayload*)AppendRenderCommand(kCmdClear, sizeof(CmdClearPayload));
  MemFill(clear, 0, sizeof(*clear));
  clear->targetData = target->dataAddress;
  clear->targetPitch = target->pitches[0];
  clear->targetWidth = target->width;
  clear->targetHeight = target->height;
  clear->targetFormat = target->format;
  clear->area[2] = (int32_t)target->width;
  clear->area[3] = (int32_t)target->height;
  clear->flags = 0xF0;
  clear->colour = kClearColour;
  clear->target = (uint32_t)(uintptr_t)target;
}

// The rows' middles and their click rectangles: 200 wide, 30 high, 40 apart.
float RowMiddle(uint32_t row) { return 150.0f + 40.0f * (float)row; }

void DrawFrame(HostResource* target, uint32_t frame) {
  RecordClear(target);
  RunTestStall();
  if (DiscardFrameWhenHidden(0) != 0) return;
  ResetOverlayForFrame();
  DrawPageFrame(target, &gNamedPictures.pageTitles[kTitleWelcome], kTitleTagWelcome);
  for (uint32_t row = 0; row < kRows; row++) {
    float y = RowMiddle(row);
    DrawPictureRow(target, "key_a", 300, y);
    AddClickRegion(220, y - 15, 420, y + 15, &gRowWord, row);
  }
  static const uint32_t kButtons[] = {kPromptBarA, kPromptBarB};
  DrawPromptBar(target, kButtons, 320, 440, 2);
  PublishClickRegions();
  PresentAndHandOver(target, frame, 0);
}

int32_t MenuItemUnderPointer() {
  float x, y;
  uint32_t moves;
  MenuMousePosition(&x, &y, &moves);
  return MenuItemAtPoint(x, y, CurrentFrameNumber());
}

// The game's pad reads of port 0.
void PadThread(void*) {
  uint32_t handle = XInputOpen(GAME_DEVICE_TYPE_GAMEPAD, 0, 0, 0);
  uint32_t row = __atomic_load_n(&gRowWord, __ATOMIC_RELAXED);
  uint32_t clicks = 0;
  uint8_t a = 0, b = 0;
  uint64_t changed = HostClockNow();
  for (;;) {
    XINPUT_STATE state = {};
    XpadGetState(handle, &state);
    if (state.analog[kAnalogA] != a || state.analog[kAnalogB] != b) {
      a = state.analog[kAnalogA];
      b = state.analog[kAnalogB];
      uint64_t now = HostClockNow();
      LogMessage(kLogInfo, "probe: pad A %u B %u after %u ms", a, b, (uint32_t)((now - changed) / 10000));
      changed = now;
    }
    uint32_t now = __atomic_load_n(&gRowWord, __ATOMIC_RELAXED);
    if (now != row) {
      row = now;
      LogMessage(kLogInfo, "probe: row %u", row);
    }
    uint32_t seen = gWindowInput.leftClickCount.load(std::memory_order_relaxed);
    if (seen != clicks) {
      clicks = seen;
      float x, y;
      uint32_t moves;
      uint32_t inside = MenuMousePosition(&x, &y, &moves);
      int32_t item = MenuItemAtPoint(x, y, CurrentFrameNumber());
      LogMessage(kLogInfo, "probe: click item %d inside %u row %u", item, inside, row);
    }
    HostSleep(kPadPoll);
  }
}

void Handle(const char* word, const char* argument) {
  if (StrCompare(word, "state") == 0) {
    uint32_t width, height;
    GetClientSize(&width, &height);
    LogMessage(kLogInfo, "probe: client %ux%u fullscreen %u", width, height, IsFullscreen());
  } else if (StrCompare(word, "fullscreen") == 0) {
    RequestFullscreen(ParseNumber(argument));
  } else {
    LogMessage(kLogWarning, "probe: unknown request %s", word);
  }
}

void ServeRequest(const char* path) {
  ProbeRequest request;
  if (!TakeProbeRequest(path, &request)) return;
  if (request.count < 2) return;
  Handle(request.words[1], request.words[2]);
  LogMessage(kLogInfo, "probe: done %s", request.words[0]);
}

}  // namespace

int HostMain(int count, char** words) {
  const char* tag = nullptr;
  ParseHostOptions(count, words, &tag);
  char path[kHostPathBufferChars];
  OpenProbeLogAndSettings();
  LoadHostPictures(ProgramFolder());
  ApplyOptionsAfterSettings();
  HostResource* target = MakeBackBuffer();
  if (target == nullptr) return 21;
  gDevice.backBuffer = target;

  if (!StartProbeWindow(tag)) return 20;
  gRowWord = 9;  // no row yet
  InstallControllerSystem();
  gControllerLinks.menuItemAtPoint = MenuItemUnderPointer;
  if (!StartThread(PadThread, nullptr, 64 * 1024)) return 22;
  LogMessage(kLogInfo, "probe: ready");
  StrFormat(path, sizeof(path), "%s/request.txt", ProgramFolder());
  for (uint32_t frame = 1;; frame++) {
    gFrameNumber.store(frame, std::memory_order_relaxed);
    DrawFrame(target, frame);
    if (frame % 6 == 0) ServeRequest(path);
    HostSleep(kFrameTime);
  }
}
