/*
 * Prints a failed write to standard error the first time its pair of texts is seen, using a set
 * and a mutex that live as long as the process.
 */
#include "ground/write_failure.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "ground/text.h"

namespace sorvek {

void report_failed_write(std::string_view what, std::string_view error_text) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::string>> reported;
  // Held while writing too, so two lines never interleave.
  std::lock_guard lock(mutex);
  // The raw texts are compared, so the same what with another error gets its own line.
  if (!reported.emplace(std::string(what), std::string(error_text)).second) return;
  const std::string line =
      "write failed: " + text::escape_controls(what) + ": " + text::escape_controls(error_text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace sorvek
