// The zero-window searches of a side in check: all, cut and low-depth nodes, and the
// exclusion search for the singular test. One frame: the hash move first, then every
// evasion ordered by captures, killers and history; no null move, no internal deepening.
#include "search/node_common.h"

namespace {

// All and Exclude share the last child branch in InCheckNode; they differ in table key, probe
// rules, the skipped move and the lower-bound store.
enum class CheckNode { All, Cut, Low, Exclude };

template <CheckNode K>
constexpr ProbeRules CheckProbeRules = K == CheckNode::All   ? AllCheckProbe
                                       : K == CheckNode::Cut ? CutCheckProbe
                                       : K == CheckNode::Low ? LowCheckProbe
                                                             : ExcludeCheckProbe;

template <Color Us, CheckNode K>
int InCheckNode(Position* pos, int beta, int depth, Move excluded) {
  constexpr Color Them = ~Us;
  constexpr bool AllLike = K == CheckNode::All || K == CheckNode::Exclude;
  int value;
  if (ZeroWindowEntry(pos, beta, true, &value)) return value;
  PlyState* s = pos->state;
  // A search without the excluded move answers a different question, so its results live under a
  // separate key and never stand for the full position.
  const uint64_t key = K == CheckNode::Exclude ? ExclusionKey(s->key, excluded) : s->key;
  Move hash = NoMove;
  if (ProbeZeroWindow<CheckProbeRules<K>>(pos, key, beta, depth, false, &hash, &value)) return value;
  // The hash move is played before any evasion is generated, so it must first prove playable here;
  // castling is dropped because it cannot answer a check.
  if (hash && (MoveKindOf(hash) == KindCastle || !IsPseudoLegal<Us>(pos, hash))) hash = NoMove;
  if (K == CheckNode::Exclude && hash && SameMove(hash, excluded)) hash = NoMove;

  int singular = 0;
  // Depth 16 runs the exclusion searches at 16 - min(8, 12) = 8. After a stop their values mean
  // nothing, so the node returns before storing anything.
  if (K == CheckNode::Cut && depth >= 16 && hash) {
    bool stopped;
    singular = SingularExtension<Us, true>(pos, beta, depth, hash, &stopped);
    if (stopped) return 0;
  }

  const int extra = ExtraExtendInCheck ? 1 : 0;
  const int lazy = K == CheckNode::Low ? NarrowLazyMargin : WideLazyMargin;
  // A low node at depth 1 can call its checked child at depth 0; such entries are stored as depth
  // 1.
  const int storeDepth = std::max(depth, 1);
  // If no evasion proves legal, this mate score survives to the end and is the node's value.
  int best = MatedScore(pos->height);
  int mc = 0;
  int pruned = 0;

  // Two rounds: the hash move alone, then every other evasion.
  Move list[MaxMoves + 1];
  for (int round = 0; round < 2; ++round) {
    const bool hashRound = round == 0;
    if (hashRound) {
      if (!hash) continue;
      list[0] = hash;
      list[1] = NoMove;
    } else {
      Move* end = GenEvasions<Us>(pos, list, ~Bitboard(0));
      // The hash move had its own round, so it is taken out here to avoid searching it twice.
      if (hash) end = RemoveMove(list, end, hash);
      ScoreEvasions(pos, list, end, K == CheckNode::Low);
    }
    for (const Move* p = list; *p; ++p) {
      const Move m = *p;
      // The skip leaves mc and best alone: when the excluded move is the only legal one, the mate
      // score comes back and the move looks singular.
      if (K == CheckNode::Exclude && SameMove(m, excluded)) continue;
      // With beta above 0 a draw cannot fail high, so 0 is taken without a search. The move still
      // counts in mc.
      if (beta > 0 && IsReversal(pos, m)) {
        best = std::max(best, 0);
        ++mc;
        continue;
      }
      // Near the horizon an interposition that loses material is skipped.
      if (K == CheckNode::Low && !hashRound && (m & InterpositionBit) && beta > MateThreshold &&
          !SeeSafe<Us>(pos, m)) {
        ++pruned;
        continue;
      }

      MakeColor<Us>(pos, m);
      Evaluate(pos, beta - lazy, beta + lazy, m, depth);
      // Legality is tested only after the move is made; an illegal evasion is taken back without
      // raising mc, so it does not affect later reductions.
      if (LeftKingInCheck<Us>(pos)) {
        UnmakeColor<Us>(pos, m);
        continue;
      }
      // The child: a check is answered by the in-check node; the cut node reduces its
      // later evasions and extends a singular hash move.
      const PlyState* c = pos->state;
      const bool check = GivesCheck<Us>(pos);
      int v;
      if (c->evalExact) {
        v = -c->eval;
      } else if constexpr (K == CheckNode::Low) {
        // A checking evasion costs one ply, any other two. Without the extra extension, depth 3
        // leaves 1 for a non-checking move and goes to QSearch, while depth 4 leaves 2 and goes to
        // SearchLow.
        if (check)
          v = -SearchLowCheck<Them>(pos, 1 - beta, depth + extra - 1);
        else if (depth + extra - 2 <= 1)
          v = -QSearch<Them>(pos, 1 - beta, 0);
        else
          v = -SearchLow<Them>(pos, 1 - beta, depth + extra - 2);
      } else if constexpr (K == CheckNode::Cut) {
        const bool extended = hashRound && singular > 0;
        if (check) {
          // For a checking move a singular value of 1 changes nothing, as depth - 1 results either
          // way; 2 keeps the full depth and 3 adds a ply.
          const int d = extended ? depth + singular - 2 : depth - 1;
          v = d <= 9 ? -SearchLowCheck<Them>(pos, 1 - beta, d) : -SearchAllCheck<Them>(pos, 1 - beta, d);
        } else {
          bool full = true;
          if (mc > 0) {
            // The extra reduction grows slowly: 0 at depth 8, 1 at 9, 2 at 11, 3 at 15. At depth
            // 15 with mc 3 and no extra, the first search runs at 15 - 2 - 3 - 3 = 7, and only a
            // result reaching beta is repeated at 13.
            const int l = depth > 8 ? FloorLog2(depth - 7) : 0;
            v = -SearchAsAll<Them>(pos, 1 - beta, depth + extra - std::min(mc, 2) - l - 3, false);
            full = v >= beta;
          }
          if (full) v = -SearchAsAll<Them>(pos, 1 - beta, depth + (extended ? singular : extra) - 2, false);
        }
      } else {
        static_assert(AllLike);
        if (check) {
          v = depth - 1 <= 9 ? -SearchLowCheck<Them>(pos, 1 - beta, depth - 1)
                             : -SearchCutCheck<Them>(pos, 1 - beta, depth - 1);
        } else {
          bool full = true;
          // Later moves lose one or two more plies first: at depth 12 without extra, mc 1 gives 9
          // and mc 2 or more gives 8. A fail high is confirmed at the full 10 before it counts.
          if (mc > 0) {
            v = -SearchAsCut<Them>(pos, 1 - beta, depth + extra - std::min(mc, 2) - 2, false);
            full = v >= beta;
          }
          if (full) v = -SearchAsCut<Them>(pos, 1 - beta, depth + extra - 2, false);
        }
      }
      UnmakeColor<Us>(pos, m);
      // The move is already unmade, so the position is restored; the value of a stopped child is
      // dropped and nothing reaches the table.
      if (Stopped(pos)) return 0;

      // Fail high: into the table.
      if (v >= beta) {
        if (K == CheckNode::All)
          StoreLowerAll(key, m, storeDepth, v, s->age);
        else
          StoreLower(key, m, storeDepth, v, 0, s->age);
        return v;
      }
      best = std::max(best, v);
      ++mc;
    }
  }

  // Skipped evasions may have saved the king: no mate is claimed then.
  if (K == CheckNode::Low && pruned > 0 && best < MateThreshold) best = beta - 1;
  // No searched evasion reached beta, so best is stored as an upper bound, under the exclusion key
  // for an Exclude node.
  if (K == CheckNode::Cut)
    StoreUpperCut(key, storeDepth, best, s->age);
  else
    StoreUpper(key, storeDepth, best, 0, s->age);
  return best;
}

}  // namespace

template <Color Us>
int SearchAllCheck(Position* pos, int beta, int depth) {
  return InCheckNode<Us, CheckNode::All>(pos, beta, depth, NoMove);
}
template <Color Us>
int SearchCutCheck(Position* pos, int beta, int depth) {
  return InCheckNode<Us, CheckNode::Cut>(pos, beta, depth, NoMove);
}
template <Color Us>
int SearchLowCheck(Position* pos, int beta, int depth) {
  return InCheckNode<Us, CheckNode::Low>(pos, beta, depth, NoMove);
}
// The one entry that passes a real excluded move; SingularExtension and SearchPV call it when the
// side to move is in check.
template <Color Us>
int SearchExcludeCheck(Position* pos, int beta, int depth, Move excluded) {
  return InCheckNode<Us, CheckNode::Exclude>(pos, beta, depth, excluded);
}

template int SearchAllCheck<White>(Position*, int, int);
template int SearchAllCheck<Black>(Position*, int, int);
template int SearchCutCheck<White>(Position*, int, int);
template int SearchCutCheck<Black>(Position*, int, int);
template int SearchLowCheck<White>(Position*, int, int);
template int SearchLowCheck<Black>(Position*, int, int);
template int SearchExcludeCheck<White>(Position*, int, int, Move);
template int SearchExcludeCheck<Black>(Position*, int, int, Move);
