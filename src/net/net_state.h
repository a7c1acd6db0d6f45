// The network state: the API base URL and the one shared REST client, built at start-up and
// managed for the whole process.
#pragma once

#include <memory>
#include <string>

#include "net/rest.h"

namespace sorvek::net {

struct NetState {
  std::string base_url;
  std::shared_ptr<RestClient> client;
};

}  // namespace sorvek::net
