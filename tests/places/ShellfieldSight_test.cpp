// What of the Shellfield's window the eye may see: boxes in front of it show, boxes behind it or off to a side
// do not, a box straddling the view shows though its corners lie outside, and the runs of a list that show are
// gathered into spans that bridge short hidden stretches and end at the list's last item.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/common/Camera.h"
#include "places/vol1/ShellfieldEffect.h"
#include "places/vol1/ShellfieldSight.h"

namespace lum {
namespace {

// The Shellfield's own eye at its first frame: near the origin, looking down +z at a picture of 16 by 9.
Matrix4 firstView() { return shellfieldFlight(0, 16.0f / 9.0f).matrix; }

float eyeHeight() { return shellfieldFlight(0, 16.0f / 9.0f).eye[1]; }

const float (&firstEye())[3] {
  static const ShellfieldView view = shellfieldFlight(0, 16.0f / 9.0f);
  return view.eye;
}

ShellfieldBox box(float x0, float x1, float z0, float z1) {
  const float y = eyeHeight() - 0.3f;
  return ShellfieldBox{{x0, y, z0}, {x1, y + 0.1f, z1}};
}

TEST(ShellfieldSight, ABoxShowsWhenItMayReachIntoTheView) {
  const struct Case {
    const char* what;
    ShellfieldBox box;
    bool shows;
  } cases[] = {
      {"straight ahead", box(-0.2f, 0.2f, 10, 10.4f), true},
      {"far ahead", box(-0.2f, 0.2f, 50, 50.4f), true},
      {"behind the eye", box(-0.2f, 0.2f, -3, -2.6f), false},
      {"far to the right near the eye", box(20, 20.4f, 5, 5.4f), false},
      {"far to the left near the eye", box(-20.4f, -20, 5, 5.4f), false},
      {"just inside the left edge", box(-6.8f, -6.2f, 10, 10.4f), true},
      {"across the whole view just ahead, its corners outside",
       ShellfieldBox{{-5, eyeHeight() - 0.05f, 0.4f}, {5, eyeHeight() + 0.05f, 0.45f}}, true},
      {"just ahead but below the view", box(-0.2f, 0.2f, 0.4f, 0.45f), false},
      {"behind the eye, reaching round to the front", box(-0.2f, 0.2f, -3, 1), true},
      {"high above the view", ShellfieldBox{{-0.2f, 40, 10}, {0.2f, 41, 10.4f}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellfieldSight::mayShow(c.box, firstView()), c.shows) << c.what;
}

TEST(ShellfieldSight, TubesAndBeadsEndWhereTheHazeIsWhole) {
  const struct Case {
    ShellfieldBox box;
    bool within;
  } cases[] = {
      {box(-0.2f, 0.2f, 45, 45.4f), true},
      {box(-0.2f, 0.2f, 46.2f, 46.6f), false},
      {box(40, 41, 30, 31), false},   // 40 across and 30 ahead: 50 away
      {box(-60, 60, 45.9f, 47), true},  // its nearest point straight ahead
      {box(-0.2f, 0.2f, -46.6f, -46.2f), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellfieldSight::within(c.box, firstEye(), ShellfieldSight::kHazedAway), c.within)
        << c.box.low[0] << ", " << c.box.low[2];
  }
  // A row of beads straight ahead past the haze draws nothing, though the view reaches it.
  ShellfieldSight sight;
  std::vector<ShellfieldBead> far(8);
  for (ShellfieldBead& bead : far) {
    bead.position[1] = eyeHeight();
    bead.position[2] = 50;
  }
  sight.keepBeads(far);
  EXPECT_TRUE(sight.beadSpans(firstView(), firstEye()).empty());
}

// A row of beads along x at 10 units ahead: only those within the view's width show.
std::vector<ShellfieldBead> rowOfBeads(std::size_t count, float spacing) {
  std::vector<ShellfieldBead> beads(count);
  for (std::size_t i = 0; i < count; ++i) {
    beads[i].position[0] = spacing * (float(i) - 0.5f * float(count));
    beads[i].position[1] = eyeHeight() - 0.3f;
    beads[i].position[2] = 10;
    beads[i].radius = 0.02f;
  }
  return beads;
}

TEST(ShellfieldSight, TheRunsThatShowGatherIntoSpans) {
  ShellfieldSight sight;
  // 145 beads 0.45 apart: the view's 13.6 units across at 10 ahead take the middle of the row.
  sight.keepBeads(rowOfBeads(145, 0.45f));
  const std::vector<ShellfieldSpan> middle = sight.beadSpans(firstView(), firstEye());
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_GT(middle[0].first, 40u);
  EXPECT_LT(middle[0].first + middle[0].count, 105u);
  EXPECT_EQ(middle[0].first % ShellfieldSight::kRunItems, 0u);

  // Two beads a run apart with hidden runs between them: a short gap is bridged, a long one is not.
  const struct Case {
    std::uint32_t gapRuns;
    std::size_t spans;
  } cases[] = {{ShellfieldSight::kBridgedRuns, 1}, {ShellfieldSight::kBridgedRuns + 1, 2}};
  for (const Case& c : cases) {
    std::vector<ShellfieldBead> beads = rowOfBeads(ShellfieldSight::kRunItems * (c.gapRuns + 2), 0.01f);
    for (std::uint32_t i = ShellfieldSight::kRunItems; i < ShellfieldSight::kRunItems * (c.gapRuns + 1); ++i) {
      beads[i].position[2] = -10;  // behind the eye
    }
    sight.keepBeads(beads);
    const std::vector<ShellfieldSpan> spans = sight.beadSpans(firstView(), firstEye());
    ASSERT_EQ(spans.size(), c.spans) << c.gapRuns;
    EXPECT_EQ(spans.front().first, 0u);
    EXPECT_EQ(spans.back().first + spans.back().count, beads.size()) << c.gapRuns;
  }

  // A list that does not fill its last run ends the last span at its last item.
  sight.keepBeads(rowOfBeads(ShellfieldSight::kRunItems + 1, 0.01f));
  const std::vector<ShellfieldSpan> shortList = sight.beadSpans(firstView(), firstEye());
  ASSERT_EQ(shortList.size(), 1u);
  EXPECT_EQ(shortList[0].count, ShellfieldSight::kRunItems + 1);
}

// A whole window seen from its own eye: less than all of it shows (the eye sees nothing behind it or far to
// its sides, nor past the haze), and every part a corner of which projects inside the picture this side of the
// haze is drawn.
TEST(ShellfieldSight, AWindowShowsWhatItsEyeSeesAndNoMore) {
  ShellfieldWindowBuilder builder;
  builder.buildHere(0, 22.5f, 0);
  ShellfieldSight sight;
  sight.keepLattice(builder.lattice());
  const Matrix4 view = firstView();
  const std::vector<ShellfieldSpan>& spans = sight.latticeSpans(view, firstEye());
  std::vector<bool> drawn(kShellfieldEdges, false);
  std::size_t drawnEdges = 0;
  for (const ShellfieldSpan& span : spans) {
    for (std::uint32_t e = span.first; e < span.first + span.count; ++e) drawn[e] = true;
    drawnEdges += span.count;
  }
  EXPECT_LT(drawnEdges, kShellfieldEdges * 7 / 10);
  EXPECT_GT(drawnEdges, kShellfieldEdges / 4);
  std::size_t seenAndLeftOut = 0;
  for (std::size_t e = 0; e < kShellfieldEdges; ++e) {
    for (std::size_t p = 4 * e; p < 4 * e + 4; ++p) {
      const float* at = builder.lattice()[p].position;
      float clip[4] = {0, 0, 0, 0};
      for (int row = 0; row < 4; ++row) {
        clip[row] = view.at(row, 0) * at[0] + view.at(row, 1) * at[1] + view.at(row, 2) * at[2] + view.at(row, 3);
      }
      const float across = std::hypot(at[0] - firstEye()[0], at[2] - firstEye()[2]);
      const bool inside = clip[3] > 0 && std::abs(clip[0]) <= clip[3] && std::abs(clip[1]) <= clip[3] &&
                          across < ShellfieldSight::kHazedAway;
      if (inside && !drawn[e]) ++seenAndLeftOut;
    }
  }
  EXPECT_EQ(seenAndLeftOut, 0u);
}

}  // namespace
}  // namespace lum
