// The Shellfield's switches without a device: the occluding ground and the probe mark, and which settings of
// LUM_SHELL_SPARKLESS keep the fountains.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "places/vol1/ShellfieldEffect.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

TEST(ShellfieldCommands, SwitchTheGroundAndSetTheProbeMark) {
  ShellfieldEffect effect;
  // The first toggle reports ON, so the occluding ground starts off.
  EXPECT_EQ(effect.toggle(6).message, "SHELLFIELD occluding ground ON");
  const CommandResult off = effect.command(6, 0);
  EXPECT_TRUE(off.handled);
  EXPECT_FALSE(off.on);
  EXPECT_EQ(off.message, "SHELLFIELD occluding ground off: nothing can hide a tube");
  // command(6, 0) flips the ground each time rather than setting it off. Off, then the same call
  // turns it ON again.
  EXPECT_EQ(effect.command(6, 0).message, "SHELLFIELD occluding ground ON");
  EXPECT_EQ(effect.command(7, 12).message, "probe mark 12");
  // A negative value is still handled and reports the mark unchanged.
  const CommandResult kept = effect.command(7, -1);
  EXPECT_TRUE(kept.handled);
  EXPECT_EQ(kept.value, 12) << "a negative value leaves the mark";
  // toggle(7) reports the mark without changing it.
  EXPECT_EQ(effect.toggle(7).message, "probe mark 12");
  EXPECT_FALSE(effect.command(5, 1).handled);
  // An EffectContext with no device makes create fail.
  EXPECT_FALSE(effect.create(EffectContext{}));
}

TEST(ShellfieldSparkles, OnlyASettingOtherThanZeroTurnsThemOff) {
  const struct {
    std::optional<std::string> value;
    bool sparkles;
  } cases[] = {{std::nullopt, true}, {"", true}, {"0", true}, {"no", false}, {"1", false}};
  for (const auto& c : cases) {
    testing::ScopedEnvironment environment;
    environment.set("LUM_SHELL_SPARKLESS", c.value);
    // sparklesWanted reads the variable when it is called, so each case sees its own setting.
    EXPECT_EQ(ShellfieldEffect::sparklesWanted(), c.sparkles) << c.value.value_or("unset");
  }
}

}  // namespace
}  // namespace lum
