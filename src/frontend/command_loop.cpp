#include "frontend/command_loop.h"

#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "eval/material.h"
#include "frontend/bench_command.h"
#include "frontend/benchmark.h"
#include "frontend/eval_command.h"
#include "frontend/go_command.h"
#include "frontend/kept_commands.h"
#include "frontend/makeundo.h"
#include "frontend/options.h"
#include "frontend/perft_command.h"
#include "frontend/position_command.h"
#include "frontend/release.h"
#include "frontend/tablebase_commands.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/output.h"
#include "search/session.h"

namespace {

char LineBuffer[LineBufferSize];

bool Is(const char* line, const char* word) { return std::strcmp(line, word) == 0; }

bool StartsWith(const char* line, const char* word) {
  return std::strncmp(line, word, std::strlen(word)) == 0;
}

// The text after a command word and its separator; empty when the line ends at the word.
const char* Argument(const char* line, size_t wordLength) {
  size_t length = std::strlen(line);
  return length > wordLength ? line + wordLength + 1 : line + length;
}

// Stops the running search and waits until it is idle, unless it holds a finished ponder
// or infinite search. In a single-threaded search HaltSearch does not come back.
void HaltAndWait() {
  HaltSearch(0);
  if (HoldingBestMove) return;
  AwaitIdle();
}

void Stop() {
  if (SearchIdle) return;
  HaltAndWait();
}

[[noreturn]] void Quit() {
  RequestQuit();
  Stop();
  EndProcess(0);
}

void NewGame(Position* pos) {
  if (SearchIdle) {
    StartPosition(pos, true);
    return;
  }
  // The driver sets up the new game after its best move.
  RequestNewGameAfterSearch();
  HaltAndWait();
}

}  // namespace

bool InputWaiting() {
  if (InputBlocked) return false;
  if (!SearchIdle && InputStalled) return false;
  return StdinHasData();
}

void ReadCommandLine(Position* pos) {
  if (InputBlocked) return;
  if (QuitRequested) Quit();
  size_t length;
  if (!ReadStdinLine(LineBuffer, MaxLineLength + 1, &length)) Quit();
  if (length > size_t(MaxLineLength)) {
    // What was kept of it would be another command, or a game cut short.
    SendOutput("info string line of %zu characters ignored: longer than %d\n", length, MaxLineLength);
    return;
  }
  LineBuffer[std::strlen(LineBuffer) + 1] = 0;
  ExecuteCommand(pos, LineBuffer);
  if (QuitRequested) Quit();
}

void ExecuteCommand(Position* pos, const char* text) {
  // A private copy: a go or benchmark reads further lines into the shared buffer.
  char line[LineBufferSize];
  size_t length = std::strlen(text);
  if (length > size_t(MaxLineLength)) length = MaxLineLength;
  std::memcpy(line, text, length);
  line[length] = 0;

  BeginCommand();
  // A run of material options is built once, before whatever comes after it.
  if (!StartsWith(line, "setoption name")) BuildStaleMaterialTable();
  if (Is(line, "quit")) Quit();
  if (Is(line, "stop")) {
    Stop();
    return;
  }
  if (Is(line, "isready")) {
    SendOutput("readyok\n");
    return;
  }
  if (Is(line, "stall")) {
    StallInput();
    return;
  }
  if (Is(line, "ponderhit")) {
    Ponderhit();
    return;
  }
  if (Is(line, "ucinewgame")) {
    NewGame(pos);
    return;
  }
  if (SearchActive) return;
  if (HoldingBestMove) return KeepCommand(line);

  if (Is(line, "benchmark")) {
    Benchmark(pos, "go movetime 1000");
  } else if (StartsWith(line, "benchmark")) {
    Benchmark(pos, Argument(line, 9));
  }
  if (Is(line, "bench") || StartsWith(line, "bench ")) BenchCommand(pos, BenchDepth(Argument(line, 5)));
  if (Is(line, "makeundo")) MakeUndoTest(pos);
  if (StartsWith(line, "perft")) PerftCommand(pos, Argument(line, 5));
  if (Is(line, "eval")) EvalCommand(pos);
  if (StartsWith(line, "mainline")) MainLineCommand(pos);
  if (StartsWith(line, "triple-lookup")) TripleLookupCommand(pos);
  if (StartsWith(line, "total-lookup")) TotalLookupCommand(pos);
  if (StartsWith(line, "go")) GoCommand(pos, line);
  if (StartsWith(line, "position")) PositionCommand(pos, Argument(line, 8));
  if (StartsWith(line, "setoption name")) SetOption(Argument(line, 14));
  if (Is(line, "uci")) ListUci();
  if (Is(line, "ici")) ListIci();
  // icioff is accepted and changes nothing.
  EndCommand();
}
