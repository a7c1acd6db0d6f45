#include "ground/write_failure.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace sorvek {

namespace {

// Control characters as \n, \r, \t or \xHH; every other byte as it is.
void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
}

}  // namespace

void report_failed_write(std::string_view what, std::string_view error_text) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::string>> reported;
  // Held while writing too, so two lines never interleave.
  std::lock_guard lock(mutex);
  if (!reported.emplace(std::string(what), std::string(error_text)).second) return;
  std::string line = "write failed: ";
  append_escaped(line, what);
  line += ": ";
  append_escaped(line, error_text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace sorvek
