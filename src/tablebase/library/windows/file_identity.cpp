#include "tablebase/library/file_identity.h"

#include <windows.h>

namespace yorvex {

std::string FileIdentity(const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
  }
  auto join = [](DWORD high, DWORD low) { return std::to_string((uint64_t(high) << 32) | low); };
  return join(info.nFileSizeHigh, info.nFileSizeLow) + ' ' + std::to_string(info.dwVolumeSerialNumber) + ':' +
         join(info.nFileIndexHigh, info.nFileIndexLow) + ' ' +
         join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
}

}  // namespace yorvex
