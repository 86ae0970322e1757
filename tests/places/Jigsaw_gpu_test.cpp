// The Jigsaw on the software graphics at 192x108: it refuses without a device; it refuses a cut of more than 294
// pieces and keeps its own; with a projector the pieces show "sheep" first, a picture that is not flat, and the
// beat puts pieces in, showing the scene on the board where the silent board is bare; a scene that cannot be
// started is said once and the pieces keep their colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/EffectProjector.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/JigsawEffect.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

// A place drawn inside the jigsaw as one flat colour.
class FlatScene final : public ProjectedEffect {
 public:
  explicit FlatScene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  bool projectThroughDoor(const Hearing&, FramePasses& passes, RenderTarget& target) override {
    PassDescription pass;
    pass.label = "a flat scene";
    pass.colorAttachments.push_back({&target, LoadAction::Clear, StoreAction::Store, {0.9, 0.2, 0.1, 1}, nullptr, 0});
    return passes.renderPass(pass) != nullptr;
  }
  std::string_view nowShowing() override { return name_; }

 private:
  std::string name_;
};

class FlatProjector final : public EffectProjector {
 public:
  bool mayProject(std::string_view slug) const override { return slug != refused; }
  std::unique_ptr<ProjectedEffect> project(std::string_view slug, std::uint32_t, std::uint32_t) override {
    asked += std::string(slug) + " ";
    return std::make_unique<FlatScene>(std::string(slug));
  }
  std::string asked;
  std::string refused;
};

class JigsawTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  JigsawTest() : PlaceScreenTest({192, 108}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    depth_ = testing::makeScreenDepth(device(), size_);
    context_.projector = &projector_;
  }

  void TearDown() override {
    depth_ = {};
    PlaceScreenTest::TearDown();
  }

  // A frame of a 30-a-second clock, at 120 beats a minute with music, the beat standing still without.
  testing::LinearPicture frame(JigsawEffect& place, int frame, bool music) {
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.seconds = frame / 30.0;
    hearing.beats = music ? hearing.seconds * 2 : 0;
    place.hear(hearing);
    testing::PlaceFrameOptions options;
    options.depth = &depth_;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      for (const RenderTarget* read : place.sceneTargets()) {
        if (read) reads.push_back(read);
      }
    };
    EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, size_, options));
    return readHalves(*screen_);
  }

  FlatProjector projector_;
  testing::ScreenDepth depth_;
};

TEST_F(JigsawTest, WithoutADeviceItRefusesAndItNeverCutsMoreThan294Pieces) {
  JigsawEffect none;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(none.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "JigsawEffect 1.0: needs a render device.\n");

  std::unique_ptr<JigsawEffect> place = openPlace<JigsawEffect>();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->cols() * place->rows(), 70u) << "the first puzzle always has 70 pieces";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place->cut(5, 59));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "JigsawEffect 1.0: a cut of 5 by 59 could not be made.\n");
  EXPECT_EQ(place->cols(), 10u);
  EXPECT_TRUE(place->cut(21, 14));
  EXPECT_EQ(place->cols() * place->rows(), 294u);
}

TEST_F(JigsawTest, ThePiecesShowTheProjectedSceneAndTheBeatPutsThemIn) {
  std::unique_ptr<JigsawEffect> silent = openPlace<JigsawEffect>(), playing = openPlace<JigsawEffect>();
  ASSERT_TRUE(silent && playing);
  testing::LinearPicture quiet, music;
  for (int i = 1; i <= 45; ++i) {
    quiet = frame(*silent, i, false);
    music = frame(*playing, i, true);
  }
  EXPECT_EQ(playing->source(), 3);
  EXPECT_TRUE(playing->sceneShown());
  EXPECT_EQ(projector_.asked, "sheep sheep ") << "one scene for each place's first puzzle";
  EXPECT_EQ(playing->nowShowing(), "sheep");
  EXPECT_GT(testing::lumaSpread(music), 0.02) << "felt, board, lid and pieces, not a flat picture";
  EXPECT_GE(playing->puzzle().placed, 2u);
  EXPECT_EQ(silent->puzzle().placed, 0u);
  // A placed piece lies on the board showing its part of the scene, the projector's red, where the silent board
  // is bare (the board's dark rim is reddish in both, so only what the music turned red counts).
  const auto red = [](const testing::LinearPixel& pixel) {
    return pixel.r > 0.05f && pixel.r > 2 * pixel.g && pixel.r > 2 * pixel.b;
  };
  std::size_t placedRed = 0;
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 60; ++column) {
      const float x = -0.6f + 1.04f * (float(column) + 0.5f) / 60, y = 0.9f * (float(row) + 0.5f) / 30;
      if (red(testing::pixelAtClip(music, 192, 108, x, y)) && !red(testing::pixelAtClip(quiet, 192, 108, x, y))) {
        ++placedRed;
      }
    }
  }
  EXPECT_GE(placedRed, 20u) << "placed pieces show the scene on the board";
}

TEST_F(JigsawTest, ASceneThatCannotStartIsSaidAndThePiecesKeepTheirColours) {
  projector_.refused = "sheep";
  std::unique_ptr<JigsawEffect> place = openPlace<JigsawEffect>();
  ASSERT_TRUE(place);
  ::testing::internal::CaptureStderr();
  frame(*place, 1, true);
  frame(*place, 2, true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "JigsawEffect 1.0: the scene sheep could not be started; the pieces keep their own colours.\n");
  EXPECT_FALSE(place->sceneShown());
  EXPECT_TRUE(place->nowShowing().empty());
}

}  // namespace
}  // namespace lum
