/*
 * Records each popup, then answers the oldest scripted id, or 0 once the script runs out.
 */
#include "os/ScriptedPopupMenus.h"

namespace lum::os {

std::uint32_t ScriptedPopupMenus::track(const std::vector<MenuItem>& items, ScreenPoint at) {
  shown.push_back({items, at});
  if (answers.empty()) return 0;
  const std::uint32_t id = answers.front();
  answers.pop_front();
  return id;
}

}  // namespace lum::os
