#include "tablebase/library/own_symbol.h"

#include <dlfcn.h>

namespace yorvex {

void* OwnSymbol(const void* marker, const char* name) {
  Dl_info info;
  if (!dladdr(marker, &info) || !info.dli_fname) return nullptr;
  // Already loaded as our dependency: this only takes another reference to it.
  void* object = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!object) return nullptr;
  // Searches that object first, then its own dependencies.
  return dlsym(object, name);
}

}  // namespace yorvex
