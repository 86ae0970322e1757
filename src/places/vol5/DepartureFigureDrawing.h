#pragma once
// The two working figures and the pigeon, drawn live over the traced hall. Made once: the body both figures
// share, weighted to its bones, each figure's tool (the mop's handle and head, the floor machine's handle and
// base) and the pigeon's body and four wing pieces, with the capsules the traced hall shades them by. Posed
// afresh every frame from the beats counted and the bird's clocks, so nothing of the pose is kept. Drawn twice a
// frame at the frame picture's size: as seen, hidden behind the still hall's depth, and mirrored in each
// polished plane that can show them; both pictures hold colours multiplied by their coverage, for the frame to
// lay over the hall.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "places/vol5/DepartureFigureCapsules.h"
#include "places/vol5/DepartureFigureMirrors.h"
#include "places/vol5/DepartureFrameRecord.h"
#include "places/vol5/DepartureLiveRecord.h"
#include "places/vol5/DepartureMapsView.h"

namespace lum {

class Buffer;
class DepthState;
class FramePasses;
class PassScope;
class Pipeline;
class RenderDevice;
class RenderTarget;

class DepartureFigureDrawing {
 public:
  static constexpr const char* kTag = "DepartureEffect 0.1";
  // How much coarser the figures' and the pigeon's meshes are on a device that draws with the processor.
  static constexpr float kProcessorCoarser = 2;
  // Figure one's placement in the hall, then figure two's, a quarter turn about the vertical.
  static constexpr std::array<BoneTransform, 2> kPlacements = {{{1, 0, 0, -6.15f, 0, 1, 0, 0, 0, 0, 1, 12.0f},
                                                                {0, 0, -1, -2.5f, 0, 1, 0, 0, 1, 0, 0, 57.5f}}};

  // Meshes the figure, both tools and the pigeon, weights the body to its bones, measures the capsules, hands
  // every mesh to the device and makes the pipelines; false when any of it cannot be made. On a device that draws
  // with the processor the meshes are coarser and the figures show mirrored in the floor alone.
  bool make(RenderDevice& device, bool processor = false);
  // Figure one's stroke takes four beats, figure two's eight.
  void pose(double beats, const BirdRecord& bird);
  const DepartureLiveRecord& record() const { return live_; }
  const BoneRadii& boneRadii() const { return boneRadii_; }
  // The two figure passes at the frame picture's size: the figures and the pigeon as seen, over the hall's depth
  // from the still hall's map 0, four samples resolved into `figuresPicture` (one, straight into it, on the
  // processor); then mirrored in each polished plane that can show them, into `mirroredFiguresPicture`. False
  // when a picture cannot be made, a map is missing or no figure part exists.
  bool drawFigures(FramePasses& passes, unsigned width, unsigned height, const DepartureFrameRecord& frame,
                   const DepartureMapsView& maps);
  RenderTarget* figuresPicture() const { return figuresPicture_.get(); }
  RenderTarget* mirroredFiguresPicture() const { return mirroredFiguresPicture_.get(); }

 private:
  // One mesh on the GPU. `set`: -1 the body both figures share; 0, 1 figure one's handle and tool foot; 2, 3
  // figure two's; 4 the pigeon's body and 5 to 8 its wing pieces.
  struct Part {
    std::shared_ptr<Buffer> vertices, indices, skin;
    std::uint32_t indexCount = 0;
    std::int32_t set = -1;
    std::int32_t material = 0;
  };
  bool upload(RenderDevice& device, const TriangleMesh& mesh, std::int32_t set, std::int32_t material,
              const std::vector<SkinWeights>* skin);
  bool makePipelines(RenderDevice& device);
  bool keepPictures(unsigned width, unsigned height);
  bool drawSeen(FramePasses& passes, const DepartureFrameRecord& frame, const DepartureMapsView& maps);
  bool drawMirrored(FramePasses& passes, const DepartureFrameRecord& frame, const DepartureMapsView& maps);
  // Every part of group 0 (figure one), 1 (figure two) or 2 (the pigeon), mirrored across the plane of `axis`
  // and `offset` unless `axis` is -1.
  void drawGroup(PassScope& scope, int group, std::int32_t axis, float offset) const;

  RenderDevice* device_ = nullptr;
  bool processor_ = false;
  FigureRig rig_;
  // The rig the live record's capsules are taken from: the body's, each bone with its measured radius.
  FigureRig capsuleRig_;
  BoneRadii boneRadii_{};
  std::array<std::vector<FigureCapsule>, 4> toolCapsules_;
  std::vector<Part> parts_;
  std::shared_ptr<Pipeline> figurePipeline_, figureDepthPipeline_, figureMirrorPipeline_;
  std::shared_ptr<DepthState> hallDepthState_, figureState_;
  DepartureLiveRecord live_{};
  std::shared_ptr<RenderTarget> figuresPicture_, mirroredFiguresPicture_, figuresColour_, figuresDepth_;
  std::vector<MirroredDraw> mirroredDraws_;
  int eyeSaid_ = -1;
};

}  // namespace lum
