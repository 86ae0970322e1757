// Which figures are drawn mirrored in which polished planes: only planes of at least the least area that face
// the eye and whose rectangle can show a group's image, every plane's draws together, the whole picture as
// scissor until the planes' pixel boxes are read back whole, and then only where a group's mirrored box meets
// its plane's box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "places/vol5/DepartureFigureMirrors.h"
#include "render/FramePasses.h"

namespace lum {
namespace {

// Builds a MirrorPlane field by field. In these cases axis 1 with offset 0 is the floor at height
// zero. Facing 1 shows only to an eye above it, and facing 3 shows to an eye on either side.
MirrorPlane plane(int axis, float offset, int facing, double area, std::array<float, 3> least,
                  std::array<float, 3> most) {
  MirrorPlane made;
  made.axis = axis;
  made.offset = offset;
  made.facing = facing;
  made.area = area;
  made.least = least;
  made.most = most;
  return made;
}

// Packs each box's four 32-bit values as 16 bytes, in order, after a ready flag of 1 or 0. An
// empty list gives no bytes, which is how the "read back short" case is made. The copy is skipped
// for an empty list so nothing is copied from an empty vector's data.
BytesBack boxesOf(const std::vector<std::array<std::uint32_t, 4>>& boxes, bool ready) {
  BytesBack back;
  back.ready = ready ? 1 : 0;
  back.bytes.resize(boxes.size() * 16);
  if (!boxes.empty()) std::memcpy(back.bytes.data(), boxes.data(), back.bytes.size());
  return back;
}

// Figure one stands at the origin, figure two far off every plane, the pigeon above figure one; the eye looks
// down the floor toward them from above and in front.
constexpr std::array<std::array<float, 4>, 3> kSpheres{{{0, 1, 0, 1}, {0, 1, 100, 1}, {0, 5, 0, 0.5f}}};

// Every sight is a 64 by 48 picture, so a scissor of exactly 64 by 48 means the whole picture went
// uncut.
FigureSight sightFrom(std::array<float, 3> eye) {
  return {eye, {0, -1, 0}, 0.6f, 4.0f / 3.0f, 64, 48};
}

// Writes each draw as "plane:group " with a trailing space, so an empty list compares equal to "".
// Groups are indices into kSpheres. Group 1, the figure at z = 100, never appears because its
// image lies beyond every rectangle.
std::string listed(const std::vector<MirroredDraw>& draws) {
  std::string text;
  for (const MirroredDraw& draw : draws) text += std::to_string(draw.plane) + ":" + std::to_string(draw.group) + " ";
  return text;
}

TEST(DepartureFigureMirrorsTest, OnlyLargeEnoughPlanesFacingTheEyeThatCanShowAGroupDrawIt) {
  const MirrorPlane floor = plane(1, 0, 1, 50, {-10, 0, -10}, {10, 0, 10});
  const MirrorPlane wall = plane(0, -10, 1, 100, {-10, 0, -10}, {-10, 10, 10});
  struct Case {
    const char* name;
    std::vector<MirrorPlane> planes;
    double least;
    std::array<float, 3> eye;
    std::string expected;
  };
  const Case cases[] = {
      {"both planes show figure one and the pigeon, plane by plane", {floor, wall}, 40, {0, 2, 8}, "0:0 0:2 1:0 1:2 "},
      {"a plane of 39 square metres shows nothing at the least of 40",
       {plane(1, 0, 1, 39, {-10, 0, -10}, {10, 0, 10}), wall}, 40, {0, 2, 8}, "1:0 1:2 "},
      {"and can at a least of 10", {plane(1, 0, 1, 39, {-10, 0, -10}, {10, 0, 10})}, 10, {0, 2, 8}, "0:0 0:2 "},
      {"an eye under a floor that faces only up", {floor}, 40, {0, -2, 8}, ""},
      {"a floor facing both ways shows the eye under it figure one, whose sphere reaches it, not the pigeon",
       {plane(1, 0, 3, 50, {-10, 0, -10}, {10, 0, 10})}, 40, {0, -2, 8}, "0:0 "},
      {"a rectangle too narrow to hold the images", {plane(1, 0, 1, 50, {5, 0, -10}, {10, 0, 10})}, 40, {0, 2, 8}, ""},
      {"no planes", {}, 40, {0, 2, 8}, ""},
  };
  for (const Case& test : cases) {
    // Seeded with a leftover draw so the expected lists prove the call replaces the output instead
    // of appending to it.
    std::vector<MirroredDraw> draws{{7, 1, {}}};
    // A null boxes pointer means nothing has been read back, so every draw keeps the whole picture
    // as its scissor.
    chooseMirroredDraws(test.planes, nullptr, kSpheres, sightFrom(test.eye), test.least, draws);
    EXPECT_EQ(listed(draws), test.expected) << test.name;
    for (const MirroredDraw& draw : draws) {
      EXPECT_EQ(draw.scissor.width, 64u) << test.name << ": the whole picture without the planes' boxes";
      EXPECT_EQ(draw.scissor.height, 48u) << test.name;
    }
  }
}

TEST(DepartureFigureMirrorsTest, ThePlanesBoxesCutEachDrawOnceTheyAreReadBackWhole) {
  const std::vector<MirrorPlane> planes{plane(1, 0, 1, 50, {-10, 0, -10}, {10, 0, 10})};
  // Shared by all cases, so each call must leave only its own draws behind.
  std::vector<MirroredDraw> draws;
  const FigureSight sight = sightFrom({0, 2, 8});
  struct Case {
    const char* name;
    BytesBack boxes;
    std::string expected;
    bool whole;
  };
  // A least corner of 0xFFFFFFFF with a most corner of 0 leaves no pixel between them, so that
  // plane yields no draw at all.
  const Case cases[] = {
      {"not yet read back", boxesOf({{0, 0, 10, 10}}, false), "0:0 0:2 ", true},
      {"read back short", boxesOf({}, true), "0:0 0:2 ", true},
      {"a plane that covered no pixel", boxesOf({{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}}, true), "", false},
      {"a plane box the images do not reach", boxesOf({{0, 0, 1, 1}}, true), "", false},
      {"the whole picture", boxesOf({{0, 0, 64, 48}}, true), "0:0 0:2 ", false},
      {"the lower right quarter", boxesOf({{32, 24, 64, 48}}, true), "0:0 0:2 ", false},
  };
  for (const Case& test : cases) {
    chooseMirroredDraws(planes, &test.boxes, kSpheres, sight, 40, draws);
    EXPECT_EQ(listed(draws), test.expected) << test.name;
    for (const MirroredDraw& draw : draws) {
      const PixelRect& cut = draw.scissor;
      // An unready read-back and a short one both fall back to the whole picture.
      if (test.whole) {
        EXPECT_TRUE(cut.x == 0 && cut.y == 0 && cut.width == 64 && cut.height == 48) << test.name;
        continue;
      }
      // The single plane's box is the first 16 bytes of the read-back.
      std::array<std::uint32_t, 4> box{};
      std::memcpy(box.data(), test.boxes.bytes.data(), sizeof box);
      // Mirrors the group's sphere in the floor plane y = 0 by negating its height, giving the
      // image the eye sees in the floor.
      const std::array<float, 3> centre{kSpheres[std::size_t(draw.group)][0], -kSpheres[std::size_t(draw.group)][1],
                                        kSpheres[std::size_t(draw.group)][2]};
      const ScreenBox seen = mirroredScreenBox(sight.eye, sight.lookAt, sight.tangent, sight.aspect, 64, 48, centre,
                                               kSpheres[std::size_t(draw.group)][3]);
      ASSERT_TRUE(seen.usable) << test.name;
      EXPECT_GT(cut.width * cut.height, 0u) << test.name;
      // The cut must lie inside both the plane's pixel box and the mirrored sphere's screen box.
      // For the lower right quarter, x must be at least max(32, the sphere box's left edge).
      EXPECT_GE(cut.x, std::max<std::uint32_t>(box[0], std::uint32_t(seen.pixels[0]))) << test.name;
      EXPECT_GE(cut.y, std::max<std::uint32_t>(box[1], std::uint32_t(seen.pixels[1]))) << test.name;
      // Compared in 64 bits so that right() and bottom(), the edge plus the extent, cannot wrap
      // around.
      EXPECT_LE(cut.right(), std::min<std::uint64_t>(box[2], std::uint64_t(seen.pixels[2]))) << test.name;
      EXPECT_LE(cut.bottom(), std::min<std::uint64_t>(box[3], std::uint64_t(seen.pixels[3]))) << test.name;
    }
  }
}

TEST(DepartureFigureMirrorsTest, TheLeastAreaIsANumberOfAtLeastZeroElseForty) {
  struct Case {
    const char* value;
    double least;
  };
  // Only a finite number of at least zero is taken. Unset, empty, negative, non-numeric, trailing
  // text, inf and nan all give 40, while "0" gives 0.
  for (const Case& test : {Case{nullptr, 40}, Case{"", 40}, Case{"10", 10}, Case{"12.5", 12.5}, Case{"0", 0},
                           Case{"-3", 40}, Case{"ten", 40}, Case{"10m", 40}, Case{"inf", 40}, Case{"nan", 40}}) {
    EXPECT_EQ(mirrorLeastFrom(test.value), test.least) << (test.value != nullptr ? test.value : "unset");
  }
}

}  // namespace
}  // namespace lum
