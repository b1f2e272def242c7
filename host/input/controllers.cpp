// The controllers core. Until the pads are read, only the last active pad's kind is kept, and
// nothing sets it yet.
#include "controllers.h"

uint32_t gLastActivePadKind;
uint32_t GetPadKind(int32_t port) { return port == kPortLastActive ? gLastActivePadKind : kPadNone; }
