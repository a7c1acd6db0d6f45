// The list replies every feature list answers with: {data, meta} (plus the zakat choice lists) and
// {items, meta} for the agenda and the inventory, the page meta inside them, and the {id, name}
// reference pair that several records nest.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ground/result.h"

namespace sorvek {

using json = nlohmann::json;

struct PageMeta {
  std::int32_t current_page = 1;
  std::int32_t last_page = 1;
  std::int32_t total = 0;
  bool operator==(const PageMeta&) const = default;
};

json page_meta_json(const PageMeta& meta);
// The meta of a list answered from the local cache.
PageMeta cached_meta(std::size_t count);

// {data, meta}, then the extra members (e.g. muzakkis) after meta.
json paged_list(json data, const PageMeta& meta, json extra = json::object());

// Reads a meta ("struct AgendaMeta", "struct InventarisMeta", ...): three required 32-bit integers.
Result<PageMeta> read_page_meta(const json& value, const std::string& record_name);

// Reads {items, meta} (or [items, meta]); `read_item` reads each element of items.
struct ItemsAndMeta {
  std::vector<json> items;
  PageMeta meta;
};
Result<ItemsAndMeta> read_items_response(const json& value, const std::string& record_name,
                                         const std::string& meta_name,
                                         const std::function<Result<json>(const json&)>& read_item);
json items_response(json items, const PageMeta& meta);

// The {id, name} pair: missing members give empty texts, non-text values are refused.
struct RefPair {
  std::string id;
  std::string name;
  bool operator==(const RefPair&) const = default;
};
Result<RefPair> read_ref_pair(const json& value, const std::string& record_name);
json ref_pair_json(const RefPair& pair);

}  // namespace sorvek
