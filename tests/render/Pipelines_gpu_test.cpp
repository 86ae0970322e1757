// Pipelines made for real on the software device from the test shaders: what the builder accepts and refuses,
// one build per recipe however many ask, pipelines and kernels made at once and ahead, slow makes logged, the
// pipelines asked this run, the kept cache handed from one device to the next, and threads beneath the frames
// making only in their turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "os/ThreadPriority.h"
#include "render/MakingTurns.h"
#include "render/PipelineDescription.h"
#include "render/PipelinesAhead.h"
#include "render/PipelinesAtOnce.h"
#include "render/PipelinesList.h"
#include "render/RenderDevice.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/KernelPipeline.h"
#include "render/vulkan/PipelineBuilder.h"
#include "render/vulkan/PipelineMaking.h"
#include "render/vulkan/PipelineObject.h"
#include "render/vulkan/VulkanDevice.h"
#include "render/vulkan/VulkanDeviceImpl.h"
#include "CountedKernelMakes.h"
#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

using vulkan::detail::VulkanDeviceImpl;
using vulkan::detail::VulkanPipeline;

// The device's refusals, gathered instead of printed.
class Messages {
 public:
  // Called by the device, possibly from the threads a test starts, so every access goes through
  // the mutex.
  void add(const vulkan::DeviceMessage& message) {
    std::lock_guard lock(mutex_);
    // Validation-layer messages are kept only when they are errors, one "id: text" line each; all
    // other messages are the device's own texts, kept in the order they came.
    if (message.source == vulkan::MessageSource::Validation) {
      if (message.kind == vulkan::MessageKind::Error) layerErrors_ += message.id + ": " + message.text + "\n";
      return;
    }
    texts_.push_back(message.text);
  }
  // What the validation layer found wrong, when it runs.
  std::string layerErrors() {
    std::lock_guard lock(mutex_);
    return layerErrors_;
  }
  std::string last() {
    std::lock_guard lock(mutex_);
    // An empty string when the device has said nothing yet.
    return texts_.empty() ? std::string() : texts_.back();
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return texts_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::string layerErrors_;
};

// messages is captured by reference, so it must outlive the device it is given to.
std::unique_ptr<RenderDevice> makeDevice(Messages& messages, std::span<const std::byte> keptCache = {}) {
  setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1);
  vulkan::DeviceOptions options;
  options.shaderFolder = testing::buildFolder() + "/Shaders";
  options.allowCpuGraphics = true;
  options.keptPipelineCache = keptCache;
  // Each message goes to the Messages collector instead of being printed, so tests can read the
  // latest refusal or count them.
  options.onMessage = [&messages](const vulkan::DeviceMessage& message) { messages.add(message); };
  std::string whyNot;
  auto device = vulkan::makeVulkanDevice(options, whyNot);
  EXPECT_TRUE(device) << whyNot;
  return device;
}

// One colour target of the given format, with every other setting left at its default.
PipelineSettings oneTarget(PixelFormat format = PixelFormat::RGBA8Unorm) {
  PipelineSettings settings;
  settings.colors = {format};
  return settings;
}

class PipelinesGpu : public ::testing::Test {
 protected:
  // impl_ is the same device seen as its Vulkan implementation, which gives tests the builder and
  // the device's facts.
  void SetUp() override {
    device_ = makeDevice(messages_);
    ASSERT_TRUE(device_);
    impl_ = dynamic_cast<VulkanDeviceImpl*>(device_.get());
  }
  // A test fails if the validation layer reported any error while it ran, even when its own checks
  // passed.
  void TearDown() override { EXPECT_EQ(messages_.layerErrors(), ""); }

  std::shared_ptr<Pipeline> build(std::string_view vertex, std::string_view fragment, const PipelineSettings& s) {
    // Each call goes to the graphics pipeline builder with the given settings; a refusal yields
    // null and leaves one message.
    return vulkan::detail::buildGraphicsPipeline(*impl_, vertex, fragment, s);
  }

  Messages messages_;
  std::unique_ptr<RenderDevice> device_;
  VulkanDeviceImpl* impl_ = nullptr;
};

struct Refusal {
  const char* what;
  const char* vertex;
  const char* fragment;
  PipelineSettings settings;
  // Compared with the end of the device's message, to which a full stop is added.
  const char* reason;  // the end of the refusal, without its full stop
};

TEST_F(PipelinesGpu, RefusesWithOneSentenceEach) {
  PipelineSettings separateStencil = oneTarget();
  separateStencil.depth = separateStencil.stencil = true;
  PipelineSettings combinedAsDepth = oneTarget();
  combinedAsDepth.depth = true;
  combinedAsDepth.depthFormat = PixelFormat::Depth32FloatStencil8;
  PipelineSettings threeSamples = oneTarget();
  threeSamples.samples = 3;
  PipelineSettings coverageOfOne = oneTarget();
  coverageOfOne.coverage = true;
  PipelineSettings depthColour = oneTarget(PixelFormat::Depth32Float);
  PipelineSettings oddCeiling = oneTarget();
  oddCeiling.tessellated = true;
  oddCeiling.tessLevel = 7;
  // Copied from oddCeiling, so the two cases differ only in the ceiling, 7 against 0.
  PipelineSettings noCeiling = oddCeiling;
  noCeiling.tessLevel = 0;

  const std::vector<Refusal> refusals = {
      {"depth with a separate stencil", "testTriangleVertex", "testSolidFragment", separateStencil,
       "it draws into a depth target and a separate stencil target, which Vulkan cannot do in one pass (it wants "
       "both in one picture: Depth32FloatStencil8, named as both)"},
      {"the combined format as depth alone", "testTriangleVertex", "testSolidFragment", combinedAsDepth,
       "it names depth and stencil in one (Depth32FloatStencil8) as a depth alone; a pipeline names that format "
       "with its stencil too.  This is a fault in the program"},
      {"three samples", "testTriangleVertex", "testSolidFragment", threeSamples,
       "it asks for 3 samples a pixel, which is not 1, 2, 4 or 8"},
      {"coverage of one sample", "testTriangleVertex", "testSolidFragment", coverageOfOne,
       "its alpha covers its samples, and it draws one sample a pixel (alpha to coverage is for a pipeline of "
       "several).  This is a fault in the program"},
      {"a depth format as colour", "testTriangleVertex", "testSolidFragment", depthColour,
       "it draws into Depth32Float, which is not a colour format it can draw into"},
      {"no fragment with a colour", "testTriangleVertex", "", oneTarget(),
       "it has no fragment function and so draws depth alone, and was asked with a colour target or no depth"},
      {"an odd ceiling", "testPatchVertex", "testSolidFragment", oddCeiling,
       "its ceiling, 7, is not an even number above nought, which a pipeline cut fractional even must have "
       "(Vulkan's SpacingFractionalEven rounds an odd one up, past the ceiling).  This is a fault in the program"},
      {"no ceiling", "testPatchVertex", "testSolidFragment", noCeiling,
       "its ceiling, 0, is not an even number above nought, which a pipeline cut fractional even must have "
       "(Vulkan's SpacingFractionalEven rounds an odd one up, past the ceiling).  This is a fault in the program"},
      {"a missing shader", "testTriangleVertex", "testNoSuchFragment", oneTarget(),
       "testNoSuchFragment.spv, so the app's shaders and its C++ are out of step (a build problem, not this "
       "computer's).  Building again from a clean tree is the remedy"},
      {"a vertex function as fragment", "testTriangleVertex", "testTriangleVertex", oneTarget(),
       "'testTriangleVertex' is a vertex function, not a fragment function"},
      {"an ordinary draw of an evaluation stage", "testPatchVertex", "testSolidFragment", oneTarget(),
       "'testPatchVertex' is a post-tessellation vertex function, not a vertex function"},
      {"a buffer at a fragment binding in the vertex function", "testBufferVertex", "testSolidFragment", oneTarget(),
       "'testBufferVertex' declares a storage buffer 'testPoints' at binding 20, which belongs to the fragment stage"},
      {"a picture at a fragment binding in the vertex function", "testPicturesVertex", "testSolidFragment",
       oneTarget(), "'testPicturesVertex' declares a texture 'testWrongPlace' at binding 100, which belongs to the "
                    "fragment stage"},
      {"reading target 1 while drawing one", "testTriangleVertex", "testReadTargetFragment", oneTarget(),
       "'testReadTargetFragment' declares the fragment's own target, read in place 'testBelow', which reads colour "
       "target 1 in place, and the pipeline draws into 1 colour target (counted from 0)"},
  };
  // Each case must build nothing, and the latest message must open with the vertex/fragment name
  // and end with the reason and a full stop; for an empty fragment the name ends in a slash.
  for (const Refusal& refusal : refusals) {
    const std::string name = std::string(refusal.vertex) + "/" + refusal.fragment;
    EXPECT_FALSE(build(refusal.vertex, refusal.fragment, refusal.settings)) << refusal.what;
    const std::string message = messages_.last();
    // rfind with position 0 returns 0 only when the message starts with the prefix, which makes it
    // a starts-with test.
    EXPECT_EQ(message.rfind("The render pipeline '" + name + "' cannot be made: ", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with(std::string(refusal.reason) + ".")) << refusal.what << "\n" << message;
  }
}

TEST_F(PipelinesGpu, BuildsWhatTheDeviceCanDraw) {
  PipelineSettings combined = oneTarget();
  combined.depth = combined.stencil = true;
  combined.depthFormat = PixelFormat::Depth32FloatStencil8;
  PipelineSettings depthAlone;
  depthAlone.depth = true;
  PipelineSettings twoTargets = oneTarget();
  twoTargets.colors.push_back(PixelFormat::RGBA8Unorm);
  PipelineSettings tessellated = oneTarget();
  tessellated.tessellated = true;
  // The ceiling is the device's own maximum tessellation level, taken from its facts.
  tessellated.tessLevel = impl_->state->facts.maxTessellationLevel;
  PipelineSettings specialised = oneTarget();
  specialised.constants = {{7, 1, 0x3F000000}};
  specialised.blend = specialised.least = true;
  specialised.writes = {0x1F};
  PipelineSettings fourSamples = oneTarget();
  fourSamples.samples = 4;

  EXPECT_TRUE(build("testTriangleVertex", "testSolidFragment", combined));
  // An empty fragment name with no colour targets builds a depth-only pipeline: it has no fragment
  // module, and its name keeps the trailing slash.
  auto depthOnly = std::dynamic_pointer_cast<VulkanPipeline>(build("testTriangleVertex", "", depthAlone));
  ASSERT_TRUE(depthOnly);
  EXPECT_EQ(depthOnly->fragment.module, VK_NULL_HANDLE);
  EXPECT_EQ(depthOnly->name, "testTriangleVertex/");
  EXPECT_TRUE(build("testTriangleVertex", "testSolidFragment", specialised));
  EXPECT_TRUE(build("testTriangleVertex", "testSolidFragment", fourSamples));
  // Tessellation is checked only where the device reports it; the named function becomes the
  // evaluation stage, and the vertex and control stages take fixed entry points.
  if (impl_->state->facts.tessellation) {
    auto patches = std::dynamic_pointer_cast<VulkanPipeline>(build("testPatchVertex", "testSolidFragment", tessellated));
    ASSERT_TRUE(patches) << messages_.last();
    EXPECT_EQ(patches->vertex.entry, "lumTessellationPatchVertex");
    EXPECT_EQ(patches->control.entry, "lumTessellationFactors");
    EXPECT_EQ(patches->evaluation.entry, "testPatchVertex");
    ASSERT_EQ(patches->bindings.size(), 1u);
    EXPECT_EQ(patches->bindings[0].binding, 212u);
    EXPECT_NE(patches->variant(vulkan::detail::kLines, 1), VK_NULL_HANDLE);
  }
  // testReadTargetFragment reads colour target 1 in place, so with two targets the mask has bit 1
  // set: 1 << 1 = 2.
  if (impl_->state->facts.localRead) {
    auto reads = std::dynamic_pointer_cast<VulkanPipeline>(build("testTriangleVertex", "testReadTargetFragment", twoTargets));
    ASSERT_TRUE(reads) << messages_.last();
    EXPECT_EQ(reads->readInPlaceMask, 2u);
  }
  auto shared = std::dynamic_pointer_cast<VulkanPipeline>(build("testSamplerVertex", "testPictureFragment", oneTarget()));
  ASSERT_TRUE(shared) << messages_.last();
  std::vector<std::uint32_t> bindings;
  for (const auto& b : shared->bindings) bindings.push_back(b.binding);
  // The bindings of both shaders, listed in rising order.
  EXPECT_EQ(bindings, (std::vector<std::uint32_t>{16, 32, 96, 160}));
  EXPECT_EQ(shared->bindings[3].stages, 0x11u);
  EXPECT_TRUE(shared->bindings[2].otherSampler);
  EXPECT_NE(shared->variant(vulkan::detail::kLines, 0), VK_NULL_HANDLE);
}

TEST_F(PipelinesGpu, BuildsEachRecipeOnceAndRecordsItPerPlace) {
  device_->setAskingPlace("orchard");
  // Six identical recipes asked at once from one place must come back as one shared pipeline, so
  // the recipe is built once.
  const std::vector<PipelineAsked> asked(6, {"testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, 0, 0});
  const auto made = pipelinesAtOnce(*device_, asked);
  ASSERT_EQ(made.size(), 6u);
  for (const auto& pipeline : made) EXPECT_EQ(pipeline, made[0]);
  ASSERT_TRUE(made[0]);
  device_->setAskingPlace("formation");
  // Asked again from another place, the same object comes back, but the second place is recorded,
  // giving one record for each place.
  EXPECT_EQ(device_->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, false, false,
                                    false, false, 1),
            made[0]);
  const auto recipes = device_->pipelinesAsked();
  ASSERT_EQ(recipes.size(), 2u);
  EXPECT_EQ(recipes[0].place, "orchard");
  EXPECT_EQ(recipes[1].place, "formation");
}

TEST_F(PipelinesGpu, MakesAtOnceWithARefusalInItsPlace) {
  const std::vector<PipelineAsked> asked = {
      {"testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, 0, 0},
      {"testTriangleVertex", "testSecondSolidFragment", PixelFormat::RGBA8Unorm, 0, 1},
      {"testTriangleVertex", "testNoSuchFragment", PixelFormat::RGBA8Unorm, 0, 0},
      {"testTriangleVertex", "testSolidFragment", PixelFormat::RGBA16Float, 1, 0},
      {"testTriangleVertex", "testPictureFragment", PixelFormat::RGBA8Unorm, 0, 1},
      {"testTriangleVertex", "testSecondSolidFragment", PixelFormat::BGRA8Unorm, 0, 0},
  };
  const auto made = pipelinesAtOnce(*device_, asked);
  ASSERT_EQ(made.size(), 6u);
  // Only index 2, whose fragment shader does not exist, comes back null; the other five are made
  // although one beside them was refused.
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i] == nullptr, i == 2) << i;
  // A refused build is forgotten: asking again builds and refuses again.
  const std::size_t before = messages_.count();
  EXPECT_FALSE(device_->createPipeline("testTriangleVertex", "testNoSuchFragment", PixelFormat::RGBA8Unorm, false,
                                       false, false, false, 1));
  // The refusal was not remembered: asking again builds again and adds exactly one message.
  EXPECT_EQ(messages_.count(), before + 1);
}

TEST_F(PipelinesGpu, MakesRecipesAheadQuietly) {
  PipelineRecipe good{PipelineRecipe::kGraphics, "p", "testTriangleVertex", "testSolidFragment", oneTarget()};
  PipelineRecipe missing = good;
  missing.fragment = "testNoSuchFragment";
  // A hand-edited list may ask for a depth and stencil pair Vulkan forbids; it is refused, never made.
  auto forbidden = parseRecipeLine(
      "pipeline p testTriangleVertex testSolidFragment colors=14 depth=1 stencil=1 blend=0 additive=0 least=0 "
      "samples=1 depthformat=2 coverage=0 writes=- constants=- tess=-");
  ASSERT_TRUE(forbidden);
  PipelineRecipe kernel{PipelineRecipe::kKernel, "p", "testKernel", "", {}};
  const std::size_t before = messages_.count();
  // makeAhead returns 0 when it makes the recipe, 1 when it does not (a missing shader, or a
  // kernel with no compute device attached), and 2 when the recipe is refused.
  EXPECT_EQ(device_->makeAhead(good), 0);
  EXPECT_EQ(device_->makeAhead(missing), 1);
  EXPECT_EQ(device_->makeAhead(*forbidden), 2);
  EXPECT_EQ(device_->makeAhead(kernel), 1);
  // Making ahead stays quiet and records nothing as asked, whatever each recipe's outcome.
  EXPECT_EQ(messages_.count(), before);
  EXPECT_TRUE(device_->pipelinesAsked().empty());
}

// A kernel made ahead is let go at once: the compute device does not hold it for the run, and a place asking for
// it later has it made again (quickly, from the driver's cache), then shares it while it holds it.
TEST_F(PipelinesGpu, MakesKernelsAheadWhenAComputeDeviceIsAttached) {
  std::string why;
  testing::CountedKernelMakes makes;
  std::unique_ptr<vulkan::ComputeDevice> compute = makes.makeComputeDevice(*device_, why);
  ASSERT_TRUE(compute) << why;
  impl_->attachCompute(compute.get());
  const PipelineRecipe kernel{PipelineRecipe::kKernel, "p", "kernelsDoubleKernel", "", {}};
  PipelineRecipe missing = kernel;
  missing.name = "kernelsNoSuchKernel";
  // A hand-edited list may name a function that is not a kernel: its module is there, and it is refused.
  PipelineRecipe notAKernel = kernel;
  // A fragment function used as a kernel name: its module exists, so it is refused (2) instead of
  // being missing (1).
  notAKernel.name = "testSolidFragment";
  const std::size_t before = messages_.count();
  EXPECT_EQ(device_->makeAhead(kernel), 0);
  EXPECT_EQ(device_->makeAhead(missing), 1);
  EXPECT_EQ(device_->makeAhead(notAKernel), 2);
  EXPECT_EQ(messages_.count(), before) << messages_.last();
  EXPECT_TRUE(device_->pipelinesAsked().empty());
  // Made once ahead and then let go, which the next make shows.
  EXPECT_EQ(makes.made["kernelsDoubleKernel"], 1);
  // A place asking for it later is recorded, and has it made again.
  device_->setAskingPlace("p");
  std::shared_ptr<KernelPipeline> held = device_->makeKernel("kernelsDoubleKernel");
  EXPECT_TRUE(held);
  // The place's ask makes the kernel a second time, and the ask is recorded.
  EXPECT_EQ(makes.made["kernelsDoubleKernel"], 2) << "the kernel made ahead was held after the warm-up let it go";
  EXPECT_EQ(device_->makeAhead(kernel), 0);
  EXPECT_TRUE(device_->makeKernel("kernelsDoubleKernel"));
  // While held is alive, both makeAhead and makeKernel share it, so the count stays at 2.
  EXPECT_EQ(makes.made["kernelsDoubleKernel"], 2) << "while the place holds it, it is not made again";
  const std::vector<PipelineRecipe> asked = device_->pipelinesAsked();
  ASSERT_EQ(asked.size(), 1u);
  // Only the place's ask is recorded; the makeAhead calls are not.
  EXPECT_TRUE(asked[0].isKernel());
  EXPECT_EQ(asked[0].name, "kernelsDoubleKernel");
  impl_->attachCompute(nullptr);
}

// The limit is a quarter second: 0.25 is logged and 0.2499 is not, seconds print with two decimals
// (1.5 becomes 1.50), and the "what" text goes in before the name as given.
TEST(SlowMakes, AQuarterOfASecondOrMoreIsLoggedForPipelinesAndKernelsAlike) {
  const struct {
    const char* what;
    const char* name;
    double seconds;
    const char* line;
  } cases[] = {
      {"pipeline", "shadeVertex/shadeFragment", 0.31,
       "graphics: the pipeline shadeVertex/shadeFragment took 0.31 seconds to make.\n"},
      {"pipeline", "shadeVertex/shadeFragment", 0.24, ""},
      {"kernel", "kernelsDoubleKernel", 0.25, "graphics: the kernel kernelsDoubleKernel took 0.25 seconds to make.\n"},
      {"kernel, made ahead,", "kernelsDoubleKernel", 1.5,
       "graphics: the kernel, made ahead, kernelsDoubleKernel took 1.50 seconds to make.\n"},
      {"kernel", "kernelsDoubleKernel", 0.2499, ""},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    vulkan::detail::logSlowMake(c.what, c.name, c.seconds);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.what << " " << c.seconds;
  }
}

// A description that draws testTriangleVertex with the given fragment into the given colour
// targets, leaving the rest at its defaults.
PipelineDescription describe(const char* fragment, std::vector<PixelFormat> colors) {
  PipelineDescription description;
  description.vertex = "testTriangleVertex";
  description.fragment = fragment;
  description.colors = std::move(colors);
  return description;
}

// While every making turn is held, a thread beneath the frames waits before the driver makes its pipeline or its
// kernel, and the frames' own thread does not. (A maker that did not wait would be done long before the turns are
// given back; a maker that waits cannot be, however busy the machine.)
TEST_F(PipelinesGpu, ThreadsBeneathTheFramesMakeOnlyInTheirTurn) {
  std::string why;
  testing::CountedKernelMakes makes;
  std::unique_ptr<vulkan::ComputeDevice> compute = makes.makeComputeDevice(*device_, why);
  ASSERT_TRUE(compute) << why;
  impl_->attachCompute(compute.get());
  // The process's shared making turns; every one is taken so that none is free until the test
  // gives them back.
  render::MakingTurns& turns = render::MakingTurns::forMaking();
  for (std::size_t i = 0; i < turns.turns(); ++i) turns.take();
  std::atomic<bool> givenBack{false};
  // Runs make on its own thread, marked as beneath the frames, and reports true only if the make
  // succeeded and the turns had already been given back when it finished.
  const auto beside = [&givenBack](std::function<bool()> make) {
    return std::async(std::launch::async, [&givenBack, make = std::move(make)] {
      os::beneathFramesForThisThread();
      return make() && givenBack.load();
    });
  };
  std::future<bool> graphics = beside([this] {
    return device_->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, false, false,
                                   false, false, 1) != nullptr;
  });
  std::future<bool> kernel = beside([this] { return device_->makeKernel("kernelsDoubleKernel") != nullptr; });
  // The frames' own thread makes its pipeline while every turn is held, and must not wait for one.
  EXPECT_TRUE(device_->createPipeline("testTriangleVertex", "testSecondSolidFragment", PixelFormat::RGBA8Unorm, false,
                                      false, false, false, 1));
  // Up to two seconds, so a maker that does not wait has time to finish before givenBack is set
  // and report false.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  graphics.wait_until(until);
  kernel.wait_until(until);
  // givenBack is set before the turns are given back, so a maker that waited for a turn always
  // reads it as true.
  givenBack = true;
  for (std::size_t i = 0; i < turns.turns(); ++i) turns.giveBack();
  for (const auto& [made, what] : {std::pair{&graphics, "pipeline"}, std::pair{&kernel, "kernel"}}) {
    // A maker still not done within twice the wait limit ends the run as stuck instead of blocking
    // forever.
    if (made->wait_for(2 * testing::waitLimit) != std::future_status::ready) {
      testing::endStuck(std::string("the ") + what + " asked for beneath the frames was not made within " +
                        std::to_string((2 * testing::waitLimit).count()) + " s of the turns given back");
    }
  }
  EXPECT_TRUE(graphics.get()) << "made only after a turn was given back";
  EXPECT_TRUE(kernel.get()) << "made only after a turn was given back";
  // All turns taken by the test have been given back, and no maker still holds one.
  EXPECT_EQ(turns.held(), 0u);
}

TEST_F(PipelinesGpu, RefusesDescribedPipelinesBeforeMakingThem) {
  // Blending into R8Uint, a target of whole numbers, is refused before anything is made.
  PipelineDescription blendsWholeNumbers = describe("testSolidFragment", {PixelFormat::R8Uint});
  blendsWholeNumbers.blendMode = PipelineDescription::kBlend;
  EXPECT_FALSE(device_->createDescribedPipeline(blendsWholeNumbers));
  EXPECT_NE(messages_.last().find("blends into a target of whole numbers"), std::string::npos);
  PipelineDescription tooManyMasks = describe("testSolidFragment", {PixelFormat::RGBA8Unorm});
  // Two write masks for a single colour target are refused.
  tooManyMasks.writeMasks = {15, 15};
  EXPECT_FALSE(device_->createDescribedPipeline(tooManyMasks));
  // An empty fragment with no colours and depth set is accepted, as with the settings-based
  // depth-only build.
  PipelineDescription depthAlone = describe("", {});
  depthAlone.depth = 1;
  EXPECT_TRUE(device_->createDescribedPipeline(depthAlone)) << messages_.last();
  EXPECT_FALSE(device_->createMultiTargetPipeline("testTriangleVertex", "testSolidFragment", {}));
  EXPECT_EQ(messages_.last(),
            "A pipeline was asked for that writes to no targets at all, which would draw nowhere, so it was refused.  "
            "This is a fault in the program.");
  // Only the depth-alone pipeline was made, so it is the one recorded; the refusals are not.
  EXPECT_EQ(device_->pipelinesAsked().size(), 1u);
}

TEST(KeptPipelineCache, TheNextDeviceTakesWhatTheFirstKept) {
  Messages messages;
  std::vector<std::byte> file;
  {
    auto first = makeDevice(messages);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->keptCache().taken);
    EXPECT_TRUE(first->keptCache().note.empty());
    ASSERT_TRUE(first->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, false,
                                      false, false, false, 1));
    ASSERT_GT(first->pipelineCacheSize(), 0u);
    // The file is tagged with the list sum 0xABCDEF, which the next device reads back as listSum.
    file = first->pipelineCacheFile(0xABCDEF);
    ASSERT_GT(file.size(), 64u);
  }
  auto second = makeDevice(messages, file);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->keptCache().taken) << second->keptCache().note;
  EXPECT_EQ(second->keptCache().listSum, 0xABCDEFu);
  // The data taken is the file minus its 64-byte header.
  EXPECT_EQ(second->keptCache().dataSize, file.size() - 64);

  // Flipping the lowest bit of the last byte spoils the sum, so the third device sets the cache
  // aside with a note and without errors from the validation layer.
  file.back() ^= std::byte{1};
  auto third = makeDevice(messages, file);
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->keptCache().taken);
  EXPECT_EQ(messages.layerErrors(), "");
  EXPECT_EQ(third->keptCache().note,
            "the pipelines kept from an earlier run are set aside: the file is damaged (its sum is not what was "
            "kept); they are made again, and kept again");
}

}  // namespace
}  // namespace lum
