// Lilywater drawn on the software graphics at 320×180: the painted pond is no flat colour; with beats the
// nozzles throw water whose droplets the census counts and whose splashes come back to cut the surface finer,
// and the picture differs from the silent pond's; the note length reported follows the music.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "places/PlaceScreenTest.h"
#include "places/vol3/lilywater/SpoutEffect.h"
#include "testing/CountingNew.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

class LilywaterGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  LilywaterGpuTest() : PlaceScreenTest({320, 180}) {}

  // One frame of 1/15 s: with music a beat every 0.27 s over a loud low band and a bright high band.
  testing::LinearPicture frame(SpoutEffect& pond, int n, bool music) {
    uniforms_.low = music ? 0.1f : 0.0f;
    uniforms_.mid = music ? 0.05f : 0.0f;
    uniforms_.high = music ? 0.02f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 15;
    hearing.trackerPulsed = music && n % 4 == 0;
    hearing.rate = music ? 2.0 : 0.0;
    hearing.onset = hearing.trackerPulsed;
    pond.hear(hearing);
    return drawAndRead(pond, [&pond] { return pond.pond().get(); });
  }

  static float finestFactor(const SpoutEffect& pond) {
    float finest = 0;
    for (const SpoutPatchFactors& factors : pond.patchFactors()) finest = std::max(finest, fromHalf(factors[4]));
    return finest;
  }
};

TEST_F(LilywaterGpuTest, ThrowsWaterOnTheBeatsThatRipplesThePaintedPond) {
  std::unique_ptr<SpoutEffect> music = openPlace<SpoutEffect>();
  std::unique_ptr<SpoutEffect> silence = openPlace<SpoutEffect>();
  ASSERT_TRUE(music && silence);
  testing::LinearPicture withMusic, inSilence;
  for (int n = 0; n < 32; ++n) {
    withMusic = frame(*music, n, true);
    if (n < 6) inSilence = frame(*silence, n, false);
  }
  EXPECT_GT(testing::lumaSpread(inSilence), 0.02) << "sky, trees, water and lilies, not a flat colour";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 1e-3);
  EXPECT_GT(statistic(*music, "bursts"), 6);
  EXPECT_GT(statistic(*music, "alive"), 0) << "the census came back";
  EXPECT_EQ(statistic(*silence, "droplets"), 0);
  EXPECT_GT(finestFactor(*music), 1.0f) << "splashes came back and cut the surface finer";
  EXPECT_EQ(finestFactor(*silence), 1.0f);
  // The note the bursts are timed by: a thirty-second of a beat over the bright music, a sixteenth in silence.
  EXPECT_EQ(statistic(*music, "note_beats"), 0.03125);
  EXPECT_EQ(statistic(*silence, "note_beats"), 0.0625);
  EXPECT_EQ(music->divisor() == 0 ? 2u : music->divisor(), music->pond()->description().width == 160 ? 2u : 3u);
  // A steady frame's step on the processor, a beat's burst and the ripples' detail among it, sizes nothing.
  Hearing hearing = screenHearing();
  hearing.dt = 1.0 / 15;
  hearing.trackerPulsed = true;
  testing::CountingNew counting;
  music->hear(hearing);
  EXPECT_EQ(counting.count(), 0u);
}

TEST_F(LilywaterGpuTest, RefusesWithoutARenderDevice) {
  SpoutEffect pond;
  EffectContext bare;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(pond.create(bare));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SpoutEffect 1.0: needs a render device.\n");
}

}  // namespace
}  // namespace lum
