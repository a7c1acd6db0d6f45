// A stand-in server started in-process on a free loopback port, with its own clock and an
// in-memory database, and a small JSON client for it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server.hpp"

namespace sorvek::devserver::testing {

using nlohmann::json;

inline constexpr const char* kPassword = "sorvek123";
inline constexpr const char* kAdminKey = "kunci-uji";

struct Reply {
  int status = 0;
  json body;
};

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(kAdminKey); }

  // The mosque's zone is UTC unless a test names another, whatever the machine's zone.
  void restart(const std::string& admin_key, const std::string& time_zone = "UTC") {
    if (server) server->stop();
    DevServerOptions options;
    options.fast_hash = true;
    options.admin_key = admin_key;
    options.time_zone = time_zone;
    options.clock = [this] { return now.load(); };
    server = std::make_unique<DevServer>(std::move(options));
    port = server->start("127.0.0.1", 0);
  }

  // Sends `body` as it stands ("" sends none with GET).
  Reply send_text(const std::string& method, const std::string& path, const std::string& body,
                  const std::string& token = "") {
    httplib::Client cli("127.0.0.1", port);
    cli.set_url_encode(encode_url);
    const httplib::Headers bearer = headers(token);
    std::string full = "/api" + path;
    return reply_of(method == "GET"    ? cli.Get(full.c_str(), bearer)
                    : method == "POST" ? cli.Post(full.c_str(), bearer, body, "application/json")
                    : method == "PUT"  ? cli.Put(full.c_str(), bearer, body, "application/json")
                                       : cli.Delete(full.c_str(), bearer, body, "application/json"));
  }

  // Sends `body` as JSON text; null sends none.
  Reply send(const std::string& method, const std::string& path, const json& body, const std::string& token = "") {
    return send_text(method, path, body.is_null() ? "" : body.dump(), token);
  }

  Reply get(const std::string& path, const std::string& token = "") { return send_text("GET", path, "", token); }

  Reply upload(const std::string& path, const std::string& content, const std::string& token,
               const std::string& filename = "data.csv") {
    httplib::Client cli("127.0.0.1", port);
    httplib::MultipartFormDataItems items{{"file", content, filename, "application/octet-stream"}};
    return reply_of(cli.Post(("/api" + path).c_str(), headers(token), items));
  }

  Reply login(const std::string& email, const std::string& password = kPassword) {
    return send("POST", "/auth/login", json{{"email", email}, {"password", password}});
  }

  std::string token_for(const std::string& email, const std::string& password = kPassword) {
    Reply r = login(email, password);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"]["token"].get<std::string>();
  }

  // The bearer header of `token` (none for "").
  static httplib::Headers headers(const std::string& token) {
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
  }

  static Reply reply_of(const httplib::Result& r) {
    if (!r) return Reply{-1, nullptr};
    return Reply{r->status, json::parse(r->body, nullptr, false)};
  }

  std::atomic<std::int64_t> now{1'720'000'000};  // Wednesday 3 July 2024, 09:46 UTC
  bool encode_url = true;  // off: the path goes as it stands, queries form-encoded as the program sends them
  std::unique_ptr<DevServer> server;
  int port = 0;
};

}  // namespace sorvek::devserver::testing
