// Reading standard input as Windows offers it. A GUI's pipe is peeked, so that the test
// never blocks the search; a console is asked for pending input events; a file is
// always ready. A pipe that cannot be peeked (Wine's view of a Unix pipe) is read ahead
// by a thread of its own instead, and the test looks at what it has read.
#include <io.h>
#include <windows.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/input.h"

namespace {

enum class InputKind { Pipe, Console, File, Relayed };

HANDLE HandleOf(int fd) {
  return fd == 0 ? GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Bytes read ahead from a handle by a thread that may block on it. Fixed room: when it
// is full the thread waits, so nothing is allocated while a search runs.
class Relay {
 public:
  explicit Relay(HANDLE handle) { std::thread([this, handle] { Run(handle); }).detach(); }

  bool Ready() {
    std::lock_guard<std::mutex> hold(lock_);
    return count_ > 0 || ended_;
  }

  // Waits for bytes or the end; 0 at the end.
  size_t Take(char* to, size_t capacity) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return count_ > 0 || ended_; });
    const size_t taken = count_ < capacity ? count_ : capacity;
    std::memcpy(to, pending_, taken);
    std::memmove(pending_, pending_ + taken, count_ - taken);
    count_ -= taken;
    changed_.notify_all();
    return taken;
  }

 private:
  void Run(HANDLE handle) {
    char bytes[4096];
    for (;;) {
      DWORD got = 0;
      const bool ok = ReadFile(handle, bytes, DWORD(sizeof bytes), &got, nullptr) && got > 0;
      std::unique_lock<std::mutex> hold(lock_);
      if (!ok) {
        ended_ = true;
        changed_.notify_all();
        return;
      }
      changed_.wait(hold, [this, got] { return sizeof pending_ - count_ >= got; });
      std::memcpy(pending_ + count_, bytes, got);
      count_ += got;
      changed_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  char pending_[1 << 16];
  size_t count_ = 0;
  bool ended_ = false;
};

bool Peekable(HANDLE handle) {
  DWORD available = 0;
  return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || GetLastError() == ERROR_BROKEN_PIPE;
}

InputKind KindOf(HANDLE handle) {
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) return InputKind::Console;
  if (GetFileType(handle) != FILE_TYPE_PIPE) return InputKind::File;
  return Peekable(handle) ? InputKind::Pipe : InputKind::Relayed;
}

// The engine's own standard input, looked at once: window and mouse events on a console
// would count as input that never makes a line.
struct StandardInputKind {
  InputKind kind;
  Relay* relay = nullptr;
};

StandardInputKind& StandardInput() {
  static StandardInputKind standard = [] {
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    StandardInputKind found{KindOf(handle)};
    DWORD mode;
    if (found.kind == InputKind::Console && GetConsoleMode(handle, &mode)) {
      SetConsoleMode(handle, mode & ~DWORD(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
      FlushConsoleInputBuffer(handle);
    }
    if (found.kind == InputKind::Relayed) found.relay = new Relay(handle);
    return found;
  }();
  return standard;
}

}  // namespace

bool LineReader::HasData() {
  if (begin_ < end_ || ended_) return true;
  HANDLE handle = HandleOf(fd_);
  const InputKind kind = fd_ == 0 ? StandardInput().kind : KindOf(handle);
  switch (kind) {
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
    case InputKind::Relayed: return fd_ != 0 || StandardInput().relay->Ready();
    case InputKind::File: return true;
  }
  return true;
}

bool LineReader::Fill() {
  if (ended_) return false;
  size_t got = 0;
  if (fd_ == 0 && StandardInput().relay) {
    got = StandardInput().relay->Take(chunk_, ChunkSize);
  } else {
    DWORD read = 0;
    if (ReadFile(HandleOf(fd_), chunk_, DWORD(ChunkSize), &read, nullptr)) got = read;
  }
  if (got == 0) {
    ended_ = true;
    return false;
  }
  begin_ = 0;
  end_ = got;
  return true;
}
