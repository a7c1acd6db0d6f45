#pragma once

#include <webkit2/webkit2.h>

namespace sorvek::shell {

/// The bounds the web process keeps its memory within, the same on every machine (free it with
/// webkit_memory_pressure_settings_free). WebKit's own bounds follow the machine's memory.
WebKitMemoryPressureSettings* new_web_process_memory_settings();

/// Tells the web processes started from now on to collect their whole JavaScript heap at every
/// collection. Sets process environment: call before any other thread starts. A value already in
/// the environment is kept.
void apply_web_process_collector();

}  // namespace sorvek::shell
