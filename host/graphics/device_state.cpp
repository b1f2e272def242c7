/*
 * Defines the shared device state and memory-view address, zero at start.
 */
#include "device_state.h"

DeviceState gDevice;
uintptr_t gGuestMemoryView;
