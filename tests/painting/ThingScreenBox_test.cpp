// Where framing things stand and where a box in a thing's frame lies on the picture: parents' chains and their
// hidden links, the camera's projection, padding and clamping, and the boxes that have no rectangle.
#include <gtest/gtest.h>

#include <string>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"

namespace lum::testing {
namespace {

Framing framingOf(const std::string& lines) {
  Framing framing;
  std::string error;
  EXPECT_TRUE(framingText("place p\ntrace pTraceFragment\n" + lines, "p", framing, error)) << error;
  return framing;
}

// A thing at the look point, the camera three metres back at eye height: eye (0, 1.5, 3), look (0, 1.5, 0).
constexpr const char* kStraightAhead = "eye 0 1.5 3\nlook 0 1.5 0\nfocal 35\nthing a 0 1.5 0 0 1 1 1 1\n";

TEST(ThingPlace, ParentsCarryTheirChildrenAndHideThem) {
  const Framing f = framingOf(
      "thing floor 0 0 0 90 4 4 0.1 1\n"
      "thing table 1 0 0 0 1 1 0.75 1 ON floor\n"
      "thing jug 0.5 0 0 30 0.1 0.1 0.3 1 ON table\n"
      "thing shut 0 0 0 0 1 1 1 0\n"
      "thing lid 0 0.2 0 0 1 1 1 1 ON shut\n");
  const ThingPlace jug = thingPlace(f, 2);
  // The floor's quarter turn carries the table's metre along x, and the jug's half metre with it, to +z.
  EXPECT_NEAR(jug.x, 0.0f, 1e-5f);
  EXPECT_NEAR(jug.z, 1.5f, 1e-5f);
  EXPECT_NEAR(jug.y, 0.1f + 0.75f, 1e-5f);
  EXPECT_NEAR(jug.turn, 120.0f, 1e-5f);
  EXPECT_EQ(jug.shown, 1);
  EXPECT_EQ(thingPlace(f, 4).shown, 0) << "a hidden parent hides its child";
  EXPECT_EQ(thingPlace(f, 23).shown, 0) << "a thing no line named has the empty place";
  EXPECT_EQ(thingPlace(f, 24).shown, 0);
}

TEST(ThingScreenBox, ThePictureRectangleOfABoxInAThingsFrame) {
  const Framing f = framingOf(kStraightAhead);
  // A point straight ahead projects to the middle; one metre up at three metres lies near the top.
  const ScreenBox middle = thingScreenBox(f, 0, {0, 0, 0}, {0, 0, 0}, 1.6f, 0.01f);
  ASSERT_EQ(middle.ok, 1);
  EXPECT_NEAR(middle.x0, 0.5f - 0.01f / 1.6f, 1e-5f);
  EXPECT_NEAR(middle.y1, 0.5f + 0.01f, 1e-5f);
  const ScreenBox up = thingScreenBox(f, 0, {0, 1, 0}, {0, 1, 0}, 1.6f, 0.0f);
  EXPECT_EQ(up.ok, 0) << "a point has no area without a pad";
  const ScreenBox upPadded = thingScreenBox(f, 0, {0, 1, 0}, {0, 1, 0}, 1.6f, 0.001f);
  ASSERT_EQ(upPadded.ok, 1);
  EXPECT_NEAR(0.5f * (upPadded.y0 + upPadded.y1), 0.5f - 1.0f / (2.0f * (12.0f / 35.0f) * 3.0f), 1e-4f);
}

TEST(ThingScreenBox, BoxesWithoutARectangleAndTheLimitsOfItsInputs) {
  const Framing f = framingOf(std::string(kStraightAhead) + "thing hidden 0 1.5 0 0 1 1 1 0\n");
  struct Case {
    const char* what;
    std::uint32_t thing;
    std::array<float, 3> low, high;
    bool ok;
  };
  const Case cases[] = {
      {"a box about the thing", 0, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, true},
      {"a box straddling the eye's plane", 0, {-0.2f, -0.2f, 2.0f}, {0.2f, 0.2f, 3.5f}, false},
      {"a box behind the eye", 0, {-0.2f, -0.2f, 4.0f}, {0.2f, 0.2f, 5.0f}, false},
      {"a box wholly off the picture", 0, {30, 0, 0}, {31, 1, 1}, false},
      {"a hidden thing", 1, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, false},
      {"a thing no line named", 5, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, false},
      {"an index past the things", 24, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thingScreenBox(f, c.thing, c.low, c.high, 1.6f, 0.0f).ok, c.ok ? 1 : 0) << c.what;
  }
  // Partly off the picture: clamped to its edge.
  const ScreenBox edge = thingScreenBox(f, 0, {-0.2f, -0.2f, -0.2f}, {5, 0.2f, 0.2f}, 1.6f, 0.0f);
  ASSERT_EQ(edge.ok, 1);
  EXPECT_EQ(edge.x1, 1.0f);
  EXPECT_LT(edge.x0, 0.5f);
  // An aspect of 0 counts as 0.1, a negative pad as none, a focal length of 5 as 12 and one of 500 as 300.
  const std::array<float, 3> low{-0.01f, -0.01f, 0}, high{0.01f, 0.01f, 0};
  const ScreenBox thin = thingScreenBox(f, 0, low, high, 0.0f, -1.0f);
  const ScreenBox tenth = thingScreenBox(f, 0, low, high, 0.1f, 0.0f);
  ASSERT_EQ(thin.ok, 1);
  EXPECT_FLOAT_EQ(thin.x0, tenth.x0);
  EXPECT_FLOAT_EQ(thin.y0, tenth.y0);
  const auto withFocal = [&](const char* focal) {
    return thingScreenBox(framingOf(std::string(kStraightAhead) + "focal " + focal + "\n"), 0, low, high, 1, 0);
  };
  EXPECT_FLOAT_EQ(withFocal("5").x0, withFocal("12").x0);
  EXPECT_FLOAT_EQ(withFocal("500").x0, withFocal("300").x0);
  EXPECT_GT(withFocal("12").x0, withFocal("300").x0) << "a longer lens makes the box larger";
}

}  // namespace
}  // namespace lum::testing
