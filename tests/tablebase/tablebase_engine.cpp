#include "tablebase/tablebase_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "board/attack_state.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "movegen/gen.h"
#include "support/oracle_program.h"
#include "support/test_position.h"

extern char** environ;

namespace {

long SecondsNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec;
}

// Starts program with argv, its standard input and output on pipes.
int Spawn(const std::vector<std::string>& args, int* toChild, int* fromChild) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return -1;
  }
  *toChild = in[1];
  *fromChild = out[0];
  return pid;
}

}  // namespace

std::string SyzygyFolder() { return std::string(SHARED_DIR) + "/tablebases/syzygy"; }

std::string EngineFolder() {
  std::string binary = TARNWICK_BINARY;
  return binary.substr(0, binary.rfind('/'));
}

bool LibraryBuilt() {
  struct stat info;
  return stat((EngineFolder() + "/YorvexBaseLib.so").c_str(), &info) == 0;
}

EngineSession::EngineSession(const std::string& binary) {
  signal(SIGPIPE, SIG_IGN);
  pid_ = Spawn({binary}, &toEngine_, &fromEngine_);
}

EngineSession::~EngineSession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (toEngine_ >= 0) close(toEngine_);
  if (fromEngine_ >= 0) close(fromEngine_);
}

void EngineSession::Send(const std::string& line) {
  if (toEngine_ < 0) return;
  const std::string text = line + "\n";
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(toEngine_, text.data() + written, text.size() - written);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    written += size_t(n);
  }
}

bool EngineSession::ReadLine(std::string* line, int hangGuardSeconds) {
  const long deadline = SecondsNow() + hangGuardSeconds;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    if (fromEngine_ < 0 || SecondsNow() > deadline) return false;
    pollfd p{fromEngine_, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
    if (n <= 0) {
      close(fromEngine_);
      fromEngine_ = -1;
      if (!pending_.empty()) {
        *line = pending_;
        pending_.clear();
        return true;
      }
      return false;
    }
    pending_.append(chunk, size_t(n));
  }
}

std::vector<std::string> EngineSession::ReadUntil(const std::string& prefix, int hangGuardSeconds) {
  std::vector<std::string> lines;
  std::string line;
  while (ReadLine(&line, hangGuardSeconds)) {
    lines.push_back(line);
    if (line.rfind(prefix, 0) == 0) break;
  }
  return lines;
}

int EngineSession::Quit() {
  Send("quit");
  if (toEngine_ >= 0) close(toEngine_);
  toEngine_ = -1;
  std::string line;
  while (ReadLine(&line, 300)) {
  }
  int status = 0;
  int result = -1;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) result = WEXITSTATUS(status);
  pid_ = -1;
  return result;
}

std::vector<std::string> RunSession(const std::string& binary, const std::vector<std::string>& lines,
                                    int* exitStatus) {
  EngineSession engine(binary);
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
  const int pid = Spawn({FathomProgram(), "--path=" + SyzygyFolder(), fen}, &toChild, &fromChild);
  if (pid < 0) return answer;
  close(toChild);
  char chunk[4096];
  ssize_t n;
  while ((n = read(fromChild, chunk, sizeof chunk)) > 0) answer.output.append(chunk, size_t(n));
  close(fromChild);
  waitpid(pid, nullptr, 0);
  auto field = [&](const std::string& name) {
    const std::string tag = "[" + name + " \"";
    const size_t at = answer.output.find(tag);
    if (at == std::string::npos) return std::string();
    const size_t start = at + tag.size();
    return answer.output.substr(start, answer.output.find('"', start) - start);
  };
  answer.wdl = field("WDL");
  const std::string dtz = field("DTZ");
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
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int gap = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t p = pos->board[rank * 8 + file];
      if (!p) {
        ++gap;
        continue;
      }
      if (gap) fen += char('0' + gap);
      gap = 0;
      fen += PieceLetters[p];
    }
    if (gap) fen += char('0' + gap);
    if (rank) fen += '/';
  }
  fen += pos->whiteToMove ? " w " : " b ";
  const uint8_t c = pos->state->castling;
  std::string rights;
  if (c & 1) rights += 'K';
  if (c & 2) rights += 'Q';
  if (c & 4) rights += 'k';
  if (c & 8) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  const int ep = pos->state->epSquare;
  fen += ' ';
  if (ep) {
    fen += char('a' + (ep & 7));
    fen += char('1' + (ep >> 3));
  } else {
    fen += '-';
  }
  return fen + " 0 1";
}

bool PlayedToMate(const std::string& fen, const std::vector<std::string>& moves) {
  TestPosition pos;
  ParseFen(pos.get(), fen.c_str());
  if (!PositionValid) return false;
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
  return GenLegalMoves(pos.get(), list) == list && InCheck(pos.get());
}
