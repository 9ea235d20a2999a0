/*
 * Runs the staged move picker over real positions and checks which moves it hands out, in which
 * stage and how often. A Board parses a FEN and computes its attack state, RunNormalPicker drains
 * a picker into a list of Served records, and the tests compare that list with the legal move
 * generator and with move counts read from perft files. Other tests drive the capture-and-check,
 * low-depth and prepared-list modes directly. The rest cover the parts around the picker:
 * pseudo-legality, the quiet-move sort, the history arithmetic, the killer slots and the
 * quiet-move classification. The Chess960 switch and the history table are shared by the whole
 * process, so they are restored or cleared around the tests that depend on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/attack_state.h"
#include "board/board_options.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "movegen/capture_score.h"
#include "movegen/gen.h"
#include "movegen/history.h"
#include "movegen/history_update.h"
#include "movegen/picker.h"
#include "movegen/see.h"
#include "support/board_setup.h"

namespace {

// Switches the global UCI_Chess960 option for one scope. Declare it before the Board it is meant
// for, so that the FEN is parsed and the moves are read under the same castling rules.
class Chess960Setting {
 public:
  // The member initializer saves the old value before the body overwrites it, so nested or
  // repeated settings unwind correctly.
  explicit Chess960Setting(bool on) : saved_(UCI_Chess960) { UCI_Chess960 = on; }
  ~Chess960Setting() { UCI_Chess960 = saved_; }

 private:
  uint8_t saved_;
};

// A position ready for the picker: the attack state is computed straight after parsing, because
// check detection reads the checkers from it.
struct Board {
  std::unique_ptr<Position> pos = std::make_unique<Position>();
  explicit Board(const std::string& fen) {
    ParseFen(pos.get(), fen.c_str());
    ComputeAttacks(pos.get());
  }
  // The destructor body runs before the members are destroyed, so the position's stack is released
  // while the Position itself is still alive.
  ~Board() { FreePositionStack(pos.get()); }
  Position* get() const { return pos.get(); }
  Move Parse(const char* text) const { return TextToMove(pos.get(), text); }
};

// The text is copied into the returned string, so the local buffer may go out of scope. The
// longest ordinary move text, such as e7e8q, needs six characters with its terminator.
std::string Text(Move m) {
  char buf[8];
  return MoveToText(m, buf);
}

// Reads the stored checkers and computes nothing, so after a Make or Unmake the attack state must
// be refreshed first.
bool InCheckNow(const Position* pos) {
  return pos->whiteToMove ? pos->state->whiteCheckers != 0 : pos->state->blackCheckers != 0;
}

// Identities of the legal moves, by the generators' own make-and-test path.
std::set<Move> LegalIdentities(Position* pos) {
  // No chess position has more than 218 legal moves, so 512 entries leave ample room.
  Move list[512];
  Move* end = GenLegalMoves(pos, list);
  std::set<Move> result;
  for (Move* p = list; p < end; ++p) result.insert(*p & MoveIdentityMask);
  // Generating tests moves on the board itself, so the attack state is computed again for callers
  // that go on to read checkers or run a picker.
  ComputeAttacks(pos);
  return result;
}

// Tells whether a pseudo-legal move is legal by playing it. King safety has to be asked between
// Make and Unmake, and the attacks are recomputed afterwards so that the caller finds the position
// usable again.
bool LegalAfterMake(Position* pos, Move m) {
  Make(pos, m);
  const bool safe = MoverKingSafe(pos);
  Unmake(pos, m);
  ComputeAttacks(pos);
  return safe;
}

// The stage is read after NextMove has returned, so it is where the picker stands by then. The
// hash move, for one, is recorded with the stage that follows it.
struct Served {
  Move move;
  uint32_t stageAfter;
};

// Runs a normal-mode picker to the end; the position is left as it was.
std::vector<Served> RunNormalPicker(Position* pos, Move hash, Move killer1, Move killer2) {
  // The killer slots hold 16 bits, so the cast drops any score bits above them. The picker takes
  // its killers from the ply state and not as arguments, which is why they are planted here.
  pos->state->killer1 = uint16_t(killer1);
  pos->state->killer2 = uint16_t(killer2);
  auto mp = std::make_unique<MovePicker>();
  StartNormalPicker(mp.get(), hash);
  std::vector<Served> served;
  while (Move m = NextMove(pos, mp.get())) {
    served.push_back({m, mp->stage});
    // Stops a picker that repeats itself for ever. The loop then leaves with 601 moves, and the
    // check below fails if yet another move comes.
    if (served.size() > 600) break;
  }
  EXPECT_EQ(NextMove(pos, mp.get()), NoMove) << "an exhausted picker stays exhausted";
  return served;
}

// Every legal move exactly once, nothing twice, and nothing but pseudo-legal moves.
void ExpectEachLegalMoveOnce(Position* pos, Move hash, Move k1, Move k2, const std::string& where) {
  // The reference set is built before the picker runs, so the two do not work on the board at the
  // same time.
  const std::set<Move> legal = LegalIdentities(pos);
  std::set<Move> seen, legalSeen;
  // The whole list is gathered before the loop body starts, so the moves made in LegalAfterMake
  // cannot disturb a picker that is still running.
  for (const Served& s : RunNormalPicker(pos, hash, k1, k2)) {
    const Move id = s.move & MoveIdentityMask;
    EXPECT_TRUE(seen.insert(id).second) << where << ": " << Text(s.move) << " twice";
    // The picker may serve moves that leave the own king in check. Such a move is accepted only if
    // playing it confirms that it is illegal; a legal one missing from the generator's set fails
    // here.
    if (legal.count(id))
      legalSeen.insert(id);
    else
      EXPECT_FALSE(LegalAfterMake(pos, s.move)) << where << ": " << Text(s.move);
  }
  // Comparing whole sets catches a legal move that was never served, which the loop above cannot
  // notice.
  EXPECT_EQ(legalSeen, legal) << where << " hash " << Text(hash) << " killers " << Text(k1)
                              << " " << Text(k2);
}

// A position with its number of legal moves, taken from the D1 field of a perft line.
struct EpdCase {
  std::string fen;
  uint64_t depth1;
};

// A file that cannot be opened gives an empty list rather than an error, so callers that need
// cases have to check for that.
std::vector<EpdCase> ReadEpd(const char* name) {
  std::vector<EpdCase> cases;
  std::ifstream in(std::string(SHARED_DIR) + "/perft/" + name);
  std::string line;
  while (std::getline(in, line)) {
    const size_t d1 = line.find(";D1 ");
    if (d1 == std::string::npos) continue;
    // From a line such as "<fen> ;D1 20 ;D2 400" the FEN is the text before the first semicolon.
    // Adding 4 skips ";D1 ", and the number parser reads 20 and stops at the space.
    cases.push_back({line.substr(0, line.find(';')), std::stoull(line.substr(d1 + 4))});
  }
  return cases;
}

class MovePickerTest : public ::testing::Test {
 protected:
  // The board tables are set up once for the suite, while the history is cleared before each test
  // so that counts left by one test do not reach the next.
  static void SetUpTestSuite() { InitBoardForTests(); }
  void SetUp() override { ClearHistory(); }
};

// Picks the hash and killer moves for a position from its own legal moves: a quiet move, a
// capture, and a move that is not playable here at all.
struct Extras {
  // Zero means that the position has no such move, and it is also what the tests pass for no hash
  // move or no killer.
  Move quiet = 0, quiet2 = 0, capture = 0;
};
// The set is walked in ascending order of identity, so the choice is the same on every run: the
// two lowest quiet moves and the lowest other move.
Extras ChooseExtras(Position* pos) {
  Extras e;
  for (Move id : LegalIdentities(pos)) {
    const bool quiet = IsQuietMove(pos, id);
    if (quiet && !e.quiet) e.quiet = id;
    else if (quiet && !e.quiet2) e.quiet2 = id;
    // Everything that is not quiet lands here, so this can also be a promotion without a capture.
    if (!quiet && !e.capture) e.capture = id;
  }
  return e;
}

// Checks the picker against two independent references, the perft count from the file and the
// legal move generator. It returns void because the ASSERT macros leave the function with a plain
// return.
void CheckFile(const char* file, bool chess960) {
  Chess960Setting setting(chess960);
  const std::vector<EpdCase> cases = ReadEpd(file);
  ASSERT_FALSE(cases.empty()) << file;
  int checked = 0;
  for (const EpdCase& c : cases) {
    Board board(c.fen);
    Position* pos = board.get();
    if (InCheckNow(pos)) continue;  // in check the searches use the evasion list
    ++checked;
    // The count of an engine nobody here wrote.
    std::set<Move> legalServed;
    // The picker serves pseudo-legal moves, so the illegal ones are filtered out before counting.
    // The set hides duplicates; those are caught by the calls further down.
    for (const Served& s : RunNormalPicker(pos, 0, 0, 0))
      if (LegalAfterMake(pos, s.move)) legalServed.insert(s.move & MoveIdentityMask);
    EXPECT_EQ(legalServed.size(), c.depth1) << c.fen;

    const Extras e = ChooseExtras(pos);
    // A promotion from a1 to h8 is impossible for either side, so this word stands for a stale
    // hash move or killer that the picker must drop.
    const Move unplayable = MakeMove(A1, H8, KindPromoQueen);
    // The three calls rotate the roles: a quiet move, a capture and the unplayable word each take
    // a turn as the hash move, and the capture and the unplayable word also sit in a killer slot.
    ExpectEachLegalMoveOnce(pos, e.quiet, e.quiet2, e.capture, c.fen);
    ExpectEachLegalMoveOnce(pos, e.capture, e.quiet, unplayable, c.fen);
    ExpectEachLegalMoveOnce(pos, unplayable, e.quiet2, e.quiet, c.fen);

    // And one ply deeper, for more variety.
    for (Move m : LegalIdentities(pos)) {
      // The loop walks a finished set of identities, so making and unmaking moves on the same
      // position does not affect it.
      Make(pos, m);
      ComputeAttacks(pos);
      if (!InCheckNow(pos)) {
        const Extras child = ChooseExtras(pos);
        ExpectEachLegalMoveOnce(pos, child.quiet2, child.quiet, child.capture,
                                c.fen + " after " + Text(m));
      }
      // The attacks must belong to the parent position again before the next move is made from it.
      Unmake(pos, m);
      ComputeAttacks(pos);
    }
  }
  // Guards against a file whose positions are nearly all skipped for being in check, which would
  // let the test pass without testing much.
  EXPECT_GT(checked, 10);
}

TEST_F(MovePickerTest, StandardPositionsServeEveryLegalMoveOnce) { CheckFile("standard.epd", false); }

TEST_F(MovePickerTest, Chess960PositionsServeEveryLegalMoveOnce) { CheckFile("chess960.epd", true); }

TEST_F(MovePickerTest, StagesComeInOrder) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
  };
  for (const char* fen : fens) {
    Board board(fen);
    Position* pos = board.get();
    const Extras e = ChooseExtras(pos);
    // The checks below need all three moves: the capture becomes the hash move and the two quiet
    // moves become the killers.
    ASSERT_TRUE(e.quiet && e.quiet2 && e.capture) << fen;
    const std::vector<Served> served = RunNormalPicker(pos, e.capture, e.quiet, e.quiet2);
    ASSERT_GE(served.size(), 4u);
    EXPECT_TRUE(SameMove(served[0].move, e.capture)) << fen;
    // The picker has already moved on to generating captures when the hash move comes back, so
    // that is the stage recorded with it.
    EXPECT_EQ(served[0].stageAfter, uint32_t(StageGenCaptures));

    uint32_t lastStage = 0;
    // The largest possible word, so that the first move of a stage passes the descending-order
    // check. It is set again at each change of stage, since order holds only within a stage.
    Move lastWord = ~0u;
    const Bitboard enemy = pos->pieceBB[pos->whiteToMove ? BlackOccupancy : WhiteOccupancy];
    for (size_t i = 1; i < served.size(); ++i) {
      const Served& s = served[i];
      // The stage constants rise in serving order, so a plain comparison shows that the picker
      // does not step back.
      EXPECT_GE(s.stageAfter, lastStage) << fen << " " << Text(s.move);
      if (s.stageAfter != lastStage) lastWord = ~0u;
      lastStage = s.stageAfter;
      const bool capture = (enemy & Bit(MoveTo(s.move))) || MoveKindOf(s.move) == KindEnPassant;
      switch (s.stageAfter) {
        case StageGoodCaptures:
        case StageBadCaptures:
          EXPECT_TRUE(capture || IsPromotion(s.move)) << fen << " " << Text(s.move);
          if (s.stageAfter == StageBadCaptures) {
            // A capture is put off to this stage because the exchange on its target square loses
            // material, so the exchange test must fail for it.
            EXPECT_FALSE(pos->whiteToMove ? SeeSafe<White>(pos, s.move) : SeeSafe<Black>(pos, s.move));
          } else {
            // The score sits in the high bits above the move identity, so a larger word is a
            // better capture.
            EXPECT_LE(s.move, lastWord) << "best first";
          }
          lastWord = s.move;
          break;
        case StageKiller1: EXPECT_TRUE(SameMove(s.move, e.quiet)) << fen; break;
        case StageKiller2: EXPECT_TRUE(SameMove(s.move, e.quiet2)) << fen; break;
        case StageQuiet:
          // A capture may turn up among the quiet moves only as a promotion to something less than
          // a queen.
          EXPECT_TRUE(!capture || (IsPromotion(s.move) && MoveKindOf(s.move) != KindPromoQueen))
              << fen << " " << Text(s.move);
          EXPECT_LE(s.move, lastWord) << "quiet moves by descending word";
          lastWord = s.move;
          break;
        default: ADD_FAILURE() << "stage " << s.stageAfter;
      }
    }
    // Without this a picker that stopped after the captures would pass all the checks in the loop.
    EXPECT_GE(lastStage, uint32_t(StageQuiet)) << fen;
  }
}

// Each case names the stage in which one capture must appear. In the first, the knight takes a
// pawn on d5 and is retaken by the c6 pawn, so it gives a knight for a pawn and has to wait.
TEST_F(MovePickerTest, ExchangeEdgeCases) {
  struct Case {
    const char* name;
    const char* fen;
    const char* move;
    uint32_t stage;
  };
  const Case cases[] = {
      // NxP with the pawn defended by a pawn: class 0 and losing, so it waits for stage 6.
      {"knight takes defended pawn", "4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", StageBadCaptures},
      {"black knight takes defended pawn", "4k3/8/4n3/8/3P4/2P5/8/4K3 b - - 0 1", "e6d4",
       StageBadCaptures},
      // BxN is an even trade by class and is served at once.
      {"bishop takes knight", "4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", "g2d5", StageGoodCaptures},
      {"knight takes undefended pawn", "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5",
       StageGoodCaptures},
  };
  for (const Case& c : cases) {
    Board board(c.fen);
    const Move target = board.Parse(c.move);
    bool found = false;
    for (const Served& s : RunNormalPicker(board.get(), 0, 0, 0)) {
      if (!SameMove(s.move, target)) continue;
      found = true;
      EXPECT_EQ(s.stageAfter, c.stage) << c.name;
    }
    // The loop checks the stage only when it meets the move, so a move that was not served would
    // otherwise go unnoticed.
    EXPECT_TRUE(found) << c.name;
  }
}

TEST_F(MovePickerTest, KillersNeedAnEmptyDestination) {
  // Killer e1e2 is fine; killer d1d8 would capture: it comes with the captures instead.
  Board board("3rk3/8/8/8/8/8/8/3QK3 w - - 0 1");
  // The capture fills the first killer slot and the quiet move the second, so the picker has to
  // pass over the first without losing the second.
  const Move capture = board.Parse("d1d8"), quiet = board.Parse("e1f2");
  const std::vector<Served> served = RunNormalPicker(board.get(), 0, capture, quiet);
  int captureCount = 0;
  for (const Served& s : served) {
    if (SameMove(s.move, capture)) {
      ++captureCount;
      // Either capture stage will do, since the queen takes a rook that the king defends; what
      // matters is that the move does not come as a killer.
      EXPECT_TRUE(s.stageAfter == StageGoodCaptures || s.stageAfter == StageBadCaptures);
    }
    if (SameMove(s.move, quiet)) {
      EXPECT_EQ(s.stageAfter, uint32_t(StageKiller2));
    }
  }
  EXPECT_EQ(captureCount, 1);
}

// Castling captures nothing, though its destination holds the own rook: as a killer it
// is served in the killer stage, once.
TEST_F(MovePickerTest, Chess960CastlingKillerIsServedAsAKiller) {
  Chess960Setting setting(true);
  Board board("1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1");
  // Under Chess960 rules castling is written as the king moving to its own rook's square, so e1g1
  // names the rook on g1.
  const Move castle = board.Parse("e1g1");
  ASSERT_EQ(MoveKindOf(castle), KindCastle);
  ASSERT_TRUE(IsPseudoLegal(board.get(), castle)) << "f1 is free: king-side castling is playable";
  int count = 0;
  for (const Served& s : RunNormalPicker(board.get(), 0, castle, 0)) {
    if (!SameMove(s.move, castle)) continue;
    ++count;
    EXPECT_EQ(s.stageAfter, uint32_t(StageKiller1));
  }
  // One means that the castling move served as a killer did not come again with the quiet moves.
  EXPECT_EQ(count, 1);
}

TEST_F(MovePickerTest, CaptureAndCheckMode) {
  // Captures of the targets best first, then the checking moves; the hash move once.
  Board board("4k3/8/3p1p2/4n3/8/8/1B6/R3K2R w - - 0 1");
  Position* pos = board.get();
  const Move hash = board.Parse("a1a8");  // a check that is also in the checks list
  auto mp = std::make_unique<MovePicker>();
  // The last argument is the set of squares on which captures are wanted, here all the black
  // pieces.
  StartCaptureCheckPicker(mp.get(), hash, pos->pieceBB[BlackOccupancy]);
  std::vector<Served> served;
  while (Move m = NextMove(pos, mp.get())) served.push_back({m, mp->stage});
  ASSERT_FALSE(served.empty());
  EXPECT_TRUE(SameMove(served[0].move, hash));
  std::set<Move> seen;
  bool sawCapture = false;
  for (const Served& s : served) {
    EXPECT_TRUE(seen.insert(s.move & MoveIdentityMask).second) << Text(s.move) << " twice";
    // Only moves seen in this stage must hit a target; the hash move and the quiet checks land on
    // empty squares.
    if (s.stageAfter == StageCheckCaptures) {
      sawCapture = true;
      EXPECT_TRUE(pos->pieceBB[BlackOccupancy] & Bit(MoveTo(s.move)));
    }
  }
  EXPECT_TRUE(sawCapture);
  EXPECT_TRUE(seen.count(board.Parse("b2e5") & MoveIdentityMask));
  EXPECT_TRUE(seen.count(board.Parse("h1h8") & MoveIdentityMask)) << "a quiet check";
  EXPECT_FALSE(seen.count(board.Parse("h1h2") & MoveIdentityMask)) << "not a check";
}

TEST_F(MovePickerTest, LowDepthModeServesTheHashMoveOnce) {
  Board board("4k3/8/3p1p2/4n3/8/8/1B6/R3K2R w - - 0 1");
  Position* pos = board.get();
  // The three hash moves are a capture, a quiet check and a quiet move without check, so each
  // would also turn up in a different part of the generated moves.
  for (const char* hashText : {"b2e5", "a1a8", "h1h5"}) {
    const Move hash = board.Parse(hashText);
    auto mp = std::make_unique<MovePicker>();
    StartLowDepthPicker(mp.get(), hash, -30000);
    int hashCount = 0;
    while (Move m = NextMove(pos, mp.get())) hashCount += SameMove(m, hash);
    EXPECT_EQ(hashCount, 1) << hashText;
    // An exhausted low-depth picker comes to rest in its last stage.
    EXPECT_EQ(mp->stage, uint32_t(StageGainMoves));
  }
}

TEST_F(MovePickerTest, PreparedListIsServedInOrder) {
  Board board("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  auto mp = std::make_unique<MovePicker>();
  // All three moves are playable in this position, as assertion builds stop the picker on one that
  // is not.
  const Move list[] = {board.Parse("h1h8"), board.Parse("e1d1"), board.Parse("e1g1")};
  std::copy(std::begin(list), std::end(list), mp->moves);
  // A prepared list has no separate length, so NoMove has to mark its end.
  mp->moves[3] = NoMove;
  StartPreparedPicker(mp.get());
  for (Move m : list) EXPECT_EQ(NextMove(board.get(), mp.get()), m);
  // Asked twice, because the first NoMove must not carry the picker past the end of the list.
  EXPECT_EQ(NextMove(board.get(), mp.get()), NoMove);
  EXPECT_EQ(NextMove(board.get(), mp.get()), NoMove);
}

#ifndef NDEBUG
// The assertion builds stop a picker that would serve a move this position cannot play.
using MovePickerDeathTest = MovePickerTest;
// The fixture alias ends in DeathTest, and googletest runs suites with such names before the
// others.
TEST_F(MovePickerDeathTest, AServedMoveMustBePlayableHere) {
  // In this style the child process starts the test program afresh and runs this one test, which
  // is more dependable than a bare fork when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Board board("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  auto mp = std::make_unique<MovePicker>();
  mp->moves[0] = MakeMove(A2, A4);  // no pawn on a2
  mp->moves[1] = NoMove;
  StartPreparedPicker(mp.get());
  // The text must appear in what the dying process writes to its error output, so a crash for
  // another reason does not count.
  EXPECT_DEATH(NextMove(board.get(), mp.get()), "ServedSoundly");
}
#endif

TEST_F(MovePickerTest, PseudoLegality) {
  struct Case {
    const char* name;
    const char* fen;
    // The words are built directly and not parsed from text, so that moves no position could
    // produce can be tried too.
    Move move;
    bool chess960;
    bool expected;
  };
  // Pseudo-legal is stricter here for the king than for other pieces: a step onto an attacked
  // square is refused, as is castling out of or through check. Long castling with b1 attacked is
  // still accepted, because the king crosses only d1 and c1. In the Chess960 cases the castling
  // destination is the rook's square.
  const Case cases[] = {
      {"plain knight", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", MakeMove(F1, G3), false, true},
      {"knight off its pattern", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", MakeMove(F1, F3), false, false},
      {"empty origin", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", MakeMove(D1, D2), false, false},
      {"enemy piece on origin", "4k3/8/8/8/8/8/8/4KN2 b - - 0 1", MakeMove(F1, G3), false, false},
      {"capture own piece", "4k3/8/8/8/8/6P1/8/4KN2 w - - 0 1", MakeMove(F1, G3), false, false},
      {"capture the king", "8/8/8/8/8/6k1/8/4KN2 w - - 0 1", MakeMove(F1, G3), false, false},
      {"rook blocked", "4k3/8/8/8/8/8/R1P5/4K3 w - - 0 1", MakeMove(A2, D2), false, false},
      {"rook capture", "4k3/8/8/8/8/8/R1p5/4K3 w - - 0 1", MakeMove(A2, C2), false, true},
      {"bishop blocked", "4k3/8/8/8/8/2p5/8/B3K3 w - - 0 1", MakeMove(A1, D4), false, false},
      {"queen diagonal", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", MakeMove(A1, H8), false, true},
      {"king into attack", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", MakeMove(E1, E2), false, false},
      {"king step", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", MakeMove(E1, E2), false, true},
      {"promotion kind on a king", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
       MakeMove(E1, E2, KindPromoQueen), false, false},
      {"castling kind on a rook", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", MakeMove(H1, F1, KindCastle),
       false, false},
      {"kind 2", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", MakeMove(H1, F1, 2), false, false},
      {"en passant kind on a rook", "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
       MakeMove(H1, F1, KindEnPassant), false, false},
      {"castle short", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", MakeMove(E1, G1, KindCastle), false, true},
      {"castle without the right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", MakeMove(E1, G1, KindCastle),
       false, false},
      {"castle through attack", "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", MakeMove(E1, G1, KindCastle),
       false, false},
      {"castle out of check", "4k3/8/8/8/8/8/4r3/4K2R w K - 0 1", MakeMove(E1, G1, KindCastle),
       false, false},
      {"castle long, b1 attacked", "4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1",
       MakeMove(E1, C1, KindCastle), false, true},
      {"castle long, b1 occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", MakeMove(E1, C1, KindCastle),
       false, false},
      {"black castles long", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", MakeMove(E8, C8, KindCastle), false,
       true},
      {"king two files without castling kind", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", MakeMove(E1, G1),
       false, false},
      {"pawn push", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MakeMove(E2, E3), false, true},
      {"double step", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MakeMove(E2, E4), false, true},
      {"double step onto a piece", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", MakeMove(E2, E4), false,
       false},
      {"double step through a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", MakeMove(E2, E4), false,
       false},
      {"double step from the third rank", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", MakeMove(E3, E5),
       false, false},
      {"black double step", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", MakeMove(E7, E5), false, true},
      {"pawn backwards", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", MakeMove(E3, E2), false, false},
      {"pawn push onto a piece", "4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", MakeMove(E2, E3), false,
       false},
      {"pawn capture", "4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", MakeMove(E2, D3), false, true},
      {"pawn diagonal to empty", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MakeMove(E2, D3), false, false},
      {"capture across the edge", "4k3/8/8/8/8/7p/P7/4K3 w - - 0 1", MakeMove(A2, H3), false,
       false},
      {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", MakeMove(E5, D6, KindEnPassant), false,
       true},
      {"en passant on the wrong square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
       MakeMove(E5, F6, KindEnPassant), false, false},
      {"en passant without kind", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", MakeMove(E5, D6), false,
       false},
      {"promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MakeMove(A7, A8, KindPromoQueen), false,
       true},
      {"promotion capture", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", MakeMove(A7, B8, KindPromoKnight),
       false, true},
      {"last rank without promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MakeMove(A7, A8), false,
       false},
      {"promotion kind short of the last rank", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1",
       MakeMove(A2, A3, KindPromoQueen), false, false},
      {"black promotion", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", MakeMove(A2, A1, KindPromoRook), false,
       true},
      {"960 castle", "r3k2r/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", MakeMove(E1, G1, KindCastle), true,
       true},
      {"960 castle long, c1 d1 empty", "r3k2r/8/8/8/8/8/8/1R2K1R1 w GB - 0 1",
       MakeMove(E1, B1, KindCastle), true, true},
      {"960 castle long, d1 occupied", "r3k2r/8/8/8/8/8/8/1R1NK1R1 w GB - 0 1",
       MakeMove(E1, B1, KindCastle), true, false},
      {"960 castle, path attacked", "r3k2r/8/8/8/8/8/5r2/1R2K1R1 w GB - 0 1",
       MakeMove(E1, G1, KindCastle), true, false},
      {"960 castle without the right", "r3k2r/8/8/8/8/8/8/1R2K1R1 w B - 0 1",
       MakeMove(E1, G1, KindCastle), true, false},
      {"960 castle with a knight", "r3k2r/8/8/8/8/8/8/1R2K1N1 w B - 0 1",
       MakeMove(E1, G1, KindCastle), true, false},
      {"960 king two files is a king move", "r3k2r/8/8/8/8/8/8/1R2K1R1 w GB - 0 1",
       MakeMove(E1, G1), true, false},
      {"960 rook next to the king", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", MakeMove(F1, G1, KindCastle),
       true, true},
  };
  for (const Case& c : cases) {
    // The setting comes before the Board, so the castling rights in the FEN are read under the
    // rules of this case.
    Chess960Setting setting(c.chess960);
    Board board(c.fen);
    EXPECT_EQ(IsPseudoLegal(board.get(), c.move), c.expected) << c.name;
  }
}

// Every word the generators give is accepted, and nothing else is.
TEST_F(MovePickerTest, PseudoLegalityAgreesWithTheGenerators) {
  for (bool chess960 : {false, true}) {
    Chess960Setting setting(chess960);
    for (const EpdCase& c : ReadEpd(chess960 ? "chess960.epd" : "standard.epd")) {
      Board board(c.fen);
      Position* pos = board.get();
      Move list[512];
      Move* end = GenCaptures(pos, list, pos->pieceBB[pos->whiteToMove ? BlackOccupancy : WhiteOccupancy]);
      // Quiet moves are appended where the captures ended, so the list holds both kinds without a
      // gap.
      end = GenQuiet(pos, end);
      std::set<Move> generated;
      for (Move* p = list; p < end; ++p) generated.insert(*p & MoveIdentityMask);
      // Tries every possible identity, not just sensible moves. Zero is left out because it is the
      // no-move word.
      for (Move word = 1; word <= MoveIdentityMask; ++word) {
        const bool accepted = IsPseudoLegal(pos, word);
        if (accepted) {
          EXPECT_TRUE(generated.count(word)) << c.fen << " accepts " << Text(word);
        } else if (generated.count(word)) {
          // Only castling may be refused, when the king stands in check.
          EXPECT_TRUE(MoveKindOf(word) == KindCastle && InCheckNow(pos))
              << c.fen << " refuses " << Text(word);
        }
      }
    }
  }
}

TEST(QuietMoveSort, DropsAndOrders) {
  struct Case {
    std::vector<Move> list;
    // The moves to be dropped from the list, usually the hash move and the killers; zero drops
    // nothing.
    Move a, b, c;
    std::vector<Move> expected;
  };
  const Move e2e4 = MakeMove(E2, E4), d2d4 = MakeMove(D2, D4), g1f3 = MakeMove(G1, F3),
             b1c3 = MakeMove(B1, C3);
  const Case cases[] = {
      {{e2e4 | 0x10000, d2d4 | 0x30000, g1f3 | 0x20000}, 0, 0, 0,
       {d2d4 | 0x30000, g1f3 | 0x20000, e2e4 | 0x10000}},
      // Dropping compares the identity only: score bits on either side do not matter.
      {{e2e4 | 0x10000, d2d4 | 0x30000, g1f3 | 0x20000}, d2d4 | DirectCheckBit, 0, g1f3,
       {e2e4 | 0x10000}},
      {{e2e4 | 0x18000, b1c3 | 0x18000, d2d4 | 0x10000}, 0, 0, 0,
       {e2e4 | 0x18000, b1c3 | 0x18000, d2d4 | 0x10000}},
      {{e2e4, b1c3}, e2e4, b1c3, 0, {}},
      {{}, e2e4, 0, 0, {}},
      // Equal scores: the whole word decides, so the larger square numbers come first.
      {{b1c3 | 0x10000, e2e4 | 0x10000}, 0, 0, 0, {e2e4 | 0x10000, b1c3 | 0x10000}},
      // A word met twice keeps both places, and a long list comes out whole.
      {{d2d4, e2e4 | 0x10000, b1c3 | 0x18000, e2e4 | 0x10000, d2d4 | 0x20000}, 0, 0, 0,
       {d2d4 | 0x20000, b1c3 | 0x18000, e2e4 | 0x10000, e2e4 | 0x10000, d2d4}},
  };
  for (const Case& c : cases) {
    std::vector<Move> list = c.list;
    // The sort writes NoMove behind the last word it keeps, so a list with nothing dropped needs
    // one slot past its end.
    list.push_back(NoMove);
    list.push_back(0xDEADBEEF);  // beyond the terminator: untouched
    Move* end = SortQuietMoves(list.data(), list.data() + c.list.size(), c.a, c.b, c.c);
    // The returned end moves down by the number of dropped words: three words with d2d4 and g1f3
    // dropped leave a length of 1.
    EXPECT_EQ(end - list.data(), ptrdiff_t(c.expected.size()));
    std::vector<Move> got(list.data(), end);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(*end, NoMove);
    EXPECT_EQ(list.back(), 0xDEADBEEFu);
  }
}

// Lists of every length up to past a few vector widths, with repeated words and the
// top score bits set: the order is a stable sort from the largest word down.
TEST(QuietMoveSort, AgreesWithAStableSortAtEveryLength) {
  // A fixed seed gives a repeatable sequence, so a failure at some length can be reproduced.
  uint32_t seed = 12345;
  // A linear congruential generator; unsigned arithmetic wraps, which is the intended reduction
  // modulo 2 to the 32nd.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n <= 70; ++n) {
    std::vector<Move> list;
    for (int i = 0; i < n; ++i) {
      // The low bits of such a generator repeat after short periods, so they are shifted out. What
      // remains fits in 24 bits, so the conversion to int stays positive and the remainder is a
      // square from 0 to 63.
      const Move identity = MakeMove(int(next() >> 8) % 64, int(next() >> 8) % 64);
      // Few scores, so equal words and equal scores both occur; some near the top bit.
      const Move score = Move(next() >> 29) << 29 | Move(next() >> 30) << 16;
      // About one word in five copies an earlier one in full. The others get one of 32 scores,
      // made of the top three bits and bits 16 and 17, so a sort that compared signed values would
      // misplace those with the top bit set.
      list.push_back(i > 0 && next() % 5 == 0 ? list[next() % list.size()] : identity | score);
    }
    // The stable order: larger words first, equal ones as listed.
    std::vector<std::pair<Move, int>> ranked;
    // The original index is the second sort key, which makes all pairs distinct and lets the
    // unstable std::sort give a stable order.
    for (int i = 0; i < n; ++i) ranked.emplace_back(list[i], i);
    std::sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) {
      return x.first != y.first ? x.first > y.first : x.second < y.second;
    });
    std::vector<Move> expected;
    for (const auto& r : ranked) expected.push_back(r.first);
    list.push_back(NoMove);
    Move* end = SortQuietMoves(list.data(), list.data() + n, 0, 0, 0);
    ASSERT_EQ(end - list.data(), ptrdiff_t(n));
    EXPECT_EQ(std::vector<Move>(list.data(), end), expected) << n << " words";
    EXPECT_EQ(*end, NoMove);
  }
}

TEST(HistoryArithmetic, SuccessAndFailure) {
  struct Case {
    uint16_t before;
    bool success;
    // A share in 256ths: success closes that part of the gap up to 0xFF00, and failure takes that
    // part of the value away. From 2048 with 64 the gap is 63232, a quarter of it is 15808, and
    // the sum is 17856.
    int factor;
    uint16_t after;
  };
  const Case cases[] = {
      {2048, true, 64, 17856},   // 2048 + 63232 * 64 / 256
      {2048, false, 64, 1536},   // 2048 - 2048 * 64 / 256
      {0, true, 128, 32640},
      {0xFF00, false, 128, 32640},
      {0, true, 256, 0xFF00},
      {0, true, 4096, 0xFF00},   // deep searches pass large factors: capped at 256
      {40000, false, 4096, 0},
      {0xFF00, true, 200, 0xFF00},
      {100, false, 0, 100},
      {3, false, 64, 3},         // the product rounds down before it is taken away
  };
  for (const Case& c : cases) {
    const uint16_t after = c.success ? HistoryAfterSuccess(c.before, c.factor)
                                     : HistoryAfterFailure(c.before, c.factor);
    EXPECT_EQ(after, c.after) << c.before << (c.success ? " + " : " - ") << c.factor;
  }
}

TEST(HistoryArithmetic, UpdatesTheMoversRowOfItsThread) {
  // These tests have no fixture, so they set up the tables and clear the history themselves.
  InitBoardForTests();
  ClearHistory();
  Board board("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  Position* pos = board.get();
  // The table has 1024 entries for each thread, 16 pieces times 64 squares, so thread 3 starts at
  // 3 * 1024. The row comes from the piece on the origin square; the move is not made.
  pos->threadIndex = 3;
  const Move m = MakeMove(G1, F3);
  HistorySuccess(pos, m, 64);
  EXPECT_EQ(History[3 * 1024 + WhiteKnight * 64 + F3], 17856);
  EXPECT_EQ(History[0 * 1024 + WhiteKnight * 64 + F3], 2048) << "other threads untouched";
  HistoryFailure(pos, MakeMove(E1, D1), 64);
  // A cleared entry holds 2048, and a failure with factor 64 takes off a quarter: 2048 - 512 =
  // 1536.
  EXPECT_EQ(History[3 * 1024 + WhiteKing * 64 + D1], 1536);
  // The table is global, so the changed entries are wiped before another test can read them.
  ClearHistory();
}

TEST(KillerUpdate, ShiftsOnlyNewMoves) {
  // Value initialization leaves both killer slots at zero, meaning empty.
  PlyState s{};
  const Move a = MakeMove(E2, E4), b = MakeMove(G1, F3);
  UpdateKillers(&s, a | DirectCheckBit);
  // The stored word may still carry the check bit, so only the identity is compared.
  EXPECT_EQ(s.killer1 & MoveIdentityMask, a);
  EXPECT_EQ(s.killer2, 0);
  UpdateKillers(&s, b);
  EXPECT_EQ(s.killer1, b);
  EXPECT_EQ(s.killer2 & MoveIdentityMask, a);
  // Were the whole words compared, b would count as new here and push a out of the second slot,
  // leaving b in both.
  UpdateKillers(&s, b | 0x10000);  // the same move with another score: no change
  EXPECT_EQ(s.killer1, b);
  EXPECT_EQ(s.killer2 & MoveIdentityMask, a);
}

TEST(QuietMoves, Classification) {
  InitBoardForTests();
  Board board("4k3/P7/8/3pP3/8/8/8/R3K2n w Q d6 0 1");
  struct Case { Move m; bool quiet; };
  // Castling counts as quiet, while en passant and promotions do not, even when the destination is
  // empty. The rook move a1h1 would have to pass the king on e1, so this tests classification
  // alone and not whether a move can be played.
  const Case cases[] = {
      {MakeMove(E1, E2), true},
      {MakeMove(E1, C1, KindCastle), true},
      {MakeMove(E1, F1), true},
      {MakeMove(A1, H1), false},  // takes the knight
      {MakeMove(E5, D6, KindEnPassant), false},
      {MakeMove(A7, A8, KindPromoKnight), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsQuietMove(board.get(), c.m), c.quiet) << Text(c.m);
}

}  // namespace
