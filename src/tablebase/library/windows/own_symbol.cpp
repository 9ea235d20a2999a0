// Both readers are linked into this library, the Gaviota reader's tb_init renamed
// gaviota_tb_init at its build so that the two do not clash: a marker of the Gaviota
// reader asks for that one, any other for the Syzygy reader's.
#include "tablebase/library/own_symbol.h"

#include <cstring>

#define tb_init gaviota_tb_init
#include <gtb-probe.h>
#undef tb_init

extern "C" bool tb_init(const char* path);

namespace yorvex {

void* OwnSymbol(const void* marker, const char* name) {
  if (std::strcmp(name, "tb_init") != 0) return nullptr;
  if (marker == reinterpret_cast<const void*>(&tb_probe_hard)) return reinterpret_cast<void*>(&gaviota_tb_init);
  return reinterpret_cast<void*>(&tb_init);
}

}  // namespace yorvex
