// No updater module is linked in yet: updater calls answer with an error. The updater module
// replaces this file with its own make_updater.
#include "shell/updater_hook.h"

namespace sorvek::shell {

std::shared_ptr<UpdaterHook> make_updater(const UpdaterSettings&, const std::string&) { return nullptr; }

}  // namespace sorvek::shell
