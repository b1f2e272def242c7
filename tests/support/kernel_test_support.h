// What the kernel tests share: the process set up as the host sets it up, the log in a scratch
// folder, guest threads on small routines, and machine code stubs.
#pragma once

#include <stdint.h>

#include <string>

#include "kernel/guest_thread.h"
#include "kernel/kernel_object_exports.h"

// The global lock, the thread-local slot, the log, and the calling (main) thread as guest thread 1.
// Every test calls it first; it does its work once.
void KernelReady();

// The log written since the mark.
size_t LogMark();
std::string LogSince(size_t mark);

// Starts a guest thread through PsCreateSystemThreadEx that runs routine (context) and returns its
// handle; the thread id through threadId when given, the kernel stack size as the game asks for it.
typedef void (*TestRoutine)(void* context);
uint32_t StartTestThread(TestRoutine routine, void* context, bool suspended = false, uint32_t tlsSize = 0,
                         uint32_t* threadId = nullptr, uint32_t stackSize = 0);

// Waits up to the given milliseconds on a handle; the status.
uint32_t WaitHandle(uint32_t handle, uint32_t milliseconds);
int64_t RelativeMs(uint32_t milliseconds);

// An executable copy of the code.
void* ExecutableCopy(const uint8_t* code, uint32_t length);
