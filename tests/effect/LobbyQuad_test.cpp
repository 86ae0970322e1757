// Where the lobby's quads stand on pictures of several shapes, how its bar breathes with the loudness, and what
// a paused record leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "effect/LobbyEffect.h"
#include "effect/LobbyQuad.h"
#include "hearing/Hearing.h"

namespace lum {
namespace {

// Used both as the picture's width over height and as the film shape the code falls back to when a
// frame gives no display rectangle. Coordinates run from -aspect to aspect across and from -1 to 1
// upward.
constexpr float kWide = 16.0f / 9.0f;
// Positions come out of float arithmetic, so exact equality would fail on rounding.
constexpr float kNear = 1e-4f;

// Checks each coordinate separately, so a failure names the one that is off.
void expectPair(const std::array<float, 2>& got, float x, float y) {
  EXPECT_NEAR(got[0], x, kNear);
  EXPECT_NEAR(got[1], y, kNear);
}

TEST(LobbyQuad, TheFilmPanelSitsAtTheBottomRightWithRoomForItsShadow) {
  // Across these cases the expected half width is 0.27 times the film's aspect, held to at most
  // aspect - 0.14 and at least 0.05. For a 4:3 film that is 0.27 * 4/3 = 0.36, and on a 0.5
  // picture it is 0.5 - 0.14 = 0.36.
  struct Case {
    const char* name;
    float aspect;
    LobbyFilmFrame frame;
    float halfWidth, filmAspect;
    // Display rectangle as x, y, width and height, each divided by the frame's width or height;
    // 1080 padded rows of 1088 give a height of 1080/1088.
    std::array<float, 4> videoRect;
  };
  const Case cases[] = {
      {"16:9 film on a 16:9 picture", kWide, {1920, 1080, {}}, 0.48f, kWide, {0, 0, 1, 1}},
      {"display rectangle inside padded rows", kWide, {1920, 1088, {0, 4, 1920, 1080}}, 0.48f, kWide,
       {0, 4.0f / 1088, 1, 1080.0f / 1088}},
      {"4:3 film", kWide, {640, 480, {}}, 0.36f, 4.0f / 3.0f, {0, 0, 1, 1}},
      {"frame without rows counts as one row", kWide, {3, 0, {}}, std::min(kWide - 0.14f, 0.81f), 3.0f,
       {0, 0, 1, 1}},
      {"tall picture", 0.5f, {1920, 1080, {}}, 0.36f, kWide, {0, 0, 1, 1}},
      {"very narrow picture keeps the smallest panel", 0.1f, {1920, 1080, {}}, 0.05f, kWide, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Worked 16:9 case: half width 0.48, half height 0.48 / (16/9) = 0.27, right edge 16/9 - 0.14,
    // bottom -0.86.
    const LobbyQuad quad = lobbyVideoPanel(c.aspect, c.frame);
    const float halfHeight = c.halfWidth / c.filmAspect;
    EXPECT_NEAR(quad.videoAspect, c.filmAspect, kNear);
    // colour2 carries the film's own half extents in its last two slots, while halfSize is the
    // larger shadowed panel.
    EXPECT_NEAR(quad.colour2[2], c.halfWidth, kNear);
    EXPECT_NEAR(quad.colour2[3], halfHeight, kNear);
    // The film's right edge 0.14 from the right border and its bottom edge 0.14 above the bottom border.
    EXPECT_NEAR(quad.centre[0] + c.halfWidth, c.aspect - 0.14f, kNear);
    EXPECT_NEAR(quad.centre[1] - halfHeight, -0.86f, kNear);
    // The quad reaches 0.109 beyond the film on every side, which is the room the soft shadow
    // below needs.
    expectPair(quad.halfSize, c.halfWidth + 0.109f, halfHeight + 0.109f);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(quad.videoRect[i], c.videoRect[i], kNear) << i;
    EXPECT_FLOAT_EQ(quad.corner, 0.022f);
    EXPECT_EQ(quad.shadow, (std::array<float, 4>{0.022f, -0.034f, 0.075f, 0.62f}));
    EXPECT_FLOAT_EQ(quad.aspect, c.aspect);
  }
}

TEST(LobbyQuad, OnASixteenByNinePictureTheFilmSpansItsWorkedPlace) {
  // With aspect 1.778 the film spans x from 1.638 - 0.96 = 0.678 to 1.638, and y from -0.86 up to
  // -0.86 + 0.54 = -0.32.
  const LobbyQuad quad = lobbyVideoPanel(1.778f, {1920, 1080, {}});
  EXPECT_NEAR(quad.centre[0] - quad.colour2[2], 0.678f, 1e-3);
  EXPECT_NEAR(quad.centre[0] + quad.colour2[2], 1.638f, 1e-3);
  EXPECT_NEAR(quad.centre[1] - quad.colour2[3], -0.86f, 1e-3);
  EXPECT_NEAR(quad.centre[1] + quad.colour2[3], -0.32f, 1e-3);
}

TEST(LobbyQuad, FooterLinesShrinkBesideTheFilmAndVanishBelowHalfSize) {
  struct Case {
    const char* name;
    float aspect;
    float first, second;
    // Worked: at aspect 1.2 the room is 2.4 - 0.34 - 0.96 = 1.1 against 0.052 * 30 = 1.56, so the
    // scale is about 0.705. At aspect 1.0 it is 0.7 / 1.56, about 0.45, under one half, so nothing
    // is drawn. At 0.5 the room is below zero. Lines with no words need no room and keep scale 1.
    std::optional<float> scale;  // none: not drawn
  };
  // With a 16:9 film's place kept free, the room left of it is 2A - 0.34 - 2 min(A - 0.14, 0.48), over 0.052
  // times the wider line's aspect.
  const Case cases[] = {
      {"wide picture, full size", kWide, 30, 20, 1.0f},
      {"no words take no room", 1.0f, 0, 0, 1.0f},
      {"narrower picture shrinks them", 1.2f, 30, 20, (2.4f - 0.34f - 0.96f) / 1.56f},
      {"shrinks by the wider line", 1.2f, 10, 30, (2.4f - 0.34f - 0.96f) / 1.56f},
      {"below half size they vanish", 1.0f, 30, 20, std::nullopt},
      {"tall picture has no room", 0.5f, 30, 20, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<LobbyFooters> footers = lobbyFooters(c.aspect, c.first, c.second, nullptr);
    ASSERT_EQ(footers.has_value(), c.scale.has_value());
    if (!footers) continue;
    // 0.026 is a line's half height at full size, and each line's half width is its text aspect
    // times that.
    const float h = 0.026f * *c.scale;
    const float left = 0.14f - c.aspect;
    expectPair(footers->first.halfSize, c.first * h, h);
    expectPair(footers->second.halfSize, c.second * h, h);
    // Both start 0.14 from the left border; the second sits on the line 0.14 above the bottom.
    EXPECT_NEAR(footers->first.centre[0] - footers->first.halfSize[0], left, kNear);
    EXPECT_NEAR(footers->second.centre[0] - footers->second.halfSize[0], left, kNear);
    EXPECT_NEAR(footers->second.centre[1] - h, -0.86f, kNear);
    // The gap between the two lines shrinks with the same scale as the lines themselves.
    EXPECT_NEAR((footers->first.centre[1] - h) - (footers->second.centre[1] + h), 0.014f * *c.scale, kNear);
  }
}

TEST(LobbyQuad, AFilmOfAnotherShapeLeavesTheFootersOtherRoom) {
  const LobbyFilmFrame square{500, 500, {0, 0, 500, 500}};
  // A square film's panel is 0.27 wide each side of its centre, so the footers keep their full size.
  const std::optional<LobbyFooters> footers = lobbyFooters(1.3f, 30, 20, &square);
  ASSERT_TRUE(footers);
  EXPECT_NEAR(footers->first.halfSize[1], 0.026f, kNear);
  // Without a display size the footers reckon with a 16:9 film, as without a film.
  const LobbyFilmFrame bare{500, 500, {}};
  EXPECT_NEAR(lobbyFooters(1.2f, 30, 20, &bare)->first.halfSize[1],
              lobbyFooters(1.2f, 30, 20, nullptr)->first.halfSize[1], kNear);
}

TEST(LobbyQuad, TitleNeedsAndBarKeepClearOfTheSideBorders) {
  struct Case {
    const char* name;
    float aspect, titleAspect;
    bool hasNeeds;
    float titleY, titleHalf;
  };
  // The title's half height of 0.13 is lowered until its width fits 0.1 inside each side border.
  // At aspect 0.5625 that gives (0.5625 - 0.1) / 4.
  const Case cases[] = {
      {"wide picture, full height", kWide, 4, true, 0.66f, 0.13f},
      {"without the needs line the title moves down", kWide, 4, false, 0.58f, 0.13f},
      {"tall picture narrows it to 0.1 from the borders", 0.5625f, 4, true, 0.66f, 0.4625f / 4},
      {"words of no width keep the full height", kWide, 0, true, 0.66f, 0.13f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LobbyQuad title = lobbyTitle(c.aspect, c.titleAspect, c.hasNeeds);
    expectPair(title.centre, 0, c.titleY);
    expectPair(title.halfSize, c.titleAspect * c.titleHalf, c.titleHalf);
    EXPECT_EQ(title.colour, kLobbyWhite);
  }
  // The needs line spans the picture less 0.1 each side; its height is that width divided by the
  // line's aspect of 60.
  const LobbyQuad needs = lobbyNeeds(kWide, 60);
  expectPair(needs.centre, 0, 0.435f);
  expectPair(needs.halfSize, kWide - 0.1f, (kWide - 0.1f) / 60);
  EXPECT_EQ(needs.colour, kLobbyAmber);

  struct BarCase {
    float aspect;
    double level;
    bool hasNeeds;
    float y, halfWidth;
  };
  // The half width runs from 0.04 at level 0 to 0.6 at level 1, so level 0.5 gives 0.04 + 0.28 =
  // 0.32. It is held to aspect - 0.1 on a 0.5 picture, giving 0.4. A 0.1 picture still gets 0.05.
  for (const BarCase& c : {BarCase{kWide, 0, true, 0.33f, 0.04f}, BarCase{kWide, 1, true, 0.33f, 0.6f},
                           BarCase{kWide, 0.5, false, 0.37f, 0.32f}, BarCase{0.5f, 1, true, 0.33f, 0.4f},
                           BarCase{0.1f, 1, true, 0.33f, 0.05f}}) {
    SCOPED_TRACE("bar at aspect " + std::to_string(c.aspect) + ", level " + std::to_string(c.level));
    const LobbyQuad bar = lobbyBar(c.aspect, c.level, c.hasNeeds);
    expectPair(bar.centre, 0, c.y);
    expectPair(bar.halfSize, c.halfWidth, 0.008f);
    EXPECT_EQ(bar.colour, kLobbyAmber);
  }
}

TEST(LobbyQuad, TheCardStandsUnderTheBarAboveTheFilm) {
  // Both layouts must stack bar, card title, body and action top to bottom with no overlap, all
  // above the film panel.
  for (const bool hasNeeds : {true, false}) {
    const LobbyQuad bar = lobbyBar(kWide, 1, hasNeeds);
    const LobbyCardQuads card = lobbyCardLines(kWide, 12, 20, 8, hasNeeds);
    EXPECT_LT(card.title.centre[1] + card.title.halfSize[1], bar.centre[1] - bar.halfSize[1]);
    EXPECT_LT(card.body.centre[1] + card.body.halfSize[1], card.title.centre[1] - card.title.halfSize[1]);
    EXPECT_LT(card.action.centre[1] + card.action.halfSize[1], card.body.centre[1] - card.body.halfSize[1]);
    const LobbyQuad film = lobbyVideoPanel(kWide, {1920, 1080, {}});
    EXPECT_GT(card.action.centre[1] - card.action.halfSize[1], film.centre[1] + film.halfSize[1]);
  }
}

TEST(LobbyBreath, TheBarJumpsUpAtOnceAndSinksWithItsTimeConstant) {
  struct Case {
    const char* name;
    double level, gain, dt, after;
  };
  // A louder gain replaces the level at once. A quieter one is approached as gain + (level - gain)
  // * exp(-dt / 0.6); for 0.8 towards 0.2 over 0.3 s that is 0.2 + 0.6 * exp(-0.5). A dt of zero
  // or below leaves the level.
  const Case cases[] = {
      {"louder jumps at once", 0.2, 0.9, 1.0 / 60, 0.9},
      {"as loud stays", 0.5, 0.5, 1.0 / 60, 0.5},
      {"quieter sinks over 0.6 s", 1.0, 0.0, 0.6, std::exp(-1.0)},
      {"towards the quieter level", 0.8, 0.2, 0.3, 0.2 + 0.6 * std::exp(-0.5)},
      {"no time passed", 0.5, 0.1, 0.0, 0.5},
      {"time running back", 0.5, 0.1, -0.2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(lobbyBreath(c.level, c.gain, c.dt), c.after, 1e-12);
  }
}

TEST(LobbyBreath, LoudnessIsThreeTimesTheRootMeanSquareClamped) {
  const std::vector<float> none;
  const std::vector<float> third(64, 1.0f / 3);
  const std::vector<float> quiet{0.1f, -0.1f, 0.1f, -0.1f};
  const std::vector<float> clipped{1.0f, -1.0f};
  // No samples give no loudness rather than dividing by zero. A root mean square of 1/3 times
  // three is 1; for 0.1 it is 0.3; full-scale samples give 3, clamped to 1.
  EXPECT_EQ(lobbyGain(none), 0.0);
  EXPECT_NEAR(lobbyGain(third), 1.0, 1e-6);
  EXPECT_NEAR(lobbyGain(quiet), 0.3, 1e-6);
  EXPECT_EQ(lobbyGain(clipped), 1.0);
}

// Builds one frame of input for the effect with a 16:9 picture, so only the wave, the time step
// and the pause flag vary.
Hearing heardFrame(const std::vector<float>& wave, double dt, bool paused) {
  Hearing hearing;
  hearing.wave = wave;
  hearing.dt = dt;
  hearing.paused = paused;
  hearing.aspect = kWide;
  return hearing;
}

TEST(LobbyEffect, SilenceShrinksTheBarWithinSecondsAndAPausedRecordLeavesIt) {
  LobbyEffect lobby;
  const std::vector<float> loud(800, 0.5f);
  const std::vector<float> silence(800, 0.0f);
  // Samples of 0.5 have a root mean square of 0.5, and three times that clamps to 1.
  lobby.hear(heardFrame(loud, 1.0 / 60, false));
  EXPECT_EQ(lobby.level(), 1.0) << "a loud frame makes the bar its widest at once";
  for (int frame = 0; frame < 120; ++frame) lobby.hear(heardFrame(silence, 1.0 / 60, true));
  EXPECT_EQ(lobby.level(), 1.0) << "paused frames leave the bar as it was";
  // 240 frames are four seconds, and exp(-4 / 0.6) is about 0.0013. That is under 0.002 and leaves
  // the bar about 0.0007 wider than its 0.04 rest.
  for (int frame = 0; frame < 240; ++frame) lobby.hear(heardFrame(silence, 1.0 / 60, false));
  EXPECT_LT(lobby.level(), 0.002);
  EXPECT_NEAR(lobbyBar(kWide, lobby.level(), true).halfSize[0], 0.04f, 0.002f);
}

TEST(LobbyEffect, RefusesToStartWithoutADeviceOrTheTextService) {
  LobbyEffect lobby;
  // A default context carries neither a device nor the text service, so create must fail.
  EXPECT_FALSE(lobby.create(EffectContext{}));
}

// Only graphics that draw with the processor and still trace rays run every place, the traced ones slowly; any
// other computer short of the needs is told them.
TEST(LobbyNeedsWords, TellWhatTheseGraphicsWillDoOnlyWhereEveryPlaceRuns) {
  struct Case {
    bool processor, traces, runsEverything;
  };
  // Only the processor-and-tracing case runs everything; each other pairing gets the requirements
  // sentence instead of the promise.
  for (const Case& c : {Case{false, true, false}, Case{false, false, false}, Case{true, false, false},
                        Case{true, true, true}}) {
    const std::string words(lobbyNeedsWords(c.processor, c.traces));
    SCOPED_TRACE(words);
    EXPECT_EQ(words.starts_with("Requires Linux with Vulkan 1.4"), !c.runsEverything);
    EXPECT_EQ(words.find("every place runs") != std::string::npos, c.runsEverything);
    EXPECT_EQ(words.find("ray-traced places trace their light on the processor, more slowly") != std::string::npos,
              c.runsEverything);
  }
}

}  // namespace
}  // namespace lum
