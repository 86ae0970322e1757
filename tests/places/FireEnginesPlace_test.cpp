// The fire engines place without a device: the slideshow is first asked on the first frame (not while the
// place opens), a paused frame steps nothing, the friend changes once per board change and fades over 2.5 s,
// the block's stage follows the picture's shape; the contact probe that the frame log reports; and the three
// larger busy boxes hear their steady frames without allocating.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol7/FireEnginesEffect.h"
#include "places/vol7/MarbleWallEffect.h"
#include "places/vol7/RattlesEffect.h"
#include "testing/CountingNew.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// A slideshow with no pictures that counts how often its change count is asked.
class CountingSlideshow final : public PhotoSlideshow {
 public:
  // Each advance is summed, so the test can check that the first frame passed exactly one frame's
  // dt.
  void advance(double seconds) override { advanced += seconds; }
  // Never ready: the slideshow has no pictures, which is why the place asks for its generation
  // only once.
  bool ready() const override { return false; }
  // Each call to generation is counted through the mutable asked, and the same change count of 7
  // is always returned.
  std::uint32_t generation() const override {
    ++asked;
    return 7;
  }
  void step(std::int32_t) override {}
  std::string pathAt(std::int64_t) const override { return {}; }
  void nudge(std::int32_t) override {}
  bool drop(std::int32_t) override { return false; }
  SlideshowFrame frame() const override { return {}; }

  // Mutable because generation is a const member but must still count its calls.
  mutable int asked = 0;
  double advanced = 0;
};

struct Frame {
  // 192 bands at a steady 0.3, loud enough to count as music in the place tests.
  std::vector<float> bands = std::vector<float>(192, 0.3f);
  Hearing hearing;

  Frame() {
    // The hearing points into this object's own vector. A copied Frame would still point at the
    // original's bands.
    hearing.bands = bands.data();
    hearing.bandCount = bands.size();
    hearing.dt = 1.0 / 60;
    hearing.aspect = 16.0f / 9.0f;
    // A height of 720 pixels: the stage test expects block()[1] to be 2·height/720, which is
    // 2·1/720 for the 16:9 stage.
    hearing.height = 720;
  }
};

TEST(FireEnginesPlace, TheSlideshowIsFirstAskedOnTheFirstFrame) {
  FireEnginesEffect place;
  CountingSlideshow photos;
  EffectContext context;
  context.photos = &photos;
  // Without a device create fails, and by then the generation has still not been asked for.
  EXPECT_FALSE(place.create(context)) << "no device";
  EXPECT_EQ(photos.asked, 0);
  Frame frame;
  place.hear(frame.hearing);
  EXPECT_EQ(photos.asked, 1) << "read once, on the main thread's first frame";
  EXPECT_NEAR(photos.advanced, 1.0 / 60, 1e-12);
  place.hear(frame.hearing);
  EXPECT_EQ(photos.asked, 1) << "without pictures it is not asked again";
}

TEST(FireEnginesPlace, APausedFrameStepsNothingAndTheFriendChangesOncePerBoardChange) {
  FireEnginesEffect place;
  Frame frame;
  // Section 1 at beat 100 makes the first frame take a board change.
  frame.hearing.section = 1;
  frame.hearing.beats = 100;
  place.hear(frame.hearing);
  EXPECT_EQ(place.rig().boardChanges, 1);
  const std::int32_t first = place.friends().shown;
  EXPECT_NE(place.friends().next, first) << "the board change cued the next friend";
  frame.hearing.section = 0;
  // The paused frame has section 0 and moves the beat clock to 200. Neither the rig's clock nor
  // the friends' fade may change.
  frame.hearing.paused = true;
  const double clock = place.rig().clock;
  const double fade = place.friends().fade;
  frame.hearing.beats = 200;
  place.hear(frame.hearing);
  EXPECT_EQ(place.rig().clock, clock);
  EXPECT_EQ(place.friends().fade, fade) << "no friend moves while paused";
  frame.hearing.paused = false;
  // 155 frames of 1/60 s come to about 2.58 s, just past the 2.5 s fade. The beats creep forward
  // by 0.01 a frame.
  for (int i = 0; i < 155; ++i) {
    frame.hearing.beats = 100 + i * 0.01;
    place.hear(frame.hearing);
  }
  EXPECT_NE(place.friends().shown, first) << "the fade takes 2.5 s";
  EXPECT_EQ(place.friends().next, place.friends().shown);
}

TEST(FireEnginesPlace, TheStageFollowsThePicturesShape) {
  struct Case {
    float aspect;
    float width;
    float height;
  };
  // A tall 2:3 picture gives a stage 2 high, a wide 16:9 picture one 1 high, and aspect 0 falls
  // back to a square of 1.3333.
  for (const Case& c : {Case{0.6667f, 1.3333f, 2.0f}, Case{1.7778f, 1.7778f, 1.0f}, Case{0.0f, 1.3333f, 1.3333f}}) {
    FireEnginesEffect place;
    Frame frame;
    frame.hearing.aspect = c.aspect;
    place.hear(frame.hearing);
    EXPECT_NEAR(place.block()[64], c.width, 1e-3) << c.aspect;
    EXPECT_NEAR(place.block()[65], c.height, 1e-3) << c.aspect;
    // For the tall case, 2·2/720 ≈ 0.00556.
    EXPECT_NEAR(place.block()[1], 2 * c.height / 720, 1e-6) << c.aspect;
  }
}

TEST(FireEnginesProbe, NothingAfloatTouchesNothingAndTheHoseWaterPassesBehindThePumper) {
  FireEnginesRig rig;
  // Just after a reset nothing floats, so every probe gap is the 1e9 value for no contact.
  rig.reset(1);
  for (std::uint8_t part = 0; part < 8; ++part) {
    for (std::uint8_t kind = 0; kind < 4; ++kind) EXPECT_EQ(rig.probeGap(part, kind), 1e9) << int(part);
    EXPECT_EQ(rig.probeGap(part, 9), 1e9);
  }
  EXPECT_EQ(rig.probeGap(kFirefighter, 4), 1e9) << "the firefighter is inside";
  const RoundedBoxSet driver = rig.partShapes(kPumperDriver);
  ASSERT_FALSE(driver.empty());
  // A drop is set on the centre of the driver's first box, so the driver's touching mask must have
  // bit 0 set.
  rig.drops[5] = {driver.boxes[0].x, driver.boxes[0].y, 0, 0, -0.75, 0.02, true};
  std::array<std::uint32_t, 8> across{}, touching{};
  rig.contactMasks(across, touching);
  EXPECT_TRUE(touching[kPumperDriver] & 1u);
  EXPECT_FALSE(across[kPumperDriver] & 1u) << "the hose's water is drawn behind the pumper's driver";
  // A puff just born has not faded in; a puddle's ring is measured by its age.
  rig.puffs[0] = {driver.boxes[0].x, driver.boxes[0].y, 0, 0, 0, 0.05, 0, 1, true};
  EXPECT_EQ(rig.probeGap(kPumperDriver, 3), 1e9);
  // The puddle is put 0.012 + 0.13·0.2 to the left of the driver's box and given an age of 0.2,
  // and the gap to it must come out negative.
  rig.puddles[0] = {driver.boxes[0].x - 0.012 - 0.13 * 0.2, driver.boxes[0].y, 0.2, true};
  EXPECT_LT(rig.probeGap(kPumperDriver, 2), 0);
}

TEST(LargerBusyBoxes, SteadyFramesAllocateNothing) {
  struct Case {
    const char* slug;
    std::unique_ptr<EffectModule> (*make)();
  };
  for (const Case& c : {Case{"rattles", makeRattles}, Case{"marblewall", makeMarbleWall},
                        Case{"fireengines", makeFireEngines}}) {
    const std::unique_ptr<EffectModule> place = c.make();
    Frame frame;
    // 512 samples of a steady 0.2 wave, so every place also has a waveform to hear.
    std::vector<float> wave(512, 0.2f);
    frame.hearing.wave = wave;
    const auto play = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        // Two beats a second with a kick on each beat. Frame 300 and every 600th after it also
        // carries a section change.
        frame.hearing.beats = i / 30.0;
        frame.hearing.kick = frame.hearing.onset = i % 30 == 0;
        frame.hearing.section = i % 600 == 300 ? 1 : 0;
        place->hear(frame.hearing);
      }
    };
    // 120 frames are heard first, before counting starts. The 600 counted frames that follow
    // include the section on frame 300.
    play(0, 120);
    testing::CountingNew counting;
    play(120, 720);
    EXPECT_EQ(counting.count(), 0u) << c.slug;
  }
}

}  // namespace
}  // namespace lum
