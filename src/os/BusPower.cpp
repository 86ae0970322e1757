// The power services over the system's message bus through GIO. Each read asks both services once, with a
// short time-out, so a service that hangs cannot hold up the main loop for long.
#include <gio/gio.h>

#include "os/PowerState.h"

namespace lum::os {
namespace {

constexpr int answerMilliseconds = 250;

// One property of a service, or null when the service is absent, refuses or is slow.
GVariant* property(GDBusConnection* bus, const char* service, const char* object, const char* interface,
                   const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, service, object, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, answerMilliseconds, nullptr, nullptr);
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

class BusPowerSource final : public PowerSource {
 public:
  explicit BusPowerSource(GDBusConnection* bus) : bus_(bus) {}
  ~BusPowerSource() override {
    if (bus_ != nullptr) g_object_unref(bus_);
  }
  BusPowerSource(const BusPowerSource&) = delete;
  BusPowerSource& operator=(const BusPowerSource&) = delete;

  PowerReadings read() override {
    PowerReadings readings;
    if (bus_ == nullptr) return readings;
    if (GVariant* battery = property(bus_, "org.freedesktop.UPower", "/org/freedesktop/UPower",
                                     "org.freedesktop.UPower", "OnBattery")) {
      if (g_variant_is_of_type(battery, G_VARIANT_TYPE_BOOLEAN)) {
        readings.batteryKnown = true;
        readings.onBattery = g_variant_get_boolean(battery) != FALSE;
      }
      g_variant_unref(battery);
    }
    if (GVariant* profile = property(bus_, "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles",
                                     "net.hadess.PowerProfiles", "ActiveProfile")) {
      if (g_variant_is_of_type(profile, G_VARIANT_TYPE_STRING)) {
        readings.profileKnown = true;
        readings.profile = g_variant_get_string(profile, nullptr);
      }
      g_variant_unref(profile);
    }
    return readings;
  }

 private:
  GDBusConnection* bus_;
};

}  // namespace

bool onBatteryOrSaver(const PowerReadings& readings) {
  const bool battery = readings.batteryKnown && readings.onBattery;
  const bool saver = readings.profileKnown && readings.profile == "power-saver";
  return battery || saver;
}

std::unique_ptr<PowerSource> makeBusPowerSource() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  // A bus that goes away must not end the program, as GIO's shared connections do by default.
  if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
  return std::make_unique<BusPowerSource>(bus);
}

}  // namespace lum::os
