// The material table: one precomputed entry per combination of piece counts,
// holding the phase-corrected material balance, the multiplier of the final
// evaluation and the flags that classify the ending.
#pragma once

#include <cstdint>

struct Position;

// Entries: every count combination of at most one queen, two rooks, one bishop
// of each square colour, two knights and eight pawns per side.
constexpr int MaterialEntries = 419904;

struct MaterialEntry {
  int16_t value;      // centipawns, White's view; drawish scale and MaterialWeighting applied
  uint8_t evalScale;  // multiplier of the final evaluation in 128ths
  uint8_t flags;      // copied into PlyState::materialFlags
};
static_assert(sizeof(MaterialEntry) == 4);

// Flag bits of MaterialEntry::flags and PlyState::materialFlags.
// "Has pieces": a knight, bishop, rook or queen, except a single minor while
// both sides have at most four pawns. The searches allow the null move and
// move-less hash cut-offs only for a side with its bit set.
constexpr uint8_t BlackHasPieces = 0x01;
constexpr uint8_t WhiteHasPieces = 0x02;
constexpr uint8_t EndingKindMask = 0x1C;  // an EndingKind, shifted left by EndingKindShift
constexpr int EndingKindShift = 2;
constexpr uint8_t WhiteLoneMinor = 0x20;  // White's only piece is one knight or one bishop
constexpr uint8_t BlackLoneMinor = 0x40;
constexpr uint8_t MateWithBishopKnight = 0x80;  // no pawns; bare king against king, bishop and knight

// Kinds of ending. "Only" means nothing besides kings and pawns; pawns are allowed
// unless stated.
enum EndingKind : uint8_t {
  EndingOther = 0,
  EndingQueens = 1,            // each side only one queen
  EndingRooks = 2,             // each side only one rook
  EndingSameBishops = 3,       // each side only one bishop, same square colour
  EndingOppositeBishops = 4,   // each side only one bishop, opposite square colours
  EndingKnights = 5,           // each side only one knight
  EndingBishopKnight = 6,      // one side only one bishop, the other only one knight
  EndingSinglePawn = 7,        // no pieces and exactly one pawn on the board
};
constexpr EndingKind EndingKindOf(uint8_t flags) {
  return EndingKind((flags & EndingKindMask) >> EndingKindShift);
}
constexpr uint8_t EndingFlag(EndingKind kind) { return uint8_t(kind << EndingKindShift); }

// The material index (bits 8-26 of the material word) is a mixed-radix number;
// these are its digits, least significant first.
enum MaterialDigit : int {
  DigitWhiteQueens, DigitBlackQueens, DigitWhiteRooks, DigitBlackRooks,
  DigitWhiteLightBishops, DigitWhiteDarkBishops, DigitBlackLightBishops, DigitBlackDarkBishops,
  DigitWhiteKnights, DigitBlackKnights, DigitWhitePawns, DigitBlackPawns,
  MaterialDigitCount
};
constexpr int MaterialDigitRange[MaterialDigitCount] = {2, 2, 3, 3, 2, 2, 2, 2, 3, 3, 9, 9};
constexpr int MaterialDigitWeight[MaterialDigitCount] = {
    1, 2, 4, 12, 36, 72, 144, 288, 576, 1728, 5184, 46656};

struct MaterialCounts {
  int digit[MaterialDigitCount];
};
constexpr MaterialCounts DecodeMaterialIndex(int index) {
  MaterialCounts c{};
  for (int d = 0; d < MaterialDigitCount; d++)
    c.digit[d] = (index / MaterialDigitWeight[d]) % MaterialDigitRange[d];
  return c;
}
constexpr int EncodeMaterialIndex(const MaterialCounts& c) {
  int index = 0;
  for (int d = 0; d < MaterialDigitCount; d++) index += c.digit[d] * MaterialDigitWeight[d];
  return index;
}
constexpr int MaterialIndexOf(uint32_t materialWord) { return (materialWord >> 8) & 0x7FFFF; }

// The values the builder reads; CurrentMaterialOptions takes them from the options.
struct MaterialOptions {
  int32_t pawn, knight;
  int32_t whiteLightBishop, whiteDarkBishop, blackLightBishop, blackDarkBishop;
  int32_t rook, queen, bishopPair;
  int32_t weighting;  // 1024ths
};
MaterialOptions CurrentMaterialOptions();

// Points into the slab's region of MaterialEntries entries.
extern MaterialEntry* MaterialTable;
void SetMaterialRegion(uint32_t* region);

MaterialEntry ComputeMaterialEntry(int index, const MaterialOptions& options);
void FillMaterialTable(MaterialEntry* table, const MaterialOptions& options);
// Fills MaterialTable from the current options (nothing while it has no region).
void BuildMaterialTable();
// Handler of the ten material options: rebuilds the table and drops cached
// evaluations made with the old values. Returns the value in force.
int32_t MaterialOptionHandler(int32_t value);
// The same for the option table, which a GUI walks in a run of setoption commands:
// the table is rebuilt once, by BuildStaleMaterialTable before the next other command.
int32_t DeferredMaterialOptionHandler(int32_t value);
void BuildStaleMaterialTable();

// Count-based balance for positions outside the table (promoted extra pieces),
// White's view, with MaterialWeighting applied. Fixed values, not the options.
int32_t FallbackMaterial(const Position* pos);

// What the evaluation takes from the material: the value (White's view) and the
// multiplier in 128ths. The lookup itself is in eval/material_lookup.h.
struct MaterialProbe {
  int32_t value;
  int32_t scale;
};
