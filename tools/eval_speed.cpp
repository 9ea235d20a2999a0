// Full evaluations per second over a file of EPD positions: every position is
// evaluated in full many times over (cache off, no lazy estimate), once with
// its pawn structure already in the pawn hash, as most search nodes find it,
// and once with the pawn hash cleared before each call.
// Built and run by tools/eval_speed.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "frontend/startup.h"
#include "tables/memory.h"

namespace {

constexpr int Repeats = 200;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s positions.epd\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<std::string> fens;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
  if (fens.empty()) {
    std::fprintf(stderr, "no positions in %s\n", argv[1]);
    return 2;
  }

  InitEngineQuiet();
  EvalCacheTable = nullptr;  // every call a full evaluation
  Position* pos = &RootPosition;

  std::chrono::steady_clock::duration warm{}, cold{};
  long evaluations = 0, coldEvaluations = 0;
  long long checksum = 0;
  for (const std::string& fen : fens) {
    ParseFen(pos, fen.c_str());
    SetCastleMasks();
    if (!PositionValid) continue;
    Evaluate(pos, -NoLazyBound, NoLazyBound, 0, 0);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Repeats; i++) {
      Evaluate(pos, -NoLazyBound, NoLazyBound, 0, 0);
      checksum += pos->state->eval;
    }
    warm += std::chrono::steady_clock::now() - start;
    evaluations += Repeats;

    for (int i = 0; i < Repeats / 10; i++) {
      ClearPawnHash();
      start = std::chrono::steady_clock::now();
      Evaluate(pos, -NoLazyBound, NoLazyBound, 0, 0);
      cold += std::chrono::steady_clock::now() - start;
      checksum += pos->state->eval;
    }
    coldEvaluations += Repeats / 10;
  }
  std::printf("positions %zu\n", fens.size());
  std::printf("full evaluations per second, pawn hash hit:  %.0f\n", evaluations / Seconds(warm));
  std::printf("full evaluations per second, pawn hash miss: %.0f\n", coldEvaluations / Seconds(cold));
  std::printf("checksum %lld\n", checksum);
  return 0;
}
