#include "shell/gtk/memory_pressure.h"

#include <cstdlib>

namespace sorvek::shell {

namespace {

// Chosen with bench/soak (a page change every 0.4 s through every page). WebKit's own limit is
// the machine's memory up to 3 GB, and it starts giving memory back only past a third of that, so
// on a large machine the node trees of the pages a user has left pile up towards a gigabyte
// before the collector is pressed. The sizes are the process's own pages (private dirty; VmRSS
// adds some 170 MB of shared libraries): a signed-in page at rest holds about 90 MB, and the
// pages left behind add about 0.5 MB a visit until a full collection frees them.
constexpr unsigned memory_limit_mb = 400;
// Past 160 MB the engine drops its caches (fonts, styles, decoded resources) at every check, and
// past 220 MB it also asks the JavaScript collector for a full collection soon. Lower thresholds
// were measured too: they press the collector all the time, also at rest, and leave no less.
constexpr double conservative_fraction = 0.4;
constexpr double strict_fraction = 0.55;
// A check reads the process's whole memory map, some 25 ms of CPU: every 5 s that was a third of
// what a page at rest costs. Checking every 30 s (WebKit's own interval) leaves no more behind
// through a day of page changes, and checking every second or quarter second left no less.
constexpr double poll_interval_s = 30.0;

}  // namespace

WebKitMemoryPressureSettings* new_web_process_memory_settings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, memory_limit_mb);
  // Each threshold must stay above the conservative one and below 1 at every step: the strict
  // one (default 0.5) rises first.
  webkit_memory_pressure_settings_set_strict_threshold(settings, strict_fraction);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, conservative_fraction);
  webkit_memory_pressure_settings_set_poll_interval(settings, poll_interval_s);
  // No kill threshold: a web process that cannot shrink keeps running rather than losing the page.
  return settings;
}

// Removed pages' node trees die old: their wrappers have lived through several quick collections,
// which look only at new objects, and a full collection comes once the script heap has doubled,
// which the small heap of a page change hardly moves. Under memory pressure the engine (on this
// port) only hints that a full collection is due. So the trees of the pages a user has left piled
// up by some 8 MB a round through every page; with every collection a full one (the heap is tens
// of megabytes, marked beside the page) they go at the next collection. The engine reads this
// once, as each web process starts.
void apply_web_process_collector() { ::setenv("JSC_useGenerationalGC", "0", /*overwrite=*/0); }

}  // namespace sorvek::shell
