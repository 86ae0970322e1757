/*
 * Packs the two smear kernels into the byte table the graphics chip reads, and records the smear
 * as one compute pass. smearTable refuses, rather than truncate, when a kernel needs more weights
 * than a slot holds. make fills every kernel and scratch buffer or none, and encode records
 * nothing without them. encode runs the four steps for both kernels at once, one depth slice each,
 * then composes the history and the last scratch buffer into the output.
 */
#include "places/vol1/WireSmearKernels.h"

#include <algorithm>
#include <cstring>

#include "os/Log.h"
#include "places/vol1/WireSmear.h"
#include "places/vol1/WireSurface.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"

namespace lum {
namespace {

constexpr const char* kTag = "WireEffect 1.0";
constexpr std::size_t kTableWeights = 12;
constexpr std::uint32_t kPlaneCells = kWireRows * kWireColumns;
constexpr std::uint32_t kFadingRows = 8;
constexpr std::array<const char*, 5> kKernelNames = {"wireSmearEnvelopeAcross", "wireSmearEnvelopeAlong",
                                                     "wireSmearBlurAcross", "wireSmearBlurAlong",
                                                     "wireSmearCompose"};

template <typename Value>
void put(std::array<std::uint8_t, kSmearTableBytes>& table, std::size_t offset, Value value) {
  // memcpy writes the value's bytes at any offset without alignment or aliasing concerns.
  std::memcpy(table.data() + offset, &value, sizeof value);
}

void putWeights(std::array<std::uint8_t, kSmearTableBytes>& table, std::size_t offset,
                const std::vector<float>& weights) {
  std::memcpy(table.data() + offset, weights.data(), weights.size() * sizeof(float));
}

GridSize groupFor(const KernelPipeline& kernel) {
  // A zero execution width counts as 1, so the division cannot be by zero. The group is one
  // execution width wide and as many rows tall as the kernel allows, at least one.
  const std::uint32_t width = std::max(kernel.threadExecutionWidth(), 1u);
  return {width, std::max(1u, kernel.maxThreadsPerGroup() / width), 1};
}

}  // namespace

bool smearTable(std::array<std::uint8_t, kSmearTableBytes>& table) {
  const SmearKernel& a = narrowSmear();
  const SmearKernel& b = wideSmear();
  for (const SmearKernel* kernel : {&a, &b}) {
    // The widths 1 and 3 need at most 9 weights across and 4 along, within the 12 slots.
    if (kernel->across.size() > kTableWeights || kernel->along.size() > kTableWeights) {
      logErr("%s: the smear's table is wider than the graphics chip's holds (%d); it is made on the CPU.\n", kTag,
             static_cast<int>(kTableWeights));
      return false;
    }
  }
  // Zeroing first leaves the unused entries of each weight slot at 0.
  table.fill(0);
  put(table, 0, a.acrossRadius);
  put(table, 4, b.acrossRadius);
  put(table, 8, a.alongRadius);
  put(table, 12, b.alongRadius);
  // Each slot holds 12 floats, or 48 bytes, so the four start at 16, 64, 112 and 160; the
  // composition's four numbers then fill 208 to 224.
  putWeights(table, 16, a.across);
  putWeights(table, 64, b.across);
  putWeights(table, 112, a.along);
  putWeights(table, 160, b.along);
  put(table, 208, 1.0f);
  put(table, 212, 0.5f);
  put(table, 216, kFadingRows);
  put(table, 220, kPlaneCells);
  return true;
}

bool WireSmearKernels::make(RenderDevice& device) {
  for (std::size_t i = 0; i < kernels_.size(); ++i) kernels_[i] = device.makeKernel(kKernelNames[i]);
  for (auto& scratch : scratch_) scratch = device.createStorageBuffer(nullptr, 2 * kSmearHistoryBytes);
  const bool whole = std::all_of(kernels_.begin(), kernels_.end(), [](const auto& k) { return k != nullptr; }) &&
                     scratch_[0] && scratch_[1];
  // A partial set is dropped, so encode, which checks only the compose kernel and the scratch
  // buffers, finds nothing to record.
  if (!whole) {
    kernels_ = {};
    scratch_ = {};
  }
  return whole;
}

void WireSmearKernels::encode(FramePasses& passes, const std::shared_ptr<Buffer>& input,
                              const std::shared_ptr<Buffer>& table, const std::shared_ptr<Buffer>& output) {
  if (!input || !table || !output || !kernels_[4] || !scratch_[0] || !scratch_[1]) return;
  pass_.label = "Rurav Udedivore' smear";
  // The input is only read, so only the scratch buffers and the output are listed as written.
  pass_.buffersWritten = {scratch_[0].get(), scratch_[1].get(), output.get()};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(pass_);
  if (!scope) return;
  // Each step reads what the one before wrote: the history (one plane for both kernels), then the scratch
  // buffers in turn (a plane a kernel).
  const std::array<const std::shared_ptr<Buffer>*, 4> reads = {&input, &scratch_[0], &scratch_[1], &scratch_[0]};
  const std::array<const std::shared_ptr<Buffer>*, 4> writes = {&scratch_[0], &scratch_[1], &scratch_[0],
                                                                &scratch_[1]};
  for (std::size_t step = 0; step < 4; ++step) {
    const std::uint32_t plane = step == 0 ? 0 : kPlaneCells;
    scope->setPipeline(kernels_[step]);
    scope->setBuffer(*reads[step], 0);
    scope->setBuffer(*writes[step], 1);
    scope->setBuffer(table, 2);
    scope->setBytes(&plane, sizeof plane, 3);
    // Depth 2 runs one thread per cell for each kernel, narrow and wide side by side; the
    // alternation leaves the final blur in scratch_[1].
    scope->dispatchThreads({kWireColumns, kWireRows, 2}, groupFor(*kernels_[step]));
  }
  // The composition reads the history and scratch_[1] and writes one plane of heights, so it
  // dispatches depth 1.
  scope->setPipeline(kernels_[4]);
  scope->setBuffer(input, 0);
  scope->setBuffer(scratch_[1], 1);
  scope->setBuffer(output, 2);
  scope->setBuffer(table, 3);
  scope->dispatchThreads({kWireColumns, kWireRows, 1}, groupFor(*kernels_[4]));
}

}  // namespace lum
