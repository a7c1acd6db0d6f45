// Zakat management on the host: the payer (muzakki) and recipient (mustahiq) directories with
// their spreadsheet import, the receipt (penerimaan) and distribution (penyaluran) books, and the
// zakat calculator. Every command but calculate_zakat forwards to the REST server under "/zakat/";
// the lists keep what they receive in the cache tables muzakki, mustahiq, zakat_receipts and
// zakat_distributions and answer from them when the server cannot give the page.
#pragma once

#include "ground/registry.h"

namespace sorvek::zakat {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::zakat
