#include "platform/dynlib.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// The loader wants backslashes; a name given with either separator means the same file.
void WithBackslashes(char* path) {
  for (char* c = path; *c; ++c)
    if (*c == '/') *c = '\\';
}

}  // namespace

void* OpenLibrary(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  char path[MAX_PATH * 2];
  const bool hasFolder = std::strpbrk(fileName, "/\\:") != nullptr;
  if (std::snprintf(path, sizeof path, "%s%s", hasFolder ? "" : ".\\", fileName) >= int(sizeof path))
    return nullptr;
  WithBackslashes(path);
  // Without a dialog box for a file that is not a library, and with the library's own
  // dependencies looked for beside it.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(oldMode);
  return reinterpret_cast<void*>(library);
}

void* LibrarySymbol(void* library, const char* name) {
  return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

void CloseLibrary(void* library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

bool ExecutableFolder(char* folder, size_t capacity) {
  char path[MAX_PATH * 2];
  const DWORD length = GetModuleFileNameA(nullptr, path, DWORD(sizeof path));
  if (length == 0 || length >= sizeof path) return false;
  char* slash = std::strrchr(path, '\\');
  if (char* forward = std::strrchr(path, '/'); forward && (!slash || forward > slash)) slash = forward;
  if (!slash) return false;
  *slash = 0;
  if (std::strlen(path) + 1 > capacity) return false;
  std::strcpy(folder, path);
  return true;
}
