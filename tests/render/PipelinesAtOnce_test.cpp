// Pipelines made at once: answers in the order asked, the caller's shader-making context lent to every task
// and taken back from it, a maker's exception handed to the caller, and the making beneath the frames' priority
// on one thread fewer than the processors.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "os/ThreadPriority.h"
#include "render/PipelinesAtOnce.h"
#include "render/ShaderMaking.h"

namespace lum {
namespace {

class NumberedPipeline : public Pipeline {
 public:
  explicit NumberedPipeline(int number) : number(number) {}
  const int number;
};

TEST(PipelinesAtOnce, AnswersInOrderWithTheCallersContext) {
  render::ShaderMaking context(render::steadyNanoseconds());
  render::ShaderMaking::install(&context);
  std::vector<PipelineMaker> makers;
  for (int i = 0; i < 6; ++i) {
    makers.push_back([i, &context]() -> std::shared_ptr<Pipeline> {
      if (render::ShaderMaking::current() != &context) return nullptr;
      context.timeMake(0, 1000);
      return i == 3 ? nullptr : std::make_shared<NumberedPipeline>(i);
    });
  }
  const auto made = madeAtOnce(makers);
  render::ShaderMaking::install(nullptr);
  ASSERT_EQ(made.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    if (i == 3) {
      EXPECT_EQ(made[i], nullptr);
    } else {
      ASSERT_NE(made[i], nullptr) << i;
      EXPECT_EQ(std::static_pointer_cast<NumberedPipeline>(made[i])->number, i);
    }
  }
  EXPECT_EQ(context.makes(), 6u);
  // Every task's make is booked to the caller: the six durations, not the longest one.
  EXPECT_EQ(context.totalNanoseconds(), 6000);
  EXPECT_EQ(context.longestNanoseconds(), 1000);
  EXPECT_GE(context.firstDelayNanoseconds(), 0);
  EXPECT_TRUE(madeAtOnce({}).empty());
}

TEST(PipelinesAtOnce, WithoutAContextTheTasksHaveNone) {
  std::vector<PipelineMaker> makers(3, []() -> std::shared_ptr<Pipeline> {
    return render::ShaderMaking::current() == nullptr ? std::make_shared<NumberedPipeline>(0) : nullptr;
  });
  for (const auto& pipeline : madeAtOnce(makers)) EXPECT_NE(pipeline, nullptr);
}

TEST(PipelinesAtOnce, HandsAMakersExceptionToTheCaller) {
  render::ShaderMaking context(render::steadyNanoseconds());
  render::ShaderMaking::install(&context);
  std::vector<PipelineMaker> makers = {
      [] { return std::make_shared<NumberedPipeline>(0); },
      []() -> std::shared_ptr<Pipeline> { throw std::runtime_error("driver gone"); },
  };
  EXPECT_THROW(madeAtOnce(makers), std::runtime_error);
  render::ShaderMaking::install(nullptr);
}

TEST(PipelinesAtOnce, TheFirstFailingMakerInOrderIsTheOneHandedOn) {
  int made = 0;
  std::mutex counted;
  std::vector<PipelineMaker> makers = {
      [&]() -> std::shared_ptr<Pipeline> {
        const std::lock_guard lock(counted);
        ++made;
        return nullptr;
      },
      []() -> std::shared_ptr<Pipeline> { throw std::invalid_argument("first"); },
      []() -> std::shared_ptr<Pipeline> { throw std::runtime_error("second"); },
      [&]() -> std::shared_ptr<Pipeline> {
        const std::lock_guard lock(counted);
        ++made;
        return nullptr;
      },
  };
  EXPECT_THROW(madeAtOnce(makers), std::invalid_argument);
  EXPECT_EQ(made, 2) << "the other makers ran before the exception left";
}

// Where and how a maker ran.
struct MakerThread {
  std::thread::id id;
  int niceness = 0;
};

// Runs six makers with the calling thread allowed only its first `processors` processors; the threads they ran
// on, the caller's own marked.
std::vector<MakerThread> makersOn(int processors) {
  cpu_set_t allowed, narrowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  CPU_ZERO(&narrowed);
  for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < processors; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &narrowed);
    ++kept;
  }
  sched_setaffinity(0, sizeof narrowed, &narrowed);
  std::mutex noted;
  std::vector<MakerThread> threads;
  const PipelineMaker noting = [&]() -> std::shared_ptr<Pipeline> {
    const std::lock_guard lock(noted);
    threads.push_back({std::this_thread::get_id(), getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)))});
    return std::make_shared<NumberedPipeline>(0);
  };
  const auto made = madeAtOnce(std::vector<PipelineMaker>(6, noting));
  sched_setaffinity(0, sizeof allowed, &allowed);
  EXPECT_EQ(made.size(), 6u);
  return threads;
}

TEST(PipelinesAtOnce, MakesBeneathTheFramesOnOneThreadFewerThanTheProcessors) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int available = CPU_COUNT(&allowed);
  const int frames = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  for (const int processors : {1, 2, 3}) {
    if (processors > available) continue;
    const std::vector<MakerThread> threads = makersOn(processors);
    ASSERT_EQ(threads.size(), 6u) << processors;
    std::set<std::thread::id> distinct;
    for (const MakerThread& thread : threads) {
      distinct.insert(thread.id);
      EXPECT_NE(thread.id, std::this_thread::get_id()) << "the caller waits; it does not make";
      EXPECT_EQ(thread.niceness, os::nicenessBeneath(frames)) << processors;
    }
    EXPECT_LE(distinct.size(), os::threadsBesideFrames(static_cast<unsigned>(processors))) << processors;
    // One or two processors leave the making a single thread: every maker on it, whatever the scheduling.
    if (processors <= 2) {
      EXPECT_EQ(distinct.size(), 1u) << processors;
    }
  }
}

TEST(ShaderMaking, ClaimsSlotsUntilAllAreTaken) {
  render::ShaderMaking context(0);
  for (int slot = 0; slot < render::ShaderMaking::kSlots; ++slot) EXPECT_EQ(context.claimSlot(0), slot);
  EXPECT_EQ(context.claimSlot(5), -1);
  context.clearSlot(7);
  EXPECT_EQ(context.claimSlot(5), 7);
}

}  // namespace
}  // namespace lum
