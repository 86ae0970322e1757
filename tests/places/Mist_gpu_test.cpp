// The Mist Screen on the software graphics at 160x90, ten frames a second: it refuses without a device; the lamp
// throws the place it projects onto the mist, brighter to music than in silence;
// a lamp that cannot start is said once and stays white, and the first frame clears the sheet even without a time
// step; the arrow keys announce the next scene and step round the five.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/EffectProjector.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/MistEffect.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

// A place drawn on the mist as one bright colour.
class BrightScene final : public ProjectedEffect {
 public:
  explicit BrightScene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  bool projectThroughDoor(const Hearing&, FramePasses& passes, RenderTarget& target) override {
    PassDescription pass;
    pass.label = "a bright scene";
    pass.colorAttachments.push_back({&target, LoadAction::Clear, StoreAction::Store, {0.2, 0.6, 1.0, 1}, nullptr, 0});
    return passes.renderPass(pass) != nullptr;
  }
  std::string_view nowShowing() override { return name_; }

 private:
  std::string name_;
};

class BrightProjector final : public EffectProjector {
 public:
  bool mayProject(std::string_view) const override { return true; }
  std::unique_ptr<ProjectedEffect> project(std::string_view slug, std::uint32_t, std::uint32_t) override {
    if (refuses) return nullptr;
    return std::make_unique<BrightScene>(std::string(slug));
  }
  bool refuses = false;
};

class MistTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  MistTest() : PlaceScreenTest({160, 90}) { context_.projector = &projector_; }

  // A frame of a 10-a-second clock, loud at 120 beats a minute with a kick on every beat, or silent.
  void hear(MistEffect& place, int frame, bool music, double dt = 0.1) {
    for (float& band : bands_) band = music ? 0.3f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.bands = bands_;
    hearing.bandCount = 192;
    hearing.dt = dt;
    hearing.seconds = frame / 10.0;
    hearing.beats = music ? hearing.seconds * 2 : 0;
    hearing.kick = music && frame % 5 == 0;
    place.hear(hearing);
  }

  testing::LinearPicture frame(MistEffect& place, int frame, bool music, double dt = 0.1) {
    hear(place, frame, music, dt);
    testing::PlaceFrameOptions options;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      const RenderTarget* sampled[] = {place.sheet().density().get(), place.sheet().waveImage().get(),
                                       place.lampPicture()};
      for (const RenderTarget* read : sampled) {
        if (read) reads.push_back(read);
      }
    };
    EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, size_, options));
    return readHalves(*screen_);
  }

  BrightProjector projector_;
  float bands_[192] = {};
};

TEST_F(MistTest, WithoutADeviceItRefusesWithOneLine) {
  MistEffect place;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "MistEffect 1.0: needs a render device.\n");
}

TEST_F(MistTest, TheLampThrowsItsSceneOnTheMistThatTheMusicMoves) {
  std::unique_ptr<MistEffect> silent = openPlace<MistEffect>(), playing = openPlace<MistEffect>();
  ASSERT_TRUE(silent && playing);
  testing::LinearPicture quiet, music;
  for (int i = 1; i <= 8; ++i) {
    quiet = frame(*silent, i, false);
    music = frame(*playing, i, true);
  }
  EXPECT_TRUE(playing->lampShowing());
  EXPECT_EQ(playing->nowShowing(), "sheep");
  EXPECT_GT(testing::lumaSpread(music), 0.02) << "the lit mist in a dark room";
  // The lamp burns full while music plays and dims to about a third in silence, so the mist it lights in the
  // middle of the sheet is about twice as bright with music (1.9 times measured; 1.0 with a lamp that never dims);
  // the room's floor below the sheet is the same dark either way.
  const testing::ClipBox lampMiddle{-0.25f, -0.33f, 0.25f, 0.33f}, floor{-1.0f, -1.0f, 1.0f, -0.72f};
  const testing::LinearPixel lit = testing::meanAtClip(music, 160, 90, lampMiddle);
  const testing::LinearPixel still = testing::meanAtClip(quiet, 160, 90, lampMiddle);
  EXPECT_GT(testing::brightness(lit), 1.5f * testing::brightness(still)) << "the lamp brightens to music";
  EXPECT_LT(testing::meanDifferenceAtClip(music, quiet, 160, 90, floor), 1e-4);
  EXPECT_EQ(std::string_view(playing->hint()), "← and → change projected image");

  const CommandResult right = playing->command(16, +1);
  EXPECT_TRUE(right.handled);
  EXPECT_EQ(right.value, 1);
  EXPECT_EQ(right.message, "mist: the lamp goes to balloons");
  for (int i = 9; i <= 30 && playing->scene() == 0; ++i) hear(*playing, i, true);
  EXPECT_EQ(playing->scene(), 1u) << "the scene moves once the fade is out";
  EXPECT_EQ(playing->command(16, -1).message, "mist: the lamp goes to sheep");
  EXPECT_FALSE(playing->command(17, 1).handled);
}

TEST_F(MistTest, ALampThatCannotStartIsSaidOnceAndStaysWhite) {
  projector_.refuses = true;
  std::unique_ptr<MistEffect> place = openPlace<MistEffect>();
  ASSERT_TRUE(place);
  ::testing::internal::CaptureStderr();
  testing::LinearPicture picture = frame(*place, 0, true, 0.0);
  EXPECT_TRUE(place->sheet().cleared()) << "the first frame clears the sheet even without a step";
  for (int i = 1; i <= 3; ++i) picture = frame(*place, i, true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MistEffect 1.0: the lamp could not start sheep; it stays white.\n");
  EXPECT_FALSE(place->lampShowing());
  EXPECT_GT(testing::lumaSpread(picture), 0.01);
}

}  // namespace
}  // namespace lum
