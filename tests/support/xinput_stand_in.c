/* A stand-in for XInput, for the host's pad tests: it plays xinput_script.txt from its own folder and
   records each XInputSetState in xinput_rumble.txt there. A script line is "USER MS BUTTONS LT RT LX
   LY RX RY" (hex buttons, decimal rest) or "USER MS off": from MS after the first call the user's pad
   is that state, or unplugged. A user without a line yet is unplugged. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

typedef struct StandInGamepad {
  WORD buttons;
  BYTE leftTrigger, rightTrigger;
  SHORT leftX, leftY, rightX, rightY;
} StandInGamepad;
typedef struct StandInState {
  DWORD packet;
  StandInGamepad pad;
} StandInState;

enum { kLinesMost = 256 };
typedef struct ScriptLine {
  unsigned user, ms, off;
  StandInGamepad pad;
} ScriptLine;

static ScriptLine gLines[kLinesMost];
static unsigned gLineCount;
static LONG gLoaded;
static ULONGLONG gFirstCall;
static char gFolder[MAX_PATH];
static DWORD gPackets[4];
static int gLastLine[4] = {-1, -1, -1, -1};

static void Load(void) {
  if (InterlockedExchange(&gLoaded, 1) != 0) return;
  gFirstCall = GetTickCount64();
  HMODULE self = NULL;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, (LPCSTR)&Load, &self);
  GetModuleFileNameA(self, gFolder, sizeof(gFolder));
  char* slash = strrchr(gFolder, '\\');
  if (slash != NULL) *slash = 0;
  char path[MAX_PATH + 32];
  snprintf(path, sizeof(path), "%s\\xinput_script.txt", gFolder);
  FILE* file = fopen(path, "r");
  if (file == NULL) return;
  char text[256];
  while (gLineCount < kLinesMost && fgets(text, sizeof(text), file) != NULL) {
    ScriptLine* line = &gLines[gLineCount];
    unsigned buttons = 0, lt = 0, rt = 0;
    int lx = 0, ly = 0, rx = 0, ry = 0;
    char word[16] = {0};
    if (sscanf(text, "%u %u %15s", &line->user, &line->ms, word) != 3 || line->user > 3) continue;
    if (strcmp(word, "off") == 0) {
      line->off = 1;
    } else if (sscanf(text,
                      "%u %u %x %u %u %d %d %d %d",
                      &line->user,
                      &line->ms,
                      &buttons,
                      &lt,
                      &rt,
                      &lx,
                      &ly,
                      &rx,
                      &ry) == 9) {
      line->pad.buttons = (WORD)buttons;
      line->pad.leftTrigger = (BYTE)lt;
      line->pad.rightTrigger = (BYTE)rt;
      line->pad.leftX = (SHORT)lx;
      line->pad.leftY = (SHORT)ly;
      line->pad.rightX = (SHORT)rx;
      line->pad.rightY = (SHORT)ry;
    } else {
      continue;
    }
    gLineCount++;
  }
  fclose(file);
}

static unsigned SinceFirstCall(void) { return (unsigned)(GetTickCount64() - gFirstCall); }

DWORD WINAPI XInputGetState(DWORD user, StandInState* state) {
  Load();
  if (user > 3 || state == NULL) return ERROR_BAD_ARGUMENTS;
  unsigned now = SinceFirstCall();
  int found = -1;
  for (unsigned i = 0; i < gLineCount; i++) {
    if (gLines[i].user == user && gLines[i].ms <= now) found = (int)i;
  }
  if (found < 0 || gLines[found].off) return ERROR_DEVICE_NOT_CONNECTED;
  if (found != gLastLine[user]) {
    gLastLine[user] = found;
    gPackets[user]++;
  }
  state->packet = gPackets[user];
  state->pad = gLines[found].pad;
  return ERROR_SUCCESS;
}

DWORD WINAPI XInputSetState(DWORD user, WORD* vibration) {
  Load();
  if (user > 3 || vibration == NULL) return ERROR_BAD_ARGUMENTS;
  char path[MAX_PATH + 32];
  snprintf(path, sizeof(path), "%s\\xinput_rumble.txt", gFolder);
  FILE* file = fopen(path, "a");
  if (file != NULL) {
    fprintf(file, "%lu %u %u %u\n", (unsigned long)user, vibration[0], vibration[1], SinceFirstCall());
    fclose(file);
  }
  return ERROR_SUCCESS;
}
