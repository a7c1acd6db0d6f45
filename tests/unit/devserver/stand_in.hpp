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

  Reply send(const std::string& method, const std::string& path, const json& body, const std::string& token = "") {
    httplib::Client cli("127.0.0.1", port);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    std::string full = "/api" + path;
    std::string text = body.is_null() ? "" : body.dump();
    httplib::Result r = method == "GET"    ? cli.Get(full.c_str(), headers)
                        : method == "POST" ? cli.Post(full.c_str(), headers, text, "application/json")
                        : method == "PUT"  ? cli.Put(full.c_str(), headers, text, "application/json")
                                           : cli.Delete(full.c_str(), headers, text, "application/json");
    if (!r) return Reply{-1, nullptr};
    return Reply{r->status, json::parse(r->body, nullptr, false)};
  }

  Reply get(const std::string& path, const std::string& token) { return send("GET", path, nullptr, token); }

  std::string token_for(const std::string& email, const std::string& password = kPassword) {
    Reply r = send("POST", "/auth/login", json{{"email", email}, {"password", password}});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"]["token"].get<std::string>();
  }

  std::atomic<std::int64_t> now{1'720'000'000};  // Wednesday 3 July 2024, 09:46 UTC
  std::unique_ptr<DevServer> server;
  int port = 0;
};

}  // namespace sorvek::devserver::testing
