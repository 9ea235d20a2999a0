#include "frontend/go_command.h"

#include "board/fen.h"
#include "frontend/command_loop.h"
#include "frontend/kept_commands.h"
#include "frontend/reports.h"
#include "search/driver.h"
#include "search/driver_hooks.h"

void GoCommand(Position* pos, const char* line) {
  ParseGo(pos, line);
  if (!PositionValid) return;
  SearchDriver(pos);
  RunKeptCommands(pos);
}

void InstallDriverHooks() {
  ReportLinesHook = ReportLines;
  ReportBestMoveHook = ReportBestMove;
  ReadCommandHook = ReadCommandLine;
  NewPositionReset = ResetSearchCarryOver;
}
