#include "tablebase/library/syzygy_layout.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "tablebase/library/syzygy_blocks.h"

namespace yorvex {

namespace {

constexpr int SyzygyKing = 6;
constexpr uint64_t DataAlignment = 64, TrailerBytes = 16;
constexpr uint64_t SparseEntryBytes = 6, BlockLengthBytes = 2;
// A distance table's pair flags: values mapped through a table, with 16-bit entries.
constexpr uint8_t MappedValues = 2, WideMap = 16;
constexpr int MapLists = 4;
// Files up to this size have every block decoded at load (at some 100 MB a second);
// larger ones this many blocks of each table, so that loading a set of five or six
// men reads only a small part of it.
constexpr uint64_t WholeDecodeBytes = uint64_t(4) << 20;
constexpr uint64_t SampledBlocks = 64;

constexpr uint64_t Choose(int n, int k) {
  if (k < 0 || k > n) return 0;
  uint64_t result = 1;
  for (int i = 1; i <= k; ++i) result = result * uint64_t(n - k + i) / uint64_t(i);
  return result;
}

// The leading pawn's square leaves the others the squares "above" it in the order that
// runs a2 h2 a3 h3 ... a7 h7 b2 g2 ... d7 e7: how many, for each square.
constexpr std::array<int, 64> PawnRoom() {
  std::array<int, 64> room{};
  int left = 47;
  for (int file = 0; file < 4; ++file)
    for (int rank = 1; rank < 7; ++rank) {
      room[size_t(rank * 8 + file)] = left--;
      room[size_t(rank * 8 + 7 - file)] = left--;
    }
  return room;
}
constexpr std::array<int, 64> LeadPawnRoom = PawnRoom();

// Placements of `count` leading pawns whose leader stands on the file.
uint64_t LeadPawnPlacements(int count, int file) {
  uint64_t total = 0;
  for (int rank = 1; rank < 7; ++rank) total += Choose(LeadPawnRoom[size_t(rank * 8 + file)], count - 1);
  return total;
}

// King pairs, and a king pair with one more lone man, up to the board's symmetries.
constexpr uint64_t KingPairs = 462, KingPairsAndOne = 31332;

uint64_t ReadLittle(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

bool ReadAt(const std::string& path, uint64_t offset, size_t count, std::vector<uint8_t>* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->resize(count);
  file.seekg(std::streamoff(offset));
  file.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(count));
  return file && size_t(file.gcount()) == count;
}

// Every index entry points at the position it stands for: entry k, for position
// k * span + span / 2, names a block and an offset into it, and the blocks before it
// hold the positions before.
const char* IndexFault(const SyzygyPart& part, uint64_t positions, const uint8_t* index,
                       const uint8_t* lengths) {
  const uint64_t span = uint64_t(1) << part.indexBits;
  const uint64_t entries = (positions + span - 1) >> part.indexBits;
  std::vector<uint64_t> blockStart(part.lengthEntries + 1, 0);
  for (uint64_t b = 0; b < part.lengthEntries; ++b)
    blockStart[b + 1] = blockStart[b] + ReadLittle(lengths + BlockLengthBytes * b, 2) + 1;
  if (blockStart[part.blocks] < positions) return "its blocks hold fewer positions than the table";
  for (uint64_t k = 0; k < entries; ++k) {
    const uint64_t block = ReadLittle(index + SparseEntryBytes * k, 4);
    const uint64_t offset = ReadLittle(index + SparseEntryBytes * k + 4, 2);
    if (block >= part.lengthEntries) return "its index names a block it does not have";
    if (blockStart[block] + offset != k * span + span / 2) return "its index disagrees with its block lengths";
  }
  return nullptr;
}

}  // namespace

uint64_t SyzygyPositions(const SyzygyPart& part, bool pawns, bool bothColoursPawns) {
  // Men of one kind and colour form a group, placed together; the leading group is
  // counted by the symmetry that the table uses.
  int lone = 0;
  int counts[16] = {};
  for (int i = 0; i < part.men; ++i) ++counts[part.pieces[i] & 15];
  for (int code = 0; code < 16; ++code)
    if ((code & 7) != SyzygyKing && counts[code] == 1) ++lone;
  int leading = pawns ? 0 : lone > 0 ? 3 : 2;
  int groups[8], groupCount = 1;
  groups[0] = 1;
  for (int i = 1; i < part.men; ++i) {
    if (--leading > 0 || part.pieces[i] == part.pieces[i - 1]) {
      ++groups[groupCount - 1];
    } else {
      groups[groupCount++] = 1;
    }
  }
  uint64_t positions;
  int free = 64 - groups[0], next = 1;
  if (pawns) {
    positions = LeadPawnPlacements(groups[0], part.pawnFile);
    if (bothColoursPawns && groupCount > 1) {
      positions *= Choose(48 - groups[0], groups[1]);
      free -= groups[1];
      next = 2;
    }
  } else {
    positions = lone > 0 ? KingPairsAndOne : KingPairs;
  }
  for (int g = next; g < groupCount; ++g) {
    positions *= Choose(free, groups[g]);
    free -= groups[g];
  }
  return positions;
}

const char* SyzygyLayoutFault(const std::string& path, const std::vector<uint8_t>& head, uint64_t size,
                              const std::vector<SyzygyPart>& parts, size_t at, bool wdl, bool pawns,
                              bool bothColoursPawns) {
  if (!wdl) {
    for (const SyzygyPart& part : parts) {
      if (part.single || !(part.flags & MappedValues)) continue;
      const bool wide = part.flags & WideMap;
      if (wide) at += at & 1;
      for (int list = 0; list < MapLists; ++list) {
        if (at + 2 > head.size()) return "the header is cut short";
        at += wide ? 2 * ReadLittle(&head[at], 2) + 2 : head[at] + 1;
      }
    }
    at += at & 1;
  }
  std::vector<uint64_t> positions, indexAt, lengthsAt;
  uint64_t end = at;
  for (const SyzygyPart& part : parts) {
    positions.push_back(SyzygyPositions(part, pawns, bothColoursPawns));
    const uint64_t span = uint64_t(1) << part.indexBits;
    indexAt.push_back(end);
    if (!part.single) end += SparseEntryBytes * ((positions.back() + span - 1) >> part.indexBits);
  }
  for (const SyzygyPart& part : parts) {
    lengthsAt.push_back(end);
    if (!part.single) end += BlockLengthBytes * part.lengthEntries;
  }
  const uint64_t tablesEnd = end;
  std::vector<uint64_t> dataAt;
  for (const SyzygyPart& part : parts) {
    end = (end + DataAlignment - 1) / DataAlignment * DataAlignment;
    dataAt.push_back(end);
    if (!part.single) end += part.blocks << part.blockBits;
  }
  end = (end + DataAlignment - 1) / DataAlignment * DataAlignment + TrailerBytes;
  if (end > size) return "it is shorter than its header says";
  if (end < size) return "it is longer than its header says";

  std::vector<uint8_t> tables;
  if (!ReadAt(path, at, size_t(tablesEnd - at), &tables)) return "cannot be read";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].single) continue;
    if (const char* fault = IndexFault(parts[i], positions[i], &tables[indexAt[i] - at], &tables[lengthsAt[i] - at]))
      return fault;
  }

  // A small file is decoded whole; of a large one, evenly spaced blocks, read one by one.
  const bool whole = size <= WholeDecodeBytes;
  std::vector<uint8_t> file, one;
  if (whole && !ReadAt(path, 0, size_t(size), &file)) return "cannot be read";
  for (size_t i = 0; i < parts.size(); ++i) {
    const SyzygyPart& part = parts[i];
    if (part.single) continue;
    const uint64_t blockBytes = uint64_t(1) << part.blockBits;
    // The decoder reads 8 bytes ahead; past the file's end they read as zero.
    auto block = [&](uint64_t b) -> const uint8_t* {
      const uint64_t from = dataAt[i] + b * blockBytes, wanted = blockBytes + 8;
      const uint64_t have = from >= size ? 0 : std::min(wanted, size - from);
      if (whole && have == wanted) return &file[from];
      one.assign(wanted, 0);
      if (whole) {
        std::copy(file.begin() + std::ptrdiff_t(from), file.begin() + std::ptrdiff_t(from + have), one.begin());
      } else {
        std::vector<uint8_t> read;
        if (!ReadAt(path, from, size_t(have), &read)) return nullptr;
        std::copy(read.begin(), read.end(), one.begin());
      }
      return one.data();
    };
    const uint64_t step = whole ? 1 : std::max<uint64_t>(1, part.blocks / SampledBlocks);
    if (const char* fault = BlocksFault(part, &head[part.pairAt], &tables[lengthsAt[i] - at], block, step))
      return fault;
  }
  return nullptr;
}

}  // namespace yorvex
