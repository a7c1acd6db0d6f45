#include "laporan/export.h"

#include "ground/files.h"
#include "laporan/report_file.h"
#include "road/feature_road.h"
#include "road/period.h"

namespace sorvek::laporan {

namespace {

constexpr const char* kCommand = "export_laporan";

// The download comes first; the dialog opens only for a workbook that arrived whole.
Task<Result<json>> export_laporan(ShellHandle app, json args) {
  Args a(kCommand, args);
  SORVEK_CO_TRY(month, a.text("month"));
  SORVEK_CO_TRY(year, a.text("year"));
  // Checked before anything is sent: a month or year that is none never reaches the query.
  SORVEK_CO_TRY(road::check_period(month, year));
  SORVEK_CO_TRY(net, road::net_state(app, kCommand));

  auto request =
      net::rest_request(net::Method::Get, net->base_url + "/laporan/export?month=" + month + "&year=" + year);
  SORVEK_CO_TRY(response, co_await road::send(app, *net, std::move(request)));
  if (!net::rest_success(response.status)) {
    co_return error("Gagal fetch laporan: " + net::status_display(response.status));
  }
  if (!is_workbook(response.body)) co_return error(std::string(kNotWorkbookText));

  std::vector<FileFilter> filters{FileFilter{std::string("Excel"), {std::string("xlsx")}}};
  auto chosen = co_await app.dialogs().save_file("Laporan_" + month + "_" + year + ".xlsx", std::move(filters));
  if (!chosen) co_return error("Export dibatalkan");
  auto path = files::local_path_of(*chosen);
  if (!path) co_return error("Invalid file path");
  // Written beside the chosen file and renamed over it: a failure leaves that file as it was, and a
  // run killed meanwhile leaves its temporary file listed for the next start to remove.
  const files::WriteJournal journal(app.paths().data_dir);
  SORVEK_CO_TRY(files::write_file_atomic(*path, response.body, journal));
  co_return json(path->string());
}

}  // namespace

void register_commands(CommandRegistry& registry) { registry.add(kCommand, export_laporan); }

}  // namespace sorvek::laporan
