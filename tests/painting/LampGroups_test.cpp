// How opening divides a painting into bakes: its lamp groups with the free lamps' own, its stops and their
// views, and whether it smooths its pictures or traces none.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "painting/LampGroups.h"

namespace lum::testing {
namespace {

// Only free lamp 1 is switched, to 1 or 0, so a case can give the framing one lit free lamp or
// none; the group names are moved in as given.
Framing framingOf(std::vector<std::string> groups, bool lampLit) {
  Framing framing;
  framing.groups = std::move(groups);
  framing.freeLamps[1].on = lampLit ? 1 : 0;
  return framing;
}

// Gives "g0" up to "g<count-1>", so numbered(16) ends in "g15", the last name the full case
// expects to keep.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("g" + std::to_string(i));
  return names;
}

// The cases pin where the free lamps' group, named "free", is added: only with a lamp lit, and not
// once sixteen groups are named. The name list and lampGroupCount need not agree: in the second
// case two names come with a count of 1.
TEST(LampGroups, TheFreeLampsAreOneMoreGroupWhileThereIsRoom) {
  struct Case {
    const char* what;
    std::vector<std::string> groups;
    bool lampLit;
    std::size_t names;
    const char* last;
    int count, named;
  };
  // Each case gives the expected size and last entry of lampGroupNames, then the expected
  // lampGroupCount and namedGroupCount.
  const Case cases[] = {
      {"none named, no lamp", {}, false, 1, "all", 1, 0},
      {"none named, a lamp lit: still one group", {}, true, 2, "free", 1, 0},
      {"three named, no lamp", {"sun", "sky", "lamps"}, false, 3, "lamps", 3, 3},
      {"three named, a lamp lit", {"sun", "sky", "lamps"}, true, 4, "free", 4, 3},
      {"fifteen named and the free lamps", numbered(15), true, 16, "free", 16, 15},
      {"sixteen named leave no room", numbered(16), true, 16, "g15", 16, 15},
  };
  for (const Case& c : cases) {
    const Framing framing = framingOf(c.groups, c.lampLit);
    const std::vector<std::string> names = lampGroupNames(framing);
    // ASSERT ends the case on a wrong size, so back() is never read from an empty list.
    ASSERT_EQ(names.size(), c.names) << c.what;
    EXPECT_EQ(names.back(), c.last) << c.what;
    EXPECT_EQ(lampGroupCount(framing), c.count) << c.what;
    EXPECT_EQ(namedGroupCount(framing), c.named) << c.what;
  }
}

// Per the table, a swing gives 3 stops whatever the cameras; without one the camera count is held
// to 1..4, so 0 cameras give 1 stop and 5 give 4.
TEST(LampGroups, StopsComeFromTheSwingOrTheCameras) {
  struct Case {
    bool swings;
    std::size_t cameras;
    int stops;
  };
  const Case cases[] = {{false, 0, 1}, {false, 1, 1}, {false, 2, 2}, {false, 4, 4},
                        {false, 5, 4}, {true, 0, 3},  {true, 5, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(paintingStops(c.swings, c.cameras), c.stops) << c.swings << " " << c.cameras;
  }
}

TEST(LampGroups, EachStopSeesItsOwnView) {
  Framing framing;
  framing.eye = {1, 1.5f, 4};
  framing.look = {1, 1.2f, 0};
  framing.focalLength = 24;
  framing.focus = 2;
  PaintingParameters plain, block;
  // The unswung stop-0 parameters are the baseline that the swung and single-camera views are
  // checked against.
  paintingParameters(plain, framing, 0, 3);

  // A swing turns the eye about the look point by 5 degrees either way and widens the lens by 7 percent.
  stopParameters(block, framing, 1, true, 0, 3);
  // Of 3 swung stops, stop 1 is the middle one and is not turned.
  for (int lane = 0; lane < 3; ++lane) EXPECT_FLOAT_EQ(block.rows[0][lane], plain.rows[0][lane]) << "the middle stop";
  stopParameters(block, framing, 2, true, 0, 3);
  // Five degrees in radians.
  const float turn = 5.0f * 0.017453292f;
  // The eye sits 4 in front of the look point along z with the same x, so a 5 degree turn moves x
  // to 1 + 4 sin 5° (about 1.349) and z to 4 cos 5° (about 3.985), and keeps the height of 1.5.
  EXPECT_NEAR(block.rows[0][0], 1.0f + 4.0f * std::sin(turn), 1e-5f) << "turned toward +x, seen from +z";
  EXPECT_NEAR(block.rows[0][2], 4.0f * std::cos(turn), 1e-5f);
  EXPECT_FLOAT_EQ(block.rows[0][1], 1.5f);
  EXPECT_NEAR(block.rows[0][3], plain.rows[0][3] * 1.07f, 1e-6f);
  // Stop 0 turns the other way, to x = 1 − 4 sin 5°.
  stopParameters(block, framing, 0, true, 0, 3);
  EXPECT_NEAR(block.rows[0][0], 1.0f - 4.0f * std::sin(turn), 1e-5f);

  // Cameras in use: stop s is seen from camera s, its focus taken only where it gives one.
  framing.cameras = {{{0, 2, 5}, {0, 1, 0}, 50, -1}, {{3, 1, 3}, {0, 1, -1}, 35, 4}};
  stopParameters(block, framing, 0, false, 0, 3);
  // Row 0 holds the camera's eye and 12 over its focal length, 12/50 = 0.24.
  EXPECT_EQ(block.rows[0], (std::array<float, 4>{0, 2, 5, 12.0f / 50}));
  EXPECT_FLOAT_EQ(block.rows[2][1], 2) << "the framing's own focus";
  stopParameters(block, framing, 1, false, 0, 3);
  // Row 1 holds the camera's look point, whose z is −1.
  EXPECT_EQ(block.rows[1][2], -1);
  EXPECT_FLOAT_EQ(block.rows[2][1], 4);
  // A single camera is no stop: the framing's own view.
  framing.cameras.resize(1);
  stopParameters(block, framing, 0, false, 0, 3);
  EXPECT_EQ(block.rows[0], plain.rows[0]);
}

TEST(LampGroups, SmoothingAndTracingNone) {
  struct Case {
    const char* name;
    const char* trace;
    bool smooths, shipped, picturesShown;
    bool smoothing, tracesNone;
  };
  // From the rows: a shipped painting whose pictures are shown traces none and does not smooth,
  // while an unshipped one keeps smoothing when shown. The ownsmooth row traced by
  // "ownSmoothTrace" gets neither, and so does a painting that does not smooth while its pictures
  // are hidden.
  const Case cases[] = {
      {"spanishlace", "spanishLaceTraceFragment", true, true, false, true, false},
      {"spanishlace", "spanishLaceTraceFragment", true, true, true, false, true},
      {"copperkitchen", "copperKitchenTraceFragment", true, true, true, false, true},
      {"ownsmooth", "ownSmoothTraceFragment", true, true, true, false, true},
      {"ownsmooth", "ownSmoothTraceFragment", true, false, true, true, false},
      {"ownsmooth", "ownSmoothTrace", true, true, false, false, false},
      {"delftroom", "delftRoomTraceFragment", false, true, true, false, true},
      {"delftroom", "delftRoomTraceFragment", false, true, false, false, false},
      {"ours", "oursTraceFragment", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    PaintingDescription description;
    description.name = c.name, description.smooths = c.smooths, description.shipped = c.shipped;
    const SmoothingChoice choice = smoothingChoice(description, c.trace, c.picturesShown);
    EXPECT_EQ(choice.smooths, c.smoothing) << c.name << " " << c.trace << " " << c.picturesShown;
    EXPECT_EQ(choice.tracesNone, c.tracesNone) << c.name << " " << c.picturesShown;
  }
  PaintingDescription description;
  // shipped is left at its default here.
  description.name = "spanishlace", description.smooths = true;
  const SmoothingChoice choice = smoothingChoice(description, "spanishLaceTraceFragment", false);
  // The guide and smooth fragment names come from the trace name with "Trace" swapped:
  // "spanishLaceTraceFragment" gives "spanishLaceGuideFragment" and "spanishLaceSmoothFragment".
  EXPECT_EQ(choice.guideFragment, "spanishLaceGuideFragment");
  EXPECT_EQ(choice.smoothFragment, "spanishLaceSmoothFragment");
}

}  // namespace
}  // namespace lum::testing
