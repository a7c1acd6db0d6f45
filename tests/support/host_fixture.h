// A host core of its own for each test: temporary HOME and XDG folders, a fresh database, a fake
// REST server, a recording event sink, scripted dialogs and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ground/kv_store.h"
#include "host/host.h"
#include "support/fake_server.h"
#include "support/status_cases.h"

namespace sorvek::testing {

using json = nlohmann::json;

struct Event {
  std::string name;
  json payload;
};

class RecordingSink final : public EventSink {
 public:
  void emit(const std::string& event, const json& payload) override;
  std::vector<Event> events() const;
  std::vector<Event> events(const std::string& name) const;
  // Blocks until `n` events have been sent in all (or 10 s passed).
  bool wait_for_count(std::size_t n) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<Event> events_;
};

// Answers the open and save dialogs from a queue; an empty queue cancels.
class ScriptedDialogs final : public Dialogs {
 public:
  void answer(std::optional<std::filesystem::path> path);
  Task<std::optional<std::filesystem::path>> pick_file(std::vector<FileFilter> filters) override;
  Task<std::optional<std::filesystem::path>> save_file(std::string default_name,
                                                       std::vector<FileFilter> filters) override;
  std::vector<FileFilter> last_filters() const;
  std::string last_default_name() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<FileFilter> last_filters_;
  std::string last_default_name_;
};

// A clock the test moves by hand: sleepers wake only when the test advances past their deadline.
class ManualClock final : public Clock {
 public:
  Task<void> sleep_for(std::chrono::milliseconds duration) override;
  // Moves time on and wakes every sleeper whose deadline has come.
  void advance(std::chrono::milliseconds duration);
  // Blocks until at least `n` tasks sleep (or 10 s passed).
  bool wait_for_sleepers(std::size_t n) const;
  std::size_t sleepers() const;
  // Every duration asked for, in order.
  std::vector<std::chrono::milliseconds> requested() const;
  // The host stops: sleepers are dropped, and later sleeps never end.
  void shutdown() override;

 private:
  struct Sleeper {
    std::chrono::milliseconds deadline;
    std::function<void()> wake;
  };
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::chrono::milliseconds now_{0};
  std::vector<Sleeper> sleepers_;
  std::vector<std::chrono::milliseconds> requested_;
  bool closed_ = false;
};

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the host (once); called by SetUp unless `defer_start` is set before.
  void start_host(bool open_database = true, bool sql_service = true);
  // Ends the host and starts a new one on the same folders, as a restart of the program does.
  void restart_host();

  // Calls a command as the bridge does and waits for its answer.
  Result<json> call(const std::string& name, json args = json::object(),
                    std::chrono::seconds timeout = std::chrono::seconds(15));
  // Sends a call and returns a future-like handle to wait on later.
  struct Pending {
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::condition_variable> cv = std::make_shared<std::condition_variable>();
    std::shared_ptr<std::optional<Result<json>>> result = std::make_shared<std::optional<Result<json>>>();
    bool handled = true;
    std::optional<Result<json>> wait(std::chrono::milliseconds timeout) const;
  };
  Pending send(const std::string& name, json args = json::object());

  db::SqlPool& pool();
  // Runs one statement on the cache; a failure fails the test.
  void exec(const std::string& sql);
  // Every row of a query, each column as text ("NULL" for null), joined by "|".
  std::vector<std::string> rows(const std::string& sql);
  std::filesystem::path secure_bin() const;
  json read_secure_bin() const;
  // Stores a session token as a signed-in user would have it.
  void sign_in(const std::string& token = "tok-123");

  // Answers the request with the case's reply: the command's outcome is the case's.
  void expect_status_outcome(const OneRequest& request, const StatusCase& c);
  // Each case of `status_cases()` in turn, and the request went with its method and `token` as its
  // bearer.
  void expect_status_outcomes(const OneRequest& request, const std::string& token);
  // With the server gone (this stops it), each request fails with the client's own text, the whole
  // URL in it.
  void expect_client_text_when_unreachable(const std::vector<OneRequest>& requests);

  bool defer_start = false;
  TempDir home;
  std::unique_ptr<FakeServer> server = std::make_unique<FakeServer>();
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  AppPaths paths;
  std::unique_ptr<Host> host;
};

// The whole file as bytes ("" when it cannot be read).
inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A payer's id: "m" followed by the number, appended in two steps: at -O3 GCC 12 reports a false
// -Wrestrict for "literal" + temporary.
inline std::string payer_id(int i) {
  std::string id = "m";
  id += std::to_string(i);
  return id;
}

}  // namespace sorvek::testing
