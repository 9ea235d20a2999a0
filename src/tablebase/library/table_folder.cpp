/*
 * ScanFolder turns a list of folders into one FolderTables. Each folder is read by ScanOneFolder
 * into a FolderTables of its own, passed through VetTables, and only then merged by AddFolder, so
 * vetting sees one folder at a time. File names alone decide a table's kind and material here.
 */
#include "tablebase/library/table_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "tablebase/library/vet_tables.h"
#include "tablebase/yorvex_api.h"

namespace yorvex {

namespace {

constexpr std::string_view WdlSuffix = ".rtbw";
constexpr std::string_view DtzSuffix = ".rtbz";
constexpr std::string_view DtmSuffix = ".gtb.cp4";

// Cuts by length alone, so the suffix must have been checked with EndsWith first.
std::string_view Stem(std::string_view name, std::string_view suffix) {
  return name.substr(0, name.size() - suffix.size());
}

// stat follows symbolic links, so a link to a table file counts, while a dangling link or a
// directory with a table's name does not.
bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsTableFileName(const std::string& name) {
  MaterialKey key;
  if (EndsWith(name, WdlSuffix)) return ParseSyzygyName(Stem(name, WdlSuffix), &key);
  if (EndsWith(name, DtzSuffix)) return ParseSyzygyName(Stem(name, DtzSuffix), &key);
  if (EndsWith(name, DtmSuffix)) return ParseGaviotaName(Stem(name, DtmSuffix), &key);
  return false;
}

namespace {

// Adds the tables of one folder; false when the text names no readable folder.
bool ScanOneFolder(const std::string& folder, FolderTables* tables) {
  std::error_code failed;
  // The overload with an error code reports a missing folder instead of throwing. Relative paths
  // and links become one absolute path.
  const std::string canonical = folder.empty() ? "" : std::filesystem::canonical(folder, failed).string();
  if (canonical.empty() || failed) return false;
  const char* resolved = canonical.c_str();
  struct stat info;
  if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(resolved), closedir);
  if (!dir) return false;
  const std::string path = resolved;
  // The readers take the list with this separator, so a folder holding it, or a separator
  // the list would be split at, cannot be named.
  if (path.find(FolderSeparator) != std::string::npos || path.find(ListSeparator) != std::string::npos)
    return false;
  // Every refusal lies above this line, so a false result leaves tables untouched. A readable
  // folder without any table still returns true.
  if (!tables->folder.empty()) tables->folder += FolderSeparator;
  tables->folder += path;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    // A name that passes here has already been parsed once, so the parse results below can be
    // ignored and the last branch can only be a Gaviota table.
    if (!IsTableFileName(name) || !IsRegularFile(path + "/" + name)) continue;
    MaterialKey key = 0;
    if (EndsWith(name, WdlSuffix)) {
      ParseSyzygyName(Stem(name, WdlSuffix), &key);
      tables->wdl.insert(key);
      tables->maxWdlMen = std::max(tables->maxWdlMen, MenOf(key));
    } else if (EndsWith(name, DtzSuffix)) {
      ParseSyzygyName(Stem(name, DtzSuffix), &key);
      tables->dtz.insert(key);
    } else {
      ParseGaviotaName(Stem(name, DtmSuffix), &key);
      tables->dtm.insert(key);
    }
    tables->fileNames.push_back(name);
  }
  return true;
}

// Adds the vetted tables of one folder to those of the list.
void AppendFolder(const std::string& folder, std::string* list) {
  if (!list->empty()) *list += FolderSeparator;
  *list += folder;
}

void AddFolder(const FolderTables& one, FolderTables* tables) {
  if (one.folder.empty()) return;  // every table of it was left out
  AppendFolder(one.folder, &tables->folder);
  // Tested after vetting, so a folder whose remaining tables are all Gaviota's is not given to the
  // Syzygy reader, nor the other way round.
  if (!one.wdl.empty() || !one.dtz.empty()) AppendFolder(one.folder, &tables->syzygyFolders);
  if (!one.dtm.empty()) AppendFolder(one.folder, &tables->gaviotaFolders);
  tables->wdl.insert(one.wdl.begin(), one.wdl.end());
  tables->dtz.insert(one.dtz.begin(), one.dtz.end());
  tables->dtm.insert(one.dtm.begin(), one.dtm.end());
  tables->fileNames.insert(tables->fileNames.end(), one.fileNames.begin(), one.fileNames.end());
  tables->maxWdlMen = std::max(tables->maxWdlMen, one.maxWdlMen);
  // Copies of the shared pointers keep the link folders alive after ScanFolder drops `one`.
  tables->links.insert(tables->links.end(), one.links.begin(), one.links.end());
}

}  // namespace

int ScanFolder(const char* folder, FolderTables* tables) {
  tables->Clear();
  if (!folder || !*folder) return YorvexNoSuchFolder;
  // Set by any readable folder, so a list of folders without tables gives a count of 0, not
  // YorvexNoSuchFolder.
  bool any = false;
  for (const std::string& path : SplitFolderList(folder)) {
    FolderTables one;
    if (!ScanOneFolder(path, &one)) continue;
    any = true;
    // readdir promises no order; sorting gives VetTables the same sequence on every run.
    std::sort(one.fileNames.begin(), one.fileNames.end());
    VetTables(&one);
    AddFolder(one, tables);
  }
  if (!any) {
    tables->Clear();
    return YorvexNoSuchFolder;
  }
  // std::unique drops only neighbouring equals, so the sort must come first. A table present in
  // two folders counts once: 3 names and 2 names with one in common return 4.
  std::sort(tables->fileNames.begin(), tables->fileNames.end());
  tables->fileNames.erase(std::unique(tables->fileNames.begin(), tables->fileNames.end()),
                          tables->fileNames.end());
  return int(tables->fileNames.size());
}

}  // namespace yorvex
