// The key that seals the session token, and where it is kept. Whenever a Secret Service answers on
// the session bus with an unlocked default keyring, the key lives there (the user's keyring) and is
// never written to disk by us; otherwise it lives in the file "secure.key" beside the store, readable
// by its user alone. A key file left from a run without a keyring moves into the keyring the next
// time one answers, and the file is then removed. Each use asks the keyring afresh, so a keyring that
// is locked or refuses counts as none for that use and nothing stored is touched.
//
// The key file is written by the one safe write (files::write_file_atomic, 0600); the temporary file
// an earlier version's write left ("secure.key.tmp", at most a key long) goes at the key's next use.
//
// A key file of any size but 32 bytes is damaged: it opens no token (the start is signed out) and
// the next sign-in writes a new key. One line on standard error names the place used. The keyring
// is asked only when a session bus is at hand (named in the environment, or the socket in the
// runtime folder; none is started for the key), through libsecret, one item of schema
// "com.sorvek.desktop.SessionKey" per data folder; it is never unlocked, so there is no password
// prompt. GLib comes into the host only here.
#pragma once

#include <array>
#include <cstddef>

#include "ground/app.h"
#include "ground/result.h"

namespace sorvek::road {

inline constexpr std::size_t kSessionKeyBytes = 32;
using SessionKey = std::array<unsigned char, kSessionKeyBytes>;

inline constexpr const char* kSessionKeyFile = "secure.key";
// The keyring item: one per data folder, so that two profiles of one user keep two keys.
inline constexpr const char* kSessionKeySchema = "com.sorvek.desktop.SessionKey";
inline constexpr const char* kSessionKeyFolderAttribute = "folder";

enum class KeyPlace { keyring, file };

// The key of the store in `paths.data_dir`; made when `create` is set and there is none yet. Each
// change of the place used is told in one line on standard error (never the key).
Result<SessionKey> load_session_key(const AppPaths& paths, bool create);

// Where the key of that store would be kept now (the same check `load_session_key` makes).
KeyPlace session_key_place(const AppPaths& paths);

}  // namespace sorvek::road
