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

namespace lum {

class Buffer;
class DepthState;
class FramePasses;
class KernelPipeline;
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
  // after its line with `tag`, when the still hall cannot be drawn.
  bool make(RenderDevice& device, const DepartureHall& hall, const char* tag);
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

 private:
  RenderDevice* device_ = nullptr;
  const char* tag_ = "";
  std::array<std::shared_ptr<RenderTarget>, 2> maps_;
  std::shared_ptr<RenderTarget> mapsDepth_, clerksPane_;
  std::vector<MirrorPlane> planes_;
  std::shared_ptr<BytesBack> planeBoxesBack_;
  int mapsEye_ = 0;
  std::shared_ptr<DepthState> drawnMirrorState_;
  bool tracedMaps_ = false;
  std::shared_ptr<KernelPipeline> mapsCompareKernel_;
  std::shared_ptr<Buffer> compareCounts_;
};

}  // namespace lum
