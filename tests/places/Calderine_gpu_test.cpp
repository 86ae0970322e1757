// Calderine y Urnella on the software graphics. The wall's poster: read from the app's resources and hung turned
// on the wall, or, when there is none to read, a blank texture bound in its place with the wall left bare (and
// one line when a named folder had no readable poster). The bake target follows the picture's size, paused or not.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol3/calderine/TavernaEffect.h"
#include "render/DeviceFixture.h"
#include "render/Resources.h"
#include "testing/FolderBundle.h"

namespace lum {
namespace {

// A bundle whose resources folder holds one picture of the given size (none when a side is 0).
class PictureBundle final : public testing::FolderBundle {
 public:
  PictureBundle(std::string folder, std::uint32_t width, std::uint32_t height)
      : FolderBundle(std::move(folder), {}), width_(width), height_(height) {}
  DecodedImage decodePicture(const std::string& path) override {
    asked = path;
    DecodedImage picture;
    picture.width = width_;
    picture.height = height_;
    picture.pixels.assign(std::size_t{width_} * height_ * 4, 0x3C00);  // 1.0 in half floats
    return picture;
  }
  std::string asked;

 private:
  std::uint32_t width_, height_;
};

class Calderine : public testing::DeviceTest {
 protected:
  // Creates the place (whether its pipelines are ready does not matter: the device is kept first), then hangs
  // the poster `bundle` gives; answers the log.
  std::string hang(AppBundle* bundle) {
    EffectContext context;
    context.device = &device();
    ::testing::internal::CaptureStderr();
    place_.create(context);
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    answered_ = place_.loadPoster(bundle);
    return ::testing::internal::GetCapturedStderr();
  }

  void expectBareWall() {
    EXPECT_TRUE(answered_);
    EXPECT_EQ(place_.block().rows[91], (std::array<float, 4>{}));
    EXPECT_EQ(place_.block().rows[92], (std::array<float, 4>{}));
    ASSERT_TRUE(place_.poster());
    EXPECT_EQ(place_.poster()->description().width, 1u);
    EXPECT_EQ(place_.poster()->description().height, 1u);
  }

  TavernaEffect place_;
  bool answered_ = false;
};

TEST_F(Calderine, APosterHangsTurnedAndAsTallAsItsPicture) {
  PictureBundle bundle("/resources", 1600, 800);
  EXPECT_EQ(hang(&bundle), "");
  EXPECT_EQ(bundle.asked, "/resources/calderine-poster-live-at-the-snr-v1.png");
  EXPECT_TRUE(answered_);
  const auto& rows = place_.block().rows;
  EXPECT_EQ(rows[91], (std::array<float, 4>{0.992546141f, 0.121869348f, -2.65069294f, 1.0f}));
  EXPECT_FLOAT_EQ(rows[92][0], -0.121869348f / 0.5f);
  EXPECT_FLOAT_EQ(rows[92][1], 0.992546141f / 0.5f);
  EXPECT_FLOAT_EQ(rows[92][2], 0.5f - 1.04380739f / 0.5f);
  ASSERT_TRUE(place_.poster());
  EXPECT_EQ(place_.poster()->description().height, 768u) << "reduced to 768 rows";
  EXPECT_EQ(place_.poster()->description().width, 1536u);
}

// Without a folder nothing is said; a named folder without a readable poster says so once. Either way the place
// runs with a bare wall.
TEST_F(Calderine, WithoutAReadablePosterTheWallIsBare) {
  EXPECT_EQ(hang(nullptr), "");
  expectBareWall();
  testing::FolderBundle noFolder({}, {});
  EXPECT_EQ(hang(&noFolder), "");
  expectBareWall();
  PictureBundle unreadable("/resources", 0, 0);
  EXPECT_EQ(hang(&unreadable),
            "TavernaEffect 1.0: the wall's poster (calderine-poster-live-at-the-snr-v1.png) could not be read from "
            "the app; the wall is bare.\n");
  expectBareWall();
}

TEST_F(Calderine, TheBakeTargetFollowsThePictureSizeEvenWhilePaused) {
  hang(nullptr);
  Hearing hearing;
  hearing.width = 320;
  hearing.height = 180;
  hearing.dt = 0.5;
  place_.hear(hearing);
  const std::shared_ptr<RenderTarget> first = place_.bakeTarget();
  ASSERT_TRUE(first);
  place_.hear(hearing);
  EXPECT_EQ(place_.bakeTarget(), first) << "kept while the size stays";
  hearing.paused = true;
  hearing.width = 200;
  hearing.height = 100;
  place_.hear(hearing);
  ASSERT_TRUE(place_.bakeTarget());
  EXPECT_EQ(place_.bakeTarget()->description().width, 200u);
  EXPECT_EQ(place_.bakeTarget()->description().height, 100u);
  EXPECT_FALSE(place_.baked());
  EXPECT_DOUBLE_EQ(place_.musicTime(), 1.0);
}

}  // namespace
}  // namespace lum
