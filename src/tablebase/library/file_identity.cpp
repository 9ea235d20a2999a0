/*
 * Puts a file's size, inode number and modification time, down to the nanosecond, into one text to
 * compare.
 */
#include "tablebase/library/file_identity.h"

#include <sys/stat.h>

namespace yorvex {

std::string FileIdentity(const std::string& path) {
  struct stat info{};
  stat(path.c_str(), &info);
  return std::to_string(info.st_size) + ' ' + std::to_string(info.st_ino) + ' ' + std::to_string(info.st_mtim.tv_sec) +
         '.' + std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace yorvex
