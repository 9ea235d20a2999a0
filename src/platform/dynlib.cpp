/*
 * Wraps the dynamic loader with checks for null arguments, and finds the binary's folder by
 * cutting the last component off the /proc/self/exe link.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

void* OpenLibrary(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  if (std::strchr(fileName, '/')) return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  char local[PATH_MAX];
  // The "./" gives the name a slash, which keeps dlopen from searching; a truncated path is
  // refused rather than opened.
  if (std::snprintf(local, sizeof local, "./%s", fileName) >= int(sizeof local)) return nullptr;
  return dlopen(local, RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

bool ExecutableFolder(char* folder, size_t capacity) {
  char path[PATH_MAX];
  // readlink writes no terminator, so one byte stays free for it.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = 0;
  char* slash = std::strrchr(path, '/');
  if (!slash) return false;
  *slash = 0;
  if (std::strlen(path) + 1 > capacity) return false;
  std::strcpy(folder, path);
  return true;
}
