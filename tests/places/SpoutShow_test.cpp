// Lilywater's story on the processor: the nozzles' aim for each shot, the bursts the beats start and the
// droplets they launch, the shot changes the music asks for, the modes and the camera, and how finely the
// ripples of recent splashes cut the pond's surface.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "places/vol3/lilywater/SpoutNozzles.h"
#include "places/vol3/lilywater/SpoutRipples.h"
#include "places/vol3/lilywater/SpoutShow.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;

SpoutHeard frame(bool beat = false, float level = 0.02f) {
  SpoutHeard heard;
  heard.dt = kFrame;
  heard.beat = beat;
  heard.rate = 2;
  heard.low = heard.mid = level / 2;
  return heard;
}

// Steps `show` through `seconds` of steady beats at two a second.
void beatFor(SpoutShow& show, double seconds, float level = 0.02f) {
  const int frames = int(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) show.step(frame(i % 30 == 0, level), 0);
}

TEST(SpoutAim, EachShotAimsItsNozzlesAsDrawn) {
  struct Case {
    SpoutShot shot;
    std::uint32_t nozzle;
    float x, z, height;
  };
  const float outX = 3.04f + 0.7f * 3.04f / std::hypot(3.04f, 0.59f);
  const Case cases[] = {
      {SpoutShot::daisy, 7, 3.04f, 0.59f, 0.52f},        {SpoutShot::doubleDaisy, 2, -2.57f, 1.74f, 0.52f},
      {SpoutShot::pointed, 5, 0, 0, 0.52f},              {SpoutShot::ring, 1, -1.74f, -2.57f, 0.52f},
      {SpoutShot::identity, 0, outX, 0.59f * outX / 3.04f, 1.6f},
      {SpoutShot::volley, 7, 2.57f + 0.7f * 2.57f / std::hypot(2.57f, 1.74f),
       -1.74f - 0.7f * 1.74f / std::hypot(2.57f, 1.74f), 2.4f},
      {SpoutShot::crossfire, 3, 2.57f, -1.74f, 0.86f},  {SpoutShot::crossfire, 2, 0.59f, -3.04f, 0.52f},
      {SpoutShot::fan, 7, 4.6f, 4.2f, 0.52f},            {SpoutShot::pinwheel, 7, 1.74f, 2.57f, 0.52f},
      {SpoutShot::whisper, 3, -3.04f, -0.59f, 0.52f},    {SpoutShot(12), 4, -3.04f, -0.59f, 0.52f},
  };
  for (const Case& c : cases) {
    const SpoutAim aim = spoutTarget(std::uint32_t(c.shot), c.nozzle, 0);
    EXPECT_NEAR(aim.x, c.x, 1e-4) << spoutShotName(std::uint32_t(c.shot)) << " nozzle " << c.nozzle;
    EXPECT_NEAR(aim.z, c.z, 1e-4) << spoutShotName(std::uint32_t(c.shot)) << " nozzle " << c.nozzle;
    EXPECT_NEAR(aim.height, c.height, 1e-5) << spoutShotName(std::uint32_t(c.shot));
  }
}

TEST(SpoutAim, TheSweepTurnsAnEighthOfACircleABeat) {
  for (std::uint32_t beats = 0; beats < 4; ++beats) {
    const SpoutAim now = spoutTarget(std::uint32_t(SpoutShot::sweep), 0, beats);
    const SpoutAim next = spoutTarget(std::uint32_t(SpoutShot::sweep), 0, beats + 1);
    EXPECT_NEAR(std::hypot(now.x, now.z), 3.1f, 1e-4);
    const double turn = std::remainder(std::atan2(next.z, next.x) - std::atan2(now.z, now.x), 2 * std::numbers::pi);
    EXPECT_NEAR(turn, std::numbers::pi / 4, 1e-4);
  }
}

TEST(SpoutAim, ALaunchRecordArcsOverItsThrowAndPassesBesideTheTarget) {
  // An outward throw is 0.7 long: it rises 0.7 x f x drive and turns by asin(0.3 / 0.7).
  const SpoutAim aim = spoutTarget(std::uint32_t(SpoutShot::identity), 2, 0);
  const float drive = 1.3f;
  const SpoutNozzle record = launchRecord(2, aim, drive);
  EXPECT_FLOAT_EQ(record.x, -0.59f);
  EXPECT_FLOAT_EQ(record.y, 0.08f);
  EXPECT_FLOAT_EQ(record.spread, 0.06f);
  const double elevation = std::asin(record.dirY);
  EXPECT_NEAR(std::tan(elevation), 4 * 1.6 * drive, 1e-4);
  // Level-ground range at that speed and elevation is the throw's length.
  EXPECT_NEAR(record.speed * record.speed * std::sin(2 * elevation) / 9.81, 0.7, 1e-3);
  const double out = std::atan2(aim.z - record.z, aim.x - record.x);
  const double flown = std::atan2(record.dirZ, record.dirX);
  EXPECT_NEAR(std::remainder(flown - out, 2 * std::numbers::pi), std::asin(0.3 / 0.7), 1e-4);
}

TEST(SpoutAim, ThrowsForTheLogSpanTheShotsLengths) {
  const SpoutThrows ring = spoutThrows(std::uint32_t(SpoutShot::ring));
  EXPECT_NEAR(ring.least, 2 * 3.097f, 0.01);
  EXPECT_NEAR(ring.greatest, 2 * 3.104f, 0.01);
  const SpoutThrows identity = spoutThrows(std::uint32_t(SpoutShot::identity));
  EXPECT_NEAR(identity.least, 0.7f, 1e-4);
  EXPECT_NEAR(identity.greatest, 0.7f, 1e-4);
  EXPECT_EQ(spoutThrows(12).greatest, 0.0f);
}

TEST(SpoutAim, WhichNozzlesFire) {
  SpoutState state;
  SpoutAimInput none;
  none.shot = std::uint32_t(SpoutShot::daisy);
  state.nozzleCount = 5;
  state.nozzles[0].speed = 7;
  EXPECT_EQ(aimSpoutNozzles(none, state).count, 0u);
  EXPECT_EQ(state.nozzleCount, 0u);
  EXPECT_EQ(state.nozzles[0].speed, 7) << "the records keep their last contents";

  // The cascade fires one nozzle a note, nozzle 0 first.
  SpoutAimInput cascade{0, 0.05, 0.4, std::uint32_t(SpoutShot::cascade), 3, 0, 1, 0};
  for (std::uint32_t k = 0; k < 8; ++k) {
    cascade.burstRemaining = 0.4 - (k + 0.5) * 0.05;
    const SpoutActive active = aimSpoutNozzles(cascade, state);
    ASSERT_EQ(active.count, 1u);
    EXPECT_EQ(active.nozzles[0], k);
    EXPECT_EQ(state.nozzleCount, 1u);
  }
  // The whisper moves to the next nozzle every eight bursts.
  SpoutAimInput whisper{0.01, 0.01, 0.01, std::uint32_t(SpoutShot::whisper), 0, 6, 1, 0};
  EXPECT_EQ(activeSpoutNozzles(whisper).nozzles[0], 3u);
  whisper.bursts = 8;
  EXPECT_EQ(activeSpoutNozzles(whisper).nozzles[0], 4u);
  SpoutAimInput all{0.01, 0.01, 0.01, std::uint32_t(SpoutShot::fan), 0, 6, 1, 0};
  EXPECT_EQ(aimSpoutNozzles(all, state).count, 8u);
  EXPECT_EQ(state.nozzleCount, 8u);
}

TEST(SpoutShots, PickingTakesAnotherShotFromTheListThatSuitsTheEnergy) {
  EXPECT_STREQ(spoutShotList(0.11f).name, "loud");
  EXPECT_STREQ(spoutShotList(0.1099f).name, "groove");
  EXPECT_STREQ(spoutShotList(0.065f).name, "groove");
  EXPECT_STREQ(spoutShotList(0.0649f).name, "quiet");
  const SpoutShotList quiet = spoutShotList(0);
  std::set<std::uint32_t> seen;
  for (std::uint64_t bursts = 0; bursts < 200; ++bursts) {
    const std::uint32_t picked = pickSpoutShot(quiet, std::uint32_t(SpoutShot::whisper), bursts, 77);
    EXPECT_NE(picked, std::uint32_t(SpoutShot::whisper));
    seen.insert(picked);
  }
  EXPECT_EQ(seen, (std::set<std::uint32_t>{std::uint32_t(SpoutShot::identity), std::uint32_t(SpoutShot::daisy)}));
  // A list of the current shot alone leaves it.
  constexpr std::array<SpoutShot, 1> only = {SpoutShot::fan};
  EXPECT_EQ(pickSpoutShot({"one", only}, std::uint32_t(SpoutShot::fan), 5, 1), std::uint32_t(SpoutShot::fan));
}

TEST(SpoutShow, BeforeTheFirstBeatNothingIsLaunchedAndTheCameraCirclesAtFullSpeed) {
  SpoutShow show(1);
  for (int i = 0; i < 120; ++i) show.step(frame(), 0);
  EXPECT_STREQ(show.mode(), "waiting for a beat");
  EXPECT_EQ(show.launched(), 0u);
  EXPECT_NEAR(show.orbit(), 2.0, 1e-9);
  const SpoutCamera& camera = show.camera();
  const double a = 2.0 * 0.0021 * 2 * std::numbers::pi;
  EXPECT_NEAR(camera.eye[0], 12 * std::cos(a), 1e-4);
  EXPECT_NEAR(camera.eye[2], 12 * std::sin(a), 1e-4);
  // The camera looks at the pond's middle, 1.1 up; its axes are unit and square to each other.
  const auto dot = [](const std::array<float, 3>& p, const std::array<float, 3>& q) {
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  };
  EXPECT_NEAR(dot(camera.forward, camera.forward), 1, 1e-5);
  EXPECT_NEAR(dot(camera.forward, camera.right), 0, 1e-5);
  EXPECT_NEAR(dot(camera.up, camera.up), 1, 1e-5);
  EXPECT_GT(camera.up[1], 0.9f);
  EXPECT_NEAR(camera.forward[1] * 12.0f / std::hypot(camera.forward[0], camera.forward[2]),
              1.1f - camera.eye[1], 1e-3);
}

TEST(SpoutShow, ABeatStartsABurstThatLaunchesItsShareOfDroplets) {
  SpoutShow show(1);
  show.step(frame(true), 0);
  // A sixteenth of a beat at two beats a second: 31.25 ms, eight nozzles at 12,000 a second each.
  EXPECT_NEAR(show.burstLength(), 0.03125, 1e-12);
  EXPECT_NEAR(show.launchCount(), 1600, 1);
  show.step(frame(), 0);
  EXPECT_NEAR(show.launchCount(), 1400, 1) << "the rest of the burst";
  EXPECT_EQ(show.burstRemaining(), 0);
  show.step(frame(), 0);
  EXPECT_EQ(show.launchCount(), 0u);
  EXPECT_NEAR(show.launched(), 3000, 1);
  EXPECT_STREQ(show.mode(), "spouting to the beat");
  // A decided rate replaces the default.
  SpoutShow slower(1);
  slower.step(frame(true), 5000);
  EXPECT_EQ(slower.launchCount(), 666u);
}

TEST(SpoutShow, TheNoteShortensOverBrightMusicAndTheBurstIsHeldWithinItsLimits) {
  struct Case {
    float high;
    double rate, tempo;
    double note, burst;
  };
  const Case cases[] = {
      {0.0125f, 2, 0, 0.0625, 0.03125},  // a sixteenth of a beat
      {0.0126f, 2, 0, 0.03125, 0.02},    // a thirty-second, held at 20 ms
      {0, 0, 30, 0.0625, 0.125},         // the tempo when there is no rate
      {0, 0, 0, 0.0625, 0.03125},        // two beats a second when neither is known
      {0, 0.01, 0, 0.0625, 1.2},         // held at 1.2 s
  };
  for (const Case& c : cases) {
    SpoutShow show(1);
    SpoutHeard heard = frame(true);
    heard.high = c.high;
    heard.rate = c.rate;
    heard.tempo = c.tempo;
    show.step(heard, 0);
    EXPECT_EQ(show.noteBeats(), c.note) << c.high;
    EXPECT_NEAR(show.burstLength(), c.burst, 1e-12) << c.high << " " << c.rate << " " << c.tempo;
  }
}

TEST(SpoutShow, PausedFramesStandStill) {
  SpoutShow show(1);
  show.step(frame(true), 0);
  SpoutHeard paused = frame(true);
  paused.paused = true;
  const double time = show.time();
  const std::uint64_t launched = show.launched();
  const double orbit = show.orbit();
  for (int i = 0; i < 10; ++i) show.step(paused, 0);
  EXPECT_EQ(show.time(), time);
  EXPECT_EQ(show.launched(), launched);
  EXPECT_EQ(show.orbit(), orbit);
}

TEST(SpoutShow, QuietFiveSecondsAfterTheLastBeatAndSpoutingAgainOnTheNext) {
  SpoutShow show(1);
  show.step(frame(true), 0);
  for (int i = 0; i < 299; ++i) show.step(frame(), 0);
  EXPECT_STREQ(show.mode(), "spouting to the beat");
  show.step(frame(), 0);
  show.step(frame(), 0);
  EXPECT_STREQ(show.mode(), "quiet: the pond alone");
  const double orbit = show.orbit();
  show.step(frame(), 0);
  EXPECT_NEAR(show.orbit() - orbit, kFrame / 2, 1e-12) << "half speed while quiet";
  show.step(frame(true), 0);
  EXPECT_STREQ(show.mode(), "spouting to the beat");
  EXPECT_GT(show.launchCount(), 0u) << "the next beat starts a burst at once";
}

TEST(SpoutShow, AShotStaysEightBeatsAndChangesByTheTwentyFourth) {
  // Without surges it changes on the 24th beat.
  SpoutShow steady(1);
  int changedAt = 0;
  for (int beat = 1; beat <= 30 && changedAt == 0; ++beat) {
    steady.step(frame(true), 0);
    if (steady.shotChange().changed) changedAt = beat;
    for (int i = 0; i < 29; ++i) steady.step(frame(), 0);
  }
  EXPECT_EQ(changedAt, 24);
  EXPECT_EQ(steady.beatsSinceChange(), 0u);

  // A surge early on lets it change on the eighth beat, not before.
  SpoutShow surging(1);
  SpoutHeard loud = frame(true, 0.3f);
  loud.onset = true;
  surging.step(loud, 0);
  EXPECT_TRUE(surging.surge());
  changedAt = 0;
  for (int beat = 2; beat <= 12 && changedAt == 0; ++beat) {
    for (int i = 0; i < 29; ++i) surging.step(frame(), 0);
    surging.step(frame(true), 0);
    if (surging.shotChange().changed) changedAt = beat;
  }
  EXPECT_EQ(changedAt, 8);
  EXPECT_TRUE(surging.shotChange().onSurge);
  EXPECT_NE(surging.shot(), std::uint32_t(SpoutShot::daisy));
}

TEST(SpoutShow, TheCascadeBurstsForEightNotesOneNozzleAtATime) {
  SpoutShow show(1);
  // Energy that picks the groove list, on beats, until the shot is the cascade.
  for (int beat = 0; beat < 2000 && show.shot() != std::uint32_t(SpoutShot::cascade); ++beat) {
    show.step(frame(true, 0.08f), 0);
    for (int i = 0; i < 29; ++i) show.step(frame(false, 0.08f), 0);
  }
  ASSERT_EQ(show.shot(), std::uint32_t(SpoutShot::cascade));
  SpoutHeard slow = frame(true, 0.08f);
  slow.rate = 0.5;  // notes of 125 ms, several frames each
  show.step(slow, 0);
  EXPECT_NEAR(show.burstRemaining(), 8 * 0.125 - kFrame, 1e-9);
  std::vector<std::uint32_t> fired;
  for (int i = 0; i < 70; ++i) {
    if (show.active().count > 0 && (fired.empty() || fired.back() != show.active().nozzles[0])) {
      fired.push_back(show.active().nozzles[0]);
    }
    EXPECT_LE(show.active().count, 1u);
    show.step(frame(false, 0.08f), 0);
  }
  EXPECT_EQ(fired, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(SpoutShow, ALaunchNeverExceedsThePoolAndTheCursorWraps) {
  SpoutShow show(1);
  SpoutHeard slowBeat = frame(true);
  slowBeat.rate = 0.01;  // bursts of 1.2 s
  slowBeat.dt = 1.0;     // a long frame: 8 x 12,000 droplets wanted
  show.step(slowBeat, 0);
  EXPECT_EQ(show.launchCount(), kSpoutDroplets);
  EXPECT_EQ(show.cursor(), 0u);
  // The droplets the pool had no room for are not carried into the next frames.
  show.step(frame(), 0);
  EXPECT_NEAR(show.launchCount(), 1600, 1);
  beatFor(show, 3.0);
  std::uint64_t launched = show.launched();
  EXPECT_EQ(show.cursor(), launched % kSpoutDroplets);
  SpoutState state;
  show.fillState(state);
  EXPECT_LT(state.launchFirst, kSpoutDroplets);
  EXPECT_EQ((state.launchFirst + state.launchCount) % kSpoutDroplets, show.cursor());
}

TEST(SpoutShow, TheStateBlockCarriesTheFramesValues) {
  SpoutShow show(0x1234);
  beatFor(show, 1.0);
  SpoutState state;
  show.fillState(state);
  EXPECT_FLOAT_EQ(state.time, float(show.time()));
  EXPECT_FLOAT_EQ(state.focal, 1.55f);
  EXPECT_FLOAT_EQ(state.gridHalf, 26.0f);
  EXPECT_EQ(state.gridCells, 48u);
  EXPECT_EQ(state.frameSeed, (std::uint32_t(std::llround(show.time() * 1000)) + 0x1234u) * 0x9E3779B1u + 1u);
  EXPECT_NEAR(std::remainder(state.gridOrigin[0], kSpoutCell), 0, 1e-4);
  EXPECT_LE(std::fabs(state.gridOrigin[0] - state.eye[0]), kSpoutCell / 2 + 1e-4);
  EXPECT_LE(std::fabs(state.gridOrigin[1] - state.eye[2]), kSpoutCell / 2 + 1e-4);
}

TEST(SpoutRipples, OnlySplashesYoungerThanThreeSecondsCutThePatchesFiner) {
  const SpoutView view{{12, 2, 0}, kSpoutFocal, spoutGridOrigin(12, 0), 360};
  std::vector<SpoutPatchFactors> factors(kSpoutPatches);
  const auto finest = [&] {
    float most = 0;
    for (const SpoutPatchFactors& f : factors) {
      for (std::uint16_t h : f) most = std::max(most, fromHalf(h));
    }
    return most;
  };
  std::vector<SpoutSplash> splashes(kSpoutSplashes);
  fillSpoutPatchFactors(splashes, 10, view, factors);
  EXPECT_EQ(finest(), 1.0f) << "no splash at all";
  splashes[0] = {8, 0, 6.9f, 1};  // 3.1 s old
  splashes[1] = {8, 0, 0, 1};     // an empty entry at time 0
  splashes[2] = {8, 0, -1, 1};
  fillSpoutPatchFactors(splashes, 10, view, factors);
  EXPECT_EQ(finest(), 1.0f);
  splashes[3] = {8, 0, 9.5f, 1};  // half a second old, 4 from the eye
  fillSpoutPatchFactors(splashes, 10, view, factors);
  EXPECT_GT(finest(), 4.0f);
  EXPECT_LE(finest(), 28.0f);
  // The ring runs 0.85 a second: at half a second the finest patch stands about 0.43 from the splash.
  std::size_t finestPatch = 0;
  for (std::size_t p = 0; p < factors.size(); ++p) {
    if (fromHalf(factors[p][4]) > fromHalf(factors[finestPatch][4])) finestPatch = p;
  }
  const float x = view.gridOrigin[0] - kSpoutGridHalf + (float(finestPatch % kSpoutGridCells) + 0.5f) * kSpoutCell;
  const float z = view.gridOrigin[1] - kSpoutGridHalf + (float(finestPatch / kSpoutGridCells) + 0.5f) * kSpoutCell;
  EXPECT_LT(std::hypot(x - 8, z), 1.2f);
}

TEST(SpoutRipples, TheFactorFollowsTheDistanceAndIsHeldWithinOneAndTwentyEight) {
  const SpoutView view{{0, 2, 0}, kSpoutFocal, {0, 0}, 360};
  EXPECT_EQ(spoutSampleFactor(0, view, 1, 1), 1.0f);
  EXPECT_EQ(spoutSampleFactor(-1, view, 1, 1), 1.0f);
  EXPECT_EQ(spoutSampleFactor(1e6f, view, 1, 1), 28.0f);
  const float near = spoutSampleFactor(2, view, 0, 2), far = spoutSampleFactor(2, view, 0, 20);
  EXPECT_GT(near, far);
  // Pixels a unit at distance d: height / (2 d tan(atan(1 / focal))) = height x focal / (2 d).
  const float d = std::sqrt(4.0f + 400.0f);
  EXPECT_NEAR(far, std::clamp(kSpoutCell * std::sqrt(0.25f * 2 * 360 * kSpoutFocal / (2 * d)), 1.0f, 28.0f), 1e-3);
  // A ring at its crest weighs k^2 x 0.018 x strength / sqrt(r) at age 0.
  const SpoutSplash splash{0, 0, 1, 2};
  const float q = 0.25f / 0.085f;
  EXPECT_NEAR(spoutRippleStrength({&splash, 1}, 1, 0.2f, 0),
              19.634954f * 19.634954f * 0.018f * 2 * std::exp(-q * q) / std::sqrt(0.25f), 1e-4);
  EXPECT_EQ(spoutRippleStrength({&splash, 1}, 1, 1.0f, 0), 0.0f) << "beyond three ring widths";
}

}  // namespace
}  // namespace lum
