// The orchard place without graphics: only the exact word "ground" asks for the ground alone, and without a
// render device the place refuses to open.
#include <gtest/gtest.h>

#include "places/vol8/OrchardEffect.h"

namespace lum {
namespace {

TEST(OrchardEffect, OnlyTheExactWordAsksForTheGroundAlone) {
  struct Case {
    const char* value;
    bool groundOnly;
  };
  const Case cases[] = {{"ground", true}, {"Ground", false}, {"ground ", false}, {" ground", false},
                        {"", false},      {"grounds", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    EXPECT_EQ(OrchardEffect::asksGroundOnly(c.value), c.groundOnly);
  }
}

TEST(OrchardEffect, WithoutARenderDeviceItDoesNotOpen) {
  OrchardEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  EXPECT_FALSE(effect.frameReady());
  EXPECT_TRUE(effect.frameWatchers().empty());
}

}  // namespace
}  // namespace lum
