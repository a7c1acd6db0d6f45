/*
 * Supplies the one update endpoint and the public key fixed at compile time.
 */
#include "update/updater.h"

namespace sorvek::update {

UpdaterSettings built_in_updater_settings() { return {{SORVEK_UPDATE_ENDPOINT}, SORVEK_UPDATER_PUBKEY}; }

}  // namespace sorvek::update
