// The mosque's cash book on the host: the entry list with its cache, the month's figures, new
// entries, verification and deletion. Every command forwards to the REST server under "/kas"; the
// list keeps what it receives in the cache table kas_transactions and answers from it when the
// server cannot give the page. A deleted entry stays in the cache, stamped deleted_at, and is
// hidden from the offline list.
#pragma once

#include "ground/registry.h"

namespace sorvek::kas {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::kas
