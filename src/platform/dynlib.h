// Libraries loaded at run time by file name, and the folder of the running binary.
#pragma once

#include <cstddef>

// Null when the file cannot be loaded. A name without a slash is taken from the
// current folder, never searched for along the system's library path.
void* OpenLibrary(const char* fileName);
// Null when the library has no such symbol.
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

// Writes the folder that holds the running binary (no trailing slash) into
// folder; false when it cannot be found or does not fit.
bool ExecutableFolder(char* folder, size_t capacity);
