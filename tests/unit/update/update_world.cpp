/*
 * Supplies the surroundings for update tests: signed files, a local https server and an installer
 * that only records. Keys and signatures come from the minisign command and the certificate from
 * openssl, so both tools must be installed. The server answers from a table of replies that a test
 * can change while it runs, and it notes each GET request. Its handler runs on server threads, so
 * a mutex guards the replies and the notes; the installer guards its own records the same way.
 */
#include "update_world.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "update/minisign.h"

namespace sorvek::testing {

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void run_tool(const std::string& command_line) {
  int rc = std::system((command_line + " >/dev/null 2>&1").c_str());
  // A fatal assertion leaves only this function. The caller carries on after a failed tool, and
  // the test is marked as failed.
  ASSERT_EQ(rc, 0) << command_line;
}

MinisignKeys SigningTools::make_keys(const std::string& name) const {
  MinisignKeys keys{dir_ / (name + ".pub"), dir_ / (name + ".key"), {}};
  // -W makes a key without a password, so signing never stops at a prompt.
  run_tool("minisign -G -W -p '" + keys.public_file.string() + "' -s '" + keys.secret_file.string() + "'");
  // Encodes the whole public key file, comment line included, so it can be read only after the
  // tool has written it.
  keys.pubkey = update::base64_encode(read_file(keys.public_file));
  return keys;
}

// Each call reuses the same two file names in the directory, so calls must not overlap. The legacy
// flag picks minisign's older signature format.
std::string SigningTools::sign_file(const MinisignKeys& keys, const std::string& data, bool legacy) const {
  auto file = dir_ / "to-sign.bin";
  auto sig = dir_ / "to-sign.bin.minisig";
  write_file(file, data);
  // Without this, a failed signing run would return the signature of the previous call.
  fs::remove(sig);
  run_tool(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + keys.secret_file.string() + "' -m '" +
           file.string() + "' -x '" + sig.string() + "' -t 'sorvek test release'");
  return read_file(sig);
}

std::string SigningTools::encode(const std::string& signature_file) { return update::base64_encode(signature_file); }

UpdateServer::UpdateServer(const fs::path& dir) : cert_(dir / "cert.pem"), key_(dir / "key.pem") {
  // The alternative name carries the loopback address because url() uses it as host, and a client
  // checks the certificate against that.
  run_tool(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key_.string() + "' -out '" + cert_.string() + "'");
  server_ = std::make_unique<httplib::SSLServer>(cert_.c_str(), key_.c_str());
  if (!server_->is_valid()) {
    ADD_FAILURE() << "the https test server could not load its certificate";
    // The thread has not been started here, which the destructor allows for.
    return;
  }
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    // Noted before the lookup, so requests that end in 404 are recorded too.
    requests_.push_back({req.path, req.get_header_value("Accept"), req.get_header_value("User-Agent")});
    auto it = replies_.find(req.path);
    if (it == replies_.end()) {
      res.status = 404;
      return;
    }
    res.status = it->second.status;
    // An empty location or body is left out of the response, so a redirect sends only its header.
    if (!it->second.location.empty()) res.set_header("Location", it->second.location);
    if (!it->second.body.empty()) res.set_content(it->second.body, it->second.content_type);
  });
  // Binding comes before the thread starts, so the port is known and url() is usable as soon as
  // the constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

UpdateServer::~UpdateServer() {
  // Stopping makes the listen call return; joining first would wait forever. The join also ensures
  // that the thread is done before the members it uses are destroyed.
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string UpdateServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void UpdateServer::serve(const std::string& path, int status, std::string body, std::string content_type) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier reply for the same path, so a test can change the answer between two
  // requests.
  replies_[path] = Reply{status, std::move(body), std::move(content_type), {}};
}

void UpdateServer::redirect(const std::string& path, std::string location) {
  std::lock_guard lock(mutex_);
  replies_[path] = Reply{302, "", "", std::move(location)};
}

std::vector<SeenRequest> UpdateServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> UpdateServer::paths() const {
  std::vector<std::string> out;
  // Works on the copy from requests(), which takes the lock itself, so no lock is needed here.
  for (const auto& r : requests()) out.push_back(r.path);
  return out;
}

Task<Result<void>> RecordingInstaller::install(fs::path package) {
  std::lock_guard lock(mutex_);
  steps_.push_back("install");
  // Reads the package at once, so its content can still be checked if the file is deleted
  // afterwards.
  installed_.push_back(read_file(package));
  paths_.push_back(package);
  // The failure is returned after recording, so a failed install still shows up among the steps.
  if (failure) co_return error(*failure);
  co_return Result<void>();
}

// Records the step and returns, so the test process lives on; code after the call does run here.
void RecordingInstaller::restart_and_exit() { note("restart"); }

void RecordingInstaller::note(const std::string& step) {
  std::lock_guard lock(mutex_);
  steps_.push_back(step);
}

std::vector<std::string> RecordingInstaller::steps() const {
  std::lock_guard lock(mutex_);
  return steps_;
}

std::vector<std::string> RecordingInstaller::installed() const {
  std::lock_guard lock(mutex_);
  return installed_;
}

std::vector<fs::path> RecordingInstaller::package_paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

std::string fake_debian_package(const std::string& payload) {
  // The start of a Debian package: the ar signature, then a 60-byte member header whose size
  // field, 4, counts the bytes of "2.0\n". The payload follows without a header of its own, so
  // this only looks like a package at its beginning, and different payloads give different files.
  return "!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n" + payload;
}

}  // namespace sorvek::testing
