#include "render/PipelinesAtOnce.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "os/MachineFacts.h"
#include "os/ThreadName.h"
#include "os/ThreadPriority.h"
#include "render/RenderDevice.h"
#include "render/ShaderMaking.h"

namespace lum {
namespace {

// The makers of one call, taken in order by whichever making thread is free next.
struct MakersInTurn {
  std::span<const PipelineMaker> makers;
  render::ShaderMaking* context = nullptr;
  std::atomic<std::size_t> next{0};
  std::vector<std::shared_ptr<Pipeline>> made;
  std::vector<std::exception_ptr> failures;
};

void makeInTurn(MakersInTurn& turn) {
  for (std::size_t i = turn.next.fetch_add(1); i < turn.makers.size(); i = turn.next.fetch_add(1)) {
    try {
      BorrowedMaking borrowed(turn.context);
      turn.made[i] = turn.makers[i]();
    } catch (...) {
      turn.failures[i] = std::current_exception();
    }
  }
}

void makeOnThread(MakersInTurn& turn, bool besideFrames) {
  os::nameThisThread("lum pipelines");
  if (besideFrames) os::beneathFramesForThisThread();
  makeInTurn(turn);
}

}  // namespace

BorrowedMaking::BorrowedMaking(render::ShaderMaking* context) {
  render::ShaderMaking::install(context);
  render::ShaderMaking::mark() = render::steadyNanoseconds();
}

BorrowedMaking::~BorrowedMaking() { render::ShaderMaking::install(nullptr); }

std::vector<std::shared_ptr<Pipeline>> madeAtOnce(std::span<const PipelineMaker> makers) {
  MakersInTurn turn;
  turn.makers = makers;
  turn.context = render::ShaderMaking::current();
  turn.made.resize(makers.size());
  turn.failures.resize(makers.size());
  // Asked from beneath the frames (a place being opened), the making stays beneath them and leaves the frames a
  // processor; asked by a thread that waits for it with nothing beside (the frames' own, a test), it runs at that
  // thread's priority on every processor.
  const bool besideFrames = os::thisThreadIsBeneathFrames();
  const unsigned processors = os::usableProcessors();
  const std::size_t wanted =
      std::min<std::size_t>(makers.size(), besideFrames ? os::threadsBesideFrames(processors) : processors);
  std::vector<std::thread> threads;
  threads.reserve(wanted);
  for (std::size_t t = 0; t < wanted; ++t) {
    try {
      threads.emplace_back(makeOnThread, std::ref(turn), besideFrames);
    } catch (const std::system_error&) {
      break;  // the threads already started take the rest
    }
  }
  // With no thread to spare the caller makes them itself, at its own priority.
  if (threads.empty()) makeInTurn(turn);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : turn.failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return std::move(turn.made);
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
