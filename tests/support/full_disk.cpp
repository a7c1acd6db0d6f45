/*
 * Puts a pass-through VFS in front of SQLite's default one, so a test can make database writes
 * fail as on a full disk, and provides two helpers that hit a real kernel file-size limit instead.
 * Installing registers the shim as the default; each file opened through it afterwards wraps a
 * real file and forwards its calls, and only a write consults the shared full flag. The flag and
 * the refusal counter are process-wide atomics, so they cover every connection using the shim,
 * whichever thread it runs on.
 */
#include "support/full_disk.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace sorvek::testing {

namespace {

std::atomic<bool> disk_full{false};
std::atomic<std::size_t> refused_writes{0};
// Set once during install, before the shim is registered, so the forwarding functions find it
// filled in.
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs shim_vfs{};
sqlite3_io_methods shim_methods{};

// The shim's file: its own header, then the real VFS's file in the same allocation.
struct ShimFile {
  // Must stay the first member: SQLite sees only a sqlite3_file*, and real_of casts that same
  // address back to ShimFile.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shim_close(sqlite3_file* f) {
  auto* real = real_of(f);
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int shim_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return real_of(f)->pMethods->xRead(real_of(f), buf, n, off);
}
// While the flag is set, nothing reaches the real file: the write is counted and SQLITE_FULL
// returned before any byte is passed on.
int shim_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  if (disk_full) {
    ++refused_writes;
    return SQLITE_FULL;
  }
  return real_of(f)->pMethods->xWrite(real_of(f), buf, n, off);
}
// Truncation, like syncs, locks and reads, still reaches the real file while the disk counts as
// full; only xWrite is refused.
int shim_truncate(sqlite3_file* f, sqlite3_int64 size) { return real_of(f)->pMethods->xTruncate(real_of(f), size); }
int shim_sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
int shim_file_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int shim_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int shim_unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int shim_check_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int shim_file_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int shim_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int shim_device_characteristics(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int shim_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
}
int shim_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void shim_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int shim_shm_unmap(sqlite3_file* f, int del) { return real_of(f)->pMethods->xShmUnmap(real_of(f), del); }
int shim_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return real_of(f)->pMethods->xFetch(real_of(f), off, n, out);
}
int shim_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), off, p);
}

int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* shim = reinterpret_cast<ShimFile*>(f);
  // The real file starts right behind the header, in the extra room that install adds to szOsFile.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  // Cleared first so that the test after xOpen reads null, not leftover memory, if the real open
  // fails without setting it.
  shim->real->pMethods = nullptr;
  int rc = real_vfs->xOpen(real_vfs, name, shim->real, flags, out_flags);
  // SQLite calls xClose only when pMethods is set, so a failed open leaves it empty.
  shim->base.pMethods = shim->real->pMethods ? &shim_methods : nullptr;
  return rc;
}
int shim_delete(sqlite3_vfs*, const char* name, int sync) { return real_vfs->xDelete(real_vfs, name, sync); }
int shim_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return real_vfs->xAccess(real_vfs, name, flags, out);
}
int shim_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return real_vfs->xFullPathname(real_vfs, name, n, out);
}
void* shim_dl_open(sqlite3_vfs*, const char* name) { return real_vfs->xDlOpen(real_vfs, name); }
void shim_dl_error(sqlite3_vfs*, int n, char* out) { real_vfs->xDlError(real_vfs, n, out); }
void (*shim_dl_sym(sqlite3_vfs*, void* h, const char* sym))() { return real_vfs->xDlSym(real_vfs, h, sym); }
void shim_dl_close(sqlite3_vfs*, void* h) { real_vfs->xDlClose(real_vfs, h); }
int shim_randomness(sqlite3_vfs*, int n, char* out) { return real_vfs->xRandomness(real_vfs, n, out); }
int shim_sleep(sqlite3_vfs*, int us) { return real_vfs->xSleep(real_vfs, us); }
int shim_current_time(sqlite3_vfs*, double* out) { return real_vfs->xCurrentTime(real_vfs, out); }
int shim_last_error(sqlite3_vfs*, int n, char* out) { return real_vfs->xGetLastError(real_vfs, n, out); }
int shim_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) { return real_vfs->xCurrentTimeInt64(real_vfs, out); }

}  // namespace

// Affects files opened after the first call; later calls do nothing.
void FullDiskVfs::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    // The lookup has to precede the registration: afterwards the default would be the shim, which
    // would then forward to itself endlessly.
    real_vfs = sqlite3_vfs_find(nullptr);
    // Version 3 tells SQLite that the shared-memory and fetch members are present. The initialiser
    // is positional, so the order must follow sqlite3_io_methods.
    shim_methods = sqlite3_io_methods{3,
                                      shim_close,
                                      shim_read,
                                      shim_write,
                                      shim_truncate,
                                      shim_sync,
                                      shim_file_size,
                                      shim_lock,
                                      shim_unlock,
                                      shim_check_reserved,
                                      shim_file_control,
                                      shim_sector_size,
                                      shim_device_characteristics,
                                      shim_shm_map,
                                      shim_shm_lock,
                                      shim_shm_barrier,
                                      shim_shm_unmap,
                                      shim_fetch,
                                      shim_unfetch};
    shim_vfs = *real_vfs;
    // Version 2 covers xCurrentTimeInt64 but keeps SQLite from using the version 3 system-call
    // members copied from the real VFS.
    shim_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file, so it must hold both parts: with a 16-byte header
    // and a real size of 120, 136.
    shim_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_vfs->szOsFile;
    shim_vfs.zName = "sorvek-full-disk";
    shim_vfs.pNext = nullptr;
    shim_vfs.xOpen = shim_open;
    shim_vfs.xDelete = shim_delete;
    shim_vfs.xAccess = shim_access;
    shim_vfs.xFullPathname = shim_full_pathname;
    shim_vfs.xDlOpen = shim_dl_open;
    shim_vfs.xDlError = shim_dl_error;
    shim_vfs.xDlSym = shim_dl_sym;
    shim_vfs.xDlClose = shim_dl_close;
    shim_vfs.xRandomness = shim_randomness;
    shim_vfs.xSleep = shim_sleep;
    shim_vfs.xCurrentTime = shim_current_time;
    shim_vfs.xGetLastError = shim_last_error;
    shim_vfs.xCurrentTimeInt64 = shim_current_time_int64;
    sqlite3_vfs_register(&shim_vfs, 1);
  });
}

void FullDiskVfs::set_full(bool full) { disk_full = full; }

// A running total that set_full does not reset, so a test with several phases compares the values
// before and after.
std::size_t FullDiskVfs::refused() { return refused_writes; }

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // Past the limit the kernel sends SIGXFSZ, whose default ends the process; ignored, the write
  // fails with EFBIG as a full disk's does with ENOSPC.
  std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limited = saved_;
  // Only the soft limit is lowered; the hard one stays, which lets the destructor raise it again
  // without privileges.
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

// Runs the write in a forked child, so neither the limit nor the death touches the caller. With a
// limit of 4096, a write ending at byte 4096 succeeds and the next one starting there raises the
// signal. False also covers a write that returns and a failed fork or wait.
bool killed_writing_past(rlim_t bytes, const std::function<void()>& write) {
  const pid_t child = ::fork();
  if (child == 0) {
    // SIGXFSZ dumps core by default; a zero limit keeps the expected death from leaving a core
    // file.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    rlimit limited{};
    getrlimit(RLIMIT_FSIZE, &limited);
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    // A child inherits ignored signals, so after a FileSizeLimit in the parent the write would
    // merely fail with EFBIG instead of killing the child.
    std::signal(SIGXFSZ, SIG_DFL);
    write();
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

}  // namespace sorvek::testing
