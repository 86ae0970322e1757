// The compute device on the software graphics: kernels made and refused, storage buffers and targets made and
// refused, and kernel passes run for real, their faults reported once a pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/KernelPipeline.h"
#include "render/vulkan/StorageBuffers.h"
#include "ComputeFixture.h"
#include "testing/BoundedWait.h"

namespace lum::testing {
namespace {

// The squares kernel writes i * i into word i of buffer 0 for each thread i inside the grid, as
// the tests below check.
constexpr const char* kSquares = "kernelsSquaresKernel";

// Adds a helper that runs the squares kernel in one frame and reads its output back in that same
// frame.
class ComputeTest : public ComputeDeviceTest {
 protected:
  // Runs one kernel pass of the squares kernel over `threads` into `out`, declared or not, and reads `out` back.
  std::vector<std::uint32_t> squares(const std::shared_ptr<Buffer>& out, std::uint32_t threads, bool declared,
                                     int dispatches = 1) {
    // The kernel is held in this local until the helper returns, so it stays alive while the pass
    // is recorded.
    std::shared_ptr<KernelPipeline> kernel = device().makeKernel(kSquares);
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      KernelPassDescription pass{"squares", {}, {}, {}};
      // With declared false, the pass lists no buffer written, which lets a test check the refusal
      // of an undeclared write.
      if (declared) pass.buffersWritten.push_back(out.get());
      std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
      scope->setPipeline(kernel);
      scope->setBuffer(out, 0);
      // Threads are split into groups of 64; 1000 threads need 16 groups, 1024 threads, so the
      // kernel must skip the 24 past the grid.
      for (int i = 0; i < dispatches; ++i) scope->dispatchThreads({threads, 1, 1}, {64, 1, 1});
      // Ending the scope closes the kernel pass, so the read-back is recorded after the dispatches
      // in the same frame.
      scope.reset();
      back = passes.readBack(*out);
    }));
    // Empty when the frame failed or the read-back never became ready.
    return wordsOf(back);
  }

};

TEST_F(ComputeTest, SquaresOfAThousandThreads) {
  std::shared_ptr<vulkan::ComputePipeline> pipeline = compute_->makeKernelPipeline(kSquares);
  ASSERT_TRUE(pipeline);
  // The pipeline takes its group size from the kernel, here 64 by 1 by 1.
  EXPECT_EQ(pipeline->groupSize(), (GridSize{64, 1, 1}));
  // With no data, the 4096-byte buffer starts as zeros; words past the grid must still be 0
  // afterwards.
  std::shared_ptr<Buffer> out = device().createStorageBuffer(nullptr, 1024 * 4);
  const std::vector<std::uint32_t> values = squares(out, 1000, true);
  ASSERT_EQ(values.size(), 1024u);
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    EXPECT_EQ(values[i], i * i);
    sum += values[i];
  }
  // The sum of i squared for i from 0 to 999 is 999 × 1000 × 1999 / 6 = 332833500.
  EXPECT_EQ(sum, 332833500u);
  for (std::uint32_t i = 1000; i < 1024; ++i) EXPECT_EQ(values[i], 0u) << "past the grid at " << i;
  EXPECT_TRUE(refusals().empty());
}

TEST_F(ComputeTest, AnUndeclaredWriteIsRefusedAndReportedOncePerPass) {
  std::shared_ptr<Buffer> out = device().createStorageBuffer(nullptr, 64 * 4);
  // Three dispatches in a pass that did not declare the buffer written: each is refused, and only
  // one refusal is reported for the pass.
  const std::vector<std::uint32_t> values = squares(out, 64, false, 3);
  ASSERT_EQ(values.size(), 64u);
  // Had any dispatch run, word 5 would hold 25.
  EXPECT_EQ(values[5], 0u) << "a refused dispatch records nothing";
  // The buffer is the first storage buffer this test made, 64 × 4 = 256 bytes, hence its label.
  EXPECT_EQ(onlyRefusal(),
            "Compute pass 'squares': 'kernelsSquaresKernel' reads [[buffer(0)]], which it may write, and the pass did "
            "not declare buffer 'storage buffer 1, 256 bytes' in buffersWritten.  This is a fault in the program.");
}

TEST_F(ComputeTest, KernelsThatCannotBeUsedAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::string reason;
  };
  // Each case pairs a kernel with the reason its make is refused; the second reason ends with the
  // device's own verdict on subgroups.
  const std::vector<Case> cases{
      {"kernelsWideVertex", "its entry point is a vertex function, not a kernel"},
      {"kernelsBallotKernel", "it uses SIMD-group operations, and " + compute_->facts().subgroupVerdict},
  };
  // The second expected message needs a verdict, which the software graphics give because their
  // subgroups run 8 wide.
  ASSERT_FALSE(compute_->facts().subgroupVerdict.empty()) << "the software graphics run groups of 8";
  for (const Case& c : cases) {
    // forget clears the log, so onlyRefusal sees only this case's report.
    forget();
    EXPECT_FALSE(device().makeKernel(c.name));
    EXPECT_EQ(onlyRefusal(), "The kernel '" + std::string(c.name) + "' cannot be used: " + c.reason + ".");
  }
  forget();
  // A failed make is not remembered: asking again makes again, and reports again.
  EXPECT_FALSE(device().makeKernel("kernelsNoSuchKernel"));
  EXPECT_FALSE(device().makeKernel("kernelsNoSuchKernel"));
  const std::vector<std::string> twice = refusals();
  ASSERT_EQ(twice.size(), 2u) << "each request that tries again reports again";
  // rfind from position 0 matches only at the start, so this checks the message's prefix.
  EXPECT_EQ(twice[0].rfind("The kernel 'kernelsNoSuchKernel' cannot be used: ", 0), 0u);
}

// Whether the thread `tid` of this process is asleep, as /proc tells.
bool asleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

// Makes kernels as the compute device does, except that the first make of `held` waits inside until released
// (three minutes at most, longer than a test waits before it lets go, so that a test that ended without letting go
// can still join the make's thread); counts the makes of each name.
class HeldMaker {
 public:
  explicit HeldMaker(std::string held) : held_(std::move(held)) {}

  vulkan::detail::KernelMaker maker() {
    // The returned maker captures this HeldMaker, which must outlive any compute device built with
    // it.
    return [this](vulkan::detail::ComputeShared& shared, std::string_view name) {
      std::unique_lock lock(mutex_);
      // The post-increment counts every make of the held name, but only the first sees 0 and
      // waits; other names are counted in the else branch.
      if (name == held_ && makes_[held_]++ == 0) {
        holding_ = true;
        // Announces the hold before waiting, so waitUntilHolding wakes as soon as the make is
        // inside.
        changed_.notify_all();
        // wait_for gives up the mutex while waiting, so release and makes can still lock it; after
        // three minutes the make goes on unreleased.
        changed_.wait_for(lock, std::chrono::minutes(3), [this] { return released_; });
      } else if (name != held_) {
        ++makes_[std::string(name)];
      }
      // The real make runs outside the mutex, so makes on other threads are not serialized behind
      // this one.
      lock.unlock();
      return vulkan::detail::makeKernelPipeline(shared, name);
    };
  }
  // Answers whether the held make began within the wait limit.
  bool waitUntilHolding() {
    std::unique_lock lock(mutex_);
    // False when the held make has not begun within waitLimit.
    return changed_.wait_for(lock, waitLimit, [this] { return holding_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int makes(const std::string& name) {
    std::lock_guard lock(mutex_);
    return makes_[name];
  }

 private:
  std::string held_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
  std::map<std::string, int> makes_;
};

// One request for a kernel on a thread of its own.
class Request {
 public:
  // The thread starts in the initializer list; tid_, answered_ and result_ are declared before
  // thread_, so they exist before it runs.
  Request(vulkan::ComputeDevice& compute, std::string name)
      : thread_([this, &compute, name] {
          // The kernel's thread id, which names this thread's entry under /proc for asleep.
          tid_ = ::gettid();
          result_ = compute.makeKernelPipeline(name);
          answered_ = true;
        }) {}
  ~Request() {
    // Joins if result has not already joined, so a Request never leaves its thread running.
    if (thread_.joinable()) thread_.join();
  }

  // Returns once the request has stayed asleep a while (it waits on another thread's make) or is answered;
  // gives up after a minute.
  void waitUntilAsleepOrAnswered() {
    int asleepPolls = 0;
    // Polls every 2 ms, at most 30000 times (a minute), until five polls in a row find the thread
    // asleep; a poll that finds it awake resets the count, and a tid of 0 means the thread has not
    // started.
    for (int i = 0; i < 30000 && asleepPolls < 5 && !answered_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const pid_t tid = tid_;
      asleepPolls = tid != 0 && asleep(tid) ? asleepPolls + 1 : 0;
    }
  }
  // True once answered, waiting at most a minute.
  bool answeredWithinAMinute() {
    // 6000 polls of 10 ms each make the minute.
    for (int i = 0; i < 6000 && !answered_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return answered_;
  }
  bool answered() const { return answered_; }
  std::shared_ptr<vulkan::ComputePipeline> result() {
    // Joining first makes the thread's write of result_ visible before it is read.
    thread_.join();
    return result_;
  }

 private:
  std::atomic<pid_t> tid_{0};
  std::atomic<bool> answered_{false};
  std::shared_ptr<vulkan::ComputePipeline> result_;
  std::thread thread_;
};

class HeldMakeTest : public ComputeTest {
 protected:
  std::unique_ptr<vulkan::ComputeDevice> computeWith(HeldMaker& maker) {
    std::string whyNot;
    // Builds a compute device that makes kernels through the given maker instead of the usual one.
    auto made = vulkan::detail::makeComputeDeviceWith(device(), options_.shaderFolder, maker.maker(), whyNot);
    EXPECT_TRUE(made) << whyNot;
    return made;
  }
};

// A second request for a kernel being made waits for that make and receives its pipeline; meanwhile a request
// for another kernel is made and answered at once.
TEST_F(HeldMakeTest, ThreadsAskingForOneKernelShareOnePipeline) {
  HeldMaker maker("kernelsDoubleKernel");
  std::unique_ptr<vulkan::ComputeDevice> compute = computeWith(maker);
  ASSERT_TRUE(compute);
  Request first(*compute, "kernelsDoubleKernel");
  // The second request is started only once the first one's make is inside, so it finds that make
  // in progress.
  ASSERT_TRUE(maker.waitUntilHolding()) << "the first request's make did not begin";
  Request second(*compute, "kernelsDoubleKernel");
  second.waitUntilAsleepOrAnswered();
  Request other(*compute, kSquares);
  // A kernel of another name is made while the held make waits, so makes of different names do not
  // wait on each other.
  const bool otherAnswered = other.answeredWithinAMinute();
  // Sampled before the release, since afterwards the second request would be answered.
  const bool secondAnswered = second.answered();
  // Released before any expectation is checked, so the waiting threads finish even when an
  // expectation fails.
  maker.release();
  EXPECT_TRUE(otherAnswered) << "another kernel's make waited for the held one";
  EXPECT_TRUE(other.result());
  EXPECT_FALSE(secondAnswered) << "the second request did not wait for the make in progress";
  const std::shared_ptr<vulkan::ComputePipeline> pipeline = first.result();
  ASSERT_TRUE(pipeline);
  // Both requests receive the very same pipeline object.
  EXPECT_EQ(second.result(), pipeline);
  // While the pipeline is held here, asking again returns it without a new make, so the count
  // stays 1.
  EXPECT_EQ(compute->makeKernelPipeline("kernelsDoubleKernel"), pipeline);
  EXPECT_EQ(maker.makes("kernelsDoubleKernel"), 1);
  EXPECT_TRUE(refusals().empty());
}

// A request made while another thread is failing to make the same kernel receives the empty result without a
// second report; a request after the failure tries again and reports again.
TEST_F(HeldMakeTest, ARequestDuringAFailingMakeSharesItsEmptyResultSilently) {
  HeldMaker maker("kernelsNoSuchKernel");
  std::unique_ptr<vulkan::ComputeDevice> compute = computeWith(maker);
  ASSERT_TRUE(compute);
  Request first(*compute, "kernelsNoSuchKernel");
  ASSERT_TRUE(maker.waitUntilHolding()) << "the first request's make did not begin";
  Request second(*compute, "kernelsNoSuchKernel");
  second.waitUntilAsleepOrAnswered();
  // Checked before the release: the second request is waiting on the failing make.
  EXPECT_FALSE(second.answered()) << "the second request did not wait for the make in progress";
  maker.release();
  EXPECT_FALSE(first.result());
  EXPECT_FALSE(second.result());
  // Two requests, one make, one report; said() prints what was logged.
  EXPECT_EQ(refusals().size(), 1u) << said();
  EXPECT_EQ(maker.makes("kernelsNoSuchKernel"), 1);
  // A request after the failure makes again and reports a second time.
  EXPECT_FALSE(compute->makeKernelPipeline("kernelsNoSuchKernel"));
  EXPECT_EQ(refusals().size(), 2u) << said();
}

// The compute device keeps no kernel for itself: a kernel lives while something holds it, here a frame that
// recorded it, until that frame is done, whether a place set it in a kernel pass and let it go before the frame
// was submitted, or a pass asked for it while the frame was recorded and let it go at once. Asked for once gone,
// it is made again.
TEST_F(HeldMakeTest, AKernelLivesUntilTheFrameThatRecordedItIsDone) {
  // The held name is never asked for, so no make waits; the maker here only counts makes of the
  // squares kernel.
  HeldMaker maker("kernelsNeverAsked");
  std::unique_ptr<vulkan::ComputeDevice> compute = computeWith(maker);
  ASSERT_TRUE(compute);
  // Routes device().makeKernel through this compute device; the fixture's own device is attached
  // again at the end.
  device().attachCompute(compute.get());
  const struct {
    const char* how;
    std::function<void(vulkan::Frame&, FramePasses&, const std::shared_ptr<Buffer>&,
                       std::weak_ptr<vulkan::ComputePipeline>&)>
        record;
  } cases[] = {
      {"set in a kernel pass by a place that let it go",
       [&](vulkan::Frame&, FramePasses& passes, const std::shared_ptr<Buffer>& out,
           std::weak_ptr<vulkan::ComputePipeline>& watched) {
         // The pipeline from makeKernel is let go when the lambda returns, before submit; the
         // second ask only observes that same pipeline through a weak_ptr, which is why each case
         // counts one make.
         std::shared_ptr<KernelPipeline> kernel = device().makeKernel(kSquares);
         watched = compute->makeKernelPipeline(kSquares);
         std::unique_ptr<KernelScope> scope = passes.kernelPass(KernelPassDescription{"squares", {out.get()}, {}, {}});
         scope->setPipeline(kernel);
         scope->setBuffer(out, 0);
         scope->dispatchThreads({64, 1, 1}, {64, 1, 1});
       }},
      {"asked for while the frame was recorded",
       [&](vulkan::Frame& frame, FramePasses&, const std::shared_ptr<Buffer>& out,
           std::weak_ptr<vulkan::ComputePipeline>& watched) {
         // Adds the pass to the frame directly; the kernel inside is a local of the pass's lambda
         // and is let go as soon as that lambda returns.
         compute->addPass(frame, vulkan::ComputePassDescription{"squares", {out.get()}, {}, {}},
                          [&, out](vulkan::ComputeScope& scope) {
                            std::shared_ptr<vulkan::ComputePipeline> kernel = compute->makeKernelPipeline(kSquares);
                            watched = kernel;
                            scope.setPipeline(kernel);
                            scope.setBuffer(out, 0);
                            scope.dispatchThreads({64, 1, 1});
                          });
       }},
  };
  // Each case expects one more make than the last, since the previous frame let the kernel go.
  int makes = 0;
  for (const auto& asked : cases) {
    SCOPED_TRACE(asked.how);
    std::shared_ptr<Buffer> out = device().createStorageBuffer(nullptr, 64 * 4);
    ASSERT_TRUE(out);
    std::unique_ptr<vulkan::Frame> frame = device().newFrame();
    ASSERT_TRUE(frame);
    std::weak_ptr<vulkan::ComputePipeline> watched;
    std::vector<const RenderTarget*> screenReads;
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device(), *frame, compute.get(), screenReads);
    ASSERT_TRUE(passes);
    asked.record(*frame, *passes, out, watched);
    // Letting the passes go before the read-back and submit ends the recording done through them.
    passes.reset();
    const std::shared_ptr<vulkan::BufferReadBack> back = frame->readBackBuffer(*out);
    ASSERT_TRUE(frame->submit());
    EXPECT_EQ(maker.makes(kSquares), ++makes) << "made again: nothing held it since the last frame";
    // Submitted but not waited on: the frame still holds the kernel.
    EXPECT_FALSE(watched.expired()) << "the frame has not completed";
    ASSERT_TRUE(frame->wait());
    frame.reset();
    // Once the frame is destroyed, nothing holds the kernel, so the next case must make it again.
    EXPECT_TRUE(watched.expired()) << "the frame is gone, and nothing else holds the kernel";
    ASSERT_TRUE(back->ready);
    ASSERT_EQ(back->bytes.size(), 64u * 4);
    std::uint32_t ninth = 0;
    // Word 9 is read from its byte offset, 9 × 4 = 36; it must hold 9 × 9 = 81.
    std::memcpy(&ninth, back->bytes.data() + 9 * 4, 4);
    EXPECT_EQ(ninth, 81u);
  }
  EXPECT_TRUE(refusals().empty()) << said();
  // Puts back the fixture's compute device, which its TearDown detaches.
  device().attachCompute(compute_.get());
}

// A buffer a kernel wrote is tracked from then on, so that whatever reads it in a later frame first waits for
// the kernel's write: here a read-back, whose copy joins the buffer's recorded reads through a barrier.
TEST_F(ComputeTest, ABufferAKernelWroteIsWaitedForInALaterFrame) {
  std::shared_ptr<Buffer> out = device().createStorageBuffer(nullptr, 64 * 4);
  ASSERT_TRUE(out);
  // The storage buffer's backend type gives its access tracking; the cast throws if the buffer
  // were of another kind.
  auto& written = dynamic_cast<vulkan::detail::VulkanStorageBuffer&>(*out);
  std::shared_ptr<KernelPipeline> kernel = device().makeKernel(kSquares);
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    KernelPassDescription pass{"squares", {out.get()}, {}, {}};
    std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
    scope->setPipeline(kernel);
    scope->setBuffer(out, 0);
    scope->dispatchThreads({64, 1, 1}, {64, 1, 1});
  }));
  // After the first frame, the last write recorded for the buffer is the compute shader stage.
  EXPECT_EQ(written.access().lastStages, std::uint64_t{VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT});
  std::shared_ptr<BytesBack> back;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*out); }));
  const std::vector<std::uint32_t> values = wordsOf(back);
  ASSERT_EQ(values.size(), 64u);
  EXPECT_EQ(values[9], 81u);
  // The second frame's copy is added to the buffer's recorded reads, which shows a barrier after
  // the kernel's write was used.
  EXPECT_NE(written.access().readStages & VK_PIPELINE_STAGE_2_COPY_BIT, 0u)
      << "the read-back's copy did not wait for the kernel's write";
  EXPECT_TRUE(refusals().empty());
}

TEST_F(ComputeTest, StorageBuffersHoldTheirBytesAndCountWithTargets) {
  // A size of 0 through either call is refused without a report, data or no data.
  EXPECT_FALSE(device().createStorageBuffer(nullptr, 0));
  const std::uint32_t data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(compute_->createStorageBuffer(data, 0));
  EXPECT_TRUE(refusals().empty());
  std::shared_ptr<Buffer> filled = compute_->createStorageBuffer(data, sizeof(data));
  std::shared_ptr<RenderTarget> target =
      compute_->createStorageTarget(describePicture(8, 8, PixelFormat::RGBA8Unorm));
  std::shared_ptr<Buffer> zeros = compute_->createStorageBuffer(nullptr, 16);
  ASSERT_TRUE(filled && target && zeros);
  // Storage buffers and storage targets share one counter: buffer 1, target 2, buffer 3, in the
  // order they were made.
  EXPECT_EQ(dynamic_cast<vulkan::detail::VulkanStorageBuffer&>(*filled).label(), "storage buffer 1, 16 bytes");
  EXPECT_EQ(vulkan::detail::targetPicture(*target)->label, "storage target 2, 8 by 8 RGBA8Unorm");
  EXPECT_EQ(dynamic_cast<vulkan::detail::VulkanStorageBuffer&>(*zeros).label(), "storage buffer 3, 16 bytes");
  std::shared_ptr<BytesBack> filledBack;
  std::shared_ptr<BytesBack> zerosBack;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    filledBack = passes.readBack(*filled);
    zerosBack = passes.readBack(*zeros);
  }));
  EXPECT_EQ(wordsOf(filledBack), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  // A storage buffer made with no data reads back as zeros.
  EXPECT_EQ(wordsOf(zerosBack), (std::vector<std::uint32_t>{0, 0, 0, 0}));
}

TEST_F(ComputeTest, StorageBuffersAboveTheLimitAreRefusedWithoutANumber) {
  const std::uint64_t limit = state().properties.limits.maxStorageBufferRange;
  // The refused buffer takes no number from the counter, so the next one is still storage buffer
  // 1.
  EXPECT_FALSE(compute_->createStorageBuffer(nullptr, limit + 1));
  EXPECT_EQ(onlyRefusal(), "A storage buffer of " + std::to_string(limit + 1) +
                               " bytes was asked for, and these graphics read at most " + std::to_string(limit) +
                               " bytes of one buffer, so it was refused.  This is a fault in the program: it must be "
                               "split.");
  std::shared_ptr<Buffer> next = compute_->createStorageBuffer(nullptr, 4);
  ASSERT_TRUE(next);
  EXPECT_EQ(dynamic_cast<vulkan::detail::VulkanStorageBuffer&>(*next).label(), "storage buffer 1, 4 bytes");
}

TEST_F(ComputeTest, KernelsWriteTheFloatFormatsButNoDepthStencilOrCompressedOne) {
  const struct {
    PixelFormat format;
    bool written;
  } cases[] = {{PixelFormat::R16Float, true},      {PixelFormat::RGBA16Float, true}, {PixelFormat::R32Float, true},
               {PixelFormat::Depth32Float, false}, {PixelFormat::Stencil8, false},   {PixelFormat::ASTC4x4sRGB, false}};
  // Float colour formats are writable by kernels; depth, stencil and compressed ones are not.
  for (const auto& c : cases) EXPECT_EQ(device().kernelsWrite(c.format), c.written) << pixelFormatName(c.format);
}

TEST_F(ComputeTest, StorageTargetRefusals) {
  TextureDescription tiles = describePicture(8, 8, PixelFormat::RGBA16Float);
  // A target asked to live only in the tiles, which a kernel target may not.
  tiles.tileOnly = 1;
  struct Case {
    TextureDescription description;
    unsigned levels;  // 1 asks for a target of one level
    std::string refusal;
  };
  // Zero width with one level is refused without a word; zero height with levels is reported.
  const std::vector<Case> cases{
      {describePicture(0, 8, PixelFormat::RGBA16Float), 1, ""},
      {describePicture(8, 0, PixelFormat::RGBA16Float), kWholeChain,
       "A target kernels write, with mip levels, was refused: a picture with no width or no height has no levels.  "
       "This is a fault in the program."},
      {describePicture(1920, 1080, PixelFormat::RGBA16Float), 12,
       "A target kernels write, with mip levels, was refused: a picture of 1920 by 1080 has 11 levels down to 1 by "
       "1, and 12 were asked for; ask for kWholeChain, or 11 or fewer.  This is a fault in the program."},
      {describePicture(8, 8, PixelFormat::Depth32Float), 1,
       "A target kernels write was asked for in Depth32Float, which no kernel writes (a compressed, depth or stencil "
       "format).  This is a fault in the program."},
      {tiles, 1,
       "A target kernels write was asked to live only in the tiles; a kernel reads and writes its target in place, "
       "so it must be stored.  This is a fault in the program."},
  };
  // forget gives each case a fresh log; onlyRefusal then sees only the refusal that case expects.
  for (const Case& c : cases) {
    forget();
    const std::shared_ptr<RenderTarget> target = c.levels == 1
                                                     ? compute_->createStorageTarget(c.description)
                                                     : compute_->createMippedStorageTarget(c.description, c.levels);
    EXPECT_FALSE(target);
    if (c.refusal.empty()) {
      EXPECT_TRUE(refusals().empty());
    } else {
      EXPECT_EQ(onlyRefusal(), c.refusal);
    }
  }
  // A 16 by 16 whole chain has 5 levels (16, 8, 4, 2, 1); it is storage target 1, since refused
  // targets take no number.
  std::shared_ptr<RenderTarget> mipped =
      compute_->createMippedStorageTarget(describePicture(16, 16, PixelFormat::RGBA16Float), kWholeChain);
  ASSERT_TRUE(mipped);
  EXPECT_EQ(vulkan::detail::targetPicture(*mipped)->label, "storage target 1, 16 by 16 RGBA16Float, 5 levels");
}

// `target` (16 by 16 RGBA8Unorm) painted by the paint kernel, which writes each texel's x and y, and read back;
// the texel at (5, 3) must hold them.
void paintAndCheck(vulkan::detail::VulkanDeviceImpl& device, RenderTarget& target) {
  // 16 by 16 threads in groups of 8 by 8 run 2 by 2 groups, one thread per texel; the pass
  // declares the target as written.
  std::shared_ptr<KernelPipeline> kernel = device.makeKernel("kernelsPaintKernel");
  std::shared_ptr<PixelsBack> back;
  ASSERT_TRUE(device.runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"paint", {}, {&target}, {}});
    scope->setPipeline(kernel);
    scope->setWritableTexture(target, 0);
    scope->dispatchThreads({16, 16, 1}, {8, 8, 1});
    // Ending the scope closes the kernel pass before the read-back is recorded in the same frame.
    scope.reset();
    back = passes.readBack(target, PixelRect{});
  }));
  ASSERT_TRUE(back && back->ready);
  // Row 3 begins 3 × rowBytes in, and texel 5 is 5 × 4 bytes into it, 4 bytes per RGBA8 texel.
  const std::uint8_t* pixel = back->pixels.data() + 3 * back->rowBytes + 5 * 4;
  EXPECT_EQ(pixel[0], 5);
  EXPECT_EQ(pixel[1], 3);
  EXPECT_EQ(pixel[3], 255);
}

TEST_F(ComputeTest, AKernelPaintsATargetItWrites) {
  std::shared_ptr<RenderTarget> target = device().createRenderTarget([] {
    TextureDescription d = describePicture(16, 16, PixelFormat::RGBA8Unorm);
    // A render target with kernelWrites set can be bound for writing in a kernel pass.
    d.kernelWrites = 1;
    return d;
  }());
  ASSERT_TRUE(target);
  paintAndCheck(device(), *target);
  EXPECT_TRUE(refusals().empty());
}

// A target with levels that a kernel writes is made for storage whichever of the device's calls asks for it.
TEST_F(ComputeTest, AMippedTargetAKernelWritesIsAStorageTargetFromEitherCall) {
  TextureDescription d = describePicture(16, 16, PixelFormat::RGBA8Unorm);
  d.kernelWrites = 1;
  d.mipLevels = 3;
  std::shared_ptr<RenderTarget> target = device().createMippedTarget(d, 3);
  ASSERT_TRUE(target);
  // The label's prefix shows the target went through the storage path even though it was asked for
  // as an ordinary mipped target.
  EXPECT_EQ(vulkan::detail::targetPicture(*target)->label.rfind("storage target ", 0), 0u)
      << vulkan::detail::targetPicture(*target)->label;
  paintAndCheck(device(), *target);
  EXPECT_TRUE(refusals().empty());
}

// Each case runs in a frame of its own, in a pass that declares out and target written, and must
// report exactly its expected text or nothing.
TEST_F(ComputeTest, PassRefusalsTable) {
  std::shared_ptr<Buffer> out = compute_->createStorageBuffer(nullptr, 256);
  std::shared_ptr<Buffer> counts = compute_->createStorageBuffer(nullptr, 16);
  std::shared_ptr<RenderTarget> target = device().createRenderTarget([] {
    TextureDescription d = describePicture(8, 8, PixelFormat::RGBA8Unorm);
    d.kernelWrites = 1;
    return d;
  }());
  std::shared_ptr<KernelPipeline> squaresKernel = device().makeKernel(kSquares);
  std::shared_ptr<KernelPipeline> copyKernel = device().makeKernel("kernelsCopyPictureKernel");
  ASSERT_TRUE(out && counts && target && squaresKernel && copyKernel);
  const std::string pass = "Compute pass 'table': ";
  const std::string fault = ".  This is a fault in the program.";
  struct Case {
    const char* what;
    std::function<void(KernelScope&)> calls;
    std::string refusal;  // empty: nothing is reported
  };
  const std::vector<Case> cases{
      {"indirect at 0 and 4", [&](KernelScope& s) {
         s.setPipeline(squaresKernel);
         s.setBuffer(out, 0);
         // counts is 16 bytes; three 4-byte counts at offset 0 end at 12 and at offset 4 end at
         // 16, both inside, so neither is refused.
         s.dispatchThreadgroupsIndirect(counts, 0, {64, 1, 1});
         s.dispatchThreadgroupsIndirect(counts, 4, {64, 1, 1});
       }, ""},
      {"indirect at 8", [&](KernelScope& s) {
         s.setPipeline(squaresKernel);
         s.setBuffer(out, 0);
         // At offset 8 the three counts would end at byte 20, past 16.
         s.dispatchThreadgroupsIndirect(counts, 8, {64, 1, 1});
       }, "dispatchThreadgroupsIndirect of 'kernelsSquaresKernel' read its groups at byte 8 of a buffer of 16 bytes; "
          "three 32-bit counts must lie whole inside it, at a multiple of 4"},
      {"indirect at 2", [&](KernelScope& s) {
         s.setPipeline(squaresKernel);
         s.setBuffer(out, 0);
         // Offset 2 is not a multiple of 4.
         s.dispatchThreadgroupsIndirect(counts, 2, {64, 1, 1});
       }, "dispatchThreadgroupsIndirect of 'kernelsSquaresKernel' read its groups at byte 2 of a buffer of 16 bytes; "
          "three 32-bit counts must lie whole inside it, at a multiple of 4"},
      {"no pipeline", [&](KernelScope& s) { s.dispatchThreads({1, 1, 1}, {64, 1, 1}); },
       "dispatchThreads with no kernel's pipeline set"},
      {"too many groups", [&](KernelScope& s) {
         s.setPipeline(squaresKernel);
         s.setBuffer(out, 0);
         // 0xFFFFFFFF groups in x is more than the graphics allow in one dispatch.
         s.dispatchThreadgroups({0xFFFFFFFFu, 1, 1}, {64, 1, 1});
       }, "dispatchThreadgroups of 'kernelsSquaresKernel' asked for 4294967295 by 1 by 1 groups, more than these "
          "graphics run"},
      {"nothing bound", [&](KernelScope& s) {
         s.setPipeline(squaresKernel);
         s.setBuffer(nullptr, 0);
         s.dispatchThreads({1, 1, 1}, {64, 1, 1});
       }, "'kernelsSquaresKernel' reads [[buffer(0)]] and nothing is bound there; the dispatch was refused"},
      {"setBytes too long", [&](KernelScope& s) {
         // One byte past the 4096 that setBytes accepts.
         const std::vector<std::uint8_t> bytes(4097);
         s.setBytes(bytes.data(), bytes.size(), 0);
       }, "setBytes at [[buffer(0)]] was given 4097 bytes; it takes 1 to 4,096 bytes, copied into the frame's staging "
          "memory (a larger block goes in a buffer of its own)"},
      {"setBytes where the kernel writes", [&](KernelScope& s) {
         // 4096 bytes is a length setBytes takes; the refusal comes from binding them where the
         // kernel may write.
         const std::vector<std::uint8_t> bytes(4096);
         s.setPipeline(squaresKernel);
         s.setBytes(bytes.data(), bytes.size(), 0);
         s.dispatchThreads({1, 1, 1}, {64, 1, 1});
       }, "'kernelsSquaresKernel' reads [[buffer(0)]], which it may write, and what is bound there is setBytes's "
          "block; a kernel writes only a storage buffer (ComputeDevice::createStorageBuffer)"},
      {"buffer past the slots", [&](KernelScope& s) { s.setBuffer(out, 32); },
       "a buffer was bound at index 32, past the 32 a kernel has here (VulkanComputeBindings)"},
      {"offset at the end", [&](KernelScope& s) { s.setBufferAt(out, 256, 0); },
       "a buffer was bound at [[buffer(0)]] 256 bytes in, which is past its end or not a multiple of these graphics' "
       "storage buffer alignment (" +
           std::to_string(std::max<std::uint64_t>(1, state().properties.limits.minStorageBufferOffsetAlignment)) +
           " bytes); it is not bound"},
      {"target read and written at once", [&](KernelScope& s) {
         // The same target is bound to be read and written by one dispatch.
         s.setPipeline(copyKernel);
         s.setTexture(target->readView(), 0);
         s.setWritableTexture(*target, 1);
         s.dispatchThreads({8, 8, 1}, {8, 8, 1});
       }, "'kernelsCopyPictureKernel' reads [[texture(0)]] ('source'), and '" +
              vulkan::detail::targetPicture(*target)->label +
              "' is bound to it both to read and to write; a kernel reads and writes one picture through one "
              "RWTexture2D"},
      {"read target not declared", [&](KernelScope& s) {
         // Made inside the case and not declared in the pass's reads; out, counts and target took
         // numbers 1 to 3, so it is storage target 4.
         std::shared_ptr<RenderTarget> other =
             compute_->createStorageTarget(describePicture(8, 8, PixelFormat::RGBA8Unorm));
         s.setPipeline(copyKernel);
         s.setTexture(other->readView(), 0);
         s.setWritableTexture(*target, 1);
         s.dispatchThreads({8, 8, 1}, {8, 8, 1});
       }, "'kernelsCopyPictureKernel' reads [[texture(0)]] ('source'), and the pass did not declare target '"
          "storage target 4, 8 by 8 RGBA8Unorm' in reads"},
      {"level past the last", [&](KernelScope& s) { s.setTextureLevel(*target, 1, 0); },
       "level 1 of '" + vulkan::detail::targetPicture(*target)->label +
           "', which has 1 level(s), was bound at [[texture(0)]]"},
  };
  for (const Case& c : cases) {
    forget();
    // runNow must still succeed: a refused call is reported, and the frame goes on.
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      std::unique_ptr<KernelScope> scope = passes.kernelPass({"table", {out.get()}, {target.get()}, {}});
      c.calls(*scope);
    })) << c.what;
    if (c.refusal.empty()) {
      EXPECT_TRUE(refusals().empty()) << c.what << ": " << (refusals().empty() ? "" : refusals()[0]);
    } else {
      // Each refusal is wrapped in the pass's name in front and the fault sentence behind.
      EXPECT_EQ(onlyRefusal(), pass + c.refusal + fault) << c.what;
    }
  }
}

// One level read and another written by one dispatch, through the copy kernel, over a picture of levels.
TEST_F(ComputeTest, LevelsOfOneTargetBoundOneAtATime) {
  // An 8 by 8 whole chain has 4 levels, so level 1 is 4 by 4.
  std::shared_ptr<RenderTarget> mipped =
      compute_->createMippedStorageTarget(describePicture(8, 8, PixelFormat::RGBA8Unorm), kWholeChain);
  std::shared_ptr<KernelPipeline> copy = device().makeKernel("kernelsCopyPictureKernel");
  ASSERT_TRUE(mipped && copy);
  const std::string name = vulkan::detail::targetPicture(*mipped)->label;
  const std::string start = "Compute pass 'levels': 'kernelsCopyPictureKernel' reads ";
  struct Case {
    const char* what;
    std::uint32_t readLevel;
    std::uint32_t writtenLevel;
    bool declaredWritten;
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"level 1 read, level 0 written", 1, 0, true, ""},
      {"level 0 read and written", 0, 0, true,
       start + "[[texture(0)]] ('source'), and level 0 of '" + name +
           "' is bound to it both to read and to write; a dispatch reads one level and writes another.  This is a "
           "fault in the program."},
      {"declared only in reads", 1, 0, false,
       start + "[[texture(1)]] ('copied'), one level of '" + name +
           "', and the pass did not declare it in targetsWritten, as a pass that binds a target's levels must (its "
           "levels are written).  This is a fault in the program."},
  };
  for (const Case& c : cases) {
    forget();
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      // The target is declared in the pass's reads every time and in targetsWritten only when the
      // case asks.
      KernelPassDescription pass{"levels", {}, {}, {mipped.get()}};
      if (c.declaredWritten) pass.targetsWritten.push_back(mipped.get());
      std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
      scope->setPipeline(copy);
      scope->setTextureLevel(*mipped, c.readLevel, 0);
      scope->setWritableTextureLevel(*mipped, c.writtenLevel, 1);
      // 4 by 4 threads, the size of level 1, in one group of 8 by 8.
      scope->dispatchThreads({4, 4, 1}, {8, 8, 1});
    })) << c.what;
    if (c.refusal.empty()) {
      EXPECT_TRUE(refusals().empty()) << c.what << ": " << (refusals().empty() ? "" : refusals()[0]);
    } else {
      EXPECT_EQ(onlyRefusal(), c.refusal) << c.what;
    }
  }
}

// On graphics whose storage buffers are bound at multiples of 64 bytes; each setBufferAt starts afresh.
TEST_F(ComputeTest, BufferOffsetsFollowTheAlignment) {
  // Pretends the graphics bind storage buffers only at multiples of 64 bytes; the check reads the
  // limit at bind time.
  state().properties.limits.minStorageBufferOffsetAlignment = 64;
  std::shared_ptr<KernelPipeline> squares = device().makeKernel(kSquares);
  // 512 bytes hold 128 words.
  std::shared_ptr<Buffer> out = compute_->createStorageBuffer(nullptr, 512);
  ASSERT_TRUE(squares && out);
  const std::string refused = "Compute pass 'offsets': a buffer was bound at [[buffer(0)]] 32 bytes in, which is past "
                              "its end or not a multiple of these graphics' storage buffer alignment (64 bytes); it is "
                              "not bound.  This is a fault in the program.";
  std::shared_ptr<BytesBack> back;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"offsets", {out.get()}, {}, {}});
    scope->setPipeline(squares);
    scope->setBufferAt(out, 64, 0);
    // Replaces the binding at 64: the offset is 128 bytes from the start, not 64 + 128.
    scope->setBufferAt(out, 128, 0);
    // Two threads in one group of 64: only words 32 and 33 (0 and 1 squared) are written.
    scope->dispatchThreads({2, 1, 1}, {64, 1, 1});
    // 32 is not a multiple of 64; the bind is refused and the slot is left empty, not left at 128.
    scope->setBufferAt(out, 32, 0);
    // With nothing bound, this dispatch is refused and writes nothing.
    scope->dispatchThreads({2, 1, 1}, {64, 1, 1});
    scope.reset();
    back = passes.readBack(*out);
  }));
  const std::vector<std::uint32_t> values = wordsOf(back);
  ASSERT_EQ(values.size(), 128u);
  EXPECT_EQ(values[32], 0u);
  // Had the offsets added up to 192 bytes, the squares would start at word 48 and word 49 would
  // hold 1.
  EXPECT_EQ(values[33], 1u) << "the squares start 128 bytes in, not 192";
  EXPECT_EQ(values[49], 0u);
  const std::vector<std::string> texts = refusals();
  // The two reports come in order: the refused bind, then the refused dispatch.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], refused);
  EXPECT_EQ(texts[1], "Compute pass 'offsets': 'kernelsSquaresKernel' reads [[buffer(0)]] and nothing is bound there; "
                      "the dispatch was refused.  This is a fault in the program.");
}

}  // namespace
}  // namespace lum::testing
