// Folder lists, as the options take them and as the readers are given them.
#pragma once

#include <string>
#include <vector>

namespace yorvex {

// What the readers take between the folders of a list: the system's search-path
// separator, which the build names.
#ifdef YORVEX_READERS_SPLIT_AT_SEMICOLON
constexpr char FolderSeparator = ';';
#else
constexpr char FolderSeparator = ':';
#endif
// Windows' separator, taken on every system.
constexpr char ListSeparator = ';';

// The non-empty parts of a folder list. Parts are separated by ';' and by ':', except a
// ':' right after a single letter at the start of a part, which names a drive
// ("C:\tables;D:/more" is two folders).
std::vector<std::string> SplitFolderList(const std::string& list);

}  // namespace yorvex
