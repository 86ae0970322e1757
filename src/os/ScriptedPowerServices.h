#pragma once
// Stand-ins for the desktop's power services on a message bus of a test's own: the battery service answering
// OnBattery and the power profiles service answering ActiveProfile, with the values the test sets. They answer
// from a thread of their own until destroyed.
#include <memory>
#include <string>

namespace lum::os {

class ScriptedPowerServices {
 public:
  // Serves on the bus at `address`; `withProfiles` false leaves the power profiles service out.
  ScriptedPowerServices(const std::string& address, bool withProfiles);
  ~ScriptedPowerServices();
  ScriptedPowerServices(const ScriptedPowerServices&) = delete;
  ScriptedPowerServices& operator=(const ScriptedPowerServices&) = delete;

  // Whether both names were taken on the bus.
  bool serving() const;
  void setOnBattery(bool onBattery);
  void setProfile(const std::string& profile);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lum::os
