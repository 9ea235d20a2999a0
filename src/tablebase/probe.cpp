#include "tablebase/probe.h"

#include "tables/memory.h"
#include "tablebase/binding.h"
#include "tablebase/probe_record.h"

uint8_t TotalsLoaded = 0;

namespace {

// The low four bits of a cache entry hold the result + 1; the rest is the key's.
constexpr uint64_t ResultBits = 15;

// Positions the tables never see: castling rights, or the side to move able to
// take the enemy king.
bool Unprobeable(const Position* pos) {
  const PlyState* s = pos->state;
  if (s->castling) return true;
  return pos->whiteToMove ? (s->whiteAttacks & pos->pieceBB[BlackKing]) != 0
                          : (s->blackAttacks & pos->pieceBB[WhiteKing]) != 0;
}

// One 64-bit word per entry, read and written whole, without a lock.
uint64_t LoadEntry(const uint64_t* entry) { return __atomic_load_n(entry, __ATOMIC_RELAXED); }
void StoreEntry(uint64_t* entry, uint64_t value) { __atomic_store_n(entry, value, __ATOMIC_RELAXED); }

}  // namespace

bool TripleProbe(Position* pos, int32_t* result, bool weak, bool lookup) {
  if (Unprobeable(pos)) return false;
  const uint64_t key = pos->state->key;
  uint64_t* entry = TripleCacheTable ? TripleCacheTable + (key & TripleCacheMask) : nullptr;
  if (entry) {
    const uint64_t cached = LoadEntry(entry);
    if (((cached ^ key) & ~ResultBits) == 0) {
      *result = int32_t(cached & ResultBits) - 1;
      CountUp(pos->tbHits);
      return true;
    }
  }
  if (!TriplesLoaded) return false;
  ProbeRecord record;
  if (!BuildProbeRecord(pos, record, ProbeKind::Triple)) return false;
  const uint8_t mode = lookup ? YorvexLookupProbe : weak ? YorvexWeakProbe : YorvexDefiniteProbe;
  int32_t value = 0;
  if (!Yorvex.YorvexTripleLibScore(record, &value, mode)) return false;
  if (value < -1 || value > 14) return false;
  if (entry) StoreEntry(entry, (key & ~ResultBits) | uint64_t(value + 1));
  *result = value;
  CountUp(pos->nodes, uint64_t(record[YorvexNodeCount]));
  CountUp(pos->tbHits);
  return true;
}

bool TotalProbe(Position* pos, int32_t* result) {
  if (Unprobeable(pos) || !TotalsLoaded) return false;
  ProbeRecord record;
  if (!BuildProbeRecord(pos, record, ProbeKind::Total)) return false;
  uint8_t code = 0;
  if (!Yorvex.YorvexTotalLibScore(record, &code, 1) || code == 0) return false;
  *result = code;
  CountUp(pos->tbHits);
  return true;
}
