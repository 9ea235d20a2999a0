#include "frontend/go_command.h"

#include <cstring>

#include "board/blanks.h"
#include "board/fen.h"
#include "frontend/command_loop.h"
#include "frontend/kept_commands.h"
#include "frontend/perft_command.h"
#include "frontend/reports.h"
#include "platform/output.h"
#include "search/driver.h"
#include "smp/threads.h"

namespace {

// "go perft N", as most engines spell perft: the text after "perft", or null.
const char* PerftDepthText(const char* line) {
  const char* p = line + 2;
  while (IsSpaceOrTab(*p)) ++p;
  if (std::strncmp(p, "perft", 5) != 0 || (p[5] != 0 && !IsSpaceOrTab(p[5]))) return nullptr;
  return p + 5;
}

}  // namespace

void GoCommand(Position* pos, const char* line) {
  if (const char* depthText = PerftDepthText(line)) return PerftCommand(pos, depthText);
  const SearchLimits limits = ParseGo(pos, line);
  // A GUI waits for its best move, also on a position that was refused.
  if (!PositionValid) {
    SendOutput("bestmove NULL\n");
    return;
  }
  StartPendingThreads();
  SearchDriver(pos, limits);
  RunKeptCommands(pos);
}
