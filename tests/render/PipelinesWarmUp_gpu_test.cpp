// The warm-up on the software device: it makes the lists' pipelines ahead and holds none of them, keeps the cache
// through the writer's job, and a later device that took that cache makes nothing. A refused recipe or a failed write
// leaves nothing kept that would make a later run believe its cache complete.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "os/Files.h"
#include "render/PipelinesAhead.h"
#include "render/PipelinesList.h"
#include "render/RenderDevice.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/KernelPipeline.h"
#include "render/vulkan/VulkanDevice.h"
#include "CountedKernelMakes.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

const std::string kGood =
    "pipeline p1 testTriangleVertex testSolidFragment colors=14 depth=0 stencil=0 blend=0 additive=0 least=0 "
    "samples=1 depthformat=2 coverage=0 writes=- constants=- tess=-";
const std::string kSecond =
    "pipeline p2 testTriangleVertex testSecondSolidFragment colors=0 depth=1 stencil=0 blend=1 additive=0 least=0 "
    "samples=1 depthformat=2 coverage=0 writes=- constants=- tess=-";
// Depth with a separate stencil, as a hand-edited list may ask: Vulkan forbids it.
const std::string kForbidden =
    "pipeline p2 testTriangleVertex testSolidFragment colors=14 depth=1 stencil=1 blend=0 additive=0 least=0 "
    "samples=1 depthformat=2 coverage=0 writes=- constants=- tess=-";

std::unique_ptr<RenderDevice> makeDevice(std::span<const std::byte> keptCache = {}) {
  // VK_DRIVER_FILES makes the Vulkan loader use only the driver manifest named here, and the 1
  // overwrites any value already in the environment, so every device in these tests runs on the
  // same CPU driver that allowCpuGraphics lets the device accept.
  setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1);
  vulkan::DeviceOptions options;
  options.shaderFolder = testing::buildFolder() + "/Shaders";
  options.allowCpuGraphics = true;
  // An empty span gives a fresh device with no cache handed in; a second device in a test is given
  // the bytes the first one kept.
  options.keptPipelineCache = keptCache;
  options.onMessage = [](const vulkan::DeviceMessage&) {};
  std::string whyNot;
  auto device = vulkan::makeVulkanDevice(options, whyNot);
  // EXPECT_TRUE records the failure with its reason but still returns the null device, so each
  // caller stops with its own ASSERT_TRUE.
  EXPECT_TRUE(device) << whyNot;
  return device;
}

// The fixture holds the state that warmUp and the work it queues share: the warm-up state, the
// kept-cache record, the queued jobs, and a count of writes with a switch that makes them fail.
class WarmUpGpu : public ::testing::Test {
 protected:
  // The header comes first and each recipe sits on its own line, with a closing newline; the file
  // is the user list that job() points the warm-up at.
  void writeList(const std::vector<std::string>& lines) {
    std::string text(kPipelinesListHeader);
    for (const auto& line : lines) text += "\n" + line;
    testing::writeFile(folder_.file("pipelines.txt"), text + "\n");
  }

  // Points the warm-up at the fixture's fields and at files in the temporary folder, so each test
  // can read back everything it produced.
  WarmUpJob job(RenderDevice& device) {
    WarmUpJob job;
    job.device = &device;
    job.state = &state_;
    job.kept = &kept_;
    // Queued work is stored by key instead of run, so a test runs it by hand when it chooses; a
    // second job under the same key replaces the first.
    job.queue = [this](std::string key, std::function<void()> work) { queued_[key] = std::move(work); };
    // Every attempt is counted, failed ones too; when keepSucceeds_ is false the file is left
    // alone and failure is reported, otherwise success means os::replaceWhole reached its last
    // step.
    job.keep = [this](const std::string& path, std::string_view bytes, const char*) {
      ++writes_;
      return keepSucceeds_ && os::replaceWhole(path, bytes).failed == os::ReplaceResult::Step::done;
    };
    job.places = {"p1", "p2"};
    job.firstPlace = "p1";
    job.userList = folder_.file("pipelines.txt");
    job.shippedList = folder_.file("shipped.txt");
    job.shaderFolder = testing::buildFolder() + "/Shaders";
    job.cachePath = folder_.file("pipelines.bin");
    return job;
  }

  std::string warmUp(RenderDevice& device) {
    // The warm-up is expected to clear running by the time it returns, and the check below makes a
    // warm-up that leaves it set fail the test.
    state_.running.store(true);
    ::testing::internal::CaptureStdout();
    warmUpPipelines(job(device));
    EXPECT_FALSE(state_.running.load());
    return ::testing::internal::GetCapturedStdout();
  }

  testing::TempFolder folder_;
  WarmUpState state_;
  KeptCacheState kept_;
  // Keyed by the name the warm-up queues under, such as "pipelines" for the cache write.
  std::map<std::string, std::function<void()>> queued_;
  int writes_ = 0;
  bool keepSucceeds_ = true;
};

// Copies a file's text byte for byte into std::byte, the form a device takes as its kept cache.
std::vector<std::byte> fileBytes(const std::string& path) {
  const std::string text = testing::readFile(path);
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

TEST_F(WarmUpGpu, MakesAheadKeepsTheCacheAndALaterRunMakesNothing) {
  writeList({kGood, kSecond});
  auto first = makeDevice();
  ASSERT_TRUE(first);
  const std::string log = warmUp(*first);
  EXPECT_NE(log.find("pipelines: 2 of 2 made ahead in "), std::string::npos) << log;
  EXPECT_NE(log.find("(0 not in this build, 0 refused)\n"), std::string::npos) << log;
  // The list sum must be known before the warm-up queues the cache write; the next line checks
  // that exactly one such job was queued.
  ASSERT_TRUE(state_.sumKnown.load());
  ASSERT_EQ(queued_.count("pipelines"), 1u);
  ::testing::internal::CaptureStdout();
  // Running the queued job writes the cache to pipelines.bin through job.keep and prints a line
  // that begins "pipelines: kept, ".
  queued_["pipelines"]();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("pipelines: kept, "), std::string::npos);
  // The kept record carries the same list sum the warm-up computed, which is what ties the written
  // cache to this list.
  EXPECT_EQ(kept_.sum, state_.sum.load());
  const auto file = fileBytes(folder_.file("pipelines.bin"));
  // The file must hold more than a 64-byte header alone, and its first eight bytes must be the
  // expected tag.
  ASSERT_GT(file.size(), 64u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 8), "SNRPCACH");
  EXPECT_EQ(kept_.size, first->pipelineCacheSize());
  // Pipelines made ahead are not recorded as asked, so the warm-up gives the user list no reason
  // to change.
  EXPECT_TRUE(first->pipelinesAsked().empty());

  const std::uint64_t sum = state_.sum.load();
  queued_.clear();
  // The queue is emptied and sumKnown reset so that anything the second run does shows on its own.
  state_.sumKnown.store(false);
  auto second = makeDevice(file);
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->keptCache().taken) << second->keptCache().note;
  // With the cache taken from the first run, both recipes are already made: one exact line, no job
  // queued, and the same sum as before.
  EXPECT_EQ(warmUp(*second), "pipelines: all 2 made already, in the cache kept from an earlier run\n");
  EXPECT_TRUE(queued_.empty());
  EXPECT_EQ(state_.sum.load(), sum);
  EXPECT_EQ(shutdownListSum(state_, second->keptCache()), sum);
}

TEST_F(WarmUpGpu, ARefusedRecipeKeepsNoSum) {
  writeList({kGood, kForbidden, "kernel p1 testKernel"});
  auto device = makeDevice();
  ASSERT_TRUE(device);
  const std::string log = warmUp(*device);
  // Of three lines only kGood is made; kForbidden is the one refused, and the kernel line, with no
  // compute device attached, is counted as not in this build.
  EXPECT_NE(log.find("pipelines: 1 of 3 made ahead in "), std::string::npos) << log;
  EXPECT_NE(log.find("(1 not in this build, 1 refused)\n"), std::string::npos) << log;
  // A list with a line left unmade gets no known sum, so no cache write is queued and
  // shutdownListSum gives 0, and a later run cannot take this cache as complete.
  EXPECT_FALSE(state_.sumKnown.load());
  EXPECT_TRUE(queued_.empty());
  EXPECT_EQ(shutdownListSum(state_, device->keptCache()), 0u);
}

// The kernels made ahead are let go as the warm-up goes on: a place asking for one later has it made again, and
// nothing the warm-up made stays held for the run.
TEST_F(WarmUpGpu, HoldsNoKernelItMadeAhead) {
  writeList({kGood, "kernel p1 kernelsDoubleKernel", "kernel p2 kernelsSquaresKernel"});
  auto device = makeDevice();
  ASSERT_TRUE(device);
  // CountedKernelMakes counts each kernel its compute device makes, by name.
  testing::CountedKernelMakes makes;
  std::string why;
  std::unique_ptr<vulkan::ComputeDevice> compute = makes.makeComputeDevice(*device, why);
  ASSERT_TRUE(compute) << why;
  auto& vulkanDevice = dynamic_cast<vulkan::VulkanDevice&>(*device);
  // With a compute device attached the kernel lines can be made ahead; it is detached at the end,
  // before compute is destroyed, which happens before the device because compute is declared after
  // it.
  vulkanDevice.attachCompute(compute.get());
  const std::string log = warmUp(*device);
  EXPECT_NE(log.find("pipelines: 3 of 3 made ahead in "), std::string::npos) << log;
  EXPECT_EQ(makes.made, (testing::CountedKernelMakes::Counts{{"kernelsDoubleKernel", 1}, {"kernelsSquaresKernel", 1}}));
  // Asking for each kernel again makes it again, so each count rises from 1 to 2: the warm-up kept
  // no hold on them.
  EXPECT_TRUE(device->makeKernel("kernelsDoubleKernel"));
  EXPECT_TRUE(device->makeKernel("kernelsSquaresKernel"));
  EXPECT_EQ(makes.made, (testing::CountedKernelMakes::Counts{{"kernelsDoubleKernel", 2}, {"kernelsSquaresKernel", 2}}));
  vulkanDevice.attachCompute(nullptr);
}

TEST_F(WarmUpGpu, StopsBeforeItsNextPipelineWhenTheProgramEnds) {
  writeList({kGood, kSecond});
  auto device = makeDevice();
  ASSERT_TRUE(device);
  // With stop already set, the warm-up stops before its first pipeline: 0 of 2, the "stopped by
  // the end" note, no sum and nothing queued.
  state_.stop.store(true);
  const std::string log = warmUp(*device);
  EXPECT_NE(log.find("pipelines: 0 of 2 made ahead in "), std::string::npos) << log;
  EXPECT_NE(log.find(", stopped by the end\n"), std::string::npos) << log;
  EXPECT_FALSE(state_.sumKnown.load());
  EXPECT_TRUE(queued_.empty());
}

TEST_F(WarmUpGpu, AFailedWriteLeavesTheKeptStateForTheNextJob) {
  auto device = makeDevice();
  ASSERT_TRUE(device);
  // One pipeline made gives the device's cache some content to write.
  ASSERT_TRUE(device->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, false, false,
                                     false, false, 1));
  const WarmUpJob settings = job(*device);
  keepSucceeds_ = false;
  // The sum 5 stands for a list sum; this write fails, so kept_ stays at zero sum and size, and
  // the next job still counts as having work to do.
  keepPipelineCache(*device, settings.cachePath, 5, kept_, settings.keep);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(kept_.sum, 0u);
  EXPECT_EQ(kept_.size, 0u);
  keepSucceeds_ = true;
  ::testing::internal::CaptureStdout();
  // The same call now succeeds, and kept_ records sum 5 with the written size.
  keepPipelineCache(*device, settings.cachePath, 5, kept_, settings.keep);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(writes_, 2);
  EXPECT_EQ(kept_.sum, 5u);
  keepPipelineCache(*device, settings.cachePath, 5, kept_, settings.keep);
  // A third call with the same sum and an unchanged cache skips the write, so writes_ stays at 2.
  EXPECT_EQ(writes_, 2) << "an unchanged cache is not written again";
}

TEST_F(WarmUpGpu, KeepsThePipelinesAskedWhenTheyChanged) {
  auto device = makeDevice();
  ASSERT_TRUE(device);
  const WarmUpJob settings = job(*device);
  // With nothing asked yet, the list is written as the header alone; that is the first write.
  keepPipelinesAsked(*device, settings.userList, settings.keep);
  EXPECT_EQ(testing::readFile(settings.userList), std::string(kPipelinesListHeader) + "\n");
  device->setAskingPlace("p1");
  ASSERT_TRUE(device->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, false, false,
                                     false, false, 1));
  // The one recipe asked from place p1 is written exactly as the kGood line, so a recipe is kept
  // in the same form the warm-up reads.
  keepPipelinesAsked(*device, settings.userList, settings.keep);
  EXPECT_EQ(testing::readFile(settings.userList), std::string(kPipelinesListHeader) + "\n" + kGood + "\n");
  keepPipelinesAsked(*device, settings.userList, settings.keep);
  // The third call finds nothing changed and does not write, leaving two writes.
  EXPECT_EQ(writes_, 2);
}

}  // namespace
}  // namespace lum
