// The process's entry point and the handler of unexpected exceptions.
#pragma once

#include "platform.h"

extern "C" [[noreturn]] void ProcessEntry();

// Installed as the process's filter of unhandled exceptions; never returns.
[[noreturn]] void CrashFilter(const CrashRecord* crash);

// The host's main routine; its result is the process's exit code.
int HostMain(int count, char** words);
