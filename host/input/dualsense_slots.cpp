// The slots, empty until the DualSense threads fill them.
#include "dualsense_slots.h"

DualSenseSlot gDualSenseSlots[kDualSenseSlotCount];
