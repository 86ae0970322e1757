#pragma once
// Pipelines a place needs before its first frame, made together, each making thread taking the next pipeline
// asked when it is free; the answers in the order asked. Asked from beneath the frames (a place being opened
// beside the one shown), the threads run beneath them too, one fewer than the processors the frames may use (at
// least one); asked by any other thread, they run at its priority, one a processor. What the threads spend is
// booked to the caller's shader-making context.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "render/PixelFormat.h"
#include "render/Resources.h"

namespace lum {

class RenderDevice;
namespace render {
class ShaderMaking;
}

// Installs a caller's shader-making context on a worker task, timed from now, and takes it off again however
// the task ends.
class BorrowedMaking {
 public:
  explicit BorrowedMaking(render::ShaderMaking* context);
  ~BorrowedMaking();
  BorrowedMaking(const BorrowedMaking&) = delete;
  BorrowedMaking& operator=(const BorrowedMaking&) = delete;
};

// One pipeline asked by its two function names (the caller keeps the texts alive during the call), one colour
// target's format and two flags.
struct PipelineAsked {
  std::string_view vertex;
  std::string_view fragment;
  PixelFormat colour = PixelFormat::RGBA16Float;
  std::uint8_t depth = 0;
  std::uint8_t blend = 0;
};

using PipelineMaker = std::function<std::shared_ptr<Pipeline>()>;

// One answer a maker, in order; an empty one for a maker that the device refused. A maker's exception reaches
// the caller (the first in order), once every making thread has ended.
std::vector<std::shared_ptr<Pipeline>> madeAtOnce(std::span<const PipelineMaker> makers);

// createPipeline for each asked pipeline (no stencil, no additive blending, one sample), at once.
std::vector<std::shared_ptr<Pipeline>> pipelinesAtOnce(RenderDevice& device, std::span<const PipelineAsked> asked);

}  // namespace lum
