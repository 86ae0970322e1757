#pragma once
// The pipelines of a painting's live things and its cast depend only on its live-thing rows, so opening starts
// them first, each on a task of the standard pool, and takes each once where it needs it; the rest of opening
// (framing, bakes, kept pictures) goes on meanwhile. Destroying the object waits for every task.
#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "render/PipelineDescription.h"

namespace lum {

class KernelPipeline;
class Pipeline;
class RenderDevice;
struct LiveThingRow;

// What opening makes ahead: the live fragments of the painting's two row slots and its cast's two kernels.
struct PaintingMadeAhead {
  const char* firstFragment = nullptr;
  const char* secondFragment = nullptr;
  const char* castKernel = nullptr;
  const char* castSizeKernel = nullptr;
};

// Nothing for a painting of more than 16 lamp groups or without rows; else each usable row's fragment (its
// variant where the graphics ask for variants and the row has one), and the first row's cast kernels when it
// names both.
PaintingMadeAhead paintingMadeAhead(std::string_view name, std::int32_t groupCount, const LiveThingRow* const* rows,
                                    std::size_t rowCount, bool variant);

// The divisor the live things are drawn at: the first usable row's (its variant's, where asked and set), else 1;
// and whether it also follows how much larger the traced picture is than the picture drawn.
struct LiveDivisor {
  std::int32_t divisor = 1;
  bool followsTrace = false;
};
LiveDivisor liveDivisor(std::string_view name, const LiveThingRow* const* rows, std::size_t rowCount, bool variant);

class MadeAhead {
 public:
  MadeAhead(const PaintingMadeAhead& ahead, RenderDevice* device, const std::vector<FunctionTable>& tables);
  ~MadeAhead();
  MadeAhead(const MadeAhead&) = delete;
  MadeAhead& operator=(const MadeAhead&) = delete;

  // Row slot k's live pipeline (0 or 1), waited for; empty when none was started or it was taken.
  std::shared_ptr<Pipeline> takePipeline(int slot);
  // The cast kernel or the cast size kernel of that name, waited for; empty for another name or once taken.
  std::shared_ptr<KernelPipeline> takeKernel(const char* name);

 private:
  struct Kernel {
    const char* name = nullptr;
    std::future<std::shared_ptr<KernelPipeline>> made;
  };
  std::array<std::future<std::shared_ptr<Pipeline>>, 2> pipelines_;
  std::array<Kernel, 2> kernels_;  // the cast kernel, then its size kernel
};

}  // namespace lum
