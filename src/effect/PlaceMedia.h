#pragma once
// The user's pictures and videos and the program's own films as an opened place holds them: the slideshow and
// the two video walls made at opening from what the shell hands over, the textures they are shown through, and
// what a phrase mark does to them. The live place owns one; a place drawn inside another gets none.
#include <memory>

#include "effect/LivePlace.h"
#include "win/ChosenSlideshow.h"
#include "win/ChosenVideoWall.h"

namespace lum {

class RenderDevice;
struct EffectContext;
struct EffectDescriptor;

namespace win {

class PlaceMedia {
 public:
  // Videos are read at most this high, and an opening waits this long for a wall's first frame.
  static constexpr std::uint32_t kVideoHeight = 1080;
  static constexpr double kFirstFrameWait = 4.0;

  PlaceMedia() = default;
  PlaceMedia(PlaceMedia&&) = default;
  PlaceMedia& operator=(PlaceMedia&&) = default;
  // The effect is gone by then: the own video, the user's videos, then the slideshow.
  ~PlaceMedia();

  // What the descriptor asks for, put into the context: the empty slideshow for a place that shows pictures,
  // the chosen slideshow over it when there are pictures and a reader, and the walls when there are videos and
  // an opener.
  void open(const EffectDescriptor& descriptor, RenderDevice& device, const LivePlace::Services& services,
            std::uint32_t launch, EffectContext& context);

  // A phrase ended: the slideshow may turn to its next picture, and the user's wall tries its videos again.
  void phraseEnded();

  ChosenSlideshow* slideshow() const { return slideshow_.get(); }
  ChosenVideoWall* videos() const { return videos_.get(); }
  ChosenVideoWall* ownVideo() const { return ownVideo_.get(); }

 private:
  std::unique_ptr<ChosenSlideshow> slideshow_;
  std::unique_ptr<ChosenVideoWall> videos_;
  std::unique_ptr<ChosenVideoWall> ownVideo_;
};

// The texture a reduced picture is shown through: RGBA16Float at its size; empty for an empty picture or when
// the graphics refuse.
std::shared_ptr<Texture> slideshowTexture(RenderDevice& device, const ReducedImage& picture);

// The texture a video frame is shown through: RGBA8sRGB at its size, the film as its content rectangle (the
// whole frame when the film is empty); empty for a frame short of its bytes or when the graphics refuse. Called on
// the wall's reader thread.
std::shared_ptr<Texture> videoFrameTexture(RenderDevice& device, const VideoFrameBytes& frame, const VideoFilm& film);

}  // namespace win
}  // namespace lum
