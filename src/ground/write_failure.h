// Writes whose failure changes no answer (a cache table, a store file, the offline queue's
// bookkeeping) still leave a trace: one line on standard error, "write failed: {what}: {error}".
// The same what and error are written once in a run, so a table that is missing does not repeat
// its line at every list; control characters are escaped (text::escape_controls), so a line stays one line.
#pragma once

#include <string_view>

#include "ground/result.h"

namespace sorvek {

// Writes the line, unless this what and error were written before in this run. Safe from any thread.
void report_failed_write(std::string_view what, std::string_view error_text);

// Reports `result` when it failed.
template <class T>
void report_if_failed(std::string_view what, const Result<T>& result) {
  if (!result) report_failed_write(what, result.error_text());
}

}  // namespace sorvek
