// Trying tables with their own reader in a child process, so that a reader that
// crashes or hangs on a damaged file takes only the child down.
#pragma once

#include <string>
#include <vector>

#include "tablebase/library/material_key.h"

namespace yorvex {

struct TableTrial {
  std::string name;
  MaterialKey material;
  TableKind kind;
};

enum class TrialEnd {
  Finished,      // every table tried
  TableDied,     // the reader died or hung on the table at the returned index
  FolderDied,    // the reader died setting up the folder, before any table
};

enum class TrialVerdict : char {
  Silent,       // the reader answered no probe of the table
  Answered,
  BreaksRules,  // a distance-to-mate table's values disagree with the rules of chess
};

// Sets the readers up on the folder and probes tables from `first` on, a few positions
// each, with what the reader says of table i in verdicts[i].
TrialEnd TryTables(const std::string& folder, const std::vector<TableTrial>& tables, size_t first,
                   size_t* reached, std::vector<TrialVerdict>* verdicts);

}  // namespace yorvex
