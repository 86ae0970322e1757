#pragma once
// Everything the sand night draws on the GPU. Made once: ten kernels, four nested sheets of sand around the
// viewpoint (each a pair of sand pictures, the two finest also a tracks picture), the clouds, the sky's
// reflection, the sand's grain and the turtle buffer, all baked band by band at once. On demand the sky at the
// traced frame's size. Each frame: the sheets slide as the viewpoint travels (only the columns uncovered are
// baked again), new track marks are stamped, the turtles are placed and the frame is traced.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "places/vol2/SandriftScene.h"
#include "places/vol2/SandriftWorld.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"

namespace lum {

class Buffer;
class KernelPipeline;
class RenderDevice;
class RenderTarget;

// The turtles handed to the GPU: at most 64 records and the lane of the first.
struct SandriftTracksView {
  const SandriftTurtle* records = nullptr;
  std::uint64_t count = 0;
  std::uint32_t firstLane = 0;
};

// The traced frame's three pictures (colour, distance, how new each pixel is) and the size traced this frame.
struct SandriftFrameView {
  RenderTarget* colour = nullptr;
  RenderTarget* depth = nullptr;
  RenderTarget* pair = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct SandriftSheet {
  SandriftSheetShape shape{};
  std::uint32_t levels = 0;
  float zOrigin = 0;
  std::int32_t startColumn = 0;
  std::shared_ptr<RenderTarget> sandA;
  std::shared_ptr<RenderTarget> sandB;
  std::shared_ptr<RenderTarget> tracks;
};

// The sheet as its kernels read it.
SandriftSheetBlock sandriftSheetBlock(const SandriftSheet& sheet);

// Binds a band of a bake's rows; true when it also dispatched (otherwise the band loop dispatches the band's
// threads over the bake's width).
using SandriftBandBinder = std::function<bool(KernelScope& scope, std::uint32_t firstRow, std::uint32_t rows)>;

// Runs a bake in bands of `bandRows` rows, each its own piece of GPU work waited for before the next, so that
// none runs long. False after one message when the device refuses a band.
bool bakeBands(RenderDevice& device, const char* label, const std::shared_ptr<KernelPipeline>& kernel,
               std::span<RenderTarget* const> targets, std::uint32_t width, std::uint32_t height,
               std::uint32_t bandRows, const SandriftBandBinder& binder);

class SandriftDoorPasses {
 public:
  static constexpr const char* kTag = "SandriftDoorPasses 2.0";
  static constexpr std::size_t kMostTurtles = 64;
  static constexpr std::uint64_t kPlacedBytes = 48;

  static std::unique_ptr<SandriftDoorPasses> create(RenderDevice& device, const SandriftScene& scene,
                                                    const SandriftTracksView& tracks);
  // (Re)makes the sky at the traced frame's largest size and bakes it; false (the sky gone) when it cannot.
  bool bakeSky(const SandriftScene& scene, std::uint32_t width, std::uint32_t height);
  // Records this frame's work; false, recording nothing, without a sky or frame, with more than 64 turtles or
  // with poses that are not four floats a turtle, and when a pass is refused.
  bool encodeFrame(FramePasses& passes, const SandriftFrameView& frame, const SandriftScene& scene,
                   const SandriftScene& previous, SandriftFrameUniforms uniforms, const SandriftTracksView& turtles,
                   std::span<const float> poses, bool clearTracks, std::span<const SandriftMark> marks);

  std::uint64_t bytes() const { return bytes_; }
  const std::array<SandriftSheet, 4>& sheets() const { return sheets_; }
  // What the last `encodeFrame` baked and stamped: sand regions (one a sheet that slid) and the turtles' marks
  // stamped (one a mark and a sheet it falls on).
  std::uint32_t sandRegionsBaked() const { return sandRegionsBaked_; }
  std::uint32_t markStamps() const { return markStamps_; }

  ~SandriftDoorPasses();

 private:
  explicit SandriftDoorPasses(RenderDevice& device) : device_(device) {}
  bool makeKernels();
  bool makeSheet(SandriftSheet& sheet, const SandriftScene& scene, const SandriftTracksView& tracks);
  bool makeSkyPictures();
  bool bakeSkyPictures(const SandriftScene& scene);
  bool makeLevels();
  // Opens the slide pass the first time this frame needs it; null once it was refused.
  KernelScope* slideScope(FramePasses& passes);
  void stampTracks(KernelScope& scope, const SandriftSheet& sheet, const SandriftScene& scene,
                   const SandriftTracksView& tracks, const SandriftRegion& region);
  void rebuildLevels(KernelScope& scope, const SandriftSheet& sheet, RenderTarget& picture,
                     const SandriftRegion& region);
  bool slideSheets(FramePasses& passes, const SandriftScene& scene, const SandriftTracksView& tracks);
  bool stampMarks(FramePasses& passes, const SandriftScene& scene, const SandriftTracksView& tracks,
                  std::span<const SandriftMark> marks);
  bool clearAllTracks(FramePasses& passes);
  void fillUniforms(SandriftFrameUniforms& uniforms, std::uint32_t turtleCount) const;
  bool placeTurtles(FramePasses& passes, const SandriftScene& scene, const SandriftTracksView& turtles,
                    std::span<const float> poses, const SandriftFrameUniforms& uniforms);
  bool trace(FramePasses& passes, const SandriftFrameView& frame, const SandriftScene& scene,
             const SandriftScene& previous, const SandriftFrameUniforms& uniforms);

  RenderDevice& device_;
  std::shared_ptr<KernelPipeline> bakeSand_, bakeTracks_, downsample_, clear_, bakeSkyKernel_, bakeClouds_,
      bakeEnv_, placeTurtles_, trace_, bakeGrain_;
  std::array<SandriftSheet, 4> sheets_{};
  std::shared_ptr<RenderTarget> sky_, clouds_, reflection_, grain_;
  std::shared_ptr<Buffer> turtles_;
  std::array<float, 4> box_{-15.0f, -15.0f, 30.0f, 0.0f};
  std::uint64_t bytes_ = 0;
  // This frame's slide pass, opened at most once; kept descriptions so that a frame builds none.
  std::unique_ptr<KernelScope> slide_;
  bool slideRefused_ = false;
  KernelPassDescription slidePass_;
  KernelPassDescription turtlePass_;
  KernelPassDescription tracePass_;
  std::uint32_t sandRegionsBaked_ = 0;
  std::uint32_t markStamps_ = 0;
};

}  // namespace lum
