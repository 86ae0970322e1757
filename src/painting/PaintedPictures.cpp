#include "painting/PaintedPictures.h"

#include <algorithm>
#include <cmath>

#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"
#include "win/VideoWall.h"

namespace lum {
namespace {

// The part of a video frame that holds the picture, from the frame's own size and the film's visible rectangle;
// the whole frame when either is unknown.
std::array<float, 4> visiblePart(const TextureDescription& frame) {
  const ContentRect& shown = frame.content;
  const double width = frame.width, height = frame.height;
  const bool known = width > 0 && height > 0 && std::isfinite(shown.x) && std::isfinite(shown.y) &&
                     std::isfinite(shown.width) && std::isfinite(shown.height) && shown.width > 0 &&
                     shown.height > 0;
  if (!known) return {0, 0, 1, 1};
  const double x0 = std::clamp(shown.x / width, 0.0, 1.0), y0 = std::clamp(shown.y / height, 0.0, 1.0);
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(std::min(1 - x0, shown.width / width)),
          static_cast<float>(std::min(1 - y0, shown.height / height))};
}

}  // namespace

void PaintedPictures::step(PhotoSlideshow* photos, VideoWall* videos, double dt) {
  if (photos != nullptr) photos->advance(dt);
  if (videos != nullptr && videos->count() > 0) videos->advance(dt);
  videoFrame = videos != nullptr ? videos->currentFrame() : nullptr;
  float coming = 0;
  picture.reset();
  previous.reset();
  if (photos != nullptr && photos->ready()) {
    // The slideshow's picture coming in is shown over the one it replaces as it fades in; one made ahead of its
    // change, not yet fading in, is not shown.
    SlideshowFrame frame = photos->frame();
    const bool changing = frame.incoming != nullptr && frame.fade > 0;
    if (!videoFrame) {
      picture = changing ? std::move(frame.incoming) : std::move(frame.current);
      if (changing) previous = std::move(frame.current);
    }
    coming = frame.fade;
  }
  source = videoFrame ? 2 : (picture ? 1 : 0);
  fade = previous && std::isfinite(coming) ? std::clamp(coming, 0.0f, 1.0f) : 0.0f;
  videoRect = {0, 0, 1, 1};
  if (videoFrame) {
    videoRect = visiblePart(videoFrame->description());
    ++videoFramesShown;
  }
}

}  // namespace lum
