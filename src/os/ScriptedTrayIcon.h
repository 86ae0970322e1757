#pragma once
// A tray icon for tests: the test posts the person's clicks and the tray's comings and goings.
#include <vector>

#include "os/TrayIcon.h"

namespace lum::os {

class ScriptedTrayIcon final : public TrayIcon {
 public:
  bool shown() const override { return inTray; }
  std::vector<TrayEvent> takeEvents() override;

  bool inTray = true;
  std::vector<TrayEvent> posted;
};

}  // namespace lum::os
