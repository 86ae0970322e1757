// The cousins' frame pieces on the processor: what the hair hears of the music, the camera and the scene's
// size, the supersample controller, the sign's bevelled height field, and which film plays on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "places/vol1/cousins/HairFilm.h"
#include "places/vol1/cousins/HairHearing.h"
#include "places/vol1/cousins/HairSign.h"
#include "places/vol1/cousins/HairView.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

TEST(HairFrame, PresenceFollowsTheMusicWithATwoSecondHoldAndAStallMovesNothing) {
  const std::vector<float> music(256, 0.3f);
  const std::vector<float> silence(256, 0.0f);
  HairHearing heard;
  double now = 0;
  const auto run = [&](const std::vector<float>& samples, double seconds) {
    // Advances the clock by 1/60 s per call with onset strength 0 and no kick.
    for (; seconds > 0; seconds -= 1.0 / 60) heard.hear(now += 1.0 / 60, 1.0 / 60, samples, 0, false);
  };
  run(silence, 3);
  EXPECT_EQ(heard.presence, 0.0f) << "silence from the start";
  // With no music the wind is full.
  EXPECT_EQ(heard.wind, 1.0f);
  run(music, 4);
  EXPECT_GT(heard.presence, 0.85f);
  EXPECT_LT(heard.wind, 0.05f) << "as loud as its peak";
  run(silence, 1.5);
  // 1.5 s into silence, presence must still be above 0.95.
  EXPECT_GT(heard.presence, 0.95f) << "still within the hold after the music stops";
  run(silence, 6);
  EXPECT_LT(heard.presence, 0.1f);

  struct Stall {
    double dt;
    bool kicked;
    float strength;
    float kick;
  };
  // The stalls are a zero step and long steps of 1.5 s and 2 s; the kick must be 0.5, 1 and 0
  // respectively.
  for (const Stall& stall : {Stall{0, true, 2.5f, 0.5f}, Stall{1.5, true, 9, 1}, Stall{2, false, 4, 0}}) {
    // A copy of the state, to show the stages did not change.
    const HairHearing before = heard;
    heard.hear(now, stall.dt, music, stall.strength, stall.kicked);
    EXPECT_EQ(heard.presenceStages, before.presenceStages) << "dt " << stall.dt;
    EXPECT_EQ(heard.windStages, before.windStages);
    EXPECT_EQ(heard.kick, stall.kick) << "the kick follows the frame whatever its step";
  }
}

TEST(HairFrame, TheEyeSitsBehindTheAudienceAndWidePicturesSeeNarrower) {
  struct Case {
    std::uint32_t width, height;
    double distance;
    float eyeY, eyeZ, halfAngle;
  };
  // Widths 640 and 170 over heights 360 and 100 take the narrower half angle, while 169×100 does
  // not. A distance of 2 moves the eye from (3.5, 50) to (2, 100).
  for (const Case& c : {Case{640, 360, 1, 3.5f, 50, 0.3316f}, Case{170, 100, 1, 3.5f, 50, 0.3316f},
                        Case{169, 100, 2, 2, 100, 0.3927f}, Case{0, 0, 1, 3.5f, 50, 0.3927f}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const HairCamera camera = hairCamera(c.width, c.height, c.distance);
    EXPECT_EQ(camera.eye[0], 0.0f);
    EXPECT_FLOAT_EQ(camera.eye[1], c.eyeY);
    EXPECT_FLOAT_EQ(camera.eye[2], c.eyeZ);
    // A zero height is treated as aspect 1.
    const float aspect = c.height == 0 ? 1.0f : float(c.width) / float(c.height);
    // Dividing by the cosine of the pitch toward (0, 5, 0) undoes the downward tilt of the view.
    EXPECT_NEAR(camera.viewProjection.at(1, 1) / std::cos(std::atan((5 - c.eyeY) / c.eyeZ)),
                1 / std::tan(c.halfAngle), 1e-3);
    EXPECT_NEAR(camera.viewProjection.at(0, 0), 1 / std::tan(c.halfAngle) / aspect, 1e-4);
    // The point looked at lands in the middle at the depth the near and far planes give it.
    const Matrix4& m = camera.viewProjection;
    const float look[4] = {0, 5, 0, 1};
    float clip[4] = {};
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) clip[r] += m.at(r, k) * look[k];
    EXPECT_NEAR(clip[0] / clip[3], 0, 1e-5);
    EXPECT_NEAR(clip[1] / clip[3], 0, 1e-5);
    const float along = std::hypot(5 - c.eyeY, c.eyeZ);
    // This expected depth fits a near plane at 0.5 and a far plane at 160 mapped onto 0 to 1.
    EXPECT_NEAR(clip[2] / clip[3], (160.0f / 159.5f) * (1 - 0.5f / along), 1e-4);
  }
  // A zero size clamps to 1×1; otherwise each side is multiplied by the factor.
  EXPECT_EQ(hairSceneSize(0, 0, 2), (std::array<std::uint32_t, 2>{1, 1}));
  EXPECT_EQ(hairSceneSize(320, 180, 2), (std::array<std::uint32_t, 2>{640, 360}));
}

TEST(HairFrame, SupersamplingIsGivenUpOnlyAtTheLowestScaleAndComesBackWhenIdle) {
  HairSupersample s;
  // Before restart, step reports no change whatever it is given.
  EXPECT_EQ(s.step(1, 60, 0.18, 2), HairSupersample::Change::none) << "nothing before the first frame";
  s.restart(2);
  // Frames of 0.03 s against a 60 fps budget drive the smoothed ratio above 0.92.
  for (int i = 0; i < HairSupersample::kHold; ++i) ASSERT_EQ(s.step(0.03, 60, 0.18, 2), HairSupersample::Change::none);
  EXPECT_GT(s.budgetRatio, 0.92);
  // The copy asks at scale 0.5, where dropping must not happen.
  HairSupersample busyButScaled = s;
  EXPECT_EQ(busyButScaled.step(0.03, 60, 0.5, 2), HairSupersample::Change::none) << "the tier still has room";
  // Only at scale 0.18 does the same load drop the factor from 2 to 1.
  EXPECT_EQ(s.step(0.03, 60, 0.18, 2), HairSupersample::Change::dropped);
  EXPECT_EQ(s.factor, 1u);
  // Idle frames of 0 s at scale 1 must wait through kHold frames before the factor returns.
  for (int i = 0; i < HairSupersample::kHold; ++i) ASSERT_EQ(s.step(0, 60, 1, 2), HairSupersample::Change::none);
  EXPECT_LT(s.budgetRatio, 0.2) << "a frame time of 0 still pulls the ratio down";
  EXPECT_EQ(s.step(0, 60, 1, 2), HairSupersample::Change::returned);
  EXPECT_EQ(s.factor, 2u);
}

TEST(HairFrame, TheSignsLettersSlopeDownOverTheirBevel) {
  TextPicture words;
  words.width = 40;
  // A height of 100 gives a bevel of 2; a height of 10 gives 1.
  words.height = 100;  // a bevel of 2 texels
  words.coverage.assign(40 * 100, 0);
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 20; x < 40; ++x) words.coverage[y * 40 + x] = 255;
  const HairSignField field = hairSignField(words);
  ASSERT_FALSE(field.empty());
  EXPECT_EQ(field.bevel, 2);
  // Reads heights from row 50.
  const auto at = [&](std::uint32_t x) { return int(field.heights[50 * 40 + x]); };
  // Two boxes of 5 make a ramp 8 texels wide centred on the letter's edge.
  EXPECT_EQ(at(15), 0);
  // Scaled by 255: 1/25 gives 10, 10/25 gives 102 and 15/25 gives 153.
  EXPECT_EQ(at(16), 10);   // 1/25
  EXPECT_EQ(at(19), 102);  // 10/25
  EXPECT_EQ(at(20), 153);  // 15/25
  EXPECT_EQ(at(24), 255);
  EXPECT_EQ(at(39), 255) << "an input beyond the edge takes the edge's value";
  EXPECT_TRUE(hairSignField(TextPicture{}).empty());
  words.height = 10;
  words.coverage.resize(40 * 10);
  EXPECT_EQ(hairSignField(words).bevel, 1) << "at least one texel";
}

// Lets through only the allowed slugs, records each project call, and returns null for broken
// slugs.
class FakeProjector final : public EffectProjector {
 public:
  std::set<std::string> allowed;
  std::set<std::string> broken;
  std::vector<std::string> projected;

  bool mayProject(std::string_view slug) const override { return allowed.count(std::string(slug)) > 0; }
  std::unique_ptr<ProjectedEffect> project(std::string_view slug, std::uint32_t width,
                                           std::uint32_t height) override {
    // pictureSize(false) must yield 1280×720.
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 720u);
    projected.emplace_back(slug);
    if (broken.count(std::string(slug))) return nullptr;
    return std::make_unique<Film>(std::string(slug));
  }

 private:
  struct Film final : ProjectedEffect {
    explicit Film(std::string slug) : slug_(std::move(slug)) {}
    const std::string& name() const override { return slug_; }
    bool projectThroughDoor(const Hearing&, FramePasses&, RenderTarget&) override { return true; }
    std::string_view nowShowing() override { return slug_; }
    std::string slug_;
  };
};

TEST(HairFrame, FilmsFollowTheRotationSkippingRefusedOnesAndFadeBetween) {
  FakeProjector projector;
  projector.allowed = {"swoop", "batcat", "nebula"};
  HairFilm film(&projector, HairFilm::pictureSize(false));
  // The step arguments are seconds, a frame count, graphics busy seconds and whether the clock is
  // own.
  film.step(0, 0, 0, false);
  ASSERT_TRUE(film.movie());
  EXPECT_EQ(film.movie()->name(), "swoop");
  EXPECT_EQ(film.fade(), 0.0f);
  film.step(0.5, 30, 0, false);
  // The fade is 0 at start and 0.5 after 0.5 s, so it rises over one second.
  EXPECT_FLOAT_EQ(film.fade(), 0.5f);
  film.step(44.5, 2670, 0, false);
  EXPECT_FLOAT_EQ(film.fade(), 0.5f) << "fading down over its last second";
  film.step(45, 2700, 0, false);
  // Each film holds 45 s; razoz is not allowed, so batcat follows swoop.
  EXPECT_EQ(film.movie()->name(), "batcat") << "razoz is refused";
  film.step(90, 5400, 0, false);
  // At 90 s nebula plays, and at 135 s swoop plays again.
  film.step(135, 8100, 0, false);
  EXPECT_EQ(film.movie()->name(), "swoop") << "round again after nebula";

  FakeProjector none;
  HairFilm dark(&none, HairFilm::pictureSize(false));
  dark.step(0, 0, 0, false);
  dark.step(1, 60, 0, false);
  EXPECT_FALSE(dark.movie());
  EXPECT_EQ(dark.fade(), 0.0f);
  EXPECT_TRUE(none.projected.empty()) << "a refused first film is not tried again";

  FakeProjector broken;
  broken.allowed = {"swoop"};
  broken.broken = {"swoop"};
  HairFilm retrying(&broken, HairFilm::pictureSize(false));
  ::testing::internal::CaptureStderr();
  retrying.step(0, 0, 0, false);
  // The broken film is tried again on the next step, and each failure writes one line.
  retrying.step(0.1, 6, 0, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "HairEffect 1.0: the movie renderer for swoop could not be built\n"
            "HairEffect 1.0: the movie renderer for swoop could not be built\n");
  EXPECT_EQ(broken.projected.size(), 2u);
}

TEST(HairFrame, ASlowFilmIsRetiredUnlessItIsTheLastOrTheClockIsOwn) {
  struct Case {
    std::set<std::string> allowed;
    bool ownClock;
    std::size_t retired;
    const char* showing;
    float fadeAt50;
  };
  for (const Case& c : {Case{{"swoop", "razoz"}, false, 1, "razoz", 1}, Case{{"swoop", "razoz"}, true, 0, "razoz", 0},
                        Case{{"swoop"}, false, 1, "swoop", 1}}) {
    FakeProjector projector;
    projector.allowed = c.allowed;
    HairFilm film(&projector, HairFilm::pictureSize(false));
    // 30 pictures a second with the graphics 95% busy.
    for (double t = 0; t <= 6.01; t += 0.5) film.step(t, std::uint64_t(t * 30), t * 0.95, c.ownClock);
    EXPECT_EQ(film.retired().size(), c.retired);
    if (!c.ownClock) {
      EXPECT_EQ(film.movie()->name(), c.showing);
    }
    // 50 s passes the 45 s slot; the check is that the film shown stays the same.
    film.step(50, 1500, 47.5, c.ownClock);
    EXPECT_EQ(film.movie()->name(), c.showing) << "a lone film plays on past 45 s";
    // The expected fade is 1 where ownClock is false and 0 where it is true.
    EXPECT_FLOAT_EQ(film.fade(), c.fadeAt50);
  }
}

}  // namespace
}  // namespace lum
