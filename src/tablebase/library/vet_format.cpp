#include "tablebase/library/vet_format.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "tablebase/library/material_key.h"
#include "tablebase/library/syzygy_layout.h"
#include "tablebase/library/table_folder.h"

namespace yorvex {

namespace {

constexpr uint8_t WdlMagic[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr uint8_t DtzMagic[4] = {0xD7, 0x66, 0x0C, 0xA5};

// Syzygy files are padded so that their length is 16 past a multiple of 64.
constexpr uint64_t SyzygyAlignment = 64, SyzygyRemainder = 16;
// The flags byte after the magic: men in the high nibble, these bits in the low one.
constexpr uint8_t SyzygySplit = 1, SyzygyPawns = 2;
constexpr int PawnFiles = 4;

// Gaviota: a fixed header, then the block offsets up to the file's end.
constexpr size_t GaviotaOffsetsAt = 0x28, GaviotaFirstOffsetAt = 0x20;
constexpr uint32_t GaviotaBlockBytes = 0x4000;
constexpr size_t GaviotaBlockBytesAt = 8;

// A pair header: the code lengths, their canonical-code bases and the symbol table,
// whose symbols are single values or pairs of earlier symbols.
constexpr uint8_t SingleValue = 0x80;
constexpr int MostSymbols = 4096, LeafSymbol = 0xFFF;
constexpr int MostCodeBits = 32;

// Enough of the file for every header field checked here.
constexpr size_t HeaderBytes = size_t(128) << 10;

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The first bytes of the file, as many as it has up to the given count.
bool ReadStart(const std::string& path, size_t count, std::vector<uint8_t>* bytes, uint64_t* size) {
  std::error_code failed;
  *size = std::filesystem::file_size(path, failed);
  if (failed) return false;
  std::ifstream file(path, std::ios::binary);
  bytes->resize(size_t(*size < count ? *size : count));
  return file && file.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(bytes->size()));
}

// Syzygy piece codes: 1..6 for P N B R Q K, plus 8 for Black.
constexpr int SyzygyKind[7] = {-1, Pawn, Knight, Bishop, Rook, Queen, -1};
constexpr int SyzygyKing = 6;

// One list of piece codes against the name: every man once, kings included, with the
// colours as named or exchanged.
bool PiecesMatch(const uint8_t* codes, int men, int shift, MaterialKey named) {
  MaterialKey key = 0;
  int kings[2] = {0, 0};
  for (int i = 0; i < men; ++i) {
    const int code = (codes[i] >> shift) & 15;
    const int kind = code & 7;
    const bool white = code < 8;
    if (kind == SyzygyKing) {
      ++kings[white];
    } else if (kind == 0 || kind > SyzygyKing) {
      return false;
    } else {
      key = AddPiece(key, white, PieceKind(SyzygyKind[kind]));
    }
  }
  return kings[0] == 1 && kings[1] == 1 && (key == named || key == Mirrored(named));
}

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Every pair names existing symbols and no symbol contains itself: the reader expands
// symbols recursively, so a loop would never end.
bool SymbolsFormTree(const uint8_t* table, int symbols) {
  enum : uint8_t { Unseen, Open, Done };
  std::vector<uint8_t> state(size_t(symbols), Unseen);
  std::vector<int> path;
  auto children = [&](int s, int* left, int* right) {
    const uint8_t* w = table + 3 * size_t(s);
    *left = (w[1] & 15) << 8 | w[0];
    *right = w[2] << 4 | w[1] >> 4;
    return *right != LeafSymbol;
  };
  for (int root = 0; root < symbols; ++root) {
    if (state[size_t(root)] != Unseen) continue;
    path.push_back(root);
    state[size_t(root)] = Open;
    while (!path.empty()) {
      const int s = path.back();
      int left, right, next = -1;
      if (children(s, &left, &right)) {
        if (left >= symbols || right >= symbols) return false;
        for (int child : {left, right}) {
          if (state[size_t(child)] == Open) return false;
          if (state[size_t(child)] == Unseen && next < 0) next = child;
        }
      }
      if (next < 0) {
        state[size_t(s)] = Done;
        path.pop_back();
      } else {
        state[size_t(next)] = Open;
        path.push_back(next);
      }
    }
  }
  return true;
}

// Checks one pair header at `at`, moves past it and reads its sizes into the part.
const char* PairFault(const std::vector<uint8_t>& b, size_t* at, SyzygyPart* part) {
  const size_t p = *at;
  if (p + 2 > b.size()) return "the header is cut short";
  part->pairAt = p;
  part->flags = b[p];
  part->single = b[p] & SingleValue;
  if (part->single) {
    *at = p + 2;
    return nullptr;
  }
  if (p + 10 > b.size()) return "the header is cut short";
  const int blockBits = b[p + 1], indexBits = b[p + 2];
  const int maxLength = b[p + 8], minLength = b[p + 9];
  if (blockBits > MostCodeBits || indexBits >= 2 * MostCodeBits) return "a pair header has impossible sizes";
  if (minLength > maxLength || maxLength > MostCodeBits) return "a pair header has impossible code lengths";
  part->blockBits = blockBits;
  part->indexBits = indexBits;
  part->blocks = ReadU32(&b[p + 4]);
  part->lengthEntries = part->blocks + b[p + 3];
  const size_t lengths = size_t(maxLength - minLength + 1);
  const size_t symbolsAt = p + 12 + 2 * lengths;
  if (symbolsAt > b.size()) return "the header is cut short";
  const int symbols = ReadU16(&b[symbolsAt - 2]);
  if (symbols == 0 || symbols >= MostSymbols) return "a symbol table has an impossible size";
  if (symbolsAt + 3 * size_t(symbols) > b.size()) return "the header is cut short";
  if (!SymbolsFormTree(&b[symbolsAt], symbols)) return "a symbol table is not a tree of pairs";
  *at = symbolsAt + 3 * size_t(symbols) + (symbols & 1);
  return nullptr;
}

const char* SyzygyFault(const std::string& path, const std::vector<uint8_t>& b, uint64_t size,
                        std::string_view stem, bool wdl) {
  if (size < SyzygyAlignment + SyzygyRemainder || size % SyzygyAlignment != SyzygyRemainder)
    return "its size is not one a table can have";
  if (std::memcmp(b.data(), wdl ? WdlMagic : DtzMagic, 4) != 0) return "no table magic";
  MaterialKey named = 0;
  ParseSyzygyName(stem, &named);
  const int men = MenOf(named);
  const uint8_t flags = b[4];
  if (flags >> 4 != men) return "the header names another number of men";
  const bool whitePawns = named >> (4 * Pawn) & 15, blackPawns = named >> (4 * Pawn + 20) & 15;
  const bool pawns = whitePawns || blackPawns;
  if (bool(flags & SyzygyPawns) != pawns) return "the header disagrees with the name about pawns";
  // Piece lists: one after an order byte, or one per pawn file, each after its order byte;
  // the high nibbles hold the second side's list in a split win/draw/loss table.
  const bool bothSides = wdl && (flags & SyzygySplit);
  const int lists = pawns ? PawnFiles : 1, sides = bothSides ? 2 : 1;
  // The parts in the order of their pair headers: by pawn file, then by side.
  std::vector<SyzygyPart> parts(size_t(lists * sides));
  size_t at = 5;
  for (int list = 0; list < lists; ++list) {
    // The order byte, and with pawns of both colours a second one.
    at += whitePawns && blackPawns ? 2 : 1;
    if (at + size_t(men) > b.size()) return "the header is cut short";
    if (!PiecesMatch(&b[at], men, 0, named)) return "the header's pieces are not the name's";
    if (bothSides && !PiecesMatch(&b[at], men, 4, named)) return "the header's pieces are not the name's";
    for (int side = 0; side < sides; ++side) {
      SyzygyPart& part = parts[size_t(list * sides + side)];
      part.men = men;
      part.pawnFile = list;
      for (int i = 0; i < men; ++i) part.pieces[i] = uint8_t(b[at + size_t(i)] >> (4 * side) & 15);
    }
    at += size_t(men);
  }
  at += at & 1;
  for (SyzygyPart& part : parts)
    if (const char* fault = PairFault(b, &at, &part)) return fault;
  return SyzygyLayoutFault(path, b, size, parts, at, wdl, pawns, whitePawns && blackPawns);
}

const char* GaviotaFault(const std::string& path, std::vector<uint8_t>& b, uint64_t size) {
  if (size < GaviotaOffsetsAt + 8) return "shorter than a table's header";
  if (ReadU32(&b[GaviotaBlockBytesAt]) != GaviotaBlockBytes) return "no table header";
  const uint32_t first = ReadU32(&b[GaviotaOffsetsAt]);
  if (ReadU32(&b[GaviotaFirstOffsetAt]) != first) return "the header disagrees with its block index";
  if (first < GaviotaOffsetsAt + 8 || (first - GaviotaOffsetsAt) % 4 != 0 || first > size)
    return "the block index is not one a table can have";
  if (first > b.size() && !ReadStart(path, first, &b, &size)) return "cannot be read";
  // Every block lies between the index and the file's end, the last one ending it.
  uint32_t previous = first;
  for (size_t at = GaviotaOffsetsAt + 4; at < first; at += 4) {
    const uint32_t offset = ReadU32(&b[at]);
    if (offset < previous) return "the block index runs backwards";
    previous = offset;
  }
  if (previous != size) return "the blocks do not end with the file";
  return nullptr;
}

}  // namespace

const char* FormatFault(const std::string& path, const std::string& name) {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
  if (!ReadStart(path, HeaderBytes, &bytes, &size)) return "cannot be read";
  if (size == 0) return "empty";
  if (EndsWith(name, ".rtbw")) return SyzygyFault(path, bytes, size, name.substr(0, name.size() - 5), true);
  if (EndsWith(name, ".rtbz")) return SyzygyFault(path, bytes, size, name.substr(0, name.size() - 5), false);
  return GaviotaFault(path, bytes, size);
}

}  // namespace yorvex
