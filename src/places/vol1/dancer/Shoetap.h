#pragma once
// A small cartoon dancer that several places share: a flat figure of fifteen rounded strokes that walks along
// their floor and dances to the beat, drawn on the graphics into a square picture of its own (its portrait),
// which the host then shows in its scene. The host's `hear` calls `standOn`, `dance` and `preparePortrait`; its
// `encode` calls `encodePortrait` before drawing the scene that samples `portrait`.
#include <cstdint>
#include <memory>
#include <vector>

#include "places/vol1/dancer/ShoetapDancer.h"
#include "places/vol1/dancer/ShoetapRecords.h"

namespace lum {

class DynamicBuffer;
class FramePasses;
class Pipeline;
class RenderDevice;
class RenderTarget;
struct FrameUniforms;

class Shoetap {
 public:
  static constexpr const char* kTag = "Shoetap 1.0";
  static constexpr std::uint32_t kMostVertices = 9216;

  // Makes the portrait's pipeline and vertex buffer; false, after one line, when the dancer cannot be drawn.
  bool create(RenderDevice& device);
  bool ready() const { return ready_; }

  // Every frame before `dance`: the height (when above 0) and floorOnly; the first call also places the dancer.
  void standOn(const ShoetapFloor& floor);
  void dance(const ShoetapClock& clock, const ShoetapSound& sound, double beats);
  // Builds this frame's strokes into the vertex buffer; true when there is a portrait to draw.
  bool preparePortrait(unsigned side, int framing, double beats);
  // A portrait target of side × side, made when missing or of another size.
  bool ensurePortrait(unsigned side);
  // Draws the prepared portrait once; nothing without a successful `preparePortrait` since the last one.
  void encodePortrait(FramePasses& passes, const FrameUniforms& uniforms);

  const std::shared_ptr<RenderTarget>& portrait() const { return portrait_; }
  // The buffer rewritten each frame, for the host's frame watchers.
  const std::shared_ptr<DynamicBuffer>& vertexBuffer() const { return buffer_; }
  std::uint32_t vertexCount() const { return vertexCount_; }
  const std::vector<ShoetapVertex>& vertices() const { return vertices_; }

  ShoetapStage& stage() { return stage_; }
  const ShoetapDancer& dancer() const { return dancer_; }
  ShoetapDancer& dancer() { return dancer_; }
  float alongFloor() const { return dancer_.alongFloor(stage_); }
  void startLeaving() { dancer_.startLeaving(); }

 private:
  RenderDevice* device_ = nullptr;
  bool ready_ = false;
  ShoetapDancer dancer_;
  ShoetapStage stage_;
  bool placed_ = false;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<DynamicBuffer> buffer_;
  std::vector<ShoetapVertex> vertices_;
  std::shared_ptr<RenderTarget> portrait_;
  std::uint32_t vertexCount_ = 0;
  std::uint32_t portraitSide_ = 0;
};

}  // namespace lum
