// How each group of the pond's skaters chooses its turn and moves: the woman alone follows the melody and now
// and then skates a figure, the couple and the parent and child go round ellipses of their own, and all keep
// inside the pond and the view, away from each other and clear of the learner in the foreground.
#include <algorithm>
#include <cmath>

#include "places/vol8/PondSkaters.h"
#include "places/vol8/PondView.h"

namespace lum {

namespace {

// One full turn in radians; std::remainder with it keeps headings between -pi and pi.
constexpr float kTwoPi = 6.28318531f;
// The tightest curvature a group may steer, per metre travelled (a turn radius of about 3.1 m).
// learnerCurvature also sweeps its 17 candidates across -0.32..0.32 in steps of 0.04.
constexpr float kMostCurvature = 0.32f;

// Tests whether a point is on or inside the pond's outer ellipse, centred at (0, 42) with
// semi-axes 24 in x and 34 in z. For example (24, 42) gives 1 and passes. moveGroup pulls groups
// back onto this same ellipse.
bool insideOuterEdge(float x, float z) {
  const float a = x / 24, b = (z - 42) / 34;
  return a * a + b * b <= 1;
}

}  // namespace

// Blocking is tested in two stages. First, a point closer than reach plus a disc's radius to
// either of the learner's two discs is blocked; reach is the larger half-extent plus 1 plus
// discMargin. Second, the box's eight corners (both half-extents, at heights 0 and 2) are
// projected through the view and their screen bounds are tested against screenBox, widened by
// screenMargin + 0.008. An inactive obstacle never blocks. Negative margins shrink both tests.
bool LearnerObstacle::blocks(float x, float z, float heading, float halfWidth, float halfLength, float discMargin,
                             float screenMargin) const {
  if (!active) return false;
  const float reach = std::max(halfWidth, halfLength) + 1 + discMargin;
  if (std::hypot(x - behindCentre[0], z - behindCentre[1]) < reach + behindRadius) return true;
  if (std::hypot(x - aheadCentre[0], z - aheadCentre[1]) < reach + aheadRadius) return true;
  // Side axis (cos h, -sin h) and forward axis (sin h, cos h), where heading 0 faces +z. This
  // matches how moveGroup advances x and z.
  const float sx = std::cos(heading), sz = -std::sin(heading), fx = std::sin(heading), fz = std::cos(heading);
  float least[2] = {1e9f, 1e9f}, most[2] = {-1e9f, -1e9f};
  for (int corner = 0; corner < 8; ++corner) {
    const float a = (corner & 1) ? halfWidth : -halfWidth, b = (corner & 2) ? halfLength : -halfLength;
    const float y = (corner & 4) ? 2.0f : 0.0f;
    const pond::ViewPoint p = pond::seen(x + a * sx + b * fx, y, z + a * sz + b * fz);
    // A corner at or behind 0.05 of depth has no usable u and v, so it counts as blocked rather
    // than being divided through.
    if (p.depth <= 0.05f) return true;
    least[0] = std::min(least[0], p.u);
    least[1] = std::min(least[1], p.v);
    most[0] = std::max(most[0], p.u);
    most[1] = std::max(most[1], p.v);
  }
  // The boxes are compared as least u, least v, greatest u, greatest v. They overlap only when
  // their intervals overlap on both screen axes.
  const float m = screenMargin + 0.008f;
  return least[0] < screenBox[2] + m && least[1] < screenBox[3] + m && screenBox[0] - m < most[0] &&
         screenBox[1] - m < most[1];
}

// Searches the four axis directions and the four diagonals (kD is about 1/sqrt 2) in 0.05 m steps,
// up to 30 m. A ray stops when it leaves the outer ellipse. Each later ray searches only strictly
// nearer than the best distance found so far, so on a tie the earlier direction wins. Returns
// false, with outX and outZ left untouched, when no ray finds a free spot.
bool LearnerObstacle::nearestFree(float x, float z, float heading, float halfWidth, float halfLength,
                                  float discMargin, float screenMargin, float& outX, float& outZ) const {
  constexpr float kD = 0.70711f;
  const float ways[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {kD, kD}, {-kD, kD}, {kD, -kD}, {-kD, -kD}};
  float best = -1;
  for (const auto& way : ways) {
    const float bound = best < 0 ? 30.0f : std::min(30.0f, best);
    // The first step is 0.05, so once the best is within 0.05 no later ray can beat it.
    if (best >= 0 && bound <= 0.05f) break;
    for (int k = 1;; ++k) {
      const float t = 0.05f * float(k);
      // Written as a negation so that a NaN bound also ends the ray.
      if (!(t < bound)) break;
      const float px = x + way[0] * t, pz = z + way[1] * t;
      if (!insideOuterEdge(px, pz)) break;
      if (!blocks(px, pz, heading, halfWidth, halfLength, discMargin, screenMargin)) {
        best = t;
        outX = px;
        outZ = pz;
        break;
      }
    }
  }
  return best >= 0;
}

// The group's skaters occupy skaterList[first, first + count). The half-width is 0.65 plus the
// farthest side offset among them. For example, sides of -0.4 and 0.4 give 1.05.
float PondSkaters::boxHalfWidth(const SkaterGroup& group) const {
  float widest = 0;
  for (int i = group.first; i < group.first + group.count; ++i) widest = std::max(widest, std::fabs(skaterList[i].side));
  return 0.65f + widest;
}

// Samples six points along a circular arc of curvature k that starts at the group's position and
// heading. The first sample is always 0.3 m ahead, and the rest lie at 10% to 100% of length. Each
// sample must be inside the outer ellipse and unblocked, tested with the arc's tangent heading h +
// k·s.
bool PondSkaters::arcIsClear(const SkaterGroup& group, float k, float length, float halfWidth) const {
  const float h = group.heading;
  const float distances[6] = {0.3f, 0.1f * length, 0.25f * length, 0.5f * length, 0.75f * length, length};
  for (float s : distances) {
    float px, pz;
    // For a near-zero k the arc formula would divide by almost nothing, so the arc is taken as a
    // straight line.
    if (std::fabs(k) <= 0.0001f) {
      px = group.x + s * std::sin(h);
      pz = group.z + s * std::cos(h);
    } else {
      // These are the integral of (sin(h + kσ), cos(h + kσ)) from 0 to s. For example, h = 0, k =
      // 0.2 and s = 5 give px ≈ x + 2.30 and pz ≈ z + 4.21.
      px = group.x + (std::cos(h) - std::cos(h + k * s)) / k;
      pz = group.z + (std::sin(h + k * s) - std::sin(h)) / k;
    }
    if (!insideOuterEdge(px, pz)) return false;
    if (obstacle.blocks(px, pz, h + k * s, halfWidth, 0.65f, 1.0f, 0.006f)) return false;
  }
  return true;
}

// Once the melody has arrived, only a voiced, finite pitch counts as a note: an unvoiced melody
// does not fall back to the spectral centroid. Before that, the centroid divided by 1.6 stands in
// for the note unless it is quiet. The turn is the note's distance from its running average, in
// sevenths, clamped to ±1.5 and scaled by 0.22. For example, a note 7 above the average gives
// 0.22. With no note, the turn eases back toward zero.
float PondSkaters::melodyCurvature(SkaterGroup& group, const PondHearing& hearing, double step) {
  bool hasNote = false;
  float note = 0;
  if (hearing.melodyOn) {
    hasNote = hearing.voiced && std::isfinite(hearing.note);
    note = hearing.note;
  } else if (!levels.quiet && hearing.centroid > 0 && std::isfinite(hearing.centroid)) {
    hasNote = true;
    note = hearing.centroid / 1.6f;
  }
  if (hasNote) {
    // The first note seeds the average, so the first note itself produces no turn.
    if (!group.noteAverageSet) {
      group.noteAverageSet = 1;
      group.noteAverage = note;
    }
    if (step > 0) group.noteAverage = approach(group.noteAverage, note, step, 6);
    group.melodyTurn = std::clamp((note - group.noteAverage) / 7, -1.5f, 1.5f) * 0.22f;
  } else if (step > 0) {
    group.melodyTurn = approach(group.melodyTurn, 0, step, 1.5);
  }
  return group.melodyTurn;
}

// The group pursues figureTarget. The straight path to the target is probed at eighths against the
// learner. Within 2 m of the target, or when that path is blocked, the figure advances: stage 1
// mirrors the target's x, stage 2 heads to (±6, 32.3) on the side of the current target, and any
// other stage ends the figure. The returned curvature aims at the target as it was before it
// advanced.
float PondSkaters::figureCurvature(SkaterGroup& group, float halfWidth) {
  const float tx = group.figureTarget[0], tz = group.figureTarget[1];
  const float wanted = pursuit(group.x, group.z, group.heading, tx, tz);
  const float dx = tx - group.x, dz = tz - group.z, way = std::atan2(dx, dz);
  bool blocked = false;
  for (int k = 1; k <= 8 && !blocked; ++k) {
    const float f = float(k) / 8;
    blocked = obstacle.blocks(group.x + f * dx, group.z + f * dz, way, halfWidth, 0.65f, 0.8f, 0.004f);
  }
  if (std::hypot(dx, dz) < 2 || blocked) {
    if (group.figureStage == 1) {
      group.figureStage = 2;
      group.figureTarget[0] = -tx;
    } else if (group.figureStage == 2) {
      group.figureStage = 3;
      group.figureTarget[0] = tx > 0 ? 6.0f : -6.0f;
      group.figureTarget[1] = 32.3f;
    } else {
      group.figureOn = 0;
      group.figureStage = 0;
    }
  }
  return wanted;
}

// Avoidance has three tiers. If the box already overlaps the learner and a free spot exists, the
// group steers to that spot. Otherwise, if the arc of the clamped wanted curvature is clear,
// wanted is returned unchanged. Otherwise the clear candidate nearest to it is used, with the
// lower candidate winning ties because of the strict <. If no candidate is clear, the group turns
// fully away.
float PondSkaters::learnerCurvature(SkaterGroup& group, float wanted, float lookAhead, float halfWidth) {
  float freeX = 0, freeZ = 0;
  if (obstacle.blocks(group.x, group.z, group.heading, halfWidth, 0.65f, 0, 0) &&
      obstacle.nearestFree(group.x, group.z, group.heading, halfWidth, 0.65f, 0.3f, 0.002f, freeX, freeZ)) {
    group.avoiding = 1;
    return pursuit(group.x, group.z, group.heading, freeX, freeZ);
  }
  // The probed arc is at least 3 m long. For example, a lookAhead of 4 gives 8.4 m.
  const float length = std::max(3.0f, 1.6f * lookAhead + 2);
  const float w = std::clamp(wanted, -kMostCurvature, kMostCurvature);
  if (arcIsClear(group, w, length, halfWidth)) return wanted;
  group.avoiding = 1;
  float best = 0, bestGap = 1e9f;
  for (int i = 0; i <= 16; ++i) {
    const float candidate = -0.32f + 0.04f * float(i);
    const float gap = std::fabs(candidate - w);
    if (gap < bestGap && arcIsClear(group, candidate, length, halfWidth)) {
      best = candidate;
      bestGap = gap;
    }
  }
  if (bestGap < 1e9f) return best;
  // This is the learner's offset along the side axis. A positive curvature turns toward that axis,
  // so a learner on that side (offset ≥ 0) gets -0.32, turning away from it.
  const float offset = (obstacle.behindCentre[0] - group.x) * std::cos(group.heading) -
                       (obstacle.behindCentre[1] - group.z) * std::sin(group.heading);
  return offset >= 0 ? -kMostCurvature : kMostCurvature;
}

// Group type 0 follows the melody, or its figure while one is on. Other groups chase a point ahead
// on their own ellipse. The result is then blended toward the pond's centre near the edges and the
// view's sides, nudged away from other groups, and routed round the learner. Finally it is clamped
// and eased in, more slowly while avoiding. A step of 0 leaves the curvature as it was.
void PondSkaters::steerGroup(SkaterGroup& group, int type, const PondHearing& hearing, double step) {
  const float h = group.heading;
  const float halfWidth = boxHalfWidth(group);
  float wanted = 0;
  if (type == 0) {
    wanted = melodyCurvature(group, hearing, step);
    if (group.figureOn) wanted = figureCurvature(group, halfWidth);
  } else {
    const float cx = group.pathCentre[0], cz = group.pathCentre[1], rx = group.pathRadii[0], rz = group.pathRadii[1];
    // a is the ellipse angle of the group's position with each axis scaled to unit length. aim
    // moves ahead by the arc distance divided by the mean radius. For example, speed 2 with radii
    // 8 and 6 moves 3.2/7 ≈ 0.46 rad ahead, in the direction of pathDirection's sign.
    const float a = std::atan2((group.z - cz) / rz, (group.x - cx) / rx);
    const float aim = a + group.pathDirection * (0.5f * group.speed + 2.2f) / ((rx + rz) / 2);
    wanted = pursuit(group.x, group.z, h, cx + rx * std::cos(aim), cz + rz * std::sin(aim));
  }
  // The probe point lies 0.8·speed + 2 m ahead. During a figure it stops at the target, so the
  // probe never reaches past it.
  float lookAhead = 0.8f * group.speed + 2;
  if (group.figureOn) {
    lookAhead = std::min(lookAhead, std::hypot(group.figureTarget[0] - group.x, group.figureTarget[1] - group.z));
  }
  const float qx = group.x + lookAhead * std::sin(h), qz = group.z + lookAhead * std::cos(h);
  // This ellipse (centre (0, 40), semi-axes 13 and 14) is smaller than the outer edge. edge is
  // negative inside it. A figure forces edge to at most -0.5, so only the view test below can pull
  // a figure toward the centre.
  float edge = std::sqrt((qx / 13) * (qx / 13) + ((qz - 40) / 14) * ((qz - 40) / 14)) - 1;
  if (group.figureOn) edge = std::min(edge, -0.5f);
  // This is the view depth of the probe point on the ice: kTiltCos·z + kTiltSin·1.85. A probe
  // behind the eye, or too far to the side for its depth, raises edge to at least 0.3.
  const float depth = 0.10327f + pond::kTiltCos * qz;
  if (depth <= 0 || std::fabs(qx) >= 0.405f * depth - 1.5f) edge = std::max(edge, 0.3f);
  // The blend weight is 0 for edge ≤ -0.2 and 1 for edge ≥ 0.35. For example, edge 0.075 gives
  // 0.5.
  const float k = std::clamp((edge + 0.2f) / 0.55f, 0.0f, 1.0f);
  const bool atCentre = std::hypot(group.x, group.z - 40) < 0.001f;
  // Exactly at the centre pursuit has no direction to give, so the group turns with +0.3.
  const float centre = atCentre || pursuit(group.x, group.z, h, 0, 40) >= 0 ? 0.3f : -0.3f;
  wanted = (1 - k) * wanted + k * centre;
  for (const SkaterGroup& other : groups) {
    if (&other == &group) continue;
    const float dx = other.x - group.x, dz = other.z - group.z, distance = std::hypot(dx, dz);
    // Only groups within 3.2 m, and no more than 0.3 m behind, push on the curvature. The push is
    // up to 0.4, away from the side they are on, and shrinks linearly with distance: at 1.6 m it
    // is 0.2.
    if (distance > 0.001f && distance < 3.2f && dx * std::sin(h) + dz * std::cos(h) > -0.3f) {
      wanted += (1 - distance / 3.2f) * (dx * std::cos(h) - dz * std::sin(h) >= 0 ? -0.4f : 0.4f);
    }
  }
  // avoiding is reset on every call before learnerCurvature may set it. Both the easing rate below
  // and moveGroup's extra drag read it.
  group.avoiding = 0;
  if (obstacle.active) wanted = learnerCurvature(group, wanted, lookAhead, halfWidth);
  const float target = std::clamp(wanted, -kMostCurvature, kMostCurvature);
  if (step > 0) group.curvature = approach(group.curvature, target, step, group.avoiding == 1 ? 0.15 : 0.35);
}

// Speed is integrated from push minus drag, heading from curvature times distance travelled, and
// then position. The group is next pushed out of the learner, by at most min(4.5·step, 0.15) m per
// step, toward the nearest free spot. Last, it is pulled back inside the outer ellipse. correction
// records how far these two pushes moved the group this step.
void PondSkaters::moveGroup(SkaterGroup& group, double step) {
  float braking = 0;
  for (int i = group.first; i < group.first + group.count; ++i) braking = std::max(braking, skaterList[i].braking);
  const float v = group.speed;
  // Drag is a floor, plus a quadratic in speed, plus braking, plus a turning term. For example, v
  // = 3 with curvature 0.1 and no braking gives 0.05 + 0.108 + 0.03 = 0.188.
  float drag = 0.05f + 0.012f * v * v + 0.7f * braking + 0.1f * std::fabs(group.curvature) * v;
  // While avoiding, groups faster than 1.5 slow down harder.
  if (group.avoiding == 1) drag += 0.6f * std::max(0.0f, v - 1.5f);
  group.speed = std::max(0.0f, v + float(step) * (group.pushForce - drag));
  if (levels.quiet && group.speed < 0.02f) group.speed = 0;
  group.heading = std::remainder(group.heading + group.curvature * float(step) * group.speed, kTwoPi);
  group.x += float(step) * group.speed * std::sin(group.heading);
  group.z += float(step) * group.speed * std::cos(group.heading);
  group.correction[0] = group.correction[1] = 0;
  const float halfWidth = boxHalfWidth(group);
  float freeX = 0, freeZ = 0;
  // The negative margins shrink the learner's zone, so only deeper overlaps are corrected, and
  // each correction aims just outside the shrunken zone.
  if (obstacle.active && obstacle.blocks(group.x, group.z, group.heading, halfWidth, 0.65f, -0.5f, -0.004f) &&
      obstacle.nearestFree(group.x, group.z, group.heading, halfWidth, 0.65f, -0.48f, -0.0035f, freeX, freeZ)) {
    const float dx = freeX - group.x, dz = freeZ - group.z, distance = std::hypot(dx, dz);
    const float most = std::min(4.5f * float(step), 0.15f);
    const float scale = distance > most ? most / distance : 1.0f;
    group.x += dx * scale;
    group.z += dz * scale;
    group.correction[0] += dx * scale;
    group.correction[1] += dz * scale;
  }
  // e is the same normalised radius as insideOuterEdge. A group outside is scaled back onto the
  // edge along the line from (0, 42).
  const float e = std::sqrt((group.x / 24) * (group.x / 24) + ((group.z - 42) / 34) * ((group.z - 42) / 34));
  if (e > 1) {
    const float nx = group.x / e, nz = 42 + (group.z - 42) / e;
    group.correction[0] += nx - group.x;
    group.correction[1] += nz - group.z;
    group.x = nx;
    group.z = nz;
    // The outward normal is the ellipse's gradient, using 576 = 24² and 1156 = 34². It is never
    // zero on the edge.
    float ox = group.x / 576, oz = (group.z - 42) / 1156;
    const float length = std::hypot(ox, oz);
    ox /= length;
    oz /= length;
    // out is the forward component along the normal, and (tx, tz) is the rest of the forward
    // direction. Only a group heading outward is turned toward the tangent, by at most 4 rad per
    // second.
    const float fx = std::sin(group.heading), fz = std::cos(group.heading), out = ox * fx + oz * fz;
    const float tx = fx - out * ox, tz = fz - out * oz;
    if (out > 0 && tx * tx + tz * tz > 0.000001f) {
      const float turn = std::remainder(std::atan2(tx, tz) - group.heading, kTwoPi);
      const float most = 4 * float(step);
      group.heading = std::remainder(group.heading + std::clamp(turn, -most, most), kTwoPi);
    }
    // Each step spent against the edge costs 3% of the group's speed.
    group.speed *= 0.97f;
  }
}

}  // namespace lum
