/*
 * Asks the configured endpoints for a newer release and, on request, downloads, verifies and
 * installs it. A check that finds a newer version stores the chosen url and signature under a new
 * handle and returns that `rid`; download_and_install needs such a handle, so a check has to come
 * first. The pending table and the handle counter are shared between calls and are used under the
 * mutex, which is not held across a co_await. run_updater_command maps command names and JSON
 * arguments to these two steps.
 */
#include "update/updater.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "update/minisign.h"

namespace sorvek::update {

namespace {

// The most of a package download read (the package is some 2 MB).
constexpr std::size_t kMaxPackageBytes = std::size_t{32} << 20;

bool is_https(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  return std::equal(scheme.begin(), scheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A Debian package is an ar archive whose first member is "debian-binary".
bool is_debian_package(const std::string& data) {
  // The order matters: string::compare throws if its start lies past the end, and the first match
  // proves that there are eight bytes.
  return data.compare(0, 8, "!<arch>\n") == 0 && data.compare(8, 13, "debian-binary") == 0;
}

// A private folder of its own for the package, so nobody else can swap the verified file.
Result<std::filesystem::path> make_private_dir(const std::filesystem::path& root) {
  std::error_code ec;
  auto base = root.empty() ? std::filesystem::temp_directory_path(ec) : root;
  if (ec) return error("no temporary folder for the update: " + ec.message());
  std::string pattern = (base / "sorvek-update-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    return error("could not create a temporary folder for the update: " + std::string(std::strerror(errno)));
  }
  return std::filesystem::path(pattern);
}

}  // namespace

std::string Updater::user_agent() const { return "sorvek-updater/" + config_.current_version; }

Updater::Updater(UpdaterConfig config) : config_(std::move(config)) {}

Task<Result<json>> Updater::check() {
  if (config_.endpoints.empty()) co_return error("the updater has no endpoint configured");
  // The endpoints are tried in order; the first one that answers decides.
  std::optional<CommandError> last;
  for (const auto& endpoint : config_.endpoints) {
    auto result = co_await check_endpoint(endpoint);
    // "No update" is an answer too: a null result from the first endpoint ends the search, and
    // only errors move on to the next.
    if (result) co_return result;
    last = std::move(result).error();
  }
  co_return std::move(*last);
}

Task<Result<json>> Updater::check_endpoint(const std::string& endpoint) {
  if (!is_https(endpoint)) co_return error("The configured updater endpoint must use the `https` protocol.");
  auto current = parse_semver(config_.current_version);
  if (!current) co_return error("the running version is not a semantic version: " + current.error_text());

  auto request = net::rest_request(net::Method::Get, endpoint);
  request.headers = {"Accept: application/json", "User-Agent: " + user_agent()};
  request.https_only = true;
  request.ca_file = config_.ca_file;
  SORVEK_CO_TRY(response, co_await client_.send(std::move(request)));
  if (response.status == 204) co_return json(nullptr);
  if (!net::rest_success(response.status)) {
    co_return error("the update server answered " + net::status_display(response.status));
  }

  SORVEK_CO_TRY(manifest, parse_manifest(response.body));
  // Equal or older versions count as no update. This comes before the platform choice, so a
  // release without this platform is an error only if it is newer.
  if (compare(manifest.version, *current) <= 0) co_return json(nullptr);
  SORVEK_CO_TRY(entry, pick_platform(manifest, config_.platform_keys));

  std::int64_t rid;
  {
    std::lock_guard lock(mutex_);
    rid = next_rid_++;
    pending_[rid] = Pending{manifest.version.text(), std::move(entry)};
  }
  co_return json{{"rid", rid},
                 {"available", true},
                 {"currentVersion", config_.current_version},
                 {"version", manifest.version.text()},
                 {"date", manifest.pub_date ? json(*manifest.pub_date) : json(nullptr)},
                 {"body", manifest.notes ? json(*manifest.notes) : json(nullptr)},
                 {"rawJson", manifest.raw}};
}

Task<Result<json>> Updater::download_and_install(std::int64_t rid) {
  Pending update;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(rid);
    if (it == pending_.end()) co_return error("no pending update with the handle " + std::to_string(rid));
    // Copied, so the lock need not be held during the download. The entry stays in the table, and
    // a failed attempt can be repeated with the same handle.
    update = it->second;
  }
  if (!is_https(update.entry.url)) co_return error("the update download must use the `https` protocol");

  auto request = net::rest_request(net::Method::Get, update.entry.url);
  request.headers = {"Accept: application/octet-stream", "User-Agent: " + user_agent()};
  request.https_only = true;
  request.ca_file = config_.ca_file;
  // A package is bytes, never a value: it may be larger than any reply of the server.
  request.max_reply_bytes = kMaxPackageBytes;
  SORVEK_CO_TRY(response, co_await client_.send(std::move(request)));
  if (!net::rest_success(response.status)) {
    co_return error("Download request failed with status: " + net::status_display(response.status));
  }
  const std::string& data = response.body;

  SORVEK_CO_TRY(key, decode_public_key(config_.pubkey));
  SORVEK_CO_TRY(signature, decode_signature(update.entry.signature));
  // Must stay ahead of writing and installing: DebInstaller runs apt-get through pkexec with
  // raised rights, and up to here the bytes are just what the server sent.
  SORVEK_CO_TRY(verify_signature(key, signature, data));

  if (!is_debian_package(data)) co_return error("invalid updater binary format: the download is not a Debian package");

  SORVEK_CO_TRY(dir, make_private_dir(config_.temp_root));
  // The version was written by SemVer::text from parsed parts, which hold letters, digits, dots,
  // hyphens and plus signs, so it cannot bring a path separator into the file name.
  auto package = dir / ("sorvek-desktop_" + update.version + "_amd64.deb");
  {
    std::ofstream out(package, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    // Checked after close, which flushes the last bytes, so a failed open, write or flush all end
    // up here.
    if (!out) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
      co_return error("could not write the update package to " + package.string());
    }
  }

  if (!config_.installer) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    co_return error("the updater has no installer");
  }
  auto installed = co_await config_.installer->install(package);
  std::error_code ec;
  // Runs whether or not the installation worked, but not before the installer is done with the
  // package. It also has to precede restart_and_exit, which in DebInstaller ends the process
  // without running destructors.
  std::filesystem::remove_all(dir, ec);
  SORVEK_CO_TRY(std::move(installed));

  // The last chance to save state, as DebInstaller leaves through _Exit; it is reached only after
  // a successful installation.
  if (config_.before_exit) config_.before_exit();
  config_.installer->restart_and_exit();
  co_return json(nullptr);
}

// Takes its arguments by value: the coroutine's frame then keeps the updater and the JSON alive
// while it waits.
Task<Result<json>> run_updater_command(std::shared_ptr<Updater> updater, std::string name, json args) {
  if (name == "check") co_return co_await updater->check();
  if (name == "download_and_install") {
    auto rid = args.is_object() ? args.find("rid") : args.end();
    if (!args.is_object() || rid == args.end()) {
      co_return error(
          "invalid args `rid` for command `download_and_install`: command download_and_install missing "
          "required key rid");
    }
    // {"rid": 3} passes; 3.0 and "3" do not.
    if (!rid->is_number_integer()) {
      co_return error("invalid args `rid` for command `download_and_install`: expected an integer, found " +
                      rid->dump());
    }
    co_return co_await updater->download_and_install(rid->get<std::int64_t>());
  }
  co_return error("the updater has no command `" + name + "`");
}

}  // namespace sorvek::update
