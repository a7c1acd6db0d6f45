// The update channel: fetches the release manifest from the configured https endpoint, decides
// whether it offers a newer version, downloads this platform's package, checks its minisign signature
// against the configured public key and hands it to the installer. Nothing is installed unless the
// signature verifies. The updater has a REST client of its own.
//
// - Settings: built_in_updater_settings() gives the endpoint (SORVEK_UPDATE_ENDPOINT, must be https;
//   CMake refuses another scheme) and the public key (SORVEK_UPDATER_PUBKEY, base64 of a minisign
//   public-key file; empty takes config/updater.pub, which cmake/updater.cmake base64-encodes). The
//   secret half of the project key is kept by whoever builds releases, never in the repository. The
//   shell fills UpdaterConfig with them, the running version "0.1.1", a DebInstaller and before_exit,
//   which saves every open key-value store at once (KvStoreService::save_all), since the restart ends
//   the process before a delayed save would run.
//
// - The updater's own net::RestClient (not NetState's) sends https_only requests (also on redirects)
//   with "Accept" and "User-Agent: sorvek-updater/{version}". ca_file exists only so tests can trust
//   their own certificate; the program verifies against the system's CAs.
//
// - Check: 204 gives null; another non-2xx "the update server answered {status}"; the manifest is
//   read by parse_manifest (version, or "name"; notes; pub_date rewritten to canonical RFC 3339;
//   platforms or top-level url + signature); a version not greater than the running one (semver
//   order, update/semver.h) gives null; then the platform entry by kPlatformKeys ("linux-x86_64-deb",
//   then "linux-x86_64"). The answer holds a rid; the pending update (version, url, signature) stays
//   in the updater under it.
//
// - Download and install: GET the entry's url (https only); non-2xx gives "Download request failed
//   with status: {status}"; the whole body is verified with update/minisign.h (libsodium Ed25519,
//   legacy "Ed" and prehashed "ED" BLAKE2b-512 signatures, key id, and the global signature over the
//   trusted comment); only then is it checked to be a Debian package, written into a fresh 0700
//   folder and handed to Installer::install. The folder is removed afterwards. A failure leaves the
//   program running and the pending update in place.
//
// - DebInstaller runs "pkexec /usr/bin/apt-get install -y <package>" on a thread of its own (the user
//   authorises; apt also brings in new dependencies) and waits for it; on success the updater runs
//   before_exit, and restart_and_exit starts /usr/bin/sorvek with the start arguments in a new
//   session and ends the process with _Exit(0), so the window's close handler never runs and the
//   session stays.
//
// - Tests (tests/unit/update): a local httplib::SSLServer with a certificate made by openssl in the
//   test's folder, key pairs and signatures made with the minisign tool, and a recording installer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ground/result.h"
#include "ground/runtime.h"
#include "net/rest.h"
#include "update/manifest.h"

namespace sorvek::update {

using json = nlohmann::json;

// Hands a verified package to the system. In the program it installs the Debian package and restarts;
// tests record the calls.
class Installer {
 public:
  virtual ~Installer() = default;
  // Completes when the system's package installer has finished with the package.
  virtual Task<Result<void>> install(std::filesystem::path package) = 0;
  // Starts the installed program again and ends this process with exit code 0, without the window's
  // close handler. Returns only where nothing really ends (tests).
  virtual void restart_and_exit() = 0;
};

// The built-in channel settings: the endpoints and the base64 public key of the build.
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
};
UpdaterSettings built_in_updater_settings();

// This program's platform keys in the manifest, most specific first.
inline const std::vector<std::string> kPlatformKeys = {"linux-x86_64-deb", "linux-x86_64"};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string current_version;
  std::vector<std::string> platform_keys = kPlatformKeys;
  std::shared_ptr<Installer> installer;
  // Runs after a successful installation, right before the restart (the shell saves what it holds).
  std::function<void()> before_exit;
  // Where the package is written before installing; empty takes the system's temporary folder.
  std::filesystem::path temp_root;
  // Trusts this CA file in place of the system's; for tests against a local server only.
  std::optional<std::string> ca_file;
};

class Updater {
 public:
  explicit Updater(UpdaterConfig config);

  // null when there is no newer release; else {rid, available, currentVersion, version, date, body,
  // rawJson}, where rid names the pending update for download_and_install.
  Task<Result<json>> check();

  // Downloads the pending update `rid`, verifies it and installs it. On success the process ends
  // (the answer null is seen only with an installer that does not end it).
  Task<Result<json>> download_and_install(std::int64_t rid);

  std::string user_agent() const;

 private:
  struct Pending {
    std::string version;
    PlatformEntry entry;
  };
  Task<Result<json>> check_endpoint(const std::string& endpoint);

  UpdaterConfig config_;
  net::RestClient client_;
  std::mutex mutex_;
  std::int64_t next_rid_ = 1;
  std::map<std::int64_t, Pending> pending_;
};

// The shell's "plugin:updater|{name}" calls: "check" ({}) and "download_and_install" ({rid}). The
// shared pointer keeps the updater alive for as long as the call runs.
Task<Result<json>> run_updater_command(std::shared_ptr<Updater> updater, std::string name, json args);

// Installs with the system's package manager (apt-get through pkexec, so the user authorises it),
// then starts `program` with `args` in a session of its own and ends this process.
class DebInstaller final : public Installer {
 public:
  DebInstaller(std::filesystem::path program, std::vector<std::string> args);
  Task<Result<void>> install(std::filesystem::path package) override;
  [[noreturn]] void restart_and_exit() override;

 private:
  std::filesystem::path program_;
  std::vector<std::string> args_;
};

// Where the Debian package puts the program.
std::filesystem::path installed_program_path();

}  // namespace sorvek::update
