// The aquarium on the software graphics at 320×180, traced at half size: without the ray tracer it refuses to
// open with its line; with it, it adds every mesh of the tank, and a frame is a lit tank (bright water above,
// sand below) that music and silence part.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/MeasuredDeadlines.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/vol1/aquarium/AquariumEffect.h"
#include "render/ComputeFixture.h"
#include "render/TextureDescription.h"
#include "render/vulkan/TracedScene.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;

class AquariumGpuTest : public testing::ComputeDeviceTest {
 protected:
  void TearDown() override {
    effects_.clear();
    screen_.reset();
    if (maker_) device().attachStructures(nullptr);
    maker_.reset();
    ComputeDeviceTest::TearDown();
  }

  EffectContext context() {
    EffectContext made;
    made.device = &device();
    made.deadlines = &deadlines_;
    made.photos = &photos_;
    made.size = {kWidth, kHeight};
    return made;
  }

  // One frame of a tenth of a second, with a loud kick or in silence, drawn and read back.
  std::vector<float> frame(AquariumEffect& effect, int index, bool music) {
    std::vector<float> wave(512, 0.0f);
    for (std::size_t i = 0; i < wave.size() && music; ++i) wave[i] = 0.6f * std::sin(0.07f * float(i));
    Heard heard;
    heard.kickStrength = music ? 2.0f : 0.0f;
    Hearing hearing;
    hearing.wave = wave;
    hearing.heard = &heard;
    hearing.kick = music;
    hearing.beats = 0.2 * index;
    hearing.tempo = 120;
    hearing.dt = 0.1;
    hearing.seconds = 0.1 * (index + 1);
    hearing.width = kWidth;
    hearing.height = kHeight;
    effect.hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(device(), effect, *screen_, {kWidth, kHeight}, [&]() -> const RenderTarget* {
      const RayFrameDoor* door = effect.frame();
      return door ? door->stretchedPictures[door->lastWritten].get() : nullptr;
    }));
    EXPECT_EQ(effect.frames(), static_cast<std::uint64_t>(index + 1));
    return readHalves(*screen_);
  }

  MeasuredDeadlines deadlines_;
  NoPicturesChosen photos_;
  std::unique_ptr<vulkan::StructureMaker> maker_;
  std::shared_ptr<RenderTarget> screen_;
  std::vector<std::unique_ptr<AquariumEffect>> effects_;
};

TEST_F(AquariumGpuTest, WithoutTheRayTracerItRefusesWithItsLine) {
  AquariumEffect effect;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(effect.create(context()));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("AquariumEffect 1.0: the aquarium is traced, and these graphics trace no rays here"),
            std::string::npos)
      << said;
  EffectContext none = context();
  none.photos = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(effect.create(none));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("needs a render device and the photo slideshow"),
            std::string::npos);
}

TEST_F(AquariumGpuTest, TheTankIsLitAndMusicMovesIt) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_AQUARIUM_SCALE", "2");
  setVerbose(true);
  maker_ = vulkan::makeStructureMaker(device());
  device().attachStructures(maker_.get());
  screen_ = device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
  for (int i = 0; i < 2; ++i) effects_.push_back(std::make_unique<AquariumEffect>());
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(effects_[0]->create(context()));
  ASSERT_TRUE(effects_[1]->create(context()));
  std::vector<float> loud, quiet;
  for (int i = 0; i < 2; ++i) {
    loud = frame(*effects_[0], i, true);
    quiet = frame(*effects_[1], i, false);
  }
  const std::string said = ::testing::internal::GetCapturedStdout();
  setVerbose(false);
  EXPECT_NE(said.find("AquariumEffect 1.0: aquarium scene through the door: 102962 triangles"), std::string::npos)
      << said;
  EXPECT_NE(said.find("AquariumEffect 1.0: aquarium traces 160x90, stretched to 320x180, under 320x180"),
            std::string::npos)
      << said;
  ASSERT_EQ(loud.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_GT(testing::lumaSpread(loud), 0.2) << "not a near-uniform picture";
  auto row = [&](std::uint32_t y) {
    double sum = 0;
    for (std::uint32_t x = 0; x < kWidth; ++x) sum += loud[(std::size_t{y} * kWidth + x) * 4 + 2];
    return sum / kWidth;
  };
  EXPECT_GT(row(4), row(kHeight / 2)) << "the surface shines above the water";
  const float* sand = &loud[(std::size_t{kHeight - 6} * kWidth + kWidth / 3) * 4];
  EXPECT_GT(sand[0] + sand[1] + sand[2], 0.3f) << "lit sand below";
  EXPECT_GT(testing::meanDifference(loud, quiet), 0.001) << "music and silence part";
  // A pixel budget shrinks the full size keeping its shape; a stretch outside the frame's bounds is left to the
  // trace scale, which traces every pixel of so small a frame.
  environment.set("LUM_AQUARIUM_UPSCALED", "40000");
  environment.set("LUM_AQUARIUM_SCALE", "5");
  effects_.push_back(std::make_unique<AquariumEffect>());
  ASSERT_TRUE(effects_[2]->create(context()));
  Hearing hearing;
  hearing.width = kWidth;
  hearing.height = kHeight;
  hearing.dt = 0.1;
  effects_[2]->hear(hearing);
  ASSERT_NE(effects_[2]->frame(), nullptr);
  EXPECT_EQ(effects_[2]->frame()->fullSize, (std::array<std::uint32_t, 2>{267, 150}));
  EXPECT_EQ(effects_[2]->frame()->tracedSize, (std::array<std::uint32_t, 2>{267, 150}));
  if (const char* folder = std::getenv("LUM_TEST_PICTURES")) {
    testing::writeLinearPng(std::string(folder) + "/aquarium.png", kWidth, kHeight, loud);
  }
}

}  // namespace
}  // namespace lum
