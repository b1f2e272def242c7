// A program built like Kerbwick.exe that draws the host's overlay through the software renderer,
// so that a test can compare what reaches the window and the --dump frames with a picture of its own:
//   overlay_probe [HOST OPTIONS] TAG
// The window's title is "The Quimbles Kerbwick (TAG)". The host's pictures and font come from the
// folder pc beside the program (LoadHostPictures); pc/scene.txt places the drawing, in half units of
// the 640 x 480 page space so that a centre can fall between two pixels:
//   clear AARRGGBB
//   picture INDEX X2 Y2          DrawCachedPictureCentered of a Controls page picture
//   text FONT X2 Y2 TEXT         DrawTextCentered (the rest of the line)
// Every 30 ms the same frame is recorded over a 640 x 480 back buffer and handed to the render
// thread, until the file stop.txt appears beside the program or 60 s have passed.
#include "graphics/frame_duties.h"
#include "graphics/frame_recording.h"
#include "graphics/host_resource.h"
#include "graphics/overlay/host_picture_loader.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/render_commands.h"
#include "menus/pages/host_page_state.h"
#include "probe_number.h"
#include "probe_start.h"
#include "runtime/host_options.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window.h"

namespace {

enum : uint32_t {
  kWidth = 640,
  kHeight = 480,
  kPitch = kWidth * 4,
  kFormatLinearA8R8G8B8 = 0x12,
  kSceneBytes = 1024,
  kSceneItems = 8,
  kTextBytes = 128,
  kFramePause = 300000,      // 30 ms in clock units
  kRunLimit = 600000000ull,  // 60 s
};

struct SceneItem {
  uint32_t text;  // 0 picture, 1 text
  uint32_t number;
  float x, y;
  char words[kTextBytes];
};

struct Scene {
  uint32_t clearColour;
  SceneItem items[kSceneItems];
  uint32_t count;
};

uint32_t ParseHex(const char* text) {
  uint32_t value = 0;
  for (;; text++) {
    char c = *text;
    if (c >= '0' && c <= '9') {
      value = value * 16 + (uint32_t)(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + (uint32_t)(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + (uint32_t)(c - 'A' + 10);
    } else {
      return value;
    }
  }
}

// The next space-separated word of a line, or null at its end.
char* NextWord(char** cursor) {
  char* c = *cursor;
  while (*c == ' ') c++;
  if (*c == 0) return nullptr;
  char* word = c;
  while (*c != 0 && *c != ' ') c++;
  if (*c == ' ') *c++ = 0;
  *cursor = c;
  return word;
}

int ReadScene(const char* path, Scene* scene) {
  HostFile* file = nullptr;
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &file) != kFileOk) return 0;
  static char text[kSceneBytes];
  uint32_t read = 0;
  FileReadAt(file, text, sizeof(text) - 1, 0, &read);
  FileClose(file);
  text[read] = 0;
  *scene = {};
  for (char* line = text; *line != 0;) {
    char* end = line;
    while (*end != 0 && *end != '\n') end++;
    char* next = *end == '\n' ? end + 1 : end;
    *end = 0;
    char* cursor = line;
    char* kind = NextWord(&cursor);
    if (kind != nullptr && StrCompare(kind, "clear") == 0) {
      scene->clearColour = ParseHex(NextWord(&cursor));
    } else if (kind != nullptr && scene->count < kSceneItems &&
               (StrCompare(kind, "picture") == 0 || StrCompare(kind, "text") == 0)) {
      SceneItem& item = scene->items[scene->count++];
      item.text = StrCompare(kind, "text") == 0;
      item.number = ParseNumber(NextWord(&cursor));
      item.x = (float)ParseNumber(NextWord(&cursor)) / 2.0f;
      item.y = (float)ParseNumber(NextWord(&cursor)) / 2.0f;
      if (item.text) {
        while (*cursor == ' ') cursor++;
        StrCopyBounded(item.words, cursor, sizeof(item.words));
      }
    }
    line = next;
  }
  return 1;
}

int Exists(const char* path) {
  FileStatInfo info;
  return FileStat(path, &info) ? 1 : 0;
}

HostResource* MakeBackBuffer() {
  HostResource* buffer = (HostResource*)PageAlloc(sizeof(HostResource));
  uint32_t* pixels = (uint32_t*)PageAlloc(kPitch * kHeight);
  if (buffer == nullptr || pixels == nullptr) return nullptr;
  buffer->tag = kResourceTag;
  buffer->dataAddress = (uint32_t)(uintptr_t)pixels;
  buffer->width = kWidth;
  buffer->height = kHeight;
  buffer->pitches[0] = kPitch;
  buffer->format = kFormatLinearA8R8G8B8;
  return buffer;
}

void RecordClear(const HostResource* target, uint32_t colour) {
  auto* clear = (CmdClearPayload*)AppendRenderCommand(kCmdClear, sizeof(CmdClearPayload));
  MemFill(clear, 0, sizeof(*clear));
  clear->targetData = target->dataAddress;
  clear->targetPitch = kPitch;
  clear->targetWidth = kWidth;
  clear->targetHeight = kHeight;
  clear->targetFormat = target->format;
  clear->area[2] = kWidth;
  clear->area[3] = kHeight;
  clear->flags = 0xF0;
  clear->colour = colour;
  clear->target = (uint32_t)(uintptr_t)target;
}

void RecordScene(const Scene& scene, HostResource* target) {
  gOverlay.slotCounter = kOverlayFirstPageSlot;
  RecordClear(target, scene.clearColour);
  for (uint32_t i = 0; i < scene.count; i++) {
    const SceneItem& item = scene.items[i];
    if (item.text) {
      DrawTextCentered(item.words, target, item.x, item.y, item.number);
    } else {
      float width = 0.0f;
      DrawCachedPictureCentered(item.number, target, item.x, item.y, &width);
    }
  }
}

}  // namespace

int HostMain(int count, char** words) {
  const char* tag = nullptr;
  ParseHostOptions(count, words, &tag);
  char path[kHostPathBufferChars];
  OpenProbeLogAndSettings();
  if (!StartProbeWindow(tag)) return 20;

  char pcFolder[kHostPathBufferChars];
  StrFormat(pcFolder, sizeof(pcFolder), "%s/pc", ProgramFolder());
  LoadHostPictures(pcFolder);
  Scene scene;
  StrFormat(path, sizeof(path), "%s/scene.txt", pcFolder);
  if (!ReadScene(path, &scene)) {
    LogMessage(kLogError, "probe: no scene.txt");
    return 21;
  }
  HostResource* target = MakeBackBuffer();
  if (target == nullptr) return 22;
  LogMessage(kLogInfo, "probe: ready, font %u", gHostPageState.hostFontReady.load());

  char stopPath[kHostPathBufferChars];
  StrFormat(stopPath, sizeof(stopPath), "%s/stop.txt", ProgramFolder());
  uint64_t start = HostClockNow();
  for (uint32_t frame = 1; !Exists(stopPath) && HostClockNow() - start < kRunLimit; frame++) {
    RecordScene(scene, target);
    PresentAndHandOver(target, frame, 0);
    HostSleep(kFramePause);
  }
  SyncHandOverFrame();
  LogMessage(kLogInfo, "probe: stopped");
  return 0;
}
