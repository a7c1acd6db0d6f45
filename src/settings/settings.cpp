#include "settings/settings.h"

#include <set>
#include <vector>

#include "net/rest.h"
#include "road/feature_road.h"

namespace sorvek::settings {

namespace {

constexpr const char* kOfflineText = "Gagal memuat pengaturan (Offline & No Cache)";
constexpr const char* kWriteSql = "INSERT OR REPLACE INTO settings (key, value) VALUES ('main', $1)";
constexpr const char* kReadSql = "SELECT value FROM settings WHERE key = 'main'";

// data.settings when data is an object holding settings; else data when the reply has it
// (whatever it holds); else the whole reply.
const json& settings_candidate(const json& body) {
  if (const json* nested = road::nested_member(body, "data", "settings")) return *nested;
  return road::reply_root(body);
}

void cache_record(const ShellHandle& app, const std::string& command, const json& record) {
  auto registry = road::db_instances(app, command);
  if (!registry) return;
  road::write_cache(registry->get(), kWriteSql, {db::SqlRowValues{settings_text(record)}});
}

Task<Result<json>> get_settings(ShellHandle app, json) {
  const std::string command = "get_settings";
  SORVEK_CO_TRY(net, road::net_state(app, command));
  SORVEK_CO_TRY(registry, road::db_instances(app, command));
  // Any failure of the server (transport, status, no JSON, no record) sends the command to the
  // cache without a word.
  if (auto body = co_await road::fetch_list_body(app, *net, net->base_url + "/settings")) {
    if (auto record = read_settings(settings_candidate(*body))) {
      road::write_cache(registry.get(), kWriteSql, {db::SqlRowValues{settings_text(*record)}});
      co_return std::move(record).value();
    }
  }
  SORVEK_CO_TRY(rows, road::read_cached_rows(registry.get(), kReadSql, [](const db::SqlRow& row) -> Result<json> {
                  auto text = SORVEK_TRY(row.get_text("value"));
                  return read_settings_text(text);
                }));
  if (rows.empty()) co_return error(kOfflineText);
  co_return std::move(rows.front());
}

Task<Result<json>> update_settings(ShellHandle app, json args) {
  const std::string command = "update_settings";
  Args a(command, args);
  SORVEK_CO_TRY(payload, a.record<json>("payload", read_settings));
  SORVEK_CO_TRY(net, road::net_state(app, command));

  auto request = net::rest_request(net::Method::Put, net->base_url + "/settings");
  request.body = settings_text(payload);
  request.content_type = "application/json";
  SORVEK_CO_TRY(reply, co_await road::send(app, *net, std::move(request)));
  // A body that is not JSON (a 204 has none) is taken as a JSON string, so an empty success is a
  // success and a refusal still shows what the server said.
  std::string text = net::rest_read_text(reply);
  json value = net::parse_json(text).value_or(json(text));
  if (!net::rest_success(reply.status)) co_return error("Gagal update settings: " + net::to_json_text(value));
  cache_record(app, command, payload);
  co_return value;
}

// Tells whether any object of the text holds a key twice, which a parsed value cannot show, and
// whether it nests past the host's bound (its values then are dropped as they are read).
class DuplicateKeys {
 public:
  bool found() const { return found_; }
  bool too_deep() const { return too_deep_; }
  json::parser_callback_t callback() {
    return [this](int depth, json::parse_event_t event, json& parsed) {
      if (too_deep_ || static_cast<std::size_t>(depth) > kMaxJsonDepth) {
        too_deep_ = true;
        return false;
      }
      if (event == json::parse_event_t::object_start) {
        keys_.emplace_back();
      } else if (event == json::parse_event_t::object_end) {
        if (!keys_.empty()) keys_.pop_back();
      } else if (event == json::parse_event_t::key && !keys_.empty()) {
        if (!keys_.back().insert(parsed.get<std::string>()).second) found_ = true;
      }
      return true;
    };
  }

 private:
  std::vector<std::set<std::string>> keys_;
  bool found_ = false;
  bool too_deep_ = false;
};

}  // namespace

const road::RecordTable& settings_record() {
  static const road::RecordTable table(
      "struct SettingsData", {road::text("masjid_name").required(), road::text("masjid_address").required(),
                              road::text("contact_phone").required(), road::text("zakat_fitrah_amount").required()});
  return table;
}

Result<json> read_settings(const json& value) { return settings_record().read(value); }

std::string settings_text(const json& record) {
  nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
  for (const auto& field : settings_record().fields()) {
    auto it = record.find(field.key);
    ordered[field.key] = it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  return ordered.dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<json> read_settings_text(const std::string& text) {
  DuplicateKeys duplicates;
  json value = json::parse(text, duplicates.callback(), /*allow_exceptions=*/false);
  if (value.is_discarded() || duplicates.too_deep()) return error("the cached settings are not JSON");
  if (duplicates.found()) return error("the cached settings hold a key twice");
  return read_settings(value);
}

void register_commands(CommandRegistry& registry) {
  registry.add("get_settings", get_settings);
  registry.add("update_settings", update_settings);
}

}  // namespace sorvek::settings
