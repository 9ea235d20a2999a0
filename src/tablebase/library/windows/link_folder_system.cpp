// The links are hard links (a symbolic link needs a privilege a user seldom has), in the
// user's temporary folder; where that is on another volume than the tables, no folder
// can be made.
#include "tablebase/library/link_folder_system.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace yorvex {

namespace {

constexpr const char* Prefix = "yorvex-tables-";

std::string TemporaryRoot() {
  char root[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof root, root);
  if (length == 0 || length > MAX_PATH) return ".";
  std::string path(root, length);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

void RemoveLinks(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (entry.cFileName[0] != '.') DeleteFileA((path + "\\" + entry.cFileName).c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

bool ProcessEnded(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

// The engine ends without unwinding, so the folders of engines that have ended are
// removed here: each name holds its process id.
void RemoveOrphans(const std::string& root) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((root + "\\" + Prefix + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> orphans;
  do {
    const long owner = std::strtol(entry.cFileName + std::strlen(Prefix), nullptr, 10);
    if (owner > 0 && ProcessEnded(DWORD(owner))) orphans.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  for (const std::string& name : orphans) RemoveLinks(root + "\\" + name);
}

}  // namespace

std::string MakeLinkFolder() {
  const std::string root = TemporaryRoot();
  RemoveOrphans(root);
  const std::string stem = root + "\\" + Prefix + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = GetTickCount(), tries = 0; tries < 100; ++attempt, ++tries) {
    const std::string candidate = stem + std::to_string(attempt % 1000000);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) return candidate;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return std::string();
}

pid_t OwnProcess() { return pid_t(GetCurrentProcessId()); }

bool LinkFile(const std::string& file, const std::string& link) {
  return CreateHardLinkA(link.c_str(), file.c_str(), nullptr) != 0;
}

void RemoveLink(const std::string& link) { DeleteFileA(link.c_str()); }

void RemoveEmptyFolder(const std::string& folder) { RemoveDirectoryA(folder.c_str()); }

}  // namespace yorvex
