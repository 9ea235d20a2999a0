// The tables a folder holds, found by their file names. A folder text only ever
// names where to read: nothing in it is run or expanded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tablebase/library/folder_list.h"
#include "tablebase/library/link_folder.h"
#include "tablebase/library/material_key.h"

namespace yorvex {

struct FolderTables {
  std::string folder;                     // canonical paths, or the sound tables' links, as a list
  // The folders of the list that hold tables of each format: a reader looks for every
  // table name it knows in each folder it is given, some 1,500 opens a folder.
  std::string syzygyFolders, gaviotaFolders;
  std::unordered_set<MaterialKey> wdl;    // Syzygy win/draw/loss (.rtbw)
  std::unordered_set<MaterialKey> dtz;    // Syzygy distance to zeroing (.rtbz)
  std::unordered_set<MaterialKey> dtm;    // Gaviota distance to mate (.gtb.cp4)
  std::vector<std::string> fileNames;     // every table file found, sorted
  int maxWdlMen = 0;
  // The private folders of sound tables, for the folders whose damaged tables were left out.
  std::vector<std::shared_ptr<LinkFolder>> links;

  void Clear() { *this = FolderTables{}; }
};

// Reads the file names of a folder, or of each folder of a list, into tables, and
// leaves out the damaged ones of each; the folders that do not exist are left out.
// Returns the number of sound table files found, YorvexNoSuchFolder when the text
// names no readable folder.
int ScanFolder(const char* folder, FolderTables* tables);

// A table file name's kind is its suffix; the suffix alone is no name.
inline bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Table file names, for the bulk loader: true for the three kinds above.
bool IsTableFileName(const std::string& name);

}  // namespace yorvex
