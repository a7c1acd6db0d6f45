/*
 * Runs a real host inside a test, with its folders, events, dialogs and time under the test's
 * control. SetUp points the environment at a temporary home, derives the paths and, unless
 * deferred, starts the host with those objects. Commands then go in through send() or call(),
 * while pool(), exec() and rows() reach the database behind them. The sink, dialogs and clock each
 * guard their state with a mutex, so the test and the host can use them from different threads.
 */
#include "support/host_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "auth/session.h"
#include "db/sql.h"
#include "ground/json_text.h"

namespace sorvek::testing {

void RecordingSink::emit(const std::string& event, const json& payload) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({event, payload});
  }
  cv_.notify_all();
}

std::vector<Event> RecordingSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<Event> RecordingSink::events(const std::string& name) const {
  std::lock_guard lock(mutex_);
  std::vector<Event> out;
  for (const auto& e : events_) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

bool RecordingSink::wait_for_count(std::size_t n) const {
  std::unique_lock lock(mutex_);
  // Counts the events held now, so clear() starts again from zero; events that came before the
  // call count too.
  return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= n; });
}

void RecordingSink::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

void ScriptedDialogs::answer(std::optional<std::filesystem::path> path) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(path));
}

Task<std::optional<std::filesystem::path>> ScriptedDialogs::pick_file(std::vector<FileFilter> filters) {
  std::lock_guard lock(mutex_);
  last_filters_ = std::move(filters);
  // Both dialogs draw on the one queue in order, one answer each. A queued nullopt cancels that
  // dialog, as an empty queue does.
  if (answers_.empty()) co_return std::nullopt;
  auto a = answers_.front();
  answers_.pop_front();
  co_return a;
}

Task<std::optional<std::filesystem::path>> ScriptedDialogs::save_file(std::string default_name,
                                                                      std::vector<FileFilter> filters) {
  std::lock_guard lock(mutex_);
  last_filters_ = std::move(filters);
  last_default_name_ = std::move(default_name);
  if (answers_.empty()) co_return std::nullopt;
  auto a = answers_.front();
  answers_.pop_front();
  co_return a;
}

std::vector<FileFilter> ScriptedDialogs::last_filters() const {
  std::lock_guard lock(mutex_);
  return last_filters_;
}

std::string ScriptedDialogs::last_default_name() const {
  std::lock_guard lock(mutex_);
  return last_default_name_;
}

Task<void> ManualClock::sleep_for(std::chrono::milliseconds duration) {
  // A named initiation: GCC 12 destroys a temporary one inside co_await twice.
  auto initiation = [this, duration](auto handler) {
    // The wake is stored in a std::function, which needs a copyable callable; the handler is
    // move-only, so it lives behind a shared pointer.
    auto shared = std::make_shared<decltype(handler)>(std::move(handler));
    auto wake = [shared] {
      auto ex = asio::get_associated_executor(*shared);
      // Posting resumes the task on its own executor, not inside advance() on the caller's stack.
      asio::post(ex, [shared] { (*shared)(); });
    };
    // Notified under the lock: once it is released, advance() may wake the task, which may end
    // and free its frame, this initiation (and its captured `this`) with it.
    std::lock_guard lock(mutex_);
    requested_.push_back(duration);
    // After shutdown the handler is dropped here, which abandons the sleeping task.
    if (closed_) return;
    // Deadlines are absolute: a 1000 ms sleep begun at 500 is due at 1500, so advance(900) leaves
    // it asleep and a further advance(100) wakes it.
    sleepers_.push_back({now_ + duration, wake});
    cv_.notify_all();
  };
  co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(initiation, asio::use_awaitable);
}

void ManualClock::advance(std::chrono::milliseconds duration) {
  // Due wakes run after the lock is released, in the order the sleeps began. Time moves in one
  // step: a task sleeping 100 ms in a loop from 0 wakes once for advance(300) and is next due at
  // 400.
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    now_ += duration;
    for (auto it = sleepers_.begin(); it != sleepers_.end();) {
      if (it->deadline <= now_) {
        due.push_back(std::move(it->wake));
        it = sleepers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& w : due) w();
}

void ManualClock::shutdown() {
  // Outlives the locked block, so the dropped handlers are destroyed with the mutex free; that can
  // end task frames, whose destructors may use this clock.
  std::vector<Sleeper> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(sleepers_);
  }
  cv_.notify_all();
}

bool ManualClock::wait_for_sleepers(std::size_t n) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return sleepers_.size() >= n; });
}

std::size_t ManualClock::sleepers() const {
  std::lock_guard lock(mutex_);
  return sleepers_.size();
}

std::vector<std::chrono::milliseconds> ManualClock::requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path() / ("sorvek-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(base);
  path_ = base;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void HostTest::SetUp() {
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  // Reads the variables set above, so it has to come after them.
  paths = AppPaths::from_environment(kAppIdentifier);
  if (!defer_start) start_host();
}

void HostTest::TearDown() {
  host.reset();
  server->stop();
}

void HostTest::start_host(bool open_database, bool sql_service) {
  HostOptions options;
  options.base_url = server->base_url();
  options.paths = paths;
  options.events = sink;
  options.dialogs = dialogs;
  options.clock = clock;
  options.open_database = open_database;
  options.sql_service = sql_service;
  auto started = Host::start(options);
  // ASSERT_TRUE returns from this function only: after a failed start the caller goes on with
  // `host` null.
  ASSERT_TRUE(started.ok()) << started.error_text();
  host = std::move(started).value();
}

void HostTest::restart_host() {
  // Destroyed first, so two hosts never share the folders; the new one starts with the default
  // flags.
  host.reset();
  start_host();
}

std::optional<Result<json>> HostTest::Pending::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(*mutex);
  cv->wait_for(lock, timeout, [&] { return result->has_value(); });
  return *result;
}

HostTest::Pending HostTest::send(const std::string& name, json args) {
  Pending p;
  // The callback's copy of `p` is made before `handled` is assigned; the two share only the mutex,
  // condition variable and result, which stay alive for an answer that comes after a timed-out
  // wait.
  p.handled = host->invoke(name, std::move(args), [p](Result<json> r) {
    // A JSON text a command hands on as it came is seen as the value the page reads from it.
    if (r && is_carried_json_text(*r)) r = carried_value(std::move(r).value());
    {
      std::lock_guard lock(*p.mutex);
      p.result->emplace(std::move(r));
    }
    p.cv->notify_all();
  });
  return p;
}

Result<json> HostTest::call(const std::string& name, json args, std::chrono::seconds timeout) {
  auto p = send(name, std::move(args));
  if (!p.handled) return error("Command " + name + " not found");
  auto r = p.wait(timeout);
  if (!r) return error("timed out waiting for " + name);
  return *r;
}

db::SqlPool& HostTest::pool() {
  auto registry = host->app().managed_state<db::DatabaseRegistry>();
  return *registry->find(db::kDatabaseUrl);
}

void HostTest::exec(const std::string& sql) {
  auto r = pool().execute(sql);
  ASSERT_TRUE(r.ok()) << r.error_text();
}

std::vector<std::string> HostTest::rows(const std::string& sql) {
  // The row (7, NULL, 1.5, 'a') becomes "7|NULL|1.500000|a". A failed query fails the test and
  // gives no rows.
  auto r = pool().fetch_all(sql);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text());
  std::vector<std::string> out;
  if (!r) return out;
  for (const auto& row : *r) {
    std::string line;
    for (const auto& v : row.values()) {
      if (!line.empty()) line += "|";
      if (std::holds_alternative<db::Null>(v)) {
        line += "NULL";
      } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
        line += std::to_string(*i);
      } else if (const auto* d = std::get_if<double>(&v)) {
        line += std::to_string(*d);
      } else {
        line += std::get<std::string>(v);
      }
    }
    out.push_back(line);
  }
  return out;
}

std::filesystem::path HostTest::secure_bin() const { return paths.data_dir / "secure.bin"; }

json HostTest::read_secure_bin() const {
  std::ifstream in(secure_bin());
  if (!in) return nullptr;
  std::stringstream ss;
  ss << in.rdbuf();
  // Text that is not JSON gives a discarded value instead of an exception, distinct from the JSON
  // null for a file that cannot be opened.
  return json::parse(ss.str(), nullptr, false);
}

void HostTest::sign_in(const std::string& token) {
  auto r = auth::set_auth_data(host->app(), token, users::User{"u1", "Ahmad", "ahmad@example.com", "super_admin"});
  ASSERT_TRUE(r.ok()) << r.error_text();
}

}  // namespace sorvek::testing
