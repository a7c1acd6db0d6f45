// How a command that sends one request answers the server's status: a 2xx is a success answered as
// the reply's JSON (or its text, when it is none), anything else a failure that names the command's
// action, the status with its reason and the body. Every such command passes the one table here,
// through `HostTest::expect_status_outcomes`.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sorvek::testing {

struct StatusCase {
  int status;
  std::string body;
  std::string content_type;
  bool ok;
  std::string tail;  // the answer as JSON text, or the failure after its action: " ({status}): {body}"
};

// Successes of every 2xx kind and body, failures of 3xx, 4xx and 5xx, a status without a reason, and
// bodies nested past the reader's bound.
const std::vector<StatusCase>& status_cases();

// A command, the request it sends (the path under the base URL's "/api") and the text its failures
// begin with.
struct OneRequest {
  std::string command;
  nlohmann::json args;
  std::string method;
  std::string path;
  std::string failure;
};

}  // namespace sorvek::testing
