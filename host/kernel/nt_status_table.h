// The Win32 error code the game gets for a kernel status (RtlNtStatusToDosError).
#pragma once

#include <stdint.h>

// Statuses without a row give 317 (ERROR_MR_MID_NOT_FOUND).
uint32_t NtStatusToDosError(uint32_t status);
