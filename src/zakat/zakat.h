// Zakat management on the host: the payer (muzakki) and recipient (mustahiq) directories with
// their spreadsheet import, the receipt (penerimaan) and distribution (penyaluran) books, and the
// zakat calculator. Every command but calculate_zakat forwards to the REST server under "/zakat/";
// the lists keep what they receive in the cache tables muzakki, mustahiq, zakat_receipts and
// zakat_distributions and answer from them when the server cannot give the page.
//
// records.h holds the field tables (muzakki_record, mustahiq_record, their simple forms for the
// choice lists, entry_record(Book) for a receipt or a distribution) and the cache statements made
// from them; calculator.h is calculate_zakat, the one inline command. commands.cpp declares four
// collections on the road (payers, recipients, receipts, distributions: list, create, update where
// there is one, delete) and adds the two imports and the calculator.
//
// - Lists: GET with the page's params; the list is data.<collection>.items (or the root itself), the
//   meta data.<collection>.meta (receipts and distributions: transactions). Any server failure or an
//   unreadable list answers every cached row instead (meta 1, 1, count); a cached row that cannot be
//   read is left out. Receipt and distribution caches leave out voided rows and sort by effective
//   date ("order=asc" in params: ascending), then newest first; their answers carry the form's choice
//   list (muzakkis, mustahiqs; [] from the cache).
//
// - Cache writes: the payer and recipient lists, creates and updates write before answering; the
//   receipt and distribution lists hand a copy of the page to a detached task (CacheWrite::Detached,
//   counted in db::BackgroundWrites, which tests wait on). A page is written in one transaction,
//   whole or not at all; a record without id is answered but never cached. Creating a receipt or
//   distribution and the imports write no cache; a delete removes its row after the server confirmed.
//
// - Ids are sent as one percent-encoded path segment; an empty id is refused before sending ("ID
//   muzakki tidak boleh kosong", ...). Page-meta integers outside 32 bits take their default.
//
// - Import: the open dialog with the one filter "Excel/CSV" (xlsx, csv); the whole file is uploaded
//   as the multipart part "file" (content type application/octet-stream) to
//   /zakat/{muzakki|mustahiq}/import.
//
// - Replies are nlohmann::json values, whose objects keep their members in key order, so a record's
//   keys reach the page sorted rather than in field order (the page reads by key).
//
// - bench/run times list_muzakki and its cache write against a bare fetch and raw SQLite
//   (bench/README.md).
#pragma once

#include "ground/registry.h"

namespace sorvek::zakat {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::zakat
