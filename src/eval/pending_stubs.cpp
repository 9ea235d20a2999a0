// Stand-ins until the tablebase module defines these: no triple bases.
#include <cstdint>

__attribute__((weak)) uint8_t TriplesLoaded = 0;
__attribute__((weak)) int32_t MaxTriplePieces = 0;
