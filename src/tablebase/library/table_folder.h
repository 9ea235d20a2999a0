// The tables a folder holds, found by their file names. A folder text only ever
// names where to read: nothing in it is run or expanded.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "tablebase/library/link_folder.h"
#include "tablebase/library/material_key.h"

namespace yorvex {

struct FolderTables {
  std::string folder;                     // canonical path, or the sound tables' links
  std::unordered_set<MaterialKey> wdl;    // Syzygy win/draw/loss (.rtbw)
  std::unordered_set<MaterialKey> dtz;    // Syzygy distance to zeroing (.rtbz)
  std::unordered_set<MaterialKey> dtm;    // Gaviota distance to mate (.gtb.cp4)
  std::vector<std::string> fileNames;     // every table file found, sorted
  int maxWdlMen = 0;
  std::shared_ptr<LinkFolder> links;      // when damaged tables were left out

  void Clear() { *this = FolderTables{}; }
};

// Reads the folder's file names into tables and leaves out the damaged ones.
// Returns the number of sound table files found, YorvexNoSuchFolder when the text names no readable folder, and
// YorvexUnusableFolder for a name the Syzygy reader cannot take (it holds the
// reader's list separator).
int ScanFolder(const char* folder, FolderTables* tables);

// Table file names, for the bulk loader: true for the three kinds above.
bool IsTableFileName(const std::string& name);

}  // namespace yorvex
