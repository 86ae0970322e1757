#pragma once
// Whether the computer runs on battery or saves power, as the desktop's power services tell it: UPower for the
// battery, power-profiles-daemon for the power-saver profile, both over the system's message bus. A service
// that is absent or does not answer reads as mains power and no saving.
#include <memory>
#include <string>

namespace lum::os {

struct PowerReadings {
  bool batteryKnown = false;  // the battery service answered
  bool onBattery = false;
  bool profileKnown = false;  // the power profiles service answered
  std::string profile;        // its active profile, such as "balanced" or "power-saver"
};

// True on battery, or while the power-saver profile is active.
bool onBatteryOrSaver(const PowerReadings& readings);

class PowerSource {
 public:
  virtual ~PowerSource() = default;
  // Asks the services afresh.
  virtual PowerReadings read() = 0;
};

// The services on the system's message bus (the one DBUS_SYSTEM_BUS_ADDRESS names, when set). Without a bus
// the source answers as on mains power.
std::unique_ptr<PowerSource> makeBusPowerSource();

}  // namespace lum::os
