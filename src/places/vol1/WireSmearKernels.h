#pragma once
// Rurav Udedivore's smear on the graphics chip: the same four steps as on the processor, for both kernels at
// once, each step reading what the one before wrote, then the composition into the heights the GPU-built
// surface reads. Two scratch buffers hold one plane a kernel.
#include <array>
#include <cstdint>
#include <memory>

#include "render/FramePasses.h"

namespace lum {

class Buffer;
class KernelPipeline;
class RenderDevice;

inline constexpr std::size_t kSmearTableBytes = 224;
inline constexpr std::size_t kSmearHistoryBytes = 68 * 256 * sizeof(float);

// The table the kernels read: radii, weights and the composition's numbers. False, with one log line, when a
// kernel's weights are more than the table holds.
bool smearTable(std::array<std::uint8_t, kSmearTableBytes>& table);

class WireSmearKernels {
 public:
  // The five kernels and the scratch buffers; false, holding none, when any is missing.
  bool make(RenderDevice& device);
  // Records the pass: the history in `input`, the table, the smeared heights into `output`. Nothing when any
  // part is missing.
  void encode(FramePasses& passes, const std::shared_ptr<Buffer>& input, const std::shared_ptr<Buffer>& table,
              const std::shared_ptr<Buffer>& output);

 private:
  std::array<std::shared_ptr<KernelPipeline>, 5> kernels_;
  std::array<std::shared_ptr<Buffer>, 2> scratch_;
  KernelPassDescription pass_;
};

}  // namespace lum
