/*
 * Fills the attack tables once per process, however many tests ask; call_once makes concurrent
 * callers wait until they are ready.
 */
#include "support/board_setup.h"

#include <mutex>

#include "board/attacks.h"
#include "board/bitboard.h"

namespace {

Bitboard TestRookAttacks[RookAttackEntries];
Bitboard TestBishopAttacks[BishopAttackEntries];

}  // namespace

void InitBoardForTests() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitAttackTables(TestRookAttacks, TestBishopAttacks);
  });
}
