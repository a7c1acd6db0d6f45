// The stand-in server's JSON body and field readers: bad input is a 4xx error (ApiError), never a
// crash or another exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ds = sorvek::devserver;
  httplib::Request req;
  req.body.assign(reinterpret_cast<const char*>(data), size);
  try {
    const auto body = ds::object_body(req);
    ds::FieldErrors errors;
    for (const char* key : {"name", "phone", "amount", "date", "id", ""}) {
      (void)ds::opt_text(body, key, errors, 16);
      (void)ds::required_text(body, key, errors, "wajib");
      (void)ds::opt_number(body, key, errors);
    }
    errors.raise_if_any();
  } catch (const ds::ApiError& e) {
    if (e.status < 400 || e.status > 499) throw;
  }
  (void)ds::parse_number(req.body);
  (void)ds::is_iso_date(req.body);
  return 0;
}
