// The monthly report download: `export_laporan` fetches the month's workbook from the REST server
// and saves it where the user chooses in the save dialog. Nothing is cached; without the server
// there is no export.
//
// export_laporan {month, year}: month and year are checked by road/period.h before anything is
// sent; GET "/laporan/export?month=...&year=..." with the session token; a status outside 200..299
// gives "Gagal fetch laporan: {status display}"; a 2xx body that is not a ZIP package (does not
// begin with "PK\x03\x04") gives "Gagal fetch laporan: balasan server bukan berkas Excel (.xlsx)",
// and no dialog opens. Then the save dialog ("Laporan_{month}_{year}.xlsx", one filter "Excel":
// xlsx); closed gives "Export dibatalkan". The body is written with files::write_file_atomic (under
// any name the system allows; a new file takes the user's usual mode), so a failure leaves the
// chosen file as it was and answers the system's text ("... (os error N)"), and the temporary file
// of a run killed mid-write is removed at the next start (files::WriteJournal).
// The answer is the path.
#pragma once

#include "ground/registry.h"

namespace sorvek::laporan {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::laporan
