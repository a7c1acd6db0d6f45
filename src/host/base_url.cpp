// The REST server's base URL, a build setting (SORVEK_API_BASE_URL). Only this file is compiled with
// it, so that builds for different servers (the test build, scripts/run's, the package's) differ in
// this one object and share every other through the compiler cache.
#include "host/host.h"

namespace sorvek {

std::string default_base_url() { return SORVEK_API_BASE_URL; }

}  // namespace sorvek
