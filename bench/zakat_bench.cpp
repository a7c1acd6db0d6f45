// list_muzakki answering a page of 10 and of 1,000 payers from a local fake server, beside a bare
// kept-alive fetch of the same reply (the server's and the loopback's share), the cache write of
// 1,000 payers alone and raw SQLite inserting the same rows (one transaction, one prepared
// statement). Each runs in 9 repetitions, interleaved at random; the summary at the end gives the
// medians: the host's share of a list (the list less the bare fetch) and cache write / raw insert.
// Given a stand-in server (SORVEK_BENCH_STAND_IN, its origin; bench/run starts one), the 10-row
// list is also taken through the app against it, signed in to a demo account, beside the stand-in's
// own reply to a bare fetch: what a real server adds above the host's share.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "bench_payer.h"
#include "db/cache.h"
#include "db/sql.h"
#include "ground/json_text.h"
#include "ground/serde.h"
#include "host/host.h"
#include "support/fake_server.h"
#include "zakat/records.h"

namespace {

using sorvek::json;
namespace zakat = sorvek::zakat;
namespace db = sorvek::db;

constexpr int kPayers = 1000;

std::string page_body(int payers) {
  json items = json::array();
  for (int i = 0; i < payers; ++i) {
    items.push_back(sorvek::bench::bench_payer(i));
  }
  return json{
      {"data", {{"muzakkis", {{"items", items}, {"meta", {{"current_page", 1}, {"last_page", 3}, {"total", 2500}}}}}}}}
      .dump();
}

struct World {
  std::filesystem::path dir;
  sorvek::testing::FakeServer server;
  std::unique_ptr<sorvek::Host> host;
  std::shared_ptr<db::SqlPool> pool;
  std::vector<json> records;  // written records

  World() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("sorvek-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    // A content type the fake server does not compress: brotli on 250 kB would be most of the time
    // measured, and a real server's compression is not the host's work.
    server.on("GET", "/api/zakat/muzakki", [](const sorvek::testing::RecordedRequest& req) {
      static const std::string small = page_body(10), large = page_body(kPayers);
      bool ten = req.target.find("per_page=10&") != std::string::npos || req.target.ends_with("per_page=10");
      return sorvek::testing::FakeReply{200, ten ? small : large, "application/octet-stream"};
    });
    sorvek::HostOptions options;
    options.base_url = server.base_url();
    options.paths = sorvek::AppPaths{dir / "config", dir / "data"};
    auto started = sorvek::Host::start(options);
    if (!started) {
      std::fprintf(stderr, "host failed: %s\n", started.error_text().c_str());
      std::exit(1);
    }
    host = std::move(started).value();
    pool = host->app().managed_state<db::DatabaseRegistry>()->find(db::kDatabaseUrl);
    auto page = json::parse(page_body(kPayers));
    auto list = zakat::muzakki_record().read_list(page["data"]["muzakkis"]["items"]);
    records = std::move(list).value();
  }
  ~World() {
    host.reset();
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

World& world() {
  static World w;
  return w;
}

sorvek::Result<json> call(sorvek::Host& host, const std::string& name, json args) {
  std::mutex m;
  std::condition_variable cv;
  std::optional<sorvek::Result<json>> out;
  host.invoke(name, std::move(args), [&](sorvek::Result<json> r) {
    std::lock_guard lock(m);
    out.emplace(std::move(r));
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return out.has_value(); });
  return std::move(*out);
}

sorvek::Result<json> call(const std::string& name, json args) { return call(*world().host, name, std::move(args)); }

// A host of its own against the stand-in server, signed in as the page signs in: the login
// request through the host's pass-through, then the session stored.
struct StandIn {
  std::string origin;  // http://127.0.0.1:PORT
  std::filesystem::path dir;
  std::unique_ptr<sorvek::Host> host;
  std::string token;

  explicit StandIn(std::string origin_) : origin(std::move(origin_)) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("sorvek-bench-stand-in-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    sorvek::HostOptions options;
    options.base_url = origin + "/api";
    options.paths = sorvek::AppPaths{dir / "config", dir / "data"};
    auto started = sorvek::Host::start(options);
    if (!started) fail("host failed: " + started.error_text());
    host = std::move(started).value();
    json login = {{"method", "POST"},
                  {"path", "/auth/login"},
                  {"body", {{"email", "admin@sorvek.test"}, {"password", "sorvek123"}}}};
    auto answer = call(*host, "api_request", {{"request", login}});
    if (!answer) fail("signing in to the stand-in failed: " + answer.error_text());
    auto reply = sorvek::Result<json>(sorvek::carried_value(std::move(answer).value()));
    const json* data = reply->contains("data") ? &(*reply)["data"] : &*reply;
    if (!data->contains("token")) fail("the stand-in's login reply has no token: " + reply->dump());
    token = (*data)["token"].get<std::string>();
    auto stored = call(*host, "set_auth_data", {{"token", token}, {"user", (*data)["user"]}});
    if (!stored) fail("storing the session failed: " + stored.error_text());
  }
  ~StandIn() {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  [[noreturn]] static void fail(const std::string& what) {
    std::fprintf(stderr, "stand-in: %s\n", what.c_str());
    std::exit(1);
  }
};

StandIn* stand_in() {
  static std::unique_ptr<StandIn> s = [] {
    const char* origin = std::getenv("SORVEK_BENCH_STAND_IN");
    return origin && *origin ? std::make_unique<StandIn>(origin) : nullptr;
  }();
  return s.get();
}

std::string list_params(int payers) { return "page=1&per_page=" + std::to_string(payers); }

void BM_ListMuzakki(benchmark::State& state) {
  const int payers = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto r = call("list_muzakki", {{"params", list_params(payers)}});
    if (!r || r->at("data").size() != static_cast<std::size_t>(payers)) {
      state.SkipWithError("list_muzakki did not answer the page");
    }
    benchmark::DoNotOptimize(r);
  }
}

// The same request without the host: what the fake server and loopback take on their own.
void BM_BareFetch(benchmark::State& state) {
  httplib::Client client(world().server.url());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string path = "/api/zakat/muzakki?" + list_params(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto r = client.Get(path.c_str());
    if (!r || r->status != 200) state.SkipWithError("the fake server did not answer");
    benchmark::DoNotOptimize(r);
  }
}

void BM_StandInList(benchmark::State& state) {
  const int payers = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto r = call(*stand_in()->host, "list_muzakki", {{"params", list_params(payers)}});
    if (!r || r->at("data").size() != static_cast<std::size_t>(payers)) {
      state.SkipWithError("list_muzakki did not answer the stand-in's page");
    }
    benchmark::DoNotOptimize(r);
  }
}

// The stand-in's own share: the same request on a kept-alive connection, as the host sends it.
void BM_StandInBareFetch(benchmark::State& state) {
  httplib::Client client(stand_in()->origin);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + stand_in()->token},
                                 {"Accept", "application/json"},
                                 {"Accept-Encoding", "br, gzip, deflate"}};
  const std::string path = "/api/zakat/muzakki?" + list_params(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto r = client.Get(path.c_str(), headers);
    if (!r || r->status != 200) state.SkipWithError("the stand-in did not answer");
    benchmark::DoNotOptimize(r);
  }
}

void BM_CacheWrite(benchmark::State& state) {
  auto& w = world();
  for (auto _ : state) {
    std::vector<db::SqlRowValues> rows;
    rows.reserve(w.records.size());
    for (const auto& m : w.records) rows.push_back(zakat::muzakki_record().row(m));
    auto r = db::write_rows(*w.pool, zakat::muzakki_insert(), rows);
    if (!r) state.SkipWithError(r.error_text().c_str());
  }
}

void BM_RawInsert(benchmark::State& state) {
  auto& w = world();
  sqlite3* raw = nullptr;
  sqlite3_open_v2(w.pool->file().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(raw, 10000);
  auto text = [](sqlite3_stmt* s, int i, const json& v) {
    if (v.is_string()) {
      const auto& t = v.get_ref<const std::string&>();
      sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_null(s, i);
    }
  };
  for (auto _ : state) {
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, zakat::muzakki_insert().c_str(), -1, &s, nullptr);
    for (const auto& m : w.records) {
      text(s, 1, m["id"]);
      text(s, 2, m["name"]);
      text(s, 3, m["jenis_kelamin"]);
      sqlite3_bind_int64(s, 4, m["jumlah_tanggungan"].get<std::int64_t>());
      text(s, 5, m["phone"]);
      text(s, 6, m["alamat"]);
      text(s, 7, m["rt"]);
      text(s, 8, m["rw"]);
      sqlite3_bind_int64(s, 9, m["is_active"].is_boolean() && !m["is_active"].get<bool>() ? 0 : 1);
      text(s, 10, m["created_at"]);
      if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(raw));
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(raw);
}

BENCHMARK(BM_ListMuzakki)->Arg(10)->Arg(kPayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFetch)->Arg(10)->Arg(kPayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's median time per iteration for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }
  double median(const std::string& name) const {
    auto it = medians.find(name);
    return it == medians.end() ? -1 : it->second;
  }
  std::map<std::string, double> medians;  // milliseconds
};

}  // namespace

int main(int argc, char** argv) {
  // Medians of interleaved repetitions unless the command line asks otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9", interleaved = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions.data(), interleaved.data(), aggregates.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  world();
  if (stand_in()) {
    benchmark::RegisterBenchmark("BM_StandInList", BM_StandInList)->Arg(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StandInBareFetch", BM_StandInBareFetch)->Arg(10)->Unit(benchmark::kMillisecond);
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nmedians (a loaded machine makes them noisy):\n");
  double host_share = -1;
  for (int payers : {10, kPayers}) {
    // Appended in two steps: at -O3 GCC 12 reports a false -Wrestrict for "literal" + temporary.
    std::string n = "/";
    n += std::to_string(payers);
    const double list = reporter.median("BM_ListMuzakki" + n), fetch = reporter.median("BM_BareFetch" + n);
    if (list < 0 || fetch < 0) continue;
    if (payers == 10) host_share = list - fetch;
    std::printf(
        "list of %d payers through the app, fake server: %.2f ms = host's own share %.2f ms + fake server "
        "and loopback %.2f ms\n",
        payers, list, list - fetch, fetch);
  }
  const double stand_list = reporter.median("BM_StandInList/10"),
               stand_fetch = reporter.median("BM_StandInBareFetch/10");
  if (stand_list >= 0 && stand_fetch >= 0 && host_share >= 0) {
    const double above = stand_list - host_share;
    std::printf(
        "list of 10 payers through the app, stand-in: %.2f ms (floor: host's own share %.2f ms; %.2f ms "
        "above it, the stand-in's bare reply %.2f ms; goal <= host's share + 5 ms = %.2f ms) %s\n",
        stand_list, host_share, above, stand_fetch, host_share + 5, above <= 5.0 ? "OK" : "OVER");
  } else {
    std::printf(
        "list of 10 payers through the app, stand-in: not measured (SORVEK_BENCH_STAND_IN unset; bench/run "
        "starts one)\n");
  }
  const double write = reporter.median("BM_CacheWrite"), raw = reporter.median("BM_RawInsert");
  if (write > 0 && raw > 0) {
    const double ratio = write / raw;
    std::printf(
        "cache write of %d payers: %.2f ms (floor: raw SQLite %.2f ms; ratio %.2f; goal <= 2 x raw = %.2f ms) "
        "%s\n",
        kPayers, write, raw, ratio, 2 * raw, ratio <= 2.0 ? "OK" : "OVER");
  }
  benchmark::Shutdown();
  return 0;
}
