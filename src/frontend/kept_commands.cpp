/*
 * Copies command lines into a queue and replays them in order, each moved out and popped before
 * ExecuteCommand can append more.
 */
#include "frontend/kept_commands.h"

#include <deque>
#include <string>

#include "frontend/command_loop.h"

namespace {
std::deque<std::string> Kept;
}

void KeepCommand(const char* line) { Kept.emplace_back(line); }

void RunKeptCommands(Position* pos) {
  while (!Kept.empty()) {
    const std::string line = std::move(Kept.front());
    Kept.pop_front();
    ExecuteCommand(pos, line.c_str());
  }
}
