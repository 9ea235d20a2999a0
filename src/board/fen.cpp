/*
 * Turns a FEN record, or the built-in initial array, into a position ready to search. The text
 * fills the board array first, because the castling and en passant parsers look up pieces on it.
 * DerivePosition then rebuilds bitboards, keys and sums from the board and the ply record, and
 * checks the result. Unreadable text ends the process, while a position that reads but breaks a
 * rule is only reported and leaves PositionValid at 0. The castling files are globals shared by
 * both colours, so parsing, validation and the rights masks must agree on them.
 */
#include "board/fen.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack_state.h"
#include "board/blanks.h"
#include "board/board_options.h"
#include "board/castling.h"
#include "board/keys.h"
#include "board/material_word.h"
#include "board/pst_table.h"
#include "board/upcalls.h"
#include "movegen/history.h"
#include "platform/output.h"

uint8_t PositionValid = 0;
uint8_t NewGameFlag = 0;

namespace {

// Records zeroed from the stack base at each set-up; deeper ones keep their old contents.
constexpr int ClearedRecords = 256;

// Formats twice: the first pass only measures the text, on a copy, because a va_list cannot be
// read again once consumed. If measuring or the allocation fails, the marker still goes out alone.
[[noreturn]] void FatalReport(const char* marker, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  char* message = length >= 0 ? static_cast<char*>(std::malloc(size_t(length) + 1)) : nullptr;
  if (message) {
    std::vsnprintf(message, size_t(length) + 1, format, args);
    SendOutput("%s%s", marker, message);
  } else {
    SendOutput("%s", marker);
  }
  // Other threads may be running; skip the static destructors.
  std::fflush(stdout);
  // _Exit does not flush the C streams, hence the fflush just before it.
  std::_Exit(1);
}


// One field of the record: skips leading blanks, copies at most capacity - 1 characters of
// the word into buf and returns the text just after the word.
const char* ReadWord(const char* text, char* buf, size_t capacity) {
  while (IsBlank(*text)) ++text;
  size_t n = 0;
  while (*text && !IsBlank(*text)) {
    // Characters beyond the capacity are dropped but still consumed, so the next call starts at
    // the next field and not inside this one.
    if (n + 1 < capacity) buf[n++] = *text;
    ++text;
  }
  // At the end of the text this leaves an empty string, which callers see as a missing field.
  buf[n] = 0;
  return text;
}

// Bishops have one code per square colour, so the same letter gives different pieces: B on c1 is
// the dark bishop, on f1 the light one.
uint8_t PieceFromLetter(char c, int square) {
  const bool dark = IsDarkSquare(square);
  switch (c) {
    case 'P': return WhitePawn;
    case 'N': return WhiteKnight;
    case 'K': return WhiteKing;
    case 'B': return dark ? WhiteDarkBishop : WhiteLightBishop;
    case 'R': return WhiteRook;
    case 'Q': return WhiteQueen;
    case 'p': return BlackPawn;
    case 'n': return BlackKnight;
    case 'k': return BlackKing;
    case 'b': return dark ? BlackDarkBishop : BlackLightBishop;
    case 'r': return BlackRook;
    case 'q': return BlackQueen;
    default: return NoPiece;
  }
}

// Walks from a8 to h1, file counting the squares filled on the current rank. For "4P3" it goes to
// 4, the pawn lands on the e-file and makes it 5, and the 3 brings it to 8.
void ParseBoard(Position* pos, const char* field) {
  std::memset(pos->board, 0, sizeof(pos->board));
  int rank = 7, file = 0;
  for (const char* p = field; *p; ++p) {
    const char c = *p;
    // A full rank must be followed by a slash; this also keeps the square computed below inside
    // its own rank.
    if (file == 8 && c != '/')
      FatalFen("FEN %s col: %d tra: %d pez: %d\n", field, file, rank, int(c));
    if (c == '/') {
      if (--rank < 0) FatalFen("FEN %s col: %d tra: %d\n", field, file, rank);
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      // A digit can overrun a partly filled rank: "p8" would give 1 + 8 = 9.
      if (file > 8) FatalFen("FEN %s col: %d tra: %d\n", field, file, rank);
    } else {
      const int square = MakeSquare(file, rank);
      const uint8_t piece = PieceFromLetter(c, square);
      // The digits 0 and 9 also end up here, since they are neither a valid run of empty squares
      // nor a piece letter.
      if (piece == NoPiece) FatalFen("FEN %s col:%d tra:%d pez:%d\n", field, file, rank, int(c));
      pos->board[square] = piece;
      ++file;
    }
    // Stops once h1 is covered; whatever follows in the field is not looked at.
    if (rank == 0 && file == 8) break;
  }
}

// Runs before the material check, so there may be no king or several; the lowest file wins, and -1
// means none on the home rank.
int FindKingFile(const Position* pos, int homeBase, uint8_t king) {
  for (int f = 0; f < 8; ++f)
    if (pos->board[homeBase + f] == king) return f;
  return -1;
}

// The outermost rook of the home rank on one side of the king; -1 when there is none.
int OutermostRookFile(const Position* pos, int homeBase, uint8_t rook, int kingFile, bool kingSide) {
  if (kingFile < 0) return -1;
  if (kingSide) {
    for (int f = 7; f > kingFile; --f)
      if (pos->board[homeBase + f] == rook) return f;
  } else {
    for (int f = 0; f < kingFile; ++f)
      if (pos->board[homeBase + f] == rook) return f;
  }
  return -1;
}

// The files are one set for both colours, so a right that names another file than the
// other colour's right clashes; the king file is then unset and the rights fail validation.
void SetCastlingFile(uint8_t& file, int value, bool& clash) {
  if (file != UnsetFile && file != value) clash = true;
  file = uint8_t(value);
}

// One row per right. bit is the value used in PlyState::castling, and kingSide also serves as the
// index into keptFile: 0 for the queen's rook, 1 for the king's rook.
struct CastlingRight {
  uint8_t bit;
  int homeBase;
  uint8_t king, rook;
  bool kingSide;
};
constexpr CastlingRight CastlingRights[] = {
    {1, A1, WhiteKing, WhiteRook, true},  {2, A1, WhiteKing, WhiteRook, false},
    {4, A8, BlackKing, BlackRook, true},  {8, A8, BlackKing, BlackRook, false},
};

// The files of the rights held: each right castles with the rook on keptFile of its side
// when one stands there (kingSide picks which), else with the outermost rook on its side,
// as a standard letter means.
void SetCastlingFiles(const Position* pos, uint8_t rights, const uint8_t keptFile[2]) {
  Chess960KingFile = Chess960QueenRookFile = Chess960KingRookFile = UnsetFile;
  bool clash = false;
  for (const CastlingRight& r : CastlingRights) {
    if (!(rights & r.bit)) continue;
    const int kingFile = FindKingFile(pos, r.homeBase, r.king);
    if (kingFile < 0) continue;  // the right stays and fails validation
    const uint8_t kept = keptFile[r.kingSide];
    // The kept file counts only if it is set, lies on the proper side of the king and holds a rook
    // of that colour. With the king on e1 and rooks on g1 and h1, a kept file of 6 stays 6, while
    // the outermost search would give 7.
    const int rookFile = kept != UnsetFile && (kept > kingFile) == r.kingSide && pos->board[r.homeBase + kept] == r.rook
                       ? kept
                       : OutermostRookFile(pos, r.homeBase, r.rook, kingFile, r.kingSide);
    if (rookFile < 0) continue;
    SetCastlingFile(Chess960KingFile, kingFile, clash);
    SetCastlingFile(r.kingSide ? Chess960KingRookFile : Chess960QueenRookFile, rookFile, clash);
  }
  // Only the Chess960 branch of CastlingInPlace reads these files; standard castling is checked
  // against fixed squares.
  if (clash) Chess960KingFile = UnsetFile;
}

// Rook files as letters (HAha): each letter names the file of a castling rook.
uint8_t ParseFileLetters(const Position* pos, const char* field) {
  // Rights come from the board as well as the letters: with kings on e and rooks on a and h,
  // "HAha" adds 1, 2, 4 and 8, making 15. A letter without its rook, or without a king on that
  // home rank, adds nothing.
  uint8_t rights = 0;
  bool clash = false;
  Chess960KingFile = Chess960QueenRookFile = Chess960KingRookFile = UnsetFile;
  for (const char* p = field; *p; ++p) {
    const char c = *p;
    int homeBase, rookFile;
    uint8_t king, rook, kingSideBit;
    if (c >= 'A' && c <= 'H') {
      homeBase = A1, rookFile = c - 'A', king = WhiteKing, rook = WhiteRook, kingSideBit = 1;
    } else if (c >= 'a' && c <= 'h') {
      homeBase = A8, rookFile = c - 'a', king = BlackKing, rook = BlackRook, kingSideBit = 4;
    } else {
      continue;
    }
    if (pos->board[homeBase + rookFile] != rook) continue;
    const int kingFile = FindKingFile(pos, homeBase, king);
    if (kingFile < 0) continue;
    SetCastlingFile(Chess960KingFile, kingFile, clash);
    if (rookFile > kingFile) {
      rights |= kingSideBit;
      SetCastlingFile(Chess960KingRookFile, rookFile, clash);
    } else {
      // The queen-side bit sits just above the king-side one: 1 becomes 2 for White, 4 becomes 8
      // for Black.
      rights |= uint8_t(kingSideBit << 1);
      SetCastlingFile(Chess960QueenRookFile, rookFile, clash);
    }
  }
  if (clash) Chess960KingFile = UnsetFile;
  return rights;
}

uint8_t ParseCastling(const Position* pos, const char* field) {
  // The field must match one of these texts exactly, letters in this order; "QK" is fatal.
  static constexpr struct { const char* text; uint8_t rights; } combinations[] = {
      {"KQkq", 15}, {"Qkq", 14}, {"Kkq", 13}, {"kq", 12}, {"KQq", 11}, {"Qq", 10}, {"Kq", 9},
      {"q", 8},     {"KQk", 7},  {"Qk", 6},   {"Kk", 5},  {"k", 4},    {"KQ", 3},  {"Q", 2},
      {"K", 1},
  };
  // Whatever the mode, the files are the position's own, so that a later change of
  // UCI_Chess960 finds the rooks this position castles with.
  Chess960KingFile = Chess960QueenRookFile = Chess960KingRookFile = UnsetFile;
  if (std::strcmp(field, "-") == 0) return 0;
  const char first = field[0];
  if (first == 'K' || first == 'Q' || first == 'k' || first == 'q') {
    for (const auto& c : combinations) {
      if (std::strcmp(field, c.text) != 0) continue;
      // No rook is preferred here, so SetCastlingFiles falls back to the outermost one on each
      // side.
      constexpr uint8_t outermost[2] = {UnsetFile, UnsetFile};
      SetCastlingFiles(pos, c.rights, outermost);
      return c.rights;
    }
    FatalFen("FEN oo %s\n", field);
  }
  return ParseFileLetters(pos, field);
}

// The en passant square is kept only when the capture it allows could really be made;
// a record that ends before the field has none.
uint8_t ParseEnPassant(const Position* pos, const char* field) {
  // Zero can stand for "none" because a1 is never an en passant square.
  if (field[0] == 0 || std::strcmp(field, "-") == 0) return 0;
  if (field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8' || field[2] != 0)
    FatalFen("FEN ep %s\n", field);
  // For e6 this is 4 + 8 * 5 = 44.
  const int square = (field[0] - 'a') + 8 * (field[1] - '1');
  const int file = FileOf(square);
  const uint8_t* board = pos->board;
  if (pos->whiteToMove) {
    if (RankOf(square) != 5) return 0;
    // The pawn that just advanced two squares must stand in front of the target, with the target
    // and its starting square empty: for e6 (44), a black pawn on e5 (36) and nothing on e7 (52).
    if (board[square - 8] != BlackPawn || board[square] || board[square + 8]) return 0;
    // The file tests stop a wrap round the board edge: for a6 (40), 40 - 9 = 31 is h4, not a
    // neighbour.
    const bool capturer = (file != 0 && board[square - 9] == WhitePawn) ||
                          (file != 7 && board[square - 7] == WhitePawn);
    // The square feeds the position key, so dropping one that no pawn can use gives the same key
    // as the same position written without it.
    return capturer ? uint8_t(square) : 0;
  }
  // The mirror case: for e3 (20) the white pawn stands on e4 (28) and the capturers on d4 (27) or
  // f4 (29).
  if (RankOf(square) != 2) return 0;
  if (board[square + 8] != WhitePawn || board[square] || board[square - 8]) return 0;
  const bool capturer = (file != 0 && board[square + 7] == BlackPawn) ||
                        (file != 7 && board[square + 9] == BlackPawn);
  return capturer ? uint8_t(square) : 0;
}

// Decimal digits at the start of the field, clamped to what the counter holds.
uint8_t ParseHalfMoves(const char* field) {
  int value = 0;
  for (const char* p = field; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Clamping inside the loop keeps value at or below 255 * 10 + 9 = 2559, so a long run of
    // digits cannot overflow.
    if (value > 255) value = 255;
  }
  return uint8_t(value);
}

// Must run before any field of the ply record is written, since it zeroes the records and sets
// pos->state. The stack itself is set up on first use.
void ClearStateStack(Position* pos) {
  if (!pos->stateBase) InitPositionStack(pos);
  std::memset(static_cast<void*>(pos->stateBase), 0, ClearedRecords * sizeof(PlyState));
  // The search's repetition history starts at the second record; the set-up position is in it.
  pos->state = pos->stateBase + 1;
}

int Count(const Position* pos, int piece) { return std::popcount(pos->pieceBB[piece]); }

// True when king and rook stand where each right in the mask needs them. Takes the full set or a
// single bit; no rights always passes. In Chess960 mode the king squares of pos must already be
// set.
bool CastlingInPlace(const Position* pos, uint8_t rights) {
  const uint8_t* board = pos->board;
  if (!UCI_Chess960) {
    if ((rights & 1) && (board[E1] != WhiteKing || board[H1] != WhiteRook)) return false;
    if ((rights & 2) && (board[E1] != WhiteKing || board[A1] != WhiteRook)) return false;
    if ((rights & 4) && (board[E8] != BlackKing || board[H8] != BlackRook)) return false;
    if ((rights & 8) && (board[E8] != BlackKing || board[A8] != BlackRook)) return false;
    return true;
  }
  auto rookOn = [&](int homeBase, uint8_t rook, uint8_t file) {
    // The unset test comes first because 255 would index outside the board.
    return file != UnsetFile && board[homeBase + file] == rook;
  };
  if (rights & 3) {
    if (Chess960KingFile == UnsetFile || pos->whiteKingSq != A1 + Chess960KingFile) return false;
    if ((rights & 1) && !rookOn(A1, WhiteRook, Chess960KingRookFile)) return false;
    if ((rights & 2) && !rookOn(A1, WhiteRook, Chess960QueenRookFile)) return false;
  }
  if (rights & 12) {
    if (Chess960KingFile == UnsetFile || pos->blackKingSq != A8 + Chess960KingFile) return false;
    if ((rights & 4) && !rookOn(A8, BlackRook, Chess960KingRookFile)) return false;
    if ((rights & 8) && !rookOn(A8, BlackRook, Chess960QueenRookFile)) return false;
  }
  return true;
}

// The first rule the material breaks, or null.
const char* MaterialFault(const Position* pos) {
  struct Limit { int white, black, most; const char* whiteText; const char* blackText; };
  // The limits are the starting count plus eight promotions: 1 + 8 queens, 2 + 8 rooks or knights.
  // The last row catches mixtures: 9 queens and 8 pawns pass their own rows but make at least 17
  // pieces.
  const Limit limits[] = {
      {Count(pos, WhiteQueen), Count(pos, BlackQueen), 9, "donna bianca > 9", "donna nera > 9"},
      {Count(pos, WhiteRook), Count(pos, BlackRook), 10, "torre bianco > 10", "torre nero > 10"},
      {Count(pos, WhiteLightBishop), Count(pos, BlackLightBishop), 9, "chiaro bianco > 9",
       "chiaro nero > 9"},
      {Count(pos, WhiteDarkBishop), Count(pos, BlackDarkBishop), 9, "scuro bianco > 9",
       "scuro nero > 9"},
      {Count(pos, WhiteLightBishop) + Count(pos, WhiteDarkBishop),
       Count(pos, BlackLightBishop) + Count(pos, BlackDarkBishop), 10, "alfiere bianco > 10",
       "alfiere nero > 10"},
      {Count(pos, WhiteKnight), Count(pos, BlackKnight), 10, "cavallo bianco > 10",
       "cavallo nero > 10"},
      {Count(pos, WhitePawn), Count(pos, BlackPawn), 8, "pedone bianco > 8", "pedone nero > 8"},
      {Count(pos, WhiteOccupancy), Count(pos, BlackOccupancy), 16, "pezzo bianco > 16",
       "pezzo nero > 16"},
  };
  if (Count(pos, WhiteKing) != 1) return "re bianco != 1";
  if (Count(pos, BlackKing) != 1) return "re nero != 1";
  for (const Limit& l : limits) {
    if (l.white > l.most) return l.whiteText;
    if (l.black > l.most) return l.blackText;
  }
  return nullptr;
}

// Tells whether a side has more of some piece than the initial array gives it. offset is 0 for
// White and 8 for Black, whose piece codes are White's plus 8.
bool IrregularCounts(const Position* pos, int offset) {
  return Count(pos, WhiteQueen + offset) > 1 || Count(pos, WhiteRook + offset) > 2 ||
         Count(pos, WhiteLightBishop + offset) > 1 || Count(pos, WhiteDarkBishop + offset) > 1 ||
         Count(pos, WhiteKnight + offset) > 2;
}

}  // namespace

void FatalFen(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FatalReport("*** FEN ERR ***\n", format, args);
}

void FatalInput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FatalReport("*** ERRORE ***\n", format, args);
}

void ReportPositionError(const char* message) {
  SendOutput("info string errore posizionale: %s\n", message);
}

// Missing trailing fields are accepted: an empty castling, en passant or counter field reads as 0.
// Only the board and the side to move are required.
const char* ParseFen(Position* pos, const char* text) {
  // Fields longer than these are cut; no valid field comes near them.
  char field[128];
  text = ReadWord(text, field, sizeof field);
  ParseBoard(pos, field);

  ClearStateStack(pos);
  PlyState* s = pos->state;

  text = ReadWord(text, field, sizeof field);
  if (field[0] != 'w' && field[0] != 'b') FatalFen("FEN wb %s\n", field);
  // Must be known before the en passant field, whose valid rank depends on who is to move.
  pos->whiteToMove = field[0] == 'w';

  text = ReadWord(text, field, sizeof field);
  s->castling = ParseCastling(pos, field);

  text = ReadWord(text, field, sizeof field);
  s->epSquare = ParseEnPassant(pos, field);

  text = ReadWord(text, field, sizeof field);
  s->fifty = ParseHalfMoves(field);

  text = ReadWord(text, field, sizeof field);  // the full-move number is not used

  pos->height = 0;
  pos->keyCount = 0;
  DerivePosition(pos);
  return text;
}

// The checks are ordered so that later steps can rely on earlier ones. Any fault returns at once,
// which may leave the keys without their castling, en passant and side parts.
void DerivePosition(Position* pos) {
  PlyState* s = pos->state;
  // Cleared first, so every early return below leaves the position marked unusable.
  PositionValid = 0;
  std::memset(pos->pieceBB, 0, sizeof(pos->pieceBB));
  s->key = s->pawnKey = 0;
  s->material = 0;
  s->pst = 0;

  for (int sq = 0; sq < 64; ++sq) {
    const uint8_t piece = pos->board[sq];
    if (!piece) continue;
    s->pst += PstValue(piece, sq);
    s->material += MaterialIncrement[piece];
    s->key ^= PieceKey[piece][sq];
    if (piece == WhitePawn || piece == BlackPawn) s->pawnKey ^= PieceKey[piece][sq];
    pos->pieceBB[piece] |= Bit(sq);
  }
  for (int piece = WhitePawn; piece <= WhiteQueen; ++piece) {
    pos->pieceBB[WhiteOccupancy] |= pos->pieceBB[piece];
    pos->pieceBB[BlackOccupancy] |= pos->pieceBB[piece + 8];
  }
  pos->occupied = pos->pieceBB[WhiteOccupancy] | pos->pieceBB[BlackOccupancy];
  if (IrregularCounts(pos, 0) || IrregularCounts(pos, 8)) s->material |= IrregularMaterial;

  // Also guarantees exactly one king a side, which the king squares below depend on.
  if (const char* fault = MaterialFault(pos)) return ReportPositionError(fault);
  constexpr Bitboard BackRanks = 0xFF000000000000FFull;
  if ((pos->pieceBB[WhitePawn] | pos->pieceBB[BlackPawn]) & BackRanks)
    return ReportPositionError("pedone traversa prima o ottava");

  pos->whiteKingSq = uint8_t(LowestSquare(pos->pieceBB[WhiteKing]));
  pos->blackKingSq = uint8_t(LowestSquare(pos->pieceBB[BlackKing]));
  if (!CastlingInPlace(pos, s->castling)) return ReportPositionError("arrocco illegale");

  s->key ^= CastleKey[s->castling];
  // Only the file enters the key: e6 is 44, and 44 & 7 = 4. PrefetchChild removes it in the same
  // form, so the two must stay in step.
  if (s->epSquare) s->key ^= EpKey[s->epSquare & 7];
  // The pawn key also covers castling rights and both king squares, so equal pawn structures with
  // different kings get different keys.
  s->pawnKey ^= CastleKey[s->castling] ^ PawnKeyConstant ^ PieceKey[WhiteKing][pos->whiteKingSq] ^
                PieceKey[BlackKing][pos->blackKingSq];
  if (pos->whiteToMove) s->key ^= SideToMoveKey;

  ComputeAttacks(pos);
  // blackCheckers are White's pieces attacking the black king; with White to move, that king could
  // simply be taken.
  if (pos->whiteToMove && s->blackCheckers) return ReportPositionError("bianco cattura re");
  if (!pos->whiteToMove && s->whiteCheckers) return ReportPositionError("nero catture re");
  const Bitboard checkers = pos->whiteToMove ? s->whiteCheckers : s->blackCheckers;
  // One legal move can give at most a double check, so three checkers cannot arise in play.
  if (std::popcount(checkers) >= 3) return ReportPositionError("InCheck from 3 pieces");

  PositionValid = 1;
}

void StartPosition(Position* pos, bool newGame) {
  static constexpr uint8_t BackRank[8] = {WhiteRook,  WhiteKnight,     WhiteDarkBishop,
                                          WhiteQueen, WhiteKing,       WhiteLightBishop,
                                          WhiteKnight, WhiteRook};
  std::memset(pos->board, 0, sizeof(pos->board));
  ClearStateStack(pos);
  pos->whiteToMove = 1;
  pos->height = 0;
  PlyState* s = pos->state;
  s->castling = 15;
  s->epSquare = 0;
  s->fifty = 0;

  for (int f = 0; f < 8; ++f) {
    pos->board[A1 + f] = BackRank[f];
    pos->board[A2 + f] = WhitePawn;
    pos->board[A7 + f] = BlackPawn;
    // c8 is light and f8 dark, the other way round from the first rank.
    uint8_t black = uint8_t(BackRank[f] + 8);
    // Adding 8 keeps the bishop's square colour, which is wrong on the eighth rank, so the two
    // codes are swapped.
    if (black == BlackDarkBishop) black = BlackLightBishop;
    else if (black == BlackLightBishop) black = BlackDarkBishop;
    pos->board[A8 + f] = black;
  }
  // The standard array is also a Chess960 array: king e, rooks a and h.
  Chess960KingFile = 4;
  Chess960QueenRookFile = 0;
  Chess960KingRookFile = 7;
  // Needs the three files above, which it reads in Chess960 mode.
  SetCastleMasks();

  if (Installed(NewPositionReset)) NewPositionReset();
  NewGameFlag = 1;
  pos->keyCount = 0;
  DerivePosition(pos);

  if (newGame) {
    if (Installed(NewGameTableClear)) NewGameTableClear();
    ClearHistory();
    ClearGain();
  }
}

void RederiveCastling(Position* pos) {
  PlyState* s = pos->state;
  const uint8_t held = s->castling;
  // Copied now because SetCastlingFiles resets these globals before it reads the preferred files.
  const uint8_t kept[2] = {Chess960QueenRookFile, Chess960KingRookFile};
  SetCastlingFiles(pos, held, kept);
  uint8_t rights = 0;
  // Rights are tested one at a time, so one that fails does not take the others with it.
  for (const CastlingRight& r : CastlingRights)
    if ((held & r.bit) && CastlingInPlace(pos, r.bit)) rights |= r.bit;
  if (rights != held) {
    // XOR with the difference removes just the lost rights: held 15 and rights 3 use
    // CastleKey[12]. This relies on CastleKey[a] ^ CastleKey[b] being equal to CastleKey[a ^ b].
    s->key ^= CastleKey[held ^ rights];
    s->pawnKey ^= CastleKey[held ^ rights];
    s->castling = rights;
  }
  // Comes after the files are settled, and is needed even when no right was lost, since the masks
  // depend on the mode.
  SetCastleMasks();
}
