// Battery and power saving: the decision from what the services answer, and the real reading over a message
// bus of the test's own with stand-in services, or with no bus at all.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>

#include "os/PowerState.h"
#include "os/ScriptedPowerServices.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum::os {
namespace {

// The answer is true when the battery is known and in use, or when the profile is known and is
// power-saver. An unknown reading counts for nothing, so the second row's power-saver text with
// profileKnown false still gives false.
TEST(Power, BatteryOrThePowerSaverProfileOnlyWhenAServiceSaysSo) {
  struct Case {
    PowerReadings readings;
    bool expected;
  };
  const Case cases[] = {
      {{false, false, false, ""}, false},          {{false, true, false, "power-saver"}, false},
      {{true, false, true, "balanced"}, false},    {{true, true, false, ""}, true},
      {{true, false, true, "power-saver"}, true},  {{false, false, true, "power-saver"}, true},
      {{true, false, true, "performance"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onBatteryOrSaver(c.readings), c.expected)
        << c.readings.batteryKnown << c.readings.onBattery << c.readings.profileKnown << c.readings.profile;
  }
}

// A message bus of the test's own, ended with the test.
class PrivateBus {
 public:
  // dbus-daemon forks and prints the address on one line and the pid on the next. If it cannot
  // run, address stays empty and pid stays 0.
  PrivateBus() {
    std::istringstream printed(
        testing::commandOutput("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null"));
    std::getline(printed, address);
    printed >> pid;
  }
  ~PrivateBus() {
    // The pid check matters: kill with 0 would signal the whole process group, this test included.
    if (pid > 0) ::kill(pid, SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  std::string address;
  int pid = 0;
};

TEST(Power, WithoutABusTheComputerReadsAsOnMains) {
  testing::TempFolder temp;
  testing::ScopedEnvironment environment;
  // A socket path inside an empty temporary folder, so nothing answers there and both readings
  // come back unknown.
  environment.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + temp.file("no-bus"));
  const PowerReadings readings = makeBusPowerSource()->read();
  EXPECT_FALSE(readings.batteryKnown);
  EXPECT_FALSE(readings.profileKnown);
  EXPECT_FALSE(onBatteryOrSaver(readings));
}

TEST(Power, ReadsTheServicesOnTheSystemBusAndTakesAnAbsentOneAsMains) {
  PrivateBus bus;
  if (bus.address.empty()) GTEST_SKIP() << "no message bus daemon";
  testing::ScopedEnvironment environment;
  environment.set("DBUS_SYSTEM_BUS_ADDRESS", bus.address);
  {
    // The second argument adds a power profiles service; the later battery-only instance passes
    // false. The braces end these services before that instance starts on the same bus.
    ScriptedPowerServices services(bus.address, true);
    ASSERT_TRUE(services.serving());
    const std::unique_ptr<PowerSource> power = makeBusPowerSource();
    PowerReadings readings = power->read();
    EXPECT_TRUE(readings.batteryKnown);
    EXPECT_FALSE(readings.onBattery);
    EXPECT_TRUE(readings.profileKnown);
    EXPECT_EQ(readings.profile, "balanced");
    EXPECT_FALSE(onBatteryOrSaver(readings));
    // The same source is read again after each change, and each answer must follow the services'
    // new state.
    services.setOnBattery(true);
    EXPECT_TRUE(onBatteryOrSaver(power->read()));
    services.setOnBattery(false);
    services.setProfile("power-saver");
    EXPECT_TRUE(onBatteryOrSaver(power->read()));
  }
  ScriptedPowerServices batteryOnly(bus.address, false);
  ASSERT_TRUE(batteryOnly.serving());
  // With no profiles service to report it, this profile goes unseen, so the reading stays unknown
  // and the answer is mains.
  batteryOnly.setProfile("power-saver");
  const PowerReadings readings = makeBusPowerSource()->read();
  EXPECT_TRUE(readings.batteryKnown);
  EXPECT_FALSE(readings.profileKnown) << "no power profiles service on this bus";
  EXPECT_FALSE(onBatteryOrSaver(readings));
}

}  // namespace
}  // namespace lum::os
