#pragma once
// Facts about this computer that can be read from any thread (files of the kernel and of the desktop's settings,
// plain system calls), for a place that shows them while its gatherer runs off the main thread.
#include <cstdint>
#include <optional>
#include <string>

namespace lum::os {

// Physical processor cores: distinct (package, core) pairs under the kernel's processor topology folder (normally
// "/sys/devices/system/cpu"); 0 when none can be read.
int physicalCores(const std::string& processorsFolder);

// Outputs of the graphics whose connector reports a screen attached, under the kernel's display folder (normally
// "/sys/class/drm"); 0 when none can be read.
int connectedScreens(const std::string& displayFolder);

// The desktop asks programs for their dark look, as its toolkit settings file says (gtk-3.0's settings.ini under
// the user's configuration folder): the dark preference set, or a theme whose name ends in "dark".
bool desktopPrefersDark(const std::string& configFolder);

// The user's configuration folder: XDG_CONFIG_HOME, else HOME's ".config"; empty when neither is set.
std::string configFolder();

struct SystemUptime {
  std::uint64_t seconds = 0;
  std::uint64_t memoryBytes = 0;
};
// Seconds since the system started and the memory it has in all; nothing when the system cannot say.
std::optional<SystemUptime> systemUptime();

// The computer's name as the system gives it (its host name); empty when it cannot be read.
std::string hostName();

}  // namespace lum::os
