// The key-value store service: one JSON file per store name in the data folder, loaded on first
// open and shared by every later opener. Every change is also saved automatically 100 ms after the
// last one (a failure reported on standard error). Saves go through the one safe write
// (files::write_file_atomic, listed in the data folder's journal): the file is the old one or the
// whole new one, 0600 in a 0700 folder whatever the umask.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ground/result.h"
#include "ground/runtime.h"

namespace sorvek {

using json = nlohmann::json;

class KvStore : public std::enable_shared_from_this<KvStore> {
 public:
  KvStore(std::filesystem::path file, std::shared_ptr<Runtime> runtime);

  std::optional<json> get(const std::string& key) const;
  void set(const std::string& key, json value);
  void remove(const std::string& key);  // a missing key is no error
  Result<void> save();
  // Saves for a caller whose answer a failure does not change: it is reported on standard error
  // ("write failed: store {file name}: ...").
  void save_or_report();

  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void schedule_save();

  std::filesystem::path file_;
  std::shared_ptr<Runtime> runtime_;
  mutable std::mutex mutex_;
  std::mutex save_mutex_;
  json entries_ = json::object();
  std::uint64_t generation_ = 0;

  friend class KvStoreService;
};

class KvStoreService {
 public:
  KvStoreService(std::filesystem::path data_dir, std::shared_ptr<Runtime> runtime);

  // The one open store of that name (opened and loaded on first use).
  Result<std::shared_ptr<KvStore>> open(const std::string& name);

  // Saves every open store now, without waiting for the delayed saves (before the process is
  // replaced). A failure is reported on standard error: there is nobody else left to tell.
  void save_all();

 private:
  std::filesystem::path data_dir_;
  std::shared_ptr<Runtime> runtime_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<KvStore>> stores_;
};

}  // namespace sorvek
