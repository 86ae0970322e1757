// Rectil's composition and its layout: where bands may stand, the opening, what beats may revise, the tweens,
// the traces sanded bands leave, the planes' cells, and the quads the place draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "places/vol1/RectilComposition.h"
#include "places/vol1/RectilEffect.h"

namespace lum {
namespace {

// From, to and current values are equal, so the band is settled with nothing left to tween.
RectilBand bandAt(std::uint8_t orientation, float position, float width = 0.02f) {
  RectilBand band;
  band.active = true;
  band.orientation = orientation;
  band.position = band.fromPosition = band.toPosition = position;
  band.width = band.fromWidth = band.toWidth = width;
  return band;
}

TEST(RectilComposition, BandsKeepClearOfTheMiddleTheEdgesAndEvenDivisions) {
  struct Case {
    float x;
    std::vector<float> others;  // vertical bands already standing
    bool fits;
  };
  const Case cases[] = {
      {0.45f, {}, false},          {0.55f, {}, false},        {0.5f, {}, false},
      {0.06f, {}, false},          {0.94f, {}, false},        {0.3f, {}, true},
      {0.2f, {0.7f}, true},        {0.75f, {0.7f}, false},    // within 0.075 of a band of its direction
      {1.0f / 3, {2.0f / 3}, false},                         // three equal gaps
      {0.3f, {0.75f}, false},                                // gaps 0.3, 0.45, 0.25: 0.45 / 0.3 is below 1.55
      {0.25f, {0.75f}, true},                                // gaps 0.25, 0.5, 0.25: each neighbour twice the other
  };
  for (const Case& c : cases) {
    RectilComposition composition;
    // The standing bands go in slots from 1 upward, leaving slot 0, the one passed as the band
    // being placed.
    for (std::size_t i = 0; i < c.others.size(); ++i) composition.setBand(i + 1, bandAt(1, c.others[i]));
    EXPECT_EQ(composition.positionFits(1, c.x, 0), c.fits) << c.x;
  }
  RectilComposition crossing;
  crossing.setBand(1, bandAt(0, 0.31f));
  EXPECT_TRUE(crossing.positionFits(1, 0.3f, 0)) << "a band of the other direction does not count";
  RectilComposition sanding;
  RectilBand leaving = bandAt(1, 0.31f);
  leaving.sanding = true;
  sanding.setBand(1, leaving);
  EXPECT_TRUE(sanding.positionFits(1, 0.3f, 0)) << "a band being sanded is no longer live";
  EXPECT_TRUE(crossing.positionFits(0, 0.31f, 1)) << "the band being moved is left out";
}

// Openings from the same seed must advance it equally and lay the same bands. There are 2 to 4
// live bands, at least one vertical, each full length, settled by time 2 and 0.011 to 0.032 wide.
// There is one plane, in a corner cell.
TEST(RectilComposition, TheOpeningRepeatsFromOneSeedAndHoldsOneColourPlane) {
  for (std::uint32_t seed : {1u, 77u, 0x12345u, 0xCAFEu}) {
    std::uint32_t a = seed, b = seed;
    RectilComposition first, second;
    first.open(a, 2.0);
    second.open(b, 2.0);
    EXPECT_EQ(a, b);
    EXPECT_GE(first.liveBands(), 2u);
    EXPECT_LE(first.liveBands(), 4u);
    EXPECT_GE(first.bandsFacing(1), 1u);
    for (std::size_t slot = 0; slot < RectilComposition::kBands; ++slot) {
      EXPECT_EQ(first.bands()[slot].position, second.bands()[slot].position);
      if (!first.bands()[slot].active) continue;
      EXPECT_TRUE(first.bands()[slot].fullLength);
      EXPECT_EQ(RectilComposition::settled(first.bands()[slot], 2.0), 1.0f);
      EXPECT_GE(first.bands()[slot].width, 0.011f);
      EXPECT_LE(first.bands()[slot].width, 0.032f);
    }
    const RectilPlane& plane = first.planes()[0];
    EXPECT_TRUE(plane.active);
    EXPECT_TRUE(plane.column == 0 || plane.column == 2);
    EXPECT_TRUE(plane.row == 0 || plane.row == 2);
    EXPECT_FALSE(first.planes()[1].active);
  }
}

TEST(RectilComposition, BeatsReviseWithinTheRules) {
  std::uint32_t state = 99;
  RectilComposition composition;
  composition.open(state, 0);
  std::set<RectilRevision> kinds;
  double now = 0;
  // Each beat's revision is followed by 30 frames of 1/30 s, one second in all. Revisions must
  // respect the band counts, and over 3000 beats every kind except eject must occur.
  for (int beat = 0; beat < 3000; ++beat) {
    const std::size_t before = composition.liveBands();
    const RectilRevision kind = composition.revise(state, now, 0.6f);
    kinds.insert(kind);
    if (before < 3) {
      EXPECT_TRUE(kind == RectilRevision::LayIn || kind == RectilRevision::None) << "too few bands";
    }
    if (before < 4) {
      EXPECT_NE(kind, RectilRevision::Sand) << "sanding needs four live bands";
    }
    EXPECT_NE(kind, RectilRevision::Eject);
    for (int frame = 0; frame < 30; ++frame) composition.advance(now += 1.0 / 30);
    EXPECT_LE(composition.bandsFacing(0), 3u);
    EXPECT_LE(composition.bandsFacing(1), 3u);
    EXPECT_LE(composition.liveBands(), 6u);
  }
  for (RectilRevision kind : {RectilRevision::Shift, RectilRevision::LayIn, RectilRevision::Sand,
                              RectilRevision::Recolour, RectilRevision::Reweight, RectilRevision::Split}) {
    EXPECT_TRUE(kinds.count(kind)) << static_cast<int>(kind);
  }
  // Names are looked up by number, and an out-of-range number such as 9 gives "?".
  EXPECT_STREQ(rectilRevisionName(2), "lay in");
  EXPECT_STREQ(rectilRevisionName(7), "eject");
  EXPECT_STREQ(rectilRevisionName(9), "?");
}

TEST(RectilComposition, TweensEaseAndASandedBandLeavesAFadingTrace) {
  std::uint32_t state = 5;
  RectilComposition composition;
  composition.open(state, 0);
  // Four live bands, the thin central one the first to go.
  composition.setBand(0, bandAt(1, 0.2f, 0.03f));
  composition.setBand(1, bandAt(1, 0.62f, 0.011f));
  composition.setBand(2, bandAt(0, 0.15f, 0.03f));
  composition.setBand(3, bandAt(0, 0.8f, 0.03f));
  composition.setBand(4, RectilBand{});
  composition.setBand(5, RectilBand{});
  RectilRevision kind = RectilRevision::None;
  // Each try revises a copy with a copy of the seed. A try that sands is kept. Any other try only
  // moves the seed on, so the next try draws other numbers.
  for (int tries = 0; tries < 200 && kind != RectilRevision::Sand; ++tries) {
    std::uint32_t probe = state;
    RectilComposition copy = composition;
    kind = copy.revise(probe, 1.0, 0.5f);
    if (kind == RectilRevision::Sand) {
      composition = copy;
    } else {
      state = probe;
    }
  }
  ASSERT_EQ(kind, RectilRevision::Sand);
  EXPECT_TRUE(composition.bands()[1].sanding);
  // Sanding began at 1.0 and lasts 0.85 s. At 1.425, halfway, the width 0.011 is down to 0.0055.
  composition.advance(1.425);
  EXPECT_NEAR(composition.bands()[1].width, 0.0055f, 1e-4f) << "halfway, smootherstep is at a half";
  // By 1.9 the 0.85 s are over. The trace is stamped with the time of this advance and keeps the
  // band's position and width.
  composition.advance(1.9);
  EXPECT_FALSE(composition.bands()[1].active) << "gone after 0.85 s";
  const RectilGhost& ghost = composition.ghosts()[0];
  EXPECT_EQ(ghost.time, 1.9);
  EXPECT_NEAR(ghost.position, 0.62f, 1e-6f);
  EXPECT_NEAR(ghost.width, 0.011f, 1e-6f);

  // The layout is run at the given time, and the first vertex drawn with opacity below 1, the
  // trace's, is returned.
  const auto ghostOpacity = [&](double now) {
    std::vector<RectilVertex> vertices;
    layoutRectil(vertices, composition, now, 1.1001f, 1.1001f, 2.2f, 1.25f);
    for (const RectilVertex& vertex : vertices) {
      if (vertex.opacity < 1) return vertex.opacity;
    }
    return 0.0f;
  };
  // The trace starts at 0.16, is down to 0.04 after 4.5 s, and is gone after 9.5 s.
  EXPECT_NEAR(ghostOpacity(1.9), 0.16f, 1e-6f);
  EXPECT_NEAR(ghostOpacity(1.9 + 4.5), 0.04f, 1e-6f);
  EXPECT_EQ(ghostOpacity(1.9 + 9.5), 0.0f) << "faded out in 9 s";
}

TEST(RectilComposition, PlanesKeepToTheirCells) {
  std::uint32_t state = 3;
  RectilComposition composition;
  composition.open(state, 0);
  for (std::size_t slot = 0; slot < RectilComposition::kBands; ++slot) composition.setBand(slot, RectilBand{});
  composition.setBand(0, bandAt(1, 0.3f));
  composition.setBand(1, bandAt(0, 0.7f));
  RectilPlane plane;
  plane.active = true;
  plane.column = 2;  // only one vertical full band: clamped to the last column
  plane.row = 0;
  // The plane is clamped to the last column, from the vertical band at 0.3 to the edge at 1. Row 0
  // runs from 0 to the horizontal band at 0.7.
  const RectilRect rect = composition.planeRect(plane);
  EXPECT_EQ(rect, (RectilRect{0.3f, 1.0f, 0.0f, 0.7f}));
  // Each slot is coded as slot + 1 in four bits: slot 0 alone gives 1, and slot 4 at 0.1 ahead of
  // it gives (5 << 4) | 1.
  EXPECT_EQ(composition.orderCode(1), 1);
  composition.setBand(4, bandAt(1, 0.1f));
  EXPECT_EQ(composition.orderCode(1), (5 << 4) | 1) << "slots by position, the first in the highest place";
  const RectilList bounds = composition.spanBoundaries(1);
  ASSERT_EQ(bounds.size(), 3u);
  EXPECT_EQ(bounds[1], 0.7f);
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      // The same cell must give the same colour each time, with red above 0.75.
      EXPECT_EQ(RectilComposition::cellColour(column, row), RectilComposition::cellColour(column, row));
      EXPECT_GT(RectilComposition::cellColour(column, row)[0], 0.75f) << "an off-white";
    }
  }
}

TEST(RectilLayout, QuadsStackFromTheWallToTheBandsComingDown) {
  std::uint32_t state = 11;
  RectilComposition composition;
  composition.open(state, 0);
  for (std::size_t slot = 0; slot < RectilComposition::kBands; ++slot) composition.setBand(slot, RectilBand{});
  composition.setBand(0, bandAt(1, 0.3f));
  composition.setBand(1, bandAt(0, 0.7f));
  RectilBand coming = bandAt(1, 0.8f);
  coming.laidIn = 10.0;
  composition.setBand(2, coming);
  RectilBand comingLater = bandAt(0, 0.2f);
  comingLater.laidIn = 10.3;
  composition.setBand(3, comingLater);
  RectilBand shortPartial = bandAt(0, 0.85f, 0.2f);
  shortPartial.fullLength = false;
  shortPartial.startIndex = 1;
  // This span runs 0.7 against a width of 0.2, more than twice the width, so it is drawn.
  shortPartial.endIndex = 2;  // from 0.3 to 1: longer than twice its width, drawn
  composition.setBand(4, shortPartial);
  RectilBand tooShort = bandAt(0, 0.05f, 0.4f);
  tooShort.fullLength = false;
  tooShort.startIndex = 0;
  tooShort.endIndex = 1;  // from 0 to 0.3: shorter than twice its width, left out
  composition.setBand(5, tooShort);
  // At 10.31 the first coming band has been falling 0.31 s and the second 0.01 s.
  composition.advance(10.31);

  std::vector<RectilVertex> vertices;
  const RectilView view = rectilView(1280, 720);
  layoutRectil(vertices, composition, 10.31, view.canvasHalf, view.canvasHalf, view.viewHalfWidth,
               view.viewHalfHeight);
  // Wall, four cells, the plane, two settled full bands, the partial band, then the two coming down.
  ASSERT_EQ(vertices.size(), 6u * (1 + 4 + 1 + 3 + 2));
  EXPECT_EQ(vertices[0].z, -0.05f);
  EXPECT_GT(vertices[0].x * -1, view.viewHalfWidth) << "the wall reaches past the view";
  const RectilVertex& nearest = vertices.back();
  // Seven back from the end is the last vertex of the quad before the final one.
  const RectilVertex& farther = vertices[vertices.size() - 7];
  EXPECT_GT(nearest.z, farther.z) << "the band laid in last is nearest the eye and drawn last";
  // The band laid in at 10.3 has been falling 0.01 s, so its z is 4.84 × (1 − 0.01 / 0.62), about
  // 4.762.
  EXPECT_NEAR(nearest.z, 4.84f * (1 - 0.01f / 0.62f), 1e-4f);
  // The check takes view.canvasHalf at 1280×720 to be 1.1001.
  EXPECT_NEAR(vertices[6].x, -1.1001f, 1e-5f) << "the first cell starts at the canvas's left edge";
}

TEST(RectilLayout, TheViewSeesTheCanvasFillingMostOfTheHeight) {
  // The canvas top at (0, canvasHalf) must project to 0.88 of the clip height with depth between 0
  // and 1. This holds for 1280×720 and for a 0×0 picture, which counts as aspect 1.
  for (auto [width, height] : {std::pair{1280u, 720u}, std::pair{0u, 0u}}) {
    const RectilView view = rectilView(width, height);
    const float top[4] = {0, view.canvasHalf, 0, 1};
    float clip[4] = {};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) clip[r] += view.matrix.at(r, c) * top[c];
    }
    EXPECT_NEAR(clip[1] / clip[3], 0.88f, 1e-4f);
    EXPECT_GT(clip[2] / clip[3], 0.0f);
    EXPECT_LT(clip[2] / clip[3], 1.0f);
  }
  EXPECT_EQ(rectilView(0, 0).aspect, 1.0f);
  // The half width is the half height scaled by 16:9: 1.2501134 × 1280 / 720, about 2.2224.
  EXPECT_NEAR(rectilView(1280, 720).viewHalfWidth, 1.2501134f * 1280 / 720, 1e-5f);
}

}  // namespace
}  // namespace lum
