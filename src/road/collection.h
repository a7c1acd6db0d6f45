// The declarative collection: a REST resource with its cache table, from which the list, create,
// update and delete commands are made, and the one-off change command (a send_for_value road with
// an optional cache step) that collections are made of. A feature declares what its resource is;
// the road does the rest the same way for every feature:
//
//   list    GET path?params with the session token. A 2xx JSON reply read by the list shape with
//           the record table (one record it cannot read sends the whole page to the cache) is
//           cached and answered: each record with exactly the table's keys, absent optional ones
//           as null, beside the server's meta. Records without an id, or refused by `cacheable`,
//           are answered but not cached; the page is written in one transaction, before the
//           answer unless `list_cache_write` detaches it. Anything else (transport error, other
//           status, no JSON, an unreadable list) answers every readable cached row instead, in
//           `list_order`, the params ignored, with the meta 1, 1, count.
//   create  POST path, body `data`           } "{failure} ({status display}): {compact body}"
//   update  PUT path/{id}, body `data`        } outside 200..299; a 2xx answers the whole reply,
//   delete  DELETE path/{id}                  } caches the saved record (data of the reply, else
//                                               the reply) under its own id, or deletes the row
//                                               of the id argument.
//
// An id goes as one percent-encoded path segment; an empty one is refused with `empty_id_text`
// before anything is sent. Command names are written out whole in the declaration, so each one
// can be found in the source.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/sql.h"
#include "ground/app.h"
#include "ground/registry.h"
#include "net/rest.h"
#include "road/list_shapes.h"
#include "road/record_table.h"

namespace sorvek::road {

using json = nlohmann::json;

// A page as a list shape reads it from the server.
struct ListPage {
  std::vector<json> items;  // written records
  PageMeta meta;
  json extra = json::object();  // further members of the answer (e.g. a form's choice list)
};

// Where a list reply keeps its records, and how the command answers them.
struct ListShape {
  // The page of a 2xx JSON reply; a failure sends the list to the cache. The reader may take the
  // records out of the body, which is not used again.
  std::function<Result<ListPage>(json& body, const RecordTable& record)> read;
  // The answer for a page from the server.
  std::function<json(ListPage page)> answer;
  // The answer for the rows read from the cache.
  std::function<json(std::vector<json> rows)> cached;
};

// {data, meta} (zakat, cash book): the records at root.<key>.items, else the root itself (root = the
// reply's "data" when it has one, else the reply); the meta at root.<key>.meta (list_meta defaults).
// With `choices_key`, the answer also carries root.<choices_key> read by `choices` ([] when
// missing or unreadable; [] from the cache).
ListShape paged_shape(std::string reply_key, std::string choices_key = "", const RecordTable* choices = nullptr);

// {items, meta} (inventory, agenda): the response read strictly from `locate(reply)` (default: the
// reply's "data" when it has one, else the reply), meta required, its numbers integers within 32
// bits (2.0 refuses the page); answered as read.
ListShape items_shape(std::string response_name, std::string meta_name,
                      std::function<const json&(const json& body)> locate = nullptr);

// A bare array (users): the list at the reply's "data" when it has one, else the reply.
ListShape array_shape();

enum class CacheWrite {
  BeforeAnswer,  // the page is written before the command answers
  Detached,      // the page is handed to a detached task (counted in db::BackgroundWrites)
};

// What a change command has at hand after a 2xx reply, for its cache step.
struct ChangeDone {
  const ShellHandle& app;
  const db::DatabaseRegistry* registry;  // null when the change touches no cache
  const std::string& id;                 // the id argument ("" without one)
  const json& data;                      // the data argument (null without one)
  const json& reply;                     // the reply value
};

// One change command on the send_for_value road.
struct Change {
  std::string command;  // "verify_kas_transaction"
  net::Method method = net::Method::Post;
  std::string path;           // "/kas"
  bool takes_id = false;      // the argument `id`, sent as one path segment after `path`
  std::string suffix;         // after the id: "/verify"
  std::string empty_id_text;  // an empty id is refused with this before anything is sent
  bool takes_data = false;    // the argument `data`, sent as the JSON body
  std::string failure;        // "Gagal verifikasi transaksi"
  // The cache step after a 2xx reply; it never changes the answer. Commands with a step need the
  // SQL service (its absence is refused before sending).
  std::function<void(const ChangeDone&)> after;
};

struct Collection {
  std::string path;  // "/zakat/muzakki"
  const RecordTable* record = nullptr;
  ListShape shape;
  std::string empty_id_text;  // "ID muzakki tidak boleh kosong"

  // Cache statements. With `table`, a statement left empty is made from the table and the record:
  // insert_or_replace_sql, select_sql with `list_order`, and "DELETE FROM {table} WHERE id = $1"
  // (when there is a delete command).
  std::string table;                                                 // "agenda"
  std::string list_order;                                            // "ORDER BY start_time DESC"
  std::string insert_sql;                                            // binds record->row(record)
  std::string select_sql;                                            // the offline list, read with record->from_row
  std::function<std::string(const std::string& params)> select_for;  // in place of select_sql
  std::string delete_sql;                                            // binds the id argument after a confirmed delete
  CacheWrite list_cache_write = CacheWrite::BeforeAnswer;
  // Which read records are cached; default: those with a non-empty "id".
  std::function<bool(const json& record)> cacheable;
  bool list_takes_params = true;   // the argument `params`, the page's query text
  std::string offline_empty_text;  // not empty: an empty cache fails with this text

  // The commands; an empty name makes no command.
  std::string list_command;    // "list_muzakki"
  std::string create_command;  // "create_muzakki"
  std::string create_failure;  // "Gagal membuat muzakki"
  bool create_caches = true;   // receipts: the created record is not cached
  std::string update_command;
  std::string update_failure;
  std::string delete_command;
  std::string delete_failure;
};

// Adds the collection's commands.
void add_collection(CommandRegistry& registry, Collection collection);
void add_change(CommandRegistry& registry, Change change);

// The saved record of a change's reply: its "data" when it has one (whatever it holds), else the
// reply, read with the table.
Result<json> saved_record(const RecordTable& record, const json& reply);

// The cache step of create and update: the saved record (reply_root of the reply) read with the
// table and written with `insert_sql` when it is cacheable.
void cache_saved_record(const Collection& collection, const db::DatabaseRegistry* registry, const json& reply);

}  // namespace sorvek::road
