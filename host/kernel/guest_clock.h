// The game's clock and the kernel's time exports. The guest clock follows the host clock but never
// jumps by more than 66.7 ms per reading, so a host stall looks to the game like one slow frame.
#pragma once

#include <stdint.h>

#include "guest_clock_state.h"
#include "runtime/platform.h"
#include "time_fields.h"

uint64_t GuestClockNow();
// Takes the guest clock's current reading as the origin of the game's counters.
void GuestClockStart();
// The game runs factor times as fast while the factor is above 1.
void SetGuestClockSpeed(uint32_t factor);
GuestClockStalls GuestClockStallCounts();

uint64_t KW_STDCALL KeQueryInterruptTime();
uint64_t KW_STDCALL KeQueryPerformanceCounter();
uint64_t KW_STDCALL KeQueryPerformanceFrequency();
void KW_STDCALL KeQuerySystemTime(uint64_t* time);
void KW_STDCALL KeStallExecutionProcessor(uint32_t microseconds);
uint32_t KW_STDCALL RtlTimeFieldsToTime(const TimeFields* fields, uint64_t* time);
void KW_STDCALL RtlTimeToTimeFields(const uint64_t* time, TimeFields* fields);
