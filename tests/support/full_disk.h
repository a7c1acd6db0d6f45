// Disk faults for tests: an SQLite VFS over the default one whose writes answer SQLITE_FULL while
// the "disk" is full, and a file-size limit (RLIMIT_FSIZE) for plain file writes.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <functional>

namespace sorvek::testing {

class FullDiskVfs {
 public:
  // Makes the shim SQLite's default VFS; connections opened afterwards go through it. Idempotent.
  static void install();
  static void set_full(bool full);
  // Writes refused since the process started.
  static std::size_t refused();
};

// While alive, no file of the process may grow past `bytes` (writes beyond fail with EFBIG).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// Runs `write` in a child that the system kills (SIGXFSZ, no core) once a file of it grows past
// `bytes`, as a kill in the middle of a save leaves things. Answers whether the child ended so.
bool killed_writing_past(rlim_t bytes, const std::function<void()>& write);

}  // namespace sorvek::testing
