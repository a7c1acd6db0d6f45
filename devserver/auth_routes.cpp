// Sign-in, device approval, heartbeat, profile and logout.
//
// A sign-in to an account that is live on another device (one whose pulse the server still
// hears) does not get a session: it gets a challenge, which the signed-in device sees through
// /auth/challenge/check and approves or rejects. Approving hands the account over: the approving
// device's session ends at once, and the waiting device collects its own session with /finalize.
#include <cctype>

#include "routes.hpp"

namespace sorvek::devserver {

namespace {

constexpr const char* kWrongCredentials = "Email atau kata sandi salah.";

StaffUser read_user(Stmt& row, int first) {
  return StaffUser{row.text(first), row.text(first + 1), row.text(first + 2), row.text(first + 3)};
}

std::string bearer_token(const httplib::Request& req) {
  std::string header = req.get_header_value("Authorization");
  constexpr std::string_view scheme = "bearer ";
  if (header.size() <= scheme.size()) return {};
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i]) return {};
  }
  auto start = header.find_first_not_of(' ', scheme.size());
  return start == std::string::npos ? std::string() : header.substr(start);
}

std::string new_session(Db& db, const std::string& user_id, std::int64_t now) {
  std::string token = random_hex(32);
  db.prepare(
        "INSERT INTO sessions (token_digest, user_id, created_at, last_seen) "
        "VALUES (?1, ?2, ?3, ?3)")
      .bind_all(token_digest(token), user_id, now)
      .run();
  return token;
}

struct Challenge {
  std::string user_id;
  std::int64_t expires_at;
  std::string status;
  std::optional<std::int64_t> decided_at;
  bool finalized;
};

std::optional<Challenge> find_challenge(Db& db, const std::string& token) {
  auto q = db.prepare("SELECT user_id, expires_at, status, decided_at, finalized FROM challenges WHERE token = ?1");
  q.bind_all(token);
  if (!q.step()) return std::nullopt;
  std::optional<std::int64_t> decided;
  if (!q.is_null(3)) decided = q.int64(3);
  return Challenge{q.text(0), q.int64(1), q.text(2), decided, q.int64(4) != 0};
}

// The status a device sees: a challenge nobody answered in time has expired.
std::string visible_status(const Challenge& c, std::int64_t now) {
  if (c.status == "waiting" && now >= c.expires_at) return "expired";
  return c.status;
}

void login(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  json body = object_body(req);
  FieldErrors errors;
  std::string email = required_text(body, "email", errors, "Alamat email wajib diisi");
  std::string password;
  if (auto it = body.find("password");
      it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) {
    errors.add("password", "Kata sandi wajib diisi");
  } else if (!it->is_string()) {
    errors.add("password", errors.label("password") + " harus berupa teks.");
  } else {
    password = it->get<std::string>();
  }
  errors.raise_if_any();
  for (char& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  auto found = ctx.store.run([&](Db& db) -> std::optional<std::pair<StaffUser, std::string>> {
    auto q = db.prepare("SELECT id, name, email, role, password_hash FROM staff WHERE email = ?1");
    q.bind_all(email);
    if (!q.step()) return std::nullopt;
    return std::pair{read_user(q, 0), q.text(4)};
  });
  // The hash is checked outside the store's lock: it is slow on purpose, and other requests
  // should not wait for it. Unknown e-mails are checked against a dummy hash so that the answer
  // takes as long and tells nothing about which accounts exist.
  bool ok = verify_password(found ? found->second : ctx.dummy_password_hash, password) && found;
  if (!ok) throw ApiError{401, kWrongCredentials, json{{"email", {kWrongCredentials}}}};

  const StaffUser& user = found->first;
  std::int64_t now = ctx.clock();
  json reply = ctx.store.run([&](Db& db) {
    return db.transaction([&] {
      db.prepare("DELETE FROM sessions WHERE last_seen < ?1").bind_all(now - ctx.session_idle_seconds).run();
      // Only a device whose pulse is alive can approve. One silent for longer was closed, or
      // signed out, while the server could not hear it: asking it would leave this sign-in
      // waiting for nobody until its session went idle.
      auto live = db.prepare("SELECT COUNT(*) FROM sessions WHERE user_id = ?1 AND last_seen >= ?2");
      live.bind_all(user.id, now - ctx.device_timeout_seconds);
      live.step();
      if (live.int64(0) > 0) {
        std::string token = random_hex(32);
        db.prepare(
              "INSERT INTO challenges (token, user_id, created_at, expires_at) "
              "VALUES (?1, ?2, ?3, ?4)")
            .bind_all(token, user.id, now, now + kChallengeSeconds)
            .run();
        return json{{"status", "challenge"},
                    {"message", "Akun ini sedang aktif di perangkat lain. Menunggu persetujuan."},
                    {"data", {{"challenge_token", token}, {"expires_at", now + kChallengeSeconds}}}};
      }
      // The account moves to this device, as an approval would move it: a silent device that
      // comes back finds its session over.
      db.prepare("DELETE FROM sessions WHERE user_id = ?1").bind_all(user.id).run();
      return json{{"status", "success"},
                  {"message", "Login berhasil."},
                  {"data", {{"token", new_session(db, user.id, now)}, {"user", user.to_json()}}}};
    });
  });
  send_json(res, 200, reply);
}

void decide(Context& ctx, const httplib::Request& req, httplib::Response& res, bool approve) {
  Session session = require_session(ctx, req);
  std::string token = req.matches[1];
  std::int64_t now = ctx.clock();
  ctx.store.run([&](Db& db) {
    auto challenge = find_challenge(db, token);
    // Another account's challenge is answered as unknown: it is none of this device's business.
    if (!challenge || challenge->user_id != session.user.id) {
      throw ApiError{404, "Permintaan login tidak ditemukan."};
    }
    std::string status = visible_status(*challenge, now);
    if (status == "expired") throw ApiError{410, "Permintaan login sudah kedaluwarsa."};
    if (status != "waiting") throw ApiError{409, "Permintaan login sudah diproses."};
    db.transaction([&] {
      db.prepare("UPDATE challenges SET status = ?1, decided_at = ?2 WHERE token = ?3")
          .bind_all(approve ? "approved" : "rejected", now, token)
          .run();
      if (approve) {
        db.prepare("DELETE FROM sessions WHERE token_digest = ?1").bind_all(session.digest).run();
      }
    });
  });
  send_json(res, 200,
            json{{"status", approve ? "approved" : "rejected"},
                 {"message",
                  approve ? "Login di perangkat baru diizinkan. Sesi ini diakhiri." : "Permintaan login ditolak."}});
}

void finalize(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string token = req.matches[1];
  std::int64_t now = ctx.clock();
  json reply = ctx.store.run([&](Db& db) {
    auto challenge = find_challenge(db, token);
    if (!challenge) throw ApiError{404, "Permintaan login tidak ditemukan."};
    std::string status = visible_status(*challenge, now);
    if (status == "waiting") throw ApiError{409, "Permintaan login belum disetujui."};
    if (status == "expired") throw ApiError{410, "Permintaan login sudah kedaluwarsa."};
    if (status == "rejected") throw ApiError{403, "Permintaan login ditolak."};
    // One session per approval, collected soon: an old approved token is no key to the account.
    if (challenge->finalized) throw ApiError{409, "Permintaan login sudah digunakan."};
    if (now > challenge->decided_at.value_or(0) + kFinalizeSeconds) {
      throw ApiError{410, "Permintaan login sudah kedaluwarsa."};
    }
    return db.transaction([&] {
      auto q = db.prepare("SELECT id, name, email, role FROM staff WHERE id = ?1");
      q.bind_all(challenge->user_id);
      if (!q.step()) throw ApiError{404, "Akun tidak ditemukan."};
      StaffUser user = read_user(q, 0);
      db.prepare("UPDATE challenges SET finalized = 1 WHERE token = ?1").bind_all(token).run();
      return json{{"status", "success"},
                  {"message", "Login berhasil."},
                  {"data", {{"token", new_session(db, user.id, now)}, {"user", user.to_json()}}}};
    });
  });
  send_json(res, 200, reply);
}

}  // namespace

Session require_session(Context& ctx, const httplib::Request& req) {
  std::string token = bearer_token(req);
  if (token.empty()) throw ApiError{401, "Sesi tidak valid atau telah berakhir."};
  std::string digest = token_digest(token);
  std::int64_t now = ctx.clock();
  auto session = ctx.store.run([&](Db& db) -> std::optional<Session> {
    auto q = db.prepare(
        "SELECT s.last_seen, u.id, u.name, u.email, u.role FROM sessions s "
        "JOIN staff u ON u.id = s.user_id WHERE s.token_digest = ?1");
    q.bind_all(digest);
    if (!q.step()) return std::nullopt;
    // A device that stopped sending heartbeats (crashed, killed) must not keep the account
    // locked behind approvals for ever.
    if (now - q.int64(0) > ctx.session_idle_seconds) {
      db.prepare("DELETE FROM sessions WHERE token_digest = ?1").bind_all(digest).run();
      return std::nullopt;
    }
    Session s{read_user(q, 1), digest};
    db.prepare("UPDATE sessions SET last_seen = ?1 WHERE token_digest = ?2").bind_all(now, digest).run();
    return s;
  });
  if (!session) throw ApiError{401, "Sesi tidak valid atau telah berakhir."};
  return *session;
}

void require_role(const Session& session, std::initializer_list<std::string_view> roles) {
  for (auto role : roles) {
    if (session.user.role == role) return;
  }
  throw ApiError{403, "Anda tidak memiliki akses ke fitur ini."};
}

void register_auth_routes(httplib::Server& server, Context& ctx) {
  Context* c = &ctx;
  auto base = guarded([](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, json{{"name", "sorvek-devserver"}, {"status", "ok"}});
  });
  server.Get("/api", base);
  server.Get("/api/", base);

  server.Post("/api/auth/login",
              guarded([c](const httplib::Request& req, httplib::Response& res) { login(*c, req, res); }));

  server.Post("/api/auth/logout", guarded([c](const httplib::Request& req, httplib::Response& res) {
                Session session = require_session(*c, req);
                c->store.run([&](Db& db) {
                  db.prepare("DELETE FROM sessions WHERE token_digest = ?1").bind_all(session.digest).run();
                });
                send_json(res, 200, json{{"message", "Logout berhasil."}});
              }));

  server.Get("/api/session-heartbeat", guarded([c](const httplib::Request& req, httplib::Response& res) {
               require_session(*c, req);
               send_json(res, 200, json{{"status", "ok"}});
             }));

  server.Get("/api/profile", guarded([c](const httplib::Request& req, httplib::Response& res) {
               send_json(res, 200, json{{"data", require_session(*c, req).user.to_json()}});
             }));

  server.Get("/api/auth/challenge/check", guarded([c](const httplib::Request& req, httplib::Response& res) {
               Session session = require_session(*c, req);
               std::int64_t now = c->clock();
               json challenge = c->store.run([&](Db& db) -> json {
                 auto q = db.prepare(
                     "SELECT token, created_at, expires_at FROM challenges "
                     "WHERE user_id = ?1 AND status = 'waiting' AND expires_at > ?2 "
                     "ORDER BY created_at DESC, rowid DESC LIMIT 1");
                 q.bind_all(session.user.id, now);
                 if (!q.step()) return nullptr;
                 return json{{"token", q.text(0)}, {"created_at", q.int64(1)}, {"expires_at", q.int64(2)}};
               });
               send_json(res, 200, json{{"data", {{"challenge", challenge}}}});
             }));

  server.Get(R"(/api/auth/challenge/([^/]+)/status)", guarded([c](const httplib::Request& req, httplib::Response& res) {
               std::string token = req.matches[1];
               std::int64_t now = c->clock();
               auto status = c->store.run([&](Db& db) -> std::optional<std::string> {
                 auto challenge = find_challenge(db, token);
                 if (!challenge) return std::nullopt;
                 return visible_status(*challenge, now);
               });
               // The waiting device polls until it reads a status other than "waiting"; an
               // unknown token says "expired" so that its poll ends.
               if (!status) {
                 throw ApiError{404, "Permintaan login tidak ditemukan.", json::object(), json{{"status", "expired"}}};
               }
               send_json(res, 200, json{{"status", *status}});
             }));

  server.Post(R"(/api/auth/challenge/([^/]+)/approve)",
              guarded([c](const httplib::Request& req, httplib::Response& res) { decide(*c, req, res, true); }));
  server.Post(R"(/api/auth/challenge/([^/]+)/reject)",
              guarded([c](const httplib::Request& req, httplib::Response& res) { decide(*c, req, res, false); }));
  server.Post(R"(/api/auth/challenge/([^/]+)/finalize)",
              guarded([c](const httplib::Request& req, httplib::Response& res) { finalize(*c, req, res); }));
}

}  // namespace sorvek::devserver
