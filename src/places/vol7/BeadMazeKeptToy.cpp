/*
 * Keeps one colour and depth picture of the room and toy, and decides when it must be drawn again.
 * `create` makes the put-back pipeline and two depth states. `stale` projects the toy's outer
 * points through the kept camera and the asked one. `redraw` makes the targets again when the size
 * changes and opens a cleared pass over them. `keepFor` hands the targets to the frame's passes,
 * and `show` samples both targets with one fullscreen triangle. A zero `size_` means nothing is
 * kept, and only a pass that actually opens sets it.
 */
#include "places/vol7/BeadMazeKeptToy.h"

#include "places/vol7/BeadMazeView.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Below a pixel the kept picture stands for the camera as it is: the picture has no smoother edges to show less.
constexpr float kRedrawDrift = 1.0f;

// Width over height: 1920 x 1080 gives about 1.78.
float aspectOf(PixelSize size) { return float(size.width) / float(size.height); }

}  // namespace

bool BeadMazeKeptToy::create(RenderDevice& device) {
  device_ = &device;
  pipeline_ = device.createPipeline("fullscreenVertex", "beadmazeKeptFragment", PixelFormat::RGBA16Float, true,
                                    false, false, false, 1);
  depthOff_ = device.createDepthState(false, false);
  depthOn_ = device.createDepthState(true, true);
  // Starts with nothing kept, so the first `stale` call answers true.
  size_ = {};
  return pipeline_ && depthOff_ && depthOn_;
}

bool BeadMazeKeptToy::stale(double yaw, PixelSize size) const {
  if (!shows(size)) return true;
  const float width = float(size.width);
  const float height = float(size.height);
  const float aspect = aspectOf(size);
  // Both cameras are fitted at the same aspect, so only the change in yaw can move a point.
  return beadMazeDrift(beadMazeCamera(aspect, yaw_), beadMazeCamera(aspect, yaw), width, height) >= kRedrawDrift;
}

bool BeadMazeKeptToy::makeTargets(PixelSize size) {
  // At the same size the targets are reused, and a redraw only clears them again in a new pass.
  if (colour_ && depth_ && colour_->description().width == size.width &&
      colour_->description().height == size.height) {
    return true;
  }
  // Drops this object's hold on the old targets before asking the device for targets of the new
  // size.
  colour_.reset();
  depth_.reset();
  TextureDescription colour = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  // Both targets are made readable, because `show` samples them through their read views.
  colour.read = 1;
  TextureDescription depth = describePicture(size.width, size.height, PixelFormat::Depth32Float);
  depth.read = 1;
  colour_ = device_->createRenderTarget(colour);
  depth_ = device_->createRenderTarget(depth);
  return colour_ && depth_;
}

std::unique_ptr<PassScope> BeadMazeKeptToy::redraw(FramePasses& passes, PixelSize size, double yaw) {
  // Cleared first, so any failure below leaves nothing kept and the next `stale` call returns
  // true.
  size_ = {};
  if (size.empty() || !device_ || !makeTargets(size)) return nullptr;
  PassDescription description;
  description.label = "bead maze's room and toy";
  description.colorAttachments.push_back({colour_.get(), LoadAction::Clear, StoreAction::Store, {0, 0, 0, 1}});
  description.depth = {depth_.get(), LoadAction::Clear, StoreAction::Store, 1.0};
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return nullptr;
  // Size and yaw are recorded only once the pass exists.
  size_ = size;
  yaw_ = yaw;
  return scope;
}

void BeadMazeKeptToy::keepFor(FramePasses& passes) const {
  // With nothing kept there is nothing to hand over.
  if (!size_.width) return;
  passes.keep(colour_);
  passes.keep(depth_);
}

void BeadMazeKeptToy::show(EncodeScope& scope, const std::shared_ptr<DepthState>& depthOn) const {
  scope.setDepthState(depthOn);
  scope.setPipeline(pipeline_);
  // The colour picture goes in slot 0 and its depth in slot 1.
  scope.setTexture(colour_->readView(), 0);
  scope.setTexture(depth_->readView(), 1);
  scope.drawFullscreenTriangle();
}

}  // namespace lum
