#include "tablebase/library/table_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "tablebase/library/vet_tables.h"
#include "tablebase/yorvex_api.h"

namespace yorvex {

namespace {

constexpr std::string_view WdlSuffix = ".rtbw";
constexpr std::string_view DtzSuffix = ".rtbz";
constexpr std::string_view DtmSuffix = ".gtb.cp4";

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view Stem(std::string_view name, std::string_view suffix) {
  return name.substr(0, name.size() - suffix.size());
}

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

int ScanFolder(const char* folder, FolderTables* tables) {
  tables->Clear();
  if (!folder || !*folder) return YorvexNoSuchFolder;
  char resolved[PATH_MAX];
  if (!realpath(folder, resolved)) return YorvexNoSuchFolder;
  struct stat info;
  if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) return YorvexNoSuchFolder;
  tables->folder = resolved;
  // The Syzygy reader splits its folder list at this character.
  if (tables->folder.find(':') != std::string::npos) return YorvexUnusableFolder;

  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(resolved), closedir);
  if (!dir) return YorvexNoSuchFolder;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!IsTableFileName(name) || !IsRegularFile(tables->folder + "/" + name)) continue;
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
  std::sort(tables->fileNames.begin(), tables->fileNames.end());
  VetTables(tables);
  return int(tables->fileNames.size());
}

}  // namespace yorvex
