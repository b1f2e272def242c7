// The HD-textures job (no window): the setup runs its script with --hd-background in the working
// folder and ends with the script's exit code. One job at a time, through a named mutex.
#pragma once

#include <windows.h>

// Low priority and no console, and the environment block given in UTF-16.
constexpr DWORD kHdJobCreationFlags = CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT;
constexpr const wchar_t* kHdJobMutexName = L"Local\\KerbwickHDTextures";

int RunHdTexturesJob();
