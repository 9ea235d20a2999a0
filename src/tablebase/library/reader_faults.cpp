/*
 * Keeps a fixed list of packed table identities that probes check without taking a lock. A fault
 * is traced to a file name, through the process's memory map or from the table being probed; the
 * name gives a kind and a material, and these are added under the mutex. An entry counts only once
 * the count covers it.
 */
#include "tablebase/library/reader_faults.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "tablebase/library/table_folder.h"

namespace yorvex {

namespace {

// The probes read this list from every thread; only a fault writes it.
constexpr int MostFaulted = 64;
std::atomic<uint64_t> Faulted[MostFaulted];
std::atomic<int> FaultedCount{0};
std::mutex Writing;

constexpr int KindShift = 56;

// The material ends at bit 39, well below the kind. DistanceToZero is 1, so its top byte holds 2.
uint64_t Entry(TableKind kind, MaterialKey material) { return material | uint64_t(int(kind) + 1) << KindShift; }

// The kind may be written even when the result is false, so callers use it only on true.
bool KindOfName(std::string_view name, TableKind* kind, MaterialKey* material) {
  if (EndsWith(name, ".rtbw") || EndsWith(name, ".rtbz")) {
    *kind = EndsWith(name, ".rtbw") ? TableKind::WinDrawLoss : TableKind::DistanceToZero;
    return ParseSyzygyName(name.substr(0, name.size() - 5), material);
  }
  *kind = TableKind::DistanceToMate;
  return EndsWith(name, ".gtb.cp4") && ParseGaviotaName(name.substr(0, name.size() - 8), material);
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The mapped table file the address lies in, or the nearest one below it.
std::string MappedTable(uintptr_t address) {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return {};
  std::string inside, below;
  uintptr_t belowStart = 0;
  char line[4352];
  while (std::fgets(line, sizeof line, maps)) {
    uintptr_t start, end;
    // Stays -1 when a line lacks the fields before the path. An unnamed mapping gives an empty
    // path, which is skipped below.
    int pathAt = -1;
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 ||
        pathAt < 0)
      continue;
    std::string path = line + pathAt;
    while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
    // The kernel adds this to the path of a mapped file that has since been unlinked; left on, it
    // would hide the table's extension.
    constexpr std::string_view Deleted = " (deleted)";
    if (EndsWith(path, Deleted)) path.resize(path.size() - Deleted.size());
    TableKind kind;
    MaterialKey material;
    if (path.empty() || !KindOfName(BaseName(path), &kind, &material)) continue;
    if (address >= start && address < end) inside = path;
    // Keeps the highest start not above the address. With a table mapped from 0x1000 to 0x3000 and
    // a fault at 0x3010, nothing is inside and this table is the one below.
    if (start <= address && start >= belowStart) belowStart = start, below = path;
  }
  std::fclose(maps);
  return inside.empty() ? below : inside;
}

}  // namespace

namespace {

void LeaveOut(const std::string& path, const char* why) {
  TableKind kind;
  MaterialKey material;
  if (!KindOfName(BaseName(path), &kind, &material)) return;
  std::lock_guard<std::mutex> hold(Writing);
  // Relaxed loads are enough here, because the mutex already orders the writers.
  const int count = FaultedCount.load(std::memory_order_relaxed);
  const uint64_t entry = Entry(kind, material);
  for (int i = 0; i < count; ++i)
    if (Faulted[i].load(std::memory_order_relaxed) == entry) return;
  // A full list takes no more: a 65th table is neither recorded nor named.
  if (count == MostFaulted) return;
  Faulted[count].store(entry, std::memory_order_relaxed);
  // Stored after the entry. The release pairs with the acquire in FaultedOut, so a probe that sees
  // the new count also sees the entry.
  FaultedCount.store(count + 1, std::memory_order_release);
  std::printf("info string table %s left out: %s\n", path.c_str(), why);
  std::fflush(stdout);
}

}  // namespace

void LeaveOutFaulted(uintptr_t address, const std::string& probedName, bool mapped) {
  std::string path = mapped ? MappedTable(address) : std::string();
  LeaveOut(path.empty() ? probedName : path, "its reader faulted reading it");
}

void LeaveOutUnreadable(const std::string& tableName) {
  LeaveOut(tableName, "its reader cannot decode a block of it");
}

bool FaultedOut(TableKind kind, MaterialKey material) {
  const int count = FaultedCount.load(std::memory_order_acquire);
  if (count == 0) return false;
  // An entry keeps the colour order of its file name, while a board may have the colours
  // exchanged: the KQvKR table also serves KRvKQ.
  const uint64_t entry = Entry(kind, material), mirrored = Entry(kind, Mirrored(material));
  for (int i = 0; i < count; ++i) {
    const uint64_t held = Faulted[i].load(std::memory_order_relaxed);
    if (held == entry || held == mirrored) return true;
  }
  return false;
}

void ForgetFaults() {
  std::lock_guard<std::mutex> hold(Writing);
  // The old entries stay in place, out of reach until later faults overwrite them.
  FaultedCount.store(0, std::memory_order_release);
}

}  // namespace yorvex
