// Local files as commands meet them: the OS error text, bounded reads of a chosen file, the one
// safe write (atomic, with its journal) for the user's files and the program's own, the program's
// files kept private (0600 files, 0700 folders, whatever the umask), and the path a file dialog's
// answer names (a path, or a "file://" URL, read back into a path).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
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
  std::string not_regular_text;  // a device, a pipe, a socket: no sheet, and some never end
  std::string too_large_text;    // past max_bytes, also a file that grows past it while it is read
};

// The whole of a regular file of at most `bound.max_bytes`, or a refusal: checked before it is
// opened (so a pipe or a device is never opened) and again on what was opened, and never more than
// the bound read whatever the file does meanwhile. A folder or a file that cannot be read fails
// with the OS error text.
Result<std::string> read_regular_file(const std::filesystem::path& path, const ReadBound& bound);

// The safe writes' journal, the file "unfinished-writes" in the data folder: write_file_atomic lists
// each temporary file there before it makes it, records the file it made (device and inode) once
// it is made, and strikes it once the file is in place or gone, so what a run killed mid-write left
// is known by its path, whatever its folder. The program's processes share it under a lock
// (flock). A journal past 64 KiB is compacted to what is still listed when a write strikes its
// file. Without a data folder nothing is listed.
class WriteJournal {
 public:
  explicit WriteJournal(const std::filesystem::path& data_dir);
  const std::filesystem::path& file() const { return file_; }

  // Run at start-up: removes each listed file that is still there and is provably a safe write's
  // leftover: its name of the temporary shape (".{name}.XXXXXX"), a regular file (not a link) of
  // this user with no other name (one link), its device and inode those the journal recorded for it
  // in a whole record, and no write holding it. Whatever else the journal lists, also a damaged or
  // planted record, is never touched (so is the empty file of a run killed between making it and
  // recording it: nothing proves it ours). One a write under way holds, or one that cannot go
  // now, stays listed for the next start. Answers how many went.
  std::size_t remove_leftovers() const;

 private:
  std::filesystem::path file_;
};

// Whose file a safe write makes. The user's (a file they chose) takes the mode of the file it
// replaces, else the user's default for a new file (0666 less users_umask()), and a link there is
// kept, the file it points to replaced. The program's own (a store, a key) is 0600 whatever the
// umask, and a link there is replaced by the file.
enum class FileFor { user, program };

// Writes the bytes to a new, uniquely named file beside `path` (".{name}.XXXXXX", the name cut
// short at a character's start when the whole would pass the folder's longest name; listed in the
// journal), syncs it, then renames it over `path`, so the file is either the old one or the whole
// new one, and a failure leaves no temporary file behind. Fails with the OS error text. A journal
// that cannot be written does not stop the write.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes, const WriteJournal& journal,
                               FileFor owner = FileFor::user);

// Makes every file and folder the process (and what it starts, the web view's processes among them)
// creates from now on its user's alone (umask 077), and keeps the mask it had as the user's: a
// file of the user's (write_file_atomic with FileFor::user) and a program started for the user
// (spawn_with_users_umask) still get it. Called once at the program's start, before any thread.
void keep_new_files_private();

// The user's file-creation mask: the one keep_new_files_private found, else the process's own.
mode_t users_umask();

// Runs `spawn` (a posix_spawn) with the user's mask in place, so that the program it starts (an
// installer, the program itself restarted) makes files as the user expects; answers its result.
int spawn_with_users_umask(const std::function<int()>& spawn);

// One of the program's own folders: made 0700 when missing (its parents as the system makes them),
// an existing one set to 0700. Fails with the OS error text.
Result<void> make_private_folder(const std::filesystem::path& folder);

// Sets one of the program's own folders, and every folder and file inside it, to 0700 and 0600
// (files the owner may execute to 0700), so what an earlier version wrote under the umask is read
// by its user alone. Links are not followed; what cannot be changed is left as it is. Only when the
// folder itself is not 0700 yet: once it is, its contents are closed to others whatever their mode.
void make_folder_private(const std::filesystem::path& folder);

// A temporary file an earlier version's own write left beside a known target, under the exact
// name it used: removed only when it is a regular file (not a link) of this user with one link and
// at most `max_bytes` long. Answers whether it went.
bool remove_old_temporary(const std::filesystem::path& file, std::uintmax_t max_bytes);

// A dialog's choice as a local path: a path as it is, a file URL ("file:///…", "file://localhost/…",
// percent-decoded, query and fragment dropped) by its path. Any other URL, a file URL naming another
// host, an empty text, or a path holding a NUL (also as "%00") names no local file.
std::optional<std::filesystem::path> local_path_of(const std::filesystem::path& chosen);

}  // namespace sorvek::files
