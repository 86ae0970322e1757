// The meadow place's frame sizing and its refusal without the services it needs.
#include "places/vol2/CheckmeadEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hearing/Hearing.h"

namespace lum {
namespace {

// 1920×1080 and 3840×2160 exceed the budget and both come down to 1633×919 with the aspect kept,
// 1280×720 is under it and stays, a 10×5 frame is raised to 16×16, and 640×360 with a budget of
// 1000 gives 42×24.
TEST(CheckmeadEffect, MadeSizesKeepToThePixelBudget) {
  const struct {
    std::uint32_t width, height;
    double budget;
    std::uint32_t madeWidth, madeHeight;
  } cases[] = {
      {1920, 1080, 1500000, 1633, 919}, {3840, 2160, 1500000, 1633, 919}, {1280, 720, 1500000, 1280, 720},
      {10, 5, 1500000, 16, 16},         {640, 360, 1000, 42, 24},
  };
  for (const auto& c : cases) {
    const PixelSize made = CheckmeadEffect::madeSize(c.width, c.height, c.budget);
    EXPECT_EQ(made.width, c.madeWidth) << c.width << "x" << c.height;
    EXPECT_EQ(made.height, c.madeHeight) << c.width << "x" << c.height;
  }
}

// Without a device create fails and says so on stderr, yet hear can still be called, there are no
// frame watchers and statistics still gives its four lines, the quiet one at zero.
TEST(CheckmeadEffect, RefusesWithoutADeviceOrDeadlines) {
  CheckmeadEffect effect;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(effect.create(EffectContext{}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("CHECKMEAD needs a render device"), std::string::npos);
  effect.hear(Hearing{});
  EXPECT_TRUE(effect.frameWatchers().empty());
  std::vector<StatLine> lines;
  effect.statistics(lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].name, "quiet");
  EXPECT_EQ(lines[2].real, 0.0);
}

}  // namespace
}  // namespace lum
