/*
 * Hands the caller every tray event the test posted, leaving the queue empty.
 */
#include "os/ScriptedTrayIcon.h"

#include <utility>

namespace lum::os {

std::vector<TrayEvent> ScriptedTrayIcon::takeEvents() { return std::exchange(posted, {}); }

}  // namespace lum::os
