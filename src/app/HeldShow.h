#pragma once
// While no place is live (a new one is opening), the closed place's last picture is shown again on every pass
// of the main loop. A present the screen could not take (no screen image was free) rests for input like a
// drawn frame that was not shown, so the loop never spins; lost graphics let the picture go.
#include <functional>
#include <memory>

#include "render/vulkan/Presenter.h"

namespace lum::win {

// The wait after a frame that was not shown.
inline constexpr int notShownRestMilliseconds = 10;

// After a present: a frame not shown rests for input before the next pass.
void restAfterPresent(vulkan::PresentStatus status, const std::function<void(int)>& rest);

class HeldShow {
 public:
  // `rest` waits for input for at most the given milliseconds.
  explicit HeldShow(std::function<void(int)> rest);

  // Presents the held picture as it is, drawing nothing into it; false when the graphics were lost and the
  // picture is to be released.
  bool present(vulkan::VulkanPresenter& presenter, std::shared_ptr<RenderTarget> picture);

 private:
  std::function<void(int)> rest_;
  std::shared_ptr<RenderTarget> picture_;
  vulkan::DrawFrame draw_;  // made once, so that a pass allocates nothing
};

}  // namespace lum::win
