/*
 * Poses each person of the crowd for a beat count and turns the pose into placed shapes.
 * ArrivalTwoBone::solve finds an elbow and a wrist for a shoulder and a target.
 * ArrivalArmPose::reach moves one arm through a wave, or, for hat wearers, down to the brim and
 * then up holding the hat. ArrivalArmPose::solve adds the hanging other arm and carries the hat
 * along with the hand. ArrivalCrowd::pose then places each figure's body, head, hair or hat, and
 * two segments and a hand per arm. All arm work is done in the person's model space; Stance then
 * applies scale, leans, turn and feet.
 */
#include "places/vol5/ArrivalPose.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol5/ArrivalCrowd.h"
#include "places/vol5/ArrivalShapes.h"
#include "places/vol5/ArrivalVectors.h"

namespace lum {

namespace {

using namespace arrival;

constexpr float kUpper = 0.3f;
constexpr float kHandLength = 0.075f;
constexpr float kGripLift = 0.32f;
const Vector3 kHatHome{0, 1.645f, 0};
const Vector3 kHeadCentre{0, 1.585f, 0};

// Removes v's component along `to`; the result is truly perpendicular only when `to` has unit
// length.
Vector3 perpendicular(const Vector3& v, const Vector3& to) { return sub(v, mul(to, dot(v, to))); }

Vector3 turnX(const Vector3& p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c};
}
Vector3 turnY(const Vector3& p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c};
}
// Unlike turnX and turnY, a positive angle here carries +x toward −y: (1, 0, 0) becomes (cos a,
// −sin a, 0).
Vector3 turnZ(const Vector3& p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {p[0] * c + p[1] * s, -p[0] * s + p[1] * c, p[2]};
}

// leftArm makes the moving arm the one on the −x side; the resting arm always takes the opposite
// sign.
float side(const ArrivalFigure& person) { return person.leftArm ? -1.0f : 1.0f; }
float shoulderWidth(const ArrivalFigure& person) { return (person.woman ? 0.16f : 0.178f) * person.girth; }
// hatKind 0 to 2 are hats, and pose treats 3 as hair. Any other value has neither.
bool wearsHat(const ArrivalFigure& person) { return person.hatKind >= 0 && person.hatKind <= 2; }
Vector3 forearmDirection(const Vector3& elbow, const Vector3& wrist) {
  return normalOr(sub(wrist, elbow), 0.000001f, {0, -1, 0});
}
// Bend direction for the elbow: out to the arm's side, downward and toward −z.
Vector3 pole(float s) { return {s * 0.8f, -0.5f, -0.35f}; }

// The hand's frame that carries the hat: the forearm, the x axis kept square to it, and their cross product.
struct HandFrame {
  Vector3 f, n, m;
  // When f and n are normalised the three axes are orthonormal, so toLocal (three projections) and
  // toModel (a weighted sum) undo each other. This lets a point held fixed in the hand at one pose
  // be placed with the hand at another.
  explicit HandFrame(const Vector3& elbow, const Vector3& wrist)
      : f(forearmDirection(elbow, wrist)), n(normalOr(perpendicular({1, 0, 0}, f), 0, {0, 0, 1})), m(cross(n, f)) {}
  Vector3 toLocal(const Vector3& v) const { return {dot(f, v), dot(n, v), dot(m, v)}; }
  Vector3 toModel(const Vector3& v) const { return add(add(mul(f, v[0]), mul(n, v[1])), mul(m, v[2])); }
};

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

ArrivalTwoBone ArrivalTwoBone::solve(const Vector3& s, const Vector3& target, const Vector3& poleDirection) {
  const Vector3 d = sub(target, s);
  const float len = length(d);
  // Reach is limited to [0.036, 0.564]. A target beyond it gets a wrist on the line toward it at
  // that limit. A target at the shoulder itself points the arm straight down.
  const float r = std::clamp(len, 0.036f, 0.564f);
  const Vector3 u = len > 0.00001f ? mul(d, 1.0f / len) : Vector3{0, -1, 0};
  Vector3 bend = perpendicular(poleDirection, u);
  // If the pole lies along u, −z made perpendicular is used instead, and +x if that also fails.
  bend = length(bend) > 0.0001f ? mul(bend, 1.0f / length(bend)) : normalOr(perpendicular({0, 0, -1}, u), 0, {1, 0, 0});
  // a is how far along u the elbow's foot lies, and h is how far the elbow stands off that line,
  // so the elbow sits kUpper from s. E.g. r = 0.4 gives a ≈ 0.2247 and h ≈ 0.1988, and √(a² + h²)
  // = 0.3. The max with 0 guards h against a negative root.
  const float a = (r * r + 0.019775014f) / (2 * r);
  const float h = std::sqrt(std::max(0.0f, kUpper * kUpper - a * a));
  return {add(add(s, mul(u, a)), mul(bend, h)), add(s, mul(u, r))};
}

Vector3 ArrivalArmPose::hatGrip(const ArrivalFigure& person) {
  const float sa = side(person);
  // Sideways offset of the brim point: 0.1, 0.128 or 0.16 for hatKind 0, 1 or 2.
  const float g = person.hatKind == 0 ? 0.1f : person.hatKind == 1 ? 0.128f : 0.16f;
  const Vector3 brim{sa * g, 1.653f, 0.02f};
  const Vector3 shoulder{sa * shoulderWidth(person), 1.36f, 0};
  const Vector3 n = normalOr({-0.45f * sa, 0.85f, 0.1f}, 0, {0, 1, 0});
  // The hand's direction comes from the forearm, and the forearm depends on the target. So a first
  // guess n is used, then the arm is solved twice more with the previous forearm's direction. Each
  // pass moves the hand's end, kHandLength past the wrist, closer to the brim; the third solve's
  // wrist is returned.
  ArrivalTwoBone arm = ArrivalTwoBone::solve(shoulder, sub(brim, mul(n, kHandLength)), pole(sa));
  arm = ArrivalTwoBone::solve(shoulder, sub(brim, mul(forearmDirection(arm.elbow, arm.wrist), kHandLength)), pole(sa));
  return ArrivalTwoBone::solve(shoulder, sub(brim, mul(forearmDirection(arm.elbow, arm.wrist), kHandLength)), pole(sa))
      .wrist;
}

void ArrivalArmPose::reach(const ArrivalFigure& person, float a, float w, ArrivalArmPose& pose) {
  const float sa = side(person);
  const float c = shoulderWidth(person);
  const bool hat = wearsHat(person);
  // With a hat, the lift splits at kGripLift into two phases that each run 0 to 1: reaching for
  // the brim, then raising the hat. E.g. a = 0.16 gives f = 0.5 in the first phase, and a = 0.66
  // gives 0.5 in the second. Without a hat, f is a.
  const float f = !hat ? a : a < kGripLift ? a / kGripLift : (a - kGripLift) / (1 - kGripLift);
  const float l = smooth(f);
  const Vector3& shoulder = pose.movingShoulder;
  if (!hat) {
    // o scales the wave by how far the arm is raised, so a lowered arm barely waves.
    const float o = l * w;
    pose.raise = l;
    pose.handWave = 0.5f * o;
    // t and v are the upper arm's and forearm's angles from hanging, and the wave shifts both the
    // same way. The elbow is placed kUpper from the shoulder, and the wrist 0.265 from the elbow.
    // k tips the forearm slightly forward as the arm rises.
    const float t = 2.845f * l - 0.14f * sa * o;
    const float v = 3.107f * smooth(1.5f * a) - 0.14f * sa * o;
    const float k = 0.06f * l;
    pose.movingElbow = add(shoulder, mul(Vector3{sa * std::sin(t), -std::cos(t), 0}, kUpper));
    pose.movingWrist =
        add(pose.movingElbow,
            mul(Vector3{sa * std::sin(v) * std::cos(k), -std::cos(v) * std::cos(k), std::sin(k)}, 0.265f));
  } else {
    const Vector3 grip = hatGrip(person);
    Vector3 target;
    if (a < kGripLift) {
      const Vector3 hanging{sa * (c + 0.05f), 0.815f, 0.03f};
      // Before the grip, the target slides from a low point beside the body to the grip. An
      // outward and forward bulge of sin(πl), zero at both ends, swings the hand around rather
      // than through the body.
      target = add(add(hanging, mul(sub(grip, hanging), l)), mul(Vector3{sa * 0.12f, 0, 0.14f}, std::sin(kPi * l)));
    } else {
      // From kGripLift on, the hat counts as held, which solve relies on.
      pose.hatInHand = true;
      const float o = l * w;
      // The target moves from the grip toward a point above and outside the shoulder. The wave
      // shifts it sideways by 0.15·o and lowers it by 0.04·o².
      target = add(grip, mul(sub(Vector3{sa * (c + 0.1f) + 0.15f * o, 1.83f - 0.04f * o * o, 0.09f}, grip), l));
    }
    const ArrivalTwoBone arm = ArrivalTwoBone::solve(shoulder, target, pole(sa));
    pose.movingElbow = arm.elbow;
    pose.movingWrist = arm.wrist;
  }
  // The hand's end lies kHandLength beyond the wrist, along the forearm.
  pose.movingHandEnd =
      add(pose.movingWrist, mul(normalOr(sub(pose.movingWrist, pose.movingElbow), 0, {0, -1, 0}), kHandLength));
}

ArrivalArmPose ArrivalArmPose::solve(const ArrivalFigure& person, float lift, float wave) {
  const float sa = side(person);
  const float c = shoulderWidth(person);
  ArrivalArmPose pose;
  pose.movingShoulder = {sa * c, 1.36f, 0};
  pose.restingShoulder = {-sa * c, 1.36f, 0};
  // Non-finite lift and wave become 0 and are then clamped to [0, 1] and [−1, 1], so reach's phase
  // arithmetic sees only valid ranges.
  reach(person, std::clamp(finiteOrZero(lift), 0.0f, 1.0f), std::clamp(finiteOrZero(wave), -1.0f, 1.0f), pose);
  // The other arm hangs a little out and forward, its target 0.545 below its shoulder, bending
  // toward the mirrored pole.
  const ArrivalTwoBone resting =
      ArrivalTwoBone::solve(pose.restingShoulder, add(pose.restingShoulder, {-sa * 0.05f, -0.545f, 0.03f}), pole(-sa));
  pose.restingElbow = resting.elbow;
  pose.restingWrist = resting.wrist;
  // To keep the hat rigid in the hand, the arm is solved again at exactly kGripLift with no wave.
  // The hat's home position and axes are taken into that grip-time hand frame, then re-expressed
  // in the current hand frame about the current wrist. This has to follow reach, which sets
  // hatInHand.
  if (pose.hatInHand) {
    ArrivalArmPose grip = pose;
    grip.hatInHand = false;
    reach(person, kGripLift, 0, grip);
    const HandFrame held(grip.movingElbow, grip.movingWrist);
    const HandFrame now(pose.movingElbow, pose.movingWrist);
    pose.hatAnchor = add(pose.movingWrist, now.toModel(held.toLocal(sub(kHatHome, grip.movingWrist))));
    for (int i = 0; i < 3; ++i) {
      Vector3 unit{};
      unit[std::size_t(i)] = 1;
      pose.hatAxes[std::size_t(i)] = now.toModel(held.toLocal(unit));
    }
  }
  return pose;
}

namespace {

// A person's placement in the world: the model scaled, leaned forward, leaned sideways, turned and set down.
struct Stance {
  float scale;
  float turn, sideLean, lean;
  Vector3 feet;
  // Applied in order: lean about x, then side lean about z, then turn about y. world scales first
  // and then sets the result down at the feet.
  Vector3 turned(const Vector3& v) const { return turnY(turnZ(turnX(v, lean), sideLean), turn); }
  Vector3 world(const Vector3& p) const { return add(feet, turned(mul(p, scale))); }
};

ArrivalPlacedShape placed(std::uint32_t shape, std::int32_t shade, std::uint32_t look, const Vector3& x,
                          const Vector3& y, const Vector3& z, const Vector3& origin) {
  ArrivalPlacedShape out;
  out.shape = shape;
  out.shade = std::uint32_t(shade);
  out.look = look;
  // Row r holds the r-th components of x, y, z and the origin, so the axes are the matrix's
  // columns and the origin its last column. placementAgain starts as the same matrix.
  for (std::size_t r = 0; r < 3; ++r) out.placement[r] = {x[r], y[r], z[r], origin[r]};
  out.placementAgain = out.placement;
  return out;
}

// Packs the part into the low bits and the figure's traits from bits 4, 5, 8, 16 and 18, giving
// one look word per shape.
std::uint32_t lookOf(const ArrivalFigure& f, ArrivalPlacedShape::Part part) {
  return std::uint32_t(part) | std::uint32_t(f.woman) << 4 | std::uint32_t(f.ownSleeves) << 5 |
         std::uint32_t(f.secondShade) << 8 | std::uint32_t(f.tone) << 16 | std::uint32_t(f.headVariant) << 18;
}

// Puts the shape's y axis along the world-space segment from `from` to `to`, starting at `from`.
// Every axis has length stance.scale, whatever the segment's length.
ArrivalPlacedShape segment(std::uint32_t shape, std::int32_t shade, std::uint32_t look, const Stance& stance,
                           const Vector3& from, const Vector3& to) {
  const Vector3 origin = stance.world(from);
  const Vector3 u = normalOr(sub(stance.world(to), origin), 0.000001f, {0, 1, 0});
  // The reference is +x when the segment is near vertical and +y otherwise, so the cross product
  // keeps a length above about 0.43.
  const Vector3 reference = std::abs(u[1]) >= 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
  const Vector3 v = normalOr(cross(reference, u), 0, {1, 0, 0});
  const Vector3 w = cross(v, u);
  return placed(shape, shade, look, mul(v, stance.scale), mul(u, stance.scale), mul(w, stance.scale), origin);
}

}  // namespace

// Clears out, then pushes per figure a body, a head, hair or a hat when worn, and three shapes per
// arm: 8 or 9 shapes in all.
void ArrivalCrowd::pose(double beats, const std::array<std::uint32_t, 12>& shapeNumbers,
                        std::vector<ArrivalPlacedShape>& out) const {
  out.clear();
  const double b = std::isfinite(beats) ? beats : 0.0;
  // The phases within 4-beat and 2-beat cycles are taken in double before narrowing, so long runs
  // keep their precision.
  const double fourth = b / 4 - std::floor(b / 4);
  const double half = b / 2 - std::floor(b / 2);
  for (int k = 0; k < count; ++k) {
    const ArrivalFigure& f = figures[std::size_t(k)];
    const float sa = side(f);
    // Scale is height relative to 1.7. Sway adds a sideways rock of 0.012 with a 4-beat period,
    // offset by four times the figure's phase.
    Stance stance{f.height / 1.7f, f.turn, f.sway + 0.012f * std::sin(2 * kPi * float(fourth + 4.0 * double(f.phase))),
                  f.lean, Vector3{f.x, 0, f.z}};
    // The wave has a 2-beat period, offset by the figure's phase.
    const float wave = std::sin(2 * kPi * float(half + double(f.phase)));
    const ArrivalArmPose arms = ArrivalArmPose::solve(f, f.lift, wave);
    const float s = stance.scale;
    // Maps an ArrivalShapes slot to the caller's shape number for it.
    auto shapeOf = [&](std::uint32_t number) { return shapeNumbers[number]; };

    // Girth widens the body's x and z axes only; its height axis carries just the scale.
    out.push_back(placed(shapeOf(f.woman ? ArrivalShapes::kWoman : ArrivalShapes::kMan), f.bodyShade,
                         lookOf(f, ArrivalPlacedShape::kBody), stance.turned({s * f.girth, 0, 0}),
                         stance.turned({0, s, 0}), stance.turned({0, 0, s * f.girth}), stance.feet));

    // Head axes take the head's tilt about x and its turn about y before the stance applies.
    auto headAxis = [&](const Vector3& v) { return turnY(turnX(v, -f.headTilt), f.headTurn); };
    const Vector3 hx = stance.turned(headAxis({s, 0, 0})), hy = stance.turned(headAxis({0, s, 0})),
                  hz = stance.turned(headAxis({0, 0, s}));
    const Vector3 headOrigin = stance.world(kHeadCentre);
    // Figures with hair (hatKind 3) use kHead0; all others use kHead0 plus their headVariant.
    const std::uint32_t head = ArrivalShapes::kHead0 + std::uint32_t(f.hatKind == 3 ? 0 : f.headVariant);
    out.push_back(placed(shapeOf(head), f.headShade, lookOf(f, ArrivalPlacedShape::kHead), hx, hy, hz, headOrigin));
    if (f.hatKind == 3) {
      out.push_back(placed(shapeOf(ArrivalShapes::kHair), f.hatShade, lookOf(f, ArrivalPlacedShape::kHair), hx, hy, hz,
                           headOrigin));
    } else if (wearsHat(f)) {
      const std::uint32_t hat = shapeOf(ArrivalShapes::kCap + std::uint32_t(f.hatKind));
      const std::uint32_t look = lookOf(f, ArrivalPlacedShape::kHat);
      // A held hat uses the axes and anchor solved with the arm in model space, moved by the
      // stance. Otherwise the hat sits 0.06 up the head's own axis from the head centre and shares
      // the head's axes.
      if (arms.hatInHand) {
        out.push_back(placed(hat, f.hatShade, look, stance.turned(mul(arms.hatAxes[0], s)),
                             stance.turned(mul(arms.hatAxes[1], s)), stance.turned(mul(arms.hatAxes[2], s)),
                             stance.world(arms.hatAnchor)));
      } else {
        const Vector3 onHead = stance.world(add(kHeadCentre, mul(headAxis({0, 1, 0}), 0.06f)));
        out.push_back(placed(hat, f.hatShade, look, hx, hy, hz, onHead));
      }
    }

    // Sleeve shade is 20 with own sleeves; otherwise a woman's second shade or a man's body shade.
    const std::int32_t sleeve = f.ownSleeves ? 20 : f.woman ? f.secondShade : f.bodyShade;
    const std::uint32_t sleeveLook = lookOf(f, ArrivalPlacedShape::kSleeve);
    const std::uint32_t handLook = lookOf(f, ArrivalPlacedShape::kHand);
    struct Arm {
      Vector3 shoulder, elbow, wrist;
      float side;
      bool moving;
    };
    // The moving arm comes first, then the resting one. Each pushes its upper arm, forearm and
    // hand in that order.
    for (const Arm& arm : {Arm{arms.movingShoulder, arms.movingElbow, arms.movingWrist, sa, true},
                           Arm{arms.restingShoulder, arms.restingElbow, arms.restingWrist, -sa, false}}) {
      out.push_back(segment(shapeOf(ArrivalShapes::kUpperArm), sleeve, sleeveLook, stance, arm.shoulder, arm.elbow));
      out.push_back(segment(shapeOf(ArrivalShapes::kForearm), sleeve, sleeveLook, stance, arm.elbow, arm.wrist));
      Vector3 x, y, z;
      // A hat wearer's moving hand gets the same frame as HandFrame's construction, built in model
      // space and then turned by the stance; the scale follows at the push.
      if (arm.moving && wearsHat(f)) {
        y = forearmDirection(arm.elbow, arm.wrist);
        z = normalOr(perpendicular({1, 0, 0}, y), 0, {0, 0, 1});
        x = cross(y, z);
        x = stance.turned(x), y = stance.turned(y), z = stance.turned(z);
      } else {
        // For every other hand, y runs along the world forearm, turned about z by the clamped
        // wave. z blends from +x toward −side·z as raise goes from 0 to 0.06.
        const bool waving = arm.moving;
        const float phi = waving ? std::clamp(arms.handWave, -1.2f, 1.2f) : 0.0f;
        const float t = waving ? std::clamp(arms.raise / 0.06f, 0.0f, 1.0f) : 0.0f;
        y = turnZ(forearmDirection(stance.world(arm.elbow), stance.world(arm.wrist)), phi);
        z = normalOr(perpendicular({1 - t, 0, -arm.side * t}, y), 0, {0, 0, 1});
        x = cross(y, z);
      }
      // Every hand takes shade 16 and sits at its wrist.
      out.push_back(placed(shapeOf(ArrivalShapes::kHand), 16, handLook, mul(x, s), mul(y, s), mul(z, s),
                           stance.world(arm.wrist)));
    }
  }
}

}  // namespace lum
