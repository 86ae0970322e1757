// The echo stage's blur passes as the two diagnostic switches arrange them.
#include <gtest/gtest.h>

#include "places/vol1/EchoStage.h"

namespace lum {
namespace {

TEST(EchoBlurPlan, SwitchesChooseThePassesTheirDirectionsAndTargets) {
  using T = EchoBlurTarget;
  struct Case {
    bool onePass, bothDown;
    std::size_t count;
    EchoBlurPass first, second;
  };
  // By default the first pass runs across, from sceneA into blurAcross, and the second runs down,
  // from blurAcross into blurDown. onePass keeps a single down pass from sceneA, and bothDown
  // makes the first pass down too.
  const Case cases[] = {
      {false, false, 2, {false, T::blurAcross, T::sceneA}, {true, T::blurDown, T::blurAcross}},
      {true, false, 1, {false, T::blurDown, T::sceneA}, {}},
      {false, true, 2, {true, T::blurDown, T::sceneA}, {true, T::blurDown, T::blurAcross}},
      {true, true, 1, {true, T::blurDown, T::sceneA}, {}},
  };
  for (const Case& c : cases) {
    std::array<EchoBlurPass, 2> passes{};
    ASSERT_EQ(planEchoBlur(c.onePass, c.bothDown, passes), c.count) << c.onePass << c.bothDown;
    // Only the passes counted are checked, so a row's empty second pass is never compared.
    for (std::size_t i = 0; i < c.count; ++i) {
      const EchoBlurPass& want = i == 0 ? c.first : c.second;
      EXPECT_EQ(passes[i].down, want.down) << "pass " << i << " of case " << c.onePass << c.bothDown;
      EXPECT_EQ(passes[i].target, want.target) << "pass " << i << " of case " << c.onePass << c.bothDown;
      EXPECT_EQ(passes[i].source, want.source) << "pass " << i << " of case " << c.onePass << c.bothDown;
    }
  }
}

}  // namespace
}  // namespace lum
