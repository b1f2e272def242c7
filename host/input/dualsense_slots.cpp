// The slots, empty until the DualSense threads fill them.
#include "dualsense_slots.h"

DualSenseSlot gDualSenseSlots[kDualSenseSlotCount];
constinit std::atomic<uint32_t> gDualSenseOutputChanges{0};

bool DualSenseOnUsb() {
  for (const DualSenseSlot& slot : gDualSenseSlots) {
    if (slot.connected && !slot.bluetooth) return true;
  }
  return false;
}
