// The exact layout of a Syzygy file, from its own header: the pieces of each of its
// tables give the table's number of positions, which with the pair header sizes its
// index; the index, the block lengths and the blocks then follow one another, and a
// 16-byte trailer ends the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yorvex {

// One table of a file: a side to move, and with pawns the file of the leading pawn.
struct SyzygyPart {
  uint8_t pieces[8];  // the header's piece codes in its order: 1..6 P N B R Q K, + 8 for Black
  int men;
  int pawnFile;       // 0..3; 0 without pawns
  bool single;        // one value throughout: no index and no blocks
  uint8_t flags;      // the pair header's first byte
  int blockBits, indexBits;
  uint64_t blocks, lengthEntries;
  size_t pairAt;      // where its pair header starts
};

// The number of positions the table indexes.
uint64_t SyzygyPositions(const SyzygyPart& part, bool pawns, bool bothColoursPawns);

// Why the parts do not fill the file exactly, with an index that agrees with the block
// lengths; null when they do. `head` holds the file's first bytes, `at` the offset just
// past the pair headers; a distance table's value maps come next.
const char* SyzygyLayoutFault(const std::string& path, const std::vector<uint8_t>& head, uint64_t size,
                              const std::vector<SyzygyPart>& parts, size_t at, bool wdl, bool pawns,
                              bool bothColoursPawns);

}  // namespace yorvex
