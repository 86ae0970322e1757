#include "app/HeldShow.h"

#include <utility>

namespace lum::win {

void restAfterPresent(vulkan::PresentStatus status, const std::function<void(int)>& rest) {
  if (status == vulkan::PresentStatus::notShown) rest(notShownRestMilliseconds);
}

HeldShow::HeldShow(std::function<void(int)> rest)
    : rest_(std::move(rest)), draw_([this](vulkan::Frame&, PixelSize) { return picture_; }) {}

bool HeldShow::present(vulkan::VulkanPresenter& presenter, std::shared_ptr<RenderTarget> picture) {
  picture_ = std::move(picture);
  const vulkan::PresentStatus status = presenter.present(draw_, false).status;
  // The presenter's frame keeps what it shows; the held picture itself stays with its owner.
  picture_.reset();
  restAfterPresent(status, rest_);
  return status != vulkan::PresentStatus::lost;
}

}  // namespace lum::win
