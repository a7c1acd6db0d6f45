// The mosque's cash book on the host: the entry list with its cache, the month's figures, new
// entries, verification and deletion. Every command forwards to the REST server under "/kas"; the
// list keeps what it receives in the cache table kas_transactions and answers from it when the
// server cannot give the page. A deleted entry stays in the cache, stamped deleted_at, and is
// hidden from the offline list.
//
// - list_kas_transactions and create_kas_transaction are one collection on "/kas"
//   (paged_shape("transactions")); the created entry is cached with the list's twenty-column
//   statement. verify_kas_transaction (PUT "/kas/{id}/verify") and delete_kas_transaction (DELETE
//   "/kas/{id}") are changes with their own cache step: the reply's verifier into the cached row
//   (skipped when the reply holds no entry with an id), and the soft-deletion mark (deleted_at, UTC
//   "%Y-%m-%d %H:%M:%S"), which hides the row until a server page brings the entry back.
//
// - get_kas_summary takes data.summary, else data, else the reply; a refusal carries the raw body
//   ("Gagal memuat ringkasan kas ({status}): {body}"), an unreadable summary its candidate ("Gagal
//   parsing response Kas Summary dari: {json}"); it has no cache.
//
// - Cache: only entries with an id and the four NOT NULL columns (type, category, amount, created_by)
//   are cached; the others are answered all the same. The offline list is every row not marked
//   deleted, newest created_at first, meta {1, 1, rows}; a row that cannot be read is left out.
//
// - Ids go into the path as one percent-encoded segment; an empty id is refused with "ID transaksi
//   kas tidak boleh kosong". road/period.h checks a month and a year before they go into a query.
#pragma once

#include "ground/registry.h"

namespace sorvek::kas {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::kas
