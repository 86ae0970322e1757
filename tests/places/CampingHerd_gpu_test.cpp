// The herd on the software graphics: the cows sampled in slabs, meshed and coated with locks, sized onto a small
// picture once, and drawn at four samples where the rectangle says, moving with their poses: a hop, and each
// move of the dance at full groove large enough to be seen.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "places/vol2/camping/CampingHerd.h"
#include "places/vol2/camping/CampingRecords.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;

class CampingHerdGpuTest : public testing::ComputeDeviceTest {
 protected:
  std::vector<float> draw(CampingHerd& herd, const CampingScene& scene, float detail) {
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { EXPECT_TRUE(herd.encode(passes, scene, 1.0f, detail)); }));
    return readHalves(*herd.picture());
  }
};

TEST_F(CampingHerdGpuTest, TheCowsAreBuiltSizedOnceAndDrawnWhereTheyStand) {
  CampingScene scene;
  scene.width = kWidth;
  scene.height = kHeight;
  ::testing::internal::CaptureStdout();
  std::unique_ptr<CampingHerd> herd = CampingHerd::create(device(), scene);
  ASSERT_TRUE(herd) << said();
  ASSERT_TRUE(herd->sizeFor(scene));
  ASSERT_TRUE(herd->sizeFor(scene));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("CampingHerd 2.0: the cows built in "), std::string::npos) << log;
  const std::size_t sized = log.find("CampingHerd 2.0: the herd is drawn over ");
  ASSERT_NE(sized, std::string::npos) << log;
  EXPECT_EQ(log.find("the herd is drawn over", sized + 40), std::string::npos) << "the same size is not sized again";
  EXPECT_GT(herd->hideTriangles(), 20000u);
  EXPECT_GT(herd->keptLocks(), 10000u);
  const CampingHerdRect rect = herd->rect();
  EXPECT_GT(rect.width, kWidth / 3) << "two cows either side of the fire";
  EXPECT_LE(rect.x0 + rect.width, kWidth);
  EXPECT_LE(rect.y0 + rect.height, kHeight);

  const std::vector<float> still = draw(*herd, scene, 0.2f);
  ASSERT_EQ(still.size(), std::size_t{rect.width} * rect.height * 4);
  std::size_t covered = 0;
  double red = 0, blue = 0;
  for (std::size_t i = 0; i < still.size(); i += 4) {
    if (still[i + 3] < 0.5f) continue;
    ++covered;
    red += still[i];
    blue += still[i + 2];
  }
  EXPECT_GT(covered, still.size() / 4 / 10) << "the cows fill part of their rectangle";
  EXPECT_LT(covered, still.size() / 4 * 9 / 10) << "and not all of it";
  EXPECT_GT(red, 1.5 * blue) << "ginger and cream coats in firelight";

  scene.poses[5] = scene.poses[12] = 1.0f;  // both cows at the top of a hop
  const std::vector<float> hopping = draw(*herd, scene, 0.2f);
  double moved = 0;
  for (std::size_t i = 3; i < still.size(); i += 4) moved += std::abs(hopping[i] - still[i]);
  EXPECT_GT(moved, 50.0) << "a hop lifts the cows";

  // The dance at full groove, on a beat with a step: the bounce and the sway at their largest, each cow's first
  // pair of legs lifted. Each move is seen on its own, as a share of what a hop moves.
  const auto movedBy = [&](std::initializer_list<std::pair<std::size_t, float>> values) {
    CampingScene dancing = scene;
    dancing.poses = {};
    for (const auto& [index, value] : values) dancing.poses[index] = dancing.poses[index + 7] = value;
    const std::vector<float> picture = draw(*herd, dancing, 0.2f);
    double changed = 0;
    for (std::size_t i = 3; i < still.size(); i += 4) changed += std::abs(picture[i] - still[i]);
    return changed / moved;
  };
  EXPECT_GT(movedBy({{0, 0.3f}}), 0.12) << "the bounce dips the cows";
  EXPECT_GT(movedBy({{1, 0.3f}, {2, 0.18f}}), 0.09) << "the sway rocks them";
  EXPECT_GT(movedBy({{3, 0.6f}}), 0.1) << "a step lifts their legs";
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum
