// One payer as the server writes it, the record the host benchmarks fill their list replies with.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sorvek::bench {

inline nlohmann::json bench_payer(int i) {
  return {{"id", "mzk-" + std::to_string(1000000 + i)},
          {"name", "Muzakki Nomor " + std::to_string(i)},
          {"jenis_kelamin", i % 2 ? "L" : "P"},
          {"jumlah_tanggungan", i % 7},
          {"phone", "0812" + std::to_string(10000000 + i)},
          {"alamat", "Jl. Masjid Raya No. " + std::to_string(i)},
          {"rt", "00" + std::to_string(i % 9 + 1)},
          {"rw", "01"},
          {"is_active", i % 5 != 0},
          {"created_at", "2024-05-01T08:00:00.000000Z"}};
}

}  // namespace sorvek::bench
