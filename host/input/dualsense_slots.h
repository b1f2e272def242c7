// The four DualSense slots. Each controller's thread is the only writer of its slot's input fields;
// the controllers core copies the whole state from the game's threads without a lock and writes the
// motor speeds and the change counter there. A missed or double count only costs one more report.
#pragma once

#include <stdint.h>

#include <atomic>

#include "controllers.h"

enum : uint32_t { kDualSenseSlotCount = 4, kDualSensePathChars = 400 };

struct DualSenseSlot {
  uint32_t connected;  // 1 while the controller's thread runs
  char devicePath[kDualSensePathChars];
  void* readHandle;
  void* writeHandle;
  uint32_t bluetooth;  // the input report is longer than 64 bytes
  uint32_t edge;
  uint32_t inputLength;
  uint32_t outputLength;
  uint32_t featureLength;
  GamepadState state;
  uint32_t stateCount;  // counted up after each report that filled the state; 0 none yet
  uint16_t leftMotor;
  uint16_t rightMotor;
  uint32_t changeCounter;  // counted up when something the output report carries changes
  uint32_t lastSent;       // change counter + the global output-change counter at the last report
  uint32_t lastColour;
  uint32_t headphones;
  uint8_t bluetoothSequence;
  uint32_t touching;
  uint32_t touchStartX;
  uint32_t touchStartY;
  uint64_t swipeEnd;
  uint16_t swipeButtons;
};

extern DualSenseSlot gDualSenseSlots[kDualSenseSlotCount];
// Counted up by the audio output threads when the controller's sound routing changes: any change
// makes every slot send an output report.
extern std::atomic<uint32_t> gDualSenseOutputChanges;

// Some slot is connected and not over Bluetooth.
bool DualSenseOnUsb();
