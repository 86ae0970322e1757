// An opening rehearsed on a device of its own, on the software graphics: the place is made ready there and its
// unseen frames drawn, and all of it is let go before the rehearsal ends; a place that cannot be made ready, or
// an opening asked to stop, ends the rehearsal with a reason. The maker of rehearsal devices makes working
// devices on the software graphics, and none when the driver's cache on disk is turned off.
#include "effect/OpeningRehearsal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/DeviceFixture.h"
#include "render/vulkan/VulkanDevice.h"
#include "render/vulkan/WindowSurface.h"
#include "win/AppBundle.h"
#include "win/DecodedImage.h"

namespace lum::win {
namespace {

// What the rehearsed test place was given and did; registry factories are plain functions, so it reports here.
struct Rehearsed {
  int made = 0;
  int drawn = 0;
  bool refuse = false;
  std::weak_ptr<Pipeline> pipeline;
  bool bundleGiven = false;
  std::string resources, caches, kept;  // the folders the bundle it was given named
  bool pictureDecoded = false;
};
Rehearsed rehearsed;

class RehearsedPlace final : public EffectModule {
 public:
  bool create(const EffectContext& context) override {
    ++rehearsed.made;
    if (context.bundle != nullptr) {
      rehearsed.bundleGiven = true;
      rehearsed.resources = context.bundle->resourcesFolder();
      rehearsed.caches = context.bundle->cachesFolder();
      rehearsed.kept = context.bundle->keptFolder();
      rehearsed.pictureDecoded = !context.bundle->decodePicture("picture.png").pixels.empty();
    }
    if (rehearsed.refuse) return false;
    pipeline_ = context.device->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm,
                                               false, false, false, false, 1);
    rehearsed.pipeline = pipeline_;
    return pipeline_ != nullptr;
  }
  void hear(const Hearing&) override {}
  void encode(const FrameEncoder&) override { ++rehearsed.drawn; }

 private:
  std::shared_ptr<Pipeline> pipeline_;
};

std::unique_ptr<EffectModule> makeRehearsedPlace() { return std::make_unique<RehearsedPlace>(); }

// The program's files with every folder named, decoding one picture.
class NamedFolders final : public AppBundle {
 public:
  std::string resourcesFolder() const override { return "/resources"; }
  std::string cachesFolder() const override { return "/caches"; }
  std::string keptFolder() const override { return "/kept"; }
  DecodedImage decodePicture(const std::string& path) override {
    DecodedImage image;
    if (path == "picture.png") image.pixels.assign(4, 255);
    return image;
  }
};

// A window that counts how often a device asked it for anything.
class CountingWindow final : public vulkan::WindowSurface {
 public:
  std::vector<std::string> instanceExtensions() const override {
    ++asked;
    return {};
  }
  VkSurfaceKHR makeSurface(VkInstance, std::string& whyNot) override {
    ++asked;
    whyNot = "the test's window shows nothing";
    return VK_NULL_HANDLE;
  }
  PixelSize pixelSize() const override { return {64, 48}; }
  std::string describe() const override { return "the test's window"; }

  mutable int asked = 0;
};

// Sets an environment variable for one test, and puts back what was there.
class EnvironmentValue {
 public:
  EnvironmentValue(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value, 1);
  }
  ~EnvironmentValue() {
    if (was_) {
      setenv(name_, was_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};

class OpeningRehearsalTest : public testing::DeviceTest {
 protected:
  Rehearsal rehearsal() const {
    Rehearsal asked;
    asked.launch = 1;
    asked.size = PixelSize{64, 48};
    asked.shaderFolder = options_.shaderFolder;
    return asked;
  }

  EffectDescriptor descriptor_{.slug = "rehearsed-place"};
  EffectEntry entry_{&descriptor_, makeRehearsedPlace, 1};
};

TEST_F(OpeningRehearsalTest, ThePlaceIsMadeReadyAndDrawsItsUnseenFramesThenIsLetGo) {
  rehearsed = {};
  std::string why;
  EXPECT_TRUE(rehearseOpening(entry_, *device_, rehearsal(), why)) << why;
  EXPECT_EQ(rehearsed.made, 1);
  EXPECT_EQ(rehearsed.drawn, 2) << "both unseen frames, each going its own road, are drawn";
  EXPECT_TRUE(rehearsed.pipeline.expired()) << "the rehearsed place still holds its pipeline";
  EXPECT_EQ(device_->compute(), nullptr) << "the kernels made for the rehearsal stay attached to its device";
  EXPECT_EQ(device_->structures(), nullptr);
  EXPECT_FALSE(rehearsed.bundleGiven) << "no files given, none are made up";
}

// A place closed after its unseen frames may keep what it drew: the rehearsal gives it no folder to keep or
// cache in, only what ships with the program and its pictures.
TEST_F(OpeningRehearsalTest, TheRehearsedPlaceReadsTheProgramsFilesButKeepsNothing) {
  rehearsed = {};
  NamedFolders files;
  Rehearsal given = rehearsal();
  given.bundle = &files;
  std::string why;
  EXPECT_TRUE(rehearseOpening(entry_, *device_, given, why)) << why;
  ASSERT_TRUE(rehearsed.bundleGiven);
  EXPECT_EQ(rehearsed.resources, "/resources");
  EXPECT_EQ(rehearsed.caches, "");
  EXPECT_EQ(rehearsed.kept, "");
  EXPECT_TRUE(rehearsed.pictureDecoded);
}

TEST_F(OpeningRehearsalTest, AnOpeningThatCannotGoOnEndsTheRehearsalWithAReason) {
  struct Case {
    const char* what;
    bool refuse;
    bool stop;
    int made;
    const char* why;
  };
  for (const Case& asked :
       {Case{"a place that refuses", true, false, 1,
             "rehearsed-place could not be made ready (said in the log); its shaders are looked for in the "
             "program's Shaders folder, its framing in its Resources folder"},
        Case{"an opening asked to stop", false, true, 0, "the opening was stopped"}}) {
    rehearsed = {};
    rehearsed.refuse = asked.refuse;
    std::atomic<bool> stop{asked.stop};
    Rehearsal given = rehearsal();
    given.services.stop = &stop;
    std::string why;
    EXPECT_FALSE(rehearseOpening(entry_, *device_, given, why)) << asked.what;
    EXPECT_EQ(why, asked.why) << asked.what;
    EXPECT_EQ(rehearsed.made, asked.made) << asked.what;
    EXPECT_EQ(rehearsed.drawn, 0) << asked.what;
  }
}

// The rehearsal devices are made as asked, on the software graphics, whose code is compiled at its first draw;
// with the driver's cache on disk turned off a rehearsal would leave nothing behind, and none is made.
TEST_F(OpeningRehearsalTest, RehearsalDevicesAreMadeOnlyWhileTheDriverKeepsWhatItCompiles) {
  {
    const EnvironmentValue kept("MESA_SHADER_CACHE_DISABLE", "false");
    const RehearsalDevice maker = rehearsalDevices(*device_, options_);
    ASSERT_TRUE(maker);
    const std::unique_ptr<RenderDevice> made = maker();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made.get(), static_cast<RenderDevice*>(device_));
    EXPECT_TRUE(made->facts().isCpu);
    rehearsed = {};
    std::string why;
    EXPECT_TRUE(rehearseOpening(entry_, *made, rehearsal(), why)) << why;
    EXPECT_EQ(rehearsed.drawn, 2);
  }
  const EnvironmentValue off("MESA_SHADER_CACHE_DISABLE", "true");
  EXPECT_FALSE(rehearsalDevices(*device_, options_));
}

// The program's device shows in its window; a rehearsal device shows nothing and never asks the window for a
// surface, nor takes the pipeline cache the program's device was made with: the program lets go of those bytes
// once its device is made, long before a rehearsal device is.
TEST_F(OpeningRehearsalTest, ARehearsalDeviceIsMadeWithoutTheProgramsWindow) {
  const EnvironmentValue kept("MESA_SHADER_CACHE_DISABLE", "false");
  ASSERT_TRUE(device_->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, false,
                                      false, false, false, 1))
      << said();
  const std::vector<std::byte> keptCache = device_->pipelineCacheFile(1);
  vulkan::DeviceOptions options = options_;
  options.keptPipelineCache = keptCache;
  {
    std::string why;
    const std::unique_ptr<RenderDevice> program = vulkan::makeVulkanDevice(options, why);
    ASSERT_NE(program, nullptr) << why;
    ASSERT_TRUE(program->keptCache().taken) << "the kept cache the test gives is not one a device takes: "
                                            << program->keptCache().note;
  }
  CountingWindow window;
  options.window = &window;
  const RehearsalDevice maker = rehearsalDevices(*device_, options);
  ASSERT_TRUE(maker);
  const std::unique_ptr<RenderDevice> made = maker();
  ASSERT_NE(made, nullptr) << "a device that must show in the test's window cannot be made";
  EXPECT_EQ(window.asked, 0);
  EXPECT_FALSE(made->keptCache().taken) << "the rehearsal device took the program's kept pipeline cache";
  EXPECT_EQ(made->keptCache().note, "") << "the rehearsal device read the program's kept pipeline cache";
}

}  // namespace
}  // namespace lum::win
