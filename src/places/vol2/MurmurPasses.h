#pragma once
// The graphics side of the murmuration: up to 1,048,576 birds in two storage buffers that take turns, a uniform
// grid over flock space the birds are counted and sorted into at every rule step, the rule step itself (each
// bird looks only at the birds of nearby cells), a splat of every bird into a coverage buffer of the flock
// picture's pixels, the resolve of that buffer into the flock picture, and the dusk backdrop. The effect decides
// what is drawn when; this records the passes.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "places/vol2/MurmurRecords.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class KernelPipeline;
class Pipeline;
class RenderDevice;
class RenderTarget;

class MurmurPasses {
 public:
  static constexpr const char* kTag = "MurmurPasses 2.0";
  static constexpr std::uint32_t kScanBlock = 1024;

  // Room for `asked` birds (1 to 1,048,576), or empty after saying why.
  static std::unique_ptr<MurmurPasses> create(RenderDevice& device, std::uint32_t asked);

  // Flies `count` birds, or the whole room when it is 0 or above the room; answers the room.
  std::uint32_t setCount(std::uint32_t count);
  // Counts the birds into their cells and writes them, sorted by cell, into the other buffer. The first sort
  // seeds both buffers before it counts.
  bool sort(FramePasses& passes, MurmurParams& params, const MurmurLobe* lobes, std::uint32_t lobeCount);
  // Applies the flock's rules to the sorted birds, which then become the current ones.
  void step(FramePasses& passes, MurmurParams& params, const MurmurLobe* lobes, std::uint32_t lobeCount);
  void drawFlock(FramePasses& passes, const std::shared_ptr<RenderTarget>& flockTarget, MurmurParams& params,
                 std::uint32_t lobeCount);
  void drawBackdrop(FramePasses& passes, const std::shared_ptr<RenderTarget>& backdropTarget,
                    const std::array<float, 4>& values);

  // The threads a one-dimensional dispatch of `kernel` groups: its largest group rounded down to a whole number
  // of its width, at least the width; 1 without a kernel.
  static std::uint32_t groupWidth(const KernelPipeline* kernel);
  // Scan blocks of 1,024 cells a grid of `cells` needs.
  static std::uint32_t scanBlocks(std::uint32_t cells) { return (cells + kScanBlock - 1) / kScanBlock; }

  std::uint32_t room() const { return room_; }
  std::uint32_t flown() const { return flown_; }
  std::uint32_t current() const { return current_; }
  bool seeded() const { return seeded_; }
  const std::shared_ptr<Buffer>& birds(std::uint32_t which) const { return birds_[which & 1]; }

 private:
  bool makeKernels(bool withSubgroups);
  bool makePipelines();
  bool makeBuffers();
  std::shared_ptr<Pipeline> makePipeline(std::string_view fragment);
  bool groupsFit() const;
  void seed(class KernelScope& scope, MurmurParams params, const MurmurLobe* lobes);
  bool coverageFor(std::uint64_t pixels);
  void describePasses();

  RenderDevice* device_ = nullptr;
  std::shared_ptr<KernelPipeline> seedKernel_, clearKernel_, countKernel_, scanBlocksKernel_, scanSumsKernel_,
      scatterKernel_, stepKernel_, splatKernel_;
  std::shared_ptr<Pipeline> resolvePipeline_, backdropPipeline_;
  std::array<std::shared_ptr<Buffer>, 2> birds_;
  std::shared_ptr<Buffer> cellCounts_, cellStarts_, blockSums_, birdCells_, birdScratch_, coverage_;
  std::uint64_t coverageRoom_ = 0;
  // The passes' descriptions, made once, so that a steady frame asks the heap for nothing.
  KernelPassDescription sortPass_;
  std::array<KernelPassDescription, 2> stepPasses_;
  KernelPassDescription footprintsPass_;
  PassDescription flockPass_;
  PassDescription duskPass_;
  std::uint32_t current_ = 0;
  std::uint32_t room_ = 1;
  std::uint32_t flown_ = 1;
  std::uint32_t next_ = 1;
  bool seeded_ = false;
};

}  // namespace lum
