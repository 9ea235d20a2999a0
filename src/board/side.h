// Colour-relative names for the colour templates: one routine body serves both
// sides by reading its own and the enemy's codes, squares and fields from here.
#pragma once

#include "board/position.h"
#include "board/types.h"

template <Color Us>
struct Side {
  static constexpr Color Them = Us == White ? Black : White;
  static constexpr int OwnOcc = Us == White ? 0 : 8;
  static constexpr int EnemyOcc = Us == White ? 8 : 0;

  static constexpr uint8_t Pawn = Own<Us>(WhitePawn);
  static constexpr uint8_t Knight = Own<Us>(WhiteKnight);
  static constexpr uint8_t King = Own<Us>(WhiteKing);
  static constexpr uint8_t LightBishop = Own<Us>(WhiteLightBishop);
  static constexpr uint8_t DarkBishop = Own<Us>(WhiteDarkBishop);
  static constexpr uint8_t Rook = Own<Us>(WhiteRook);
  static constexpr uint8_t Queen = Own<Us>(WhiteQueen);
  static constexpr uint8_t EnemyPawn = Own<Them>(WhitePawn);
  static constexpr uint8_t EnemyKnight = Own<Them>(WhiteKnight);
  static constexpr uint8_t EnemyKing = Own<Them>(WhiteKing);
  static constexpr uint8_t EnemyLightBishop = Own<Them>(WhiteLightBishop);
  static constexpr uint8_t EnemyDarkBishop = Own<Them>(WhiteDarkBishop);
  static constexpr uint8_t EnemyRook = Own<Them>(WhiteRook);
  static constexpr uint8_t EnemyQueen = Own<Them>(WhiteQueen);

  // One step towards the enemy's back rank.
  static constexpr int Up = Us == White ? 8 : -8;
  // Square of the a-file on the home rank (a1 or a8).
  static constexpr int HomeRankBase = Us == White ? 0 : 56;
  // Ranks counted from this side: RelativeRank(0) is the home rank.
  static constexpr Bitboard RelativeRank(int r) {
    return Bitboard(0xFF) << (8 * (Us == White ? r : 7 - r));
  }
  static constexpr int RelativeRankOf(int sq) { return Us == White ? sq >> 3 : 7 - (sq >> 3); }

  static constexpr Bitboard PushUp(Bitboard b) { return Us == White ? b << 8 : b >> 8; }
  // b with every square behind it on its file, towards this side's home rank.
  static constexpr Bitboard FillDown(Bitboard b) {
    if (Us == White) {
      b |= b >> 8;
      b |= b >> 16;
      return b | b >> 32;
    }
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
  }
  // The two pawn captures. "Seven" is the diagonal of shift 7 (towards the a-file
  // for White, towards the h-file for Black), "Nine" the other one.
  static constexpr int SevenStep = Us == White ? 7 : -7;
  static constexpr int NineStep = Us == White ? 9 : -9;
  static constexpr Bitboard SevenSources = Us == White ? NotFileA : NotFileH;
  static constexpr Bitboard NineSources = Us == White ? NotFileH : NotFileA;
  static constexpr Bitboard CaptureSeven(Bitboard pawns) {
    return Us == White ? (pawns & NotFileA) << 7 : (pawns & NotFileH) >> 7;
  }
  static constexpr Bitboard CaptureNine(Bitboard pawns) {
    return Us == White ? (pawns & NotFileH) << 9 : (pawns & NotFileA) >> 9;
  }

  static Bitboard OwnPieces(const Position* p) { return p->pieceBB[OwnOcc]; }
  static Bitboard EnemyPieces(const Position* p) { return p->pieceBB[EnemyOcc]; }
  static int KingSquare(const Position* p) { return Us == White ? p->whiteKingSq : p->blackKingSq; }
  static int EnemyKingSquare(const Position* p) { return Us == White ? p->blackKingSq : p->whiteKingSq; }

  // Fields of the ply record seen from this side.
  static Bitboard OwnAttacks(const PlyState* s) { return Us == White ? s->whiteAttacks : s->blackAttacks; }
  static Bitboard EnemyAttacks(const PlyState* s) { return Us == White ? s->blackAttacks : s->whiteAttacks; }
  // Enemy pieces checking our king.
  static Bitboard Checkers(const PlyState* s) { return Us == White ? s->whiteCheckers : s->blackCheckers; }
  // Pieces between an enemy slider and our king (our pinned pieces, their discoverers).
  static Bitboard OwnKingBlockers(const PlyState* s) {
    return Us == White ? s->whiteKingBlockers : s->blackKingBlockers;
  }
  // Pieces between one of our sliders and the enemy king.
  static Bitboard EnemyKingBlockers(const PlyState* s) {
    return Us == White ? s->blackKingBlockers : s->whiteKingBlockers;
  }
  // Square of the slider pinning the piece on sq against our king.
  static int PinnerOnOwnKing(const Position* p, int sq) {
    return Us == White ? p->pinnerOnWhite[sq] : p->pinnerOnBlack[sq];
  }
  static int PinnerOnEnemyKing(const Position* p, int sq) {
    return Us == White ? p->pinnerOnBlack[sq] : p->pinnerOnWhite[sq];
  }
};
