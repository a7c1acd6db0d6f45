/*
 * Describes inventory items as data and hands that description to the shared collection code,
 * which supplies the behaviour of the four commands. The field table says how an item is read, and
 * the registration ties it to a path, a cache table, command names and error texts. No request or
 * SQL statement is written out here.
 */
#include "inventaris/inventaris.h"

#include "road/collection.h"

namespace sorvek::inventaris {

using road::i32;
using road::opt_text;
using road::text;

// Strict: every required field must be there with its kind, and an array holds all eleven.
const road::RecordTable& item_record() {
  // Built on the first call and kept until the program ends, so the address taken in
  // register_commands stays valid for as long as the commands exist.
  static const road::RecordTable table(
      "struct InventoryItem",
      {text("id").required(), opt_text("item_code"), text("item_name").required(), text("category").required(),
       i32("quantity").required(), text("condition").required(), opt_text("location"), text("source").required(),
       opt_text("source_details"), opt_text("notes"), text("created_at").required().datetime()});
  return table;
}

void register_commands(CommandRegistry& registry) {
  // The designated initialisers must follow the member order of the collection's struct.
  road::add_collection(registry, {.path = "/inventaris",
                                  .record = &item_record(),
                                  .shape = road::items_shape("struct InventarisResponse", "struct InventarisMeta"),
                                  .empty_id_text = "ID inventaris tidak boleh kosong",
                                  .table = "inventaris",
                                  .list_order = "ORDER BY created_at DESC",
                                  .list_command = "list_inventaris",
                                  .create_command = "create_inventaris",
                                  .create_failure = "Gagal membuat inventaris",
                                  .update_command = "update_inventaris",
                                  .update_failure = "Gagal memperbarui inventaris",
                                  .delete_command = "delete_inventaris",
                                  .delete_failure = "Gagal menghapus inventaris"});
}

}  // namespace sorvek::inventaris
