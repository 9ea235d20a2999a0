// Debian's Syzygy and Gaviota readers both export a function named tb_init, and
// a plain call reaches whichever the loader found first. Each reader's own one
// is found through a symbol that only that reader defines.
#pragma once

namespace yorvex {

// The definition of name in the shared object that defines marker; null if none.
void* OwnSymbol(const void* marker, const char* name);

}  // namespace yorvex
