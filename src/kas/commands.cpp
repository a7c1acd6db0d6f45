// The five cash-book commands: the entry list and the created entry go through a collection on
// the road; the month's figures, verification and deletion are the cash book's own.
#include <chrono>
#include <ctime>

#include "kas/kas.h"
#include "kas/records.h"
#include "road/collection.h"
#include "road/feature_road.h"
#include "road/period.h"

namespace sorvek::kas {
namespace {

constexpr const char* kEmptyIdText = "ID transaksi kas tidak boleh kosong";

// The figures' candidate in a reply: data.summary, else data, else the whole reply. A key that is
// there counts whatever it holds, null included.
const json& summary_candidate(const json& reply) {
  const json& root = road::reply_root(reply);
  if (&root != &reply && root.is_object()) {
    auto it = root.find("summary");
    if (it != root.end()) return *it;
  }
  return root;
}

Task<Result<json>> get_kas_summary(ShellHandle app, json args) {
  const std::string command = "get_kas_summary";
  SORVEK_CO_TRY(net, road::net_state(app, command));
  Args a(command, args);
  SORVEK_CO_TRY(month, a.text("month"));
  SORVEK_CO_TRY(year, a.text("year"));
  if (auto checked = road::check_period(month, year); !checked) co_return std::move(checked).error();

  auto request = net::rest_request(net::Method::Get, net->base_url + "/kas/summary?month=" + month + "&year=" + year);
  SORVEK_CO_TRY(reply, co_await road::send(app, *net, std::move(request)));
  std::string text = net::rest_read_text(reply);
  // A refusal carries the body as it came (an HTML error page stays readable), not as JSON.
  if (!net::rest_success(reply.status)) {
    co_return error("Gagal memuat ringkasan kas (" + net::status_display(reply.status) + "): " + text);
  }
  json value = net::parse_json(text).value_or(json(text));
  const json& candidate = summary_candidate(value);
  auto summary = summary_record().read(candidate);
  if (!summary) co_return error("Gagal parsing response Kas Summary dari: " + net::to_json_text(candidate));
  co_return std::move(summary).value();
}

// The verifier of a verify reply goes into the cached row; a reply that holds no entry (a bare
// message, say) would read as an empty entry and clear the row's verification, so it is skipped.
void cache_verification(const road::ChangeDone& done) {
  auto entry = transaction_record().read(road::reply_root(done.reply));
  if (!entry || entry->at("id").get_ref<const std::string&>().empty()) return;
  auto pool = db::get_db_pool(done.registry);
  db::report_failed_statement(kVerifyUpdate, pool);
  if (!pool) return;
  const json& verifier = entry->at("verifier");
  auto text_or_null = [](const json& v) -> db::SqlValue {
    return v.is_string() ? db::SqlValue(v.get<std::string>()) : db::SqlValue(db::Null{});
  };
  auto written =
      (*pool)->execute(kVerifyUpdate, {text_or_null(entry->at("verified_at")), text_or_null(entry->at("verified_by")),
                                       verifier.is_object() ? text_or_null(verifier.at("name")) : db::Null{}, done.id});
  db::report_failed_statement(kVerifyUpdate, written);
}

std::string utc_now_text() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

// A deleted entry keeps its row, marked with the UTC time, until a server page brings it back.
void mark_deleted(const road::ChangeDone& done) {
  auto pool = db::get_db_pool(done.registry);
  db::report_failed_statement(kDeleteMark, pool);
  if (!pool) return;
  db::report_failed_statement(kDeleteMark, (*pool)->execute(kDeleteMark, {utc_now_text(), done.id}));
}

}  // namespace

void register_commands(CommandRegistry& registry) {
  road::add_collection(registry, {.path = "/kas",
                                  .record = &transaction_record(),
                                  .shape = road::paged_shape("transactions"),
                                  .empty_id_text = kEmptyIdText,
                                  .insert_sql = transaction_insert(),
                                  .select_sql = transaction_select(),
                                  .cacheable = is_cacheable,
                                  .list_command = "list_kas_transactions",
                                  .create_command = "create_kas_transaction",
                                  .create_failure = "Gagal membuat transaksi"});
  road::add_change(registry, {.command = "verify_kas_transaction",
                              .method = net::Method::Put,
                              .path = "/kas",
                              .takes_id = true,
                              .suffix = "/verify",
                              .empty_id_text = kEmptyIdText,
                              .failure = "Gagal verifikasi transaksi",
                              .after = cache_verification});
  road::add_change(registry, {.command = "delete_kas_transaction",
                              .method = net::Method::Delete,
                              .path = "/kas",
                              .takes_id = true,
                              .empty_id_text = kEmptyIdText,
                              .failure = "Gagal menghapus transaksi",
                              .after = mark_deleted});
  registry.add("get_kas_summary", get_kas_summary);
}

}  // namespace sorvek::kas
