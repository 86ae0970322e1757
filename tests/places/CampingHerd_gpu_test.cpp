// The herd on the software graphics: the cows sampled in slabs, meshed and coated with locks, sized onto a small
// picture once, and drawn at four samples where the rectangle says, moving with their poses: a hop, and each
// move of the dance at full groove large enough to be seen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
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

  // How high each hoof stands over the ground, in metres, in the bones the herd poses for `scene`: the first cow's
  // four, then the second's. A hoof is the foot of its leg, 5 cm over the ground at rest under the leg's top.
  std::array<float, 8> hoofRises(CampingHerd& herd, const CampingScene& scene) {
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      EXPECT_TRUE(herd.encode(passes, scene, 1.0f, 0.2f));
      back = passes.readBack(*herd.bones());
    }));
    std::array<float, 8> rises{};
    rises.fill(-1.0f);
    if (!back || !back->ready || back->bytes.size() < CampingHerd::kBoneBytes) return rises;
    std::array<float, CampingHerd::kBoneBytes / 4> bones{};
    std::memcpy(bones.data(), back->bytes.data(), CampingHerd::kBoneBytes);
    constexpr std::array<std::array<float, 2>, 4> kLegTops = {{{0.38f, 0.15f}, {0.38f, -0.15f}, {-0.38f, 0.15f},
                                                               {-0.38f, -0.15f}}};
    constexpr float kRest = 0.05f;
    for (std::size_t cow = 0; cow < 2; ++cow) {
      for (std::size_t leg = 0; leg < 4; ++leg) {
        const float* bone = &bones[(7 * cow + 2 + leg) * 16];
        const auto [x, z] = kLegTops[leg];
        rises[4 * cow + leg] = bone[1] * x + bone[5] * kRest + bone[9] * z + bone[13] - kRest;
      }
    }
    return rises;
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
  EXPECT_GT(movedBy({{3, 0.6f}}), 0.05) << "a step shows";
  // A step at its highest lifts each cow's first pair of legs, a fore leg and the hind one across from it, clear
  // of the grass by more than a fifth of a metre, tens of pixels on the picture, while the other pair stands.
  CampingScene stepping = scene;
  stepping.poses = {};
  stepping.poses[3] = stepping.poses[10] = 0.6f;
  const std::array<float, 8> rises = hoofRises(*herd, stepping);
  for (std::size_t cow = 0; cow < 2; ++cow) {
    EXPECT_GT(rises[4 * cow], 0.2f) << "cow " << cow << ": the fore hoof lifted";
    EXPECT_GT(rises[4 * cow + 3], 0.2f) << "cow " << cow << ": the hind hoof lifted";
    EXPECT_NEAR(rises[4 * cow + 1], 0.0f, 0.01f) << "cow " << cow << ": the other fore hoof stands";
    EXPECT_NEAR(rises[4 * cow + 2], 0.0f, 0.01f) << "cow " << cow << ": the other hind hoof stands";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum
