/*
 * Builds the JSON forms in which lists are answered and reads the strict form back. The writers
 * share one meta object, and the readers fill a local record through references, returning it
 * after every field has been read, so a caller gets a complete value or an error.
 */
#include "road/list_shapes.h"

#include "ground/serde.h"

namespace sorvek {

json page_meta_json(const PageMeta& meta) {
  return json{{"current_page", meta.current_page}, {"last_page", meta.last_page}, {"total", meta.total}};
}

// The count is capped before the cast, so 3000000000 rows report 2147483647 instead of a negative
// total.
PageMeta cached_meta(std::size_t count) {
  return PageMeta{1, 1, static_cast<std::int32_t>(std::min<std::size_t>(count, INT32_MAX))};
}

// `extra` is written last, so a member of it named "data" or "meta" would replace the one set
// here.
json paged_list(json data, const PageMeta& meta, json extra) {
  json out = json::object();
  out["data"] = std::move(data);
  out["meta"] = page_meta_json(meta);
  // Moved, not copied: a choice list may hold every payer.
  for (auto& [k, v] : extra.items()) out[k] = std::move(v);
  return out;
}

json items_response(json items, const PageMeta& meta) {
  return json{{"items", std::move(items)}, {"meta", page_meta_json(meta)}};
}

// Unlike the lenient list_meta, a value that is not a 32-bit integer fails the read instead of
// taking a default.
Result<PageMeta> read_page_meta(const json& value, const std::string& record_name) {
  PageMeta m;
  SORVEK_TRY(serde::read_record(value, record_name,
                                {{"current_page", serde::i32_into(m.current_page)},
                                 {"last_page", serde::i32_into(m.last_page)},
                                 {"total", serde::i32_into(m.total)}}));
  return m;
}

Result<ItemsAndMeta> read_items_response(const json& value, const std::string& record_name,
                                         const std::string& meta_name,
                                         const std::function<Result<json>(const json&)>& read_item) {
  ItemsAndMeta out;
  SORVEK_TRY(serde::read_record(value, record_name,
                                {{"items",
                                  [&](const json& v) -> Result<void> {
                                    // An empty array is a valid empty list, but an object or null
                                    // here is an error. The first unreadable element likewise
                                    // fails the whole response.
                                    if (!v.is_array()) return serde::invalid_type(v, "a sequence");
                                    for (const auto& element : v) {
                                      out.items.push_back(SORVEK_TRY(read_item(element)));
                                    }
                                    return {};
                                  }},
                                 {"meta", [&](const json& v) -> Result<void> {
                                    out.meta = SORVEK_TRY(read_page_meta(v, meta_name));
                                    return {};
                                  }}}));
  return out;
}

Result<RefPair> read_ref_pair(const json& value, const std::string& record_name) {
  RefPair p;
  SORVEK_TRY(serde::read_record(value, record_name,
                                {{"id", serde::text_into(p.id), false}, {"name", serde::text_into(p.name), false}},
                                serde::RecordOptions{.short_array_ok = true}));
  return p;
}

// Braced pairs that each begin with a string become an object; the two keys must match those in
// read_ref_pair for a written pair to be readable.
json ref_pair_json(const RefPair& pair) { return json{{"id", pair.id}, {"name", pair.name}}; }

}  // namespace sorvek
