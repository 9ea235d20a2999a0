// The compressed blocks of a Syzygy table, decoded whole: a block whose codes do not
// end exactly at its number of values, within its bytes, has lost a bit. The files
// carry no checksum, so this is what can be seen of damage to the blocks.
#pragma once

#include <cstdint>
#include <functional>

#include "tablebase/library/syzygy_layout.h"

namespace yorvex {

// The bytes of block b, and the 8 after it that the decoder reads ahead; null when
// they cannot be read.
using BlockSource = std::function<const uint8_t*(uint64_t block)>;

// Why a block of the part does not decode; null when the blocks tried all do. Blocks
// are tried every `step`-th, from the first. `pair` is the part's pair header and
// `lengths` its block lengths.
const char* BlocksFault(const SyzygyPart& part, const uint8_t* pair, const uint8_t* lengths,
                        const BlockSource& block, uint64_t step);

}  // namespace yorvex
