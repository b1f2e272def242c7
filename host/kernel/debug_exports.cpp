/*
 * Formats the game's debug text, drops its trailing line breaks and logs it; a bug check passes
 * its code to FatalError.
 */
#include "debug_exports.h"

#include <stdarg.h>

#include "runtime/log.h"
#include "runtime/string_routines.h"

uint32_t DbgPrint(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  uint32_t length = StrFormatGameV(text, sizeof(text), format, arguments);
  va_end(arguments);
  // Keeps the trimming below inside the buffer when the reported length exceeds what fits.
  if (length > sizeof(text) - 1) length = sizeof(text) - 1;
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) text[--length] = 0;
  LogMessage(kLogInfo, "[game] %s", text);
  return 0;
}

void KW_STDCALL KeBugCheck(uint32_t code) { FatalError("KeBugCheck(%08x)", code); }
