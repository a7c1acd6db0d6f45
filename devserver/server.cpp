#include "server.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "kas.hpp"
#include "records.hpp"

namespace sorvek::devserver {

namespace {

std::int64_t system_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

const char* status_message(int status) {
  switch (status) {
    case 400:
      return "Permintaan tidak valid.";
    case 401:
      return "Sesi tidak valid atau telah berakhir.";
    case 403:
      return "Akses ditolak.";
    case 404:
      return "Alamat tidak ditemukan.";
    case 405:
      return "Metode tidak diizinkan.";
    case 413:
      return "Berkas atau isi permintaan terlalu besar.";
    case 414:
      return "Alamat terlalu panjang.";
    case 415:
      return "Jenis isi permintaan tidak didukung.";
    default:
      return status < 500 ? "Permintaan tidak dapat diproses." : "Terjadi kesalahan pada server.";
  }
}

}  // namespace

bool is_loopback_host(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

DevServer::DevServer(DevServerOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = system_now;
  if (!options_.time_zone.empty()) use_time_zone(options_.time_zone);
  store_ =
      std::make_unique<Store>(StoreOptions{options_.data_path, options_.fresh, options_.fast_hash, options_.clock()});
  context_ = std::make_unique<Context>(Context{*store_, options_.clock, options_.session_idle_seconds,
                                               options_.fast_hash, hash_password(random_hex(16), options_.fast_hash),
                                               options_.admin_key, options_.device_timeout_seconds});

  // Uploads are spreadsheets of a mosque's members: a few MiB at most.
  server_.set_payload_max_length(std::size_t{16} * 1024 * 1024);
  // Without it a reply written in two pieces on a kept-alive connection waits for the client's
  // delayed acknowledgement (~40 ms).
  server_.set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, with which a second server binds a port that a
  // first one holds and the kernel splits the connections between them. SO_REUSEADDR alone still
  // lets a restarted server take its port back from connections left in TIME_WAIT.
  server_.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  server_.set_post_routing_handler(encode_reply);
  register_auth_routes(server_, *context_);
  register_zakat_routes(server_, *context_);
  register_staff_routes(server_, *context_);
  register_dashboard_routes(server_, *context_);
  register_kas_routes(server_, *context_);
  register_finance_routes(server_, *context_);
  register_inventaris_routes(server_, *context_);
  register_agenda_routes(server_, *context_);

  // Every error the library answers by itself (unknown path, wrong method, too large, bad
  // request line) still gets the JSON error body the client reads.
  server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    send_error(res, res.status, status_message(res.status));
    return httplib::Server::HandlerResponse::Handled;
  }));
  server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    send_error(res, 500, status_message(500));
  });
}

DevServer::~DevServer() { stop(); }

int DevServer::bind(const std::string& host, int port) {
  if (!is_loopback_host(host)) {
    throw std::runtime_error("refusing to listen on " + host + ": only loopback addresses");
  }
  if (port < 0 || port > 65535) throw std::runtime_error("port out of range");
  errno = 0;
  int bound = port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    const int error = errno;
    std::string why = error == EADDRINUSE ? "the port is already in use"
                      : error != 0        ? std::strerror(error)
                                          : "the address cannot be bound";
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + why);
  }
  return bound;
}

int DevServer::start(const std::string& host, int port) {
  int bound = bind(host, port);
  thread_ = std::thread([this] {
    if (!server_.listen_after_bind()) std::fprintf(stderr, "sorvek-devserver: server failed\n");
    finished_ = true;
    if (options_.on_stopped) options_.on_stopped();
  });
  return bound;
}

void DevServer::stop() {
  if (!thread_.joinable()) return;
  // The library ignores a stop that comes before its accept loop runs, so wait for that first.
  while (!server_.is_running() && !finished_) std::this_thread::yield();
  server_.stop();
  thread_.join();
}

}  // namespace sorvek::devserver
