#pragma once
// What the station hall shows at each pixel of the live frame, worked out once for the shown eye and the frame
// size and kept in two maps until either changes: map 0 what each pixel's ray from the eye meets, map 1 what its
// mirror ray meets where the pixel lies on a polished plane. The maps are drawn by rasterising the hall's meshes,
// or traced through the hall's triangle tree when asked; in the comparing mode both are made and a kernel counts
// where they differ. Drawing them also leaves the stencil of which mirror plane each pixel lies on, the pixel box
// each plane covers, and the clerk's pane (the ticket window's glass at four sub-pixel offsets). The same meshes
// draw each eye's two guides for its bake's smoothing.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "places/vol5/DepartureFrameRecord.h"
#include "places/vol5/DepartureHall.h"
#include "places/vol5/DepartureMapsView.h"
#include "render/PixelFormat.h"

namespace lum {

class Buffer;
class DepthState;
class FramePasses;
class KernelPipeline;
class PassScope;
enum class LoadAction : std::uint8_t;
class Pipeline;
class RenderDevice;
class RenderTarget;
struct BytesBack;
struct FrameEncoder;
struct TriangleTreeBuffers;

class DepartureStillHall {
 public:
  static constexpr std::size_t kMostPlanes = 255;

  // Uploads the hall's meshes, finds its mirror planes and makes the drawn maps' pipelines and states; false,
  // after its line with `tag`, when the still hall cannot be drawn. On a device that draws with the processor the
  // mirror maps are drawn for the planes that mirror the figures there, the floor alone, each plane's pass
  // drawing the whole hall again.
  bool make(RenderDevice& device, const DepartureHall& hall, const char* tag, bool processor = false);
  // Makes sure the maps hold eye `eye`'s still hall at width by height; true when they do, or were recorded to,
  // this frame. `record` is the frame record (its first floats are the shown eye); `tree` the hall's tree on the
  // GPU, needed only when the maps are traced or compared.
  bool keep(const FrameEncoder& frame, unsigned width, unsigned height, int eye, const DepartureFrameRecord& record,
            const TriangleTreeBuffers& tree);
  // Draws an eye's guides of facing and of paint from the hall's meshes, for its bake's smoothing rounds.
  bool drawEyeGuides(FramePasses& passes, RenderTarget& facing, RenderTarget& paint, const std::array<float, 8>& eye,
                     float aspect);

  RenderTarget* map(int index) const { return maps_[std::size_t(index)].get(); }
  RenderTarget* mapsDepth() const { return mapsDepth_.get(); }
  RenderTarget* clerksPane() const { return clerksPane_.get(); }
  const std::vector<MirrorPlane>& planes() const { return planes_; }
  // The plane boxes read back after the last still-hall draw: empty or incomplete until its frame completed.
  const std::shared_ptr<BytesBack>& planeBoxesBack() const { return planeBoxesBack_; }
  // The eye (1..3) the maps were made for; 0 while they are being remade or none are made.
  int mapsEye() const { return mapsEye_; }
  const std::shared_ptr<DepthState>& drawnMirrorState() const { return drawnMirrorState_; }
  bool tracedMaps() const { return tracedMaps_; }
  // What the figure passes read of the maps.
  DepartureMapsView view() const {
    return {maps_[0].get(), maps_[1].get(), mapsDepth_.get(), &planes_, planeBoxesBack_, mapsEye_, drawnMirrorState_};
  }
  bool comparing() const { return mapsCompareKernel_ != nullptr && compareCounts_ != nullptr; }
  // The graphics cannot write a fragment's own stencil value, so each pixel's plane reaches the stencil a bit a
  // draw from a third target of the face pass.
  bool planeByBits() const { return planeByBits_; }
  RenderTarget* tracedCompareMap(int index) const { return tracedCompareMaps_[std::size_t(index)].get(); }
  RenderTarget* guideDepth() const { return guideDepth_.get(); }

  // The stencil bits that hold plane index + 1 for `planes` planes.
  static int planeBits(std::size_t planes);
  // The mirror planes an eye at `eye` can see the faces of, as indices into `planes`, in plane order.
  static std::vector<std::uint32_t> visiblePlanes(const std::vector<MirrorPlane>& planes, const float* eye);

 private:
  // One material's mesh on the GPU.
  struct HallDraw {
    std::shared_ptr<Buffer> vertices, indices;
    std::uint32_t indexCount = 0;
    std::uint32_t material = 0;
  };
  // What a draw of one mesh tells the drawn-map shaders (32 bytes).
  struct DrawRecord {
    std::int32_t axis = -1;
    float offset = 0;
    std::uint32_t material = 0;
    std::uint32_t planes = 0;
    std::array<float, 2> subPixel{};
    float guide = 0;
    std::uint32_t zero = 0;
  };

  bool uploadHall(const DepartureHall& hall);
  bool makeDrawnPipelines();
  bool makeBitStates();
  bool makeBitPath();
  bool makeTracedStencil();
  void makeCompare();
  bool traceStillHall(FramePasses& passes, RenderTarget& meets, RenderTarget& mirrorMeets,
                      const DepartureFrameRecord& record, const TriangleTreeBuffers& tree);
  // The traced maps with what the passes that read them need besides: each pixel's plane in the stencil, taken
  // from map 0, and the clerk's pane.
  bool traceStillHallWhole(FramePasses& passes, const DepartureFrameRecord& record, const TriangleTreeBuffers& tree);
  bool drawStillHall(FramePasses& passes, RenderTarget& meets, RenderTarget& mirrorMeets,
                     const DepartureFrameRecord& record);
  bool drawMirrored(FramePasses& passes, RenderTarget& meets, RenderTarget& mirrorMeets,
                    const DepartureFrameRecord& record, const std::vector<std::uint32_t>& visible);
  // Each pixel's plane index + 1, read from `planesFrom` by `pipeline`, written into the stencil a bit a draw.
  bool planesIntoStencil(FramePasses& passes, const std::shared_ptr<Pipeline>& pipeline, RenderTarget& planesFrom,
                         LoadAction stencil);
  bool drawClerksPane(FramePasses& passes, const DepartureFrameRecord& record, unsigned width, unsigned height);
  void compareMaps(FramePasses& passes, int eye, unsigned width, unsigned height);
  void drawHall(PassScope& scope, DrawRecord draw) const;
  bool targetAt(std::shared_ptr<RenderTarget>& target, unsigned width, unsigned height, PixelFormat format,
                bool read) const;

  RenderDevice* device_ = nullptr;
  const char* tag_ = "";
  double mirroredLeast_ = 0;  // the least area of a plane whose mirror map is drawn
  std::array<std::shared_ptr<RenderTarget>, 2> maps_;
  std::shared_ptr<RenderTarget> mapsDepth_, clerksPane_;
  std::vector<MirrorPlane> planes_;
  std::shared_ptr<BytesBack> planeBoxesBack_;
  int mapsEye_ = 0;
  std::shared_ptr<DepthState> drawnMirrorState_;
  bool tracedMaps_ = false;
  std::shared_ptr<KernelPipeline> mapsCompareKernel_;
  std::shared_ptr<Buffer> compareCounts_;

  std::vector<HallDraw> hallDraws_;
  std::shared_ptr<Buffer> planeBuffer_, planeBoxes_;
  bool planeByBits_ = false;
  std::shared_ptr<Pipeline> drawnFacePipeline_, drawnMirrorPipeline_, planeBitPipeline_, guidePipeline_;
  std::shared_ptr<Pipeline> keptPipeline_, keptMirrorPipeline_, keptPlaneBitPipeline_;
  std::array<std::shared_ptr<Pipeline>, 4> ticketCoverPipelines_;
  std::shared_ptr<DepthState> drawnFaceState_, paneState_;
  std::array<std::shared_ptr<DepthState>, 8> planeBitStates_;
  std::shared_ptr<RenderTarget> planeIndex_, guideDepth_;
  std::array<std::shared_ptr<RenderTarget>, 2> tracedCompareMaps_;
};

}  // namespace lum
