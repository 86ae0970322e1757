// Calderine y Urnella on the software graphics. The wall's poster: read from the app's resources and hung turned
// on the wall, or, when there is none to read, a blank texture bound in its place with the wall left bare (and
// one line when a named folder had no readable poster). The bake target follows the picture's size, paused or not.
// The whole place at 320×180: a lit terrace that the music fills with plates and swaying urns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol3/calderine/TavernaEffect.h"
#include "render/DeviceFixture.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/Resources.h"
#include "testing/FolderBundle.h"
#include "testing/RefusingPasses.h"
#include "testing/ScopedEnvironment.h"
#include "win/PictureDecoding.h"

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
  // Creates the place, then hangs the poster `bundle` gives; answers the log.
  std::string hang(AppBundle* bundle) {
    EffectContext context;
    context.device = &device();
    ::testing::internal::CaptureStderr();
    place_->create(context);
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    answered_ = place_->loadPoster(bundle);
    return ::testing::internal::GetCapturedStderr();
  }

  void expectBareWall() {
    EXPECT_TRUE(answered_);
    EXPECT_EQ(place_->block().rows[91], (std::array<float, 4>{}));
    EXPECT_EQ(place_->block().rows[92], (std::array<float, 4>{}));
    ASSERT_TRUE(place_->poster());
    EXPECT_EQ(place_->poster()->description().width, 1u);
    EXPECT_EQ(place_->poster()->description().height, 1u);
  }

  // Its pipelines and textures go before the device does.
  void TearDown() override {
    place_.reset();
    DeviceTest::TearDown();
  }

  std::unique_ptr<TavernaEffect> place_ = std::make_unique<TavernaEffect>();
  bool answered_ = false;
};

TEST_F(Calderine, APosterHangsTurnedAndAsTallAsItsPicture) {
  PictureBundle bundle("/resources", 1600, 800);
  EXPECT_EQ(hang(&bundle), "");
  EXPECT_EQ(bundle.asked, "/resources/calderine-poster-live-at-the-snr-v1.png");
  EXPECT_TRUE(answered_);
  const auto& rows = place_->block().rows;
  EXPECT_EQ(rows[91], (std::array<float, 4>{0.992546141f, 0.121869348f, -2.65069294f, 1.0f}));
  EXPECT_FLOAT_EQ(rows[92][0], -0.121869348f / 0.5f);
  EXPECT_FLOAT_EQ(rows[92][1], 0.992546141f / 0.5f);
  EXPECT_FLOAT_EQ(rows[92][2], 0.5f - 1.04380739f / 0.5f);
  ASSERT_TRUE(place_->poster());
  EXPECT_EQ(place_->poster()->description().height, 768u) << "reduced to 768 rows";
  EXPECT_EQ(place_->poster()->description().width, 1536u);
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
  place_->hear(hearing);
  const std::shared_ptr<RenderTarget> first = place_->bakeTarget();
  ASSERT_TRUE(first);
  place_->hear(hearing);
  EXPECT_EQ(place_->bakeTarget(), first) << "kept while the size stays";
  hearing.paused = true;
  hearing.width = 200;
  hearing.height = 100;
  place_->hear(hearing);
  ASSERT_TRUE(place_->bakeTarget());
  EXPECT_EQ(place_->bakeTarget()->description().width, 200u);
  EXPECT_EQ(place_->bakeTarget()->description().height, 100u);
  EXPECT_FALSE(place_->baked());
  EXPECT_DOUBLE_EQ(place_->musicTime(), 1.0);
}

class CalderineScreen : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  CalderineScreen() : PlaceScreenTest({320, 180}) {}

  // What the place hears in one frame of 1/30 s: with music a tone, kicks and hats and beats at two a second,
  // else silence.
  void hear(TavernaEffect& place, int n, bool music) {
    wave_.assign(512, 0.0f);
    if (music) {
      for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = 0.3f * std::sin(0.07f * float(i + 512 * n));
    }
    heard_ = {};
    heard_.kick = music && n % 15 == 0;
    heard_.kickStrength = music ? 0.8f : 0.0f;
    heard_.hatStrength = music ? 0.5f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.wave = wave_;
    hearing.beats = music ? 1.5 + n / 15.0 : 0.0;
    hearing.rate = music ? 2.0 : 0.0;
    place.hear(hearing);
  }

  testing::LinearPicture frame(TavernaEffect& place, int n, bool music) {
    hear(place, n, music);
    return drawAndRead(place, [&place] { return place.bakeTarget().get(); });
  }

  testing::ScopedEnvironment environment_;
  std::vector<float> wave_;
};

// The resources the build made, their pictures decoded as the program decodes them.
class ShippedBundle final : public testing::FolderBundle {
 public:
  ShippedBundle() : FolderBundle(testing::buildFolder() + "/Resources", {}) {}
  DecodedImage decodePicture(const std::string& path) override {
    std::string reason;
    return win::decodePictureHalf(path, reason);
  }
};

// Frame passes that open no pass and count what was asked of them.
class CountingPasses final : public testing::RefusingPasses {
 public:
  std::unique_ptr<PassScope> renderPass(const PassDescription&) override {
    ++asked;
    return nullptr;
  }
  int asked = 0;
};

TEST_F(CalderineScreen, DrawsALitTerraceThatTheMusicFillsWithPlates) {
  std::unique_ptr<TavernaEffect> music = openPlace<TavernaEffect>();
  std::unique_ptr<TavernaEffect> silence = openPlace<TavernaEffect>();
  ASSERT_TRUE(music && silence);
  testing::LinearPicture withMusic, inSilence;
  for (int n = 0; n < 12; ++n) {
    withMusic = frame(*music, n, true);
    inSilence = frame(*silence, n, false);
  }
  EXPECT_TRUE(music->baked());
  EXPECT_GT(testing::lumaSpread(inSilence), 0.3) << "sky, sea, wall and floor, not a flat colour";
  const testing::LinearPixel wall = testing::pixelAtClip(inSilence, 320, 180, -0.3f, 0.0f);
  EXPECT_GT(wall.r + wall.g + wall.b, 0.3f) << "the whitewash is lit by the dusk";
  EXPECT_GT(music->block().rows[1][3] + music->block().rows[2][3], -2.0f) << "a plate was thrown";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 1e-3) << "plates fly and urns sway only with music";
}

// The program ships the wall's poster: read from the build's resources it hangs in its own proportion, and the
// terrace it is baked into differs from the bare wall's where it hangs.
TEST_F(CalderineScreen, TheShippedPosterHangsOnTheWall) {
  ShippedBundle shipped;
  context_.bundle = &shipped;
  std::string said;
  std::unique_ptr<TavernaEffect> hung = openPlace<TavernaEffect>(said);
  ASSERT_TRUE(hung);
  EXPECT_EQ(said, "");
  EXPECT_EQ(hung->block().rows[91][3], 1.0f) << "the poster is mapped onto the wall";
  ASSERT_TRUE(hung->poster());
  EXPECT_GT(hung->poster()->description().width, 100u);
  EXPECT_GT(hung->poster()->description().height, hung->poster()->description().width) << "a standing poster";
  context_.bundle = nullptr;
  std::unique_ptr<TavernaEffect> bare = openPlace<TavernaEffect>();
  ASSERT_TRUE(bare);
  const testing::LinearPicture withPoster = frame(*hung, 0, false);
  const testing::LinearPicture bareWall = frame(*bare, 0, false);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < withPoster.size(); i += 4) {
    const float difference = std::abs(withPoster[i] - bareWall[i]) + std::abs(withPoster[i + 1] - bareWall[i + 1]) +
                             std::abs(withPoster[i + 2] - bareWall[i + 2]);
    if (difference > 0.1f) ++changed;
  }
  EXPECT_GT(changed, 200u) << "the poster covers a patch of the wall";
}

// A bake pass that cannot open leaves the terrace unbaked and is asked for again on the next frame; a size change
// asks for a new bake.
TEST_F(CalderineScreen, BakesAgainAfterARefusedPassOrASizeChange) {
  std::unique_ptr<TavernaEffect> place = openPlace<TavernaEffect>();
  ASSERT_TRUE(place);
  hear(*place, 0, false);
  CountingPasses refusing;
  FrameEncoder encoder;
  encoder.passes = &refusing;
  place->encode(encoder);
  place->encode(encoder);
  EXPECT_EQ(refusing.asked, 2);
  EXPECT_FALSE(place->baked());
  EXPECT_GT(testing::lumaSpread(frame(*place, 1, false)), 0.3) << "baked once a pass opens";
  EXPECT_TRUE(place->baked());
  Hearing resized = screenHearing();
  resized.width = 200;
  resized.height = 100;
  place->hear(resized);
  EXPECT_FALSE(place->baked());
  place->encode(encoder);
  EXPECT_EQ(refusing.asked, 3) << "the new size is baked anew";
}

// LUM_TAV_DONKEY_X sends the donkey out at once, even while the music plays, from its x kept on the lane;
// LUM_TAV_DONKEY_FIRST sends it out when the music reaches that time.
TEST_F(CalderineScreen, TheDonkeySwitchesAreReadWhenThePlaceOpens) {
  const struct {
    const char* x;
    float start;
  } cases[] = {{"4", 4.0f}, {"20", 9.5f}, {"-3", -0.5f}, {"nan", 9.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    environment_.set("LUM_TAV_DONKEY_X", std::string(c.x));
    std::unique_ptr<TavernaEffect> place = openPlace<TavernaEffect>();
    ASSERT_TRUE(place);
    hear(*place, 0, true);
    EXPECT_TRUE(place->donkey().crossing);
    EXPECT_FLOAT_EQ(place->block().rows[84][0], c.start);
  }
  environment_.set("LUM_TAV_DONKEY_X", std::nullopt);
  environment_.set("LUM_TAV_DONKEY_FIRST", std::string("0.5"));
  std::unique_ptr<TavernaEffect> place = openPlace<TavernaEffect>();
  ASSERT_TRUE(place);
  int n = 0;
  for (; n < 14; ++n) hear(*place, n, true);
  EXPECT_FALSE(place->donkey().crossing) << "not before 0.5 s of music";
  for (; n < 17; ++n) hear(*place, n, true);
  EXPECT_TRUE(place->donkey().crossing);
  EXPECT_GT(place->block().rows[84][0], 9.0f) << "from the lane's start";
}

}  // namespace
}  // namespace lum
