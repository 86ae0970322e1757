// The learner's pose, rebuilt whole every frame from the learner's state: pelvis lowered so a planted blade
// stays in the leg's reach, arms reaching for the push frame's top rail, legs for the blades.
#include "places/vol8/LearnerFigure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "places/vol8/PondBodies.h"
#include "places/vol8/PondLearner.h"
#include "places/vol8/PondView.h"

namespace lum {

namespace {

using V = PondVec;
// Component-wise vector helpers for the pose arithmetic below.
V operator+(V a, V b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V operator-(V a, V b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V operator*(float k, V a) { return {k * a[0], k * a[1], k * a[2]}; }
float dot(V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(V a) { return std::sqrt(dot(a, a)); }
// Returns fallback for lengths up to 1e-6; a zero fallback leaves a degenerate bend with no
// sideways offset.
V normalised(V a, V fallback) {
  const float l = length(a);
  return l > 1e-6f ? (1 / l) * a : fallback;
}
constexpr V kUp = {0, 1, 0};

// Colour plus a fourth surface value, copied as is into segmentColour.
struct Colour {
  float r, g, b, surface;
};
constexpr Colour kTrousers{0.04f, 0.05f, 0.08f, 0.25f}, kJacket{0.32f, 0.2f, 0.055f, 0.3f},
    kScarf{0.3f, 0.045f, 0.04f, 0.05f}, kSkin{0.5f, 0.33f, 0.25f, 0.2f}, kMittens{0.3f, 0.05f, 0.045f, 0.1f},
    kBoots{0.66f, 0.64f, 0.6f, 0.35f}, kBlades{0.55f, 0.56f, 0.58f, 0.9f}, kFrame{0.2f, 0.11f, 0.05f, 0.1f},
    kWaist{0.27f, 0.17f, 0.047f, 0.3f}, kHat{0.52f, 0.5f, 0.46f, 0.05f}, kPompom{0.62f, 0.6f, 0.56f, 0.05f};

// A two-bone limb: the first bone is sqrt(aSquared) long and the second sqrt(aSquared -
// difference), which gives 0.18 and 0.165 for the arm and 0.235 and 0.225 for the leg. least and
// most clamp the reach near their difference and sum.
struct Limb {
  float aSquared, difference, least, most;
};
constexpr Limb kArm{0.0324f, 0.005175f, 0.016f, 0.34400004f};
constexpr Limb kLeg{0.055225f, 0.0046000034f, 0.0110000055f, 0.459f};

// Law of cosines: along is the distance from the root to the middle joint's foot on the
// root-target line, and across is the sideways offset toward bend once bend's component along that
// line is removed. For the arm with a target 0.2 away, along is about 0.113 and across about
// 0.140.
V middleJoint(V root, V target, V bend, const Limb& limb) {
  const V gap = target - root;
  const float d = std::sqrt(dot(gap, gap) + 1e-8f);
  const V e = (1 / d) * gap;
  // An out-of-reach target is solved as if at the longest reach, so the second bone can fall short
  // of it.
  const float dc = d > limb.most ? limb.most : std::max(limb.least, d);
  const float along = (dc * dc + limb.difference) / (2 * dc);
  const float across = std::sqrt(std::max(0.0f, limb.aSquared - along * along));
  const V n = normalised(bend - dot(e, bend) * e, V{0, 0, 0});
  return root + along * e + across * n;
}

void setRow(float row[4], V p, float w) {
  row[0] = p[0];
  row[1] = p[1];
  row[2] = p[2];
  row[3] = w;
}

// Writes one frame's pose into body_. f_ and s_ are the learner's horizontal forward and side unit
// vectors; boxes and partRadius read the segments, so they must run after every capsule has been
// written.
class Pose {
 public:
  Pose(const PondLearner& learner, LearnerBody& body) : l_(learner), body_(body) {
    const float h = learner.heading;
    f_ = {std::sin(h), 0, std::cos(h)};
    s_ = {std::cos(h), 0, -std::sin(h)};
  }

  // A point given in the learner's frame (along s, up, along f).
  V local(float a, float b, float c) const { return V{l_.x, 0, l_.z} + a * s_ + V{0, b, 0} + c * f_; }

  // A near-zero-length capsule gets an end 0.001 above its start so it still has a direction; each
  // radius sits in its end's fourth slot.
  void capsule(int i, V a, float ra, V b, float rb, Colour colour) {
    const V gap = b - a;
    if (dot(gap, gap) < 1e-6f) b = a + V{0, 0.001f, 0};
    setRow(body_.segmentStart[i], a, ra);
    setRow(body_.segmentEnd[i], b, rb);
    const float c[4] = {colour.r, colour.g, colour.b, colour.surface};
    std::copy_n(c, 4, body_.segmentColour[i]);
  }

  void build();

 private:
  float partRadius(V a, V b, int first, int last, bool withBoard) const;
  void boardCorners(V corners[8]) const;
  void boxes();

  const PondLearner& l_;
  LearnerBody& body_;
  V f_, s_;
};

// Bit 0 picks the side (plus or minus 0.205, the board half-width in boardAxes), bit 1 the height
// and bit 2 the forward end.
void Pose::boardCorners(V corners[8]) const {
  for (int i = 0; i < 8; ++i) {
    corners[i] = local((i & 1) ? 0.205f : -0.205f, (i & 2) ? 0.4425f : 0.4175f, (i & 4) ? 0.7475f : 0.3475f);
  }
}

// Smallest radius about segment a-b that holds each end sphere of segments [first, last), and the
// board corners when asked, plus a 0.005 margin; each point is measured to its nearest point on
// the clamped segment.
float Pose::partRadius(V a, V b, int first, int last, bool withBoard) const {
  const V axis = b - a;
  const float squared = std::max(1e-8f, dot(axis, axis));
  float most = 0;
  const auto take = [&](V p, float r) {
    const float t = std::clamp(dot(p - a, axis) / squared, 0.0f, 1.0f);
    most = std::max(most, length(p - (a + t * axis)) + r);
  };
  for (int i = first; i < last; ++i) {
    take(V{body_.segmentStart[i][0], body_.segmentStart[i][1], body_.segmentStart[i][2]}, body_.segmentStart[i][3]);
    take(V{body_.segmentEnd[i][0], body_.segmentEnd[i][1], body_.segmentEnd[i][2]}, body_.segmentEnd[i][3]);
  }
  if (withBoard) {
    V corners[8];
    boardCorners(corners);
    for (const V& corner : corners) take(corner, 0);
  }
  return most + 0.005f;
}

void growBox(float box[4], V p, float r) {
  const pond::ViewPoint seen = pond::seen(p[0], p[1], p[2]);
  // A sphere's projected half-size is taken as radius over the distance to its near side, with a
  // floor of 0.05 so very near points do not blow up.
  const float g = r / std::max(0.05f, seen.depth - r);
  box[0] = std::min(box[0], seen.u - g);
  box[1] = std::min(box[1], seen.v - g);
  box[2] = std::max(box[2], seen.u + g);
  box[3] = std::max(box[3], seen.v + g);
}

void Pose::boxes() {
  float figure[4] = {1000, 1000, -1000, -1000}, ice[4] = {1000, 1000, -1000, -1000};
  V least = {1e9f, 1e9f, 1e9f}, most = {-1e9f, -1e9f, -1e9f};
  const auto take = [&](V p, float r) {
    growBox(figure, p, r);
    // The ice box uses each point mirrored through y = 0, for the reflection.
    growBox(ice, V{p[0], -p[1], p[2]}, r);
    for (int c = 0; c < 3; ++c) {
      least[c] = std::min(least[c], p[c] - r);
      most[c] = std::max(most[c], p[c] + r);
    }
  };
  for (int i = 0; i < 37; ++i) {
    take(V{body_.segmentStart[i][0], body_.segmentStart[i][1], body_.segmentStart[i][2]}, body_.segmentStart[i][3]);
    take(V{body_.segmentEnd[i][0], body_.segmentEnd[i][1], body_.segmentEnd[i][2]}, body_.segmentEnd[i][3]);
  }
  V corners[8];
  boardCorners(corners);
  for (const V& corner : corners) take(corner, 0);
  // Four ground points around the learner widen the ice box past the figure's own reflection.
  for (const V& patch : {local(-0.45f, 0, -0.35f), local(0.45f, 0, -0.35f), local(-0.45f, 0, 1.03f),
                         local(0.45f, 0, 1.03f)}) {
    growBox(ice, patch, 0);
  }
  for (int i = 0; i < 4; ++i) {
    body_.figureBox[i] = figure[i] + (i < 2 ? -0.0012f : 0.0012f);
    body_.iceBox[i] = ice[i] + (i < 2 ? -0.0012f : 0.0012f);
  }
  // The bounding sphere is centred on the world-space box, with half its diagonal plus 0.01 as
  // radius.
  setRow(body_.bounds, 0.5f * (least + most), 0.5f * length(most - least) + 0.01f);
}

void Pose::build() {
  // The swing reaches full strength at speed 0.3.
  const float amp = std::min(1.0f, l_.speed / 0.3f) * l_.swingAmount, ph = l_.swingPhase;
  float py = 0.53f - l_.crouch - 0.022f * amp * (0.5f + 0.5f * std::sin(0.77f * ph + 1.3f));
  const V ground = V{l_.x, 0, l_.z} + l_.sway * s_ - 0.04f * f_;
  V ankles[2];
  for (int k = 0; k < 2; ++k) {
    const SkaterBlade& blade = l_.blades[k];
    // Ankles sit 0.075 above the blade and 0.02 back along its direction.
    ankles[k] = {blade.position[0] - 0.02f * std::sin(blade.angle), blade.lift + 0.075f,
                 blade.position[1] - 0.02f * std::cos(blade.angle)};
  }
  const auto hipAt = [&](int k, float height) {
    V hip = ground + (k == 0 ? -0.065f : 0.065f) * s_;
    hip[1] = height;
    return hip;
  };
  // Lowers the pelvis until each planted leg's hip-to-ankle distance is about 0.453 (0.2052996 is
  // its square), just inside the leg's 0.46 reach. When the horizontal gap alone is too far,
  // height cannot help and py is left as it is. Two passes let each leg see the height the other
  // set.
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 2; ++k) {
      if (!l_.blades[k].onIce) continue;
      const V gap = ankles[k] - hipAt(k, py);
      const float flat = gap[0] * gap[0] + gap[2] * gap[2];
      if (dot(gap, gap) > 0.2052996f && flat < 0.2052996f) py = ankles[k][1] + std::sqrt(0.2052996f - flat);
    }
  }
  V pelvis = ground;
  pelvis[1] = py;
  const V hips[2] = {hipAt(0, py), hipAt(1, py)};
  // u is the torso axis tilted forward by the lean; w sets the head's up between world up and the
  // torso.
  const V u = normalised(std::sin(l_.lean) * f_ + std::cos(l_.lean) * kUp, kUp);
  const V neck = pelvis + 0.33f * u, shoulderLine = neck - 0.03f * u;
  const V shoulders[2] = {shoulderLine - 0.12f * s_, shoulderLine + 0.12f * s_};
  const V w = normalised(kUp + 0.35f * u, kUp);
  const V head = neck + 0.105f * w + 0.02f * f_;
  capsule(0, pelvis - 0.02f * u, 0.092f, pelvis + 0.06f * u, 0.098f, kTrousers);
  capsule(1, pelvis + 0.07f * u, 0.104f, pelvis + 0.01f * u, 0.106f, kWaist);
  capsule(2, pelvis + 0.07f * u, 0.102f, pelvis + 0.2f * u, 0.11f, kJacket);
  capsule(3, pelvis + 0.2f * u, 0.112f, neck - 0.05f * u, 0.1f, kJacket);
  capsule(4, shoulders[0], 0.05f, shoulders[1], 0.05f, kJacket);
  capsule(5, neck - 0.01f * u, 0.062f, neck + 0.045f * w, 0.058f, kScarf);
  capsule(6, neck + 0.04f * f_, 0.024f, neck + (0.02f * amp * std::sin(0.6f * ph)) * s_ - 0.17f * kUp + 0.05f * f_,
          0.019f, kScarf);
  capsule(7, neck - 0.02f * u - 0.06f * f_, 0.064f, neck - 0.08f * u - 0.075f * f_, 0.055f, kJacket);
  capsule(8, head - 0.01f * w, 0.082f, head + 0.01f * w, 0.08f, kSkin);
  capsule(9, head + 0.012f * w - 0.014f * f_, 0.088f, head + 0.068f * w - 0.018f * f_, 0.066f, kHat);
  const V pompom = head + 0.125f * w - 0.02f * f_;
  capsule(10, pompom, 0.028f, pompom + 0.008f * w, 0.027f, kPompom);
  capsule(11, head - 0.005f * w + 0.07f * f_, 0.012f, head - 0.012f * w + 0.088f * f_, 0.009f, kSkin);
  for (int k = 0; k < 2; ++k) {
    const float sigma = k == 0 ? -1.0f : 1.0f;
    // Both hands reach for grip points near the frame's top rail, and the elbows bend outward and
    // down.
    const V target = local(0.11f * sigma, 0.8230001f, 0.28f);
    const V elbow = middleJoint(shoulders[k], target, (0.8f * sigma) * s_ - 0.5f * kUp - 0.3f * f_, kArm);
    const V toward = target - elbow;
    const V wrist = length(toward) > 1e-6f ? elbow + 0.165f * normalised(toward, kUp) : elbow;
    capsule(12 + k, shoulders[k], 0.048f, elbow, 0.042f, kJacket);
    capsule(14 + k, elbow, 0.04f, wrist, 0.034f, kJacket);
    capsule(16 + k, wrist, 0.031f, local(0.11f * sigma, 0.80700004f, 0.338f), 0.026f, kMittens);
  }
  for (int k = 0; k < 2; ++k) {
    const SkaterBlade& blade = l_.blades[k];
    // Each knee bends outward on its own side and sways with the swing, at a different rate for
    // each leg.
    const float bend = k == 0 ? 0.18f + 0.35f * amp * std::sin(ph) : -(0.18f + 0.35f * amp * std::sin(1.31f * ph + 2));
    const V knee = middleJoint(hips[k], ankles[k], f_ + bend * s_, kLeg);
    const auto along = [&](float t, float y) {
      return V{blade.position[0] + t * std::sin(blade.angle), blade.lift + y, blade.position[1] + t * std::cos(blade.angle)};
    };
    const int first = 18 + 4 * k;
    capsule(first, hips[k], 0.072f, knee, 0.058f, kTrousers);
    capsule(first + 1, knee, 0.054f, ankles[k], 0.04f, kTrousers);
    capsule(first + 2, ankles[k] + 0.02f * kUp, 0.041f, along(0.09f, 0.042f), 0.031f, kBoots);
    // The blade is a thin capsule along the blade's angle, from 0.11 behind to 0.12 ahead.
    capsule(first + 3, along(-0.11f, 0.008f), 0.004f, along(0.12f, 0.008f), 0.004f, kBlades);
  }
  for (int k = 0; k < 2; ++k) {
    const float a = k == 0 ? -0.175f : 0.175f;
    capsule(26 + k, local(a, 0.013f, 0.37f), 0.013f, local(a, 0.42000002f, 0.365f), 0.017f, kFrame);
    capsule(28 + k, local(a, 0.013f, 0.735f), 0.013f, local(a, 0.42000002f, 0.73f), 0.017f, kFrame);
    capsule(30 + k, local(a, 0.43f, 0.365f), 0.016f, local(a, 0.79f, 0.33f), 0.015f, kFrame);
    capsule(34 + k, local(a, 0.15f, 0.365f), 0.01f, local(a, 0.15f, 0.73f), 0.01f, kFrame);
  }
  capsule(32, local(-0.18699999f, 0.79f, 0.33f), 0.021f, local(0.18699999f, 0.79f, 0.33f), 0.021f, kFrame);
  capsule(33, local(-0.175f, 0.62f, 0.34300002f), 0.011f, local(0.175f, 0.62f, 0.34300002f), 0.011f, kFrame);
  capsule(36, local(-0.175f, 0.2f, 0.73f), 0.01f, local(0.175f, 0.2f, 0.73f), 0.01f, kFrame);
  setRow(body_.headCentre, head, 0.082f);
  // Forward with its component along the head's up removed, so the face axis stays at right angles
  // to headUp.
  setRow(body_.faceForward, normalised(f_ - dot(w, f_) * w, V{0, 0, 0}), 1);
  setRow(body_.headUp, w, 0);
  setRow(body_.boardCentre, local(0, 0.43f, 0.5475f), 0.0125f);
  // Heading sine and cosine, then the board's half-extents: 0.205 across and 0.2 along, matching
  // the corners from 0.3475 to 0.7475 around 0.5475.
  body_.boardAxes[0] = std::sin(l_.heading);
  body_.boardAxes[1] = std::cos(l_.heading);
  body_.boardAxes[2] = 0.205f;
  body_.boardAxes[3] = 0.2f;
  const float board[4] = {0.24f, 0.135f, 0.062f, 0.12f};
  std::copy_n(board, 4, body_.boardColour);
  const V parts[5][2] = {{pelvis - 0.1f * kUp, pompom},
                         {0.5f * (shoulders[0] + shoulders[1]), local(0, 0.81100005f, 0.33f)},
                         {hips[0], V{l_.blades[0].position[0], l_.blades[0].lift, l_.blades[0].position[1]}},
                         {hips[1], V{l_.blades[1].position[0], l_.blades[1].lift, l_.blades[1].position[1]}},
                         {local(0, 0.12f, 0.5475f), local(0, 0.68f, 0.34750003f)}};
  // Segment ranges per part: head and torso 0..11, arms 12..17, legs 18..21 and 22..25, frame
  // 26..36; only the frame part includes the board.
  const int ranges[5][2] = {{0, 12}, {12, 18}, {18, 22}, {22, 26}, {26, 37}};
  for (int g = 0; g < 5; ++g) {
    setRow(body_.partStart[g], parts[g][0], partRadius(parts[g][0], parts[g][1], ranges[g][0], ranges[g][1], g == 4));
    setRow(body_.partEnd[g], parts[g][1], 0);
  }
  boxes();
}

}  // namespace

// Builds a fresh Pose each call, so nothing carries over between frames.
void PondLearner::pose(LearnerBody& body) const { Pose(*this, body).build(); }

}  // namespace lum
