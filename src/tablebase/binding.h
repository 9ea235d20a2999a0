// The tablebase library, loaded at run time: its functions as pointers, bound
// all together or not at all.
#pragma once

#include <cstdint>

#include "tablebase/options.h"
#include "tablebase/yorvex_api.h"

// The build gives the system's ending for such files.
constexpr const char* YorvexLibraryName = "YorvexBaseLib" TARNWICK_MODULE_SUFFIX;

// One pointer per library function, named as the function.
struct YorvexFunctions {
#define YORVEX_FIELD(name, type) type* name;
  YORVEX_FUNCTIONS(YORVEX_FIELD)
#undef YORVEX_FIELD
};
static_assert(sizeof(YorvexFunctions) == YorvexFunctionCount * sizeof(void*));

// Every pointer is set while LibraryBound is; tests may install functions of their own.
extern YorvexFunctions Yorvex;
extern uint8_t LibraryBound;
// The LibraryFolder text at the last successful binding.
extern char BoundLibraryPath[LibraryBufferSize];

// Loads the file and looks up every function; a file without one of them is not
// used. Prints whether the file was found. Does not start the library up.
bool BindLibrary(const char* fileName);
// Closes the bound library, if any, after releasing its bases.
void UnbindLibrary();

// The library beside the binary, else in the folder above it; not started up.
bool BindLibraryAtDefaultPlaces();
// Start-up: the library beside the binary, else in the folder above it; started
// up and its version printed when found. Also installs the evaluation's probe.
void BindLibraryAtStartup();

// The line every tablebase routine prints when there is no library.
void ReportNoLibrary();
