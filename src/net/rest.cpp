#include "net/rest.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "ground/text.h"

namespace sorvek::net {

const char* method_name(Method m) {
  switch (m) {
    case Method::Get:
      return "GET";
    case Method::Post:
      return "POST";
    case Method::Put:
      return "PUT";
    case Method::Delete:
      return "DELETE";
  }
  return "GET";
}

RestRequest rest_request(Method method, std::string url) {
  RestRequest r;
  r.method = method;
  r.url = std::move(url);
  return r;
}

void rest_bearer(RestRequest& request, const std::string& token) { request.bearer = token; }

void rest_json_body(RestRequest& request, const json& body) {
  request.body = to_json_text(body);
  request.content_type = "application/json";
  request.multipart.reset();
}

void rest_multipart_body(RestRequest& request, std::string part, std::string filename, std::string bytes) {
  request.multipart = MultipartFile{std::move(part), std::move(filename), std::move(bytes)};
  request.body.reset();
  request.content_type.clear();
}

std::string to_json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::optional<json> parse_json(const std::string& text) { return parse_json_text(text); }

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string charset_of(const std::string& content_type) {
  auto ct = lower(content_type);
  auto pos = ct.find("charset=");
  if (pos == std::string::npos) return "utf-8";
  auto cs = ct.substr(pos + 8);
  auto end = cs.find_first_of("; ");
  if (end != std::string::npos) cs = cs.substr(0, end);
  cs.erase(std::remove(cs.begin(), cs.end(), '"'), cs.end());
  return cs;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at `i`, or 0 for a malformed one.
std::size_t utf8_sequence(const unsigned char* s, std::size_t n, std::size_t i) {
  const unsigned char c = s[i];
  if (c < 0x80) return 1;
  std::size_t len = 0;
  std::uint32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > n) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool is_utf8(const std::string& in) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = utf8_sequence(s, n, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// UTF-8 with each malformed sequence replaced by U+FFFD.
std::string sanitize_utf8(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t n = in.size(), i = 0;
  while (i < n) {
    const std::size_t len = utf8_sequence(s, n, i);
    if (len > 0) {
      out.append(in, i, len);
      i += len;
      continue;
    }
    // The bytes a malformed sequence's lead promises go with it, as far as they continue it.
    const unsigned char c = s[i];
    std::size_t promised = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    out += "\xEF\xBF\xBD";
    ++i;
    while (i < n && (s[i] & 0xC0) == 0x80 && promised > 1) {
      ++i;
      --promised;
    }
  }
  return out;
}

bool latin_charset(const std::string& content_type) {
  auto cs = charset_of(content_type);
  return cs == "iso-8859-1" || cs == "latin1" || cs == "us-ascii" || cs == "windows-1252";
}

std::string latin_to_utf8(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) append_utf8(out, c);
  return out;
}

}  // namespace

std::string rest_read_text(const RestResponse& response) {
  if (latin_charset(response.content_type)) return latin_to_utf8(response.body);
  return sanitize_utf8(response.body);
}

std::string rest_read_text(RestResponse&& response) {
  if (latin_charset(response.content_type)) return latin_to_utf8(response.body);
  if (is_utf8(response.body)) return std::move(response.body);
  return sanitize_utf8(response.body);
}

std::optional<json> rest_read_json(const RestResponse& response) { return parse_json(response.body); }

// ---------------------------------------------------------------------------------------------
// The network thread: one curl multi handle runs every transfer of the process. Tasks hand their
// request over and are resumed when the transfer ends, so a request that never gets an answer holds
// no runtime thread.

namespace {

std::once_flag curl_init_once;

struct CurlEasy {
  CURL* h = curl_easy_init();
  ~CurlEasy() {
    if (h) curl_easy_cleanup(h);
  }
};
struct CurlSlist {
  curl_slist* list = nullptr;
  ~CurlSlist() {
    if (list) curl_slist_free_all(list);
  }
  void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};
struct CurlMime {
  curl_mime* mime = nullptr;
  ~CurlMime() {
    if (mime) curl_mime_free(mime);
  }
};

struct Transfer {
  RestRequest request;
  CurlEasy easy;
  CurlSlist headers;
  CurlMime mime;
  std::string body;
  char errbuf[CURL_ERROR_SIZE] = {0};
  std::function<void(Result<RestResponse>)> done;
};

// libcurl's bound on any text it is handed (CURL_MAX_INPUT_LENGTH): a longer URL never parses.
constexpr std::size_t kMaxUrlBytes = 8'000'000;
// How much of a URL an error text shows: enough to tell which request it was, while a URL of
// megabytes stays out of the text, the log line and the page.
constexpr std::size_t kShownUrlChars = 200;

// The URL as an error text shows it: its control characters as \u00XX, cut after kShownUrlChars
// characters (never inside one) with an ellipsis.
std::string shown_url(const std::string& url) {
  std::size_t chars = 0, i = 0;
  for (; i < url.size(); ++i) {
    if ((static_cast<unsigned char>(url[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (chars == kShownUrlChars) break;
    ++chars;
  }
  if (i == url.size()) return text::escape_controls(url);
  return text::escape_controls(std::string_view(url).substr(0, i)) + "\u2026";
}

struct ParsedUrl {
  CURLUcode code = CURLUE_OK;
  std::string written;  // when it parses
  std::string scheme;
};

// The URL as the client writes it (curl's URL parser normalises it, e.g. "http://host/" for
// "http://host"), or the parser's code when it does not parse.
ParsedUrl parse_url(const std::string& url) {
  struct Url {
    CURLU* h = curl_url();
    ~Url() { curl_url_cleanup(h); }
  } u;
  ParsedUrl parsed;
  if (!u.h) {
    parsed.code = CURLUE_OUT_OF_MEMORY;
    return parsed;
  }
  parsed.code = curl_url_set(u.h, CURLUPART_URL, url.c_str(), 0);
  if (parsed.code != CURLUE_OK) return parsed;
  for (auto [part, into] : {std::pair{CURLUPART_URL, &parsed.written}, std::pair{CURLUPART_SCHEME, &parsed.scheme}}) {
    char* out = nullptr;
    parsed.code = curl_url_get(u.h, part, &out, 0);
    if (parsed.code != CURLUE_OK || !out) {
      if (parsed.code == CURLUE_OK) parsed.code = CURLUE_OUT_OF_MEMORY;
      return parsed;
    }
    *into = out;
    curl_free(out);
  }
  return parsed;
}

std::optional<std::string> written_url(const std::string& url) {
  auto parsed = parse_url(url);
  if (parsed.code != CURLUE_OK) return std::nullopt;
  return std::move(parsed.written);
}

// Why the URL parser refused a URL, in the client's words.
std::string parse_failure(const std::string& url, CURLUcode code) {
  switch (code) {
    case CURLUE_BAD_SCHEME:
    case CURLUE_NO_SCHEME:
    case CURLUE_UNSUPPORTED_SCHEME:
      return "the URL has no valid scheme";
    case CURLUE_BAD_HOSTNAME:
    case CURLUE_NO_HOST:
      return "the host name is not valid";
    case CURLUE_BAD_PORT_NUMBER:
      return "the port is not a number from 0 to 65535";
    case CURLUE_BAD_LOGIN:
    case CURLUE_BAD_USER:
    case CURLUE_BAD_PASSWORD:
      return "the user part is not valid";
    default:
      break;
  }
  if (url.find(' ') != std::string::npos) return "the URL holds a space before its path";
  return "the URL does not parse";
}

// The phrase for the kind of failure. `status` is the code of the last response head that arrived
// (0 for none): a failure after a head is the body's, after a redirect's head the redirect's.
const char* failure_phrase(CURLcode code, long status) {
  if (code == CURLE_URL_MALFORMAT) return "builder error";
  if (code == CURLE_TOO_MANY_REDIRECTS) return "error following redirect";
  if (code == CURLE_BAD_CONTENT_ENCODING) return "error decoding response body";
  if (status >= 300 && status < 400) return "error following redirect";
  if (status > 0) return "request or response body error";
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return "builder error";
  return "error sending request";
}

void report(const RestRequest& request, const std::string& line) {
  if (!request.quiet) std::fwrite(line.data(), 1, line.size(), stderr);
}

// The client's error text: "{phrase} for url ({url})", the URL as written and cut to a readable
// length. libcurl's own words go to standard error only, one line, for whoever debugs, unless the
// request is a quiet one.
CommandError transport_error(const char* phrase, const RestRequest& request, const std::string& detail) {
  std::string text = phrase;
  if (auto written = written_url(request.url)) text += " for url (" + shown_url(*written) + ")";
  report(request, "REST client: " + text + ": " + detail + "\n");
  return error(std::move(text));
}

// A request the client will not send: "builder error for url ({url}): {why}", the URL as written
// when it parses, else as it came (never a NUL-cut prefix of it), cut to a readable length; the
// page, the log and the offline queue (which fails a row it cannot ever send) all read this one
// text.
CommandError refused(const RestRequest& request, const std::string& why) {
  const auto written = text::has_control(request.url) ? std::nullopt : written_url(request.url);
  std::string text = "builder error for url (" + shown_url(written.value_or(request.url)) + "): " + why;
  report(request, "REST client: " + text + "\n");
  return error(std::move(text));
}

// A line break in a header's text would start a header of its own, a NUL would cut it. Names the
// header, never its value: the bearer is the session token.
std::optional<std::string> header_refusal(const RestRequest& request) {
  if (request.bearer && text::has_control(*request.bearer)) return "the bearer token holds a control character";
  if (text::has_control(request.content_type)) return "the content type holds a control character";
  for (const auto& line : request.headers) {
    if (text::has_control(line)) return "a header line holds a control character";
  }
  if (request.multipart && text::has_control(request.multipart->part)) {
    return "the upload's part name holds a control character";
  }
  if (request.multipart && text::has_control(request.multipart->filename)) {
    return "the upload's file name holds a control character";
  }
  return std::nullopt;
}

// Why the client will not send a request whose URL holds no control character, or nothing when it
// will.
std::optional<std::string> refusal(const RestRequest& request) {
  if (request.url.size() > kMaxUrlBytes) return "the URL is longer than " + std::to_string(kMaxUrlBytes) + " bytes";
  if (auto header = header_refusal(request)) return header;
  auto parsed = parse_url(request.url);
  if (parsed.code != CURLUE_OK) return parse_failure(request.url, parsed.code);
  if (request.https_only && parsed.scheme != "https") return "the scheme is not https";
  if (parsed.scheme != "http" && parsed.scheme != "https") return "the scheme is not http or https";
  return std::nullopt;
}

// A space is the one character a path or query may well carry unencoded ("?q=Ahmad Fauzi"), and
// there it can mean nothing but %20, so it is sent as that. Before the path (scheme, host, port)
// it stays, and the URL is refused.
void encode_spaces(std::string& url) {
  const auto authority = url.find("://");
  if (authority == std::string::npos) return;
  const auto path = url.find_first_of("/?#", authority + 3);
  if (path == std::string::npos || url.find(' ', path) == std::string::npos) return;
  std::string out = url.substr(0, path);
  out.reserve(url.size() + 16);
  for (std::size_t i = path; i < url.size(); ++i) {
    if (url[i] == ' ') {
      out += "%20";
    } else {
      out += url[i];
    }
  }
  url = std::move(out);
}

// A body past the bound stops the transfer: libcurl takes a short count as a failed write.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (n > t->request.max_reply_bytes - std::min(t->body.size(), t->request.max_reply_bytes)) return 0;
  if (t->body.empty()) {
    // Room for the declared length at once: grown by doubling, a large body is copied at every
    // step and, at the last, held one and a half times over.
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
      t->body.reserve(std::min(static_cast<std::size_t>(length), t->request.max_reply_bytes));
    }
  }
  t->body.append(data, n);
  return n;
}

}  // namespace

struct RestClient::Impl {
  CURLM* multi = nullptr;
  std::thread worker;
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
  std::atomic<bool> stopping{false};
  bool closed = false;  // guarded by mutex
  std::once_flag shut;

  Impl() {
    std::call_once(curl_init_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    worker = std::thread([this] { run(); });
  }

  ~Impl() {
    shutdown();
    curl_multi_cleanup(multi);
  }

  void shutdown() {
    std::call_once(shut, [this] {
      {
        std::lock_guard lock(mutex);
        closed = true;
      }
      stopping = true;
      curl_multi_wakeup(multi);
      worker.join();
      for (auto& [easy, t] : running) {
        curl_multi_remove_handle(multi, easy);
        t->done(error("client shut down"));
      }
      running.clear();
      for (auto& t : incoming) t->done(error("client shut down"));
      incoming.clear();
    });
  }

  static void configure(Transfer& t) {
    CURL* h = t.easy.h;
    const RestRequest& r = t.request;
    curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    // A declared length past the bound is refused before any of the body is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.max_reply_bytes));
    const char* protocols = r.https_only ? "https" : "http,https";
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    if (r.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, r.ca_file->c_str());
    if (r.timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout->count()));
    t.headers.add("Expect:");
    if (r.bearer) t.headers.add("Authorization: Bearer " + *r.bearer);
    for (const auto& line : r.headers) t.headers.add(line);
    if (r.multipart) {
      t.mime.mime = curl_mime_init(h);
      curl_mimepart* part = curl_mime_addpart(t.mime.mime);
      curl_mime_name(part, r.multipart->part.c_str());
      curl_mime_filename(part, r.multipart->filename.c_str());
      curl_mime_data(part, r.multipart->bytes.data(), r.multipart->bytes.size());
      // Uploads are opaque to the host: never let the file name pick a type.
      curl_mime_type(part, "application/octet-stream");
      curl_easy_setopt(h, CURLOPT_MIMEPOST, t.mime.mime);
    } else if (r.body) {
      t.headers.add(r.content_type.empty() ? std::string("Content-Type:") : "Content-Type: " + r.content_type);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body->data());
    } else if (r.method == Method::Post || r.method == Method::Put) {
      // An empty body with a length of zero and no content type of its own.
      t.headers.add("Content-Type:");
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
    }
    // A body turns curl's request into a POST; name the method whenever it is not one.
    if (r.method != Method::Post && (r.method != Method::Get || r.body || r.multipart)) {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(r.method));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.headers.list);
  }

  void finish(CURL* easy, CURLcode code) {
    auto it = running.find(easy);
    if (it == running.end()) return;
    auto t = std::move(it->second);
    running.erase(it);
    curl_multi_remove_handle(multi, easy);
    if (code != CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      const std::string detail = t->errbuf[0] ? t->errbuf : curl_easy_strerror(code);
      const char* phrase = failure_phrase(code, status);
      // The checks before sending leave libcurl little to refuse; what it still does is said too.
      if (std::strcmp(phrase, "builder error") == 0) {
        t->done(refused(t->request, "libcurl refused the URL: " + detail));
        return;
      }
      t->done(transport_error(phrase, t->request, detail));
      return;
    }
    RestResponse resp;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &resp.status);
    char* ct = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &ct);
    if (ct) resp.content_type = ct;
    resp.body = std::move(t->body);
    t->done(std::move(resp));
  }

  void run() {
    while (!stopping) {
      {
        std::lock_guard lock(mutex);
        while (!incoming.empty()) {
          auto t = std::move(incoming.front());
          incoming.pop_front();
          if (!t->easy.h) {
            t->done(refused(t->request, "the client could not start a transfer"));
            continue;
          }
          configure(*t);
          CURL* easy = t->easy.h;
          CURLMcode mc = curl_multi_add_handle(multi, easy);
          if (mc != CURLM_OK) {
            t->done(transport_error("error sending request", t->request, curl_multi_strerror(mc)));
            continue;
          }
          running.emplace(easy, std::move(t));
        }
      }
      int still = 0;
      curl_multi_perform(multi, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  void submit(std::unique_ptr<Transfer> t) {
    {
      std::unique_lock lock(mutex);
      if (closed) {
        lock.unlock();
        t->done(error("client shut down"));
        return;
      }
      incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(multi);
  }
};

RestClient::RestClient() : impl_(std::make_unique<Impl>()) {}
RestClient::~RestClient() = default;

void RestClient::shutdown() { impl_->shutdown(); }

Task<Result<RestResponse>> RestClient::send(RestRequest request) {
  // A control character never belongs in a URL, and a NUL would cut it where libcurl reads it:
  // such a URL is refused whole, as it came, before it is parsed or changed at all.
  if (text::has_control(request.url)) co_return refused(request, "the URL holds a control character");
  encode_spaces(request.url);
  if (auto why = refusal(request)) co_return refused(request, *why);
  OneShot<Result<RestResponse>> outcome;
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = [outcome](Result<RestResponse> r) { outcome.set(std::move(r)); };
  impl_->submit(std::move(t));
  auto result = co_await outcome.wait();
  co_return result;
}

}  // namespace sorvek::net
