#include "tablebase/library/syzygy_blocks.h"

#include <vector>

namespace yorvex {

namespace {

constexpr int LeafSymbol = 0xFFF;

uint64_t BigEndian(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
  return value;
}

// The canonical code of a pair header: the first symbol of each code length, the
// lowest code of each length left-aligned in 64 bits, and how many values each symbol
// stands for.
struct Code {
  int minLength = 0, maxLength = 0;
  std::vector<uint32_t> first;  // by length - minLength
  std::vector<uint64_t> lowest;
  std::vector<uint32_t> values;

  bool Read(const uint8_t* pair) {
    maxLength = pair[8];
    minLength = pair[9];
    const int lengths = maxLength - minLength + 1;
    first.resize(size_t(lengths));
    lowest.assign(size_t(lengths), 0);
    for (int i = 0; i < lengths; ++i) first[size_t(i)] = uint32_t(pair[10 + 2 * i] | pair[11 + 2 * i] << 8);
    for (int i = lengths - 2; i >= 0; --i)
      lowest[size_t(i)] = (lowest[size_t(i) + 1] + first[size_t(i)] - first[size_t(i) + 1]) / 2;
    // Each length's lowest code must fit in that many bits.
    for (int i = 0; i < lengths; ++i) {
      const int length = minLength + i;
      if (length < 1 || length > 64 || (length < 64 && lowest[size_t(i)] >> length)) return false;
      lowest[size_t(i)] <<= 64 - length;
    }
    const uint8_t* table = pair + 12 + 2 * lengths;
    const int symbols = pair[10 + 2 * lengths] | pair[11 + 2 * lengths] << 8;
    // Symbols are pairs of other symbols; the format checks made sure they form a tree.
    values.assign(size_t(symbols), 0);
    std::vector<bool> done(size_t(symbols), false);
    std::vector<int> stack;
    for (int root = 0; root < symbols; ++root) {
      stack.push_back(root);
      while (!stack.empty()) {
        const int s = stack.back();
        const uint8_t* w = table + 3 * s;
        const int left = (w[1] & 15) << 8 | w[0], right = w[2] << 4 | w[1] >> 4;
        if (done[size_t(s)]) {
          stack.pop_back();
        } else if (right == LeafSymbol) {
          values[size_t(s)] = 1;
          done[size_t(s)] = true;
          stack.pop_back();
        } else if (done[size_t(left)] && done[size_t(right)]) {
          values[size_t(s)] = values[size_t(left)] + values[size_t(right)];
          done[size_t(s)] = true;
          stack.pop_back();
        } else {
          if (!done[size_t(left)]) stack.push_back(left);
          if (!done[size_t(right)]) stack.push_back(right);
        }
      }
    }
    return true;
  }
};

// Decodes symbols until they stand for `count` values. The generator fills a block with
// whole codes and zero bits after them; its last symbol may stand for more values than
// the block keeps, but only when no further code would have fitted. False when a code
// names no symbol, the codes run past the block or what follows them is not that.
bool DecodesExactly(const Code& code, const uint8_t* data, uint64_t blockBytes, uint64_t count) {
  const uint64_t bitsInBlock = blockBytes * 8;
  uint64_t bits = BigEndian(data, 8), used = 0;
  uint64_t next = 8;  // the next byte to shift in
  int empty = 0;      // bits shifted out and not yet refilled
  const int lengths = code.maxLength - code.minLength + 1;
  bool over = false;
  while (count > 0) {
    int i = 0;
    while (i < lengths && bits < code.lowest[size_t(i)]) ++i;
    if (i == lengths) return false;
    const int length = code.minLength + i;
    const uint64_t symbol = code.first[size_t(i)] + ((bits - code.lowest[size_t(i)]) >> (64 - length));
    if (symbol >= code.values.size()) return false;
    over = code.values[symbol] > count;
    count -= over ? count : code.values[symbol];
    used += uint64_t(length);
    if (used > bitsInBlock) return false;
    bits = length >= 64 ? 0 : bits << length;
    empty += length;
    while (empty >= 8) {
      empty -= 8;
      if (next < blockBytes + 8) bits |= uint64_t(data[next]) << empty;
      ++next;
    }
  }
  if (over && bitsInBlock - used >= uint64_t(code.maxLength)) return false;
  if (used % 8 && (data[used / 8] & (0xFF >> (used % 8)))) return false;
  for (uint64_t byte = (used + 7) / 8; byte < blockBytes; ++byte)
    if (data[byte]) return false;
  return true;
}

}  // namespace

const char* BlocksFault(const SyzygyPart& part, const uint8_t* pair, const uint8_t* lengths,
                        const BlockSource& block, uint64_t step) {
  if (part.single) return nullptr;
  Code code;
  if (!code.Read(pair)) return "a pair header's code lengths do not make a code";
  const uint64_t blockBytes = uint64_t(1) << part.blockBits;
  for (uint64_t b = 0; b < part.blocks; b += step) {
    const uint8_t* data = block(b);
    if (!data) return "cannot be read";
    const uint64_t values = uint64_t(lengths[2 * b] | lengths[2 * b + 1] << 8) + 1;
    if (!DecodesExactly(code, data, blockBytes, values)) return "a block does not decode to its length";
  }
  return nullptr;
}

}  // namespace yorvex
