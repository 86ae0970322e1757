// Pipelines made at once: answers in the order asked, the caller's shader-making context lent to every task
// and taken back from it, a maker's exception handed to the caller, and, asked from beneath the frames, the making
// beneath their priority on one thread fewer than the processors.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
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

struct Made {
  std::vector<MakerThread> threads;
  std::thread::id caller;
  // Whether `meeting` makers were running at one moment.
  bool met = false;
};

// Runs six makers, asked from a thread allowed only the first `processors` processors of the caller's and, when
// `besideFrames`, beneath the frames. With `meeting` above one, the first makers wait (a while at most) until
// that many run at once.
Made makersOn(int processors, bool besideFrames, std::size_t meeting) {
  cpu_set_t allowed, narrowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  CPU_ZERO(&narrowed);
  for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < processors; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &narrowed);
    ++kept;
  }
  Made result;
  std::mutex noted;
  std::condition_variable arrived;
  std::size_t running = 0;
  const PipelineMaker noting = [&]() -> std::shared_ptr<Pipeline> {
    std::unique_lock lock(noted);
    result.threads.push_back(
        {std::this_thread::get_id(), getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)))});
    ++running;
    arrived.notify_all();
    if (arrived.wait_for(lock, std::chrono::seconds(20), [&] { return running >= meeting; })) result.met = true;
    --running;
    return std::make_shared<NumberedPipeline>(0);
  };
  std::thread asking([&] {
    sched_setaffinity(0, sizeof narrowed, &narrowed);
    if (besideFrames) os::beneathFramesForThisThread();
    result.caller = std::this_thread::get_id();
    EXPECT_EQ(madeAtOnce(std::vector<PipelineMaker>(6, noting)).size(), 6u);
  });
  asking.join();
  return result;
}

// Asked from beneath the frames (a place opened beside the one shown), the makers run beneath them on one thread
// fewer than the processors; asked by a thread that only waits (the frames' own), at its priority on them all.
TEST(PipelinesAtOnce, MakesBeneathTheFramesOnlyWhenAskedFromBeneathThem) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int available = CPU_COUNT(&allowed);
  const int frames = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  for (const bool besideFrames : {true, false}) {
    for (const int processors : {1, 2, 3}) {
      if (processors > available) continue;
      SCOPED_TRACE(testing::Message() << processors << " processors, " << (besideFrames ? "beside" : "not beside")
                                      << " the frames");
      const std::size_t threadsExpected =
          besideFrames ? os::threadsBesideFrames(static_cast<unsigned>(processors)) : static_cast<std::size_t>(processors);
      const Made made = makersOn(processors, besideFrames, besideFrames ? 1 : threadsExpected);
      ASSERT_EQ(made.threads.size(), 6u);
      std::set<std::thread::id> distinct;
      for (const MakerThread& thread : made.threads) {
        distinct.insert(thread.id);
        EXPECT_NE(thread.id, made.caller) << "the caller waits; it does not make";
        EXPECT_EQ(thread.niceness, besideFrames ? os::nicenessBeneath(frames) : frames);
      }
      EXPECT_LE(distinct.size(), threadsExpected);
      // One or two processors leave the making beside the frames a single thread, whatever the scheduling.
      if (besideFrames && processors <= 2) {
        EXPECT_EQ(distinct.size(), 1u);
      }
      if (!besideFrames) {
        EXPECT_TRUE(made.met) << threadsExpected << " makers never ran at once";
      }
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
