#include "agenda/agenda.h"

#include "road/collection.h"

namespace sorvek::agenda {

using road::opt_text;
using road::text;

// Strict: every required field must be there with its kind, and an array holds all ten.
const road::RecordTable& entry_record() {
  static const road::RecordTable table(
      "struct Agenda", {text("id").required(), text("title").required(), opt_text("description"),
                        text("start_time").required().datetime(), opt_text("end_time").datetime(), opt_text("location"),
                        text("type").required(), opt_text("speaker_name"), text("status").required(),
                        text("created_at").required().datetime()});
  return table;
}

namespace {

// The page sits at data.agendas when the reply has it there; otherwise the reply itself is read
// (not its data), so {data: {items, meta}} is no agenda page.
const json& agenda_page(const json& body) {
  if (!body.is_object()) return body;
  auto data = body.find("data");
  if (data == body.end() || !data->is_object()) return body;
  auto agendas = data->find("agendas");
  return agendas == data->end() ? body : *agendas;
}

}  // namespace

void register_commands(CommandRegistry& registry) {
  road::add_collection(registry, {.path = "/agenda",
                                  .record = &entry_record(),
                                  .shape = road::items_shape("struct AgendaResponse", "struct AgendaMeta", agenda_page),
                                  .empty_id_text = "ID agenda tidak boleh kosong",
                                  .table = "agenda",
                                  .list_order = "ORDER BY start_time DESC",
                                  .list_command = "list_agenda",
                                  .create_command = "create_agenda",
                                  .create_failure = "Gagal membuat agenda",
                                  .update_command = "update_agenda",
                                  .update_failure = "Gagal memperbarui agenda",
                                  .delete_command = "delete_agenda",
                                  .delete_failure = "Gagal menghapus agenda"});
}

}  // namespace sorvek::agenda
