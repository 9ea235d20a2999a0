// Reading standard input as Windows offers it. A GUI's pipe is peeked, so that the test
// never blocks the search; a console is asked for pending input events; a file is
// always ready.
#include <io.h>
#include <windows.h>

#include "platform/input.h"

namespace {

enum class InputKind { Pipe, Console, File };

HANDLE HandleOf(int fd) {
  return fd == 0 ? GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

InputKind KindOf(HANDLE handle) {
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) return InputKind::Console;
  return GetFileType(handle) == FILE_TYPE_PIPE ? InputKind::Pipe : InputKind::File;
}

// Once, for the engine's own console: window and mouse events would count as input
// that never makes a line.
void PrepareStandardConsole() {
  static const bool prepared = [] {
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) {
      SetConsoleMode(handle, mode & ~DWORD(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
      FlushConsoleInputBuffer(handle);
    }
    return true;
  }();
  (void)prepared;
}

}  // namespace

bool LineReader::HasData() {
  if (begin_ < end_ || ended_) return true;
  if (fd_ == 0) PrepareStandardConsole();
  HANDLE handle = HandleOf(fd_);
  switch (KindOf(handle)) {
    case InputKind::Pipe: {
      DWORD available = 0;
      // A closed or broken pipe counts as data: the next read reports it as end of input.
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available > 0;
    }
    case InputKind::Console: {
      DWORD events = 0;
      return GetNumberOfConsoleInputEvents(handle, &events) && events > 0;
    }
    case InputKind::File: return true;
  }
  return true;
}

bool LineReader::Fill() {
  if (ended_) return false;
  if (fd_ == 0) PrepareStandardConsole();
  DWORD got = 0;
  if (!ReadFile(HandleOf(fd_), chunk_, DWORD(ChunkSize), &got, nullptr) || got == 0) {
    ended_ = true;
    return false;
  }
  begin_ = 0;
  end_ = size_t(got);
  return true;
}
