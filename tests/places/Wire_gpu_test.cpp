// Rurav Udedivore drawn on the software graphics at a small size: a flat plain in silence that music raises into
// a range of mountains, and its two surfaces (from the band table over the graphics chip's smear, and by the
// processor with LUM_WIRE_CPU=1) giving the same picture of the same heights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol1/WireEffect.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;
// Frames of half a second freeze seven rows each: six of them fill most of the record.
constexpr int kMusicFrames = 6;

class WireGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  WireGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  // A bass mound, a few sharp lines across the middle and a little treble, changing with the frame so that
  // the rows differ.
  static std::vector<float> spectrum(int frame) {
    std::vector<float> bins(1024, 0.0f);
    for (std::size_t i = 0; i < bins.size(); ++i) {
      const double bass = std::exp(-std::pow((static_cast<double>(i) - 3.0 - frame) / 2.5, 2));
      bins[i] = static_cast<float>(0.9 * bass + 0.02);
    }
    for (const std::size_t line : {20u, 45u, 90u, 200u, 420u}) bins[line + static_cast<std::size_t>(frame)] = 0.8f;
    return bins;
  }

  void hear(WireEffect& place, const std::vector<float>& bins, double dt) {
    heard_.spectrum = bins;
    heard_.nyquist = 24000;
    Hearing hearing = screenHearing();
    hearing.dt = dt;
    place.hear(hearing);
  }

  testing::LinearPicture draw(WireEffect& place) {
    return drawAndRead(place, [&place] { return place.shownPicture().get(); });
  }

  // The place fed the same music as every other one here; the last frame is left for the caller to draw.
  void feedMusic(WireEffect& place) {
    for (int frame = 0; frame < kMusicFrames; ++frame) {
      hear(place, spectrum(frame), 0.5);
      if (frame + 1 < kMusicFrames) {
        for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
      }
    }
  }

  testing::ScopedEnvironment environment_;
};

TEST_F(WireGpuTest, MusicRaisesMountainsAndBothSurfacesDrawTheSamePicture) {
  environment_.set("LUM_WIRE_ECHO", "0");
  std::unique_ptr<WireEffect> grid = openPlace<WireEffect>();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(grid->gridAllowed());
  EXPECT_TRUE(grid->copyMode()) << "only a value starting with 1 turns the echo on";
  hear(*grid, std::vector<float>(1024, 0.0f), 1.0 / 30);
  EXPECT_EQ(grid->surface(), WireSurfaceKind::gpuBuilt);
  EXPECT_TRUE(grid->smearedOnGpu());
  EXPECT_EQ(grid->vertexCount(), kWireSurfaceVertices);
  const testing::LinearPicture silent = draw(*grid);
  EXPECT_GT(testing::greenSpread(silent), 0.05) << "the plain under the sky";
  feedMusic(*grid);
  const testing::LinearPicture fromBands = draw(*grid);
  EXPECT_TRUE(grid->smearedOnGpu()) << "the band table's surface reads the graphics chip's smear";
  EXPECT_GT(testing::meanDifference(silent, fromBands), 0.02) << "music raises the range";

  // The last music frame heard again without time passing (no row freezes, the camera stays), so that the
  // tessellated surface draws the same heights from the same eye.
  const CommandResult answer = grid->command(WireEffect::kSurfaceCommand, 0);
  EXPECT_TRUE(answer.handled && answer.on) << answer.message;
  EXPECT_NE(answer.message.find("TESSELLATOR"), std::string::npos) << answer.message;
  hear(*grid, spectrum(kMusicFrames - 1), 0.0);
  const testing::LinearPicture tessellated = draw(*grid);
  EXPECT_EQ(grid->surface(), WireSurfaceKind::tessellated);
  EXPECT_LT(testing::meanDifference(fromBands, tessellated), 0.004);
  EXPECT_FALSE(grid->command(WireEffect::kSurfaceCommand, 0).on) << "and back";
  grid.reset();

  environment_.set("LUM_WIRE_CPU", "1");
  std::unique_ptr<WireEffect> processor = openPlace<WireEffect>();
  ASSERT_TRUE(processor);
  EXPECT_FALSE(processor->gridAllowed());
  hear(*processor, std::vector<float>(1024, 0.0f), 1.0 / 30);
  for (const auto& buffer : processor->frameWatchers()) buffer->frameCompleted();
  feedMusic(*processor);
  const testing::LinearPicture fromProcessor = draw(*processor);
  EXPECT_EQ(processor->surface(), WireSurfaceKind::cpuBuilt);
  EXPECT_FALSE(processor->smearedOnGpu()) << "no kernel pass for the processor's surface";
  EXPECT_EQ(processor->vertexCount(), kWireSurfaceVertices);
  EXPECT_LT(testing::meanDifference(fromBands, fromProcessor), 0.004);
}

}  // namespace
}  // namespace lum
