// Derizid Evi's scene without a device: frames it must ignore, what silence settles to, how kicks and strong
// onsets become flares and arches with their spacing and slots, the feature block's layout, the visitor's
// flight and mesh, and the place's small readers of its environment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "places/common/TeapotMesh.h"
#include "places/vol1/SunEffect.h"
#include "places/vol1/SunScene.h"

namespace lum {
namespace {

using Block = std::array<std::uint8_t, SunScene::kFeatureBytes>;

// Thirty frames a second. run() uses it as the default step, so 90 frames are three seconds and 30
// × 120 frames are two minutes.
constexpr double kFrame = 1.0 / 30;

// The default seed 7 is the one the tests below share. Two scenes started with the same seed must
// pack identical features, as the seed test checks.
SunScene started(std::uint32_t seed = 7) {
  SunScene scene;
  scene.start(seed);
  return scene;
}

// Reads the word-th four-byte float of a feature block, so word 16 begins at byte 64. memcpy
// copies the bytes instead of reading a float through a cast pointer.
float wordAt(const Block& block, std::size_t word) {
  float value = 0;
  std::memcpy(&value, block.data() + 4 * word, sizeof value);
  return value;
}

// Works like wordAt but takes a byte offset, because the uniform checks below name fixed offsets
// such as 2136.
float uniformAt(const FrameUniforms& block, std::size_t offset) {
  float value = 0;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&block) + offset, sizeof value);
  return value;
}

// Steps the scene `frames` times with the same music.
void run(SunScene& scene, const SunHeard& heard, int frames, double dt = kFrame) {
  // Every step gets the same heard values and the same dt.
  for (int i = 0; i < frames; ++i) scene.step(heard, dt);
}

// Sets the three band floats with no kick and no onset, so only loudness and activity move.
SunHeard loud() { return SunHeard{0.3f, 0.1f, 0.02f, false, 0, false, 0}; }

TEST(SunScene, AFrameOutsideTheOpenSecondChangesNothing) {
  // Zero, negative, and one second or more all fall outside the open second. Even a kick and an
  // onset of strength 3 must then leave time, random state, the strong-onset count, the uniforms
  // and the features bit for bit as they were.
  for (const double dt : {0.0, -0.2, 1.0, 1.5}) {
    SunScene scene = started();
    run(scene, loud(), 20);
    FrameUniforms before{}, after{};
    scene.writeUniforms(before);
    Block packedBefore{}, packedAfter{};
    scene.packFeatures(packedBefore);
    // Captured after 20 loud frames, so the state being compared is not the fresh start.
    const std::uint32_t random = scene.randomState();
    const double time = scene.time();
    SunHeard event = loud();
    event.kick = event.onset = true;
    event.kickStrength = event.onsetStrength = 3;
    scene.step(event, dt);
    scene.writeUniforms(after);
    scene.packFeatures(packedAfter);
    EXPECT_EQ(scene.time(), time) << dt;
    EXPECT_EQ(scene.randomState(), random) << dt;
    EXPECT_EQ(scene.strongOnsets(), 0u) << dt;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << dt;
    EXPECT_EQ(packedBefore, packedAfter) << dt;
  }
}

TEST(SunScene, OneSeedGivesOneSceneAndTheStarOpensWithTwoLitSpots) {
  // a and b share seed 7 and must stay identical through 90 kicking frames. c differs only in its
  // seed, so its features must differ.
  SunScene a = started(7), b = started(7), c = started(8);
  EXPECT_EQ(a.spotsAlive(), 2);
  for (std::size_t i = 0; i < 2; ++i) {
    const SunSpot& spot = a.spot(i);
    // Each starting spot is already past its rise and not yet past its hold, so its brightness
    // sits near 1.
    EXPECT_GE(spot.age, spot.rise);
    EXPECT_LE(spot.age, spot.rise + spot.hold);
    EXPECT_GT(a.spotBrightness(spot), 0.99) << "past its rise, not yet decaying";
  }
  // The first flight is scheduled somewhere in [150, 330) seconds.
  EXPECT_GE(a.visitor().countdown, 150.0);
  EXPECT_LT(a.visitor().countdown, 330.0);
  SunHeard kicking = loud();
  kicking.kick = true;
  kicking.kickStrength = 1;
  run(a, kicking, 90);
  run(b, kicking, 90);
  run(c, kicking, 90);
  Block packedA{}, packedB{}, packedC{};
  a.packFeatures(packedA);
  b.packFeatures(packedB);
  c.packFeatures(packedC);
  EXPECT_EQ(packedA, packedB);
  EXPECT_NE(packedA, packedC);
}

TEST(SunScene, SilenceSettlesToTheRestingActivityAndThreeSpots) {
  SunScene scene = started();
  int most = 0;
  // Two minutes of silence. The spot count's peak is kept over every frame, not only the last.
  for (int i = 0; i < 30 * 120; ++i) {
    scene.step(SunHeard{}, kFrame);
    most = std::max(most, scene.spotsAlive());
  }
  // Silence brings activity to its resting floor of 0.15. Both loudness followers fall below
  // 0.004.
  EXPECT_NEAR(scene.activity(), 0.15, 1e-6);
  EXPECT_LT(scene.shortLoudness(), 0.004);
  EXPECT_LT(scene.longLoudness(), 0.004);
  EXPECT_EQ(most, 3) << "nearest(6 × 0.15) + 2 spots are wanted at rest";
  EXPECT_EQ(scene.flaresAlive(), 0);
  EXPECT_EQ(scene.archesAlive(), 0);
}

TEST(SunScene, TheFirstSoundAfterSilenceStartsBothLoudnessFollowersAtIt) {
  SunScene scene = started();
  run(scene, SunHeard{}, 30);
  // After a second of silence, both followers jump straight to the new 0.03 instead of easing up
  // from near zero. Activity stays at 0.15 because the jump counts as no change.
  scene.step(SunHeard{0.06f, 0.03f, 0.0f, false, 0, false, 0}, kFrame);
  EXPECT_NEAR(scene.shortLoudness(), 0.03, 1e-6);
  EXPECT_NEAR(scene.longLoudness(), 0.03, 1e-6);
  EXPECT_NEAR(scene.activity(), 0.15, 1e-3) << "no excitement from the jump itself";
}

TEST(SunScene, KicksLaunchFlaresNoCloserThanAFifthOfASecond) {
  struct Case {
    double spacing;
    int kicks;
    int flares;
  };
  // At 0.1 s apart the second kick falls inside the fifth of a second, so 2 kicks give 1 flare. At
  // 0.25 s apart every kick launches, but 6 kicks leave only 4 alive, the number of flare slots.
  for (const Case& c : {Case{0.1, 2, 1}, Case{0.25, 3, 3}, Case{0.25, 6, 4}}) {
    SunScene scene = started();
    SunHeard kick;
    kick.kick = true;
    kick.kickStrength = 1.2f;
    for (int i = 0; i < c.kicks; ++i) {
      // Each period is a 0.01 s kick frame and then a silent frame for the rest, so kicks start
      // exactly `spacing` apart.
      scene.step(kick, 0.01);
      scene.step(SunHeard{}, c.spacing - 0.01);
    }
    EXPECT_EQ(scene.flaresAlive(), c.flares) << c.spacing << " s apart, " << c.kicks << " kicks";
  }
}

TEST(SunScene, WithEveryFlareSlotBusyTheOldestIsReplaced) {
  SunScene scene = started();
  // Five launches 0.1 s apart go into four slots. After the last step the fifth flare is 0.1 s old
  // in slot 0, and the second is 0.4 s old in slot 1.
  for (int i = 0; i < 5; ++i) {
    scene.launchFlare(0.5f);
    scene.step(SunHeard{}, 0.1);
  }
  EXPECT_EQ(scene.flaresAlive(), 4);
  EXPECT_NEAR(scene.flare(0).age, 0.1, 1e-9) << "the fifth flare took the first, oldest slot";
  EXPECT_NEAR(scene.flare(1).age, 0.4, 1e-9);
  // A launch of strength 0.5 gives size 0.075 and decay 0.22 s.
  EXPECT_FLOAT_EQ(scene.flare(0).size, 0.075f);
  EXPECT_NEAR(scene.flare(0).decay, 0.22, 1e-6);
}

TEST(SunScene, StrongOnsetsAreAllCountedButLaunchArchesASecondApart) {
  struct Case {
    float strength;
    std::uint32_t strong;
    std::uint32_t launched;
  };
  // 0.7 stays under the strong threshold. At 0.8 and 1.5 all four onsets, 0.5 s apart, are
  // counted, but only those at 0.5 s and 1.5 s launch arches.
  for (const Case& c : {Case{0.7f, 0, 0}, Case{0.8f, 4, 2}, Case{1.5f, 4, 2}}) {
    SunScene scene = started();
    SunHeard onset;
    onset.onset = true;
    onset.onsetStrength = c.strength;
    for (int i = 0; i < 4; ++i) scene.step(onset, 0.5);
    EXPECT_EQ(scene.strongOnsets(), c.strong) << c.strength;
    EXPECT_EQ(scene.archesLaunched(), c.launched) << c.strength;
  }
}

TEST(SunScene, AtRestANewArchFirstDismissesTheOneInViewWhichFadesOut) {
  SunScene scene = started();
  SunHeard onset;
  onset.onset = true;
  onset.onsetStrength = 1;
  // At time 0.5 the first onset puts one arch in view.
  scene.step(onset, 0.5);
  EXPECT_EQ(scene.archesInView(), 1);
  // The second onset at time 1.0 is a second after the first, so it may launch.
  scene.step(SunHeard{}, 0.5);
  scene.step(onset, 0.5);
  EXPECT_EQ(scene.archesDismissed(), 1u) << "nearest(3 × 0.15) = 0 arches may stand in view";
  EXPECT_EQ(scene.archesAlive(), 2);
  EXPECT_EQ(scene.archesInView(), 1);
  EXPECT_NEAR(scene.arch(0).dismissedAt, 1.0, 1e-9);
  // 0.3 s after its dismissal the arch is still active but dimmer than 0.2. The next 0.15 s passes
  // the 0.4 s fade.
  scene.step(SunHeard{}, 0.3);
  EXPECT_TRUE(scene.arch(0).active) << "still fading";
  EXPECT_LT(SunScene::spikeBrightness(scene.arch(0)), 0.2);
  scene.step(SunHeard{}, 0.15);
  EXPECT_FALSE(scene.arch(0).active) << "gone 0.4 s after its dismissal";
  EXPECT_TRUE(scene.arch(1).active);
}

TEST(SunScene, WithEveryArchSlotBusyTheFaintestIsReplaced) {
  SunScene scene = started();
  // Six arches launched 0.05 s apart fill every slot.
  for (int i = 0; i < 6; ++i) {
    scene.launchArch(0.5f, false);
    scene.step(SunHeard{}, 0.05);
  }
  // The newest, still rising, is the faintest.
  scene.launchArch(1.0f, true);
  EXPECT_EQ(scene.archesAlive(), 6);
  EXPECT_TRUE(scene.arch(5).tall);
  EXPECT_EQ(scene.arch(5).age, 0.0);
  EXPECT_FALSE(scene.arch(0).tall);
}

TEST(SunScene, ASpikePeaksAtExactlyOneAndStartsAtZero) {
  // With p = 1/rise and q = 1/decay the peak age is ln((3p + q)/q)/p. For rise 0.25 and decay 1.4,
  // p = 4 and q ≈ 0.714, so ln(17.8)/4 ≈ 0.72 s. Brightness there must be 1 to 1e-12, and 20%
  // later it must be less.
  for (const auto& [rise, decay] : {std::pair{0.02, 0.22}, std::pair{0.25, 1.4}, std::pair{0.25, 2.8}}) {
    const double p = 1 / rise, q = 1 / decay;
    SunBurst burst;
    burst.rise = rise;
    burst.decay = decay;
    EXPECT_EQ(SunScene::spikeBrightness(burst), 0.0);
    burst.age = std::log((3 * p + q) / q) / p;
    EXPECT_NEAR(SunScene::spikeBrightness(burst), 1.0, 1e-12) << rise << " " << decay;
    burst.age *= 1.2;
    EXPECT_LT(SunScene::spikeBrightness(burst), 1.0);
  }
}

TEST(SunScene, WritesItsValuesAtTheBlocksOffsets) {
  SunScene scene = started();
  // 45 frames are 1.5 s, so rotation is 1.5 × 0.0314159… ≈ 0.0471.
  run(scene, loud(), 45);
  FrameUniforms block{};
  scene.writeUniforms(block);
  EXPECT_FLOAT_EQ(uniformAt(block, 2136), static_cast<float>(scene.rotation()));
  EXPECT_NEAR(uniformAt(block, 2136), 1.5 * 0.03141592653589793, 1e-6);
  EXPECT_FLOAT_EQ(uniformAt(block, 2152), static_cast<float>(scene.activity()));
  EXPECT_FLOAT_EQ(uniformAt(block, 2168), static_cast<float>(scene.orbit()));
  // 2168 holds orbit and 2172 a constant 0.18. 2144 holds a fraction in [0, 1), and the three
  // angles from 2176 lie in [0, 2π).
  EXPECT_FLOAT_EQ(uniformAt(block, 2172), 0.18f);
  const float fraction = uniformAt(block, 2144);
  EXPECT_GE(fraction, 0.0f);
  EXPECT_LT(fraction, 1.0f);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_GE(uniformAt(block, 2176 + 4 * k), 0.0f);
    EXPECT_LT(uniformAt(block, 2176 + 4 * k), 6.2832f);
  }
}

TEST(SunFeatures, UnlitSpotsAreLeftOutAndTheRingHistoryComesNewestFirst) {
  SunScene scene;  // constructed, not started: no spot lit
  // One step of 0.1 s with sound, and no start.
  scene.step(SunHeard{0.5f, 0, 0, false, 0, false, 0}, 0.1);
  Block block{};
  // With no record packed, the record area up to byte 3008 stays zero. The ring history begins at
  // word 752 (byte 3008), newest first, 128 words long.
  EXPECT_EQ(scene.packFeatures(block), 0u);
  EXPECT_EQ(scene.spotsAlive(), 1) << "a spot is born at once but has no brightness yet";
  for (std::size_t i = 0; i < 3008; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
  EXPECT_GT(wordAt(block, 752), 0.0f) << "the newest ring value";
  EXPECT_EQ(wordAt(block, 752 + 127), 0.0f) << "the oldest is still the empty start";
  EXPECT_GE(wordAt(block, 752), wordAt(block, 753)) << "the ring rises, so the newest is the largest";
}

TEST(SunFeatures, RecordsComeSpotsFlaresArchesWithTheirTubes) {
  SunScene scene = started();
  scene.launchFlare(0.5f);
  scene.launchArch(0.5f, false);
  Block block{};
  // Two starting spots, one flare and one arch give four 16-word records. The first word of each
  // record is its kind: 0 for a spot, 1 for a flare, 2 for an arch.
  ASSERT_EQ(scene.packFeatures(block), 4u);
  EXPECT_EQ(wordAt(block, 0), 0.0f);
  EXPECT_EQ(wordAt(block, 16), 0.0f);
  EXPECT_EQ(wordAt(block, 32), 1.0f);
  EXPECT_EQ(wordAt(block, 32 + 2), 0.0f) << "a flare in its first frame has no brightness";
  EXPECT_EQ(wordAt(block, 32 + 3), 0.0f);
  EXPECT_EQ(wordAt(block, 48), 2.0f);
  EXPECT_EQ(wordAt(block, 48 + 13), 0.0f) << "the first arch's tube";
  const float brightness = wordAt(block, 1);
  EXPECT_EQ(wordAt(block, 2), brightness);
  // A spot's word 7 is its size scaled from 40% when dark to 100% at full brightness.
  EXPECT_FLOAT_EQ(wordAt(block, 7), scene.spot(0).size * (0.4f + 0.6f * brightness));
  // The tube runs from one foot on the surface, over its top, to the other.
  const std::size_t tube = 320;
  const auto radiusOf = [&](std::size_t point) {
    const std::size_t at = tube + 4 * point;
    return std::hypot(wordAt(block, at), wordAt(block, at + 1), wordAt(block, at + 2));
  };
  // Points 0 and 16 are the feet on the unit surface, and point 8 is the top.
  EXPECT_NEAR(radiusOf(0), 1.0, 1e-5);
  EXPECT_NEAR(radiusOf(16), 1.0, 1e-5);
  EXPECT_GT(radiusOf(8), 1.02);
  EXPECT_GT(wordAt(block, tube + 71), 0.0f) << "a bounding sphere";
  EXPECT_EQ(wordAt(block, tube + 72), 0.0f) << "no second tube";
}

TEST(SunFeatures, ATallArchClimbsAwayAndAPlainOneStays) {
  for (const bool tall : {false, true}) {
    SunScene scene = started();
    scene.launchArch(1.0f, tall);
    SunArchPath young, old;
    // The path is taken at lift 0, before any step.
    scene.archPath(scene.arch(0), 0, young);
    run(scene, SunHeard{}, 2, 0.75);
    Block block{};
    // The arch is packed last, so its record is the final one.
    const std::size_t record = 16 * (scene.packFeatures(block) - 1);
    // Two steps of 0.75 s make the arch 1.5 s old. A tall arch then lifts 0.05 × 1.5 × 2.5 =
    // 0.1875, and a plain one lifts 0.
    const double age = 1.5;
    EXPECT_FLOAT_EQ(wordAt(block, record + 11), tall ? static_cast<float>(0.05 * age * (1 + age)) : 0.0f);
    scene.archPath(scene.arch(0), wordAt(block, record + 11), old);
    const auto top = [](const SunArchPath& path) {
      return std::hypot(path.points[8][0], path.points[8][1], path.points[8][2]);
    };
    if (tall) {
      EXPECT_GT(top(old) - top(young), 0.15) << "risen away from the star";
    } else {
      EXPECT_NEAR(top(old), top(young), 0.15) << "only its noise moves";
    }
  }
}

TEST(SunVisitor, FliesPastTheStarAndReturnsMinutesLater) {
  SunScene scene = started();
  // A countdown of zero makes the next step begin a flight.
  scene.setVisitorCountdown(0);
  scene.step(SunHeard{}, kFrame);
  ASSERT_TRUE(scene.visitor().inFlight);
  std::vector<SunVertex> vertices(SunScene::kVisitorVertices);
  ASSERT_EQ(scene.visitorMesh(vertices), SunScene::kVisitorVertices);
  // 100 vertices are fewer than kVisitorVertices, so nothing is written and 0 comes back.
  EXPECT_EQ(scene.visitorMesh(std::span(vertices).first(100)), 0u) << "too little room";
  double farthest = 0;
  for (const SunVertex& v : vertices) {
    const double dx = v.position[0] - scene.visitor().position[0];
    const double dy = v.position[1] - scene.visitor().position[1];
    const double dz = v.position[2] - scene.visitor().position[2];
    farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
    ASSERT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0, 1e-5);
    ASSERT_EQ(v.position[3], 1.0f);
  }
  // Every vertex must lie within 0.04 to 0.06 of the visitor's position, and every normal must
  // have unit length.
  EXPECT_GT(farthest, 0.04);
  EXPECT_LT(farthest, 0.06) << "0.09 long";

  double closest = 1e9;
  int frames = 0;
  // Capped at a minute of frames, so a flight that never ends fails instead of hanging.
  for (; scene.visitor().inFlight && frames < 30 * 60; ++frames) {
    scene.step(SunHeard{}, kFrame);
    const auto& p = scene.visitor().position;
    closest = std::min(closest, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
  }
  EXPECT_FALSE(scene.visitor().inFlight);
  EXPECT_GT(closest, 1.5) << "the search keeps it off the star";
  // After landing, a fresh countdown in [150, 330) s is drawn, and no mesh is produced.
  EXPECT_GE(scene.visitor().countdown, 150.0);
  EXPECT_LT(scene.visitor().countdown, 330.0);
  EXPECT_EQ(scene.visitorMesh(vertices), 0u);
}

TEST(SunSettings, TheFixedScaleMustLieBetweenItsFloorAndOne) {
  // Anything under 0.42, over 1, or not wholly a number gives 0. 0.4243 lies just above the floor
  // and is kept.
  const std::pair<const char*, double> cases[] = {{"0.4", 0},     {"0.5", 0.5}, {"1", 1},     {"0.4243", 0.4243},
                                                  {"1.01", 0},    {"half", 0},  {"0.5x", 0},  {"", 0}};
  for (const auto& [text, scale] : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_DOUBLE_EQ(sunFixedScale(text), scale) << text;
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Only rejected non-empty text writes a warning. Empty text and accepted values write nothing,
    // and null gives 0.
    if (scale == 0 && *text) {
      EXPECT_NE(said.find("SunEffect 1.0: LUM_SUN_SCALE=" + std::string(text) +
                          " is ignored; it must lie between 0.42 and 1."),
                std::string::npos)
          << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
  EXPECT_EQ(sunFixedScale(nullptr), 0.0);
}

TEST(SunSettings, TheSeedTextIsItsLeadingWholeNumber) {
  // Leading spaces and a sign are accepted and trailing text is ignored. Text with no number gives
  // 1, and every expected seed has its low bit set.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"7", 7u * 0x9E3779B1u | 1u}, {"  7 apples", 7u * 0x9E3779B1u | 1u}, {"-1", 0x61C8864Fu | 1u},
      {"none", 1u}, {"+2", 2u * 0x9E3779B1u | 1u}};
  for (const auto& [text, seed] : cases) EXPECT_EQ(sunSeedFromText(text), seed) << text;
}

TEST(SunSettings, TheDrawnCornerIsRoundedAndKeptInsideThePicture) {
  struct Case {
    double scale;
    std::uint32_t full;
    std::uint32_t side;
  };
  // Sides round to nearest: 0.5 × 5 = 2.5 gives 3, and 0.42 × 3 = 1.26 gives 1. Every case stays
  // at least 1, even from a full side of 0 or from 0.4243 × 1.
  for (const Case& c : {Case{0.5, 1280, 640}, Case{0.5, 1, 1}, Case{0.4243, 1, 1}, Case{1, 720, 720},
                        Case{0.42, 3, 1}, Case{0.5, 5, 3}, Case{1, 0, 1}}) {
    EXPECT_EQ(sunScaledSide(c.scale, c.full), c.side) << c.scale << " of " << c.full;
  }
}

}  // namespace
}  // namespace lum
