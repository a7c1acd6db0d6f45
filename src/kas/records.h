// The cash-book records as the server sends them and the cache keeps them: an entry
// (`KasTransaction`, twenty fields with its donor, charity box, recorder and verifier as {id, name}
// pairs) and the month's figures (`KasSummary`, four values of any kind, all required).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "road/record_table.h"

namespace sorvek::kas {

using json = nlohmann::json;

const road::RecordTable& transaction_record();  // "struct KasTransaction", table kas_transactions
const road::RecordTable& summary_record();      // "struct KasSummary"

// Whether a read entry can be cached: it has an id, and the columns the table declares NOT NULL
// (type, category, amount, created_by) have a value. Others are answered but not cached.
bool is_cacheable(const json& entry);

// The statements on kas_transactions: a whole row from an entry (twenty columns), the offline
// list (rows not marked deleted, newest first), the verification and the deletion mark.
const std::string& transaction_insert();
const std::string& transaction_select();
extern const char* const kVerifyUpdate;  // $1 verified_at, $2 verified_by, $3 verifier name, $4 id
extern const char* const kDeleteMark;    // $1 the UTC time, $2 id

}  // namespace sorvek::kas
