// The slots, empty until the DualSense threads fill them.
#include "dualsense_slots.h"

DualSenseSlot gDualSenseSlots[kDualSenseSlotCount];
constinit std::atomic<uint32_t> gDualSenseOutputChanges{0};

// Read from the audio output threads while each controller's thread writes its slot.
bool DualSenseOnUsb() {
  for (const DualSenseSlot& slot : gDualSenseSlots) {
    if (__atomic_load_n(&slot.connected, __ATOMIC_RELAXED) && !__atomic_load_n(&slot.bluetooth, __ATOMIC_RELAXED)) {
      return true;
    }
  }
  return false;
}
