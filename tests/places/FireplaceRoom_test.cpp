// The Fireplace's room on the processor: its sizes for an aspect, the light-map packing, the furnishings, the
// flames and lights of the kernels' block, the traced size and the camera's moves.
#include "places/vol2/FireplaceRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "places/vol2/FireplaceCamera.h"
#include "places/vol2/FireplaceFurnishings.h"
#include "places/vol2/FireplaceUniforms.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// The 16:9 aspect, the wide case that most of these tests measure the room at.
constexpr float kWide = 1.7777778f;

// The opening's half-width scales with the aspect from 1.5 at 16:9 and is held to 0.8..2.2. At
// aspect 1.0, 1.5 × 1.0 / 1.7777778 = 0.84375; at 3.0 it would be 2.53 and is cut to 2.2. Zero,
// negative, NaN and infinite aspects fall back to the wide 1.5. Only the widest opening widens the
// room, from 4.5 to 4.85.
TEST(FireplaceLayout, TheOpeningFollowsTheAspectWithinItsLimits) {
  struct Case {
    float aspect;
    double factor;
    float opening, room;
  };
  // The factor multiplies the wide opening before the limits: × 0.5 gives 0.75, raised to 0.8; ×
  // 100 is cut to 2.2.
  const Case cases[] = {
      {kWide, 1, 1.5f, 4.5f},     {3.0f, 1, 2.2f, 4.85f},         {1.0f, 1, 0.84375f, 4.5f},
      {0.5f, 1, 0.8f, 4.5f},      {0.0f, 1, 1.5f, 4.5f},          {-2.0f, 1, 1.5f, 4.5f},
      {NAN, 1, 1.5f, 4.5f},       {INFINITY, 1, 1.5f, 4.5f},      {kWide, 0.5, 0.8f, 4.5f},
      // LUM_FIRE_WIDTH text that is no number counts as 0: the narrowest opening.
      {kWide, 0, 0.8f, 4.5f},     {kWide, 100, 2.2f, 4.85f},
  };
  for (const Case& c : cases) {
    const FireplaceLayout layout = layoutForAspect(c.aspect, c.factor);
    EXPECT_NEAR(layout.openingHalfWidth, c.opening, 1e-5) << c.aspect << " x" << c.factor;
    EXPECT_NEAR(layout.roomHalfWidth, c.room, 1e-5) << c.aspect << " x" << c.factor;
  }
  // The other widths come from the same layout, called here with the factor left at its default.
  const FireplaceLayout wide = layoutForAspect(kWide);
  EXPECT_NEAR(wide.surroundHalfWidth, 1.75f, 1e-5);
  EXPECT_NEAR(wide.hearthHalfWidth, 2.1f, 1e-5);
  EXPECT_NEAR(wide.televisionHalfWidth, 1.35f, 1e-5);
  EXPECT_NEAR(wide.televisionTop, 3.21675f, 1e-4);
}

TEST(FireplaceLayout, TheWidthVariableIsReadAsADecimalFactor) {
  struct Case {
    const char* text;
    double factor;
  };
  // Text that is no number reads as 0, while empty text counts as unset and gives the default 1.
  const Case cases[] = {{"0.5", 0.5}, {"abc", 0}, {"1.25", 1.25}, {"", 1}};
  testing::ScopedEnvironment environment;
  for (const Case& c : cases) {
    environment.set("LUM_FIRE_WIDTH", c.text);
    EXPECT_DOUBLE_EQ(fireWidthFactor(), c.factor) << c.text;
  }
  // Unsetting the variable, rather than emptying it, must also give 1.
  environment.set("LUM_FIRE_WIDTH", std::nullopt);
  EXPECT_DOUBLE_EQ(fireWidthFactor(), 1.0);
}

// Checks the gutters of every placement: inside 2..1022, and two rectangles on one shelf 2 texels apart.
void expectGutters(const std::vector<RoomRect>& rects) {
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const RoomRect& a = rects[i];
    EXPECT_GE(a.x, 2u);
    EXPECT_GE(a.y, 2u);
    // 1022 is the 1024-texel atlas less the 2-texel border on the far side.
    EXPECT_LE(a.x + a.width, 1022u);
    EXPECT_LE(a.y + a.height, 1022u);
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const RoomRect& b = rects[j];
      // Two placements pass when a 2-texel gap separates them on either axis. A rectangle at x 2,
      // width 10, ends at 12, so a neighbour on its shelf must start at 14 or beyond.
      const bool apartX = a.x + a.width + 2 <= b.x || b.x + b.width + 2 <= a.x;
      const bool apartY = a.y + a.height + 2 <= b.y || b.y + b.height + 2 <= a.y;
      EXPECT_TRUE(apartX || apartY) << "rectangles " << i + 1 << " and " << j + 1 << " touch";
    }
  }
}

// The room has 35 rectangles at every aspect, from tall 0.5 to very wide 5.0, and each fits at 32
// texels a metre with its gutters.
TEST(FireplaceLightMap, TheRoomPacksAt32TexelsAMetreAtEveryAspect) {
  for (const float aspect : {0.5f, 1.0f, 1.3333334f, kWide, 2.3333333f, 3.0f, 5.0f}) {
    const FireplaceRoom room(layoutForAspect(aspect));
    EXPECT_EQ(room.density(), 32.0f) << aspect;
    ASSERT_EQ(room.rects().size(), 35u);
    ASSERT_EQ(room.surfaces().size(), 35u);
    expectGutters(room.rects());
  }
}

TEST(FireplaceLightMap, ThinBarsKeepTwoTexelsAndSurfacesFollowTheirRectangles) {
  const FireplaceRoom room(layoutForAspect(kWide));
  // Rectangles 30 to 33: the 8 mm bezel bars; 0.256 texels at 32 a metre round to 0 and are raised to 2.
  EXPECT_EQ(room.rects()[29].height, 2u);
  EXPECT_EQ(room.rects()[31].width, 2u);
  // The ceiling, 9 m by 6.4 m.
  EXPECT_EQ(room.rects()[7].width, 288u);
  // 6.4 m × 32 = 204.8 texels, rounded up to 205; 9 m × 32 gives exactly 288.
  EXPECT_EQ(room.rects()[7].height, 205u);
  for (std::size_t i = 0; i < room.rects().size(); ++i) {
    const RoomRect& rect = room.rects()[i];
    const LightMapSurface& surface = room.surfaces()[i];
    // Each surface's atlas entry holds its rectangle in fractions of the 1024-texel side: entry 0
    // is x / 1024 and entry 3 is height / 1024.
    EXPECT_FLOAT_EQ(surface.atlas[0] * 1024, float(rect.x));
    EXPECT_FLOAT_EQ(surface.atlas[3] * 1024, float(rect.height));
    EXPECT_EQ(surface.normal[2], rect.normal[2]);
  }
}

// packLightMap tries densities starting at 64 texels a metre and drops to lower ones when a
// rectangle will not fit. It answers 0 once even 4 fails. An empty list fits at the first density
// tried.
TEST(FireplaceLightMap, PackingFallsBackAndGivesUp) {
  std::vector<RoomRect> none;
  EXPECT_EQ(packLightMap(none), 64.0f);
  // One wall 20 m long fits only at 32 texels a metre (640), not at 64 (1,280).
  std::vector<RoomRect> long1(1);
  long1[0].u = {20, 0, 0};
  long1[0].v = {0, 1, 0};
  EXPECT_EQ(packLightMap(long1), 32.0f);
  // 300 m does not fit even at 4 (1,200 texels).
  std::vector<RoomRect> tooLong(1);
  tooLong[0].u = {300, 0, 0};
  tooLong[0].v = {0, 1, 0};
  EXPECT_EQ(packLightMap(tooLong), 0.0f);
}

TEST(FireplaceRoomMeshes, RectanglesBecomeQuadsOfTheirMaterialWithTexelCentresOnTheEdges) {
  const FireplaceRoom room(layoutForAspect(kWide));
  struct Case {
    std::int32_t material;
    std::size_t rects;
  };
  // Material, then the number of rectangles drawn with it; each rectangle becomes 4 vertices and 6
  // indices, two triangles.
  const Case cases[] = {{0, 7}, {1, 1}, {2, 3}, {3, 1}, {4, 11}, {5, 5}, {10, 1}, {11, 4}, {12, 2}};
  for (const Case& c : cases) {
    const RoomMesh& mesh = room.meshOf(c.material);
    EXPECT_EQ(mesh.vertices.size(), 4 * c.rects) << c.material;
    EXPECT_EQ(mesh.indices.size(), 6 * c.rects) << c.material;
  }
  // Material 6 has no rectangle, so its mesh stays empty.
  EXPECT_TRUE(room.meshes()[6].vertices.empty());
  // The ceiling's first corner sits on its first texel's centre, its normal facing down.
  const RoomRect& ceiling = room.rects()[7];
  const RoomVertex& corner = room.meshOf(1).vertices[0];
  EXPECT_FLOAT_EQ(corner.u, (float(ceiling.x) + 0.5f) / 1024);
  EXPECT_FLOAT_EQ(corner.v, (float(ceiling.y) + 0.5f) / 1024);
  EXPECT_EQ(corner.normal[1], -1.0f);
  const RoomVertex& opposite = room.meshOf(1).vertices[2];
  // The far corner is pulled in by half a texel, so every edge of the quad samples texel centres
  // and never the gutter.
  EXPECT_FLOAT_EQ(opposite.u, (float(ceiling.x + ceiling.width) - 0.5f) / 1024);
  // 4.5 is the wide room's half-width; 3.2 is half the ceiling's 6.4 m depth.
  EXPECT_NEAR(opposite.position[0], 4.5f, 1e-5);
  EXPECT_NEAR(opposite.position[2], 3.2f, 1e-5);
}

TEST(FireplaceFurnishings, VesselsStonesAndTrimHaveTheirShapes) {
  const FireplaceLayout wide = layoutForAspect(kWide);
  const std::array<RoomMesh, 2> vessels = turnedVessels(wide, kWide);
  EXPECT_TRUE(vessels[0].vertices.empty());
  EXPECT_TRUE(vessels[0].indices.empty());
  // 3185 = 49 rings of 65 vertices for each of the two vessels. 6144 = 48 bands × 64 segments × 2
  // triangles for each.
  ASSERT_EQ(vessels[1].vertices.size(), 2u * 3185);
  EXPECT_EQ(vessels[1].indices.size(), 2u * 3 * 6144);
  // The first ring is the profile's first point, the last its final point, on the left vessel's axis.
  const float axis = vessels[1].vertices[0].position[0];
  EXPECT_NEAR(vessels[1].vertices[0].position[1], 0.0f, 1e-6);
  // 48 × 65 is the first vertex of the 49th and last ring, the vessel's rim.
  const RoomVertex& rim = vessels[1].vertices[48 * 65];
  EXPECT_NEAR(rim.position[0], axis + 0.182f, 1e-5);
  EXPECT_NEAR(rim.position[1], 0.95f, 1e-5);
  EXPECT_NEAR(rim.position[2], -1.95f, 1e-5);
  for (std::uint32_t index : vessels[1].indices) ASSERT_LT(index, vessels[1].vertices.size());

  struct Stones {
    float opening;
    std::size_t count;
  };
  for (const Stones& c : {Stones{1.5f, 1105}, Stones{0.8f, 568}}) {
    FireplaceLayout layout;
    layout.openingHalfWidth = c.opening;
    const RoomMesh bed = mediaBed(layout);
    // Each stone has 117 vertices and 8 × 12 quads of 6 indices.
    EXPECT_EQ(bed.vertices.size(), c.count * 117) << c.opening;
    EXPECT_EQ(bed.indices.size(), c.count * 8 * 12 * 6) << c.opening;
    for (const RoomVertex& vertex : bed.vertices) {
      // A stone sits at most 2 mm into the firebox floor (its centre 0.85 of its height above it).
      ASSERT_GE(vertex.position[1], 0.55f - 0.002f);
      ASSERT_GT(vertex.position[2], -3.6f);
      ASSERT_LT(std::fabs(vertex.position[0]), c.opening);
    }
  }

  const RoomMesh trim = openingTrim(wide);
  ASSERT_EQ(trim.vertices.size(), 16u);
  EXPECT_EQ(trim.indices[6], 4u);
  // The trim's outer edge stands 26 mm beyond the wide opening's half-width of 1.5.
  EXPECT_NEAR(trim.vertices[0].position[0], -1.526f, 1e-5);
  EXPECT_NEAR(trim.vertices[15].position[1], 1.25f, 1e-5);
  EXPECT_EQ(trim.vertices[9].position[2], -3.11f);
}

// The camera as it starts sees both vessels whole at every common aspect: each of their points lies inside the
// picture. Where the room is wide enough they stand 0.35 m beyond the opening's sides, touching its line.
TEST(FireplaceFurnishings, TheVesselsStandWholeInThePicture) {
  struct Case {
    float aspect;
    bool besideTheOpening;
  };
  const Case cases[] = {{1.0f, false}, {4.0f / 3, false}, {1.6f, false}, {kWide, false}, {2.3333333f, false},
                        {3.0f, true}};
  FireplaceUniforms view;
  aimCamera(FireplaceCamera{}.eye, 0, view);
  const auto along = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  for (const Case& c : cases) {
    const FireplaceLayout layout = layoutForAspect(c.aspect);
    const RoomMesh brass = turnedVessels(layout, c.aspect)[1];
    float widest = 0, tallest = 0;
    for (const RoomVertex& vertex : brass.vertices) {
      const std::array<float, 3> d{vertex.position[0] - view.eye[0], vertex.position[1] - view.eye[1],
                                   vertex.position[2] - view.eye[2]};
      const float depth = along(d, view.forward);
      ASSERT_GT(depth, 0.0f) << c.aspect;
      // Dividing the sideways offset by depth × tanHalfHeight × aspect gives the point's place
      // across the picture. Below 1 it is inside the picture; `tallest` does the same upright
      // without the aspect.
      widest = std::max(widest, std::fabs(along(d, view.right)) / (depth * view.tanHalfHeight * c.aspect));
      tallest = std::max(tallest, std::fabs(along(d, view.up)) / (depth * view.tanHalfHeight));
    }
    EXPECT_LT(widest, 1.0f) << "a vessel crosses the picture's side at aspect " << c.aspect;
    EXPECT_LT(tallest, 1.0f) << "a vessel crosses the picture's foot at aspect " << c.aspect;
    // The brass mesh starts on the left vessel's axis, at negative x, so the negation is the
    // axis's distance from the room's centre.
    const float axis = -brass.vertices[0].position[0];
    if (c.besideTheOpening) {
      // At aspect 3.0 the opening's half-width is 2.2, so the axis stands at 2.55.
      EXPECT_NEAR(axis, layout.openingHalfWidth + 0.35f, 1e-5) << c.aspect;
    }
    EXPECT_GT(axis, 0.35f) << "the two vessels keep apart at aspect " << c.aspect;
  }
}

TEST(FireplaceFlames, FlamesStandAcrossTheBurnerAndGrowWithTheValve) {
  struct Case {
    float opening, burner;
  };
  // The burner ends 0.12 inside each side of the opening. The flame box reaches 0.075 past it.
  for (const Case& c : {Case{0.8f, 0.68f}, Case{1.5f, 1.38f}, Case{2.2f, 2.08f}}) {
    FireplaceLayout layout;
    layout.openingHalfWidth = c.opening;
    FireplaceUniforms quiet{};
    placeFlames({0, 0.5f, 0, 3.0f, 0}, layout, quiet);
    EXPECT_NEAR(quiet.flameBoxMax[0], c.burner + 0.075f, 1e-5);
    // Flame 0 sits at the burner's left end and flame 23 at its right end, each within 2.5 cm.
    EXPECT_NEAR(quiet.flames[0].x, -c.burner, 0.025f + 1e-5f);
    EXPECT_NEAR(quiet.flames[23].x, c.burner, 0.025f + 1e-5f);
    for (const FireplaceFlame& flame : quiet.flames) {
      EXPECT_EQ(flame.strength, 0.0f);
      // Closed valve: the height is 0.55 + max(v, 0.2) (0.45 + 0.35 o) 0.18, at most about 0.25 above the burner.
      EXPECT_GT(flame.top, 0.55f);
      EXPECT_LT(flame.top, 0.55f + 1.01f * 0.8f * 0.18f);
    }
  }
  FireplaceLayout layout;
  FireplaceUniforms open{}, later{};
  placeFlames({1, 1, 0, 3.0f, 0}, layout, open);
  // Only the fourth value changes between the two placements.
  placeFlames({1, 1, 0, 4.0f, 0}, layout, later);
  float strength = 0;
  for (std::size_t i = 0; i < 24; ++i) {
    strength += open.flames[i].strength;
    // Only the sway follows the clock: the places and sizes stay.
    EXPECT_EQ(open.flames[i].x, later.flames[i].x);
    EXPECT_EQ(open.flames[i].radius, later.flames[i].radius);
    // A flame's red is 0.58 times its strength, so a flame with no strength gives no light.
    EXPECT_NEAR(open.flames[i].colour[0], 0.58f * open.flames[i].strength, 1e-4);
  }
  // With the valve open, the 24 flames average a strength above 13 × 0.4 = 5.2.
  EXPECT_GT(strength, 24 * 13 * 0.4f);
}

TEST(FireplaceLights, TheLampMovesWithTheRoom) {
  std::array<FireplaceLight, 4> lights{};
  EXPECT_EQ(fireplaceLights(layoutForAspect(kWide), lights), 4u);
  // The lamp stands 0.55 m inside the left wall: −(4.5 − 0.55) in the wide room, and −(4.85 −
  // 0.55) = −4.3 in the widest.
  EXPECT_NEAR(lights[3].centre[0], -3.95f, 1e-5);
  EXPECT_EQ(lights[0].centre[2], 1.8f);
  EXPECT_EQ(lights[2].radiance[1], 10.764f);
  fireplaceLights(layoutForAspect(3.0f), lights);
  EXPECT_NEAR(lights[3].centre[0], -4.3f, 1e-5);
}

TEST(FireplaceTrace, TheTraceKeepsTheShapeUnderAMillionPixels) {
  struct Case {
    std::uint32_t width, height, tracedWidth, tracedHeight;
  };
  const Case cases[] = {
      {1920, 1080, 1333, 750}, {800, 600, 800, 600}, {320, 180, 320, 180}, {3840, 2160, 1333, 750}, {0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const PixelSize traced = fireplaceTraceSize(c.width, c.height);
    EXPECT_EQ(traced.width, c.tracedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(traced.height, c.tracedHeight) << c.width << "x" << c.height;
  }
  // Each jitter component is an offset within the pixel, between −0.5 and 0.5.
  const std::array<float, 2> first = sampleJitter(0), second = sampleJitter(1), last = sampleJitter(0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(first[0], 0.0f);
  EXPECT_FLOAT_EQ(first[1], 1.0f / 3 - 0.5f);
  EXPECT_FLOAT_EQ(second[0], -0.25f);
  EXPECT_FLOAT_EQ(last[0], -0.5f);
}

TEST(FireplaceCamera, AimingLooksAtTheFireWall) {
  FireplaceUniforms uniforms{};
  aimCamera({0, 0.95f, 1.0f}, 0, uniforms);
  EXPECT_NEAR(uniforms.forward[2], -1.0f, 1e-6);
  EXPECT_NEAR(uniforms.right[0], 1.0f, 1e-6);
  EXPECT_NEAR(uniforms.up[1], 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(uniforms.tanHalfHeight, 0.3443136f);
  // From an eye off to the side with a turned aim, `right` stays level and square to `forward`
  // across the floor.
  aimCamera({2.0f, 1.15f, 1.385f}, 0.5f, uniforms);
  EXPECT_EQ(uniforms.right[1], 0.0f);
  EXPECT_NEAR(uniforms.forward[0] * uniforms.right[0] + uniforms.forward[2] * uniforms.right[2], 0.0f, 1e-6);
  EXPECT_GT(uniforms.up[1], 0.9f);
}

TEST(FireplaceCamera, CommandEightMovesWithinItsLimits) {
  struct Case {
    std::int32_t direction;
    int repeats;
    std::array<float, 3> eye;
    float aim;
    CameraMove answer;
  };
  // Each case gives a direction, a number of presses, and the eye, aim and answer after them, all
  // starting from the eye (0, 1.15, 1.385) at aim 0. One press moves the eye 0.2 m or the aim 0.12
  // m. Repeats stop at the limits: x ±4.2 in a room of half-width 4.5, height 0.4..2.8, depth
  // −1.5..2.9 and aim −0.8..1.2. Direction 6 leaves the camera unchanged; 9 and −1 are unknown.
  const Case cases[] = {
      {0, 1, {-0.2f, 1.15f, 1.385f}, 0, CameraMove::Moved},
      {0, 40, {-4.2f, 1.15f, 1.385f}, 0, CameraMove::Moved},
      {1, 40, {4.2f, 1.15f, 1.385f}, 0, CameraMove::Moved},
      {2, 1, {0, 1.35f, 1.385f}, 0, CameraMove::Moved},
      {2, 20, {0, 2.8f, 1.385f}, 0, CameraMove::Moved},
      {3, 20, {0, 0.4f, 1.385f}, 0, CameraMove::Moved},
      {4, 1, {0, 1.15f, 1.185f}, 0, CameraMove::Moved},
      {4, 40, {0, 1.15f, -1.5f}, 0, CameraMove::Moved},
      {5, 40, {0, 1.15f, 2.9f}, 0, CameraMove::Moved},
      {6, 3, {0, 1.15f, 1.385f}, 0, CameraMove::Unchanged},
      {7, 1, {0, 1.15f, 1.385f}, 0.12f, CameraMove::Moved},
      {7, 20, {0, 1.15f, 1.385f}, 1.2f, CameraMove::Moved},
      {8, 20, {0, 1.15f, 1.385f}, -0.8f, CameraMove::Moved},
      {9, 1, {0, 1.15f, 1.385f}, 0, CameraMove::Unknown},
      {-1, 1, {0, 1.15f, 1.385f}, 0, CameraMove::Unknown},
  };
  for (const Case& c : cases) {
    FireplaceCamera camera;
    CameraMove answer = CameraMove::Unknown;
    // Only the last press's answer is kept and checked.
    for (int i = 0; i < c.repeats; ++i) answer = moveCamera(camera, c.direction, 4.5f);
    EXPECT_EQ(answer, c.answer) << c.direction;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(camera.eye[k], c.eye[k], 1e-5) << c.direction << " x" << c.repeats;
    EXPECT_NEAR(camera.aim, c.aim, 1e-5) << c.direction;
  }
  FireplaceCamera narrow;
  // With a room half-width of 0.1, a step to the right leaves the eye at the centre.
  moveCamera(narrow, 1, 0.1f);
  EXPECT_EQ(narrow.eye[0], 0.0f);
}

}  // namespace
}  // namespace lum
