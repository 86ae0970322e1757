#pragma once
// Popup menus for tests: each popup is recorded with where it was shown, and answers the next of the ids the
// test scripted (0, dismissed, when none is left).
#include <deque>
#include <vector>

#include "os/PopupMenus.h"

namespace lum::os {

class ScriptedPopupMenus final : public PopupMenus {
 public:
  struct Shown {
    std::vector<MenuItem> items;
    ScreenPoint at;
  };

  std::uint32_t track(const std::vector<MenuItem>& items, ScreenPoint at) override;
  ScreenPoint pointer() const override { return pointerAt; }

  std::deque<std::uint32_t> answers;  // one id a popup, oldest first
  std::vector<Shown> shown;
  ScreenPoint pointerAt;
};

}  // namespace lum::os
