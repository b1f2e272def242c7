// What the file calls share: the io status, and for the calls that complete, the event and the
// completion routine at once after it.
#pragma once

#include <stdint.h>

#include "file_exports.h"

// io may be null.
void SetIoStatus(IoStatusBlock* io, uint32_t status, uint32_t information);
void CompleteFileCall(uint32_t event, IoCompletionRoutine apc, void* apcContext, IoStatusBlock* io, uint32_t status,
                      uint32_t information);
