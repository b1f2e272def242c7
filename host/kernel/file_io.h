// What every file call that completes shares: the io status, then the event and the completion
// routine, at once.
#pragma once

#include <stdint.h>

#include "file_exports.h"

void CompleteFileCall(uint32_t event, IoCompletionRoutine apc, void* apcContext, IoStatusBlock* io,
                      uint32_t status, uint32_t information);
