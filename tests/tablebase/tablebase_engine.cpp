/*
 * Drives the engine and the fathom program as child processes and turns what they print into
 * values that tests can check. RunSession feeds a list of lines to a fresh engine process and
 * returns its output, which FirstLine and HasLine then search; LoadSyzygy builds lines to put at
 * the head of such a list. Fathom asks the other program about a single position. FenOf and
 * PlayedToMate start no process and work on the board code directly.
 */
#include "tablebase/tablebase_engine.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "board/attack_state.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "movegen/gen.h"
#include "movegen/position_tools.h"
#include "support/oracle_program.h"
#include "support/test_position.h"

std::string SyzygyFolder() { return std::string(SHARED_DIR) + "/tablebases/syzygy"; }

std::string EngineFolder() {
  std::string binary = TARNWICK_BINARY;
  // Without a slash in the path rfind gives npos, and the whole string comes back unchanged.
  return binary.substr(0, binary.rfind('/'));
}

bool LibraryBuilt() {
  struct stat info;
  return stat((EngineFolder() + "/YorvexBaseLib.so").c_str(), &info) == 0;
}

std::vector<std::string> RunSession(const std::string& binary, const std::vector<std::string>& lines,
                                    int* exitStatus, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {binary};
  command.insert(command.end(), arguments.begin(), arguments.end());
  EngineSession engine(command);
  for (const std::string& line : lines) engine.Send(line);
  // isready is answered once every line before it has been executed, except that a
  // running search answers it at once: wait for the best move of every go as well.
  engine.Send("isready");
  std::vector<std::string> out = engine.ReadUntil("readyok");
  const auto searches = std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.rfind("go", 0) == 0; });
  auto bestMoves = [&] {
    return std::count_if(out.begin(), out.end(),
                         [](const std::string& l) { return l.rfind("bestmove", 0) == 0; });
  };
  // The count covers the whole output because a search may have finished before readyok was
  // printed. An empty read ends the wait, so a session that falls short of its best moves does not
  // loop here.
  while (bestMoves() < searches) {
    const std::vector<std::string> more = engine.ReadUntil("bestmove");
    if (more.empty()) break;
    out.insert(out.end(), more.begin(), more.end());
  }
  const int status = engine.Quit();
  if (exitStatus) *exitStatus = status;
  return out;
}

std::vector<std::string> LoadSyzygy(bool triple, bool total) {
  std::vector<std::string> lines;
  if (triple) {
    lines.push_back("setoption name TripleRootFolder value " + SyzygyFolder());
    lines.push_back("setoption name LoadTripleBases value Load");
  }
  if (total) {
    lines.push_back("setoption name TotalRootFolder value " + SyzygyFolder());
    lines.push_back("setoption name LoadTotalBases value Load");
  }
  return lines;
}

std::string FathomProgram() { return FindProgram("fathom"); }

FathomAnswer Fathom(const std::string& fen) {
  FathomAnswer answer;
  int toChild, fromChild;
  const pid_t pid = SpawnWithPipes({FathomProgram(), "--path=" + SyzygyFolder(), fen}, &toChild, &fromChild);
  if (pid < 0) return answer;
  close(toChild);
  char chunk[4096];
  ssize_t n;
  while ((n = read(fromChild, chunk, sizeof chunk)) > 0) answer.output.append(chunk, size_t(n));
  close(fromChild);
  // Waiting comes after the output has been read to its end: a child blocked on a full pipe would
  // never exit.
  waitpid(pid, nullptr, 0);
  auto field = [&](const std::string& name) {
    // For [WDL "Win"] at offset 0 the tag is six characters long, so the value starts at 6 and
    // runs to the quote at 9.
    const std::string tag = "[" + name + " \"";
    const size_t at = answer.output.find(tag);
    if (at == std::string::npos) return std::string();
    const size_t start = at + tag.size();
    return answer.output.substr(start, answer.output.find('"', start) - start);
  };
  answer.wdl = field("WDL");
  const std::string dtz = field("DTZ");
  // Without a DTZ tag the field keeps its default of -1.
  if (!dtz.empty()) answer.dtz = std::stoi(dtz);
  return answer;
}

std::string FirstLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

std::string FenOf(const Position* pos) {
  const std::string fen = position_tools::WriteFen(pos);  // ends with the fifty-move count and move number 1
  // The inner search finds the last space and the outer one the space before it, so both counters
  // are cut off together. Positions that differ only in them give the same text.
  const size_t clocks = fen.rfind(' ', fen.rfind(' ') - 1);
  return fen.substr(0, clocks) + " 0 1";
}

bool PlayedToMate(const std::string& fen, const std::vector<std::string>& moves) {
  TestPosition pos;
  ParseFen(pos.get(), fen.c_str());
  if (!PositionValid) return false;
  // The extra slot holds the zero move that ends the list.
  Move list[MaxMoves + 1];
  for (const std::string& text : moves) {
    GenLegalMoves(pos.get(), list);
    Move found = NoMove;
    for (const Move* m = list; *m; ++m) {
      char t[8];
      if (text == MoveToText(*m & MoveIdentityMask, t)) found = *m & MoveIdentityMask;
    }
    if (!found) return false;
    Make(pos.get(), found);
  }
  ComputeAttacks(pos.get());
  // An end pointer equal to the start means no legal move; the check then tells mate from
  // stalemate. With no moves given, the starting position itself is judged.
  return GenLegalMoves(pos.get(), list) == list && InCheck(pos.get());
}
