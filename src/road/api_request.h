// The generic pass-through: the front end names a method, a path and a body, and the host sends it
// to the REST server with the session token. A 401 signs the session out ("Unauthorized"). A 2xx
// JSON body is answered as the text it is (carry_json_text: checked, never built into a value), any
// other 2xx body as a JSON string; an error status answers "API Error ({status}): {compact body}".
// A POST to "/auth/logout" the server does not settle is kept, and a call first sends the kept
// ones, or waits for their send under way (road/logout.h says when it does not wait).
#pragma once

#include <optional>
#include <string>

#include "ground/registry.h"

namespace sorvek::road {

struct ApiRequest {
  std::string method;
  std::string path;
  std::optional<json> body;  // absent or null: no body
};

Result<ApiRequest> read_api_request(const json& value);

// Full upper-casing as far as it can ever produce one of the four method names.
std::string upper_method(const std::string& method);

Task<Result<json>> api_request(ShellHandle app, ApiRequest request);

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::road
