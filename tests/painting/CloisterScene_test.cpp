// The cloister: the sky's box above the roofs' ridge, and the sun's shade by the clouds drifting past it.
#include "painting/scenes/CloisterScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "painting/Framing.h"

namespace lum {
namespace {

// Standing in the walk, looking across the court and up at the roofs opposite.
Framing cloister() {
  Framing framing;
  // Light[1] is the sun's elevation, as the setting loop below shows by writing 0 and -10 there.
  framing.eye = {0, 1.6f, 9}, framing.look = {0, 5, -8}, framing.focalLength = 24;
  framing.light = {200, 12, 1};  // a low sun, behind the band of clouds
  return framing;
}

// Six hundred phases across one turn: each shade is at most 1 and equal when computed again, none
// below 0.65, and at least one under 0.99.
TEST(CloisterScene, TheSunsShadeStaysBetweenItsLimitsAndRepeats) {
  const Framing framing = cloister();
  float least = 1.0f;
  int shaded = 0;
  for (int i = 0; i < 600; ++i) {
    const float phase = static_cast<float>(i) / 600.0f;
    const float shade = cloisterSunShade(framing, phase);
    least = std::min(least, shade);
    shaded += shade < 0.99f ? 1 : 0;
    EXPECT_LE(shade, 1.0f);
    EXPECT_EQ(shade, cloisterSunShade(framing, phase)) << "the clouds come from hashes";
  }
  EXPECT_GE(least, 0.65f) << "the shade never falls below 0.65";
  EXPECT_GT(shaded, 0) << "clouds do pass before the sun";
  // A NaN phase is shaded as phase 0, and phases a whole turn apart match.
  EXPECT_EQ(cloisterSunShade(framing, NAN), cloisterSunShade(framing, 0.0f));
  EXPECT_EQ(cloisterSunShade(framing, 1.25f), cloisterSunShade(framing, 0.25f)) << "a whole turn brings it back";

  Framing setting = framing;
  // A sun at or below the horizon is never shaded, whatever the phase.
  for (float elevation : {0.0f, -10.0f}) {
    setting.light[1] = elevation;
    for (float phase : {0.0f, 0.3f, 0.7f}) EXPECT_EQ(cloisterSunShade(setting, phase), 1.0f) << elevation;
  }
  EXPECT_EQ(cloisterCloudCover({0, 1, 0}, 0.2f, 2), 0.0f) << "a sun straight above has no side to be covered from";
}

// Below the cloud's base and far to its side the puff is exactly 0, near its heart above 0.5; the
// noise stays within 0 to 1, and with a last argument of 0 it is exactly 0.5.
TEST(CloisterScene, CloudsAreDenseInsideAndNothingOutside) {
  const SkyCloud cloud{12345u, 1000.0f, 500.0f};
  EXPECT_EQ(cloudPuff(cloud, 0.0f, -40.0f, 2), 0.0f) << "below its base";
  EXPECT_EQ(cloudPuff(cloud, 900.0f, 200.0f, 2), 0.0f) << "past its side";
  EXPECT_GT(cloudPuff(cloud, 0.0f, 200.0f, 2), 0.5f) << "its heart";
  for (float x : {-3.7f, 0.2f, 11.9f}) {
    const float n = cloudNoise(x, x * 0.5f, 99u, 3);
    EXPECT_GE(n, 0.0f);
    EXPECT_LE(n, 1.0f);
  }
  EXPECT_EQ(cloudNoise(1.3f, 2.1f, 7u, 0), 0.5f);
}

// The sky box spans the full width and ends somewhere between 0.1 and 1 down; the third argument
// is added to its lower edge unchanged.
TEST(CloisterScene, TheSkyIsBoxedDownToTheRidgeWhereverTheEyeStands) {
  const Framing framing = cloister();
  const ScreenBox sky = cloisterPaintedBox(framing, 1.6f, 0.0f);
  ASSERT_EQ(sky.ok, 1);
  EXPECT_EQ(sky.x0, 0.0f);
  EXPECT_EQ(sky.x1, 1.0f);
  EXPECT_GT(sky.y1, 0.1f);
  EXPECT_LT(sky.y1, 1.0f);
  EXPECT_NEAR(cloisterPaintedBox(framing, 1.6f, 0.02f).y1, sky.y1 + 0.02f, 1e-6f);

  Framing court = framing;
  FramingThing& thing = court.things[0];
  // A thing 0 of 14.63 by 14.63 by 4.88 gives the same edge as none, and raising its height to 9
  // lowers the sky's edge.
  thing.present = 1, thing.width = thing.depth = 14.63f, thing.height = 4.88f;
  const ScreenBox same = cloisterPaintedBox(court, 1.6f, 0.0f);
  EXPECT_FLOAT_EQ(same.y1, sky.y1) << "without thing 0 the 14.63 m court is assumed";
  thing.height = 9.0f;
  EXPECT_LT(cloisterPaintedBox(court, 1.6f, 0.0f).y1, sky.y1) << "higher roofs leave less sky";

  Framing away = framing;
  // An eye 200 away looking further from the court sees no ridge, and the box comes back with ok
  // at 0.
  away.eye = {0, 1.6f, 200}, away.look = {0, 1.6f, 400};
  EXPECT_EQ(cloisterPaintedBox(away, 1.6f, 0.0f).ok, 0) << "a camera that sees no ridge paints no sky";
}

}  // namespace
}  // namespace lum
