#pragma once
// The bead maze's room and toy mesh drawn once into a kept colour and depth picture, and put back each frame
// with their depth before the beads. The toy never changes and the camera swings slowly, so the picture is drawn
// again only when the swing has moved the toy by a pixel, or the picture's size changed: the mesh's vertex work,
// the dearest part of the frame on a software graphics device, is then done a few times a second at most.
#include <cstdint>
#include <memory>

#include "render/Geometry.h"

namespace lum {

class DepthState;
class EncodeScope;
class FramePasses;
class PassScope;
class Pipeline;
class RenderDevice;
class RenderTarget;

class BeadMazeKeptToy {
 public:
  // The pipeline that puts the picture back and the kept pass's two depth states; false when refused.
  bool create(RenderDevice& device);
  // True when the picture must be drawn again to stand for `yaw` at `size`: none kept, another size, or the
  // toy moved by a pixel or more.
  bool stale(double yaw, PixelSize size) const;
  // Opens the cleared pass over the picture (made again for a new size) that then stands for `yaw`; null, and
  // nothing kept, when the device refuses.
  std::unique_ptr<PassScope> redraw(FramePasses& passes, PixelSize size, double yaw);
  // Keeps the picture for this frame's screen pass, which samples it.
  void keepFor(FramePasses& passes) const;
  // Forgets the picture, as when a frame came without passes to keep it by.
  void forget() { size_ = {}; }
  bool shows(PixelSize size) const { return size_.width && size_ == size; }
  double yaw() const { return yaw_; }
  // The two pictures the screen pass samples; null before the first redraw.
  const RenderTarget* colour() const { return colour_.get(); }
  const RenderTarget* depth() const { return depth_.get(); }
  // Puts the picture and its depth back on the screen pass (which must write depth).
  void show(EncodeScope& scope, const std::shared_ptr<DepthState>& depthOn) const;

  const std::shared_ptr<DepthState>& depthOff() const { return depthOff_; }
  const std::shared_ptr<DepthState>& depthOn() const { return depthOn_; }

 private:
  bool makeTargets(PixelSize size);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<DepthState> depthOff_;
  std::shared_ptr<DepthState> depthOn_;
  std::shared_ptr<RenderTarget> colour_;
  std::shared_ptr<RenderTarget> depth_;
  PixelSize size_{};
  double yaw_ = 0;
};

}  // namespace lum
