// Local files as commands meet them: the OS error text, bounded reads of a chosen file, atomic
// writes with their journal, and the path a file dialog's answer names (a path, or a "file://" URL,
// read back into a path).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ground/result.h"

namespace sorvek::files {

// "{strerror} (os error N)", e.g. "No such file or directory (os error 2)".
std::string os_error_text(int code);
CommandError os_error(int code);

// How much of a file the user chose may be read, and the texts for what is refused.
struct ReadBound {
  std::size_t max_bytes;
  std::string not_regular_text;  // a device, a pipe, a socket: no sheet, and some never end
  std::string too_large_text;    // past max_bytes, also a file that grows past it while it is read
};

// The whole of a regular file of at most `bound.max_bytes`, or a refusal: checked before it is
// opened (so a pipe or a device is never opened) and again on what was opened, and never more than
// the bound read whatever the file does meanwhile. A folder or a file that cannot be read fails
// with the OS error text.
Result<std::string> read_regular_file(const std::filesystem::path& path, const ReadBound& bound);

// The safe writes' journal, the file "unfinished-writes" in the data folder: write_file_atomic lists
// each temporary file there before it makes it and strikes it once the file is in place or gone, so
// what a run killed mid-write left is known by its path, whatever its name and folder. The
// program's processes share it under a lock (flock). Without a data folder nothing is listed.
class WriteJournal {
 public:
  explicit WriteJournal(const std::filesystem::path& data_dir);
  const std::filesystem::path& file() const { return file_; }

  // Run at start-up: removes each listed temporary file that is still there as a regular file that
  // no write holds; one a write under way holds, or one that cannot go now, stays listed for the
  // next start. A file the journal never listed is never touched. Answers how many went.
  std::size_t remove_leftovers() const;

 private:
  std::filesystem::path file_;
};

// Writes the bytes to a new, uniquely named file beside `path` (".{name}.XXXXXX", listed in the
// journal), syncs it, then renames it over `path`, so the file is either the old one or the whole
// new one, and a failure leaves no temporary file behind. A `path` that is a symbolic link keeps
// the link and replaces the file it points to. The new file takes the mode of the file it replaces,
// else the process's default for a new file. Fails with the OS error text. A journal that cannot
// be written does not stop the write.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes, const WriteJournal& journal);

// A dialog's choice as a local path: a path as it is, a file URL ("file:///…", "file://localhost/…",
// percent-decoded, query and fragment dropped) by its path. Any other URL, a file URL naming another
// host, an empty text, or a path holding a NUL (also as "%00") names no local file.
std::optional<std::filesystem::path> local_path_of(const std::filesystem::path& chosen);

}  // namespace sorvek::files
