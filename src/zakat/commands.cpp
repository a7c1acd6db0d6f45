// The seventeen zakat commands: the payer and recipient directories and the receipt and
// distribution books are collections on the road; the imports and the calculator are zakat's own.
#include <filesystem>

#include "ground/files.h"
#include "ground/text.h"
#include "road/collection.h"
#include "road/feature_road.h"
#include "zakat/calculator.h"
#include "zakat/records.h"
#include "zakat/zakat.h"

namespace sorvek::zakat {
namespace {

bool is_order_ascending(const std::string& params) { return params.find("order=asc") != std::string::npos; }
std::string receipts_select(const std::string& params) {
  return entry_select(Book::Receipts, is_order_ascending(params));
}
std::string distributions_select(const std::string& params) {
  return entry_select(Book::Distributions, is_order_ascending(params));
}

// ---- spreadsheet import ----------------------------------------------------------------------

// A real sheet is well under a megabyte (the server takes 5,000 rows at most); the bound is far
// above that, and keeps a device, a pipe or a huge file picked by mistake from filling the memory.
constexpr std::size_t kMaxImportBytes = std::size_t{16} << 20;

// The name goes into the part's header: one that is no UTF-8 or holds a control character is not
// sent.
std::string upload_file_name(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !text::valid_utf8(name) || text::has_control(name)) return "import.xlsx";
  return name;
}

// The open dialog with the one filter "Excel/CSV"; the whole file goes up as the multipart part
// "file" to `{path}/import`. Only a regular file within the bound is read; anything else is
// refused in the import's own words before anything is sent.
Task<Result<json>> import_file(const std::string& command, const std::string& path, const std::string& failure,
                               ShellHandle app) {
  SORVEK_CO_TRY(net, road::net_state(app, command));
  std::vector<FileFilter> filters{FileFilter{std::string("Excel/CSV"), {std::string("xlsx"), std::string("csv")}}};
  auto chosen = co_await app.dialogs().pick_file(std::move(filters));
  if (!chosen) co_return error("Import dibatalkan");
  auto local = files::local_path_of(*chosen);
  if (!local) co_return error("Invalid file path");
  const files::ReadBound bound{kMaxImportBytes, failure + ": berkas yang dipilih bukan berkas biasa",
                               failure + ": berkas lebih besar dari 16 MB"};
  SORVEK_CO_TRY(bytes, files::read_regular_file(*local, bound));

  auto request = net::rest_request(net::Method::Post, net->base_url + path + "/import");
  net::rest_multipart_body(request, "file", upload_file_name(*local), std::move(bytes));
  co_return co_await road::send_for_value(app, *net, std::move(request), failure);
}

void add_import(CommandRegistry& registry, std::string command, std::string path, std::string failure) {
  registry.add(command, [command, path, failure](ShellHandle app, json) -> Task<Result<json>> {
    co_return co_await import_file(command, path, failure, app);
  });
}

}  // namespace

void register_commands(CommandRegistry& registry) {
  road::add_collection(registry, {.path = "/zakat/muzakki",
                                  .record = &muzakki_record(),
                                  .shape = road::paged_shape("muzakkis"),
                                  .empty_id_text = "ID muzakki tidak boleh kosong",
                                  .table = "muzakki",
                                  .insert_sql = muzakki_insert(),
                                  .select_sql = muzakki_select(),
                                  .list_command = "list_muzakki",
                                  .create_command = "create_muzakki",
                                  .create_failure = "Gagal membuat muzakki",
                                  .update_command = "update_muzakki",
                                  .update_failure = "Gagal memperbarui muzakki",
                                  .delete_command = "delete_muzakki",
                                  .delete_failure = "Gagal menghapus muzakki"});
  add_import(registry, "import_muzakki", "/zakat/muzakki", "Gagal import muzakki");

  road::add_collection(registry, {.path = "/zakat/mustahiq",
                                  .record = &mustahiq_record(),
                                  .shape = road::paged_shape("mustahiqs"),
                                  .empty_id_text = "ID mustahiq tidak boleh kosong",
                                  .table = "mustahiq",
                                  .insert_sql = mustahiq_insert(),
                                  .select_sql = mustahiq_select(),
                                  .list_command = "list_mustahiq",
                                  .create_command = "create_mustahiq",
                                  .create_failure = "Gagal membuat mustahiq",
                                  .update_command = "update_mustahiq",
                                  .update_failure = "Gagal memperbarui mustahiq",
                                  .delete_command = "delete_mustahiq",
                                  .delete_failure = "Gagal menghapus mustahiq"});
  add_import(registry, "import_mustahiq", "/zakat/mustahiq", "Gagal import mustahiq");

  // The books: the page's form takes its choice list from the same reply; the list's cache write
  // runs detached; a recorded entry is not cached (its list brings it).
  road::add_collection(registry, {.path = "/zakat/penerimaan",
                                  .record = &entry_record(Book::Receipts),
                                  .shape = road::paged_shape("transactions", "muzakkis", &simple_muzakki_record()),
                                  .empty_id_text = "ID penerimaan zakat tidak boleh kosong",
                                  .table = "zakat_receipts",
                                  .insert_sql = entry_insert(Book::Receipts),
                                  .select_for = receipts_select,
                                  .list_cache_write = road::CacheWrite::Detached,
                                  .list_command = "list_zakat_receipts",
                                  .create_command = "create_zakat_receipt",
                                  .create_failure = "Gagal mencatat zakat",
                                  .create_caches = false,
                                  .delete_command = "delete_zakat_receipt",
                                  .delete_failure = "Gagal menghapus penerimaan zakat"});
  road::add_collection(registry, {.path = "/zakat/penyaluran",
                                  .record = &entry_record(Book::Distributions),
                                  .shape = road::paged_shape("transactions", "mustahiqs", &simple_mustahiq_record()),
                                  .empty_id_text = "ID penyaluran zakat tidak boleh kosong",
                                  .table = "zakat_distributions",
                                  .insert_sql = entry_insert(Book::Distributions),
                                  .select_for = distributions_select,
                                  .list_cache_write = road::CacheWrite::Detached,
                                  .list_command = "list_zakat_distributions",
                                  .create_command = "create_zakat_distribution",
                                  .create_failure = "Gagal mencatat penyaluran zakat",
                                  .create_caches = false,
                                  .delete_command = "delete_zakat_distribution",
                                  .delete_failure = "Gagal menghapus penyaluran zakat"});

  registry.add_inline("calculate_zakat", [](const json& args) -> Result<json> {
    Args a("calculate_zakat", args);
    auto payload = SORVEK_TRY(a.record<ZakatCalculationPayload>("payload", &read_calculation_payload));
    return calculate_zakat(payload);
  });
}

}  // namespace sorvek::zakat
