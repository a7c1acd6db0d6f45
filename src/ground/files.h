// Local files as commands meet them: the OS error text, whole-file reads and atomic writes, and the
// path a file dialog's answer names (a path, or a "file://" URL, read back into a path).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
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
  std::string not_regular_text;  // a device, a pipe, a socket: none has an end to read to
  std::string too_large_text;    // past max_bytes, also a file that grows past it while it is read
};

// The whole of a regular file of at most `bound.max_bytes`, or a refusal: checked before it is
// opened (so a pipe or a device is never opened) and again on what was opened, and never more than
// the bound read whatever the file does meanwhile. A folder or a file that cannot be read fails
// with the OS error text.
Result<std::string> read_regular_file(const std::filesystem::path& path, const ReadBound& bound);

// Writes the bytes to a new, uniquely named file beside `path`, syncs it, then renames it over
// `path`, so the file is either the old one or the whole new one, and a failure leaves no
// temporary file behind. A `path` that is a symbolic link keeps the link and replaces the file it
// points to. The new file takes the mode of the file it replaces, else the process's default for
// a new file. Fails with the OS error text.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that write_file_atomic left in `folder` when the process died during
// a write (".{target}.XXXXXX") whose target `ours` accepts. A file that a write holds, or one made
// in the last two seconds, stays. Answers how many went; a folder that cannot be read removes none.
std::size_t remove_leftover_temps(const std::filesystem::path& folder,
                                  const std::function<bool(std::string_view target)>& ours);

// A dialog's choice as a local path: a path as it is, a file URL ("file:///…", "file://localhost/…",
// percent-decoded, query and fragment dropped) by its path. Any other URL, a file URL naming another
// host, an empty text, or a path holding a NUL (also as "%00") names no local file.
std::optional<std::filesystem::path> local_path_of(const std::filesystem::path& chosen);

}  // namespace sorvek::files
