/*
 * Poses each pond skater as 26 tapered capsules, each with a colour, written into a SkaterBody.
 * frameOf turns heading, lean and pitch into body axes, and reach bends each arm and leg at the
 * middle joint. BodyWriter stores the capsules. writePart, writeBounds and writeSpray then read
 * those stored capsules back to build the three part capsules, the bounding sphere and the spray
 * list, so they must run after every segment is written. posePondSkaters poses five skaters;
 * within a group of two, handHold gives one arm a shared target between the partners.
 */
#include "places/vol8/PondBodies.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace lum {

namespace {

PondVec operator+(PondVec a, PondVec b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
PondVec operator-(PondVec a, PondVec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
PondVec operator*(float k, PondVec a) { return {k * a[0], k * a[1], k * a[2]}; }
float dot(PondVec a, PondVec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(PondVec a) { return std::sqrt(dot(a, a)); }
// Returns `fallback` when the length is 1e-6 or less, so a zero vector never gets divided by its
// length. For example, a limb whose target sits on its root aims along kUp.
PondVec normalised(PondVec a, PondVec fallback) {
  const float l = length(a);
  return l > 1e-6f ? (1 / l) * a : fallback;
}

constexpr PondVec kUp = {0, 1, 0};

// A skater's frames: facing, side, the leaned up and side axes, the bent trunk and the head's axis.
struct BodyFrame {
  // facing is the horizontal heading direction, and side is perpendicular to it. up and leanedSide
  // are those two axes rotated by the lean about facing, so they stay unit length and
  // perpendicular. trunk tilts up towards facing by the pitch. head lies between trunk and up.
  PondVec facing, side, up, leanedSide, trunk, head;
};

// Example: with heading 0 and lean 0, facing is (0,0,1), side is (1,0,0), up is kUp and leanedSide
// equals side. A pitch of 0 then makes trunk equal to up.
BodyFrame frameOf(const Skater& skater) {
  BodyFrame f;
  const float h = skater.heading, l = skater.lean, p = skater.pitch;
  f.facing = {std::sin(h), 0, std::cos(h)};
  f.side = {std::cos(h), 0, -std::sin(h)};
  f.up = std::cos(l) * kUp + std::sin(l) * f.side;
  f.leanedSide = std::cos(l) * f.side - std::sin(l) * kUp;
  f.trunk = normalised(std::cos(p) * f.up + std::sin(p) * f.facing, kUp);
  f.head = normalised(f.trunk + 1.2f * f.up, kUp);
  return f;
}

// Ten colours for one outfit, four floats each, copied unchanged into segmentColour.
struct Palette {
  float coat[4], shade[4], legs[4], boots[4], hat[4], hatTop[4], scarf[4], mittens[4], skin[4], hair[4];
};
// Indexed by the skater's kind capped at 4, so any kind above 4 wears the last outfit.
constexpr Palette kPalettes[5] = {
    {{0.1f, 0.035f, 0.04f, 0.15f}, {0.08f, 0.028f, 0.032f, 0.15f}, {0.03f, 0.028f, 0.03f, 0.1f},
     {0.68f, 0.66f, 0.62f, 0.35f}, {0.6f, 0.56f, 0.5f, 0.05f}, {0.6f, 0.56f, 0.5f, 0.05f},
     {0.42f, 0.4f, 0.36f, 0.05f}, {0.05f, 0.04f, 0.035f, 0.15f}, {0.44f, 0.3f, 0.22f, 0.2f},
     {0.09f, 0.055f, 0.035f, 0.25f}},
    {{0.03f, 0.045f, 0.085f, 0.25f}, {0.025f, 0.038f, 0.07f, 0.25f}, {0.045f, 0.045f, 0.05f, 0.08f},
     {0.03f, 0.028f, 0.027f, 0.4f}, {0.2f, 0.2f, 0.21f, 0.05f}, {0.2f, 0.2f, 0.21f, 0.05f},
     {0.11f, 0.1f, 0.1f, 0.05f}, {0.04f, 0.035f, 0.03f, 0.2f}, {0.42f, 0.27f, 0.19f, 0.2f},
     {0.14f, 0.1f, 0.07f, 0.2f}},
    {{0.36f, 0.25f, 0.14f, 0.12f}, {0.3f, 0.21f, 0.12f, 0.12f}, {0.045f, 0.055f, 0.085f, 0.08f},
     {0.66f, 0.64f, 0.6f, 0.35f}, {0.07f, 0.06f, 0.06f, 0.05f}, {0.07f, 0.06f, 0.06f, 0.05f},
     {0.34f, 0.05f, 0.05f, 0.05f}, {0.07f, 0.06f, 0.06f, 0.15f}, {0.46f, 0.31f, 0.23f, 0.2f},
     {0.22f, 0.14f, 0.07f, 0.25f}},
    {{0.05f, 0.075f, 0.05f, 0.25f}, {0.042f, 0.062f, 0.042f, 0.25f}, {0.05f, 0.05f, 0.055f, 0.08f},
     {0.03f, 0.028f, 0.027f, 0.4f}, {0.1f, 0.08f, 0.07f, 0.05f}, {0.1f, 0.08f, 0.07f, 0.05f},
     {0.26f, 0.24f, 0.2f, 0.05f}, {0.05f, 0.04f, 0.035f, 0.15f}, {0.4f, 0.26f, 0.18f, 0.2f},
     {0.08f, 0.06f, 0.05f, 0.25f}},
    {{0.3f, 0.05f, 0.045f, 0.3f}, {0.26f, 0.042f, 0.038f, 0.3f}, {0.28f, 0.048f, 0.042f, 0.3f},
     {0.035f, 0.032f, 0.03f, 0.4f}, {0.52f, 0.5f, 0.46f, 0.05f}, {0.62f, 0.6f, 0.56f, 0.05f},
     {0.52f, 0.5f, 0.46f, 0.05f}, {0.2f, 0.2f, 0.22f, 0.15f}, {0.46f, 0.31f, 0.23f, 0.2f},
     {0.2f, 0.13f, 0.07f, 0.25f}}};
// Colour of the two blade capsules, segments 22 and 23.
constexpr float kSteel[4] = {0.55f, 0.56f, 0.58f, 0.9f};
// Per-kind widening applied to trunk, arm and leg radii, but not to head, hat, scarf or mitten
// radii.
constexpr float kWidth[5] = {1.0f, 1.1f, 1.0f, 1.1f, 1.1f};

// Two-bone reach: the end at the clamped distance on the line to the target, the middle joint off the line
// towards the bend.
void reach(PondVec root, PondVec target, float upper, float lower, PondVec bend, PondVec& middle, PondVec& end) {
  const PondVec toward = target - root;
  const float d0 = length(toward);
  const PondVec e = normalised(toward, kUp);
  // Clamping d to between |upper − lower| + 0.001 and upper + lower − 0.001 guarantees that a
  // triangle with these sides exists. A target beyond reach leaves the end short of it, on the
  // same line.
  const float d = std::clamp(d0, std::fabs(upper - lower) + 0.001f, upper + lower - 0.001f);
  end = root + d * e;
  // The law of cosines gives how far the middle joint lies along the line. Example: upper 0.29,
  // lower 0.27 and d 0.4 give along 0.214 and off sqrt(0.0841 − 0.0458) ≈ 0.196.
  const float along = (upper * upper - lower * lower + d * d) / (2 * d);
  const float off = std::sqrt(std::max(0.0f, upper * upper - along * along));
  // The bend direction minus its part along the line picks the side the joint bows out to. It
  // falls back to kUp when bend is parallel to the line.
  const PondVec across = normalised(bend - dot(bend, e) * e, kUp);
  middle = root + along * e + off * across;
}

// Writes capsule i of the referenced body: both end points with their radius in the fourth float,
// and its colour.
class BodyWriter {
 public:
  explicit BodyWriter(SkaterBody& body) : body_(body) {}
  void segment(int i, PondVec a, float ra, PondVec b, float rb, const float colour[4]) {
    const PondVec gap = b - a;
    // A capsule shorter than 0.001 has its end lifted 0.001 in y, so no zero-length axis is ever
    // stored.
    if (dot(gap, gap) < 0.000001f) b = a + PondVec{0, 0.001f, 0};
    std::copy_n(a.data(), 3, body_.segmentStart[i]);
    body_.segmentStart[i][3] = ra;
    std::copy_n(b.data(), 3, body_.segmentEnd[i]);
    body_.segmentEnd[i][3] = rb;
    std::copy_n(colour, 4, body_.segmentColour[i]);
  }

 private:
  SkaterBody& body_;
};

PondVec endOf(const float row[4]) { return {row[0], row[1], row[2]}; }

// Radius of a capsule along a→b that encloses the listed segments. For each segment end it takes
// the distance to the nearest point of a→b plus that end's radius, keeps the largest, and adds a
// 0.005 margin. Checking only ends is enough because distance plus a linearly tapering radius
// peaks at an end. The floor on `squared` keeps a == b from dividing by zero.
float partRadius(PondVec a, PondVec b, std::initializer_list<int> segments, const SkaterBody& body) {
  const PondVec axis = b - a;
  const float squared = std::max(0.00000001f, dot(axis, axis));
  float most = 0;
  for (int i : segments) {
    for (const float* row : {body.segmentStart[i], body.segmentEnd[i]}) {
      const PondVec p = endOf(row);
      const float t = std::clamp(dot(p - a, axis) / squared, 0.0f, 1.0f);
      most = std::max(most, length(p - (a + t * axis)) + row[3]);
    }
  }
  return most + 0.005f;
}

// The start stores the enclosing radius and the end stores 0, so the part's radius lives in
// partStart alone.
void writePart(SkaterBody& body, int part, PondVec a, PondVec b, std::initializer_list<int> segments) {
  const float radius = partRadius(a, b, segments, body);
  body.partStart[part][0] = a[0];
  body.partStart[part][1] = a[1];
  body.partStart[part][2] = a[2];
  body.partStart[part][3] = radius;
  body.partEnd[part][0] = b[0];
  body.partEnd[part][1] = b[1];
  body.partEnd[part][2] = b[2];
  body.partEnd[part][3] = 0;
}

// The centre is the mean of all 52 capsule ends. The radius reaches the farthest end plus its own
// radius, with 0.02 added.
void writeBounds(SkaterBody& body) {
  PondVec centre = {0, 0, 0};
  for (int i = 0; i < 26; ++i) centre = centre + endOf(body.segmentStart[i]) + endOf(body.segmentEnd[i]);
  centre = (1.0f / 52) * centre;
  float radius = 0;
  for (int i = 0; i < 26; ++i) {
    radius = std::max(radius, length(endOf(body.segmentStart[i]) - centre) + body.segmentStart[i][3]);
    radius = std::max(radius, length(endOf(body.segmentEnd[i]) - centre) + body.segmentEnd[i][3]);
  }
  body.bounds[0] = centre[0];
  body.bounds[1] = centre[1];
  body.bounds[2] = centre[2];
  body.bounds[3] = radius + 0.02f;
}

// Fills the 12 spray slots, zeroing dead ones. In the list, live spray has y floored at 0, while
// the bounds use the raw positions. The bounding sphere is centred on the spray's box, with radius
// half its diagonal plus 0.01, which encloses the box. With no live spray the bounds are all zero.
void writeSpray(const Skater& skater, SkaterBody& body) {
  PondVec least = {1e9f, 1e9f, 1e9f}, most = {-1e9f, -1e9f, -1e9f};
  bool any = false;
  for (int i = 0; i < 12; ++i) {
    const IceSpray& p = skater.sprays[i];
    if (!p.live) {
      std::fill_n(body.sprayList[i], 4, 0.0f);
      continue;
    }
    any = true;
    body.sprayList[i][0] = p.position[0];
    body.sprayList[i][1] = std::max(0.0f, p.position[1]);
    body.sprayList[i][2] = p.position[2];
    body.sprayList[i][3] = p.size;
    for (int c = 0; c < 3; ++c) {
      least[c] = std::min(least[c], p.position[c] - p.size);
      most[c] = std::max(most[c], p.position[c] + p.size);
    }
  }
  if (!any) {
    std::fill_n(body.sprayBounds, 4, 0.0f);
    return;
  }
  const PondVec centre = 0.5f * (least + most);
  body.sprayBounds[0] = centre[0];
  body.sprayBounds[1] = centre[1];
  body.sprayBounds[2] = centre[2];
  body.sprayBounds[3] = 0.5f * length(most - least) + 0.01f;
}

}  // namespace

// Each skater offers the shoulder on its side of the pair. The meet point divides the shoulder
// line in the ratio of their reaches, then drops and moves forward in proportion to h. Example
// with sizes 1 and shoulders 0.6 apart: reaches are 0.532, ds is 0.3, h = 0.8·sqrt(0.283 − 0.09) ≈
// 0.35, the point drops about 0.34, and it moves 0.088 along self's heading. Shoulders farther
// apart than a reach give h = 0, so the point stays on the line.
PondVec handHold(const Skater& self, const Skater& partner) {
  const auto shoulder = [](const Skater& skater, bool greaterSide) {
    const BodyFrame f = frameOf(skater);
    const float s = skater.size;
    const PondVec base = PondVec{skater.x, 0, skater.z} + skater.weightShift * f.side +
                         (s * (0.93f - skater.kneeBend)) * f.up + (0.455f * s) * f.trunk;
    return base + ((greaterSide ? -0.18f : 0.18f) * s) * f.leanedSide;
  };
  const bool selfGreater = self.side > partner.side;
  const PondVec a = shoulder(self, selfGreater), b = shoulder(partner, !selfGreater);
  const float rs = 0.56f * 0.95f * self.size, rp = 0.56f * 0.95f * partner.size;
  const float d = length(b - a);
  PondVec meet = a + (rs / (rs + rp)) * (b - a);
  const float ds = rs * d / (rs + rp), dp = rp * d / (rs + rp);
  const float h = 0.8f * std::sqrt(std::max(0.0f, std::min(rs * rs - ds * ds, rp * rp - dp * dp)));
  meet[1] -= std::sqrt(h * h - 0.0625f * h * h);
  return meet + (0.25f * h) * PondVec{std::sin(self.heading), 0, std::cos(self.heading)};
}

// Builds the pelvis from position, weight shift and knee bend, then the trunk, head, hat and
// scarf, arms, legs, and either a skirt and hair or two other capsules. Finally it derives parts,
// bounds and spray, which read the capsules just written.
void poseSkater(const Skater& skater, const std::optional<PondVec>& hold, SkaterBody& body) {
  const BodyFrame f = frameOf(skater);
  const Palette& colours = kPalettes[std::min<int>(skater.kind, 4)];
  const float s = skater.size, w = kWidth[std::min<int>(skater.kind, 4)];
  const float pace = std::min(1.0f, skater.speed / 4);
  PondVec pelvis = PondVec{skater.x, 0, skater.z} + skater.weightShift * f.side - (0.04f * s) * f.facing +
                   (s * (0.95f - skater.kneeBend)) * f.up;
  PondVec ankle[2], bladePoint[2], bladeWay[2];
  for (int i = 0; i < 2; ++i) {
    const SkaterBlade& blade = skater.blades[i];
    bladePoint[i] = {blade.position[0], blade.lift, blade.position[1]};
    bladeWay[i] = {std::sin(blade.angle), 0, std::cos(blade.angle)};
    ankle[i] = bladePoint[i] - (0.03f * s) * bladeWay[i] + PondVec{0, 0.11f * std::sqrt(s), 0};
  }
  const auto hipOf = [&](int i) { return pelvis + ((i == 0 ? -0.09f : 0.09f) * s) * f.leanedSide; };
  // The longest reach of a leg, 0.84 size less 1.5%. The list {0, 1, 0, 1} checks each foot on the
  // ice twice, so lowering the pelvis for one leg is rechecked for the other. An overstretched leg
  // whose horizontal span is still within reach lowers the pelvis along up by its hip height above
  // the ankle less the height the leg can span.
  const float most = 2 * 0.42f * s * 0.985f;
  for (int i : {0, 1, 0, 1}) {
    if (!skater.blades[i].onIce) continue;
    const PondVec hip = hipOf(i), gap = ankle[i] - hip;
    const float flat = std::hypot(gap[0], gap[2]);
    if (length(gap) > most && flat < most) {
      pelvis = pelvis - (hip[1] - ankle[i][1] - std::sqrt(most * most - flat * flat)) * f.up;
    }
  }
  // Coordinates are in skater sizes, measured from the pelvis. headAt starts at headBase, which is
  // trunkAt(0, 0.5, 0), and measures b − 0.5 along the head axis, so b values carry on the trunk's
  // scale up a tilted neck.
  const auto trunkAt = [&](float a, float b, float c) {
    return pelvis + s * (a * f.leanedSide + b * f.trunk + c * f.facing);
  };
  const PondVec headBase = pelvis + (0.5f * s) * f.trunk;
  const auto headAt = [&](float a, float b, float c) {
    return headBase + s * (a * f.leanedSide + (b - 0.5f) * f.head + c * f.facing);
  };
  BodyWriter out(body);
  // Segments 0 to 2 run from pelvis to chest; 3 spans the shoulders.
  out.segment(0, trunkAt(0, -0.03f, 0), 0.135f * w * s, trunkAt(0, 0.10f, 0), 0.14f * w * s, colours.shade);
  out.segment(1, trunkAt(0, 0.08f, 0), 0.14f * w * s, trunkAt(0, 0.30f, 0), 0.155f * w * s, colours.coat);
  out.segment(2, trunkAt(0, 0.30f, 0), 0.16f * w * s, trunkAt(0, 0.44f, 0), 0.15f * w * s, colours.coat);
  const PondVec shoulders[2] = {trunkAt(-0.18f, 0.455f, 0), trunkAt(0.18f, 0.455f, 0)};
  out.segment(3, shoulders[0], 0.066f * w * s, shoulders[1], 0.066f * w * s, colours.coat);
  // 4 is the neck, 5 the head and 6 the hat. 7 is a hat top whose shape depends on kind.
  out.segment(4, trunkAt(0, 0.48f, 0), 0.05f * s, headAt(0, 0.57f, 0.02f), 0.045f * s, colours.skin);
  out.segment(5, headAt(0, 0.61f, 0.02f), 0.092f * s, headAt(0, 0.645f, 0.02f), 0.088f * s, colours.skin);
  out.segment(6, headAt(0, 0.665f, 0.005f), 0.092f * s, headAt(0, 0.715f, 0), 0.072f * s, colours.hat);
  if (skater.kind == 4) {
    out.segment(7, headAt(0, 0.77f, 0), 0.04f * s, headAt(0, 0.78f, 0), 0.038f * s, colours.hatTop);
  } else if (skater.kind == 1) {
    out.segment(7, headAt(0, 0.715f, 0), 0.066f * s, headAt(0, 0.735f, -0.005f), 0.052f * s, colours.hatTop);
  } else {
    out.segment(7, headAt(0, 0.715f, 0), 0.064f * s, headAt(0, 0.74f, -0.01f), 0.046f * s, colours.hatTop);
  }
  out.segment(8, trunkAt(0, 0.495f, 0), 0.074f * s, trunkAt(0, 0.54f, 0), 0.068f * s, colours.scarf);
  // The scarf tail swings with the odometer. It hangs lower and closer at rest and streams back as
  // pace rises: at pace 0 it is 0.38 down and 0.10 back, at pace 1 it is 0.24 down and 0.32 back.
  const PondVec scarfEnd = headBase + s * ((0.05f * std::sin(1.9f * skater.odometer)) * f.leanedSide -
                                           (0.38f - 0.14f * pace) * f.up - (0.10f + 0.22f * pace) * f.facing);
  out.segment(9, headAt(0, 0.50f, -0.06f), 0.03f * s, scarfEnd, 0.024f * s, colours.scarf);
  const PondVec shoulderLine = pelvis + (0.455f * s) * f.trunk;
  // Arms are segments 10 and 11 (upper), 12 and 13 (fore) and 14 and 15 (mittens). The free-arm
  // target sits near hip height, out to the side by a kind-dependent amount, and swings forward or
  // back in opposite ways per arm. For kind 4 the outward reach oscillates with the odometer.
  for (int i = 0; i < 2; ++i) {
    const float sign = i == 0 ? -1.0f : 1.0f;
    float reachOut = skater.kind == 0 ? 0.20f : 0.12f;
    if (skater.kind == 4) reachOut = 0.30f - sign * 0.05f * std::sin(2.7f * skater.odometer);
    PondVec target = shoulderLine - (0.44f * s) * f.trunk + (sign * (0.18f + reachOut) * s) * f.leanedSide -
                     (sign * 0.16f * s * skater.armSwing) * f.facing;
    if (skater.kind == 4 && i == 0) target = target + (0.1f * s) * f.up;
    // A held hand replaces one arm's target: arm 0 when side > 0, otherwise arm 1.
    if (hold && (skater.side > 0) == (i == 0)) target = *hold;
    const PondVec bend = 0.2f * f.up + (sign * 0.5f) * f.leanedSide - f.facing;
    PondVec elbow, wrist;
    reach(shoulders[i], target, 0.29f * s, 0.27f * s, bend, elbow, wrist);
    out.segment(10 + i, shoulders[i], 0.058f * w * s, elbow, 0.05f * w * s, colours.coat);
    out.segment(12 + i, elbow, 0.048f * w * s, wrist, 0.042f * w * s, colours.coat);
    // The mitten extends 0.07 size beyond the wrist along the forearm.
    const PondVec hand = wrist + (0.07f * s) * normalised(wrist - elbow, kUp);
    out.segment(14 + i, wrist, 0.044f * s, hand, 0.038f * s, colours.mittens);
  }
  // Legs are segments 16 to 23: thighs, shins, boots and a steel blade from heel to tip. The
  // blade's radius of 0.006 is not scaled by size. Knees bend forward and slightly outward, and
  // reach may stop the foot short of the ankle. Boot toe and blade heights are absolute above the
  // blade's lift.
  PondVec knees[2];
  for (int i = 0; i < 2; ++i) {
    const float sign = i == 0 ? -1.0f : 1.0f;
    PondVec knee, foot;
    reach(hipOf(i), ankle[i], 0.42f * s, 0.42f * s, f.facing + (sign * 0.25f) * f.leanedSide, knee, foot);
    knees[i] = knee;
    const float lift = skater.blades[i].lift;
    out.segment(16 + i, hipOf(i), 0.082f * w * s, knee, 0.06f * w * s, colours.legs);
    out.segment(18 + i, knee, 0.056f * w * s, foot, 0.042f * s, colours.legs);
    PondVec toe = bladePoint[i] + (0.14f * s) * bladeWay[i];
    toe[1] = lift + 0.06f;
    out.segment(20 + i, foot + PondVec{0, 0.03f, 0}, 0.054f * s, toe, 0.04f * s, colours.boots);
    PondVec heel = bladePoint[i] - (0.15f * s) * bladeWay[i], tip = bladePoint[i] + (0.17f * s) * bladeWay[i];
    heel[1] = tip[1] = lift + 0.012f;
    out.segment(22 + i, heel, 0.006f, tip, 0.006f, kSteel);
  }
  // Only kinds 0 and 2 get a skirt reaching 70% of the way to the knees' midpoint and trailing
  // with pace, plus a hair capsule behind the head. Other kinds get a short capsule below the
  // pelvis and one behind the upper back.
  const bool skirt = skater.kind == 0 || skater.kind == 2;
  if (skirt) {
    const PondVec kneesMiddle = 0.5f * (knees[0] + knees[1]);
    const PondVec hem = pelvis + 0.7f * (kneesMiddle - pelvis) - ((0.02f + 0.04f * pace) * s) * f.facing;
    out.segment(24, trunkAt(0, 0.06f, 0), 0.15f * s, hem, 0.18f * s, colours.coat);
    out.segment(25, headAt(0, 0.61f, -0.05f), 0.058f * s, headAt(0, 0.47f, -0.08f - 0.05f * pace), 0.034f * s,
                colours.hair);
  } else {
    const PondVec hem = pelvis + s * (-0.10f * f.up - 0.02f * f.facing);
    out.segment(24, trunkAt(0, 0.04f, 0), 0.15f * w * s, hem, 0.158f * w * s, colours.shade);
    out.segment(25, trunkAt(0, 0.47f, -0.07f), 0.085f * s, trunkAt(0, 0.40f, -0.09f), 0.07f * s, colours.coat);
  }
  // Part 0 encloses trunk, head, arms and segments 24 and 25; parts 1 and 2 run from each hip to
  // its blade point. These reads must follow every segment write.
  writePart(body, 0, pelvis - (0.4f * s) * f.up, headBase + (0.29f * s) * f.head + (0.02f * s) * f.facing,
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25});
  writePart(body, 1, hipOf(0), bladePoint[0], {16, 18, 20, 22});
  writePart(body, 2, hipOf(1), bladePoint[1], {17, 19, 21, 23});
  writeBounds(body);
  writeSpray(skater, body);
}

// `out` needs room for five bodies. Only a group of exactly two holds hands, and the partner is
// whichever of group.first and group.first + 1 is not k.
void posePondSkaters(const PondSkaters& skaters, SkaterBody* out) {
  for (int k = 0; k < 5; ++k) {
    const Skater& skater = skaters.skaterList[k];
    const SkaterGroup& group = skaters.groups[skater.group];
    std::optional<PondVec> hold;
    if (group.count == 2) {
      const int partner = group.first == k ? group.first + 1 : group.first;
      hold = handHold(skater, skaters.skaterList[partner]);
    }
    poseSkater(skater, hold, out[k]);
  }
}

}  // namespace lum
