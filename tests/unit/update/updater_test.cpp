/*
 * Runs the updater against a local https server and an installer that only records, so its answers
 * can be compared with exact texts and with what reached the installer. SetUp makes a release key,
 * a package and a signature over it. A typical test serves a manifest, calls check, takes the rid
 * out of the answer and passes it to install, which downloads, verifies and hands over the
 * package. The updater is built from config() on first use, so a test that needs other settings
 * must put its own into updater_ before it calls check or install.
 */
#include <gtest/gtest.h>

#include "update/minisign.h"
#include "update_world.h"

namespace sorvek::testing {
namespace {

using update::Updater;
using update::UpdaterConfig;

// Served as the notes and expected back as the body, so both sides of the comparison come from one
// text.
constexpr const char* kPackageNotes = "Perbaikan laporan kas";

// The members are public because the rows of SignatureCase are plain lambdas outside the class
// that reach the tools, keys, server and package through an UpdaterTest reference.
class UpdaterTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The folder must exist before a test asks whether it is empty, since fs::is_empty throws for
    // a missing path.
    fs::create_directories(temp_root());
    keys = tools.make_keys("release");
    package = fake_debian_package("the 0.1.2 release of sorvek");
    // The signature covers exactly these package bytes and is stored as base64 of the signature
    // file, the form the manifest carries.
    signature = SigningTools::encode(tools.sign_file(keys, package));
    // All three paths serve the same bytes, so one signature fits each of them and only the
    // requested path tells which manifest entry was chosen.
    for (auto path : {"/any.deb", "/deb.deb", "/generic.deb"}) server.serve(path, 200, package);
  }

  // A folder of its own below the test folder: keys and certificate lie outside it, so anything
  // found here was left behind by the updater.
  fs::path temp_root() const { return dir.path() / "tmp"; }

  // Gives a fresh copy on each call, so a test can change one field without touching the others.
  // It reads the keys and therefore works only after SetUp.
  UpdaterConfig config() {
    UpdaterConfig c;
    c.endpoints = {server.url("/latest.json")};
    c.pubkey = keys.pubkey;
    c.current_version = "0.1.1";
    c.installer = installer;
    // The hook holds its own share of the installer and writes into the same step list as install
    // and restart, which is what lets a test compare the order of all three.
    c.before_exit = [installer = installer] { installer->note("before_exit"); };
    c.temp_root = temp_root();
    // Without this file the client has no reason to trust the server's self-signed certificate,
    // and each request to it would fail.
    c.ca_file = server.ca_file();
    return c;
  }

  // Builds the updater only when updater_ is still empty, so one that a test has put there
  // beforehand is the one that check and install use.
  Updater& updater() {
    if (!updater_) updater_ = std::make_unique<Updater>(config());
    return *updater_;
  }

  // Serves the manifest, with {base} replaced by the server's address and {sig} by the signature.
  void serve_manifest(std::string body, int status = 200) {
    // The manifests are raw strings, so the server's address and the signature can only be filled
    // in at run time. Base64 needs no escaping inside a JSON string.
    for (auto [token, value] : {std::pair<std::string, std::string>{"{base}", server.url("")},
                                std::pair<std::string, std::string>{"{sig}", signature}}) {
      // Replaces every occurrence, not just the first: the row with both platform keys holds
      // {base} three times and {sig} twice. The search restarts at the front each time, so a value
      // must never contain its own token or the loop would not end.
      for (auto pos = body.find(token); pos != std::string::npos; pos = body.find(token)) {
        body.replace(pos, token.size(), value);
      }
    }
    server.serve("/latest.json", status, body, "application/json");
  }

  // Blocks the test thread until the task on the runtime has answered; await_task aborts the whole
  // program after 30 seconds without one.
  Result<json> check() { return await_task(runtime, updater().check()); }
  Result<json> install(std::int64_t rid) { return await_task(runtime, updater().download_and_install(rid)); }

  // Meaningful after an installation attempt, whether it succeeded or failed: the updater must
  // have removed its package folder either way.
  bool temp_root_empty() const { return fs::is_empty(temp_root()); }

  // The order of the members matters. The tools and the server are constructed from dir.path(), so
  // dir comes first, and destruction runs backwards, so the updater goes before the runtime, the
  // server and the folder it works with.
  TempDir dir;
  SigningTools tools{dir.path()};
  UpdateServer server{dir.path()};
  std::shared_ptr<RecordingInstaller> installer = std::make_shared<RecordingInstaller>();
  MinisignKeys keys;
  std::string package;
  std::string signature;
  Runtime runtime{2};
  std::unique_ptr<Updater> updater_;
};

// One row of the manifest table. The strings are only pointed to, so a body built at run time must
// outlive the table.
struct ManifestCase {
  const char* name;
  int status;
  const char* body;
  // One of: the error text, the download path of the offered update, or neither for "no update".
  const char* error = nullptr;
  // When set, the test also installs the update and expects this path to be the last one
  // requested.
  const char* download = nullptr;
  // The version as the answer gives it, without a leading v: a manifest with v0.1.2 is answered as
  // 0.1.2.
  const char* version = nullptr;
};

// The running version is 0.1.1, so 0.1.2 and 0.2.0 are offered while 0.1.0 and 0.1.1-beta are not.
// Where a platforms object exists, linux-x86_64-deb wins over linux-x86_64, and the url beside the
// object is not the one downloaded.
TEST_F(UpdaterTest, the_manifest_decides_between_an_update_nothing_and_an_error) {
  // An update worth taking, but for notes nested past the host's bound.
  const std::string too_deep = R"({"version":"0.1.2","url":"{base}/any.deb","signature":"{sig}","notes":)" +
                               std::string(100000, '[') + std::string(100000, ']') + "}";
  // Rows for an offered update pass nullptr as the error to reach the two fields behind it. Rows
  // that end after the body expect no update, among them the 204 reply, whose empty body must not
  // be reported as bad JSON.
  const ManifestCase cases[] = {
      {"a reply nested past the reader's bound", 200, too_deep.c_str(), "the updater response is not valid JSON"},
      {"the running version", 200, R"({"version":"0.1.1","url":"{base}/any.deb","signature":"{sig}"})"},
      {"a newer patch", 200, R"({"version":"0.1.2","url":"{base}/any.deb","signature":"{sig}"})", nullptr, "/any.deb",
       "0.1.2"},
      {"a newer minor", 200, R"({"version":"0.2.0","url":"{base}/any.deb","signature":"{sig}"})", nullptr, "/any.deb",
       "0.2.0"},
      {"a pre-release of the running version", 200,
       R"({"version":"0.1.1-beta","url":"{base}/any.deb","signature":"{sig}"})"},
      {"an older version", 200, R"({"version":"0.1.0","url":"{base}/any.deb","signature":"{sig}"})"},
      {"the version under its older key", 200, R"({"name":"v0.1.2","url":"{base}/any.deb","signature":"{sig}"})",
       nullptr, "/any.deb", "0.1.2"},
      {"only the generic platform key", 200,
       R"({"version":"0.1.2","platforms":{"linux-x86_64":{"url":"{base}/generic.deb","signature":"{sig}"}}})", nullptr,
       "/generic.deb", "0.1.2"},
      {"both platform keys", 200,
       R"({"version":"0.1.2","platforms":{"linux-x86_64":{"url":"{base}/generic.deb","signature":"{sig}"},)"
       R"("linux-x86_64-deb":{"url":"{base}/deb.deb","signature":"{sig}"}},"url":"{base}/any.deb"})",
       nullptr, "/deb.deb", "0.1.2"},
      {"no platform of this program", 200,
       R"({"version":"0.1.2","platforms":{"windows-x86_64-nsis":{"url":"{base}/any.deb","signature":"{sig}"}}})",
       "None of the fallback platforms [\"linux-x86_64-deb\", \"linux-x86_64\"] were found in the response "
       "`platforms` object"},
      {"no url", 200, R"({"version":"0.1.2","signature":"{sig}"})",
       "the `url` field was not set on the updater response"},
      {"no signature", 200, R"({"version":"0.1.2","url":"{base}/any.deb"})",
       "the `signature` field was not set on the updater response"},
      {"a platform entry without url", 200, R"({"version":"0.1.2","platforms":{"linux-x86_64":{"signature":"{sig}"}}})",
       "the `url` field was not set on the platform `linux-x86_64` of the updater response"},
      {"a platform entry without signature", 200,
       R"({"version":"0.1.2","platforms":{"linux-x86_64-deb":{"url":"{base}/deb.deb"}}})",
       "the `signature` field was not set on the platform `linux-x86_64-deb` of the updater response"},
      {"a pub_date that is a word", 200,
       R"({"version":"0.1.2","pub_date":"yesterday","url":"{base}/any.deb","signature":"{sig}"})",
       "invalid value for `pub_date`: the 'year' component could not be parsed"},
      {"a pub_date on a day that does not exist", 200,
       R"({"version":"0.1.2","pub_date":"2025-02-30T12:00:00Z","url":"{base}/any.deb","signature":"{sig}"})",
       "invalid value for `pub_date`: the 'day' component is out of range"},
      {"a version that is not semantic", 200, R"({"version":"0.2","url":"{base}/any.deb","signature":"{sig}"})",
       "invalid value for `version`: unexpected end of input while parsing version number"},
      {"no version", 200, R"({"url":"{base}/any.deb","signature":"{sig}"})",
       "the `version` field was not set on the updater response"},
      {"a reply that is not JSON", 200, "<html>maintenance</html>", "the updater response is not valid JSON"},
      {"no content", 204, ""},
      {"not found", 404, "{}", "the update server answered 404 Not Found"},
      {"a server error", 500, "oops", "the update server answered 500 Internal Server Error"},
  };
  // The rows share one server, updater and installer, so the requests and packages of earlier rows
  // are still recorded when a later one runs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve_manifest(c.body, c.status);
    auto result = check();
    if (c.error) {
      // A failed ASSERT leaves the whole test, so the rows after it do not run; a failed EXPECT
      // only marks the row and goes on.
      ASSERT_FALSE(result.ok()) << result.value().dump();
      EXPECT_EQ(result.error_text(), c.error);
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error_text();
    // No update is a successful answer holding JSON null, not an error and not an empty object.
    if (!c.download) {
      EXPECT_TRUE(result->is_null()) << result->dump();
      continue;
    }
    ASSERT_TRUE(result->is_object()) << result->dump();
    EXPECT_EQ((*result)["version"], c.version);
    // Packages pile up over the rows, so the count taken here is what proves that this row added
    // exactly one.
    auto before = installer->installed().size();
    auto installed = install((*result)["rid"].get<std::int64_t>());
    ASSERT_TRUE(installed.ok()) << installed.error_text();
    // The bytes are the same for every path, so only the last requested path shows which url of
    // the manifest was taken.
    EXPECT_EQ(server.paths().back(), c.download);
    ASSERT_EQ(installer->installed().size(), before + 1);
    EXPECT_EQ(installer->installed().back(), package);
  }
}

// The pub_date is served with a small t and the fraction .250. The date field comes back in
// canonical form with T and .25, whereas rawJson keeps the text as it was served.
TEST_F(UpdaterTest, a_found_update_carries_the_fields_the_front_end_reads) {
  serve_manifest(R"({"version":"0.1.2","notes":")" + std::string(kPackageNotes) +
                 R"(","pub_date":"2025-01-31t19:00:00.250+07:00","url":"{base}/any.deb","signature":"{sig}"})");
  auto result = check();
  ASSERT_TRUE(result.ok()) << result.error_text();
  EXPECT_TRUE((*result)["rid"].is_number_integer());
  EXPECT_EQ((*result)["available"], true);
  EXPECT_EQ((*result)["currentVersion"], "0.1.1");
  EXPECT_EQ((*result)["version"], "0.1.2");
  EXPECT_EQ((*result)["date"], "2025-01-31T19:00:00.25+07:00");
  EXPECT_EQ((*result)["body"], kPackageNotes);
  EXPECT_EQ((*result)["rawJson"]["pub_date"], "2025-01-31t19:00:00.250+07:00");
  EXPECT_EQ((*result)["rawJson"]["url"], server.url("/any.deb"));

  auto seen = server.requests();
  // One request in all: check reads the manifest but does not start the download.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].accept, "application/json");
  // The version in the user agent is the configured current_version, not the one on offer.
  EXPECT_EQ(seen[0].user_agent, "sorvek-updater/0.1.1");

  // Without notes and pub_date the two fields are present as null. The second find also gets a
  // handle of its own, so the rid of the first cannot be mistaken for it.
  serve_manifest(R"({"version":"0.1.3","url":"{base}/any.deb","signature":"{sig}"})");
  auto bare = check();
  ASSERT_TRUE(bare.ok()) << bare.error_text();
  EXPECT_TRUE((*bare)["date"].is_null());
  EXPECT_TRUE((*bare)["body"].is_null());
  EXPECT_NE((*bare)["rid"], (*result)["rid"]);
}

// Follows one good update to its end and looks at the order of steps, the place of the package and
// the headers of the download.
TEST_F(UpdaterTest, installing_hands_over_the_verified_package_then_restarts) {
  serve_manifest(R"({"version":"0.1.2","url":"{base}/any.deb","signature":"{sig}"})");
  auto found = check();
  ASSERT_TRUE(found.ok()) << found.error_text();
  auto installed = install((*found)["rid"].get<std::int64_t>());
  ASSERT_TRUE(installed.ok()) << installed.error_text();
  EXPECT_TRUE(installed->is_null());

  // before_exit comes after the installer has succeeded and before the restart. The recording
  // restart returns, so the test can go on and inspect the result.
  EXPECT_EQ(installer->steps(), (std::vector<std::string>{"install", "before_exit", "restart"}));
  ASSERT_EQ(installer->package_paths().size(), 1u);
  auto path = installer->package_paths()[0];
  EXPECT_EQ(path.extension(), ".deb");
  // Two levels up is the temporary root, so each package lies in a folder of its own below it, and
  // removing that folder leaves the root empty.
  EXPECT_EQ(path.parent_path().parent_path(), temp_root());
  EXPECT_TRUE(temp_root_empty()) << "the package folder is removed after installing";
  auto seen = server.requests();
  EXPECT_EQ(seen.back().path, "/any.deb");
  // The download asks for raw bytes, unlike the manifest request, which accepts application/json.
  EXPECT_EQ(seen.back().accept, "application/octet-stream");
  EXPECT_EQ(seen.back().user_agent, "sorvek-updater/0.1.1");
}

// One row of the signature table. Its function may also replace what the server offers at
// /any.deb, which is how a row presents a tampered or missing download.
struct SignatureCase {
  const char* name;
  // Makes the manifest's signature field; empty takes the good one made in SetUp.
  std::function<std::string(UpdaterTest&)> signature;
  // Compared with the start of the real text only, so the updater may add detail behind it.
  const char* error;             // nullptr: installed
  const char* pubkey = nullptr;  // the configured key, when not the release key
};

// Each row changes one thing about the signature, the key or the download. Whatever the cause, a
// refused package must leave no step at the installer and no file in the temporary root.
TEST_F(UpdaterTest, only_a_signature_of_the_release_key_over_the_whole_download_installs) {
  // Signs any bytes with the release key, which lets a row sign one text and serve another. The
  // rows capture this lambda by reference, so it has to be declared before the table.
  auto sign = [](UpdaterTest& t, const std::string& data, bool legacy) {
    return SigningTools::encode(t.tools.sign_file(t.keys, data, legacy));
  };
  const SignatureCase cases[] = {
      {"prehashed signature of the release key", [](UpdaterTest&) { return std::string(); }, nullptr},
      {"legacy signature of the release key", [&](UpdaterTest& t) { return sign(t, t.package, true); }, nullptr},
      {"signature of another key",
       [](UpdaterTest& t) {
         // The signature is a valid one over the right bytes; only the key pair differs from the
         // configured one.
         auto other = t.tools.make_keys("other");
         return SigningTools::encode(t.tools.sign_file(other, t.package));
       },
       "the update was signed with another key"},
      {"tampered download, prehashed signature",
       [&](UpdaterTest& t) {
         // The served package is one byte longer than the signed one.
         t.server.serve("/any.deb", 200, t.package + "x");
         return sign(t, t.package, false);
       },
       "the update signature does not match the download"},
      {"tampered download, legacy signature",
       [&](UpdaterTest& t) {
         auto changed = t.package;
         // Flips the lowest bit of the last byte, so the length stays the same and only the
         // content can give the change away.
         changed.back() ^= 1;
         t.server.serve("/any.deb", 200, changed);
         return sign(t, t.package, true);
       },
       "the update signature does not match the download"},
      {"changed trusted comment",
       [](UpdaterTest& t) {
         auto file = t.tools.sign_file(t.keys, t.package);
         // Swaps six letters for six others in the trusted comment. The signature over the package
         // still matches, so the refusal has to come from minisign's second signature, which also
         // covers the comment. Should the comment text be missing, find gives npos and replace
         // throws.
         file.replace(file.find("sorvek test release"), 6, "forged");
         return SigningTools::encode(file);
       },
       "the trusted comment of the update signature does not verify"},
      {"the signature file in clear instead of base64",
       [](UpdaterTest& t) { return t.tools.sign_file(t.keys, t.package); }, "the update signature is not valid base64"},
      {"base64 of something else", [](UpdaterTest&) { return update::base64_encode("hello"); },
       "the update signature is not a minisign signature file"},
      {"a configured key that is not base64", [](UpdaterTest&) { return std::string(); },
       "the updater public key is not valid base64", "not base64!"},
      {"a configured key that is not a key file", [](UpdaterTest&) { return std::string(); },
       "the updater public key is not a minisign public-key file", "aGVsbG8="},
      {"a signed file that is not a Debian package",
       [&](UpdaterTest& t) {
         // The same bytes are served and signed, so the signature holds and only the check of the
         // package format can refuse them.
         t.server.serve("/any.deb", 200, "MZ a windows program");
         return sign(t, "MZ a windows program", false);
       },
       "invalid updater binary format: the download is not a Debian package"},
      {"a download that is not found",
       [](UpdaterTest& t) {
         // The empty string stands for the good signature, which leaves the 404 as the only reason
         // to fail.
         t.server.serve("/any.deb", 404, "gone");
         return std::string();
       },
       "Download request failed with status: 404 Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the good package back before the row's function runs. The other way round, the tampered
    // download a row has just set up would be overwritten.
    server.serve("/any.deb", 200, package);
    auto sig = c.signature(*this);
    auto cfg = config();
    if (c.pubkey) cfg.pubkey = c.pubkey;
    // A new updater for each row, because the public key is part of its configuration.
    updater_ = std::make_unique<Updater>(cfg);
    // Built as a JSON object instead of through serve_manifest: the row with the signature file in
    // clear has line breaks that must be escaped to keep the manifest valid.
    server.serve(
        "/latest.json", 200,
        json{{"version", "0.1.2"}, {"url", server.url("/any.deb")}, {"signature", sig.empty() ? signature : sig}}
            .dump(),
        "application/json");
    auto before = installer->steps().size();
    auto found = check();
    // The check succeeds in every row, even with a broken key or signature. Verification belongs
    // to the installation, so that is where the errors are expected.
    ASSERT_TRUE(found.ok()) << found.error_text();
    auto result = install((*found)["rid"].get<std::int64_t>());
    auto steps = installer->steps();
    // Cuts off the steps of earlier rows. After the two good rows the list holds six, so before is
    // 6 and a refused third row must give an empty slice.
    std::vector<std::string> new_steps(steps.begin() + static_cast<std::ptrdiff_t>(before), steps.end());
    if (!c.error) {
      ASSERT_TRUE(result.ok()) << result.error_text();
      EXPECT_EQ(new_steps, (std::vector<std::string>{"install", "before_exit", "restart"}));
      EXPECT_EQ(installer->installed().back(), package);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error_text().substr(0, std::string(c.error).size()), c.error) << result.error_text();
      EXPECT_TRUE(new_steps.empty()) << "nothing is installed";
    }
    // Holds for installed and refused packages alike, so the error paths have to clean up too.
    EXPECT_TRUE(temp_root_empty());
  }
}

TEST_F(UpdaterTest, a_failed_installation_is_reported_and_the_program_keeps_running) {
  // The updater built later gets this same installer object through config(), so the failure can
  // be set now and cleared between two attempts.
  installer->failure = "the installation of the update was not authorised";
  serve_manifest(R"({"version":"0.1.2","url":"{base}/any.deb","signature":"{sig}"})");
  auto found = check();
  ASSERT_TRUE(found.ok()) << found.error_text();
  auto rid = (*found)["rid"].get<std::int64_t>();
  auto result = install(rid);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(), "the installation of the update was not authorised");
  // Neither before_exit nor restart may follow a failed install, or the program would shut down
  // without having been updated.
  EXPECT_EQ(installer->steps(), std::vector<std::string>{"install"});
  EXPECT_TRUE(temp_root_empty());

  // The pending update stays, so the user can try again.
  installer->failure.reset();
  ASSERT_TRUE(install(rid).ok());
  EXPECT_EQ(installer->steps().back(), "restart");
}

// Both expected texts name the protocol and not a failed request, so nothing has to listen at the
// http address.
TEST_F(UpdaterTest, plain_http_is_refused_for_the_endpoint_and_the_download) {
  auto cfg = config();
  cfg.endpoints = {"http://127.0.0.1:9/latest.json"};
  updater_ = std::make_unique<Updater>(cfg);
  auto refused = check();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "The configured updater endpoint must use the `https` protocol.");

  updater_ = std::make_unique<Updater>(config());
  serve_manifest(R"({"version":"0.1.2","url":"http://127.0.0.1:9/any.deb","signature":"{sig}"})");
  auto found = check();
  // The check still offers an update whose url is plain http; the refusal comes only when the
  // download is asked for.
  ASSERT_TRUE(found.ok()) << found.error_text();
  auto download = install((*found)["rid"].get<std::int64_t>());
  ASSERT_FALSE(download.ok());
  EXPECT_EQ(download.error_text(), "the update download must use the `https` protocol");
  EXPECT_TRUE(installer->steps().empty());
}

TEST_F(UpdaterTest, a_redirect_to_plain_http_is_not_followed) {
  FakeServer plain;
  plain.on("GET", "/latest.json", FakeReply{200, R"({"version":"0.1.2","url":"x","signature":"y"})"});
  server.redirect("/latest.json", plain.url() + "/latest.json");
  auto result = check();
  ASSERT_FALSE(result.ok());
  // The failed check alone would not be proof, as a followed redirect could also end in an error
  // over this manifest. That the plain server saw no request is.
  EXPECT_EQ(plain.count("/latest.json"), 0u);
}

TEST_F(UpdaterTest, a_server_certificate_the_system_does_not_trust_fails_the_check) {
  auto cfg = config();
  // Without the extra file only the system's own certificates count, and the server's self-signed
  // one is not among them.
  cfg.ca_file.reset();
  updater_ = std::make_unique<Updater>(cfg);
  serve_manifest(R"({"version":"0.1.2","url":"{base}/any.deb","signature":"{sig}"})");
  auto result = check();
  ASSERT_FALSE(result.ok());
  // The client's transport text; the TLS detail itself goes to standard error.
  EXPECT_TRUE(result.error_text().starts_with("error sending request for url (https://127.0.0.1:"))
      << result.error_text();
}

// No check has run, so no handle has been given out. The refusal also comes before any request is
// sent.
TEST_F(UpdaterTest, an_unknown_update_handle_is_refused) {
  auto result = install(42);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(), "no pending update with the handle 42");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace sorvek::testing

namespace sorvek::testing {
namespace {

// Goes through the command entry point, so argument checking is tested together with the updater
// behind it.
TEST_F(UpdaterTest, the_shell_commands_reach_the_updater_with_their_arguments) {
  // All commands of this test share one updater, which keeps the update found by check available
  // to the later download_and_install.
  auto shared = std::make_shared<Updater>(config());
  auto call = [&](const std::string& name, json args) {
    return await_task(runtime, update::run_updater_command(shared, name, std::move(args)));
  };
  serve_manifest(R"({"version":"0.1.2","url":"{base}/any.deb","signature":"{sig}"})");
  auto found = call("check", json::object());
  ASSERT_TRUE(found.ok()) << found.error_text();
  auto rid = (*found)["rid"];

  auto missing = call("download_and_install", json::object());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error_text(),
            "invalid args `rid` for command `download_and_install`: command download_and_install missing required "
            "key rid");
  // A text that looks like a number is not converted: the rid has to be a JSON integer.
  auto wrong = call("download_and_install", json{{"rid", "1"}});
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error_text(),
            "invalid args `rid` for command `download_and_install`: expected an integer, found \"1\"");
  EXPECT_TRUE(installer->steps().empty());

  // The two refused calls have not used up the pending update, so its handle still installs.
  auto installed = call("download_and_install", json{{"rid", rid}});
  ASSERT_TRUE(installed.ok()) << installed.error_text();
  EXPECT_EQ(installer->steps().back(), "restart");
}

}  // namespace
}  // namespace sorvek::testing
