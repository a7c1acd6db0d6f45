// The JSON record readers and list-reply readers: every field table the feature modules declare,
// read as one record, as a list and through each list shape, plus the shared meta, pair and user
// readers, on values read as the host reads every JSON text (its nesting bounded). A reader may
// refuse anything; it must never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "agenda/agenda.h"
#include "ground/json_text.h"
#include "inventaris/inventaris.h"
#include "kas/records.h"
#include "road/collection.h"
#include "road/list_shapes.h"
#include "road/user.h"
#include "settings/settings.h"
#include "users/users.h"
#include "zakat/records.h"

namespace {

using sorvek::json;
namespace road = sorvek::road;

const std::vector<const road::RecordTable*>& tables() {
  static const std::vector<const road::RecordTable*> all = {
      &sorvek::zakat::muzakki_record(),
      &sorvek::zakat::mustahiq_record(),
      &sorvek::zakat::simple_muzakki_record(),
      &sorvek::zakat::simple_mustahiq_record(),
      &sorvek::zakat::entry_record(sorvek::zakat::Book::Receipts),
      &sorvek::zakat::entry_record(sorvek::zakat::Book::Distributions),
      &sorvek::inventaris::item_record(),
      &sorvek::agenda::entry_record(),
      &sorvek::users::user_record(),
      &sorvek::kas::transaction_record(),
      &sorvek::kas::summary_record(),
      &sorvek::settings::settings_record(),
  };
  return all;
}

const std::vector<road::ListShape>& shapes() {
  static const std::vector<road::ListShape> all = {
      road::paged_shape("muzakkis"),
      road::paged_shape("transactions", "muzakkis", &sorvek::zakat::simple_muzakki_record()),
      road::items_shape("struct Response", "struct Meta"),
      road::array_shape(),
  };
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = sorvek::read_json_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read) return 0;
  const json value = std::move(read.value);
  for (const auto* table : tables()) {
    if (auto record = table->read(value)) (void)record->dump();
    (void)table->read_list(value);
    for (const auto& shape : shapes()) {
      json body = value;  // a shape may take the records out of the body
      auto page = shape.read(body, *table);
      if (page) (void)shape.answer(std::move(page).value()).dump();
    }
  }
  (void)sorvek::read_page_meta(value, "struct Meta");
  (void)sorvek::read_ref_pair(value, "struct Ref");
  (void)sorvek::users::read_user(value);
  (void)sorvek::read_items_response(value, "struct Response", "struct Meta",
                                    [](const json& item) { return tables().front()->read(item); });
  return 0;
}
