// The hose's stream planner: the forecast of the pumper's parts it must keep clear of, the clearance of a drop
// and of the candidate arcs, and the choice of where the arc lands with the permission that fades the spray
// rather than hit a part.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol7/FireEnginesRig.h"
#include "places/vol7/FirePartFrame.h"

namespace lum {
namespace {

// 0.015 + 0.009 + 0.004725: the hose drop's base radius, its random spread and kDropMargin.
constexpr double kDropRadius = 0.028725;
constexpr double kMargin = 0.07;
// Stands in for a frame's size so a capsule's radius stays fixed whatever the squash.
constexpr double kLargestPumperSize = 0.962;
constexpr double kShowRaise = 1.22;
// Half of kShowRaise/12, the spacing of the forecast ladder angles.
constexpr double kHalfAngleStep = 0.0508333;
constexpr double kGravity = 2.4;

// Within 0.01 of the stop and slower than 0.03.
bool standsAt(double x, double u, double stop) { return std::abs(x - stop) < 0.01 && std::abs(u) < 0.03; }

double distanceTo(const StreamCapsule& c, double x, double y) {
  return segmentDistance(c.ax, c.ay, c.bx, c.by, x, y, x, y);
}

StreamCapsule capsuleThrough(const FirePartFrame& f, FirePoint a, FirePoint b, double localRadius) {
  const FirePoint p = f.map(a), q = f.map(b);
  return {p.x, p.y, q.x, q.y, kLargestPumperSize * localRadius};
}

// The firefighter's base on the fully raised pumper ladder, `climb` rungs up and `out` of the way out.
FirePoint firefighterBase(double climb, double out) {
  // Same base as partShapes' firefighter at full raise, without the step's sway.
  const double along = 0.09 * climb - 0.025;
  return {0.11 - along * std::cos(kShowRaise), 0.352 + along * std::sin(kShowRaise) - 0.017 - 0.36 * (1 - fireSmoother(out))};
}

}  // namespace

// Caches the driver's head and arm capsules per lean e = level/4 and five tilts: current, ±u,
// ±0.08. u grows with a push from the distance to the stop and the speed, or the present tilt,
// capped at 0.08: 0.1 from the stop at rest gives push 0.01125 and u ≈ 0.0175.
void FireEnginesRig::buildDriver(StreamObstacles& o) const {
  const double push = 0.05 * std::abs(-2.25 * (o.x0 - o.stop) - 3 * o.u0);
  const double tilt = pumperTilt.value;
  const double u = std::min(0.08, 1.2 * std::max(push, std::abs(tilt)) + 0.004);
  const double tilts[StreamObstacles::kTilts] = {tilt, -u, u, -0.08, 0.08};
  const double w = kFireStroke / 0.9;
  for (int level = 0; level < StreamObstacles::kLeanLevels; ++level) {
    const double e = level / 4.0;
    const FirePoint head{0.31 + 0.04 * e, 0.272 + 0.04 * e};
    const FirePoint shoulder = head + FirePoint{0.03, -0.025};
    // The hand at the middle of its wave, the wave's sweep added to the arm's radius.
    const FirePoint hand = shoulder + 0.105 * e * FirePoint{std::cos(1.25), std::sin(1.25)};
    for (int j = 0; j < StreamObstacles::kTilts; ++j) {
      const FirePartFrame f = FirePartFrame::pumper(pumperSquash.value, tilts[j], pumperX);
      // The head capsule is wider than the drawn head's 0.5w + 0.036, and the arm's radius adds
      // 0.03·e.
      o.driver[level][j][0] = capsuleThrough(f, head, head + FirePoint{0, 0.02}, 0.5 * w + 0.05);
      o.driver[level][j][1] = capsuleThrough(f, shoulder, hand, e > 0 ? 0.6 * w + 0.029 + 0.03 * e : 0.0);
      for (const StreamCapsule& c : o.driver[level][j]) o.driverBounds.cover(c);
    }
  }
  // The driver rides with the pumper, which may go anywhere between its stops.
  o.driverBounds.left -= std::max(0.0, o.x0 - kPumperNear);
  o.driverBounds.right += std::max(0.0, kPumperFar - o.x0);
}

// Forecasts the pumper ladder show. stand is the time until the pumper stands at the far stop: 0
// if it already does, else the first of 72 pumperApproach probes 0.05 s apart that stands there,
// else 1e9.
void FireEnginesRig::buildShow(StreamObstacles& o) const {
  o.showRunning = act == 4 && stage != 0;
  o.raiseNow = pumperLadderRaise;
  double stand = 1e9;
  if (standsAt(o.x0, o.u0, kPumperFar)) {
    stand = 0;
  } else if (o.stop == kPumperFar) {
    for (int k = 1; k <= 72 && stand == 1e9; ++k) {
      const auto [x, speed] = pumperApproach(o.x0, o.u0, kPumperFar, 0.05 * k);
      if (standsAt(x, speed, kPumperFar)) stand = 0.05 * k;
    }
  }
  const ActForecast f = actForecast();
  if (o.showRunning) o.showStart = 0;
  else if (act == 4) o.showStart = stand;
  else o.showStart = stand + f.untilShow;
  if (act == 4) {
    // outTime is when the firefighter may be out: 3 s after the show starts, the raise's remaining
    // share of 3 s in stage 1, at once in stages 2 to 6.
    if (stage == 0) o.outTime = o.showStart + 3;
    else if (stage == 1) o.outTime = (1 - pumperLadderRaise) * 3;
    else if (stage <= 6) o.outTime = 0;
  }
  o.ladderActive = o.showStart < 3 || o.showRunning;
  const FirePartFrame far = FirePartFrame::pumper(pumperSquash.value, 0, kPumperFar);
  const FirePoint foot{0.11, 0.352};
  const FirePoint centre = far.map(foot);
  o.circleX = centre.x;
  o.circleY = centre.y;
  o.circleInner = 1e9;
  constexpr double kCorner = 0.03;
  for (int j = 0; j < StreamObstacles::kLadderAngles; ++j) {
    const double phi = kShowRaise * j / 12;
    const FirePoint u{-std::cos(phi), std::sin(phi)};
    const double half = 0.267 - 0.7071 * kCorner;
    // At angle j/12 of full raise fireSmoother(raise) is j/12, so thickness matches partShapes' t,
    // and the radius t + 0.2929·kCorner covers the trimmed box's rounded corners.
    const double across = 0.033 + 0.0325 * (j / 12.0) - 0.7071 * kCorner + kCorner;
    StreamCapsule& c = o.ladder[j];
    c = capsuleThrough(far, foot + (0.26 - half) * u, foot + (0.26 + half) * u, across);
    o.ladderRadius = std::max(o.ladderRadius, c.r);
    // circleInner and circleOuter bound the ring around the ladder foot that the forecast ladder
    // angles fill.
    o.circleOuter = std::max(o.circleOuter, std::max(std::hypot(c.ax - o.circleX, c.ay - o.circleY),
                                                     std::hypot(c.bx - o.circleX, c.by - o.circleY)) + c.r);
    o.circleInner = std::min(o.circleInner, distanceTo(c, o.circleX, o.circleY));
    o.ladderBounds.cover(c);
  }
  const double figure = 0.17 + kFireStroke / 0.9;
  const FirePoint middle{0, 0.15};
  for (int k = 0; k < StreamObstacles::kFirefighterSteps; ++k) {
    // The first three capsules follow the figure coming out at climb 0, the rest its climb in
    // steps of 5/6 rung, lifted 0.15 to the body's middle and widened to cover the figure.
    const FirePoint from = k < 3 ? firefighterBase(0, k / 3.0) : firefighterBase(5.0 * (k - 3) / 6, 1);
    const FirePoint to = k < 3 ? firefighterBase(0, (k + 1) / 3.0) : firefighterBase(5.0 * (k - 2) / 6, 1);
    o.firefighter[k] = capsuleThrough(far, from + middle, to + middle, figure);
    o.firefighterBounds.cover(o.firefighter[k]);
  }
}

StreamObstacles FireEnginesRig::buildStreamObstacles() const {
  StreamObstacles o;
  o.x0 = pumperX;
  o.u0 = pumperSpeed;
  if (act == 1) o.stop = kPumperNear;
  else if (act == 3) o.stop = stage < 2 ? kPumperFar : kPumperNear;
  else if (act == 2 || act == 4) o.stop = kPumperFar;
  else o.stop = atFar ? kPumperFar : kPumperNear;
  o.otherStop = o.stop == kPumperFar ? kPumperNear : kPumperFar;
  const ActForecast f = actForecast();
  o.untilMove = f.untilMove;
  o.untilLean = f.untilLean;
  o.leanMode = act == 7 ? std::min(stage, 2) : 3;
  o.driverLean = driverLean;
  buildDriver(o);
  buildShow(o);
  // The overall box always covers the driver, and the ladder and firefighter only when the show is
  // near.
  o.overall = o.driverBounds;
  if (o.ladderActive) {
    o.overall.cover(o.ladderBounds);
    o.overall.cover(o.firefighterBounds);
  }
  return o;
}

double FireEnginesRig::pointClearance(const StreamObstacles& o, double x, double y, double r, double t) {
  // Returns the signed gap between a drop of radius r and the forecast parts t seconds ahead, or
  // 1e9 outside every box grown by r + kMargin.
  const double m = r + kMargin;
  if (!o.overall.holds(x, y, m)) return 1e9;
  double least = 1e9;
  if (o.ladderActive && (o.ladderBounds.holds(x, y, m) || o.firefighterBounds.holds(x, y, m))) {
    double hi = 0, a0 = 0;
    if (o.showRunning) {
      // The raise moves a third per second: while running the reachable angles span raise ± t/3;
      // before, they grow from showStart.
      hi = std::min(1.0, o.raiseNow + t / 3);
      a0 = kShowRaise * fireSmoother(std::max(0.0, o.raiseNow - t / 3));
    } else {
      hi = std::clamp(std::max(0.0, t - o.showStart) / 3, 0.0, 1.0);
    }
    const double a1 = kShowRaise * fireSmoother(hi);
    const double reach = r + o.ladderRadius + kMargin;
    const double d = std::hypot(x - o.circleX, y - o.circleY);
    if (a1 >= 0.12 && d <= reach + o.circleOuter) {
      // Near the foot every angle may touch; farther out only angles within spread of the point's
      // bearing are measured. Angles outside [max(0.12, a0), a1] widened by half a step are
      // skipped.
      const bool everyAngle = d <= reach + o.circleInner;
      const double spread = std::acos(std::min(1.0, reach / std::max(d, 1e-12)));
      const double bearing = std::atan2(y - o.circleY, x - o.circleX);
      for (int j = 0; j < StreamObstacles::kLadderAngles; ++j) {
        const double angle = kShowRaise * j / 12;
        if (angle < std::max(0.12, a0) - kHalfAngleStep || angle > a1 + kHalfAngleStep) continue;
        if (!everyAngle && std::abs(angle - bearing) > spread) continue;
        least = std::min(least, distanceTo(o.ladder[j], x, y) - o.ladder[j].r - r);
      }
    }
    if (t >= o.outTime && o.firefighterBounds.holds(x, y, m)) {
      for (const StreamCapsule& c : o.firefighter) least = std::min(least, distanceTo(c, x, y) - c.r - r);
    }
  }
  if (o.driverBounds.holds(x, y, m)) {
    // The point is swept across the pumper's possible shift by time t, with 0.004 to spare, as a
    // horizontal segment.
    const auto [lo, hi] = o.pumperShift(t);
    double lean = 0;
    // Mode 0 grows from the current lean over 1.2 s, 1 is full, 2 holds the current lean, others
    // start after untilLean.
    switch (o.leanMode) {
      case 0: lean = std::clamp(t / 1.2 + o.driverLean, 0.0, 1.0); break;
      case 1: lean = 1; break;
      case 2: lean = std::clamp(o.driverLean, 0.0, 1.0); break;
      default: lean = std::clamp((t - o.untilLean) / 1.2, 0.0, 1.0); break;
    }
    const double shown = o.leanMode == 1 ? 1.0 : fireSmoother(lean);
    // Rounding up keeps the capsules leaning at least as far: shown 0.3 gives 1.2, so level 2 (e =
    // 0.5).
    const int level = std::clamp(int(std::ceil(4 * shown - 1e-9)), 0, 4);
    // Before the pumper can move only current and ±u tilts are checked.
    const int tilts = t < o.untilMove ? 3 : StreamObstacles::kTilts;
    for (int j = 0; j < tilts; ++j) {
      for (const StreamCapsule& c : o.driver[level][j]) {
        const double d = segmentDistance(c.ax, c.ay, c.bx, c.by, x - hi - 0.004, y, x - lo + 0.004, y);
        least = std::min(least, d - c.r - r);
      }
    }
  }
  return least;
}

// Gives the worst clearance over 16 arcs bounding one hose drop's spread: both squash extremes,
// target ±0.05, angle ±0.03 and floor ±0.015, the ranges throwHoseDrops draws. Arcs step from t0
// at the frame's dt; it returns once a value falls below enough, the only threshold callers
// compare with.
double FireEnginesRig::streamClearance(const StreamObstacles& o, double nozzleX, double nozzleY, double aimAt,
                                       double angle, double dt, double t0, double enough) const {
  double least = 1e9;
  // Arcs are stepped by the frame's time; with none there is nothing to step.
  if (!(dt > 0)) return least;
  const double h = dt;
  const double edge = kDropRadius + kMargin;
  for (const double q : {-0.034, 0.0136}) {
    for (const double target : {aimAt - 0.05, aimAt + 0.05}) {
      for (const double theta : {angle - 0.03, angle + 0.03}) {
        for (const double floor : {-0.765, -0.735}) {
          const double dx = std::max(0.15, target - nozzleX);
          const double dy = (nozzleY + q) - floor;
          const double c = std::cos(theta);
          const double speed =
              std::sqrt(kGravity * dx * dx / (2 * c * c * std::max(0.05, dx * std::tan(theta) + dy)));
          const double vx = speed * c;
          double vy = speed * std::sin(theta);
          double px = nozzleX, py = nozzleY + q, arc = 1e9;
          for (int k = 1; h * k <= 2.6; ++k) {
            vy -= kGravity * h;
            py += vy * h;
            if (py <= floor && vy < 0) break;
            px += vx * h;
            if (px - edge > o.overall.right || (vy < 0 && py < o.overall.bottom - edge)) break;
            arc = std::min(arc, pointClearance(o, px, py, kDropRadius, t0 + h * k));
            if (arc < enough) break;
          }
          least = std::min(least, arc);
          if (least < enough) return least;
        }
      }
    }
  }
  return least;
}

double FireEnginesRig::searchAim(double desired, double nozzleX, double nozzleY, double angle, double dt) {
  constexpr double kStep = 0.54 / 14;
  const double k0 = std::round((desired - 0.35) / kStep);
  double best = -1e9, bestAim = desired;
  const auto test = [&](double k) {
    const double at = 0.35 + k * kStep;
    const double c = streamClearance(forecast, nozzleX, nozzleY, at, angle, dt, 0, k == k0 ? -1e9 : best);
    if (c >= 0.07) return true;
    if (c > best) {
      best = c;
      bestAim = at;
    }
    return false;
  };
  if (k0 >= 0 && k0 <= 14) {
    if (test(k0)) {
      holdCount = 0;
      return 0.35 + k0 * kStep;
    }
    for (int i = 1; i <= 14; ++i) {
      for (const double k : {k0 - i, k0 + i}) {
        if (k < 0 || k > 14) continue;
        if (test(k)) {
          holdCount = 0;
          return 0.35 + k * kStep;
        }
      }
    }
  }
  holdCount = 5;
  return bestAim;
}

void FireEnginesRig::aimStream(double nozzleX, double nozzleY, double angle, double dt) {
  // When spraying, the forecast is rebuilt each frame; a blocked desired aim gives way to the held
  // aim, then to a new search.
  const double desired = 0.35 + 0.54 * std::clamp(sprayLevel, 0.0, 1.0);
  const bool active = sprayLevel > 0.03 || sprayAccumulator > 0;
  double target = desired;
  if (active) {
    forecast = buildStreamObstacles();
    streamOn = true;
    if (streamClearance(forecast, nozzleX, nozzleY, desired, angle, dt, 0, 0.07) >= 0.07) {
      holdCount = 0;
    } else if (holdCount > 0) {
      --holdCount;
      target = heldAim;
    } else {
      target = searchAim(desired, nozzleX, nozzleY, angle, dt);
      heldAim = target;
    }
  } else {
    streamOn = false;
  }
  if (dt > 0) {
    // aim follows target as a spring of stiffness 25 and damping 10, in 240 or more steps per
    // second: dt 1/60 gives 4.
    const int n = std::max(1, int(std::ceil(240 * dt)));
    const double h = dt / n;
    for (int i = 0; i < n; ++i) {
      aimSpeed += h * (-25 * (aim - target) - 10 * aimSpeed);
      aim += h * aimSpeed;
    }
  }
  aim = std::clamp(aim, 0.35, 0.89);
  if (!active) {
    permission = 0;
    return;
  }
  // c1 tests the present arc and c2 the nozzle predicted 0.4 s on; each maps clearance 0.01..0.07
  // onto 0..1.
  const double c1 = streamClearance(forecast, nozzleX, nozzleY, aim, angle, dt, 0, 0.01);
  double c2 = c1;
  if (c1 >= 0.01) {
    // Where the ladder will be 0.4 s on, from its springs' targets and rates.
    const auto ahead = [](double value, double speed, double target, double rate) {
      // The closed form (e0 + (rate·e0 + speed)·t)·e^(−rate·t) of a critically damped spring with
      // stiffness rate² and damping 2·rate, as moveLadder passes, at t = 0.4.
      const double e0 = value - target;
      return target + (e0 + 0.4 * (rate * e0 + speed)) * std::exp(-0.4 * rate);
    };
    const double pe = std::clamp(ahead(elevation.value, elevation.speed, elevationTarget, elevationRate), 0.0,
                                 std::numbers::pi / 2);
    const double pl = ahead(length.value, length.speed, lengthTarget, lengthRate);
    // Lengths over 1.38 give reach 1.456 (1.38 + 0.076); shorter ones are held at 0.5 or more,
    // maxClearLength's range.
    const double reach = pl > 1.38 ? 1.456 : std::max(0.5, pl) + 0.076;
    c2 = streamClearance(forecast, reach * std::cos(pe) - 0.873, reach * std::sin(pe) - 0.257, aim, 0.12 + 0.35 * pe,
                         dt, 0.4, 0.01);
  }
  const double s1 = fireSmoother((c1 - 0.01) / 0.06);
  const double s = std::min(s1, fireSmoother((c2 - 0.01) / 0.06));
  // Permission moves toward s by 2.5 per second either way but never stays above s1: permission 1
  // with s1 0.2 drops to 0.2 at once, while a block only foreseen fades.
  permission = permission <= s ? std::min(s, permission + 2.5 * dt) : std::min(s1, std::max(s, permission - 2.5 * dt));
}

}  // namespace lum
