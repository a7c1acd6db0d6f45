/*
 * Judges a download by its first four bytes alone.
 */
#include "laporan/report_file.h"

namespace sorvek::laporan {

// substr clamps, so a shorter body just compares unequal.
bool is_workbook(std::string_view body) { return body.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

}  // namespace sorvek::laporan
