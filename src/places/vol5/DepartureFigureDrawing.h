#pragma once
// The two working figures drawn over the shown eye's picture: the body both share, skinned by its weights to
// each figure's posed bones, and each figure's tool (the mop's handle and head, the floor machine's handle and
// base) carried by its two frames. They are posed afresh every frame from the beats counted, so nothing of the
// pose is kept, and hidden where the eye's facing guide says the hall stands in front of them.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "places/vol5/DepartureFrameRecord.h"
#include "places/vol5/DepartureLiveRecord.h"
#include "places/vol5/DepartureMapsView.h"

namespace lum {

class Buffer;
class DepthState;
class EncodeScope;
class FramePasses;
class Pipeline;
class RenderDevice;
class RenderTarget;

class DepartureFigureDrawing {
 public:
  // Where the figures are seen from: the eye's record (position, tangent slot, look-at point), the picture's
  // aspect and size in pixels, and whether the facing guide is bound at texture 1.
  struct View {
    std::array<float, 8> eye{};
    float aspect = 1;
    float width = 1, height = 1;
    bool facingBound = false;
  };
  // Figure one's placement in the hall, then figure two's, a quarter turn about the vertical.
  static constexpr std::array<BoneTransform, 2> kPlacements = {{{1, 0, 0, -6.15f, 0, 1, 0, 0, 0, 0, 1, 12.0f},
                                                                {0, 0, -1, -2.5f, 0, 1, 0, 0, 1, 0, 0, 57.5f}}};

  // Meshes the figure and both tools, weights the body to its bones and hands every mesh to the device.
  bool make(RenderDevice& device);
  // Figure one's stroke takes four beats, figure two's eight.
  void pose(double beats, const BirdRecord& bird);
  void draw(EncodeScope& scope, const std::shared_ptr<DepthState>& depth, const View& view) const;
  const DepartureLiveRecord& record() const { return live_; }
  // The two figure passes at the frame picture's size: the figures and the pigeon as seen, over the hall's depth
  // from the still hall's map 0, four samples resolved into `figuresPicture`; then mirrored in each polished
  // plane that can show them, into `mirroredFiguresPicture`. False when a picture cannot be made, a map is
  // missing or no figure part exists.
  bool drawFigures(FramePasses& passes, unsigned width, unsigned height, const DepartureFrameRecord& frame,
                   const DepartureMapsView& maps);
  RenderTarget* figuresPicture() const { return figuresPicture_.get(); }
  RenderTarget* mirroredFiguresPicture() const { return mirroredFiguresPicture_.get(); }

 private:
  struct Part {
    std::shared_ptr<Buffer> vertices, indices, skin;
    std::uint32_t indexCount = 0;
    std::int32_t set = -1;  // -1 the shared body; 0, 1 the mop's handle and head; 2, 3 the machine's
    std::int32_t material = 0;
  };
  bool upload(RenderDevice& device, const TriangleMesh& mesh, std::int32_t set, std::int32_t material,
              const std::vector<SkinWeights>* skin);

  FigureRig rig_;
  std::vector<Part> parts_;
  std::shared_ptr<Pipeline> pipeline_;
  DepartureLiveRecord live_{};
  std::shared_ptr<RenderTarget> figuresPicture_, mirroredFiguresPicture_;
};

}  // namespace lum
