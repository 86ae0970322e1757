// The Falls' station wagon: when the music brings it and sends it off, where it is along its visit (the joins of
// the timeline are seamless, it parks 2 m beyond the falls' edge), its record, and a mesh whose faces look out.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "places/vol3/falls/FallsWagon.h"

namespace lum {
namespace {

// Headings are in radians; π/2 is the heading the wagon holds on the lane in the cases below.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

TEST(FallsWagonPose, TheTimelineJoinsWithoutAJump) {
  const float w = 3.0f;
  // With half width w = 3, laneX = -3.9117174 - 5 = -8.9117174, and adding 3.9117174 gives -5, the
  // parked x, 2 m beyond the half width.
  const float laneX = -3.9117174f - (w + 2.0f);
  struct Case {
    double at;
    float x, z, heading;
  };
  // Each time is a join of the timeline: 6.0 and 41.5 are on the lane with heading π/2, and 10.5
  // and 36.5 are both at the parked pose.
  const std::vector<Case> cases = {{6.0, laneX, 3.6f, kHalfPi},
                                   {10.5, laneX + 3.9117174f, 6.764256f, 0.21048677f},
                                   {36.5, laneX + 3.9117174f, 6.764256f, 0.21048677f},
                                   {41.5, laneX, 3.6f, kHalfPi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // Poses 1e-4 s either side of a join must agree within 2e-3, so no stage jumps in place or
    // heading.
    for (const double t : {c.at - 1e-4, c.at + 1e-4}) {
      const FallsWagonPose pose = fallsWagonPose(t, w);
      EXPECT_TRUE(pose.present);
      EXPECT_NEAR(pose.x, c.x, 2e-3f);
      EXPECT_NEAR(pose.z, c.z, 2e-3f);
      EXPECT_NEAR(pose.heading, c.heading, 2e-3f);
    }
  }
}

TEST(FallsWagonPose, AlongTheVisit) {
  struct Case {
    const char* what;
    double at;
    float halfWidth;
    bool present;
    float x;  // NAN: not checked
    float brake, reverse, lights;
  };
  // At t = 0 the wagon is 24 m further down the lane, -8.9117174 - 24 = -32.9117174 for half width
  // 3; t = -5 reads the same as t = 0.
  const std::vector<Case> cases = {
      {"far down the lane, coming", 0.0, 3.0f, true, -3.9117174f - 5.0f - 24.0f, 0.0f, 0.0f, 1.0f},
      {"parked with the lamps fading", 11.75, 3.0f, true, -5.0f, 0.5f, 0.0f, 0.5f},
      {"parked 2 m beyond a wide falls", 20.0, 10.0f, true, -12.0f, 0.0f, 0.0f, 0.0f},
      {"backing out", 38.0, 3.0f, true, NAN, 0.0f, 1.0f, 1.0f},
      {"gone", 48.5, 3.0f, false, NAN, 0.0f, 0.0f, 0.0f},
      {"before the visit counts as its start", -5.0, 3.0f, true, -3.9117174f - 5.0f - 24.0f, 0.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FallsWagonPose pose = fallsWagonPose(c.at, c.halfWidth);
    EXPECT_EQ(pose.present, c.present);
    // A NAN x skips the position check for the stages whose x is not pinned here.
    if (!std::isnan(c.x)) {
      EXPECT_NEAR(pose.x, c.x, 1e-4f);
    }
    EXPECT_NEAR(pose.brake, c.brake, 1e-4f);
    EXPECT_EQ(pose.reverse, c.reverse);
    EXPECT_NEAR(pose.lights, c.lights, 1e-4f);
  }
  // The checked entries read as a row-major 4×4 transform: rotation by the heading about the
  // vertical axis in [0], [2] and [8], x in [3], z in [11], and [15] is 1 while the wagon is
  // present.
  const FallsWagonRecord record = fallsWagonRecord(fallsWagonPose(20.0, 3.0f));
  EXPECT_NEAR(record[0], std::cos(0.21048677f), 1e-6f);
  EXPECT_NEAR(record[2], std::sin(0.21048677f), 1e-6f);
  EXPECT_NEAR(record[3], -5.0f, 1e-4f);
  EXPECT_NEAR(record[8], -std::sin(0.21048677f), 1e-6f);
  EXPECT_NEAR(record[11], 6.764256f, 1e-5f);
  EXPECT_EQ(record[15], 1.0f);
  // At 49.5, after the 48.5 at which the pose reads gone, the last entry is 0.
  EXPECT_EQ(fallsWagonRecord(fallsWagonPose(49.5, 3.0f))[15], 0.0f);
}

// One frame of the schedule: its section event and its level.
struct Frame {
  // The defaults make a loud frame: section 0, level 0.5, 0.1 s long.
  std::int32_t section = 0;
  float level = 0.5f;
  double dt = 0.1;
};

TEST(FallsWagonSchedule, TheMusicBringsItAndSendsItOff) {
  struct Case {
    const char* what;
    bool forced;
    std::vector<Frame> frames;
    bool active;
    double time;
  };
  const Frame loud{};
  const Frame quieter{2, 0.5f, 0.1};
  // A silent frame lasts 0.5 s, so three make exactly the 1.5 s that brings the wagon, and two
  // make only 1.0 s.
  const Frame silent{0, 0.0f, 0.5};
  std::vector<Frame> parked(140, loud);  // 14 s of music after it came: settled at 13 s
  parked.insert(parked.begin(), quieter);
  std::vector<Frame> sentOff = parked;
  // One section-1 frame while parked puts the time at 36.5, the leave join of the pose timeline.
  sentOff.push_back({1, 0.5f, 0.1});
  std::vector<Frame> comingAgain = {quieter, loud, quieter};
  std::vector<Frame> gone = sentOff;
  // The 121 loud frames add 12.1 s after leaving, and 36.5 + 12 = 48.5 is where the pose reads
  // gone, so the schedule is inactive with its time back at 0.
  gone.insert(gone.end(), 121, loud);
  // In the forced case the second frame advances the time by 0.1 rather than restarting it, and a
  // second quieter turn while the wagon is coming leaves the time at 0.2.
  const std::vector<Case> cases = {
      {"music alone leaves it away", false, std::vector<Frame>(50, loud), false, 0.0},
      {"the music turning quieter brings it", false, {loud, quieter}, true, 0.0},
      {"silence of exactly 1.5 s brings it", false, {silent, silent, silent}, true, 0.0},
      {"silence of 1.0 s does not", false, {silent, silent}, false, 0.0},
      {"a level of 0.01 resets the silence", false, {silent, silent, {0, 0.01f, 0.5}, silent}, false, 0.0},
      {"forced: it comes at the first frame", true, {loud}, true, 0.0},
      {"forced once: the next visit is the music's", true, {loud, loud}, true, 0.1},
      {"a quieter turn on its way changes nothing", false, comingAgain, true, 0.2},
      {"parked, it waits for the music", false, parked, true, 13.0},
      {"any section event while parked sends it off", false, sentOff, true, 36.5},
      {"it is gone 12 s after it left", false, gone, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FallsWagonSchedule schedule(c.forced);
    for (const Frame& f : c.frames) schedule.step(f.section, f.dt, f.level);
    EXPECT_EQ(schedule.active(), c.active);
    EXPECT_NEAR(schedule.time(), c.time, 1e-6);
  }
  // Replaying the gone frames on a fresh schedule counts one finished visit, and its record's last
  // entry is 0, as for an absent pose.
  FallsWagonSchedule schedule(false);
  for (const Frame& f : gone) schedule.step(f.section, f.dt, f.level);
  EXPECT_EQ(schedule.passed(), 1u);
  EXPECT_EQ(schedule.record(3.0f)[15], 0.0f);
}

TEST(FallsWagonMesh, EveryFaceLooksOutwards) {
  const FallsWagonMesh mesh = buildWagonMesh();
  // Corners index points three to a triangle.
  ASSERT_EQ(mesh.corners.size() % 3, 0u);
  struct Outward {
    const char* what;
    int material;
    float from[3];  // a point inside the piece the faces must look away from
    bool sidesOnly;  // only the x of the look matters (the wheels' outer faces and hubcaps)
  };
  const std::vector<Outward> checks = {{"paint", 0, {0.0f, 0.7f, 0.0f}, false},
                                       {"glass", 1, {0.0f, 1.1f, -0.8f}, false},
                                       {"headlamps", 4, {0.0f, 0.75f, 0.0f}, false},
                                       {"tail lamps", 5, {0.0f, 0.9f, 0.0f}, false},
                                       {"hubcaps", 2, {0.0f, 0.31f, 1.32f}, true}};
  for (const Outward& check : checks) {
    SCOPED_TRACE(check.what);
    int faces = 0;
    for (std::size_t t = 0; t < mesh.corners.size(); t += 3) {
      const RayVertex& a = mesh.points[mesh.corners[t]];
      // A triangle's material is read from its first corner's u, truncated to int, and triangles
      // of other materials are skipped.
      if (int(a.u) != check.material) continue;
      // For the hubcaps only faces whose normal points mostly along x (|x| ≥ 0.9) are checked, and
      // only the x part of the look counts.
      if (check.sidesOnly && std::fabs(a.normal[0]) < 0.9f) continue;
      // look is the dot product of the first corner's normal with the vector from the inside point
      // to the triangle's centroid, and it must be positive, facing away.
      float look = 0;
      for (int k = 0; k < 3; ++k) {
        const float centroid = (a.position[k] + mesh.points[mesh.corners[t + 1]].position[k] +
                                mesh.points[mesh.corners[t + 2]].position[k]) / 3.0f;
        if (!check.sidesOnly || k == 0) look += a.normal[k] * (centroid - check.from[k]);
      }
      EXPECT_GT(look, 0.0f) << "triangle " << t / 3;
      ++faces;
    }
    // Each checked material must have at least one triangle, so the check cannot pass with nothing
    // looked at.
    EXPECT_GT(faces, 0);
  }
  // Every corner must index an existing point.
  for (const std::uint32_t corner : mesh.corners) ASSERT_LT(corner, mesh.points.size());
}

}  // namespace
}  // namespace lum
