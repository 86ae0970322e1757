// Whether a lamp group measured on the processor rests: its grain is judged against the picture its stop's groups
// make, weighed as the verbose grain line weighs them, not against its own brightness; on its share of the bar
// alone only once it has rays enough.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "painting/CleanGroups.h"

namespace lum::testing {
namespace {

TEST(CleanGroups, AGroupRestsWhenItsGrainIsLostInThePicture) {
  // One tile of 256 pixels a map: mean grain, largest, pixels, mean shown level.
  const auto tile = [](float grain, float shown) { return std::vector<float>{grain, 2 * grain, 256, shown}; };
  constexpr double kBar = 2.5;
  struct Case {
    const char* what;
    std::vector<std::vector<float>> stop;
    int named;
    std::size_t group;
    bool rests;
    double grain;  // percent of the picture's brightness
    std::uint64_t rays = 64;  // the group's rays a pixel when its map was made
  };
  const Case cases[] = {
      // Grainy against its own dimness (0.5 of 5.1 levels, near 10 %), a speck against the picture's 209.
      {"a dim group in a bright picture", {tile(1, 0.8f), tile(0.5f, 0.02f)}, 0, 1, true, 100 * 0.5 / 209.1},
      {"the bright group beside it, grainy", {tile(8, 0.8f), tile(0.5f, 0.02f)}, 0, 0, false, 100 * 8 / 209.1},
      // Over its share of the bar (2.5 / 2), but the picture as a whole is under the bar.
      {"a group over its share in a clean picture", {tile(4.6f, 0.8f), tile(2, 0.2f)}, 0, 0, true, 100 * 4.6 / 255},
      {"the same before the other group is measured", {tile(4.6f, 0.8f), {}}, 0, 0, false, 100 * 4.6 / 204},
      // Two hours averaged and a lamp added: a group of an hour counts at half its grain and brightness.
      {"a group of one of two hours", {tile(2.4f, 0.5f), tile(8, 0.5f), tile(1, 0.1f)}, 2, 0, true, 100 * 1.2 / 153},
      {"a lamp added to two hours", {tile(4, 0.5f), tile(4, 0.5f), tile(3, 0.1f)}, 2, 2, false, 100 * 3.0 / 153},
      // Under its share on few rays: the picture is over the bar, and a few rays more of its own are cheaper than
      // a doubling of the grainier group's.
      {"a group under its share on 3 rays", {tile(1, 0.8f), tile(7, 0.2f)}, 0, 0, false, 100 * 1.0 / 255, 3},
      {"the same on 8 rays", {tile(1, 0.8f), tile(7, 0.2f)}, 0, 0, true, 100 * 1.0 / 255, 8},
      {"on 3 rays in a clean picture", {tile(1, 0.8f), tile(3, 0.2f)}, 0, 0, true, 100 * 1.0 / 255, 3},
      {"a group not measured", {{}, tile(1, 0.5f)}, 0, 0, false, 0},
      {"a black picture", {tile(0, 0)}, 0, 0, false, 0},
      {"a group past the stop's", {tile(1, 0.5f)}, 0, 1, false, 0},
  };
  // Four groups, each lighting a quarter of the picture alone: there their grains add in full, not as squares, and
  // each at a quarter of the bar would leave the picture at the whole bar.
  const auto quarter = [](int lit) {
    std::vector<float> tiles;
    for (int t = 0; t < 4; ++t) {
      const std::vector<float> texel = t == lit ? std::vector<float>{10, 20, 256, 1} : std::vector<float>{0, 0, 256, 0};
      tiles.insert(tiles.end(), texel.begin(), texel.end());
    }
    return tiles;
  };
  const std::vector<std::vector<float>> quarters{quarter(0), quarter(1), quarter(2), quarter(3)};
  const GroupJudgement alone = judgeGroup(quarters, 0, 2, kBar, 64);
  EXPECT_FALSE(alone.rests) << "a picture of " << 400 * alone.grain << " % grain";
  EXPECT_NEAR(alone.grain, 100 * 2.5 / 255, 1e-3);
  for (const Case& c : cases) {
    const GroupJudgement judgement = judgeGroup(c.stop, c.named, c.group, kBar, c.rays);
    EXPECT_EQ(judgement.rests, c.rests) << c.what;
    EXPECT_NEAR(judgement.grain, c.grain, 1e-3) << c.what;
  }
  EXPECT_FALSE(judgeGroup(std::vector<std::vector<float>>{tile(0.5f, 0.02f)}, 0, 0, kBar, 64).rests)
      << "alone, a dim group is the picture, and as grainy as it is against its own brightness";
  EXPECT_FALSE(judgeGroup(std::vector<std::vector<float>>{tile(1, 0.8f), tile(0.5f, 0.02f)}, 0, 1, 0, 64).rests)
      << "no bar: no group rests";
}

}  // namespace
}  // namespace lum::testing
