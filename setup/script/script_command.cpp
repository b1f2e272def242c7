/*
 * Assembles the script's command line: BuildInstallArguments makes one task's arguments, and
 * BuildScriptCommandLine puts such arguments between the script and the target.
 */
#include "script/script_command.h"

#include "command_words.h"

void BuildInstallArguments(const WideChar* source, WideChar* arguments, size_t capacity) {
  WideCopy(arguments, capacity, WIDE(" --source"));
  AppendQuotedArg(arguments, capacity, source);
  WideAppend(arguments, capacity, WIDE(" --verify-all"));
  WideAppend(arguments, capacity, WIDE(" --icon game"));
}

void BuildScriptCommandLine(const WideChar* python, const WideChar* script, const WideChar* taskArguments,
                            const WideChar* workingFolder, WideChar* line, size_t capacity) {
  WideCopy(line, capacity, WIDE("\""));
  WideAppend(line, capacity, python);
  // -u keeps Python from buffering its output, so progress lines arrive as they are printed.
  WideAppend(line, capacity, WIDE("\" -u -X utf8"));
  AppendQuotedArg(line, capacity, script);
  // Added unquoted, so it must bring its own leading blank and quoting.
  WideAppend(line, capacity, taskArguments);
  WideAppend(line, capacity, WIDE(" --progress --target"));
  AppendQuotedArg(line, capacity, workingFolder);
}
