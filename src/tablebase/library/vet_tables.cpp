#include "tablebase/library/vet_tables.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tablebase/library/file_identity.h"
#include "tablebase/library/link_folder.h"
#include "tablebase/library/syzygy_reader.h"
#include "tablebase/library/vet_format.h"
#include "tablebase/library/vet_trial.h"

namespace yorvex {

namespace {

using Faults = std::map<std::string, std::string>;  // file name -> why it is left out

TableTrial TrialOf(const std::string& name) {
  TableTrial t{name, 0, TableKind::DistanceToMate};
  if (EndsWith(name, ".rtbw") || EndsWith(name, ".rtbz")) {
    t.kind = EndsWith(name, ".rtbw") ? TableKind::WinDrawLoss : TableKind::DistanceToZero;
    ParseSyzygyName(std::string_view(name).substr(0, name.size() - 5), &t.material);
  } else {
    ParseGaviotaName(std::string_view(name).substr(0, name.size() - 8), &t.material);
  }
  return t;
}

std::string PartnerName(const std::string& distanceName) {
  return distanceName.substr(0, distanceName.size() - 5) + ".rtbw";
}

// A distance table cannot answer once the win/draw/loss table it starts from is out.
bool PartnerLeftOut(const TableTrial& table, const Faults& faults) {
  return table.kind == TableKind::DistanceToZero && faults.count(PartnerName(table.name));
}

// Smaller tables first, since probing a table may probe those its captures lead to;
// a distance table after the win/draw/loss table its probes start from.
std::vector<TableTrial> TrialOrder(const FolderTables& tables, const Faults& faults) {
  std::vector<TableTrial> order;
  for (const std::string& name : tables.fileNames) {
    if (faults.count(name)) continue;
    TableTrial t = TrialOf(name);
    // Without its sound partner a distance table is never probed, so it is not tried.
    if (t.kind == TableKind::DistanceToZero && (!tables.wdl.count(t.material) || PartnerLeftOut(t, faults)))
      continue;
    order.push_back(t);
  }
  std::sort(order.begin(), order.end(), [](const TableTrial& a, const TableTrial& b) {
    if (MenOf(a.material) != MenOf(b.material)) return MenOf(a.material) < MenOf(b.material);
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.name < b.name;
  });
  return order;
}

std::vector<std::string> SoundNames(const FolderTables& tables, const Faults& faults) {
  std::vector<std::string> names;
  for (const std::string& name : tables.fileNames)
    if (!faults.count(name)) names.push_back(name);
  return names;
}

// One table alone in a folder of its own, with the table its probes start from.
bool TryAlone(const FolderTables& tables, const TableTrial& table, std::vector<TrialVerdict>* verdicts) {
  std::vector<std::string> names{table.name};
  if (table.kind == TableKind::DistanceToZero) names.push_back(PartnerName(table.name));
  LinkFolder alone;
  if (!alone.Create(tables.folder, names)) return false;
  size_t reached;
  return TryTables(alone.Path(), {table}, 0, &reached, verdicts) == TrialEnd::Finished;
}

// A Syzygy probe also reads the tables its captures lead to, so its failing says
// nothing about this file; a Gaviota probe reads this file alone.
const char* VerdictFault(const TableTrial& table, TrialVerdict verdict) {
  if (verdict == TrialVerdict::BreaksRules) return "its values break the rules of chess";
  if (verdict == TrialVerdict::Silent && table.kind == TableKind::DistanceToMate)
    return "its reader answers no probe from it";
  return nullptr;
}

// Runs the readers over the sound tables; a table whose reader dies is added to the
// faults and the trial goes on after it without it.
void TryWithReaders(FolderTables* tables, Faults* faults, std::shared_ptr<LinkFolder>* links) {
  const std::vector<TableTrial> order = TrialOrder(*tables, *faults);
  size_t next = 0;
  while (next < order.size()) {
    const std::string folder = *links ? (*links)->Path() : tables->folder;
    size_t reached;
    std::vector<TrialVerdict> verdicts;
    const TrialEnd end = TryTables(folder, order, next, &reached, &verdicts);
    for (size_t i = next; i < reached; ++i)
      if (const char* why = VerdictFault(order[i], verdicts[i])) (*faults)[order[i].name] = why;
    if (end == TrialEnd::Finished) return;
    // The reader was pointed at a folder that held the damaged file.
    ForgetSyzygyFolders();
    if (end == TrialEnd::FolderDied) {
      // Which file the readers die on is unknown: each table is tried alone.
      for (size_t i = next; i < order.size(); ++i) {
        std::vector<TrialVerdict> alone;
        if (!TryAlone(*tables, order[i], &alone)) {
          (*faults)[order[i].name] = "its reader dies on it";
        } else if (const char* why = VerdictFault(order[i], alone[0])) {
          (*faults)[order[i].name] = why;
        }
      }
      return;
    }
    (*faults)[order[reached].name] = "its reader dies setting it up or probing it";
    if (!*links) {
      *links = std::make_shared<LinkFolder>();
      if (!(*links)->Create(tables->folder, SoundNames(*tables, *faults))) return;
    }
    for (const auto& [name, why] : *faults) (*links)->Drop(name);
    next = reached + 1;
  }
}

void Drop(FolderTables* tables, const std::string& name) {
  const TableTrial t = TrialOf(name);
  if (t.kind == TableKind::WinDrawLoss) tables->wdl.erase(t.material);
  if (t.kind == TableKind::DistanceToZero) tables->dtz.erase(t.material);
  if (t.kind == TableKind::DistanceToMate) tables->dtm.erase(t.material);
  tables->fileNames.erase(std::remove(tables->fileNames.begin(), tables->fileNames.end(), name),
                          tables->fileNames.end());
}

// What the folder's files are: a file rewritten or replaced changes its size, time or
// inode, and then it is vetted again.
std::string FolderIdentity(const FolderTables& tables) {
  std::string identity = tables.folder;
  for (const std::string& name : tables.fileNames) {
    identity += '\n' + name + ' ' + FileIdentity(tables.folder + "/" + name);
  }
  return identity;
}

// The verdicts on the last folders vetted: the triple and the total bases often come
// from one folder, which is then vetted once, and a user may switch among a few.
struct Verdict {
  std::string identity;
  Faults faults;
  std::shared_ptr<LinkFolder> links;  // shared by every load of the folder
};
constexpr size_t RememberedFolders = 32;
std::vector<Verdict> Verdicts;

const Verdict* Remembered(const std::string& identity) {
  for (const Verdict& v : Verdicts)
    if (v.identity == identity) return &v;
  return nullptr;
}

void Remember(const std::string& identity, const Faults& faults, const std::shared_ptr<LinkFolder>& links) {
  if (Verdicts.size() == RememberedFolders) Verdicts.erase(Verdicts.begin());
  Verdicts.push_back({identity, faults, links});
}

// Names the left-out tables and hands the readers the folder of the sound ones.
void Apply(FolderTables* tables, const Faults& faults, const std::shared_ptr<LinkFolder>& links) {
  if (faults.empty()) return;
  for (const auto& [name, why] : faults)
    std::printf("info string table %s/%s left out: %s\n", tables->folder.c_str(), name.c_str(), why.c_str());
  if (!links || !links->Created()) {
    std::printf("info string tables in %s left out: no private folder for the sound ones\n",
                tables->folder.c_str());
    tables->Clear();
    std::fflush(stdout);
    return;
  }
  std::fflush(stdout);
  for (const auto& [name, why] : faults) Drop(tables, name);
  int most = 0;
  for (MaterialKey key : tables->wdl) most = std::max(most, MenOf(key));
  tables->maxWdlMen = most;
  tables->folder = links->Path();
  tables->links.push_back(links);
}

}  // namespace

void VetTables(FolderTables* tables) {
  const std::string identity = FolderIdentity(*tables);
  if (const Verdict* known = Remembered(identity)) return Apply(tables, known->faults, known->links);

  Faults faults;
  for (const std::string& name : tables->fileNames)
    if (const char* why = FormatFault(tables->folder + "/" + name, name)) faults[name] = why;
  std::shared_ptr<LinkFolder> links;
  if (!faults.empty()) {
    links = std::make_shared<LinkFolder>();
    if (!links->Create(tables->folder, SoundNames(*tables, faults))) links.reset();
  }
  // Without a folder for the sound tables the readers cannot be kept from the damaged ones.
  if (!faults.empty() && !links) return Apply(tables, faults, links);

  TryWithReaders(tables, &faults, &links);
  // The trial found the first damaged files of a folder whose format checks all held.
  if (!faults.empty() && !links) {
    links = std::make_shared<LinkFolder>();
    links->Create(tables->folder, SoundNames(*tables, faults));
  }
  if (links) {
    for (const auto& [name, why] : faults) links->Drop(name);
  }
  if (faults.empty() || links->Created()) Remember(identity, faults, links);
  Apply(tables, faults, links);
}

}  // namespace yorvex
