// The plunge: its level and waves, the plunges that fire on swells, and the swing kicked on the beats.
#include "painting/scenes/PlungeScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "testing/ShippedFraming.h"
#include "painting/LampGroups.h"

namespace lum {
namespace {

// One frame at 60 a second; run and silence move time on by this much each call.
constexpr float kFrame = 1.0f / 60.0f;

struct Pool {
  // The scene's 21 floats, changed in place. v[12] changes when a plunge fires, and then holds
  // that plunge's seed.
  std::array<float, 21> v{};
  std::vector<float> seeds;  // each plunge's seed
  std::vector<float> times;  // and when it fired
  float time = 0;
  double beat = 0;
  // Music that swells every `every` seconds from a quiet 0.2 to a loud 0.8 and back.
  void run(float seconds, float every = 2.0f, bool beats = false, float quiet = 0.2f) {
    for (float end = time + seconds; time < end - 1e-6f; time += kFrame) {
      // swell runs from 0 to 1 once every `every` seconds. Cubing it keeps the bands near `quiet`
      // for most of the cycle. They reach quiet + 0.6 (0.8 by default) only at t = every/4, and
      // sit at 0.2 at 3·every/4.
      const float swell = 0.5f + 0.5f * std::sin(6.2831853f * time / every);
      const std::vector<float> bands(192, quiet + 0.6f * swell * swell * swell);
      // With beats on, the beat clock moves two beats a second, 120 a minute.
      if (beats) beat += 2.0 * kFrame;
      const float before = v[12];
      plungeFullLive(v.data(), 21, {}, 1, bands, beat, beats, false, kFrame, Framing{});
      // A change in v[12] marks a plunge; its seed and the time it fired are kept.
      if (v[12] != before) seeds.push_back(v[12]), times.push_back(time);
    }
  }
  void silence(float seconds) {
    for (float end = time + seconds; time < end - 1e-6f; time += kFrame) {
      plungeFullLive(v.data(), 21, {}, 1, std::vector<float>(192, 0.0f), beat, false, false, kFrame, Framing{});
    }
  }
};

TEST(PlungeScene, PlungesWaitForFourSecondsOfMusicAndForEachOther) {
  Pool pool;
  pool.run(30.0f);
  ASSERT_GE(pool.times.size(), 2u) << "swells bring plunges";
  EXPECT_GE(pool.times.front(), 4.0f) << "no plunge in the first 4 s";
  // Successive plunges are at least 1.05 s apart, less 1e-3 s for float slack.
  for (std::size_t i = 1; i < pool.times.size(); ++i) EXPECT_GE(pool.times[i] - pool.times[i - 1], 1.05f - 1e-3f);
  for (float s : pool.seeds) EXPECT_TRUE(s >= 1.0f && s <= 65536.0f) << s;

  Pool again;
  again.run(30.0f);
  // A new Pool fed the same music must give the same seeds, so the seeds depend only on the state
  // and the input.
  EXPECT_EQ(again.seeds, pool.seeds) << "the same music gives the same seeds";

  Pool wound;
  wound.run(8.0f);
  wound.silence(3.0f);
  EXPECT_NEAR(wound.v[16], 1.0f, 0.05f) << "silence winds the music time down at a second a second";
}

TEST(PlungeScene, SilenceLowersTheLevelAndStopsTheWaves) {
  Pool pool;
  pool.run(3.0f);
  EXPECT_GT(pool.v[0], 0.0f);
  const float level = pool.v[0];
  pool.silence(0.25f);
  // The level falls one unit a second and stops at 0. After 0.25 s it is level - 0.25.
  EXPECT_NEAR(pool.v[0], std::max(level - 0.25f, 0.0f), 0.02f) << "it falls one unit a second";
  pool.silence(2.0f);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(pool.v[static_cast<std::size_t>(k)], 0.0f) << k;
}

TEST(PlungeScene, TheSwingIsKickedOnlyAsTheBeatClockWraps) {
  struct Case {
    const char* what;
    float last;
    double beat;
    float loudness;
    bool kicked;
  };
  // v[20] holds the last fraction of the beat clock. In the first case 5.02 has the fraction 0.02,
  // below 0.93, so the clock has wrapped. In the second, 0.4 is above 0.3, so there is no wrap. In
  // the third it wraps, but a loudness of 0.005 brings no kick. A kick leaves v[19] nonzero.
  const Case cases[] = {
      {"the clock wraps from 0.93 to 0.02", 0.93f, 5.02, 0.5f, true},
      {"no wrap", 0.3f, 5.4, 0.5f, false},
      {"a wrap in silence", 0.93f, 5.02, 0.005f, false},
  };
  for (const Case& c : cases) {
    std::array<float, 21> v{};
    v[13] = 0.5f, v[15] = 0.5f, v[20] = c.last;
    plungeSwing(v.data(), std::vector<float>(16, c.loudness), c.beat, true, kFrame);
    EXPECT_EQ(v[19] != 0.0f, c.kicked) << c.what;
  }
  std::array<float, 21> v{};
  v[13] = v[15] = 1.0f;
  double beat = 0;
  float largest = 0;
  // 600 frames at three beats a second bring a kick at each wrap. The swing, |v[18]|, must pass
  // 0.1 but never go beyond 0.349.
  for (int frame = 0; frame < 600; ++frame) {
    beat += 3.0 * kFrame;
    plungeSwing(v.data(), std::vector<float>(16, 0.5f), beat, true, kFrame);
    largest = std::max(largest, std::abs(v[18]));
  }
  EXPECT_GT(largest, 0.1f);
  EXPECT_LE(largest, 0.349f) << "kick after kick it never swings past its limit";

  std::array<float, 21> still{};
  // v[18] is NaN and v[20] is out of range, and the step is 0. v[18] becomes 0 and v[20] is
  // brought to 1, while v[19] keeps its 0.2.
  still[18] = NAN, still[19] = 0.2f, still[20] = 3.0f;
  plungeSwing(still.data(), std::vector<float>(16, 0.5f), 1.5, true, 0.0f);
  EXPECT_EQ((std::array<float, 3>{still[18], still[19], still[20]}), (std::array<float, 3>{0.0f, 0.2f, 1.0f}))
      << "a step of 0 only cleans";
}

TEST(PlungeScene, ItsLiveBoxSitsOverTheBoard) {
  Framing framing;
  framing.eye = {0, 1.5f, 3}, framing.look = {0, 1.0f, 0}, framing.focalLength = 28;
  FramingThing& board = framing.things[1];
  board.present = 1, board.width = 1.0f, board.depth = 0.4f, board.height = 0.5f;
  const ScreenBox box = plungeLiveBox(framing, 1.6f, 0.0f);
  ASSERT_EQ(box.ok, 1);
  EXPECT_LT(box.x0, 0.5f);
  EXPECT_GT(box.x1, 0.5f);
  const ScreenBox reach = plungeLiveReach(framing, 1.6f, 0.0f);
  // The live reach is the whole picture, 0 to 1 on each axis.
  EXPECT_EQ((std::array<float, 4>{reach.x0, reach.y0, reach.x1, reach.y1}), (std::array<float, 4>{0, 0, 1, 1}));
}

// The shipped night bath: its springboard stands at the pool's far end, in the picture, and the three free lamps
// that light it from under its water float unseen just over the water, inside the pool's rim, as one lamp group
// beside the three the lightning is traced in.
TEST(PlungeScene, TheShippedBathIsLitFromJustOverItsWater) {
  const Framing framing = testing::shippedFraming("plunge");
  const FramingThing &pool = framing.things[0], &board = framing.things[1];
  ASSERT_EQ(pool.present, 1);
  ASSERT_EQ(board.present, 1);
  // The board is within the pool's half-width of its centre. It is nearer the far side than the
  // centre, and no more than 1.5 m beyond the far edge.
  EXPECT_LT(std::abs(board.x - pool.x), 0.5f * pool.width);
  EXPECT_LT(board.z, pool.z) << "at the far end";
  EXPECT_GT(board.z, pool.z - 0.5f * pool.depth - 1.5f);
  EXPECT_EQ(plungeLiveBox(framing, 1.6f, 0.0f).ok, 1) << "the plank is in the picture";
  // The water's surface is the pool's top, its y plus its height.
  const float water = pool.y + pool.height;
  for (const FramingLamp& lamp : framing.freeLamps) {
    EXPECT_EQ(lamp.on, 1);
    EXPECT_GT(lamp.y, water);
    EXPECT_LT(lamp.y, water + 0.5f) << "just over the water";
    // Each lamp is at least half a metre inside the rim in x and in z.
    EXPECT_LT(std::abs(lamp.x - pool.x), 0.5f * pool.width - 0.5f);
    EXPECT_LT(std::abs(lamp.z - pool.z), 0.5f * pool.depth - 0.5f);
  }
  // Naming the groups gives one more name than framing.groups holds: the free lamps make a group
  // of their own.
  EXPECT_EQ(lampGroupNames(framing).size(), framing.groups.size() + 1);
  EXPECT_GT(framing.light[1], 20.0f) << "the lightning strikes from high up";
}

}  // namespace
}  // namespace lum
