#pragma once
// A pair of picture-sized canvases a place draws into on alternate frames, so that each frame can read the
// previous frame's picture (trails, feedback, smearing), and the copy of the finished canvas into the program's
// screen pass. A change of size while paused carries the last picture into the new pair; a frame whose canvas
// pass cannot be opened shows the last finished picture again.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "render/FramePasses.h"
#include "render/Resources.h"

namespace lum {

class EncodeScope;
class PassScope;
class RenderDevice;

class CanvasStage {
 public:
  // The colour a canvas pass clears its canvas to before the place draws.
  static constexpr std::array<double, 4> kClearColour{0.0039, 0.0075, 0.0222, 1.0};

  // Makes the pipeline that copies a canvas to the screen; false, with one log line, when it is refused.
  bool create(RenderDevice& device);

  // The size of the canvases; 0 before the first resize.
  std::uint32_t width() const;
  std::uint32_t height() const;

  // Called every frame before `open` with the picture's size; a side of 0 counts as 1. False, with one log line,
  // when a canvas cannot be made: the previous pair and its picture stay.
  bool resize(RenderDevice& device, std::uint32_t width, std::uint32_t height);

  // Opens this frame's pass on the other canvas of the pair, cleared, reading the canvas drawn last frame and
  // every target of `extraReads`. None while paused (the last picture stays), before a pair exists, or when the
  // graphics refuse the pass.
  std::unique_ptr<PassScope> open(FramePasses& passes, std::span<const RenderTarget* const> extraReads,
                                  bool paused);

  // After the place has drawn into the scope `open` gave it and closed it: the current canvas holds this
  // frame's finished picture.
  void markDrawn();

  // With `now`, the canvas drawn this frame; otherwise the one holding the latest finished picture, or none.
  std::shared_ptr<RenderTarget> target(bool now) const;
  // The canvas last frame's pass drew, which this frame's pass reads; none before a pair exists.
  RenderTarget* previousTarget() const;

  // Draws the canvas holding the latest finished picture into the program's screen pass with the frame's uniform
  // block; nothing before a picture was finished.
  void drawToScreen(EncodeScope& scope, const FrameUniforms& uniforms) const;
  // The same through the place's own `compose` pipeline, without depth or culling.
  void composeToScreen(const ScreenDraw& screen, const std::shared_ptr<Pipeline>& compose,
                       const FrameUniforms& uniforms) const;

  bool drawn() const { return drawn_; }
  bool hasPicture() const { return hasPicture_; }
  bool ready() const { return ready_; }
  // A freshly drawn canvas has reached the screen since the pair was made; the place sets it after showing one.
  bool shownOnce() const { return shownOnce_; }
  void setShownOnce() { shownOnce_ = true; }

 private:
  bool carryHeldPicture(FramePasses& passes);

  std::array<std::shared_ptr<RenderTarget>, 2> canvases_;
  std::shared_ptr<RenderTarget> held_;
  std::shared_ptr<Pipeline> copy_;
  PassDescription canvasPass_;
  unsigned current_ = 0;
  bool shownOnce_ = false;
  bool drawn_ = false;
  bool hasPicture_ = false;
  unsigned lastIndex_ = 0;
  bool carryPending_ = false;
  unsigned previous_ = 0;
  bool ready_ = false;
};

}  // namespace lum
