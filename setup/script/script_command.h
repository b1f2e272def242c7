// The setup script's command lines for the window's two tasks. The interpreter reads them with the
// runtime's own rules, so every path is quoted to read back unchanged.
#pragma once

#include <stddef.h>

#include "setup_strings.h"

constexpr size_t kScriptCommandLineChars = 8192;
constexpr size_t kTaskArgumentChars = 2399;
constexpr size_t kInstallArgumentChars = 2200;

constexpr const WideChar kRepairTaskArguments[] = WIDE(" --prompts-only --replace-changed --icon game");

// " --source" and the source, " --verify-all", " --icon game".
void BuildInstallArguments(const WideChar* source, WideChar* arguments, size_t capacity);
// The interpreter in double quotes, " -u -X utf8", the script, the task's arguments, " --progress
// --target" and the working folder.
void BuildScriptCommandLine(const WideChar* python, const WideChar* script, const WideChar* taskArguments,
                            const WideChar* workingFolder, WideChar* line, size_t capacity);
