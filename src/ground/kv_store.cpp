#include "ground/kv_store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ground/json_text.h"
#include "ground/write_failure.h"

namespace sorvek {

namespace {
constexpr auto kAutoSaveDelay = std::chrono::milliseconds(100);

Result<void> write_atomically(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return error("failed to create folder " + file.parent_path().string() + ": " + ec.message());
  auto tmp = file;
  tmp += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return error("failed to write " + file.string() + ": " + std::strerror(errno));
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return error("failed to write " + file.string() + ": " + std::strerror(err));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return error("failed to write " + file.string() + ": " + std::strerror(err));
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return error("failed to write " + file.string() + ": " + std::strerror(err));
  }
  return {};
}
// A run killed between a save's temporary file and its rename left "{file}.tmp-{pid}" behind; it is
// removed once no process of that number runs. A live number (a second copy of the program, or a
// reused one) keeps its file for a later start.
void remove_dead_temporaries(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !entry.is_regular_file(ec)) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove(entry.path(), ec);
  }
}
}  // namespace

KvStore::KvStore(std::filesystem::path file, std::shared_ptr<Runtime> runtime)
    : file_(std::move(file)), runtime_(std::move(runtime)) {}

void KvStore::load() {
  remove_dead_temporaries(file_);
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  auto parsed = parse_json_text(ss.str());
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
    gen = generation_;
  }
  std::weak_ptr<KvStore> weak = weak_from_this();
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
