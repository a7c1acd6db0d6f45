// Staff accounts and the own account: the super administrator lists, adds and
// removes staff; every user changes the own name, e-mail address and password,
// and may delete the own account.
//
// Adding staff needs the server's admin key (a setting of this server, never of
// the desktop program). Removing an account removes its sessions with it (the
// sessions table cascades), so a window of that user is signed out at its next
// heartbeat.
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "routes.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

constexpr std::size_t kMinPasswordLength = 8;
// The roles create_staff accepts. super_admin is left out on purpose of the check, so a request
// naming it is answered with a field error.
constexpr std::array<std::string_view, 3> kStaffRoles = {"petugas_zakat", "bendahara", "sekretaris"};

// Lowering makes addresses that differ only in case equal in email_taken's exact comparison. The
// cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A plain shape test: one "@", something before it, a dotted domain after it,
// no blanks.
bool looks_like_email(const std::string& s) {
  auto at = s.find('@');
  if (at == std::string::npos || at == 0 || s.find('@', at + 1) != std::string::npos) return false;
  std::string domain = s.substr(at + 1);
  auto dot = domain.find('.');
  if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// Passwords are taken as typed: no trimming, an empty text counts as missing.
std::string password_field(const json& body, const char* key, FieldErrors& errors, const char* required_message) {
  // An empty result means the error has already been added, so callers can go on to gather the
  // other fields' errors before raising them together.
  auto it = body.find(key);
  if (it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) {
    errors.add(key, required_message);
    return {};
  }
  if (!it->is_string()) {
    errors.add(key, errors.label(key) + " harus berupa teks.");
    return {};
  }
  return it->get<std::string>();
}

// The new password and its confirmation, checked as one field "password".
std::string new_password(const json& body, FieldErrors& errors) {
  // Each failure returns at once, so one attempt adds a single message. The confirmation is
  // compared before the length: "abc" with "abd" reports the mismatch, "abc" with "abc" reports
  // the minimum of 8.
  std::string password = password_field(body, "password", errors, "Kata sandi wajib diisi.");
  if (password.empty()) return {};
  auto confirmation = body.find("password_confirmation");
  if (confirmation == body.end() || !confirmation->is_string() || confirmation->get<std::string>() != password) {
    errors.add("password", "Konfirmasi kata sandi tidak cocok.");
    return {};
  }
  if (password.size() < kMinPasswordLength) {
    errors.add("password", "Kata sandi minimal " + std::to_string(kMinPasswordLength) + " karakter.");
    return {};
  }
  return password;
}

// Answers the lowered address, or an empty text once a problem is recorded. The shape test is
// skipped for an empty text, so a missing address is not also called malformed.
std::string email_field(const json& body, FieldErrors& errors) {
  std::string email = lower(required_text(body, "email", errors, "Alamat email wajib diisi."));
  if (!email.empty() && !looks_like_email(email)) {
    errors.add("email", "Format alamat email tidak valid.");
    return {};
  }
  return email;
}

// except_id leaves one account out of the count, so a user who saves the profile with the address
// unchanged does not collide with the own row. COUNT(*) yields a row even when nothing matches, so
// the result of step needs no test.
bool email_taken(Db& db, const std::string& email, const std::string& except_id) {
  auto q = db.prepare("SELECT COUNT(*) FROM staff WHERE email = ?1 AND id <> ?2");
  q.bind_all(email, except_id);
  q.step();
  return q.int64(0) > 0;
}

// Compares digests so that neither the key's length nor its first differing
// byte shows in the time the answer takes.
bool admin_key_matches(const std::string& configured, const std::string& given) {
  // Without a configured key nothing may match; otherwise an empty key sent by the client would
  // produce the same digest as the unset one.
  if (configured.empty()) return false;
  unsigned char a[crypto_generichash_BYTES], b[crypto_generichash_BYTES];
  crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(configured.data()), configured.size(), nullptr,
                     0);
  crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(given.data()), given.size(), nullptr, 0);
  return sodium_memcmp(a, b, sizeof a) == 0;
}

// Copies the hash out of the store, so that the slow verification can run after the lock is
// released. The account may have been removed since the session check; that case answers 401 like
// an ended session.
std::string password_hash_of(Context& ctx, const std::string& user_id) {
  return ctx.store.run([&](Db& db) {
    auto q = db.prepare("SELECT password_hash FROM staff WHERE id = ?1");
    q.bind_all(user_id);
    if (!q.step()) throw ApiError{401, "Sesi tidak valid atau telah berakhir."};
    return q.text(0);
  });
}

// Names sort without regard to case, and the id settles ties so that the order stays the same
// between calls. The password hash is not selected, so it cannot reach the reply.
void list_staff(Context& ctx, const Request& req, Response& res) {
  require_role(require_session(ctx, req), {"super_admin"});
  json users = ctx.store.run([&](Db& db) {
    json list = json::array();
    auto q = db.prepare(
        "SELECT id, name, email, role FROM staff ORDER BY name "
        "COLLATE NOCASE, id");
    while (q.step()) {
      list.push_back(StaffUser{q.text(0), q.text(1), q.text(2), q.text(3)}.to_json());
    }
    return list;
  });
  send_json(res, 200, json{{"data", users}});
}

// Field errors are gathered first and raised together, so the form can show them all at once. Only
// then is the password hashed, and the store is entered last, for the address check and the
// insert.
void create_staff(Context& ctx, const Request& req, Response& res) {
  require_role(require_session(ctx, req), {"super_admin"});
  json body = object_body(req);
  FieldErrors errors;
  std::string name = required_text(body, "name", errors, "Nama wajib diisi.", 150);
  std::string email = email_field(body, errors);
  std::string password = new_password(body, errors);
  std::string role = required_text(body, "role", errors, "Peran wajib dipilih.", 32);
  // A missing role has its own message from required_text; the empty test prevents a second one.
  if (!role.empty() && std::find(kStaffRoles.begin(), kStaffRoles.end(), role) == kStaffRoles.end()) {
    errors.add("role", "Peran tidak valid.");
  }
  auto seckey = body.find("seckey");
  // A missing key, one that is not text and a wrong one all get the same message.
  if (seckey == body.end() || !seckey->is_string() || !admin_key_matches(ctx.admin_key, seckey->get<std::string>())) {
    errors.add("seckey", "Kunci admin tidak valid.");
  }
  // Must stay ahead of the hashing and the insert: after a failed check the variables hold empty
  // texts, not usable values.
  errors.raise_if_any();

  std::string hash = hash_password(password, ctx.fast_hash);
  StaffUser user{new_id(), name, email, role};
  ctx.store.run([&](Db& db) {
    // Checked in the same store.run as the insert, so no other request can take the address in
    // between. The UNIQUE constraint would also refuse a duplicate, but as a plain runtime_error
    // instead of this 422 with its field message.
    if (email_taken(db, email, "")) {
      throw ApiError{422, "Alamat email sudah terdaftar.", json{{"email", {"Alamat email sudah terdaftar."}}}};
    }
    db.prepare(
          "INSERT INTO staff (id, name, email, role, password_hash) "
          "VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind_all(user.id, user.name, user.email, user.role, hash)
        .run();
  });
  send_json(res, 201, json{{"message", "Pengguna berhasil didaftarkan."}, {"data", user.to_json()}});
}

// Super admins are out of reach here twice over: the caller's own id is refused before the
// database is read, and another account with that role is refused after the lookup.
void remove_staff(Context& ctx, const Request& req, Response& res) {
  Session session = require_session(ctx, req);
  require_role(session, {"super_admin"});
  std::string id = req.matches[1];
  if (id == session.user.id) throw ApiError{403, "Akun sendiri tidak dapat dicabut aksesnya."};
  ctx.store.run([&](Db& db) {
    auto q = db.prepare("SELECT role FROM staff WHERE id = ?1");
    q.bind_all(id);
    if (!q.step()) throw ApiError{404, "Pengguna tidak ditemukan."};
    if (q.text(0) == "super_admin") {
      throw ApiError{403, "Akun super admin tidak dapat dicabut aksesnya."};
    }
    // Rows in sessions and challenges go too, through ON DELETE CASCADE. SQLite honours that only
    // with foreign_keys switched on, which Db's constructor does for its connection.
    db.prepare("DELETE FROM staff WHERE id = ?1").bind_all(id).run();
  });
  send_json(res, 200, json{{"message", "Akses pengguna telah dicabut."}});
}

void update_profile(Context& ctx, const Request& req, Response& res) {
  Session session = require_session(ctx, req);
  json body = object_body(req);
  FieldErrors errors;
  std::string name = required_text(body, "name", errors, "Nama wajib diisi.", 150);
  std::string email = email_field(body, errors);
  errors.raise_if_any();
  // Id and role come from the session, not from the body, so a request cannot change another
  // account or raise its own role. The role serves the reply only; the UPDATE writes name and
  // address.
  StaffUser user{session.user.id, name, email, session.user.role};
  ctx.store.run([&](Db& db) {
    if (email_taken(db, email, user.id)) {
      throw ApiError{422, "Alamat email sudah terdaftar.", json{{"email", {"Alamat email sudah terdaftar."}}}};
    }
    db.prepare("UPDATE staff SET name = ?1, email = ?2 WHERE id = ?3").bind_all(user.name, user.email, user.id).run();
  });
  send_json(res, 200, json{{"message", "Profil berhasil diperbarui."}, {"data", {{"user", user.to_json()}}}});
}

void update_password(Context& ctx, const Request& req, Response& res) {
  Session session = require_session(ctx, req);
  json body = object_body(req);
  FieldErrors errors;
  // Both passwords are read before errors are raised, so a missing current password and a bad new
  // one are reported in one answer.
  std::string current = password_field(body, "current_password", errors, "Kata sandi saat ini wajib diisi.");
  std::string password = new_password(body, errors);
  errors.raise_if_any();
  // The slow hash runs outside the store's lock, as at sign-in.
  if (!verify_password(password_hash_of(ctx, session.user.id), current)) {
    throw ApiError{422, "Kata sandi saat ini salah.", json{{"current_password", {"Kata sandi saat ini salah."}}}};
  }
  std::string hash = hash_password(password, ctx.fast_hash);
  ctx.store.run([&](Db& db) {
    db.prepare("UPDATE staff SET password_hash = ?1 WHERE id = ?2").bind_all(hash, session.user.id).run();
  });
  send_json(res, 200, json{{"message", "Kata sandi berhasil diperbarui."}});
}

// Asks for the password again although the session is valid, then deletes the row; sessions and
// challenges follow by cascade as in remove_staff.
void delete_account(Context& ctx, const Request& req, Response& res) {
  Session session = require_session(ctx, req);
  json body = object_body(req);
  FieldErrors errors;
  std::string password = password_field(body, "password", errors, "Kata sandi wajib diisi.");
  errors.raise_if_any();
  if (!verify_password(password_hash_of(ctx, session.user.id), password)) {
    throw ApiError{422, "Kata sandi salah.", json{{"password", {"Kata sandi salah."}}}};
  }
  ctx.store.run([&](Db& db) {
    // The count and the delete must stay together. With two super admins leaving at once, the
    // first sees 2 and goes, the second then sees 1 and is refused; counting in an earlier store
    // visit could let both through.
    db.transaction([&] {
      if (session.user.role == "super_admin") {
        auto q = db.prepare("SELECT COUNT(*) FROM staff WHERE role = 'super_admin'");
        q.step();
        // Without a super administrator nobody could add staff or change the
        // settings again.
        if (q.int64(0) <= 1) {
          throw ApiError{422, "Super admin terakhir tidak dapat menghapus akunnya.",
                         json{{"password", {"Super admin terakhir tidak dapat menghapus akunnya."}}}};
        }
      }
      db.prepare("DELETE FROM staff WHERE id = ?1").bind_all(session.user.id).run();
    });
  });
  send_json(res, 200, json{{"message", "Akun berhasil dihapus."}});
}

}  // namespace

void register_staff_routes(httplib::Server& server, Context& ctx) {
  server.Get("/api/users", route(ctx, list_staff));
  server.Post("/api/users", route(ctx, create_staff));
  // The group is what remove_staff reads as matches[1]. It takes one path segment of at least one
  // character, so the id is never empty there.
  server.Delete(R"(/api/users/([^/]+))", route(ctx, remove_staff));
  server.Put("/api/profile", route(ctx, update_profile));
  server.Delete("/api/profile", route(ctx, delete_account));
  server.Put("/api/password", route(ctx, update_password));
}

}  // namespace sorvek::devserver
