#include "road/logout.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ground/kv_store.h"
#include "road/session.h"

namespace sorvek::road {

namespace {

// The list is read, changed and written back in steps of the store; one change at a time, so two
// tasks never lose each other's.
std::mutex& kept_mutex() {
  static std::mutex mutex;
  return mutex;
}

json kept_logouts(const KvStore& store) {
  auto kept = store.get(kPendingLogoutsKey);
  return kept && kept->is_array() ? std::move(*kept) : json::array();
}

void keep_logout(const ShellHandle& app, const std::string& token) {
  auto store = app.kv().open(kSessionStore);
  if (!store) return;
  auto sealed = seal_token(app.paths(), token);
  if (!sealed) return;  // never kept in the clear
  {
    std::lock_guard lock(kept_mutex());
    json kept = kept_logouts(**store);
    kept.push_back(std::move(sealed).value());
    while (kept.size() > kMaxPendingLogouts) kept.erase(kept.begin());
    (*store)->set(kPendingLogoutsKey, std::move(kept));
  }
  // Saved now: after a window's close the process ends before the store's own delayed save.
  (*store)->save_or_report();
}

void forget_logout(KvStore& store, const json& sealed) {
  {
    std::lock_guard lock(kept_mutex());
    json kept = kept_logouts(store);
    auto it = std::find(kept.begin(), kept.end(), sealed);
    if (it == kept.end()) return;
    kept.erase(it);
    if (kept.empty()) {
      store.remove(kPendingLogoutsKey);
    } else {
      store.set(kPendingLogoutsKey, std::move(kept));
    }
  }
  store.save_or_report();
}

}  // namespace

net::RestRequest logout_request(const std::string& base_url, const std::string& token) {
  auto request = net::rest_request(net::Method::Post, base_url + "/auth/logout");
  net::rest_bearer(request, token);
  request.timeout = kLogoutWait;
  return request;
}

bool logout_settled(long status) { return !(status >= 500 || status == 408 || status == 429); }

void after_logout(const ShellHandle& app, const std::string& token, const Result<net::RestResponse>& outcome) {
  if (outcome && logout_settled(outcome->status)) return;
  keep_logout(app, token);
}

Task<Result<net::RestResponse>> send_logout(const ShellHandle& app, net::RestClient& client,
                                            const std::string& base_url, const std::string& token) {
  auto outcome = co_await net::rest_send(client, logout_request(base_url, token));
  after_logout(app, token, outcome);
  co_return outcome;
}

namespace {

// One pass over the kept logouts, oldest first; whether the server answered every one it was sent.
Task<bool> send_kept(const ShellHandle& app, net::RestClient& client, const std::string& base_url, KvStore& store) {
  const json kept = [&] {
    std::lock_guard lock(kept_mutex());
    return kept_logouts(store);
  }();
  for (const json& sealed : kept) {
    // One sealed under a key this user no longer has can never be sent.
    if (auto token = unseal_token(app.paths(), sealed)) {
      auto request = logout_request(base_url, *token);
      request.quiet = true;
      auto reply = co_await net::rest_send(client, std::move(request));
      if (!reply) co_return false;  // the server cannot be reached: every one waits for the next time
      if (!logout_settled(reply->status)) continue;
    }
    forget_logout(store, sealed);
  }
  co_return true;
}

bool any_kept(KvStore& store) {
  std::lock_guard lock(kept_mutex());
  return !kept_logouts(store).empty();
}

}  // namespace

// The send under way. It ends with its waiters told, also when its task unwinds without an outcome
// (the host stopping), so no waiter stays parked on it. Outside the unnamed namespace: a coroutine
// frame holds it, and GCC refuses a frame with a member of internal linkage.
struct KeptLogoutRound {
  std::shared_ptr<KeptLogoutSends> sends;
  bool answered = false;
  explicit KeptLogoutRound(std::shared_ptr<KeptLogoutSends> s) : sends(std::move(s)) {}
  KeptLogoutRound(const KeptLogoutRound&) = delete;
  KeptLogoutRound& operator=(const KeptLogoutRound&) = delete;
  ~KeptLogoutRound() {
    std::vector<OneShot<bool>> waiters;
    {
      std::lock_guard lock(sends->mutex);
      sends->sending = false;
      sends->requests_wait = answered;
      waiters.swap(sends->waiters);
    }
    for (const auto& waiter : waiters) waiter.set(answered);
  }
};

Task<void> send_pending_logouts(const ShellHandle& app, net::RestClient& client, const std::string& base_url,
                                KeptLogoutsFor caller) {
  auto store = app.kv().open(kSessionStore);
  if (!store || !any_kept(**store)) co_return;
  auto sends = app.managed_state<KeptLogoutSends>();
  if (!sends) {
    (void)co_await send_kept(app, client, base_url, **store);
    co_return;
  }
  std::optional<OneShot<bool>> joined;
  {
    std::lock_guard lock(sends->mutex);
    // A user's request goes on without waiting once a send has failed in transport; a sign-in
    // still waits for one under way, which the server may yet answer before it.
    const bool may_wait = caller == KeptLogoutsFor::Pulse || sends->requests_wait;
    if (sends->sending) {
      if (!may_wait && caller != KeptLogoutsFor::SignIn) co_return;
      joined.emplace();
      sends->waiters.push_back(*joined);
    } else {
      if (!may_wait) co_return;
      sends->sending = true;
    }
  }
  if (joined) {
    (void)co_await joined->wait();
    co_return;
  }
  KeptLogoutRound round(sends);
  round.answered = co_await send_kept(app, client, base_url, **store);
}

}  // namespace sorvek::road
