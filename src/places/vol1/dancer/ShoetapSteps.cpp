// The dancer's steps: its personality, the walk's restart, the rests and moves at beat boundaries, and where a
// step takes the feet and the body.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <mutex>
#include <optional>
#include <string>

#include "os/Log.h"
#include "os/Tunables.h"
#include "places/vol1/dancer/ShoetapDancer.h"

namespace lum {
namespace {

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;
constexpr float kPi = std::numbers::pi_v<float>;

// The uniform number the generator would draw from a state one step before `word`.
double unitOf(std::uint64_t word) { return Random(word - kGolden).unit(); }

// Wraps into [−π, π). fmod keeps the sign of its first argument, so a negative result is moved up
// by 2π. Example: −4 becomes 2.283, 7 becomes 0.717.
float wrapTurn(float angle) {
  const float wrapped = std::fmod(angle + kPi, 2.0f * kPi);
  return (wrapped < 0 ? wrapped + 2.0f * kPi : wrapped) - kPi;
}

bool isMove(const ShoetapWalk& walk, ShoetapMove move) { return walk.move == move; }

// LUM_DANCER_MOVE, read at every restart: a choosable move's name forces that move for every dancer. A value
// refused once is not complained of again: a dancer restarts its walk when it is placed and again when it
// first hears a sound stream.
void readForcedMove() {
  const std::optional<std::string> wanted = tunableText("LUM_DANCER_MOVE");
  // When unset, any forced move set earlier stays in place.
  if (!wanted) return;
  if (const std::optional<int> index = moveIndex(*wanted)) {
    setForcedMove(*index);
    return;
  }
  // One remembered refusal, shared by all dancers; a different bad value, or one coming back after
  // another, is reported again.
  static std::mutex refusedMutex;
  static std::string refused;
  const std::lock_guard<std::mutex> lock(refusedMutex);
  if (refused == *wanted) return;
  refused = *wanted;
  logErr("Dancer %s: LUM_DANCER_MOVE is set to '%s', which is not one of the move names.\nThe setting is ignored "
         "and the dancers choose for themselves, exactly as if it had not been set.\n",
         ShoetapDancer::kVersion, wanted->c_str());
}

}  // namespace

void ShoetapDancer::personalise(std::uint64_t seed) {
  // Each trait draws from its own offset of one word, so a seed fixes the personality. As the draw
  // goes from 0 to 1: stride 0.82–1.24, swing 0.6–1.45, bob 0.7–1.4, variety 0.25–0.85, beat lag
  // up to 0.11.
  const std::uint64_t k = seed * kGolden;
  personality_.stride = static_cast<float>(0.82 + 0.42 * unitOf(k + 0x6fecc3ec50dd6918ull));
  personality_.swing = static_cast<float>(0.6 + 0.85 * unitOf(k + 0x0e243da5d027e52dull));
  personality_.bob = static_cast<float>(0.7 + 0.7 * unitOf(k + 0xac5bb75f4f726142ull));
  personality_.variety = static_cast<float>(0.25 + 0.6 * unitOf(k + 0x4a933118cebcdd57ull));
  personality_.beatLag = 0.11 * unitOf(k + 0xe8caaad24e07596cull);
  personality_.firstLead = unitOf(k + 0x8702248bcd51d581ull) >= 0.5 ? 1 : 0;
  random_ = Random(k + 0x8702248bcd51d581ull);
  walk_.leadFoot = personality_.firstLead;
}

// Leaves facing, the travel phase and its countdown, the lead foot, the repeat countdown, the turn
// and the move counts as they were. Clearing started makes stepTo anchor the next step at its own
// time.
void ShoetapDancer::restartWalk(std::uint8_t surface, float z, float height) {
  ShoetapWalk& w = walk_;
  w.surface = surface;
  w.z = std::clamp(z, 10.0f, 40.0f);
  w.height = height > 0 ? height : 0.9f;
  w.position = w.positionStart = w.positionEnd = 0;
  // Once true, dancesAlways stays true across restarts.
  w.dancesAlways = w.dancesAlways || tunableSet("LUM_DANCER_ALWAYS");
  readForcedMove();
  w.visiting = w.dancesAlways ? 1 : 3;
  w.presence = w.dancesAlways ? 1.0f : 0.0f;
  w.feetStart[0] = w.feetEnd[0] = -0.09f;
  w.feetStart[1] = w.feetEnd[1] = 0.09f;
  w.move = ShoetapMove::travel;
  w.windowStart = 0;
  w.windowLength = 1;
  w.lift = 1;
  w.tiltStart = w.tiltEnd = 0;
  w.kneeSwivel = 0;
  w.egyptianSide = 1;
  w.zStart = w.zEnd = w.z;
  w.swayStart = w.swayEnd = 0;
  w.energy = 0;
  w.started = false;
  w.movesStarted = 0;
  w.bounces = 0;
  w.bounce = ShoetapPulse{};
  w.jump = ShoetapPulse{};
}

void ShoetapDancer::stepTo(double t, const ShoetapStage& stage) {
  ShoetapWalk& w = walk_;
  if (!w.started) {
    w.stepStart = t;
    w.started = true;
  }
  // Takes each boundary t has passed, at most kMostStepsAFrame per call. stepLength goes back to 1
  // before each move, so only a spin's 4 lasts. Example: stepStart 10, t 12.5 takes two steps,
  // ending at 12.
  for (int taken = 0; taken < kMostStepsAFrame && t - w.stepStart >= w.stepLength; ++taken) {
    w.stepStart += w.stepLength;
    w.stepLength = 1;
    // Rest keeps the move, so a jumparound is never followed by a rest.
    if (draw() < 0.3 && !isMove(w, ShoetapMove::jumparound)) {
      rest();
    } else {
      chooseMove(w.stepStart, stage);
    }
  }
  // A frame far behind the beats skips the steps it missed.
  if (t - w.stepStart >= w.stepLength) w.stepStart = t;
}

// Carries every end value over as the next start and zeroes lift; the move, lead foot and counters
// stay.
void ShoetapDancer::rest() {
  ShoetapWalk& w = walk_;
  w.feetStart[0] = w.feetEnd[0];
  w.feetStart[1] = w.feetEnd[1];
  w.positionStart = w.positionEnd;
  w.swayStart = w.swayEnd;
  w.tiltStart = w.tiltEnd;
  w.turnStart = w.turnEnd;
  w.zStart = w.zEnd;
  w.lift = 0;
  w.kneeSwivel = 0;
  w.hipSway = 0;
  w.windowStart = 0;
  w.windowLength = 1;
}

void ShoetapDancer::chooseMove(double stepStart, const ShoetapStage& stage) {
  ShoetapWalk& w = walk_;
  w.feetStart[0] = w.feetEnd[0];
  w.feetStart[1] = w.feetEnd[1];
  w.positionStart = w.positionEnd;
  w.swayStart = w.swayEnd;
  w.leadFoot = 1 - w.leadFoot;
  w.stepStart = stepStart;
  w.started = true;
  const float e = std::min(1.0f, w.energy);
  // Energy counts at most 1, so drive runs from 0.34 to 1 times stride. Example: energy 0.5,
  // stride 1 gives drive 0.67 and step size 0.43 × 0.67 ≈ 0.288.
  const float drive = (0.34f + 0.66f * e) * personality_.stride;
  const float stepSize = (0.3f + 0.26f * e) * drive;
  if (w.phaseCountdown > 0) --w.phaseCountdown;
  // Decrement, then flip at zero: travelling lasts 16 chosen steps, dancing 40 to 69.
  if (w.phaseCountdown == 0) {
    w.travelling = !w.travelling;
    w.phaseCountdown = w.travelling ? 16 : 40 + static_cast<int>(std::floor(30 * draw()));
  }
  const float liftBefore = w.lift;
  w.move = pickMove();
  // Rests and holds both leave lift 0, so a hold right after either becomes marktime.
  if (isMove(w, ShoetapMove::hold) && liftBefore <= 0) w.move = ShoetapMove::marktime;
  if (isMove(w, ShoetapMove::depth) && w.floorOnly) w.move = ShoetapMove::travel;
  w.lift = 1;
  w.bobScale = 1;
  w.kneeSwivel = 0;
  w.hipSway = 0;
  w.windowStart = 0;
  w.windowLength = 1;
  w.zStart = w.zEnd;
  w.tiltStart = w.tiltEnd;
  // Wrapped before it becomes the start, so the 2π of each spin doesn't pile up.
  w.turnStart = w.turnEnd = wrapTurn(w.turnEnd);
  const std::array<float, 2> travelAndSize = setUpMove();
  if (forcedMove() >= 0 && !isMove(w, ShoetapMove::spin)) w.turnEnd = 0;
  // travelAndSize[0] moves the feet when above 0 and scales the edge look-ahead; [1] scales the
  // step.
  planStep(stepSize * travelAndSize[1], travelAndSize[0], drive, stage, true);
}

ShoetapMove ShoetapDancer::pickMove() {
  ShoetapWalk& w = walk_;
  const int forced = forcedMove();
  if (forced >= 0) {
    // Index 20 or more, or moonwalk, gives travel; forcing bypasses the repeat countdown without
    // changing it.
    return forced < kShoetapChoosable && !isMoonwalk(forced) ? static_cast<ShoetapMove>(forced)
                                                            : ShoetapMove::travel;
  }
  if (w.repeatCountdown > 0) {
    --w.repeatCountdown;
    // Repeats the move as chooseMove left it, substitutions included.
    return w.move;
  }
  const ShoetapMove move = drawnMove();
  if (isShowMove(move)) w.repeatCountdown = 5 + static_cast<int>(std::floor(4 * draw()));
  return move;
}

ShoetapMove ShoetapDancer::drawnMove() {
  const std::span<const ShoetapMoveWeight> table = moveTable(walk_.travelling);
  double total = 0;
  for (const ShoetapMoveWeight& row : table) total += row.weight;
  // The exponent runs from 1.125 at least variety to 0.825 at most; below 1 it raises x toward
  // later rows. Example: 0.5 to the power 0.825 is about 0.565.
  const double x = std::pow(draw(), 1.25 - 0.5 * personality_.variety);
  double remainder = total * x;
  for (const ShoetapMoveWeight& row : table) {
    remainder -= row.weight;
    if (remainder <= 0) return row.move;
  }
  return table.front().move;
}

// Moves without a case walk a full step. Spin and jumparound each draw once and discard the value.
std::array<float, 2> ShoetapDancer::setUpMove() {
  ShoetapWalk& w = walk_;
  switch (w.move) {
    case ShoetapMove::hold:
      w.lift = 0;
      return {0, 1};
    case ShoetapMove::reverse:
      w.facing = -w.facing;
      return {1, 1};
    case ShoetapMove::stride:
      w.lift = 0.55f;
      return {1, 1.22f};
    case ShoetapMove::kick:
      w.lift = 3.2f;
      return {0, 1};
    case ShoetapMove::spin:
      draw();
      // One whole turn toward facing, over a step four long.
      w.turnEnd = w.turnStart + 2.0f * kPi * w.facing;
      w.stepLength = 4;
      return {0, 1};
    case ShoetapMove::robot:
      w.lift = 0;
      w.bobScale = 0;
      w.windowStart = 0.36f;
      w.windowLength = 0.28f;
      w.robotFrom = w.robotTo;
      // The target pose moves on every third robot step, cycling through four.
      if (--w.robotCountdown <= 0) {
        w.robotTo = (w.robotTo + 1) % 4;
        w.robotCountdown = 3;
      }
      return {0, 1};
    case ShoetapMove::charleston:
      w.lift = 0.45f;
      w.kneeSwivel = 1;
      w.turnStart = w.turnEnd = 0;
      return {0, 1};
    case ShoetapMove::twist:
      w.lift = 0;
      w.kneeSwivel = 0.45f;
      w.tiltEnd = (w.tiltStart > 0 ? -0.18f : 0.18f) * personality_.swing;
      return {0, 1};
    case ShoetapMove::egyptian:
      w.lift = 0.25f;
      w.egyptianSide = -w.egyptianSide;
      return {1, 0.55f};
    case ShoetapMove::sway:
      w.lift = 0;
      w.hipSway = 0.085f;
      return {0, 1};
    case ShoetapMove::irish:
      w.lift = 2.6f;
      w.tiltEnd = 0;
      w.turnEnd = 0;
      return {1, 0.2f};
    case ShoetapMove::jumparound:
      draw();
      w.lift = 9;
      w.jumpArmsUp = true;
      w.hipSway = 0;
      return {0, 1};
    case ShoetapMove::griddy:
      w.lift = 0.3f;
      w.griddyPhase = (w.griddyPhase + 1) % 4;
      return {1, 0.7f};
    case ShoetapMove::sturdy:
      w.lift = 0.95f;
      w.bobScale = 1.9f;
      return {0.25f, 1};
    case ShoetapMove::woah:
      w.lift = 0.22f;
      // Flips side every five moves started.
      w.woahSide = (w.movesStarted / 5) % 2 == 0 ? 1.0f : -1.0f;
      return {0, 1};
    case ShoetapMove::jugg:
      w.lift = 0.2f;
      return {0, 1};
    case ShoetapMove::marktime:
      return {0, 1};
    default:
      return {1, 1};
  }
}

void ShoetapDancer::planStep(float size, float travel, float drive, const ShoetapStage& stage, bool choosing) {
  ShoetapWalk& w = walk_;
  // Half the floor less 1.4 heights, at least 0. At z 30 with default stage values the floor is
  // about 33.96 long, so a dancer 0.9 high gets 16.98 − 1.26 = 15.72 each side.
  const float usable = std::max(floorLength(stage, w.z) / 2 - 1.4f * w.height, 0.0f);
  // When choosing, a step that would end outside turns the dancer round first.
  if (choosing && std::fabs(w.positionStart + w.height * size * travel * w.facing) > usable) w.facing = -w.facing;
  const int other = 1 - w.leadFoot;
  if (travel > 0) {
    w.feetEnd[w.leadFoot] = w.facing * size / 2;
    w.feetEnd[other] = -w.facing * size / 2;
    // Feet are relative to the body, which moves by the trailing foot's slide back. Example:
    // height 1, other foot from 0.09 to −0.15 moves the body 0.24 forward.
    w.positionEnd = w.positionStart + w.height * (w.feetStart[other] - w.feetEnd[other]);
  } else {
    w.feetEnd[0] = w.feetStart[0];
    w.feetEnd[1] = w.feetStart[1];
    w.positionEnd = w.positionStart;
  }
  if (choosing && std::fabs(w.positionEnd) > usable) {
    w.positionEnd = std::clamp(w.positionEnd, -usable, usable);
    // Still outside: clamp, and face the middle.
    w.facing = w.positionEnd > 0 ? -1.0f : 1.0f;
  }
  if (isMove(w, ShoetapMove::hold)) {
    w.swayEnd = w.swayStart;
  } else {
    const float sway = (0.11f + 0.1f * std::min(1.0f, w.energy)) * drive;
    // The sway's side follows the lead foot, so it alternates each step.
    w.swayEnd = w.leadFoot == 1 ? -sway : sway;
  }
  ++w.moveCounts[static_cast<int>(w.move)];
  ++w.movesStarted;
  draw();
}

float ShoetapDancer::floorLength(const ShoetapStage& stage, float z) {
  if (stage.fixedFloor) return 2 * stage.fixedHalfLength;
  // The width seen at depth z, less the margin.
  return 2 * z * stage.tanHalfView * stage.aspect * (1 - stage.margin);
}

float ShoetapDancer::alongFloor(const ShoetapStage& stage) const {
  const float half = floorLength(stage, walk_.z) / 2;
  // A fraction of the half floor; 0 when the floor has no length.
  return half > 0 ? walk_.position / half : 0.0f;
}

float ShoetapDancer::shownFacing() const {
  return std::cos(pose_.turn) < 0 ? -walk_.facing : walk_.facing;
}

}  // namespace lum
