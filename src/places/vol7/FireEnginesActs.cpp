// The pumper's acts: the choice of the next one, the water show, the return to idle, and the forecast of when
// the pumper will next move, lean out or show, which the water stream uses to keep clear of it.
#include <algorithm>
#include <array>
#include <cmath>

#include "places/vol7/FireEnginesRig.h"

namespace lum {
namespace {

// One act number with its relative weight in the draw.
struct Candidate {
  std::uint8_t act;
  double weight;
};

// Acts offered at the near and at the far stop; acts 2, 3 and 4 take the pumper from the near stop
// and act 1 from the far one.
constexpr std::array<Candidate, 6> kNearActs = {{{4, 1.5}, {5, 3.0}, {3, 2.0}, {7, 2.5}, {6, 2.0}, {2, 1.0}}};
constexpr std::array<Candidate, 4> kFarActs = {{{4, 1.5}, {7, 2.5}, {6, 2.0}, {1, 2.0}}};

// How long an act usually runs, for the forecast.
double typicalLength(std::uint8_t act) {
  switch (act) {
    case 4: return 14.4;
    case 5: return 6.4;
    case 6: return 2.4;
    case 7: return 4.0;
    default: return 0;
  }
}

bool movesThePumper(bool atFar, std::uint8_t act) { return atFar ? act == 1 : act == 2 || act == 3 || act == 4; }

// Draws by cumulative weight among candidates other than the last two acts. Near, with previous 5
// and before 7: acts 4, 3, 6 and 2 remain, total 6.5; r = 0.5 gives x = 3.25, which passes 4
// (1.5), leaving 1.75, and lands on 3 (2.0). The last allowed candidate also takes any rounding
// leftover.
template <std::size_t N>
std::uint8_t weighedChoice(const std::array<Candidate, N>& candidates, std::uint8_t previous, std::uint8_t before,
                           double r) {
  const auto excluded = [&](const Candidate& c) { return c.act == previous || c.act == before; };
  double total = 0;
  for (const Candidate& c : candidates) total += excluded(c) ? 0.0 : c.weight;
  double x = total * std::clamp(std::isfinite(r) ? r : 0.0, 0.0, 0.999999);
  std::uint8_t walked = candidates.back().act;
  for (std::size_t i = 0; i < N; ++i) {
    const Candidate& c = candidates[i];
    if (excluded(c)) continue;
    walked = c.act;
    if (x < c.weight || i + 1 == N) return c.act;
    x -= c.weight;
  }
  return walked;
}

}  // namespace

std::uint8_t FireEnginesRig::chooseAct(bool atFar, std::uint8_t previous, std::uint8_t before, std::uint8_t requested,
                                       double r) {
  // A requested drive wins when the pumper stands at the side it drives from and did not just make
  // that drive.
  if (requested == 1 && atFar && previous != 1) return 1;
  if (requested == 2 && !atFar && previous != 2) return 2;
  return atFar ? weighedChoice(kFarActs, previous, before, r) : weighedChoice(kNearActs, previous, before, r);
}

// Stage times t are measured from this act-clock reading.
void FireEnginesRig::nextStage(std::int32_t next) {
  stage = next;
  stageStart = actClock;
}

// The water show: reach the far stop, raise the ladder over 3, bring the firefighter out over 1.4,
// climb five rungs, spray for 8 act-clock units, climb down, bring the firefighter in, lower the
// ladder and end.
void FireEnginesRig::waterShowStep(double dt, double t, double& climbTarget, bool& spraying) {
  switch (stage) {
    case 0:
      if (std::abs(pumperX - kPumperFar) < 0.01 && std::abs(pumperSpeed) < 0.03) {
        atFar = true;
        nextStage(1);
      }
      break;
    case 1:
      pumperLadderRaise = std::min(1.0, pumperLadderRaise + dt / 3);
      if (pumperLadderRaise >= 1) nextStage(2);
      break;
    case 2:
      firefighterOut = std::min(1.0, firefighterOut + dt / 1.4);
      if (firefighterOut >= 1) nextStage(3);
      break;
    case 3:
      // One rung per 2 units of t, rounded: t = 0 gives 0, t = 1 gives 1, and t = 9 reaches 5.
      climbTarget = std::min(5.0, std::floor(t / 2 + 0.5));
      // Waits for the climb spring itself to settle within 0.02 of the top.
      if (climbTarget == 5 && std::abs(climb.value - 5) < 0.02) nextStage(4);
      break;
    case 4:
      climbTarget = 5;
      spraying = true;
      if (t >= 8) nextStage(5);
      break;
    case 5:
      climbTarget = std::max(0.0, 5 - std::floor(t / 2 + 0.5));
      // The arm must also be down; its target is 0 once spraying stops.
      if (climbTarget == 0 && climb.value < 0.02 && armRaise.value < 0.05) nextStage(6);
      break;
    case 6:
      firefighterOut = std::max(0.0, firefighterOut - dt / 1.4);
      if (firefighterOut <= 0) nextStage(7);
      break;
    default:
      pumperLadderRaise = std::max(0.0, pumperLadderRaise - dt / 3);
      if (pumperLadderRaise <= 0) {
        pumperSquash.speed -= 0.05;  // the pumper bobs as its ladder settles
        endAct();
      }
      break;
  }
}

// Back to idle with a freshly drawn idle limit; atFar is left as the caller set it.
void FireEnginesRig::endAct() {
  act = 0;
  stage = 0;
  idleTime = 0;
  idleLimit = drawIdleLimit();
}

// Ramp stages count their remaining ramp time, stages timed on the act clock divide their
// remaining units by 5, and 0.6 is added for the least idle time before another act can start.
double FireEnginesRig::timeLeftInAct() const {
  const double t = actClock - stageStart;
  double left = 0;
  switch (act) {
    case 0: return std::max(0.0, 0.6 - idleTime);
    case 3: return 0;
    case 4: {
      // Fixed time still due after stages 3, 4 and 5, ending with the firefighter's 1.4 and the
      // ladder's 3.
      constexpr std::array<double, 3> kAfterClimb = {3.6 + 1.4 + 3, 2 + 1.4 + 3, 1.4 + 3};
      // With the ladder half up in stage 1, 3 × 1.5 = 4.5 covers the rest of raising plus lowering
      // at the end; adding 2.8 and 5.6 gives 12.9.
      if (stage == 0) left = 14.4;
      else if (stage == 1) left = 3 * (2 - pumperLadderRaise) + 2.8 + 5.6;
      else if (stage == 2) left = 1.4 * (2 - firefighterOut) + 3 + 5.6;
      else if (stage == 3) left = std::max(0.0, 10 - t) / 5 + kAfterClimb[0];
      else if (stage == 4) left = std::max(0.0, 8 - t) / 5 + kAfterClimb[1];
      else if (stage == 5) left = std::max(0.0, 10 - t) / 5 + kAfterClimb[2];
      else if (stage == 6) left = 1.4 * firefighterOut + 3;
      else left = 3 * pumperLadderRaise;
      break;
    }
    case 5:
      if (stage == 0) left = 1.6 * (1 - act5Amount) + 3.2 + 1.6;
      else if (stage == 1) left = std::max(0.0, 16 - t) / 5 + 1.6;
      else left = 1.6 * act5Amount;
      break;
    case 6: left = std::max(0.0, 12 - t) / 5; break;
    case 7:
      if (stage == 0) left = 1.2 * (1 - driverLean) + 1.6 + 1.2;
      else if (stage == 1) left = std::max(0.0, 8 - t) / 5 + 1.2;
      else left = 1.2 * driverLean;
      break;
    default: break;
  }
  return left + 0.6;
}

ActForecast FireEnginesRig::actForecast() const {
  // While an act runs, its remaining time bounds all three, and a running act 7 or 4 makes leaning
  // or showing 0.
  if (act != 0) {
    const double c = timeLeftInAct();
    return {c, act == 7 ? 0.0 : c, act == 4 ? 0.0 : c};
  }
  // The same draw startAct takes for this actCount, so the forecast names the act it would choose.
  const double r = fireDraw(seed, actCount, kActChoiceDraw);
  const std::uint8_t cls = requestedClass == 0   ? 0
                           : requestedClass == 2 ? 2
                           : requestedClass == 4 ? std::uint8_t(2 - int(atFar))
                                                 : 1;
  const std::uint8_t first = chooseAct(atFar, previousAct, actBefore, cls, r);
  // A request can start once 0.6 of idle has passed; otherwise the idle limit is taken as the
  // start.
  const double wait = std::max(0.0, (requestedClass != 0 ? 0.6 : idleLimit) - idleTime);
  const double after = wait + typicalLength(first) + 0.6;
  ActForecast f{movesThePumper(atFar, first) ? wait : after, first == 7 ? wait : after, first == 4 ? wait : after};
  if (requestedClass != 0) return f;
  // A section may still ask for a drive before the next act.
  double soon = (sectionClock + 40 - clock) / 5;
  // A non-finite estimate counts as now, as does one already past, through the max below.
  if (!std::isfinite(soon)) soon = 0;
  const double p = std::max(0.6 - idleTime, std::max(0.0, soon));
  // Both drive requests are tried with the same draw, and each forecast keeps the earlier of its
  // times.
  for (const std::uint8_t what : {std::uint8_t(1), std::uint8_t(2)}) {
    const std::uint8_t x = chooseAct(atFar, previousAct, actBefore, what, r);
    const double later = p + typicalLength(x) + 0.6;
    if (movesThePumper(atFar, x)) f.untilMove = std::min(f.untilMove, p);
    f.untilLean = std::min(f.untilLean, x == 7 ? p : later);
    f.untilShow = std::min(f.untilShow, x == 4 ? p : later);
  }
  return f;
}

}  // namespace lum

namespace lum {
namespace {

// The same stop test as the water show's first stage.
bool standsAtStop(double x, double u, double stop) { return std::abs(x - stop) < 0.01 && std::abs(u) < 0.03; }

// The parity sign of the act clock's whole units: +0.28 on even ones, -0.28 on odd ones.
double alternate(double t) { return std::fmod(std::floor(t), 2.0) == 0 ? 0.28 : -0.28; }

}  // namespace

bool FireEnginesRig::startAct(const FireEnginesInput& in, bool tick) {
  std::uint8_t cls = 0;
  if (requestedClass != 0) {
    if (idleTime < 0.6) return false;
    cls = requestedClass == 2 ? 2 : (requestedClass == 4 ? std::uint8_t(2 - int(atFar)) : 1);
  } else {
    // A kick with no strength reading, 0 or below, counts as strong.
    const bool strongKick = in.kick && (in.kickStrength <= 0 || in.kickStrength >= 0.55);
    // Due after 7.5 of idle, after 5.5 at a kick, tick or onset, or at a strong kick once past the
    // idle limit.
    const bool due = idleTime >= 7.5 || (idleTime >= 5.5 && (in.kick || tick || in.onset)) ||
                     (strongKick && idleTime >= idleLimit);
    if (!due) return false;
  }
  act = chooseAct(atFar, previousAct, actBefore, cls, fireDraw(seed, actCount, kActChoiceDraw));
  // Shifting the history makes the next two choices avoid this act.
  actBefore = previousAct;
  previousAct = act;
  requestedClass = 0;
  // Moving actCount on gives the next choice, and the next forecast, a new draw.
  ++actCount;
  stage = 0;
  stageStart = actClock;
  return true;
}

void FireEnginesRig::runAct(double dActive, double t, bool tick, bool playing, double& waveTarget,
                            double& climbTarget, bool& spraying) {
  const bool atNear = standsAtStop(pumperX, pumperSpeed, kPumperNear);
  const bool atFarStop = standsAtStop(pumperX, pumperSpeed, kPumperFar);
  switch (act) {
    case 1:
      if (atNear) {
        atFar = false;
        endAct();
      }
      break;
    case 2:
      if (atFarStop) {
        atFar = true;
        endAct();
      }
      break;
    case 3:
      // Act 3 drives to the far stop, waits 4 units there, then drives back and ends at the near
      // stop.
      if ((stage == 0 && atFarStop) || (stage == 1 && t >= 4)) {
        nextStage(stage + 1);
      } else if (stage >= 2 && atNear) {
        atFar = false;
        endAct();
      }
      break;
    case 4: waterShowStep(dActive, t, climbTarget, spraying); break;
    case 5:
      if (stage == 0) {
        // Act 5 ramps its amount up over 1.6, holds it until t = 16, then ramps it down and ends
        // at 0.
        act5Amount = std::min(1.0, act5Amount + dActive / 1.6);
        if (act5Amount >= 1) nextStage(1);
      } else if (stage == 1) {
        if (t >= 16) nextStage(2);
      } else {
        act5Amount = std::max(0.0, act5Amount - dActive / 1.6);
        if (act5Amount <= 0) endAct();
      }
      break;
    case 6:
      // Each whole act-clock unit pushes the sway 1.5 further the way it is already swinging.
      if (tick) pumperSway.speed += (pumperSway.speed >= 0 ? 1.0 : -1.0) * 1.5;
      if (t >= 12) endAct();
      break;
    case 7:
      if (stage == 0) {
        driverLean = std::min(1.0, driverLean + dActive / 1.2);
        if (driverLean >= 1) nextStage(1);
      } else if (stage == 1) {
        // While playing, the wave target flips between +0.28 and -0.28 every act-clock unit.
        waveTarget = playing ? alternate(t) : 0.0;
        if (t >= 8) nextStage(2);
      } else {
        driverLean = std::max(0.0, driverLean - dActive / 1.2);
        if (driverLean <= 0) endAct();
      }
      break;
    default: break;
  }
}

void FireEnginesRig::actStep(const FireEnginesInput& in, double beatDelta, double d) {
  // The act clock runs only while the level is at least 0.04, by the larger of real time and the
  // beat advance; tick marks crossing a whole unit.
  const bool playing = quickLevel >= 0.04;
  bool tick = false;
  if (playing) {
    const double before = std::floor(actClock);
    actClock += std::max(d, beatDelta);
    tick = std::floor(actClock) > before;
  }
  // Ramps and idle time freeze in quiet.
  const double dActive = playing ? d : 0.0;
  if (act == 0) {
    idleTime += dActive;
    if (playing) startAct(in, tick);
  }
  double waveTarget = 0, climbTarget = 0;
  bool spraying = false;
  const double t = actClock - stageStart;
  if (act != 0) runAct(dActive, t, tick, playing, waveTarget, climbTarget, spraying);
  // The climb spring moves only in stages 3..5 and otherwise holds its value.
  if (act == 4 && stage >= 3 && stage <= 5) fireSpringStep(climb, climbTarget, 49, 14, d);
  fireSpringStep(armRaise, spraying ? 1.0 : 0.0, 25, 10, d);
  fireSpringStep(armAngle, playing && spraying ? alternate(t) : 0.0, 36, 10.8, d);
  fireSpringStep(waveAngle, waveTarget, 36, 10.8, d);
  fireSpringStep(pumperSquash, 0, 101.0647, 7.037168, d);
  pumperSquash.value = std::clamp(pumperSquash.value, -0.02, 0.02);
  drivePumper(d);
}

void FireEnginesRig::drivePumper(double d) {
  // An act's stop overrides the side: act 3 heads far in stages 0 and 1 and near after.
  double stop = atFar ? kPumperFar : kPumperNear;
  if (act == 1) stop = kPumperNear;
  else if (act == 2 || act == 4) stop = kPumperFar;
  else if (act == 3) stop = stage < 2 ? kPumperFar : kPumperNear;
  const double u0 = pumperSpeed;
  FireSpring drive{pumperX, pumperSpeed};
  fireSpringStep(drive, stop, 2.25, 3, d);
  pumperX = drive.value;
  pumperSpeed = std::clamp(drive.speed, -0.55, 0.55);
  // Tilt follows acceleration: speed rising from 0 to 0.1 within 0.05 gives -0.05 × 2 = -0.1,
  // clamped to -0.08.
  fireSpringStep(pumperTilt, std::clamp(-0.05 * (pumperSpeed - u0) / d, -0.08, 0.08), 81, 10.8, d);
  // Any change of speed kicks the sway, which then rings down and is clamped to ±0.6.
  pumperSway.speed += 5 * (pumperSpeed - u0);
  fireSpringStep(pumperSway, 0, 88.82644, 2.261947, d);
  pumperSway.value = std::clamp(pumperSway.value, -0.6, 0.6);
}

}  // namespace lum
