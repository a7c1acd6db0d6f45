// The monthly report download: `export_laporan` fetches the month's workbook from the REST server
// and saves it where the user chooses in the save dialog. Nothing is cached; without the server
// there is no export.
#pragma once

#include "ground/registry.h"

namespace sorvek::laporan {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::laporan
