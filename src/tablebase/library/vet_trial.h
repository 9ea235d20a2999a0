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

// Sets the readers up on the folder and probes tables from `first` on, a few positions
// each; answered[i] tells whether the reader answered any probe of table i.
TrialEnd TryTables(const std::string& folder, const std::vector<TableTrial>& tables, size_t first,
                   size_t* reached, std::vector<bool>* answered);

}  // namespace yorvex
