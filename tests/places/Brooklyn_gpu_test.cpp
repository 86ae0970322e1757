// Brooklyn drawn on the software graphics at 320×180: a lit street that the music snows on while silence leaves
// it still, and its snow kept when it closes, laid down again by the next opening, let go while the globe clears
// the street and left alone by a place with its own clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "os/Log.h"
#include "places/PlaceScreenTest.h"
#include "places/vol3/brooklyn/KeptSnow.h"
#include "places/vol3/brooklyn/SnowEffect.h"
#include "testing/FolderBundle.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

// A bundle whose kept folder is a test's own.
class KeepingBundle final : public testing::FolderBundle {
 public:
  explicit KeepingBundle(std::string kept) : FolderBundle("", ""), kept_(std::move(kept)) {}
  std::string keptFolder() const override { return kept_; }

 private:
  std::string kept_;
};

class BrooklynGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  BrooklynGpuTest() : PlaceScreenTest({320, 180}) {}

  // One frame of 1/30 s: with music a loud tone over busy bands and beats at two a second, else silence.
  testing::LinearPicture frame(SnowEffect& place, int n, bool music) {
    wave_.assign(512, 0.0f);
    if (music) {
      for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = 0.3f * std::sin(0.07f * float(i + 512 * n));
    }
    uniforms_.low = uniforms_.mid = uniforms_.high = music ? 0.3f + 0.1f * float(n % 3) : 0.0f;
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.wave = wave_;
    hearing.beats = music ? 0.1 + n / 15.0 : 0.0;
    hearing.rate = music ? 2.0 : 0.0;
    place.hear(hearing);
    return drawAndRead(place, [&place] { return place.scene().get(); });
  }

  testing::ScopedEnvironment environment_;
  std::vector<float> wave_;
};

TEST_F(BrooklynGpuTest, DrawsALitStreetThatTheMusicSnowsOn) {
  std::unique_ptr<SnowEffect> music = openPlace<SnowEffect>();
  std::unique_ptr<SnowEffect> silence = openPlace<SnowEffect>();
  ASSERT_TRUE(music && silence);
  testing::LinearPicture withMusic, inSilence;
  for (int n = 0; n < 6; ++n) {
    withMusic = frame(*music, n, true);
    inSilence = frame(*silence, n, false);
  }
  EXPECT_GT(testing::lumaSpread(inSilence), 0.02) << "house fronts, windows and a street, not a flat colour";
  EXPECT_GT(music->block().rows[SnowUniforms::kDrive][0], 0.12f) << "it snows";
  EXPECT_EQ(silence->block().rows[SnowUniforms::kDrive][0], 0.0f) << "a silent start snows nothing";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 1e-3) << "the flakes fall only with the music";
}

TEST_F(BrooklynGpuTest, KeepsItsSnowLaysItDownAgainAndLetsItGoWhileTheGlobeClears) {
  testing::TempFolder kept;
  KeepingBundle bundle(kept.path());
  context_.bundle = &bundle;
  const std::string path = kept.file("brooklyn-snow.kept");
  double keptCount = 0;
  {
    // A depth laid at the start, kept while the music's beats hold the globe back to the next bar.
    environment_.set("LUM_BROOKLYN_SNOW", "1");
    std::unique_ptr<SnowEffect> first = openPlace<SnowEffect>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->keptPath(), path);
    for (int n = 0; n < 2; ++n) frame(*first, n, true);
    ASSERT_FALSE(first->globe().running());
    keptCount = first->count();
    EXPECT_NEAR(keptCount, 0.4 / 0.85, 1e-3);
    first->keepBeforeClosing();
    const KeptSnow snow = parseKeptSnow(testing::readFile(path));
    ASSERT_TRUE(snow.valid);
    EXPECT_EQ(snow.count, keptCount);
    // The street in front of the house fronts (its first 200 rows of 460 heights) carries the laid snow.
    double sum = 0;
    for (std::size_t i = 0; i < 200 * kKeptSnowSide; ++i) sum += snow.heights[i];
    EXPECT_NEAR(sum / (200.0 * kKeptSnowSide), 0.6 * keptCount, 0.05) << "the laid snow, read back";
    environment_.set("LUM_BROOKLYN_SNOW", std::nullopt);
  }
  const std::string keptBytes = testing::readFile(path);
  {
    const bool wasVerbose = verbose();
    setVerbose(true);
    std::unique_ptr<SnowEffect> second = openPlace<SnowEffect>();
    ASSERT_TRUE(second);
    ::testing::internal::CaptureStdout();
    frame(*second, 0, false);
    const std::string said = ::testing::internal::GetCapturedStdout();
    setVerbose(wasVerbose);
    EXPECT_NE(said.find("brooklyn: the snow kept is laid down again, the count 0.471"), std::string::npos) << said;
    EXPECT_NEAR(second->count(), keptCount, 1e-9);
    // Without a beat the globe begins at the next frame over that much snow; closing now lets the kept snow go.
    frame(*second, 1, false);
    ASSERT_TRUE(second->globe().running());
    second->keepBeforeClosing();
    EXPECT_TRUE(testing::readFile(path).empty());
  }
  testing::writeFile(path, keptBytes);
  std::unique_ptr<SnowEffect> ownClock = openPlace<SnowEffect>();
  ASSERT_TRUE(ownClock);
  ownClock->setOwnClock(true);
  frame(*ownClock, 0, true);
  EXPECT_LT(ownClock->count(), 1e-3) << "nothing laid, only a frame's snow";
  ownClock->keepBeforeClosing();
  EXPECT_EQ(testing::readFile(path), keptBytes) << "nothing kept";
}

// Hearing alone, no frame drawn: a long step counts a tenth of a second, a paused one nothing, and the targets
// follow the picture's size either way.
TEST_F(BrooklynGpuTest, StepsAtMostATenthAndStandsStillWhilePaused) {
  std::unique_ptr<SnowEffect> place = openPlace<SnowEffect>();
  ASSERT_TRUE(place);
  Hearing hearing = screenHearing();
  hearing.dt = 0.5;
  const double start = place->clock();
  place->hear(hearing);
  EXPECT_NEAR(place->clock() - start, 0.1, 1e-6);
  EXPECT_FLOAT_EQ(place->block().rows[SnowUniforms::kFrame][2], 0.1f);
  hearing.paused = true;
  hearing.width = 160;
  hearing.height = 90;
  place->hear(hearing);
  EXPECT_NEAR(place->clock() - start, 0.1, 1e-6);
  EXPECT_EQ(place->block().rows[SnowUniforms::kFrame][2], 0.0f);
  ASSERT_TRUE(place->scene());
  EXPECT_EQ(place->scene()->description().width, 160u);
  EXPECT_EQ(place->scene()->description().height, 90u);
}

TEST(SnowEffect, RefusesWithoutARenderDeviceSayingNothing) {
  SnowEffect place;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  place.hear(Hearing{});
  EXPECT_FALSE(place.scene());
}

}  // namespace
}  // namespace lum
