/*
 * Checks how a FEN record becomes a position, which records are refused and with what message, and
 * whether make and unmake keep the same state that a fresh parse would build. ParseFen reports
 * through the position, the returned text pointer, the global PositionValid and the shared
 * Chess960 file variables, so tests read those globals straight after a parse. Chess960Mode
 * switches the castling mode for one scope. The last test ties the parts together: it plays random
 * games, writes each position with WriteFen and compares it with the parsed result.
 */
#include "board/fen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/board_options.h"
#include "board/castling.h"
#include "board/make.h"
#include "board/material_word.h"
#include "movegen/history.h"
#include "movegen/perft.h"
#include "support/position_checks.h"
#include "support/position_rules.h"
#include "support/test_position.h"

namespace {

// Parses from an exactly sized heap copy, so that reading past the text is caught.
void ParseExact(Position* pos, const std::string& fen, std::string* rest = nullptr) {
  std::unique_ptr<char[]> text(new char[fen.size() + 1]);
  std::memcpy(text.get(), fen.c_str(), fen.size() + 1);
  const char* after = ParseFen(pos, text.get());
  // The pointer leads into the heap copy, so the remaining text is copied out before that buffer
  // is freed on return.
  if (rest) *rest = after;
}

// Parses and returns what the parse printed.
std::string ParseCapturing(Position* pos, const std::string& fen) {
  testing::internal::CaptureStdout();
  ParseExact(pos, fen);
  return testing::internal::GetCapturedStdout();
}

// Sets the global mode for a scope and puts the old value back in the destructor, which also runs
// when a failed ASSERT leaves the test early.
class Chess960Mode {
 public:
  explicit Chess960Mode(bool on) : saved_(UCI_Chess960) { UCI_Chess960 = on; }
  ~Chess960Mode() { UCI_Chess960 = saved_; }

 private:
  uint8_t saved_;
};

TEST(FenParse, StartRecordEqualsStartPosition) {
  TestPosition parsed, built;
  ParseExact(parsed.get(), StartFen);
  ASSERT_TRUE(PositionValid);
  StartPosition(built.get(), false);
  ASSERT_TRUE(PositionValid);
  ExpectSameSetUp(parsed.get(), built.get());
  // Phase 32 and the largest material index.
  EXPECT_EQ(parsed->state->material, 0x06683F20u);
  // One bit per right: 1 White king side, 2 White queen side, 4 Black king side, 8 Black queen
  // side.
  EXPECT_EQ(parsed->state->castling, 15);
  EXPECT_EQ(parsed->board[C1], WhiteDarkBishop);
  EXPECT_EQ(parsed->board[F1], WhiteLightBishop);
  EXPECT_EQ(parsed->board[C8], BlackLightBishop);
  EXPECT_EQ(parsed->board[F8], BlackDarkBishop);
  // Both set-ups make the second record current: the repetition history starts there.
  EXPECT_EQ(parsed->state, parsed->stateBase + 1);
  EXPECT_EQ(built->state, built->stateBase + 1);
  EXPECT_EQ(parsed->keyCount, 0u);
}

TEST(FenParse, FieldsTable) {
  struct Case {
    const char* fen;
    // An epSquare of 0 means none, which is unambiguous because a1 can't be an en passant square.
    // The fifty-move count stops at 255, so 300 reads as 255, and text that is no number reads as
    // 0.
    int whiteToMove, castling, epSquare, fifty;
  };
  // The last two rows guard the board edge: a5 has index 32 and h4 index 31, so a test for a
  // neighbouring pawn by index alone would let those two capture each other.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 12 40", 0, 15, 0, 12},
      {"4k3/8/8/8/8/8/8/4K2R   w   K   -   7   1", 1, 1, 0, 7},
      {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", 1, 0, 0, 255},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", 1, 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 b - -", 0, 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w", 1, 0, 0, 0},
      // En passant kept: the pawn that just stepped is there and a pawn can take it.
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 1, 15, F6, 0},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", 1, 15, D6, 0},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 0, 0, D3, 0},
      // Dropped: no capturing pawn, wrong rank, no pawn that stepped, squares occupied,
      // and capturers that would wrap round the board edge.
      {"rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2", 1, 15, 0, 0},
      {"4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", 1, 0, 0, 0},
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", 1, 0, 0, 0},
      {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", 1, 0, 0, 0},
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", 1, 0, 0, 0},
      {"4k3/8/8/p7/7P/8/8/4K3 w - a6 0 1", 1, 0, 0, 0},
      {"4k3/8/8/p7/7P/8/8/4K3 b - h3 0 1", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    TestPosition pos;
    ParseExact(pos.get(), c.fen);
    EXPECT_TRUE(PositionValid);
    EXPECT_EQ(pos->whiteToMove, c.whiteToMove);
    EXPECT_EQ(pos->state->castling, c.castling);
    EXPECT_EQ(pos->state->epSquare, c.epSquare);
    EXPECT_EQ(pos->state->fifty, c.fifty);
  }
}

TEST(FenParse, DroppedEnPassantLeavesKeyAsWithout) {
  TestPosition dropped, without, kept, keptWithout;
  ParseExact(dropped.get(), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2");
  ParseExact(without.get(), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2");
  // An en passant square nobody can use changes no legal move, so both records must share one key
  // or repetitions and table lookups would miss each other.
  EXPECT_EQ(dropped->state->key, without->state->key);
  ParseExact(kept.get(), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
  ParseExact(keptWithout.get(), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3");
  EXPECT_NE(kept->state->key, keptWithout->state->key);
  // The pawn key ignores en passant.
  EXPECT_EQ(kept->state->pawnKey, keptWithout->state->pawnKey);
}

TEST(FenParse, ReturnsTextAfterLastField) {
  struct Case {
    const char* text;
    const char* rest;
  };
  // The rest begins at the first character after the move counter, so a separating space or
  // newline is left for the caller. Runs of spaces between fields are skipped.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2", " moves e1e2"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", ""},
      {"4k3/8/8/8/8/8/8/4K3  w  -  -  0  1\n", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestPosition pos;
    std::string rest;
    ParseExact(pos.get(), c.text, &rest);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(FenParse, CastlingCombinations) {
  // Case gives the colour and a file letter names the rook, also in standard mode: "Ha" is White's
  // h-rook, 1, plus Black's a-rook, 8, which makes 9.
  const std::pair<const char*, int> cases[] = {
      {"KQkq", 15}, {"Qkq", 14}, {"Kkq", 13}, {"kq", 12}, {"KQq", 11}, {"Qq", 10},
      {"Kq", 9},    {"q", 8},    {"KQk", 7},  {"Qk", 6},  {"Kk", 5},   {"k", 4},
      {"KQ", 3},    {"Q", 2},    {"K", 1},    {"-", 0},   {"HAha", 15}, {"Ha", 9},
  };
  Chess960Mode standard(false);
  for (const auto& [field, rights] : cases) {
    SCOPED_TRACE(field);
    TestPosition pos;
    ParseExact(pos.get(), std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + field + " - 0 1");
    EXPECT_TRUE(PositionValid);
    EXPECT_EQ(pos->state->castling, rights);
  }
  TestPosition pos;
  ParseExact(pos.get(), "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
  EXPECT_EQ(Chess960KingFile, 4);
  EXPECT_EQ(Chess960QueenRookFile, 0);
  EXPECT_EQ(Chess960KingRookFile, 7);
}

TEST(FenParse, Chess960CastlingFiles) {
  struct Case {
    const char* fen;
    int rights, kingFile, queenRookFile, kingRookFile;
    bool valid;
  };
  // In the first row the king stands on b, file 1, between rooks on a and c, files 0 and 2. With K
  // and rooks on both f1 and h1 the outer one is taken, file 7. A side without a right leaves its
  // rook file at UnsetFile, and a right without its rook leaves the king file unset as well.
  const Case cases[] = {
      {"rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w CAca - 0 1", 15, 1, 0, 2, true},
      // Standard letters mean the outermost rook on that side of the king.
      {"rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w KQkq - 0 1", 15, 1, 0, 2, true},
      {"4k3/8/8/8/8/8/8/R3KR1R w K - 0 1", 1, 4, UnsetFile, 7, true},
      {StartFen, 15, 4, 0, 7, true},
      {"qrbb1krn/pp2pppp/2pp1n2/8/2P1P3/6P1/PP1P1PKP/QRBBN1RN b gb - 0 4", 12, 5, 1, 6, true},
      // A right without its rook stays, and fails validation.
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", 1, UnsetFile, UnsetFile, UnsetFile, false},
  };
  Chess960Mode chess960(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    TestPosition pos;
    const std::string printed = ParseCapturing(pos.get(), c.fen);
    EXPECT_EQ(bool(PositionValid), c.valid);
    EXPECT_EQ(printed, c.valid ? "" : "info string errore posizionale: arrocco illegale\n");
    EXPECT_EQ(pos->state->castling, c.rights);
    EXPECT_EQ(Chess960KingFile, c.kingFile);
    EXPECT_EQ(Chess960QueenRookFile, c.queenRookFile);
    EXPECT_EQ(Chess960KingRookFile, c.kingRookFile);
  }
}

// The rook files are one set for both colours: rights that name different files for White
// and Black cannot come from a Chess960 game and are refused, whichever letters name them.
TEST(FenParse, Chess960RightsOnDifferentFilesRefused) {
  struct Case {
    const char* fen;
    bool valid;
  };
  // "Ab" asks for queen-side rooks on file 0 for White and file 1 for Black, which one shared
  // variable can't hold; "Bb" agrees on file 1. The KQkq row fails the same way, because the
  // outermost rooks are on a1 and b8.
  const Case cases[] = {
      {"1r2k1r1/8/8/8/8/8/8/RR2K3 w Ab - 0 1", false},
      {"1r2k1r1/8/8/8/8/8/8/RR2K3 w bA - 0 1", false},
      {"r3k1r1/8/8/8/8/8/8/R3K2R w Hg - 0 1", false},
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false},
      {"1r2k1r1/8/8/8/8/8/8/RR2K3 w Bb - 0 1", true},
      {"1r2k1r1/8/8/8/8/8/8/RR2K3 w A - 0 1", true},
      {"1r2k1r1/8/8/8/8/8/8/RR2K3 w b - 0 1", true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true},
  };
  Chess960Mode chess960(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    TestPosition pos;
    // Starts from the opposite of the expected result, so a parse that never writes the flag fails
    // the test.
    PositionValid = !c.valid;
    const std::string printed = ParseCapturing(pos.get(), c.fen);
    EXPECT_EQ(bool(PositionValid), c.valid);
    EXPECT_EQ(printed, c.valid ? "" : "info string errore posizionale: arrocco illegale\n");
  }
}

TEST(FenValidation, EachRuleBrokenAlone) {
  const auto cases = RuleBreakingPositions();
  for (const auto& [fen, message] : cases) {
    SCOPED_TRACE(fen);
    TestPosition pos;
    PositionValid = 1;
    const std::string printed = ParseCapturing(pos.get(), fen);
    EXPECT_FALSE(PositionValid);
    // The whole output is compared, so a record that also trips a second printed rule fails here.
    EXPECT_EQ(printed, "info string errore posizionale: " + message + "\n");
  }
  // Every message of the validation has its case.
  const char* messages[] = {
      "re bianco != 1", "re nero != 1", "donna bianca > 9", "donna nera > 9",
      "torre bianco > 10", "torre nero > 10", "chiaro bianco > 9", "chiaro nero > 9",
      "scuro bianco > 9", "scuro nero > 9", "alfiere bianco > 10", "alfiere nero > 10",
      "cavallo bianco > 10", "cavallo nero > 10", "pedone bianco > 8", "pedone nero > 8",
      "pezzo bianco > 16", "pezzo nero > 16", "pedone traversa prima o ottava",
      "arrocco illegale", "bianco cattura re", "nero catture re", "InCheck from 3 pieces",
  };
  for (const char* m : messages) {
    // Ties the list to the cases: a message listed here without a position that triggers it is
    // reported by name.
    const bool covered = std::any_of(cases.begin(), cases.end(),
                                     [&](const auto& c) { return c.second == m; });
    EXPECT_TRUE(covered) << m;
  }
}

TEST(FenValidation, LimitsThemselvesAccepted) {
  // The limits count the original pieces plus eight promoted pawns: 1 + 8 = 9 queens, 2 + 8 = 10
  // rooks, bishops or knights. Each record is run again with colours exchanged, so Black's limits
  // are covered by the same list.
  const char* valid[] = {
      "6nk/6pp/8/8/8/8/QQQQ4/QQQQQK2 w - - 0 1",       // nine queens
      "7k/8/8/8/8/8/RRRRR3/RRRRRK2 w - - 0 1",         // ten rooks
      "7k/6p1/8/8/8/BBB5/BBBB4/BBBK4 w - - 0 1",       // ten bishops
      "7k/8/8/8/8/8/NNNNN3/NNNNNK2 w - - 0 1",         // ten knights
      "7k/8/8/8/8/QRRNNBB1/PPPPPPPP/4K3 w - - 0 1",    // sixteen pieces
      "4r1k1/8/8/b7/8/8/8/4K3 w - - 0 1",              // double check
  };
  for (const char* fen : valid) {
    for (const std::string& f : {std::string(fen), RotatedColours(fen)}) {
      SCOPED_TRACE(f);
      TestPosition pos;
      EXPECT_EQ(ParseCapturing(pos.get(), f), "");
      EXPECT_TRUE(PositionValid);
    }
  }
}

TEST(FenValidation, IrregularMaterialFlag) {
  // The flag marks more than one queen, two rooks, two knights or one bishop per square colour on
  // either side. Bishops on b1 and d1 are both light and set it; b1 and c1 differ and do not.
  const std::pair<const char*, bool> cases[] = {
      {StartFen, false},
      {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/RRR1K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/NNN1K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1B1BK3 w - - 0 1", true},   // two light-squared bishops
      {"4k3/8/8/8/8/8/8/1BB1K3 w - - 0 1", false},  // one of each colour
      {"1bb1k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
      {"b1b1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"nnn1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
  };
  for (const auto& [fen, irregular] : cases) {
    SCOPED_TRACE(fen);
    TestPosition pos;
    ParseExact(pos.get(), fen);
    ASSERT_TRUE(PositionValid);
    EXPECT_EQ(bool(pos->state->material & IrregularMaterial), irregular);
  }
  TestPosition kings;
  ParseExact(kings.get(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(kings->state->material, 0u);
}

// The hooks below are lambdas without captures, so their counters have to live outside the test.
int TableClears = 0;
int SearchResets = 0;

TEST(FenStartPosition, NewGameClearsTables) {
  TableClears = SearchResets = 0;
  const auto savedClear = NewGameTableClear;
  const auto savedReset = NewPositionReset;
  NewGameTableClear = [] { ++TableClears; };
  NewPositionReset = [] { ++SearchResets; };
  TestPosition pos;
  // A thread other than 0, to show that the clearing reaches beyond the first thread's entries.
  const int thread = 3;
  HistoryEntry(thread, WhiteKnight, F3) = 7;
  GainEntry(thread, WhiteKnight, G1, F3) = 9;

  NewGameFlag = 0;
  // With false the tables and the histories survive, but the search reset still runs and
  // NewGameFlag is set.
  StartPosition(pos.get(), false);
  EXPECT_EQ(TableClears, 0);
  EXPECT_EQ(SearchResets, 1);
  EXPECT_EQ(NewGameFlag, 1);
  EXPECT_EQ(HistoryEntry(thread, WhiteKnight, F3), 7);
  EXPECT_EQ(GainEntry(thread, WhiteKnight, G1, F3), 9);

  // With true the hash hook runs too, and histories return to HistoryStart while gains return to
  // 0.
  StartPosition(pos.get(), true);
  EXPECT_EQ(TableClears, 1);
  EXPECT_EQ(SearchResets, 2);
  EXPECT_EQ(HistoryEntry(thread, WhiteKnight, F3), HistoryStart);
  EXPECT_EQ(GainEntry(thread, WhiteKnight, G1, F3), 0);
  EXPECT_TRUE(PositionValid);

  // The checks above are EXPECTs, which do not leave the function, so the real hooks are restored
  // even after a failure.
  NewGameTableClear = savedClear;
  NewPositionReset = savedReset;
}

// Writes the position as a record that ParseFen reads back (rook files in Chess960 mode).
std::string WriteFen(const Position* pos) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t piece = pos->board[MakeSquare(file, rank)];
      if (!piece) {
        ++empty;
        continue;
      }
      // A run of empty squares is written when a piece or the rank's end closes it, so no zero is
      // written for an empty run.
      if (empty) fen += char('0' + empty), empty = 0;
      fen += PieceLetters[piece];
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  fen += pos->whiteToMove ? " w " : " b ";
  const uint8_t rights = pos->state->castling;
  if (!rights) fen += '-';
  if (UCI_Chess960) {
    // Rook files are written instead of K and Q, because those letters mean the outermost rook and
    // could name another one that has moved further out during the game.
    if (rights & 1) fen += char('A' + Chess960KingRookFile);
    if (rights & 2) fen += char('A' + Chess960QueenRookFile);
    if (rights & 4) fen += char('a' + Chess960KingRookFile);
    if (rights & 8) fen += char('a' + Chess960QueenRookFile);
  } else {
    if (rights & 1) fen += 'K';
    if (rights & 2) fen += 'Q';
    if (rights & 4) fen += 'k';
    if (rights & 8) fen += 'q';
  }
  fen += ' ';
  const int ep = pos->state->epSquare;
  if (ep) fen += char('a' + FileOf(ep)), fen += char('1' + RankOf(ep));
  else fen += '-';
  fen += ' ' + std::to_string(pos->state->fifty) + " 1";
  return fen;
}

std::vector<Move> LegalMoves(Position* pos) {
  ComputeAttacks(pos);
  Move list[PerftListSize];
  Move* end = PseudoLegalAfterAttacks(pos, list);
  std::vector<Move> legal;
  for (Move* m = list; m < end; ++m) {
    // King safety is judged on the position after the move, so each candidate is made, tested and
    // taken back before the next one is tried.
    Make(pos, *m);
    if (MoverKingSafe(pos)) legal.push_back(*m);
    Unmake(pos, *m);
  }
  return legal;
}

// Random games: after every make the incremental record equals the same position set up
// from its FEN, and unmaking the whole game gives back the starting record exactly.
TEST(FenMakeConsistency, RandomGamesMatchFreshSetUp) {
  struct Start {
    const char* fen;
    bool chess960;
  };
  const Start starts[] = {
      {StartFen, false},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", false},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
      {"rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w CAca - 0 1", true},
  };
  // The generator's sequence is fixed by the standard, and the remainder below replaces a library
  // distribution, so a failing game can be replayed with any standard library.
  std::mt19937 random(20240611);
  int plies = 0;
  for (const Start& s : starts) {
    Chess960Mode mode(s.chess960);
    for (int game = 0; game < 6; ++game) {
      TestPosition pos;
      ParseExact(pos.get(), s.fen);
      ASSERT_TRUE(PositionValid) << s.fen;
      // Runs after the parse, which sets the king and rook files of this starting position.
      SetCastleMasks();
      const PositionSnapshot initial(pos.get());
      std::vector<Move> played;
      for (int ply = 0; ply < 120; ++ply) {
        const std::vector<Move> legal = LegalMoves(pos.get());
        if (legal.empty()) break;
        const Move m = legal[random() % legal.size()];
        Make(pos.get(), m);
        played.push_back(m);
        ++plies;

        const std::string fen = WriteFen(pos.get());
        TestPosition fresh;
        // Parsing also rewrites the shared king and rook files. Rights are never regained during a
        // game, so the files of those still held are set again and WriteFen can use them at the
        // next ply.
        ParseExact(fresh.get(), fen);
        ASSERT_TRUE(PositionValid) << fen;
        SCOPED_TRACE(fen);
        ExpectSameSetUp(pos.get(), fresh.get());
        if (testing::Test::HasFailure()) return;
      }
      // Moves are taken back last first, as each Unmake expects the position its own Make
      // produced.
      for (auto m = played.rbegin(); m != played.rend(); ++m) Unmake(pos.get(), *m);
      EXPECT_TRUE(PositionSnapshot(pos.get()) == initial) << s.fen;
    }
  }
  // Guards against games that end too early to test much. Seven starts with six games of up to 120
  // plies allow at most 5040.
  EXPECT_GT(plies, 2000);
}

}  // namespace
