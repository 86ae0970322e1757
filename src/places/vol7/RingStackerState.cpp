/*
 * Simulates six rings and a ball that the music moves between scattered floor spots and a central
 * peg. step is the one entry each frame. It turns the beat count into an ever-growing beatTotal_,
 * follows loudness and six band levels, and advances a four-phase cycle: Stacking, Stacked,
 * Unstacking and Resting. It then poses the one moving piece, stands the stack, rocks and scoots
 * the floor pieces, and sets glow and blinks. Moves and glides are timed in beats. Floor spots
 * come from random samples that keep the most clearance from the peg and from pieces occupying the
 * floor.
 */
#include "places/vol7/RingStackerState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/common/BusyBoxFrame.h"

namespace lum {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kPiD = std::numbers::pi;
constexpr float kFloorDepth = 3.733333f;
constexpr float kStackFoot = -0.62f;
constexpr float kRingHalf = 0.075f;
constexpr float kBallHalf = 0.14025f;
constexpr float kBallRadius = 0.165f;
constexpr float kPegRoom = 0.64f;
constexpr float kRingCarry = 0.625f;
constexpr int kRings = 6;
constexpr int kSpotTries = 256;

float radiusOf(int piece) { return piece == RingStackerState::kBall ? kBallRadius : 0.52f - 0.048f * piece; }
float liftOf(int piece) { return piece == RingStackerState::kBall ? 0.1518f : 0.075f; }
float restHalf(int piece) { return piece == RingStackerState::kBall ? kBallHalf : kRingHalf; }
float slotHeight(int piece) { return -0.545f + 0.15f * piece; }

float smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// x moves toward `target` with time constant `rise` going up and `fall` going down.
void approach(float& x, float target, float dt, float rise, float fall) {
  // Easing that is independent of frame rate: with dt 0.016 and a 0.08 time constant, x covers
  // about 18% of the gap.
  const float tau = target > x ? rise : fall;
  x += (target - x) * (1 - std::exp(-dt / tau));
}

// Deeper spots, with more negative z, are drawn higher: z = −1 lifts a piece 0.3 above the front
// line at −0.72.
float drawnFloorY(int piece, FloorSpot spot) { return spot.z * -0.3f - 0.72f + liftOf(piece); }

float distance(FloorSpot a, FloorSpot b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The closest the straight path from a to b comes to the point p.
float pathApproach(FloorSpot a, FloorSpot b, FloorSpot p) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float length2 = dx * dx + dz * dz;
  // t is p's projection onto the path, clamped to the segment; a zero-length path measures from a.
  const float t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length2, 0.0f, 1.0f) : 0.0f;
  return distance({a.x + t * dx, a.z + t * dz}, p);
}

// The same bounds bestSpot samples within, narrower for larger pieces.
bool insideFloor(int piece, FloorSpot spot) {
  const float r = radiusOf(piece);
  return std::fabs(spot.x) <= 1.3333334f - 1.06f * r - 0.05f && spot.z >= r - kFloorDepth + 0.05f &&
         spot.z <= 0.8333333f - r;
}

}  // namespace

float PeakFollower::follow(float value, float dt) {
  // The peak jumps to any larger value, otherwise decays with time constant decay, and never drops
  // below floor. The result is value as a share of the peak, clamped to 0..1.
  peak = std::max(floor, std::max(peak * std::exp(-dt / decay), value));
  return std::clamp(value / peak, 0.0f, 1.0f);
}

RingStackerState::RingStackerState(std::uint32_t seed) {
  // The hashed seed is made odd and passed through one step of the same linear congruential
  // generator that draw uses.
  random_ = 1664525u * (murmurFinal(seed) | 1u) + 1013904223u;
  for (int k = 0; k < kPieces; ++k) {
    pieces_[k].y = k == kBall ? 0.355f : slotHeight(k);
    // −2 lets any piece scoot at beat 0, since scoot requires two beats since the piece's last
    // scoot.
    lastScoot_[k] = -2;
  }
  for (PeakFollower& peak : bandPeaks_) peak.decay = 6;
  // Keeps 1 to 4 pieces on the peg, in index order. Every later index is laid at its roomiest
  // sampled floor spot with a small tilt, and next_ points at the first of these so Stacking
  // carries on from there.
  const int kept = std::min(3, static_cast<int>(draw() * 4)) + 1;
  for (int k = kept; k < kPieces; ++k) {
    pieces_[k].onPeg = false;
    const FloorSpot spot = bestSpot(k);
    layOnFloor(k, spot);
    pieces_[k].tilt = (draw() - 0.5f) * 0.2f;
  }
  next_ = kept;
}

float RingStackerState::draw() {
  random_ = 1664525u * random_ + 1013904223u;
  // Keeps the top 24 bits of the state and scales them by 2^-24, giving a value in [0, 1).
  return static_cast<float>(random_ >> 8) * 0x1.0p-24f;
}

bool RingStackerState::counted(int other, int piece) const {
  if (other == piece) return false;
  // A piece takes floor room while it rests there, while it is carried off the peg to its spot, or
  // while an unstacking plan has reserved its spot. The piece being placed never counts against
  // itself.
  const bool onFloor = !pieces_[other].onPeg && moving_ != other;
  const bool leavingPeg = moving_ == other && !toPeg_;
  return onFloor || leavingPeg || planned_[other];
}

float RingStackerState::clearance(int piece, FloorSpot spot) const {
  const float r = radiusOf(piece);
  // Room is the smallest gap, negative when pieces overlap. It is measured to the peg's keep-out
  // circle around the origin and to each counted piece's current spot and glide target.
  float room = std::hypot(spot.x, spot.z) - r - kPegRoom;
  for (int other = 0; other < kPieces; ++other) {
    if (!counted(other, piece)) continue;
    const float both = r + radiusOf(other);
    room = std::min(room, distance(spot, floor_[other]) - both);
    room = std::min(room, distance(spot, glides_[other].to) - both);
  }
  return room;
}

float RingStackerState::pathClearance(int piece, FloorSpot from, FloorSpot to) const {
  constexpr float kSlack = 0.08f;
  const float r = radiusOf(piece);
  float room = clearance(piece, to);
  // The path must also stay clear of the peg and of the others' current spots, with 0.08 of slack
  // allowing a graze.
  room = std::min(room, pathApproach(from, to, {}) - r - kPegRoom + kSlack);
  for (int other = 0; other < kPieces; ++other) {
    if (!counted(other, piece)) continue;
    room = std::min(room, pathApproach(from, to, floor_[other]) - r - radiusOf(other) + kSlack);
  }
  return room;
}

FloorSpot RingStackerState::bestSpot(int piece) {
  const float r = radiusOf(piece);
  const float across = 1.3333334f - 1.06f * r - 0.05f;
  const float back = r - kFloorDepth + 0.05f;
  const float front = 0.8333333f - r;
  // Draws 256 uniform samples over the piece's allowed rectangle. Starting bestRoom at −2 lets
  // even a crowded sample win, so the chosen spot, stored in floorSpot_, can still overlap when
  // the floor is full.
  FloorSpot best{across, front};
  float bestRoom = -2;
  for (int attempt = 0; attempt < kSpotTries; ++attempt) {
    const float u1 = draw();
    const float u2 = draw();
    const FloorSpot spot{-across + 2 * across * u1, back + (front - back) * u2};
    const float room = clearance(piece, spot);
    if (room > bestRoom) {
      bestRoom = room;
      best = spot;
    }
  }
  floorSpot_[piece] = best;
  return best;
}

void RingStackerState::layOnFloor(int piece, FloorSpot spot) {
  floor_[piece] = spot;
  // A finished glide (t = 1, no arc) holds the piece at its spot.
  glides_[piece] = {spot, spot, 1, 0};
  pieces_[piece].x = spot.x;
  pieces_[piece].y = drawnFloorY(piece, spot);
  pieces_[piece].depth = spot.z / kFloorDepth;
}

void RingStackerState::planFloorSpots() {
  // Up to 16 rounds plan every piece's spot in index order, each piece seeing the ones planned
  // before it. A round is kept as soon as every spot has at least 0.1 of room; otherwise the last
  // round's plan stands.
  for (int attempt = 0; attempt < 16; ++attempt) {
    planned_.fill(false);
    bool roomy = true;
    for (int k = 0; k < kPieces; ++k) {
      const FloorSpot spot = bestSpot(k);
      roomy = roomy && clearance(k, spot) >= 0.1f;
      floor_[k] = spot;
      glides_[k] = {spot, spot, 1, 0};
      planned_[k] = true;
    }
    if (roomy) return;
  }
}

float RingStackerState::ringsTop() const {
  float top = kStackFoot;
  for (int k = 0; k < kRings; ++k) {
    // Only settled rings count, scaled by the current squash; an empty peg gives the stack foot.
    if (pieces_[k].onPeg && moving_ != k) top = std::max(top, pieces_[k].y + kRingHalf * squash_);
  }
  return top;
}

void RingStackerState::startOntoPeg(int piece) {
  RingStackerPiece& p = pieces_[piece];
  moving_ = piece;
  toPeg_ = true;
  moveFrom_ = p;
  progress_ = 0;
  p.onPeg = false;
  float top = kStackFoot;
  // The stack top counts every other piece on the peg.
  for (int k = 0; k < kPieces; ++k) {
    if (k != piece && pieces_[k].onPeg) top = std::max(top, pieces_[k].y + kRingHalf * squash_);
  }
  stackTop_ = top;
  // Rings are carried at a fixed height, and the ball 0.2 above its radius over the rings. The
  // carry is skipped when the piece is already centred at or above that height.
  carryHeight_ = piece == kBall ? ringsTop() + kBallRadius + 0.2f : kRingCarry;
  carrySkipped_ = std::fabs(p.x) <= 0.001f && p.y >= carryHeight_;
  // Durations are in beats. The carry takes its path length over 0.9, between 2 and 4 beats, and
  // the lowering takes its drop over 0.45, between 1 and 3. With squash 1, a ring at x 0.8, y −0.5
  // going onto an empty peg takes ceil(1.925 / 0.9) = 3 plus ceil(1.17 / 0.45) = 3 beats, so
  // pegShare_ is 0.5.
  const float carry = carrySkipped_ ? 0.0f
                                    : std::clamp(std::ceil((std::fabs(p.x) + std::fabs(carryHeight_ - p.y)) / 0.9f),
                                                 2.0f, 4.0f);
  const float from = carrySkipped_ ? p.y : carryHeight_;
  const float lower = std::clamp(std::ceil(std::fabs(from - (top + restHalf(piece) * squash_)) / 0.45f), 1.0f, 3.0f);
  duration_ = carry + lower;
  pegShare_ = lower / duration_;
}

void RingStackerState::startOffPeg(int piece) {
  RingStackerPiece& p = pieces_[piece];
  moving_ = piece;
  toPeg_ = false;
  moveFrom_ = p;
  progress_ = 0;
  // A spot reserved by planFloorSpots is used and released; otherwise a fresh one is sampled now.
  // The depth at that spot is kept in targetDepth_.
  const FloorSpot spot = planned_[piece] ? floor_[piece] : bestSpot(piece);
  planned_[piece] = false;
  floor_[piece] = spot;
  glides_[piece] = {spot, spot, 1, 0};
  targetDepth_[piece] = spot.z / kFloorDepth;
  carryHeight_ = piece == kBall ? ringsTop() + kBallRadius + 0.2f : kRingCarry;
  // Lifting off the peg takes 1 to 3 beats at 0.45 per beat, and the carry to the spot takes 2 to
  // 4 beats at 0.9.
  const float lift = std::clamp(std::ceil(std::fabs(carryHeight_ - p.y) / 0.45f), 1.0f, 3.0f);
  const float carry = std::clamp(
      std::ceil((std::fabs(spot.x) + std::fabs(carryHeight_ - drawnFloorY(piece, spot))) / 0.9f), 2.0f, 4.0f);
  duration_ = lift + carry;
  pegShare_ = lift / duration_;
}

void RingStackerState::poseOntoPeg(int piece) {
  RingStackerPiece& p = pieces_[piece];
  const float half = piece == kBall ? kBallRadius : 0.3f * radiusOf(piece) + kRingHalf;
  // The arc adds up to 0.1 of hump during the sideways move, and less when the piece would rise
  // past 0.96.
  const float arc = std::clamp(0.96f - half - carryHeight_, 0.0f, 0.1f);
  const float rest = stackTop_ + restHalf(piece) * squash_;
  if (progress_ >= 1) {
    p = {0, rest, 0, true, 0};
    return;
  }
  const float carryShare = carrySkipped_ ? 0.0f : 1 - pegShare_;
  // During the carry share the height rises over the first 55%, while the sideways move and the
  // fading depth run over the last 55%; the arc peaks halfway through the sideways move.
  if (progress_ < carryShare) {
    const float q = progress_ / carryShare;
    const float s = smoothstep((q - 0.45f) / 0.55f);
    p.y = moveFrom_.y + (carryHeight_ - moveFrom_.y) * smoothstep(q / 0.55f) + arc * std::sin(kPi * s);
    p.x = (1 - s) * moveFrom_.x;
    p.tilt = (1 - smoothstep(q)) * moveFrom_.tilt;
    p.depth = (1 - s) * moveFrom_.depth;
    p.onPeg = false;
    return;
  }
  // Lowering eases in quadratically to the rest height by 85% of its share, and the last 15% is a
  // 0.025 bob above rest. A ring counts as on the peg once y − kRingHalf is below 0.5; the ball
  // counts only when the move finishes.
  const float q = (progress_ - carryShare) / std::max(0.001f, 1 - carryShare);
  const float lowered = std::min(1.0f, q / 0.85f);
  const float from = carrySkipped_ ? moveFrom_.y : carryHeight_;
  p.x = 0;
  p.depth = 0;
  p.tilt = carrySkipped_ ? 0.0f : (1 - smoothstep(q)) * moveFrom_.tilt;
  p.y = q > 0.85f ? rest + 0.025f * std::sin(kPi * (q - 0.85f) / 0.15f) : from + (rest - from) * lowered * lowered;
  p.onPeg = piece != kBall && p.y - kRingHalf < 0.5f;
}

void RingStackerState::poseOffPeg(int piece) {
  RingStackerPiece& p = pieces_[piece];
  const FloorSpot spot = floor_[piece];
  const float spotY = drawnFloorY(piece, spot);
  if (progress_ >= 1) {
    p = {spot.x, spotY, 0, false, targetDepth_[piece]};
    return;
  }
  // The lift runs straight up the peg for pegShare_. The carry then replays the onto-peg curve
  // backwards with k = 1 − q, so the piece moves sideways first and sinks over the last 55%, while
  // its depth grows over the first 55%.
  if (progress_ < pegShare_) {
    p.x = 0;
    p.depth = 0;
    p.y = moveFrom_.y + (carryHeight_ - moveFrom_.y) * smoothstep(progress_ / pegShare_);
    p.onPeg = piece != kBall && p.y - kRingHalf < 0.5f;
    return;
  }
  const float half = piece == kBall ? kBallRadius : 0.3f * radiusOf(piece) + kRingHalf;
  const float arc = std::clamp(0.96f - half - carryHeight_, 0.0f, 0.1f);
  const float q = (progress_ - pegShare_) / (1 - pegShare_);
  const float k = 1 - q;
  const float s = smoothstep((k - 0.45f) / 0.55f);
  p.x = (1 - s) * spot.x;
  p.y = spotY + (carryHeight_ - spotY) * smoothstep(k / 0.55f) + arc * std::sin(kPi * s);
  p.depth = smoothstep(q / 0.55f) * targetDepth_[piece];
  p.onPeg = false;
}

void RingStackerState::advanceCycle(const RingStackerInput& input, bool newBeat) {
  // Acts only on a new whole beat while playing, and the moving phases wait for the current move
  // to end, so only one piece moves at a time. Stacked lasts 16 beats if a section event then
  // arrives, otherwise 48; Resting lasts 8 or 24. phaseBeats_ counts on across phases and is reset
  // only on entering Stacked or Resting.
  if (!newBeat || playing_ <= 0.5f) return;
  switch (phase_) {
    case Stacking:
      if (moving_ >= 0) return;
      // Pieces go on in index order up to kBall. On the first new beat after the last move ends
      // with next_ past kBall, the phase switches to Stacked.
      if (next_ <= kBall) {
        startOntoPeg(next_);
        ++next_;
      } else {
        phase_ = Stacked;
        phaseBeats_ = 0;
      }
      return;
    case Stacked:
      if ((phaseBeats_ >= 16 && input.section != 0) || phaseBeats_ >= 48) {
        phase_ = Unstacking;
        // Unstacking starts from kBall and first reserves all floor spots at once, so no piece is
        // sent to a spot that a later one also takes.
        next_ = kBall;
        planFloorSpots();
      }
      return;
    case Unstacking:
      if (moving_ >= 0) return;
      if (next_ < 0) {
        phase_ = Resting;
        phaseBeats_ = 0;
      } else {
        startOffPeg(next_);
        --next_;
      }
      return;
    case Resting:
      if ((phaseBeats_ >= 8 && input.section != 0) || phaseBeats_ >= 24) {
        phase_ = Stacking;
        next_ = 0;
      }
      return;
  }
}

void RingStackerState::followBands(std::span<const float> bands, float dt) {
  const std::size_t count = bands.size();
  for (std::size_t j = 0; j < band_.size(); ++j) {
    // Splits the bands into six slices at j·count/6; with fewer than six bands some slices are
    // empty and read 0. Each mean is normalised by its own 6 s peak and eased in over 0.08 s and
    // out over 0.25 s, falling to 0 when not playing.
    const std::size_t from = j * count / 6, to = (j + 1) * count / 6;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
      if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
    }
    const float mean = to > from ? static_cast<float>(sum / double(to - from)) : 0.0f;
    const float normal = bandPeaks_[j].follow(mean, dt);
    approach(band_[j], playing_ > 0.5f ? normal : 0.0f, dt, 0.08f, 0.25f);
  }
}

void RingStackerState::followSway(const RingStackerInput& input, float loudness, float dt) {
  const bool playing = playing_ > 0.5f;
  // The sway amplitude aims between 0.024 and 0.06, scaled by the lowest band.
  approach(swayAmp_, playing ? (0.6f * band_[0] + 0.4f) * 0.06f : 0.0f, dt, 0.3f, 0.6f);
  BeatInput beat;
  beat.beats = input.beats;
  beat.rate = std::isfinite(input.rate) ? input.rate : 0;
  beat.trackerBeats = std::isfinite(input.trackerBeats) ? input.trackerBeats : 0;
  beat.trackerLocked = input.trackerLocked;
  beat.strength = (input.onset ? loudness + 0.5 : 0.0) + (input.kick ? 1.0 : 0.0);
  beat.fallbackEvent = input.kick;
  beat.dt = dt;
  follower_.step(beat, 0);
  const GridReading& reading = follower_.reading;
  if (follower_.gridLive && std::isfinite(reading.position) && std::isfinite(reading.rate)) {
    // The sway runs at half the beat rate, one cycle per two beats, and is pulled toward the
    // fraction of half the grid position. The error is wrapped to ±0.5, so a phase at 0.9 with a
    // target of 0.1 moves forward by 0.2 rather than back by 0.8. While the grid is not live the
    // phase holds still.
    const double predicted = swayPhase_ + dt * 0.5 * reading.rate;
    const double half = 0.5 * reading.position;
    double error = (half - std::floor(half)) - predicted;
    error -= std::round(error);
    const double pulled = predicted + error * std::min(dt / 0.4, 1.0);
    swayPhase_ = pulled - std::floor(pulled);
  }
  // squash_ dips to 1 − amplitude at phase 0 and stretches to 1 + amplitude at phase 0.5.
  squash_ = 1 - swayAmp_ * static_cast<float>(std::cos(2 * kPiD * swayPhase_));
}

void RingStackerState::standStack(float dt) {
  // Each ring's bounce is added to a running sum, so a bounce lifts every ring above it too, and
  // the heights are then scaled about the stack foot by squash_. 0.28 is the top of slot 5, where
  // the ball sits. Bounces only have a target in the Stacked phase.
  float stacked = 0;
  for (int i = 0; i < kRings; ++i) {
    approach(bounce_[i], phase_ == Stacked ? 0.022f * band_[i] : 0.0f, dt, 0.1f, 0.2f);
    stacked += bounce_[i];
    if (pieces_[i].onPeg && moving_ != i) pieces_[i].y = (stacked + slotHeight(i) - kStackFoot) * squash_ + kStackFoot;
  }
  if (pieces_[kBall].onPeg && moving_ != kBall) {
    pieces_[kBall].y = (stacked + 0.28f - kStackFoot) * squash_ + kStackFoot + kBallHalf * squash_;
  }
}

// The ball follows the overall level, and each ring follows its own band.
float RingStackerState::pieceLevel(int piece) const { return piece == kBall ? level_ : band_[piece]; }

void RingStackerState::moveFloorPieces(float dt) {
  const bool playing = playing_ > 0.5f;
  const float swell = 0.5f * (1 - static_cast<float>(std::cos(2 * kPiD * swayPhase_)));
  for (int k = 0; k < kPieces; ++k) {
    RingStackerPiece& p = pieces_[k];
    const bool resting = !p.onPeg && moving_ != k;
    // Resting pieces hop with the sway's swell by 0 to 0.05 times their level, and rock with
    // sin(π·beatTotal_), one swing every two beats. Every other piece only lets its hop settle to
    // 0.
    approach(hop_[k], resting && playing ? swell * 0.05f * pieceLevel(k) : 0.0f, dt, 0.06f, 0.12f);
    if (!resting) continue;
    const float rock = playing ? 0.06f * pieceLevel(k) * static_cast<float>(std::sin(kPiD * beatTotal_)) : 0.0f;
    approach(p.tilt, rock, dt, 0.15f, 0.15f);
  }
}

void RingStackerState::scoot() {
  // Scoots up to two pieces per beat. Each turn takes the loudest free piece (resting, not
  // gliding, not scooted in the last two beats) and marks it even when no move is found, so the
  // second turn picks another.
  for (int turn = 0; turn < 2; ++turn) {
    int chosen = -1;
    for (int k = 0; k < kPieces; ++k) {
      const bool free = !pieces_[k].onPeg && moving_ != k && glides_[k].t >= 1 && lastScoot_[k] <= beatTotal_ - 2;
      if (free && (chosen < 0 || pieceLevel(k) > pieceLevel(chosen))) chosen = k;
    }
    if (chosen < 0) return;
    lastScoot_[chosen] = beatTotal_;
    const FloorSpot from = floor_[chosen];
    FloorSpot best = from;
    float bestRoom = 0.1f;
    bool taken = false;
    // Tries 32 random moves of length 0.35 to 0.9 in any direction. Only targets inside the floor
    // whose path keeps at least 0.1 of room are accepted, and the roomiest wins. The glide's arc
    // is 0.1 plus 0.12 of the piece's level.
    for (int attempt = 0; attempt < 32; ++attempt) {
      const float angle = 2 * kPi * draw();
      const float length = 0.35f + 0.55f * draw();
      const FloorSpot to{from.x + length * std::cos(angle), from.z + length * std::sin(angle)};
      if (!insideFloor(chosen, to)) continue;
      const float room = pathClearance(chosen, from, to);
      if (room >= bestRoom) {
        bestRoom = room;
        best = to;
        taken = true;
      }
    }
    if (!taken) continue;
    glides_[chosen] = {from, best, 0, 0.12f * pieceLevel(chosen) + 0.1f};
    ++scoots_;
  }
}

void RingStackerState::step(const RingStackerInput& input) {
  // A paused frame changes nothing at all.
  if (input.paused) return;
  const float dt = std::isfinite(input.dt) ? static_cast<float>(std::clamp(input.dt, 0.0, 1.0)) : 0.0f;
  double delta = 0;
  if (std::isfinite(input.beats)) {
    if (beatsValid_) {
      // The beat delta ignores backward jumps and any jump above 4 beats. Non-finite beats give 0
      // and keep the last good value, so beatTotal_ only grows, and newBeat is set when its whole
      // part increases.
      delta = input.beats - lastBeats_;
      if (delta < 0 || delta > 4) delta = 0;
    }
    lastBeats_ = input.beats;
    beatsValid_ = true;
  }
  const double before = beatTotal_;
  beatTotal_ += delta;
  const bool newBeat = std::floor(beatTotal_) > std::floor(before);

  const float loudness = std::isfinite(input.loudness) ? std::clamp(input.loudness, 0.0f, 1.0f) : 0.0f;
  // Loudness below 0.01 reads as 0 without touching the peak. playing_ eases toward 1 over 0.3 s
  // while the level is above 0.08, and back over 2 s; 0.5 is the playing threshold used
  // throughout.
  const float heard = loudness > 0.01f ? levelPeak_.follow(loudness, dt) : 0.0f;
  approach(level_, heard, dt, 0.05f, 0.6f);
  approach(playing_, level_ > 0.08f ? 1.0f : 0.0f, dt, 0.3f, 2.0f);
  const bool playing = playing_ > 0.5f;
  followBands(input.bands, dt);

  phaseBeats_ += static_cast<float>(delta);
  advanceCycle(input, newBeat);
  followSway(input, loudness, dt);

  // Moves and glides advance in beats, plus 1.5 beats per second when not playing so they still
  // finish in silence: a silent 0.1 s frame adds 0.15.
  const float advance = static_cast<float>(delta) + (playing ? 0.0f : 1.5f * dt);
  if (moving_ >= 0) {
    progress_ = std::min(1.0f, progress_ + advance / duration_);
    const int piece = moving_;
    if (toPeg_) {
      poseOntoPeg(piece);
    } else {
      poseOffPeg(piece);
    }
    // The pose is applied at progress 1 before moving_ is cleared, so the piece ends exactly at
    // its rest pose.
    if (progress_ >= 1) moving_ = -1;
  }
  standStack(dt);
  moveFloorPieces(dt);
  if (newBeat && playing) scoot();

  for (int k = 0; k < kPieces; ++k) {
    RingStackerPiece& p = pieces_[k];
    if (p.onPeg || moving_ == k) continue;
    RingStackerGlide& glide = glides_[k];
    // Floor pieces follow their glide, which lasts one beat of advance. The path is a smoothstep
    // with a parabolic arc that peaks at t = 0.5, plus the piece's hop.
    if (glide.t < 1) glide.t = std::min(1.0f, glide.t + advance);
    const float e = smoothstep(glide.t);
    floor_[k] = {glide.from.x + (glide.to.x - glide.from.x) * e, glide.from.z + (glide.to.z - glide.from.z) * e};
    p.x = floor_[k].x;
    p.y = drawnFloorY(k, floor_[k]) + 4 * glide.arc * glide.t * (1 - glide.t) + hop_[k];
    p.depth = floor_[k].z / kFloorDepth;
  }

  const float wobble = playing ? static_cast<float>(std::cos(kPiD * beatTotal_)) * 0.05f * band_[0] : 0.0f;
  approach(pegWobble_, wobble, dt, 0.12f, 0.12f);
  const float swell = 0.5f * (1 - static_cast<float>(std::cos(2 * kPiD * swayPhase_)));
  // Blinks go to pieces whose index mod 4 matches the beat number mod 4, so some slots blink two
  // pieces.
  const long beatSlot = static_cast<long>(std::floor(beatTotal_)) % 4;
  for (int k = 0; k < kPieces; ++k) {
    approach(glow_[k], playing ? swell * (0.75f * pieceLevel(k) + 0.25f) : 0.0f, dt, 0.06f, 0.06f);
    if (newBeat && playing && k % 4 == beatSlot) blink_[k] = 1;
    approach(blink_[k], 0.0f, dt, 0.3f, 0.3f);
    approach(blinkShown_[k], blink_[k], dt, 0.08f, 0.08f);
  }
}

void RingStackerState::fillBlock(std::span<float, kBlockFloats> block) const {
  // The first three floats are left untouched. The rest are zeroed before the named slots and the
  // per-piece values are written, with four floats per piece from index 36.
  std::fill(block.begin() + 3, block.end(), 0.0f);
  block[3] = playing_;
  block[4] = pegWobble_;
  block[5] = squash_ - 1;
  block[9] = moving_ >= 0 ? 0.6f : 0.2f;
  block[10] = 1.0f;
  block[11] = 0.8f;
  for (int k = 0; k < kPieces; ++k) {
    const RingStackerPiece& p = pieces_[k];
    block[12 + k] = glow_[k];
    block[20 + k] = 1 - blinkShown_[k];
    block[28 + k] = p.depth;
    block[36 + 4 * k] = p.x;
    block[37 + 4 * k] = p.y;
    block[38 + 4 * k] = p.tilt;
    block[39 + 4 * k] = busyFlag(p.onPeg);
  }
}

}  // namespace lum
