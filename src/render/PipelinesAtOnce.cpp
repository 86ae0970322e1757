#include "render/PipelinesAtOnce.h"

#include <future>

#include "render/RenderDevice.h"
#include "render/ShaderMaking.h"

namespace lum {

BorrowedMaking::BorrowedMaking(render::ShaderMaking* context) {
  render::ShaderMaking::install(context);
  render::ShaderMaking::mark() = render::steadyNanoseconds();
}

BorrowedMaking::~BorrowedMaking() { render::ShaderMaking::install(nullptr); }

std::vector<std::shared_ptr<Pipeline>> madeAtOnce(std::span<const PipelineMaker> makers) {
  render::ShaderMaking* context = render::ShaderMaking::current();
  std::vector<std::future<std::shared_ptr<Pipeline>>> tasks;
  tasks.reserve(makers.size());
  for (const PipelineMaker& maker : makers) {
    tasks.push_back(std::async(std::launch::async, [context, &maker] {
      BorrowedMaking borrowed(context);
      return maker();
    }));
  }
  std::vector<std::shared_ptr<Pipeline>> made;
  made.reserve(makers.size());
  // A future of std::async waits for its task when destroyed, so a maker's exception leaves only after every
  // task has ended.
  for (auto& task : tasks) made.push_back(task.get());
  return made;
}

std::vector<std::shared_ptr<Pipeline>> pipelinesAtOnce(RenderDevice& device, std::span<const PipelineAsked> asked) {
  std::vector<PipelineMaker> makers;
  makers.reserve(asked.size());
  for (const PipelineAsked& one : asked) {
    makers.push_back([&device, one] {
      return device.createPipeline(one.vertex, one.fragment, one.colour, one.depth != 0, one.blend != 0, false,
                                   false, 1);
    });
  }
  return madeAtOnce(makers);
}

}  // namespace lum
