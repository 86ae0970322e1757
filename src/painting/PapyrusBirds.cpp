/*
 * Draws a kingfisher on the papyrus canvas as filled and stroked outlines in bird-local
 * coordinates. BirdPainter maps each local point to the canvas by facing, tilt, size and the
 * canvas's horizontal stretch. Wing points are first bent at wrist, elbow and shoulder by a
 * BirdPose that birdPose derives from the wing-beat phase. drawBird paints the wings, then the
 * body over them, then the eye and red strokes; drawKingfisher may first paint the same bird as a
 * wall-coloured halo.
 */
#include "painting/PapyrusBirds.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "painting/PapyrusColours.h"

namespace lum {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Local = std::function<void(PapyrusPath&)>;

// Clamped cubic ease: 0 at or below 0, 1 at or above 1, and 0.5 at x = 0.5.
double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

// Rotates p by angle radians about the pivot (px, py).
PapyrusPoint rotated(PapyrusPoint p, double angle, double px, double py) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {static_cast<float>(px + (p[0] - px) * c - (p[1] - py) * s),
          static_cast<float>(py + (p[0] - px) * s + (p[1] - py) * c)};
}

// Linear mix: w = 0 gives a, w = 1 gives b.
PapyrusPoint blend(PapyrusPoint a, PapyrusPoint b, double w) {
  return {static_cast<float>((1 - w) * a[0] + w * b[0]), static_cast<float>((1 - w) * a[1] + w * b[1])};
}

// A wing point bent at the wrist, elbow and shoulder: sigma -1 the near wing, +1 the far one.
PapyrusPoint bent(PapyrusPoint p, double sigma, const BirdPose& pose) {
  const double wristX = sigma < 0 ? -80 : 49, elbowX = sigma < 0 ? -50 : 22;
  // z is the distance out along the wing from the shoulder at local x = -18, so it grows outwards
  // on either side.
  const double z = (p[0] + 18) * sigma;
  // The wrist weight ramps from z = 45 to 80 and the elbow weight from z = 18 to 53. For a
  // far-wing point at x = 62, z = 80, so both weights are 1; a point at x = 0 has z = 18 and only
  // turns about the shoulder.
  const double wristWeight = smoothstep((z - 45) / 35), elbowWeight = smoothstep((z - 18) / 35);
  const PapyrusPoint wrist = blend(p, rotated(p, 0.22 * sigma * pose.bob, wristX, -47), wristWeight);
  const PapyrusPoint elbow = blend(wrist, rotated(wrist, -0.38 * sigma * pose.curl, elbowX, -16), elbowWeight);
  // The whole wing then turns about the shoulder by up to 1.3 rad times the opening.
  return rotated(elbow, 1.3 * sigma * pose.opening, -18, 14);
}

class BirdPainter {
 public:
  BirdPainter(PapyrusCanvas& canvas, const BirdPlacement& place, const BirdPose& pose)
      : canvas_(canvas), place_(place), pose_(pose) {
    // A stretch above 1 does not enlarge the bird; only a stretch below 1 shrinks it.
    scale_ = std::min<double>(canvas.xStretch, 1.0) * place.size;
  }

  PapyrusPoint placed(PapyrusPoint p) const {
    // The bird is mirrored when facing is negative, rotated by 0.08 × tilt rad, scaled, and its x
    // is divided by the stretch.
    const double a = 0.08 * place_.tilt, f = place_.facing;
    return {static_cast<float>(place_.x + scale_ * (f * p[0] * std::cos(a) - p[1] * std::sin(a)) / canvas_.xStretch),
            static_cast<float>(place_.y + scale_ * (f * p[0] * std::sin(a) + p[1] * std::cos(a)))};
  }

  // The local outline, bent as a wing of side sigma (0 for the body) and placed.
  PapyrusPath outline(const Local& build, double sigma) const {
    PapyrusPath local, out;
    build(local);
    for (std::uint32_t i = 0; i < local.count; ++i) {
      const PapyrusPoint p = sigma != 0 ? bent(local.points[i], sigma, pose_) : local.points[i];
      i == 0 ? out.moveTo(placed(p)) : out.lineTo(placed(p));
    }
    return out;
  }

  void fillPart(const Local& build, double sigma, const PapyrusColour& colour) {
    const PapyrusPath path = outline(build, sigma);
    if (!place_.halo) {
      canvas_.fill(path, colour, true);
      return;
    }
    // In the halo pass only ink parts are drawn, in wall colour and widened by a stroke of 2.6 ×
    // scale, so that the bird drawn after it has a wall-coloured rim.
    if (colour != kInk) return;
    canvas_.fill(path, kWall, true);
    // The stroke path is closed by returning to its first point so the rim has no gap.
    PapyrusPath closed = path;
    closed.lineTo(path.points[0]);
    canvas_.stroke(closed, static_cast<float>(2.6 * scale_), kWall);
  }

  void strokePart(PapyrusPoint a, PapyrusPoint b, double sigma, double width, const PapyrusColour& colour) {
    PapyrusPath line;
    line.moveTo(placed(sigma != 0 ? bent(a, sigma, pose_) : a));
    line.lineTo(placed(sigma != 0 ? bent(b, sigma, pose_) : b));
    canvas_.stroke(line, static_cast<float>(width * scale_), colour);
  }

  // A ring of `points` about a canvas centre; its x radius divided by the stretch unless `wide`.
  void dot(PapyrusPoint centre, double radius, int points, const PapyrusColour& colour, bool wide) {
    PapyrusPath ring;
    for (int n = 0; n < points; ++n) {
      const double a = 2 * kPi * n / points;
      // The centre is already in canvas coordinates; a narrow ring divides its x radius by the
      // stretch, as placed does.
      const double rx = wide ? radius : radius / canvas_.xStretch;
      const PapyrusPoint p{static_cast<float>(centre[0] + rx * std::cos(a)),
                           static_cast<float>(centre[1] + radius * std::sin(a))};
      n == 0 ? ring.moveTo(p) : ring.lineTo(p);
    }
    canvas_.fill(ring, colour, true);
  }

  double scale() const { return scale_; }

 private:
  PapyrusCanvas& canvas_;
  BirdPlacement place_;
  BirdPose pose_;
  double scale_ = 1;
};

void wings(BirdPainter& bird) {
  // The far wing (side +1): its ink shape and then its foam inset.
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({-18, 15}), p.cubicTo({11, -24}, {48, -62}, {80, -70}), p.cubicTo({77, -58}, {60, -42}, {50, -29});
    p.lineTo({65, -40}), p.cubicTo({56, -21}, {39, -5}, {12, 19}), p.lineTo({-18, 28});
  }, 1, kInk);
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({-6, 10}), p.cubicTo({19, -22}, {47, -49}, {68, -60}), p.cubicTo({51, -35}, {32, -10}, {4, 16});
  }, 1, kFoam);
  // The near wing (side -1): its ink, its foam, then seven feather lines bent with it.
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({-12, 15}), p.cubicTo({-44, -7}, {-79, -69}, {-118, -82});
    p.cubicTo({-118, -71}, {-104, -60}, {-90, -53}), p.lineTo({-100, -53});
    p.cubicTo({-96, -41}, {-80, -30}, {-68, -24}), p.lineTo({-80, -27});
    p.cubicTo({-73, -13}, {-60, -6}, {-49, 0}), p.lineTo({-60, -3}), p.cubicTo({-49, 14}, {-30, 28}, {-17, 30});
  }, -1, kInk);
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({-21, 11}), p.cubicTo({-48, -13}, {-82, -65}, {-109, -76});
    p.cubicTo({-91, -51}, {-67, -27}, {-45, -12}), p.cubicTo({-35, -4}, {-27, 0}, {-18, 5});
  }, -1, kFoam);
  for (int j = 0; j < 7; ++j) {
    bird.strokePart({-44.0f + 4 * j, -13.0f + 2 * j}, {-98.0f + 8 * j, -65.0f + 7 * j}, -1, 1.8, kInk);
  }
}

// Drawn after the wings, so the body covers the wing roots.
void body(BirdPainter& bird) {
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({-27, 7}), p.cubicTo({-25, -5}, {-21, -13}, {-13, -14});
    p.lineTo({-15, -21}), p.lineTo({-7, -16}), p.lineTo({-3, -20}), p.lineTo({1, -15});
    p.cubicTo({10, -16}, {18, -6}, {16, 5}), p.lineTo({52, 33}), p.cubicTo({13, 23}, {6, 36}, {-6, 41});
    p.lineTo({-24, 64}), p.lineTo({-33, 60}), p.lineTo({-23, 35}), p.cubicTo({-38, 28}, {-40, 15}, {-27, 7});
  }, 0, kInk);
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({7, 11}), p.cubicTo({10, 24}, {0, 35}, {-9, 35}), p.cubicTo({-18, 32}, {-20, 17}, {-20, 9});
    p.cubicTo({-10, 16}, {-3, 20}, {7, 11});
  }, 0, kFoam);
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({-15, -9}), p.cubicTo({-5, -14}, {10, -11}, {12, 0}), p.lineTo({7, 5}), p.lineTo({-3, 2});
    p.lineTo({-15, -1});
  }, 0, kFoam);
  bird.fillPart([](PapyrusPath& p) {
    p.moveTo({-9, 7}), p.cubicTo({-2, 9}, {6, 9}, {12, 7}), p.lineTo({17, 12}), p.lineTo({4, 14}), p.lineTo({-5, 11});
  }, 0, kFoam);
  for (int j = 0; j < 4; ++j) {
    const float f = static_cast<float>(j);
    bird.strokePart({-19 + 1.4f * f, -28 + 1.4f * f}, {48 + 4 * f, 46 + 4 * f}, 0, 1.4, kFoam);
  }
  for (int j = 0; j < 9; ++j) {
    // Nine spots on a 3 by 3 grid, 5 local units apart.
    bird.dot(bird.placed({-29.0f + 5.0f * static_cast<float>(j % 3), 13.0f + 5.0f * static_cast<float>(j / 3)}),
             1.7 * bird.scale(), 8, kFoam, true);
  }
}

}  // namespace

BirdPose birdPose(double phase) {
  const double c = phase / (2 * kPi);
  // During the first 42% of the cycle the wing opens from 0 to 1 with no curl.
  if (c < 0.42) return {0.5 - 0.5 * std::cos(kPi * c / 0.42), 0.0, std::sin(phase - 0.65)};
  // During the remaining 58% it closes from 1 back to 0, and the curl peaks halfway. At c = 0.71,
  // t = π/2, giving an opening of 0.5 and a curl of 1. Both halves give an opening of 1 at c =
  // 0.42.
  const double t = kPi * (c - 0.42) / 0.58;
  return {0.5 + 0.5 * std::cos(t), std::sin(t), std::sin(phase - 0.65)};
}

void drawBird(PapyrusCanvas& canvas, const BirdPlacement& place, const BirdPose& pose) {
  BirdPainter bird(canvas, place, pose);
  wings(bird);
  body(bird);
  const double s = bird.scale();
  // The eye is drawn last, at the placement point, with a small foam highlight offset up and
  // towards the back.
  bird.dot({static_cast<float>(place.x), static_cast<float>(place.y)}, 2.4 * s, 16, kInk, false);
  bird.dot(
      {static_cast<float>(place.x - 0.6 * place.facing * s / canvas.xStretch), static_cast<float>(place.y - 0.7 * s)},
      0.65 * s, 8, kFoam, false);
  const PapyrusPoint red[4][2] = {{{-14, -10}, {-45, -36}}, {{-22, -14}, {-46, -45}}, {{-7, -4}, {-46, -37}},
                                  {{-15, -7}, {-48, -46}}};
  for (const auto& line : red) bird.strokePart(line[0], line[1], 0, 1.4, kOchreRed);
}

void drawKingfisher(PapyrusCanvas& canvas, const PapyrusMarsh& marsh, std::uint32_t index) {
  const PapyrusKingfisher& k = marsh.kingfishers[index];
  const KingfisherRow& row = kKingfisherRows[index];
  // The square root lifts small amplitudes: an amplitude of 0.25 gives 0.45 and a of about 0.67;
  // any amplitude of 0.556 or more gives the full pose.
  const double a = std::sqrt(std::clamp(1.8 * k.wingAmplitude, 0.0, 1.0));
  const BirdPose full = birdPose(k.wingPhase);
  const BirdPose pose{a * full.opening, a * full.curl, a * full.bob};
  BirdPlacement place{row.homeX + k.position[0], row.homeY + k.position[1], row.size, k.facing2,
                      k.facing2 * 0.3 * std::clamp(k.velocity[1] / 180, -1.0, 1.0) / 0.08, false};
  // Birds smaller than 0.5 get a halo pass first, then the normal pass on top of it.
  if (row.size < 0.5) {
    place.halo = true;
    drawBird(canvas, place, pose);
    place.halo = false;
  }
  drawBird(canvas, place, pose);
}

}  // namespace lum
