/* The pads as the game reads them: the input library's functions at the game's addresses (each a jump
   to the host), every few ms for each of the four ports, with each change reported through DbgPrint.
   A schedule (set per image by the XBE tool) writes the game's words or asks for rumble on the way. */
#include <stdint.h>

#include "address_map.h"
#include "title_calls.h"

#define IMPORT(name) KernelThunkTable[kImport##name]
#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

/* {ms from the scenario's start, address, value}; address 1 asks for rumble: port in the value's high
   half, both speeds its low half. An entry at ms 0 with address 0 ends the list. */
__attribute__((used)) volatile uint32_t gPadSchedule[KW_PAD_SCHEDULE_ENTRIES * 3];
/* Volatile, so the loop reads the value in the image and the compiler can't build in the 3000. */
__attribute__((used)) volatile uint32_t gPadRunMs = 3000;

/* Packed to 4 + 2 + 8 + 8 = 22 bytes. With padding at the end, the byte-by-byte compare in
   RunPadScenario would also look at bytes that mean nothing. */
typedef struct PadState {
  uint32_t packet;
  uint16_t buttons;
  uint8_t analog[8];
  int16_t sticks[4];
} __attribute__((packed)) PadState;
_Static_assert(sizeof(PadState) == 22, "XINPUT_STATE");

/* The interrupt time counts 100 ns units, so 10000 of them make one ms. */
static uint32_t NowMs(void) {
  return Call("pads: KeQueryInterruptTime keeps the convention", IMPORT(KeQueryInterruptTime), 0, 0, 0) / 10000;
}

static void Delay(int32_t milliseconds) {
  int64_t interval = -(int64_t)milliseconds * 10000;
  Call("pads: KeDelayExecutionThread keeps the convention",
       IMPORT(KeDelayExecutionThread),
       12,
       0,
       3,
       1,
       0,
       ADDRESS(&interval));
}

/* Puts the format in slot 0 and the values after it. There are ten slots, so count must be at most
   9; slots beyond count stay 0. DbgPrint leaves the stack to its caller, hence 0 stack bytes. */
static void Print(const char* format, uint32_t count, const uint32_t* values) {
  uint32_t a[10] = {0};
  for (uint32_t i = 0; i < count && i < 9; i++) a[i + 1] = values[i];
  a[0] = ADDRESS(format);
  Call("pads: DbgPrint keeps the convention",
       IMPORT(DbgPrint),
       0,
       0,
       count + 1,
       a[0],
       a[1],
       a[2],
       a[3],
       a[4],
       a[5],
       a[6],
       a[7],
       a[8],
       a[9]);
}

/* The first byte goes highest, so 01 02 03 04 prints as 01020304, in the order of the buttons in
   memory. */
static uint32_t Packed(const uint8_t* bytes) {
  return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

void RunPadScenario(void) {
  uint32_t types[2] = {KW_GAME_DEVICE_TYPE_GAMEPAD, 0};
  Call("pads: XInitDevices keeps the convention", KW_XINIT_DEVICES, 8, 0, 2, 1, ADDRESS(types));
  uint32_t mask = Call("pads: XGetDevices keeps the convention", KW_XGET_DEVICES, 4, 0, 1, KW_GAME_DEVICE_TYPE_GAMEPAD);
  uint32_t units = Call("pads: XGetDevices keeps the convention", KW_XGET_DEVICES, 4, 0, 1, KW_GAME_DEVICE_TYPE_MU);
  uint8_t letter = 0;
  uint32_t mount = Call("pads: XMountMU keeps the convention", KW_XMOUNT_MU, 12, 0, 3, 0, 0, ADDRESS(&letter));
  uint32_t start[4] = {mask, units, mount, letter};
  Print("pads: start gamepads %x units %x mount %u letter %u\n", 4, start);

  uint32_t handles[4];
  for (uint32_t port = 0; port < 4; port++) {
    /* The four handles serve every poll and rumble below and are closed at the end. */
    handles[port] = Call(
        "pads: XInputOpen keeps the convention", KW_XINPUT_OPEN, 16, 0, 4, KW_GAME_DEVICE_TYPE_GAMEPAD, port, 0, 0);
  }
  PadState last[4];
  uint32_t lastResult[4];
  /* A result the first poll is not expected to give, so each port is reported once at the start.
     It also keeps the compare away from last[port] before that is filled. */
  for (uint32_t port = 0; port < 4; port++) lastResult[port] = 0xFFFFFFFF;
  uint32_t begin = NowMs(), next = 0;
  Print("pads: begin ms %u\n", 1, &begin);
  for (;;) {
    uint32_t now = NowMs() - begin;
    if (now >= gPadRunMs) break;
    /* Entries must be in order of time, since one that is not yet due holds back those after it.
       All that are due run in the same pass. An entry at ms 0 with an address still counts. */
    while (next < KW_PAD_SCHEDULE_ENTRIES && (gPadSchedule[next * 3] != 0 || gPadSchedule[next * 3 + 1] != 0) &&
           gPadSchedule[next * 3] <= now) {
      uint32_t address = gPadSchedule[next * 3 + 1], value = gPadSchedule[next * 3 + 2];
      if (address == 1) {
        uint8_t feedback[72] = {0};
        /* For value 0x00028000 the port is 2 and the speed 0x8000: bytes 66 and 68 get 00, bytes
           67 and 69 get 80, low byte first. */
        uint16_t speed = (uint16_t)value;
        feedback[66] = feedback[68] = (uint8_t)speed;
        feedback[67] = feedback[69] = (uint8_t)(speed >> 8);
        /* A marker in the status byte; the report prints the byte after the call and so shows
           whether it was changed. */
        feedback[0] = 0xAA;
        uint32_t result = Call("pads: XInputSetState keeps the convention",
                               KW_XPAD_SET_STATE,
                               8,
                               0,
                               2,
                               handles[(value >> 16) & 3],
                               ADDRESS(feedback));
        uint32_t report[3] = {(value >> 16) & 3, result, feedback[0]};
        Print("pads: rumble port %u result %u status %x\n", 3, report);
      } else {
        *(volatile uint32_t*)(uintptr_t)address = value;
      }
      next++;
    }
    for (uint32_t port = 0; port < 4; port++) {
      PadState state;
      uint32_t result =
          Call("pads: XInputGetState keeps the convention", KW_XPAD_GET_STATE, 8, 0, 2, handles[port], ADDRESS(&state));
      /* A new result alone counts as a change; the bytes are compared only when the result is the
         same. */
      int changed = result != lastResult[port];
      const uint8_t* a = (const uint8_t*)&state;
      const uint8_t* b = (const uint8_t*)&last[port];
      for (uint32_t i = 0; i < sizeof(state) && !changed; i++) changed = a[i] != b[i];
      if (!changed) continue;
      lastResult[port] = result;
      last[port] = state;
      /* Each stick value goes through uint16_t so that a negative one doesn't spread its sign into
         the other half: -1 and 5 pack to FFFF0005. */
      uint32_t values[9] = {port,
                            result,
                            state.packet,
                            state.buttons,
                            Packed(state.analog),
                            Packed(state.analog + 4),
                            (uint32_t)(uint16_t)state.sticks[0] << 16 | (uint16_t)state.sticks[1],
                            (uint32_t)(uint16_t)state.sticks[2] << 16 | (uint16_t)state.sticks[3],
                            NowMs()};
      Print("pads: port %u result %u packet %u buttons %04x analog %08x%08x sticks %08x %08x ms %u\n", 9, values);
    }
    /* Paces the polling and lets other threads run; a change shorter than one pass can go unseen. */
    Delay(3);
  }
  for (uint32_t port = 0; port < 4; port++) {
    Call("pads: XInputClose keeps the convention", KW_XINPUT_CLOSE, 4, 0, 1, handles[port]);
  }
  uint32_t end[1] = {NowMs()};
  Print("pads: done ms %u\n", 1, end);
}
