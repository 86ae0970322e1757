/*
 * Simulates the turkeys on the processor. TurkeysFlock::step follows the music's presence and
 * three band levels, moves the flock's centre back and forth across the field and towards a
 * changing depth, and turns section changes, kicks, hats and onsets into struts, pecks, heads-up
 * looks and breath puffs before stepping each bird and the puffs. stepBird steers a bird towards
 * its place in the flock, keeps it in view and apart from the others, and advances its gait;
 * planted feet stay fixed in the field while the body walks over them. pose turns a bird's state
 * into the head, beak and foot values the blocks carry to the shaders. draw gives repeatable
 * pseudo-random numbers from the seed, a bird index, a counter and a constant, so the same seed
 * replays the same flock.
 */
#include "places/vol8/TurkeysFlock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The fixed camera: the eye, its forward and up directions and the tangent of half its 27-degree view.
constexpr double kEyeY = 0.72;
constexpr double kForwardY = -0.04794479936839823;
constexpr double kForwardZ = 0.99884998684163;
constexpr double kUpY = 0.99884998684163;
constexpr double kUpZ = 0.04794479936839823;
constexpr double kTanHalfFov = 0.24007875908011603;

// The draws' constants, named for what they choose.
constexpr std::uint32_t kDrawDirection = 0xE8FA9605u;
constexpr std::uint32_t kDrawSize = 0x58AC960Bu;
constexpr std::uint32_t kDrawStride = 0x0502E110u;
constexpr std::uint32_t kDrawRandom = 0xB1592C15u;
constexpr std::uint32_t kDrawOffsetX = 0xBB5EEE33u;
constexpr std::uint32_t kDrawOffsetZ = 0xDAF77191u;
constexpr std::uint32_t kDrawHeading = 0x5DAF771Au;
constexpr std::uint32_t kDrawGait = 0x0A05C21Fu;
constexpr std::uint32_t kDrawTurnDepth = 0xA36A9BE9u;
constexpr std::uint32_t kDrawMiddleDepth = 0x4FC0E6EEu;
constexpr std::uint32_t kDrawBreakLook = 0xF51FE9DDu;
constexpr std::uint32_t kDrawSway = 0x988A85C5u;
constexpr std::uint32_t kDrawHeadsUpLook = 0x46D537D1u;
constexpr std::uint32_t kDrawBreath = 0xEA3FD3B9u;

constexpr double kStrideMetres = 0.27;
constexpr double kPlantedReach = 0.1674;  // 0.27 * 0.62: how far the body passes over a planted foot
constexpr double kStance = 0.62;  // the share of a foot's cycle spent on the ground
constexpr double kFootLateral[2] = {0.075, -0.075};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smoothstep(double t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}
// Wraps an angle into [-π, π].
double rem(double a) { return std::remainder(a, kTwoPi); }
double fraction(double v) { return v - std::floor(v); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// v follows t, rising with time constant `rise` and falling with `fall`.
void follow(double& v, double t, double rise, double fall, double dt) {
  // Each call closes a share 1 - exp(-dt / tau) of the gap: with dt 0.1 and tau 0.4 that is about
  // 22 %.
  const double tau = v < t ? rise : fall;
  v += (t - v) * (1 - std::exp(-dt / tau));
}

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// One band's gain follower: the running peak decays, never below its floor; the level over it is smoothed.
void followBand(double heard, double peakTime, double floor, double& peak, double& level, double rise, double fall,
                double dt) {
  const double value = std::isfinite(heard) && heard >= 0 ? heard : 0.0;
  // The peak decays with time constant peakTime but jumps to any louder value and never falls
  // under floor; the level then follows heard / peak, so 0.05 heard under a peak of 0.1 aims at
  // 0.5.
  peak = std::max(floor, std::max(peak * std::exp(-dt / peakTime), value));
  follow(level, clamp01(value / peak), rise, fall, dt);
}

// The eye sits at x 0 and z 0 and forward has no x part, so depth and screen height depend only on
// y and z; heightOf runs from -1 at the bottom of the view to 1 at the top.
double depthOf(double y, double z) { return kForwardY * (y - kEyeY) + kForwardZ * z; }
double heightOf(double y, double z) { return (kUpY * (y - kEyeY) + kUpZ * z) / (kTanHalfFov * depthOf(y, z)); }

bool fitsAt(double t, double size) {
  const double head = 1.32 * size;
  // A bird of this size fits at depth t when its feet and its head, 1.32 sizes up, are both in
  // front of the eye and within 0.96 of the view's bottom and top.
  return depthOf(head, t) > 0.001 && depthOf(0, t) > 0.001 && heightOf(0, t) >= -0.96 && heightOf(head, t) <= 0.96;
}

// Where a foot is in its cycle, in [0, 1): the feet are half a cycle apart.
double footPhase(double gait, int foot) { return fraction((gait + foot) / 2); }

// A foot's forward offset before it was ever planted, from its phase.
double unplantedForward(double phase, double k) {
  // In stance the foot moves evenly from kPlantedReach ahead to kPlantedReach behind; in swing it
  // waits behind. k, 1 less the strut, shortens both.
  return (phase < kStance ? (1 - 2 * phase / kStance) * kPlantedReach : -kPlantedReach) * k;
}

}  // namespace

void fitIntoView(double& x, double& z, double size, double aspect) {
  // Non-finite places are left as they are.
  if (!std::isfinite(x) || !std::isfinite(z)) return;
  double lo = 0.5, hi = 60;
  // Forty halvings between 0.5 and 60 find the nearest depth at which the bird fits; z is then
  // pushed back at least that far and never nearer than 4.5.
  for (int i = 0; i < 40; ++i) {
    const double t = (lo + hi) / 2;
    (fitsAt(t, size) ? hi : lo) = t;
  }
  z = std::max(z, std::max(hi, 4.5));
  // Half the view's width at the depth of the bird's middle (0.66 sizes up), less 0.8 sizes so the
  // whole body stays inside; 0 when the view is narrower than that.
  const double half = std::max(0.0, aspect * 0.96 * kTanHalfFov * depthOf(0.66 * size, z) - 0.8 * size);
  x = std::clamp(x, -half, half);
}

double WildTurkey::peckEnvelope() const {
  // 0 outside a peck (peckTime -1) and from kPeckSeconds on.
  if (!(peckTime >= 0 && peckTime < kPeckSeconds)) return 0;
  // Rises over the first 0.16 s and falls from 0.3 s to the end of the peck.
  return std::min(smoothstep(peckTime / 0.16), 1 - smoothstep((peckTime - 0.3) / (kPeckSeconds - 0.3)));
}

void WildTurkey::plantFeet() {
  const double k = 1 - clamp01(strut);
  for (int foot = 0; foot < 2; ++foot) {
    const double phase = footPhase(gait, foot);
    const bool down = phase < kStance;
    // A foot gets a new place in the field on the first call and then only on the frame it touches
    // down; while down it stays put, so the body walking on passes over it.
    if (!feetPlanted || (down && !footDown[foot])) {
      // A landing foot goes kPlantedReach × k ahead; on the first call each foot goes where its
      // phase puts it.
      const double f = feetPlanted ? kPlantedReach * k : unplantedForward(phase, k);
      const double l = kFootLateral[foot];
      const double c = std::cos(heading), s = std::sin(heading);
      // Forward offsets point along (cos, sin) of the heading in x and z, side offsets along
      // (-sin, cos), both in sizes.
      footX[foot] = x + size * (c * f - s * l);
      footZ[foot] = z + size * (s * f + c * l);
      footHeading[foot] = heading;
    }
    footDown[foot] = down;
  }
  feetPlanted = true;
}

TurkeyFoot WildTurkey::footPose(int foot, double strutLevel, double liftScale) const {
  const double k = 1 - clamp01(strutLevel);
  const double phase = footPhase(gait, foot);
  TurkeyFoot out;
  out.lateral = kFootLateral[foot];
  if (!feetPlanted) {
    out.forward = unplantedForward(phase, k);
    return out;
  }
  // The planted foot's place is turned back into the bird's own frame, in sizes: pf along the
  // heading, pl to the side, py its yaw against the body.
  const double dx = (footX[foot] - x) / size, dz = (footZ[foot] - z) / size;
  const double c = std::cos(heading), s = std::sin(heading);
  const double pf = c * dx + s * dz;
  const double pl = c * dz - s * dx;
  const double py = rem(footHeading[foot] - heading);
  if (phase < kStance) {
    out.forward = pf;
    out.lateral = pl;
    out.yaw = py;
    return out;
  }
  // In swing the foot eases from where it lifted off to its next landing place; at t 0.5 it is
  // halfway there and at its highest, 0.075 × liftScale.
  const double t = clamp01((phase - kStance) / (1 - kStance));
  const double e = smoothstep(t);
  out.forward = pf + e * (kPlantedReach * k - pf);
  out.lateral = pl + e * (kFootLateral[foot] - pl);
  out.yaw = (1 - e) * py;
  out.lift = std::sin(kPi * t) * 0.075 * liftScale;
  return out;
}

TurkeyPose WildTurkey::pose() const {
  const double pe = peckEnvelope();
  const double w = clamp01(walk), al = clamp01(alert), st = clamp01(strut);
  const double up = (1 - pe) * al;
  const double relax = (1 - w) * (1 - w) * (1 - up);
  double forward = 0.43 + 0.06 * w * std::sin(kTwoPi * gait), height = 0.91, pitch = -0.26;
  const struct {
    double forward, height, pitch, by;
  } blends[] = {{0.53, 0.15, -1.25, relax}, {0.35, 1.07, -0.08, up}, {0.57, 0.045, -1.5, pe}, {0.3, 0.79, -0.62, st}};
  for (const auto& blend : blends) {
    forward = lerp(forward, blend.forward, blend.by);
    height = lerp(height, blend.height, blend.by);
    pitch = lerp(pitch, blend.pitch, blend.by);
  }
  // The head turns towards look only when alert, never at the bottom of a peck or in a full strut.
  const double turn = (1 - st) * up * look;
  TurkeyPose p;
  p.head = {forward * std::cos(0.35 * turn), height, 0.06 * std::sin(turn)};
  const double bf = std::cos(pitch) * std::cos(turn), bu = std::sin(pitch), bl = std::cos(pitch) * std::sin(turn);
  const double length = std::sqrt(bf * bf + bu * bu + bl * bl);
  // A zero-length beak falls back to (0, 0, 1).
  p.beak = length > 0 ? std::array<double, 3>{bf / length, bu / length, bl / length} : std::array<double, 3>{0, 0, 1};
  p.neckBase = {0.2, 0.64 - 0.07 * relax - 0.05 * pe, 0};
  // Feet lift while turning on the spot or while walking, but not in a strut.
  const double liftScale = std::max(clamp01(turning), w * (1 - st));
  for (int foot = 0; foot < 2; ++foot) {
    const TurkeyFoot f = footPose(foot, strut, liftScale);
    p.lift[foot] = f.lift;
    p.footForward[foot] = f.forward;
    p.footLateral[foot] = f.lateral;
    p.footYaw[foot] = f.yaw;
  }
  // gait runs 2 units for a full cycle of both feet, so gaitPhase goes 0 to 1 over that cycle and
  // the bob repeats twice in it, once a step.
  p.gaitPhase = fraction(gait / 2);
  p.walk = w;
  p.strut = st;
  p.display = smoothstep((st - 0.2) / 0.8);
  p.bob = 0.01 * w * std::cos(2 * kTwoPi * p.gaitPhase);
  return p;
}

double TurkeysFlock::draw(std::uint32_t i, std::uint32_t k, std::uint32_t c) const {
  // Mixes seed, bird index i, counter k and constant c into one wrapping 32-bit word and divides
  // pcgOutput of it by 2^32, so equal arguments always give equal numbers.
  const std::uint32_t x = seed * 0x9E3779B1u + i * 0x2C9277B5u + k * 0xAC564B05u + c;
  return static_cast<double>(pcgOutput(x)) / 4294967296.0;
}

void TurkeysFlock::reset(std::uint32_t seedValue) {
  *this = TurkeysFlock{};
  seed = seedValue;
  lowPeakTime = 8, lowFloor = 0.02, lowPeak = 0.02;
  midPeakTime = 8, midFloor = 0.004, midPeak = 0.004;
  highPeakTime = 8, highFloor = 0.002, highPeak = 0.002;
  // direction 1 walks towards +x, -1 towards -x.
  direction = draw(0, 0, kDrawDirection) < 0.5 ? 1 : -1;
  // 2.015 is the sweep limit at the starting depth: the flock starts 60 % of the way out on the far side.
  flockX = -0.6 * 2.015 * direction;
  flockDepth = depthTarget = 7.75;
  for (int i = 0; i < kBirds; ++i) {
    WildTurkey& bird = birds[i];
    const auto index = static_cast<std::uint32_t>(i);
    bird.peckTime = -1;
    bird.sway = 1;
    // The first kToms birds are toms: larger, and placed in a narrower band across the flock.
    bird.tom = i < kToms;
    bird.size = bird.tom ? 0.97 + 0.06 * draw(index, 0, kDrawSize) : 0.8 + 0.07 * draw(index, 0, kDrawSize);
    bird.stride = 0.88 + 0.24 * draw(index, 0, kDrawStride);
    bird.random = draw(index, 0, kDrawRandom);
    const double width = bird.tom ? 2.2 : 5.5;
    // The first try that stands 1.35 m from every earlier bird, or the last try.
    for (std::uint32_t k = 0; k < 64; ++k) {
      // Offsets spread across width and from -2.2 to 3.3 m in depth around the flock's centre.
      bird.offsetX = width * (draw(index, k, kDrawOffsetX) - 0.5);
      bird.offsetZ = 5.5 * (draw(index, k, kDrawOffsetZ) - 0.4);
      const bool apart = std::all_of(birds.begin(), birds.begin() + i, [&](const WildTurkey& other) {
        const double dx = bird.offsetX - other.offsetX, dz = bird.offsetZ - other.offsetZ;
        // Squared distances are compared: 1.8225 = 1.35².
        return dx * dx + dz * dz > 1.8225;
      });
      if (apart) break;
    }
    bird.x = flockX + bird.offsetX;
    bird.z = flockDepth + bird.offsetZ;
    // Within 0.8 rad either side of the way of travel: 0 faces +x, π faces -x.
    bird.heading = 1.6 * (draw(index, 0, kDrawHeading) - 0.5) + (direction < 0 ? kPi : 0.0);
    // A random point in the two-unit gait cycle, so the birds do not step together.
    bird.gait = 2 * draw(index, 0, kDrawGait);
  }
}

void TurkeysFlock::newDepthTarget(std::uint32_t constant) {
  // Depth targets run from 3.5 to 12 m, keyed by the turn count so each turn draws a new one.
  depthTarget = 3.5 + 8.5 * draw(static_cast<std::uint32_t>(turns), 0, constant);
}

void TurkeysFlock::step(const TurkeysHeard& heard) {
  // Non-finite or non-positive dt does nothing; steps over 0.1 s count as 0.1.
  if (!std::isfinite(heard.dt)) return;
  const double dt = std::min(heard.dt, 0.1);
  if (dt <= 0) return;
  // Beats a second within 0.2 to 4; 1.8 when missing or too low.
  const double rate = std::isfinite(heard.rate) && heard.rate > 0.2 ? std::min(heard.rate, 4.0) : 1.8;
  // A NaN peak counts as silent.
  const bool silent = !(heard.peak >= 0.01);
  // presence rises with time constant 0.6 s when sound returns and falls with 2.5 s in silence; it
  // scales walking, the phases and strut countdowns.
  follow(presence, silent ? 0 : 1, 0.6, 2.5, dt);
  followBand(heard.low, lowPeakTime, lowFloor, lowPeak, low, 0.15, 0.9, dt);
  followBand(heard.mid, midPeakTime, midFloor, midPeak, mid, 0.15, 0.9, dt);
  followBand(heard.high, highPeakTime, highFloor, highPeak, high, 0.08, 0.6, dt);
  // The phases run faster with more high and mid level, stop with presence, and wrap at 1024.
  phaseA = std::fmod(phaseA + dt * presence * (0.2 + 1.6 * high), 1024);
  phaseB = std::fmod(phaseB + dt * presence * (0.15 + 0.85 * mid), 1024);
  // On the first step that knows the picture's aspect, every bird is moved into view once.
  if (!placed && heard.aspect > 0) {
    for (WildTurkey& bird : birds) fitIntoView(bird.x, bird.z, bird.size, heard.aspect);
    placed = true;
  }
  // Walking aims at 0.28 with no bass, up to 1 at full bass, times presence; at walking 1 and 2
  // beats a second the flock moves 1 × 0.27 × 2 = 0.54 m/s.
  follow(walking, (0.28 + 0.72 * low) * presence, 0.4, 1.6, dt);
  const double pace = walking * kStrideMetres * rate;
  if (heard.section == 2) {
    direction = -direction;
    newDepthTarget(kDrawTurnDepth);
    ++turns;
  }
  const double oldX = flockX;
  flockX += dt * pace * direction;
  // Crossing the middle of the field picks a new depth.
  if (oldX * direction < 0 && flockX * direction >= 0) newDepthTarget(kDrawMiddleDepth);
  // Depth eases with time constant 8 / walking seconds, so it changes only while the flock walks.
  if (walking * dt > 0) flockDepth += (depthTarget - flockDepth) * (1 - std::exp(-walking * dt / 8));
  // At depth 7.75 the limit is 7.75 × 1.3 / 5 = 2.015 m, the sweep limit named in reset; depths
  // under 3.5 count as 3.5.
  const double limit = std::max(3.5, flockDepth) * 1.3 / 5;
  if (direction * flockX > limit) {
    flockX = direction * limit;
    direction = -direction;
    newDepthTarget(kDrawTurnDepth);
    ++turns;
  }
  if (heard.section == 3) {
    for (std::uint32_t i = 0; i < kBirds; ++i) {
      birds[i].alertTime = 1;
      birds[i].lookTarget = 1.6 * (draw(i, static_cast<std::uint32_t>(headsUpCount), kDrawBreakLook) - 0.5);
    }
  }
  if (heard.section == 1) strut();
  if (heard.kick) peck();
  if (heard.hat) headsUp(clamp01(finiteOrZero(heard.hatStrength)));
  if (heard.onset) breathe(clamp01(finiteOrZero(heard.onsetStrength)));
  // Events apply before the birds step, so a peck or alert started now moves the birds this frame.
  for (int i = 0; i < kBirds; ++i) stepBird(i, dt, rate, silent, heard.aspect);
  stepBreaths(dt);
}

void TurkeysFlock::stepBird(int index, double dt, double rate, bool silent, double aspect) {
  WildTurkey& bird = birds[index];
  if (bird.peckTime >= 0) {
    bird.peckTime += dt;
    // A finished peck returns to -1, the idle mark.
    if (bird.peckTime >= WildTurkey::kPeckSeconds) bird.peckTime = -1;
  }
  bird.alertTime = std::max(bird.alertTime - dt / 1.3, 0.0);
  // alertTime runs down by 1 each 1.3 s; alert aims at 1 while alertTime is above 1 / 1.4 and
  // fades after.
  follow(bird.alert, std::min(1.4 * bird.alertTime, 1.0), 0.1, 0.55, dt);
  bird.look += (bird.lookTarget - bird.look) * (1 - std::exp(-dt / 0.12));
  if (bird.strutBeats > 0) {
    // Strut length is counted in beats, so it runs faster with quicker music and pauses while
    // presence is 0; in near silence it ends at once.
    bird.strutBeats = std::max(0.0, bird.strutBeats - dt * rate * presence);
    if (silent && presence < 0.05) bird.strutBeats = 0;
  }
  bird.strutting = bird.strutBeats > 0 ? 1 : 0;
  follow(bird.strut, bird.strutting, 0.3, 1.8, dt);

  // The walking goal: its place in the flock, pushed away from any bird nearer than 1.05 m.
  double gx = flockX + bird.offsetX, gz = flockDepth + bird.offsetZ;
  for (int j = 0; j < kBirds; ++j) {
    if (j == index) continue;
    const double dx = bird.x - birds[j].x, dz = bird.z - birds[j].z;
    const double d2 = dx * dx + dz * dz;
    // 1.1025 = 1.05²: a neighbour at 0.85 m pushes the goal 2 × 0.2 = 0.4 m away; birds on the
    // same spot (d2 ≤ 1e-9) push nothing.
    if (d2 > 1e-9 && d2 < 1.1025) {
      const double d = std::sqrt(d2);
      gx += 2 * (1.05 - d) * dx / d;
      gz += 2 * (1.05 - d) * dz / d;
    }
  }
  // The goal is kept where the bird fits in view.
  if (aspect > 0 && std::isfinite(gx) && std::isfinite(gz)) fitIntoView(gx, gz, bird.size, aspect);

  const double pe = bird.peckEnvelope();
  const double dx = gx - bird.x, dz = gz - bird.z;
  const double dist = std::sqrt(dx * dx + dz * dz);
  // Speed falls to a tenth in a full strut and to 0 at a peck's lowest, and is capped at 0.9 of
  // the distance per second, so the bird eases into its goal, and at 1.35 times its stride pace.
  const double speed = (1 - 0.9 * bird.strut) * (1 - pe) *
                       std::min(0.9 * dist, 1.35 * walking * kStrideMetres * rate * bird.stride * bird.size);
  const double h0 = bird.heading;
  if (dist > 1e-6 && speed * dt > 0) {
    const double a = std::atan2(dz, dx);
    // Turns at most (0.3 + walking) × 1.8 rad a second towards the goal.
    const double most = (0.3 + walking) * 1.8 * dt;
    bird.heading = rem(bird.heading + std::clamp(rem(a - bird.heading), -most, most));
    // Moves by the cosine of the turn still left, so a bird facing more than 90° away from its
    // goal turns without moving.
    const double c = std::max(std::cos(a - bird.heading), 0.0);
    bird.x += speed * dt * c * std::cos(bird.heading);
    bird.z += speed * dt * c * std::sin(bird.heading);
    // gait gains 1 for each 0.27 m × size walked.
    bird.gait = std::fmod(bird.gait + speed * dt * c / (kStrideMetres * bird.size), 4096);
  }
  if (bird.strut > 0.05) {
    // A strutting tom faces the camera, swaying from side to side.
    const double want = -kPi / 2 + 0.45 * bird.sway * std::sin(kPi * bird.strutBeats / 8);
    bird.heading = rem(bird.heading + rem(want - bird.heading) * (1 - std::exp(-dt / 0.9)) * bird.strut);
  }
  const double turn = std::fabs(rem(bird.heading - h0));
  // Turning also advances the gait, two units per radian, so a bird turning in place steps its
  // feet.
  bird.gait = std::fmod(bird.gait + 2 * turn, 4096);
  // turning is the turn rate against the fastest, 1.8 rad a second.
  follow(bird.turning, clamp01(turn / (1.8 * dt)), 0.1, 0.4, dt);
  bird.plantFeet();
  // walk is the speed against the bird's full stride pace.
  follow(bird.walk, clamp01(speed / (kStrideMetres * rate * bird.stride * bird.size)), 0.25, 0.8, dt);
}

void TurkeysFlock::stepBreaths(double dt) {
  // Horizontal drift decays with time constant 0.8 s; vy decays too but gains 0.03 m/s² upward, so
  // the puff slowly rises.
  const double e = std::exp(-dt / 0.8);
  for (TurkeyBreath& puff : breaths) {
    if (puff.age < 0) continue;
    puff.age += dt;
    puff.x += dt * puff.vx;
    puff.y += dt * puff.vy;
    puff.z += dt * puff.vz;
    puff.vx *= e;
    puff.vz *= e;
    puff.vy = 0.03 * dt + e * puff.vy;
    // At 2.4 s the slot is freed (age -1).
    if (puff.age >= 2.4) puff.age = -1;
  }
}

void TurkeysFlock::strut() {
  // A round-robin candidate among the toms, replaced by the tom nearest the field's centre when
  // that one stands more than 0.8 m nearer than the candidate: with the candidate at |x| 2 and the
  // others at 1.0 and 0.5, the one at 0.5 struts.
  const int candidate = strutTurn % kToms;
  ++strutTurn;
  double score = std::fabs(birds[candidate].x) - 0.8;
  int best = candidate;
  for (int tom = 0; tom < kToms; ++tom) {
    const double away = std::fabs(birds[tom].x);
    if (score > away) best = tom;
    score = std::min(score, away);
  }
  WildTurkey& bird = birds[best];
  // A strut lasts 8 beats with a random sway side, and cancels any alert.
  bird.strutBeats = 8;
  bird.strutting = 1;
  bird.sway = draw(static_cast<std::uint32_t>(best), static_cast<std::uint32_t>(struts % 1000), kDrawSway) < 0.5 ? -1 : 1;
  bird.alertTime = 0;
  // A peck under way jumps to at least 0.3 s, into the falling part of its envelope.
  if (bird.peckTime >= 0) bird.peckTime = std::max(0.3, bird.peckTime);
  ++struts;
}

void TurkeysFlock::peck() {
  const int p = peckTurn;
  for (int k = 0; k < kBirds; ++k) {
    // 5 and the 9 birds share no factor, so k from 0 to 8 visits each bird once: from turn 0 the
    // order is 3, 8, 4, 0, 5, 1, 6, 2, 7.
    WildTurkey& bird = birds[(5 * (p + k) + 3) % kBirds];
    // The first bird neither pecking nor strutting pecks; the next search starts just after it.
    if (bird.peckTime < 0 && bird.strut <= 0.1) {
      bird.peckTime = 0;
      peckTurn = p + k + 1;
      ++pecks;
      return;
    }
  }
  // With no free bird the turn moves on a whole round, which gives the same order next time.
  peckTurn = p + kBirds;
}

void TurkeysFlock::headsUp(double strength) {
  const int q = headsUpTurn;
  for (int k = 0; k < kBirds; ++k) {
    // Stride 7 likewise visits all nine birds once.
    const int b = (7 * (q + k) + 1) % kBirds;
    WildTurkey& bird = birds[b];
    // Skips birds pecking or already well alert.
    if (bird.peckTime < 0 && bird.alertTime < 0.5) {
      // alertTime from 0.75 to 1 by the hat's strength.
      bird.alertTime = 0.75 + 0.25 * strength;
      bird.lookTarget =
          1.6 * (draw(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(headsUpCount % 1000), kDrawHeadsUpLook) -
                 0.5);
      headsUpTurn = q + k + 1;
      ++headsUpCount;
      return;
    }
  }
  headsUpTurn = q + kBirds;
}

void TurkeysFlock::breathe(double strength) {
  // The breathing bird is chosen by turn alone, stride 5 from bird 2, whatever it is doing.
  const int b = (5 * breathTurn + 2) % kBirds;
  ++breathTurn;
  const WildTurkey& bird = birds[b];
  const TurkeyPose pose = bird.pose();
  // The mouth is 0.06 sizes past the head along the beak, in the bird's frame, then turned by the
  // heading and scaled by size into the field.
  const double mf = pose.head[0] + 0.06 * pose.beak[0];
  const double mu = pose.head[1] + 0.06 * pose.beak[1];
  const double ml = pose.head[2] + 0.06 * pose.beak[2];
  const double c = std::cos(bird.heading), s = std::sin(bird.heading), size = bird.size;
  // Puffs fill the kBreaths slots in turn, overwriting the oldest.
  TurkeyBreath& puff = breaths[breathCount % kBreaths];
  puff.x = bird.x + size * (c * mf - s * ml);
  puff.y = size * mu;
  puff.z = bird.z + size * (s * mf + c * ml);
  // The puff leaves at 0.32 m/s along the beak.
  puff.vx = 0.32 * (c * pose.beak[0] - s * pose.beak[2]);
  puff.vy = 0.32 * pose.beak[1];
  puff.vz = 0.32 * (s * pose.beak[0] + c * pose.beak[2]);
  puff.age = 0;
  puff.strength = 0.55 + 0.45 * strength;
  puff.random = draw(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(breathCount % 1000), kDrawBreath);
  ++breathCount;
}

}  // namespace lum
