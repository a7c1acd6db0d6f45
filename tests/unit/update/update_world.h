// The world of an update test: a temporary folder, a self-signed certificate for 127.0.0.1, minisign
// key pairs and signatures made with the minisign tool, a local https update server and an installer
// that only records what it was given.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ground/runtime.h"
#include "support/host_fixture.h"
#include "update/updater.h"

namespace sorvek::testing {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& bytes);
// Runs a shell command line made of the test's own paths; fails the test when it fails.
void run_tool(const std::string& command_line);

struct MinisignKeys {
  fs::path public_file;
  fs::path secret_file;
  std::string pubkey;  // base64 of the public-key file, as the updater is configured
};

class SigningTools {
 public:
  explicit SigningTools(fs::path dir) : dir_(std::move(dir)) {}
  MinisignKeys make_keys(const std::string& name) const;
  // The signature file of `data` as minisign writes it (prehashed unless `legacy`).
  std::string sign_file(const MinisignKeys& keys, const std::string& data, bool legacy = false) const;
  static std::string encode(const std::string& signature_file);

 private:
  fs::path dir_;
};

struct SeenRequest {
  std::string path;
  std::string accept;
  std::string user_agent;
};

class UpdateServer {
 public:
  // Makes its own certificate in `dir`; ca_file() is the file a client must trust.
  explicit UpdateServer(const fs::path& dir);
  ~UpdateServer();

  std::string url(const std::string& path) const;
  std::string ca_file() const { return cert_.string(); }

  void serve(const std::string& path, int status, std::string body,
             std::string content_type = "application/octet-stream");
  // Answers `path` with a 302 to `location`.
  void redirect(const std::string& path, std::string location);
  std::vector<SeenRequest> requests() const;
  std::vector<std::string> paths() const;

 private:
  struct Reply {
    int status;
    std::string body, content_type;
    std::string location;
  };
  fs::path cert_, key_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<SeenRequest> requests_;
};

class RecordingInstaller final : public update::Installer {
 public:
  Task<Result<void>> install(fs::path package) override;
  void restart_and_exit() override;
  void note(const std::string& step);

  // When set, install fails with this text.
  std::optional<std::string> failure;

  std::vector<std::string> steps() const;
  std::vector<std::string> installed() const;  // the bytes of each package handed over
  std::vector<fs::path> package_paths() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
  std::vector<std::string> installed_;
  std::vector<fs::path> paths_;
};

// Runs a task on the runtime and waits for its answer.
template <class T>
T await_task(Runtime& runtime, Task<T> task) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  runtime.spawn([](Task<T> t, std::shared_ptr<std::promise<T>> p) -> Task<void> {
    p->set_value(co_await std::move(t));
  }(std::move(task), promise));
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the task did not finish";
    std::abort();
  }
  return future.get();
}

// A Debian package as far as its first bytes go; the installer here never unpacks it.
std::string fake_debian_package(const std::string& payload);

}  // namespace sorvek::testing
