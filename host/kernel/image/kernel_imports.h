// Binding the game's kernel imports: each word of its thunk table becomes the address of the host
// function or variable that stands for that export.
#pragma once

#include <stdint.h>

// The table is a list of 32-bit words ending with 0, each holding an ordinal in its low 31 bits. An
// ordinal the host lacks is warned about and bound to a stub that calls UnimplementedKernelExport.
void ResolveKernelImports(uint32_t thunkTable);

// Reached through those stubs: the game called an import the host does not have.
extern "C" [[noreturn]] void UnimplementedKernelExport(uint32_t ordinal);
