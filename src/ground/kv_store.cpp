/*
 * Keeps JSON values by string key in memory and mirrors each store to one file. A change edits
 * entries_ under mutex_, bumps generation_ and starts a delayed task, which saves only if the
 * generation is still the one it noted, so a burst of changes ends in one write. A save holds
 * save_mutex_ throughout but mutex_ only while the text is made, so get and set do not wait for
 * the disk. The service loads a store before it hands it out, which is why load takes no lock.
 */
#include "ground/kv_store.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <limits>
#include <sstream>

#include "ground/files.h"
#include "ground/json_text.h"
#include "ground/write_failure.h"

namespace sorvek {

namespace {
constexpr auto kAutoSaveDelay = std::chrono::milliseconds(100);

// The store's file replaced whole by the one safe write, private to its user, in a folder that is.
Result<void> write_atomically(const std::filesystem::path& file, const std::string& text) {
  const auto folder = file.parent_path();
  if (auto made = files::make_private_folder(folder); !made) {
    return error("failed to create folder " + folder.string() + ": " + made.error_text());
  }
  auto written = files::write_file_atomic(file, text, files::WriteJournal(folder), files::FileFor::program);
  if (!written) return error("failed to write " + file.string() + ": " + written.error_text());
  return {};
}

// Earlier versions saved through "{file}.tmp-{pid}"; a run killed before its rename left it behind.
// It is removed once no process of that number runs (a live number may be a second copy of such a
// version still writing), and only as such a save made it (files::remove_old_temporary).
void remove_old_temporaries(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string digits = name.substr(prefix.size());
    // At most nine digits keep the number below 1,000,000,000, so it fits a long and a 32-bit
    // pid_t.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 delivers nothing and only asks whether the process exists. Any error but ESRCH,
    // such as EPERM for another user's process, leaves the file in place.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    (void)files::remove_old_temporary(entry.path(), std::numeric_limits<std::uintmax_t>::max());
  }
}
}  // namespace

KvStore::KvStore(std::filesystem::path file, std::shared_ptr<Runtime> runtime)
    : file_(std::move(file)), runtime_(std::move(runtime)) {}

void KvStore::load() {
  remove_old_temporaries(file_);
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  auto parsed = parse_json_text(ss.str());
  // Only an object is taken over, since entries_[key] and erase(key) throw on an array or a
  // number. Otherwise the store keeps its initial empty object.
  if (parsed && parsed->is_object()) entries_ = std::move(*parsed);
}

std::optional<json> KvStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return *it;
}

void KvStore::set(const std::string& key, json value) {
  {
    std::lock_guard lock(mutex_);
    entries_[key] = std::move(value);
    ++generation_;
  }
  schedule_save();
}

void KvStore::remove(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
    ++generation_;
  }
  schedule_save();
}

Result<void> KvStore::save() {
  // Taken before the text is made, so that of two overlapping saves the one with the older text
  // cannot write last.
  std::lock_guard save_lock(save_mutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = entries_.dump();
  }
  return write_atomically(file_, text);
}

void KvStore::save_or_report() { report_if_failed("store " + file_.filename().string(), save()); }

void KvStore::schedule_save() {
  if (!runtime_) return;
  std::uint64_t gen;
  {
    std::lock_guard lock(mutex_);
    // With changes at 0 and 40 ms noted as generations 1 and 2, the task waking at 100 ms finds 2
    // instead of 1 and ends, and the one at 140 ms saves.
    gen = generation_;
  }
  std::weak_ptr<KvStore> weak = weak_from_this();
  // The lambda captures nothing: its parameters are kept in the coroutine's frame, while captures
  // would die with the temporary lambda before the timer fires.
  runtime_->spawn([](std::weak_ptr<KvStore> weak, std::uint64_t gen) -> Task<void> {
    asio::steady_timer timer(co_await asio::this_coro::executor, kAutoSaveDelay);
    co_await timer.async_wait(asio::use_awaitable);
    auto self = weak.lock();
    if (!self) co_return;
    {
      std::lock_guard lock(self->mutex_);
      if (self->generation_ != gen) co_return;  // a later change schedules its own save
    }
    self->save_or_report();
  }(weak, gen));
}

KvStoreService::KvStoreService(std::filesystem::path data_dir, std::shared_ptr<Runtime> runtime)
    : data_dir_(std::move(data_dir)), runtime_(std::move(runtime)) {}

Result<std::shared_ptr<KvStore>> KvStoreService::open(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return error("invalid store name: " + name);
  }
  // Held through the load, so two callers opening one name at once share a store instead of
  // overwriting each other's file.
  std::lock_guard lock(mutex_);
  auto it = stores_.find(name);
  if (it != stores_.end()) return it->second;
  auto store = std::make_shared<KvStore>(data_dir_ / name, runtime_);
  store->load();
  stores_.emplace(name, store);
  return store;
}

void KvStoreService::save_all() {
  std::vector<std::shared_ptr<KvStore>> stores;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [name, store] : stores_) stores.push_back(store);
  }
  for (const auto& store : stores) store->save_or_report();
}

}  // namespace sorvek
