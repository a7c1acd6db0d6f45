#include "road/api_request.h"

#include "ground/json_text.h"
#include "ground/serde.h"
#include "net/net_state.h"
#include "road/feature_road.h"
#include "road/logout.h"
#include "road/session.h"

namespace sorvek::road {

using namespace net;

Result<ApiRequest> read_api_request(const json& value) {
  ApiRequest r;
  SORVEK_TRY(serde::read_record(value, "struct ApiRequest",
                                {{"method", serde::text_into(r.method)},
                                 {"path", serde::text_into(r.path)},
                                 {"body",
                                  [&r](const json& v) -> Result<void> {
                                    if (!v.is_null()) r.body = v;
                                    return {};
                                  },
                                  false}}));
  return r;
}

std::string upper_method(const std::string& method) {
  std::string out;
  out.reserve(method.size());
  for (std::size_t i = 0; i < method.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(method[i]);
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if (method.compare(i, 2, "\xC5\xBF") == 0) {  // long s
      out += 'S';
      ++i;
    } else if (method.compare(i, 3, "\xEF\xAC\x85") == 0 || method.compare(i, 3, "\xEF\xAC\x86") == 0) {
      out += "ST";  // the st ligatures
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {
std::optional<Method> method_of(const std::string& upper) {
  if (upper == "GET") return Method::Get;
  if (upper == "POST") return Method::Post;
  if (upper == "PUT") return Method::Put;
  if (upper == "DELETE") return Method::Delete;
  return std::nullopt;
}
}  // namespace

Task<Result<json>> api_request(ShellHandle app, ApiRequest request) {
  auto method = method_of(upper_method(request.method));
  if (!method) co_return error("Invalid HTTP method");
  auto net = app.managed_state<NetState>();
  if (!net) co_return error("network state is not available");

  // A logout that could not be sent earlier goes first, so the server has ended that session
  // before it is asked for anything else: a sign-in above all, which the server would otherwise
  // hold for an approval by that session. A server that did not answer the last try is not
  // waited for again; the pulse tries next.
  const bool sign_in = *method == Method::Post && request.path == "/auth/login";
  co_await send_pending_logouts(app, *net->client, net->base_url,
                                sign_in ? KeptLogoutsFor::SignIn : KeptLogoutsFor::Request);

  auto req = rest_request(*method, net->base_url + request.path);
  if (request.body) rest_json_body(req, *request.body);

  auto token = session_token(app);
  auto outcome = co_await send_as(*net->client, std::move(req), token);
  if (*method == Method::Post && request.path == "/auth/logout" && token) after_logout(app, *token, outcome);
  SORVEK_CO_TRY(reply, std::move(outcome));
  if (reply.status == 401) {
    report_session_write(clear_session_of(app, token));
    co_return error("Unauthorized");
  }
  const long status = reply.status;
  std::string text = rest_read_text(std::move(reply));
  if (rest_success(status)) {
    // Handed on as it came: the page reads the text itself, so it is checked but never built.
    if (auto carried = carry_json_text(text)) co_return std::move(*carried);
    co_return json(std::move(text));
  }
  json value = parse_json(text).value_or(json(text));
  co_return error("API Error (" + status_display(status) + "): " + to_json_text(value));
}

void register_commands(CommandRegistry& registry) {
  registry.add("api_request", [](ShellHandle app, json args) -> Task<Result<json>> {
    Args a("api_request", args);
    SORVEK_CO_TRY(request, a.record<ApiRequest>("request", &read_api_request));
    co_return co_await api_request(app, std::move(request));
  });
}

}  // namespace sorvek::road
