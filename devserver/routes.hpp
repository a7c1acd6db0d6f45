// What the route files share: the server's state and clock, and the session check.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "http.hpp"
#include "store.hpp"

namespace sorvek::devserver {

// Unix seconds. Tests hand in their own clock so that expiry needs no waiting.
using Clock = std::function<std::int64_t()>;

struct Context {
  Store& store;
  Clock clock;
  std::int64_t session_idle_seconds;
  bool fast_hash;
  std::string dummy_password_hash;  // verified against for unknown e-mails, to cost the same
  std::string admin_key;            // authorises adding staff; empty refuses every attempt
  // A session silent this long is no device to ask for an approval.
  std::int64_t device_timeout_seconds = 60;
};

struct StaffUser {
  std::string id, name, email, role;
  json to_json() const { return json{{"id", id}, {"name", name}, {"email", email}, {"role", role}}; }
};

struct Session {
  StaffUser user;
  std::string digest;
};

// The session of the request's bearer token, or a 401.
Session require_session(Context& ctx, const httplib::Request& req);
// A 403 unless the session's role is one of `roles`.
void require_role(const Session& session, std::initializer_list<std::string_view> roles);

// A route's handler with the context at hand, guarded (http.hpp).
template <class Fn>
Handler route(Context& ctx, Fn fn) {
  Context* c = &ctx;
  return guarded([c, fn](const httplib::Request& req, httplib::Response& res) { fn(*c, req, res); });
}

void register_auth_routes(httplib::Server& server, Context& ctx);
void register_zakat_routes(httplib::Server& server, Context& ctx);
void register_staff_routes(httplib::Server& server, Context& ctx);
void register_dashboard_routes(httplib::Server& server, Context& ctx);
void register_finance_routes(httplib::Server& server, Context& ctx);

// How long a sign-in may wait for approval on the signed-in device.
constexpr std::int64_t kChallengeSeconds = 45;
// How long an approved sign-in may still be collected by the waiting device.
constexpr std::int64_t kFinalizeSeconds = 60;

}  // namespace sorvek::devserver
