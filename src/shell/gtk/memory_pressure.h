#pragma once

#include <webkit2/webkit2.h>

namespace sorvek::shell {

/// The bounds the web process keeps its memory within, the same on every machine (free it with
/// webkit_memory_pressure_settings_free). WebKit's own bounds follow the machine's memory.
WebKitMemoryPressureSettings* new_web_process_memory_settings();

}  // namespace sorvek::shell
