#include "tablebase/library/vet_trial.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tablebase/library/gaviota_reader.h"
#include "tablebase/library/mate_rules.h"
#include "tablebase/library/reader_guard.h"
#include "tablebase/library/syzygy_reader.h"
#include "tablebase/library/trial_boards.h"

namespace yorvex {

namespace {

// Win/draw/loss probes are cheap, and the distance probes lean on them: many of them.
constexpr int WinDrawLossBoards = 48, DistanceBoards = 8;
// Each weighed against its values one move on.
constexpr int MateBoards = 24;
// A reader that takes this long over one table is taken to hang on it.
constexpr int StallMilliseconds = 10000;
constexpr size_t TrialCacheBytes = size_t(1) << 20;

constexpr char ReadersReady = 'I', Answered = 'y', Silent = 'n', BreaksRules = 'r';

// A win/draw/loss answer must be one the rules allow; the others are weighed below.
bool Probe(const TableTrial& table, const RecordBoard& board, bool* possible) {
  int value = 0;
  switch (table.kind) {
    case TableKind::WinDrawLoss:
      if (!SyzygyWinDrawLoss(board, &value)) return false;
      *possible = WinDrawLossPossible(board, value);
      return true;
    case TableKind::DistanceToZero: return SyzygyTotalCode(board, &value);
    case TableKind::DistanceToMate: return GaviotaTotalCode(board, false, &value);
  }
  return false;
}

[[noreturn]] void RunChild(int out, const std::string& folder, const std::vector<TableTrial>& tables,
                           size_t first) {
  RunReadersBare();
  // The readers' messages must not reach the engine's output.
  const int quiet = open("/dev/null", O_WRONLY);
  if (quiet >= 0) {
    dup2(quiet, 1);
    dup2(quiet, 2);
  }
  bool gaviota = false;
  for (size_t i = first; i < tables.size(); ++i) gaviota |= tables[i].kind == TableKind::DistanceToMate;
  if (gaviota) GaviotaOpen(folder, TrialCacheBytes);
  char mark = ReadersReady;
  if (write(out, &mark, 1) != 1) _exit(1);
  for (size_t i = first; i < tables.size(); ++i) {
    bool answered = false;
    const bool mate = tables[i].kind == TableKind::DistanceToMate;
    const int boards = tables[i].kind == TableKind::WinDrawLoss ? WinDrawLossBoards : mate ? MateBoards : DistanceBoards;
    bool agree = true;
    for (const RecordBoard& board : TrialBoards(tables[i].material, boards)) {
      bool possible = true;
      answered |= Probe(tables[i], board, &possible);
      agree = agree && possible && (!mate || MateScoresAgree(board));
    }
    mark = !agree ? BreaksRules : answered ? Answered : Silent;
    if (write(out, &mark, 1) != 1) _exit(1);
  }
  _exit(0);
}

}  // namespace

TrialEnd TryTables(const std::string& folder, const std::vector<TableTrial>& tables, size_t first,
                   size_t* reached, std::vector<TrialVerdict>* verdicts) {
  verdicts->assign(tables.size(), TrialVerdict::Silent);
  *reached = first;
  // The Syzygy reader is pointed at the folder here, before the fork: it only looks for
  // the files of every name it knows, and a load points it at the folder next anyway,
  // which then costs nothing. The tables are set up and probed in the child alone.
  bool syzygy = false;
  for (size_t i = first; i < tables.size(); ++i) syzygy |= tables[i].kind != TableKind::DistanceToMate;
  if (syzygy && !RestartSyzygyReader(folder)) return TrialEnd::FolderDied;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return TrialEnd::FolderDied;
  // What the child inherits unwritten would be written twice.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    RunChild(pipeEnds[1], folder, tables, first);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return TrialEnd::FolderDied;
  }
  bool ready = false, stalled = false;
  for (;;) {
    pollfd wait{pipeEnds[0], POLLIN, 0};
    if (poll(&wait, 1, StallMilliseconds) == 0) {
      stalled = true;
      break;
    }
    char mark;
    const ssize_t got = read(pipeEnds[0], &mark, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) break;
    if (mark == ReadersReady) {
      ready = true;
    } else {
      (*verdicts)[*reached] = mark == Answered ? TrialVerdict::Answered
                              : mark == BreaksRules ? TrialVerdict::BreaksRules
                                                    : TrialVerdict::Silent;
      ++*reached;
    }
  }
  close(pipeEnds[0]);
  if (stalled) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool clean = !stalled && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (clean && *reached == tables.size()) return TrialEnd::Finished;
  return ready ? TrialEnd::TableDied : TrialEnd::FolderDied;
}

}  // namespace yorvex
