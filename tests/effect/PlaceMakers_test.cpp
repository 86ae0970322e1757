#include <gtest/gtest.h>

#include "effect/EffectRegistry.h"
#include "hearing/Hearing.h"
#include "testing/FreshProcess.h"

namespace lum {
namespace {

class StillPlace : public EffectModule {
 public:
  bool create(const EffectContext&) override { return true; }
  void hear(const Hearing&) override {}
};

std::unique_ptr<EffectModule> makeStillPlace() { return std::make_unique<StillPlace>(); }

const PlaceMaker makers[] = {{"threadwell", makeStillPlace}, {"nowhere", makeStillPlace}};

void handOverThenOpenThenHandLate() {
  ASSERT_TRUE(providePlaceMakers(makers));
  const EffectEntry* threadwell = nullptr;
  ASSERT_TRUE(findEffect("threadwell", threadwell));
  ASSERT_TRUE(placeIsBuilt(threadwell));
  std::unique_ptr<EffectModule> made = threadwell->factory();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->readiness(), -1.0f);
  EXPECT_EQ(made->bakeProgress().state, 0);

  std::size_t built = 0;
  for (std::size_t i = 0; i < effectCount(); ++i) built += placeIsBuilt(effectsBegin() + i) ? 1 : 0;
  EXPECT_EQ(built, 2u) << "only the row a maker names, and the lobby the registry makes itself";
  EXPECT_TRUE(placeIsBuilt(effectsBegin() + effectCount() - 1)) << "the lobby";

  EXPECT_TRUE(providePlaceMakers(makers)) << "the same makers handed again";
  const PlaceMaker late[] = {{"batcat", makeStillPlace}};
  EXPECT_FALSE(providePlaceMakers(late));
  const EffectEntry* batcat = nullptr;
  ASSERT_TRUE(findEffect("batcat", batcat));
  EXPECT_FALSE(placeIsBuilt(batcat));
}

// The makers are taken up once, when the table is first built, so the whole story runs in one test, and in a
// fresh run of this program: the other cases here read the table, and the first to read it builds it.
TEST(PlaceMakers, RowsNamedByAMakerCanBeOpenedAndLateMakersAreRefused) {
  testing::tellInFreshProcess(handOverThenOpenThenHandLate);
}

}  // namespace
}  // namespace lum
