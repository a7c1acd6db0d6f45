// The one REST road of the host: a shared client over libcurl (a multi handle driven by one network
// thread, connections reused), request building, sending as an awaitable task, and reading replies.
// Only this module knows libcurl.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ground/json_text.h"
#include "ground/result.h"
#include "ground/runtime.h"

namespace sorvek::net {

using json = nlohmann::json;

enum class Method { Get, Post, Put, Delete };
const char* method_name(Method m);

struct MultipartFile {
  std::string part;
  std::string filename;
  std::string bytes;
};

// The most of a reply body the client reads (after content decoding). The longest real reply, a
// 1,000-row list page, is some 250 kB, a choice list of every payer of a large mosque well under
// 1 MB; a body past this bound is a server gone wrong. A list's JSON value costs some six times its
// text, and a list command holds about ten times the body at its peak (bench/README.md), so the
// bound is what keeps one reply from taking the process's memory with it.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{8} << 20;

struct RestRequest {
  Method method = Method::Get;
  std::string url;
  std::optional<std::string> bearer;
  std::optional<std::string> body;
  std::string content_type;
  std::optional<MultipartFile> multipart;
  // Requests carry no time-out unless a caller bounds its own wait.
  std::optional<std::chrono::milliseconds> timeout;
  // Further header lines ("Name: value").
  std::vector<std::string> headers;
  // Refuses plain http, also on redirects.
  bool https_only = false;
  // Trusts the certificates of this PEM file in place of the system's (tests with their own CA).
  std::optional<std::string> ca_file;
  // A transport failure writes its line on standard error only for a request someone waits on;
  // a background loop's requests fail silently, or an offline machine fills the stream all day.
  bool quiet = false;
  // A longer reply body ends the transfer as a body that could not be read.
  std::size_t max_reply_bytes = kMaxReplyBytes;
};

struct RestResponse {
  long status = 0;
  std::string body;
  std::string content_type;
};

RestRequest rest_request(Method method, std::string url);
void rest_bearer(RestRequest& request, const std::string& token);
void rest_json_body(RestRequest& request, const json& body);
void rest_multipart_body(RestRequest& request, std::string part, std::string filename, std::string bytes);

class RestClient {
 public:
  RestClient();
  ~RestClient();
  RestClient(const RestClient&) = delete;
  RestClient& operator=(const RestClient&) = delete;

  // Sends the request and completes when the whole reply has arrived. The error is the client's
  // transport error text: the phrase for the kind of failure, "error sending request" (no
  // connection, name resolution, TLS, the transfer failed), "error following redirect", "request
  // or response body error" (also a body past the request's max_reply_bytes) or "error decoding
  // response body", followed by " for url ({the URL as written})". A request the client will not
  // send is "builder error for url ({the URL}): {why}": a URL holding a control character (shown
  // as \u00XX), past libcurl's 8,000,000 bytes, that does not parse, or not http(s) (not https
  // for an https_only request); a header holding a control character (the bearer token, the
  // content type, a header line, the upload's names; named, never shown). Every URL in a text is
  // cut after 200 characters with "…". A space in the path or query is sent as %20. libcurl's own
  // detail goes to standard error.
  Task<Result<RestResponse>> send(RestRequest request);

  // Ends every transfer under way with "client shut down" and refuses later ones the same way.
  // Called when the host stops, so no task stays parked on a request that never gets an answer.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline Task<Result<RestResponse>> rest_send(RestClient& client, RestRequest request) {
  return client.send(std::move(request));
}

bool rest_success(long status);
// The body decoded by the charset of the content type (UTF-8 when none), bad bytes replaced.
std::string rest_read_text(const RestResponse& response);
// The same, taking the body itself when it is UTF-8 already (no copy of a large reply).
std::string rest_read_text(RestResponse&& response);
// The body as one JSON value, or nothing when it is not JSON.
std::optional<json> rest_read_json(const RestResponse& response);

// "404 Not Found"; "<unknown status code>" in place of the phrase for codes without one.
std::string status_display(long status);
const char* reason_phrase(long status);  // nullptr when the code has none

// Compact JSON with object members in ascending key order; invalid UTF-8 replaced.
std::string to_json_text(const json& value);
// Parses one JSON value; nothing for an empty text, invalid JSON, trailing characters or nesting
// past kMaxJsonDepth (read_json_text tells these apart).
std::optional<json> parse_json(const std::string& text);

}  // namespace sorvek::net
