// The aquarium on the software graphics at 320×180, traced at half size: without the ray tracer it refuses to
// open with its line; with it, it adds every mesh of the tank, and a frame is a lit tank (bright water above,
// sand below) that music and silence part. A tank held still keeps part of its last picture, so the jittered
// traces settle; the raw trace, when asked for, is shown as traced.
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

  // One frame of a tenth of a second, with a loud kick or in silence, drawn and read back; a held frame takes no
  // time at all, so only the trace's jitter changes from one to the next.
  std::vector<float> frame(AquariumEffect& effect, int index, bool music, bool held = false, bool raw = false) {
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
    hearing.dt = held ? 0.0 : 0.1;
    hearing.seconds = held ? 1.0 : 0.1 * (index + 1);
    hearing.width = kWidth;
    hearing.height = kHeight;
    effect.hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(device(), effect, *screen_, {kWidth, kHeight}, [&]() -> const RenderTarget* {
      const RayFrameDoor* door = effect.frame();
      if (!door) return nullptr;
      return raw ? door->tracedColour.get() : door->stretchedPictures[door->lastWritten].get();
    }));
    EXPECT_EQ(effect.frames(), static_cast<std::uint64_t>(index + 1));
    return readHalves(*screen_);
  }

  // The part of a picture read back that a traced size covers, four floats a texel.
  std::vector<float> traced(const RenderTarget& picture, const std::array<std::uint32_t, 2>& size) {
    const std::vector<float> whole = readHalves(picture);
    const std::size_t width = picture.description().width;
    std::vector<float> part;
    for (std::uint32_t y = 0; y < size[1]; ++y) {
      const auto row = whole.begin() + static_cast<std::ptrdiff_t>((y * width) * 4);
      part.insert(part.end(), row, row + static_cast<std::ptrdiff_t>(size[0] * 4));
    }
    return part;
  }

  void openWithTheRayTracer() {
    maker_ = vulkan::makeStructureMaker(device());
    device().attachStructures(maker_.get());
    screen_ = device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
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

// Where the processor draws, the tank is traced at half its stretched size, its caustics splatted from every
// second ray with one sample into smaller maps and its sand on a mask of its own that the shadow rays pass by:
// still a lit tank, with sand (which the first rays must still meet) about as bright as the graphics card's.
TEST_F(AquariumGpuTest, OnTheProcessorTheSmallerTraceIsTheSameLitTank) {
  openWithTheRayTracer();
  std::vector<float> pictures[2];
  for (bool processor : {false, true}) {
    effects_.push_back(std::make_unique<AquariumEffect>());
    EffectContext made = context();
    made.tier.processor = processor;
    ASSERT_TRUE(effects_.back()->create(made));
    for (int i = 0; i < 2; ++i) pictures[processor ? 1 : 0] = frame(*effects_.back(), i, true);
  }
  EXPECT_EQ(effects_[1]->frame()->fullSize, (std::array<std::uint32_t, 2>{320, 180}));
  EXPECT_EQ(effects_[1]->frame()->tracedSize, (std::array<std::uint32_t, 2>{160, 90}));
  auto sandLight = [&](const std::vector<float>& picture) {
    double sum = 0;
    for (std::uint32_t y = kHeight - 30; y < kHeight - 4; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) sum += picture[(std::size_t{y} * kWidth + x) * 4 + c];
    return sum / (26.0 * kWidth);
  };
  const double own = sandLight(pictures[0]), processor = sandLight(pictures[1]);
  EXPECT_GT(processor, 0.3) << "lit sand below";
  EXPECT_NEAR(processor, own, 0.15 * own) << "the coarser caustics gather about the same light";
  EXPECT_GT(testing::lumaSpread(pictures[1]), 0.2) << "not a near-uniform picture";
}

// Held still, the tank changes only by the trace's jitter: the stretch keeps part of what it showed, so its
// picture moves less from frame to frame than the traces themselves do.
TEST_F(AquariumGpuTest, AStillTankKeepsPartOfItsLastPicture) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_AQUARIUM_SCALE", "2");
  openWithTheRayTracer();
  effects_.push_back(std::make_unique<AquariumEffect>());
  AquariumEffect& effect = *effects_[0];
  ASSERT_TRUE(effect.create(context()));
  std::vector<float> tracedBefore, stretchedBefore;
  double tracesMoved = 0, stretchMoved = 0;
  for (int i = 0; i < 4; ++i) {
    frame(effect, i, false, true);
    const RayFrameDoor& door = *effect.frame();
    const std::vector<float> tracedNow = traced(*door.tracedColour, door.tracedSize);
    const std::vector<float> stretchedNow = readHalves(*door.stretchedPictures[door.lastWritten]);
    if (i >= 2) {
      tracesMoved += testing::meanDifference(tracedNow, tracedBefore);
      stretchMoved += testing::meanDifference(stretchedNow, stretchedBefore);
    }
    tracedBefore = tracedNow;
    stretchedBefore = stretchedNow;
  }
  ASSERT_GT(tracesMoved, 0.0) << "the jitter moves the traces";
  // Taking each trace whole moves the stretched picture about 0.6 as much as the traces; keeping half, 0.25.
  EXPECT_LT(stretchMoved, 0.45 * tracesMoved) << "the stretch keeps part of its last picture";
}

// Asked for the raw trace, the place shows the traced pixels themselves over the whole screen: the same frame as
// the stretched picture shows, not a corner of the traced picture nor its unwritten rest.
TEST_F(AquariumGpuTest, TheRawTraceFillsTheScreenAsTheStretchDoes) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_AQUARIUM_SCALE", "2");
  openWithTheRayTracer();
  effects_.push_back(std::make_unique<AquariumEffect>());
  ASSERT_TRUE(effects_[0]->create(context()));
  environment.set("LUM_AQUARIUM_RAW", "1");
  effects_.push_back(std::make_unique<AquariumEffect>());
  ASSERT_TRUE(effects_[1]->create(context()));
  const std::vector<float> stretched = frame(*effects_[0], 0, true);
  const std::vector<float> raw = frame(*effects_[1], 0, true, false, true);
  ASSERT_EQ(effects_[1]->frame()->tracedSize, (std::array<std::uint32_t, 2>{kWidth / 2, kHeight / 2}));
  ASSERT_GT(testing::lumaSpread(raw), 0.2) << "not a near-uniform picture";
  EXPECT_LT(testing::meanDifference(raw, stretched), 0.02) << "the raw trace shows the same tank, whole";
}

}  // namespace
}  // namespace lum
