/*
 * Cuts a list into folders in one pass, asking EndsPart at each character whether the current part
 * ends there.
 */
#include "tablebase/library/folder_list.h"

#include <cctype>

namespace yorvex {

namespace {

// The readers' separator is one of the two taken here.
static_assert(FolderSeparator == ':' || FolderSeparator == ListSeparator);

bool EndsPart(const std::string& list, size_t start, size_t at) {
  if (list[at] == ':') return !(at == start + 1 && std::isalpha(static_cast<unsigned char>(list[start])));
  return list[at] == ListSeparator;
}

}  // namespace

std::vector<std::string> SplitFolderList(const std::string& list) {
  std::vector<std::string> folders;
  size_t start = 0;
  // Runs one past the last character, so the final part is stored like the others; empty parts are
  // skipped.
  for (size_t at = 0; at <= list.size(); ++at) {
    if (at < list.size() && !EndsPart(list, start, at)) continue;
    if (at > start) folders.push_back(list.substr(start, at - start));
    start = at + 1;
  }
  return folders;
}

}  // namespace yorvex
