#include "frontend/time_control.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/blanks.h"
#include "board/board_options.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "frontend/command_loop.h"
#include "frontend/reports.h"
#include "frontend/time_options.h"
#include "platform/clock.h"
#include "search/driver.h"
#include "search/halt.h"
#include "search/root_results.h"
#include "search/search_options.h"
#include "search/session.h"
#include "smp/search_threads.h"
#include "smp/threads.h"

namespace {

// Protocol numbers are clamped to this (about 31 years in milliseconds), so that the
// microsecond products of the budget stay far from overflow.
constexpr int64_t MaxProtocolNumber = 1000000000000ll;


// One blank-delimited word of the command line.
struct Word {
  const char* text = nullptr;
  size_t length = 0;

  bool Is(const char* word) const {
    return std::strlen(word) == length && std::strncmp(text, word, length) == 0;
  }
};

// The word at or after p; its text is null at the end of the line.
Word NextWord(const char* p) {
  while (*p && IsBlank(*p)) ++p;
  Word w;
  if (!*p) return w;
  w.text = p;
  while (p[w.length] && !IsBlank(p[w.length])) ++w.length;
  return w;
}

// A missing word (an empty text, as "benchmark " passes) leaves nothing after it.
const char* After(const Word& w) { return w.text ? w.text + w.length : ""; }

bool IsNumber(const Word& w) {
  if (!w.text) return false;
  size_t i = (w.text[0] == '-' || w.text[0] == '+') ? 1 : 0;
  return i < w.length && w.text[i] >= '0' && w.text[i] <= '9';
}

int64_t NumberOf(const Word& w) {
  long long n = std::strtoll(w.text, nullptr, 10);
  return std::clamp<int64_t>(n, -MaxProtocolNumber, MaxProtocolNumber);
}

bool IsLimitKeyword(const Word& w) {
  static constexpr const char* Keywords[] = {"depth",     "movetime", "wtime", "btime",
                                             "winc",      "binc",     "movestogo", "nodes",
                                             "mate",      "infinite", "ponder", "searchmoves"};
  for (const char* k : Keywords)
    if (w.Is(k)) return true;
  return false;
}

// The parallel search ends when its threads see SearchHalted; a stop from outside the
// root search (depth 0) also waits for them. A single-threaded search unwinds to its driver.
void EndRunningSearch(int depth) {
  if (RuzivurMode) {
    SearchHalted = true;
    if (depth == 0) StopAllThreads();
    return;
  }
  if (SearchActive) ThrowSearchHalt();
}

// A depth, node count or mate limit, reached while pondering or analysing infinitely,
// ends the search but keeps the best move back until stop or ponderhit, as the protocol
// requires; otherwise it is an ordinary stop.
void EndAtLimit(int depth) {
  if (!Pondering && !InfiniteSearch) {
    HaltSearch(depth);
    return;
  }
  HoldAtLimit();
  EndRunningSearch(depth);
}

bool MateLimitReached() {
  const int score = RootScore;
  return Limits.mateLimit > 0 && score > MateReportThreshold && MateMoves(score) <= Limits.mateLimit;
}

}  // namespace

SearchLimits ParseGo(Position* pos, const char* line) {
  SearchLimits limits;
  int64_t whiteTime = NoTimeLimit, blackTime = NoTimeLimit;
  int64_t whiteIncrement = 0, blackIncrement = 0, movesToGo = 0;
  int listed = 0;

  Word word = NextWord(line);  // "go"
  for (word = NextWord(After(word)); word.text; word = NextWord(After(word))) {
    if (IsLimitKeyword(word) && !word.Is("infinite") && !word.Is("ponder") &&
        !word.Is("searchmoves")) {
      // A keyword without its number counts as 0.
      int64_t n = 0;
      const Word value = NextWord(After(word));
      const Word keyword = word;
      if (IsNumber(value)) {
        n = NumberOf(value);
        word = value;
      }
      if (keyword.Is("depth")) limits.depthLimit = int32_t(n > 1 ? std::min<int64_t>(n, 100000) : 1);
      else if (keyword.Is("movetime")) limits.absoluteLimit = n > 1 ? 1000 * n : 1000;
      else if (keyword.Is("wtime")) whiteTime = 1000 * n;
      else if (keyword.Is("btime")) blackTime = 1000 * n;
      else if (keyword.Is("winc")) whiteIncrement = 1000 * n;
      else if (keyword.Is("binc")) blackIncrement = 1000 * n;
      else if (keyword.Is("movestogo")) movesToGo = n;
      else if (keyword.Is("nodes")) limits.nodeLimit = uint64_t(std::max<int64_t>(n, 0));
      else if (keyword.Is("mate")) limits.mateLimit = int32_t(std::clamp<int64_t>(n, 0, 1000));
    } else if (word.Is("infinite")) {
      limits.infinite = true;
    } else if (word.Is("ponder")) {
      limits.ponder = true;
    } else if (word.Is("searchmoves")) {
      limits.searchMoves = 1;
    } else if (limits.searchMoves) {
      // Words that cannot name a move are passed over: they could match no root move.
      if (listed < MaxSearchMoves && word.length >= 4 && IsMoveText(word.text)) {
        char text[6] = {word.text[0], word.text[1], word.text[2], word.text[3],
                        word.length == 5 ? word.text[4] : char(0), 0};
        limits.searchMoveList[listed++] = TextToMove(pos, text);
      }
    } else {
      FatalInput("go string: %.*s\n", int(word.length), word.text);
    }
  }

  const bool white = pos->whiteToMove;
  int64_t own = white ? whiteTime : blackTime;
  const int64_t opponent = white ? blackTime : whiteTime;
  const int64_t increment = white ? whiteIncrement : blackIncrement;
  if (own == NoTimeLimit) {
    limits.noClock = 1;
  } else {
    if (own < 0) own = 0;
    TimeBudget(own, opponent, increment, movesToGo, LastSearch(), &limits);
    limits.noClock = 0;
  }
  if (limits.searchMoves) limits.searchMoveList[listed] = NoMove;
  return limits;
}

void TimeBudget(int64_t own, int64_t opponent, int64_t increment, int64_t movesToGo,
                const PreviousSearch& previous, SearchLimits* limits) {
  // The lag to the clock comes off first: for this move, or with moves to go for every
  // move planned before the clock is renewed, since each of them pays it and no increment
  // pays it back. What is left may be nothing; the floors below still give the search its
  // first iteration and a millisecond.
  const int64_t m = movesToGo > 0 ? std::min<int64_t>(movesToGo, 25) : 1;
  const int64_t T = std::max<int64_t>(own - int64_t(MoveOverhead) * 1000 * m, 0);
  const int64_t O = opponent, I = increment;
  int64_t desired;
  if (movesToGo > 0) {
    desired = I + T / m;
    int64_t absolute = T * m / (4 * m - 3) - std::min<int64_t>(T / 10, 1000000);
    if (m == 1) absolute -= std::min<int64_t>(absolute / 10, 1000000);
    limits->absoluteLimit = std::max<int64_t>(absolute, 1000);
  } else {
    limits->absoluteLimit = std::max<int64_t>(T * TimeAbsolutePercent / 100 - 10000, 1000);
    desired = I + T * TimeDesiredMillis / 1000;
  }

  // Leaving the book: more time for the first searches of a game. The first search after
  // a new game counts as 0, not as the count the previous game left.
  const int64_t book = TimeBookExitMoves;
  const int64_t searches = previous.searchesSinceNewGame;
  if (searches < book) desired += desired * (book - searches) / book;

  if (TimeImitateOpponent && movesToGo <= 0) {
    const double x = std::clamp(double(T + 1) / double(O + 1), 0.5, 2.0);
    if (x > 1)
      desired += (desired * (int64_t(1024 * x) - 1024)) >> 12;
    else
      desired -= (desired * (int64_t(1024 / x) - 1024)) >> 12;
  }

  if (previous.depth != 0) {
    const int s = previous.score;
    if (TimeMoreWhenLosing && desired > 1000000) {
      if (s >= -50 && s <= -26) desired += desired / 8;
      else if (s >= -75 && s <= -51) desired += desired / 4;
      else if (s >= -100 && s <= -76) desired += desired / 8;
    }
    if (TimeMoreWhenWinning && desired > 1000000) {
      if (s >= 26 && s <= 50) desired += desired / 8;
      else if (s >= 51 && s <= 75) desired += desired / 4;
      else if (s >= 76 && s <= 100) desired += desired / 8;
    }
  }

  desired = std::max<int64_t>(std::min<int64_t>(desired, limits->absoluteLimit), 1000);
  limits->easyLimit = desired * (Ponder ? TimeEasyFactorPonder : TimeEasyFactor) / 100;
  limits->battleLimit = desired * TimeBattleFactor / 100;
  limits->ordinaryLimit = desired * TimeOrdinaryFactor / 100;
}

void PeriodicCheck(Position* pos, int depth) {
  if (RootBestMove == NoMove) return;
  if (SearchHalted) {
    // Without StopRequested a limit halted the threads and the best move waits for the
    // stop or ponderhit.
    if (StopRequested)
      HaltSearch(depth);
    else if (depth == 0)
      StopAllThreads();
    return;
  }
  if (InputBlocked || !SearchActive) return;
  const int64_t elapsed = NowMicros() - SearchStartTime;

  if (depth > 0 && depth >= Limits.depthLimit) return EndAtLimit(depth);
  if (Limits.nodeLimit && SearchNodes(pos) >= Limits.nodeLimit) return EndAtLimit(depth);
  if (depth > 0 && MateLimitReached()) return EndAtLimit(depth);

  if (elapsed - LastInfoTime > 1000000) ReportTime(pos, elapsed);

  // No time test at the end of the first seven iterations.
  if (!Pondering && !InfiniteSearch && !(depth >= 1 && depth <= 7)) {
    if (elapsed > AbsoluteLimit) return HaltSearch(depth);
    if (depth > 0 || SoftRecheck) {
      ConsumeSoftRecheck();
      if (!IterationBadScore && elapsed >= Limits.battleLimit) return HaltSearch(depth);
      if (RootEasy && elapsed >= Limits.easyLimit) return HaltSearch(depth);
      if (!IterationNewBest && !IterationBadScore && elapsed >= Limits.ordinaryLimit)
        return HaltSearch(depth);
    }
  }

  // The parallel search reads input on its timer thread, not at the end of iterations.
  if (RuzivurMode && depth > 0) return;
  while (InputWaiting()) {
    ReadCommandLine(pos);
    // The timer thread stops reading as soon as the threads' search is over.
    if (depth == 0 && RuzivurMode && !ThreadsSearching) return;
  }
}

void HaltSearch(int depth) {
  RequestStop();
  EndRunningSearch(depth);
}

void Ponderhit() {
  if (!Pondering) return;
  SwitchPonderToClock(NowMicros() - SearchStartTime);
}
