// 1MM's particle passes on the software graphics, small: the first step seeds both buffers round the families'
// attractors, the sorted steps draw the particles in towards their orbits, each draw finds the coverage emptied
// by the one before, and the coverage buffer grows with the families and never shrinks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "places/vol3/OldFriendsPasses.h"
#include "render/ComputeFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kSide = 64;

class OldFriendsPassesGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    picture_ = device_->createRenderTarget(describePicture(kSide, kSide, PixelFormat::RGBA16Float));
    ASSERT_TRUE(picture_);
    passes_ = OldFriendsPasses::create(*device_, 4096);
    ASSERT_TRUE(passes_);
    block_.aspect = 1;
    block_.radius = 0.006f * 6;
    const OldFriendsGrid grid = oldFriendsGrid(1, block_.radius);
    block_.gridWidth = grid.width;
    block_.gridHeight = grid.height;
    block_.cellSize = grid.cell;
    block_.halfWidth = block_.halfHeight = 2;
    block_.glow = 1;
    // A short reach: even the farthest orbits lie well inside the seeded discs, so the steps' pull shows.
    block_.reach = 0.05f;
    for (std::size_t f = 0; f < subflocks_.size(); ++f) {
      subflocks_[f].x = f % 2 == 0 ? -0.5f : 0.5f;
      subflocks_[f].y = f < 2 ? 0.5f : -0.5f;
    }
  }

  void TearDown() override {
    passes_.reset();
    picture_.reset();
    ComputeDeviceTest::TearDown();
  }

  // Steps `steps` times, draws with `families` families and reads the picture back.
  std::vector<float> run(int steps, std::size_t families) {
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      for (int s = 0; s < steps; ++s) {
        block_.stepDt = 1 / 30.0f;
        block_.seconds += 1 / 30.0f;
        passes_->sortAndStep(passes, block_, subflocks_.data(), families);
      }
      passes_->draw(passes, *picture_, block_, subflocks_.data(), families);
    }));
    return readHalves(*picture_);
  }

  // The lit pixels' count and how far they lie on average from the nearest attractor, in pixels.
  static std::pair<int, double> spread(const std::vector<float>& picture, const std::vector<std::pair<int, int>>& at) {
    int lit = 0;
    double distance = 0;
    for (std::uint32_t y = 0; y < kSide; ++y) {
      for (std::uint32_t x = 0; x < kSide; ++x) {
        const float* p = &picture[(y * kSide + x) * 4];
        if (p[0] + p[1] + p[2] < 1e-3f) continue;
        ++lit;
        double nearest = 1e9;
        for (const auto& [cx, cy] : at) nearest = std::min(nearest, std::hypot(double(x) - cx, double(y) - cy));
        distance += nearest;
      }
    }
    return {lit, lit ? distance / lit : 0.0};
  }

  std::shared_ptr<RenderTarget> picture_;
  std::unique_ptr<OldFriendsPasses> passes_;
  OldFriendsUniforms block_{};
  std::array<OldFriendsSubflock, 4> subflocks_{};
};

TEST_F(OldFriendsPassesGpuTest, StepsDrawTheSeededFamiliesInTowardsTheirAttractors) {
  const std::vector<std::pair<int, int>> attractors{{16, 16}, {48, 16}, {16, 48}, {48, 48}};
  const auto [seededLit, seededSpread] = spread(run(1, 4), attractors);
  ASSERT_GT(seededLit, 100) << "the seeded flock is drawn round the four attractors";
  EXPECT_EQ(passes_->coverageEntries(), 4u * kSide * kSide);
  const auto [settledLit, settledSpread] = spread(run(30, 4), attractors);
  ASSERT_GT(settledLit, 20);
  EXPECT_LT(settledSpread, 0.8 * seededSpread) << "drawn in from the seeded discs onto the orbits";
  EXPECT_EQ(run(0, 4), run(0, 4)) << "each draw finds the counts emptied by the last, so draws alike match";
  run(0, 3);
  EXPECT_EQ(passes_->coverageEntries(), 4u * kSide * kSide) << "the coverage never shrinks";
}

}  // namespace
}  // namespace lum
