/*
 * Plans each plate throw into five rows of the shared block and replays those rows to answer where
 * a plate is at a given moment. gather adds drum onsets every frame; hear then calls throwPlate on
 * each new pair of beats or on a strong kick. throwPlate drains the gathered sums through balance
 * to choose a thrower, writes the slot with the oldest throw, and works out ahead of time where
 * the shards rest and whether the plate strikes the amphora. platePosition, plateInFlight and
 * danger read only the block, so they follow the same rows the draws read. The amphora search runs
 * only while no break is pending.
 */
#include "places/vol3/calderine/TavernaThrows.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"

namespace lum {
namespace {

// Unit normal of the wall in the ground plane; it is perpendicular to the direction wallPoint
// walks along, since 0.5615013·0.8274758 − 0.8274758·0.5615013 = 0.
constexpr TerracePoint kWallNormal = {0.5615013f, 0.0f, -0.8274758f};
constexpr TerracePoint kAmphoraAim = {3.65f, 1.28f, 7.2f};
constexpr TerracePoint kAmphoraHand = {0.4f, 1.1f, 0.4f};
// The z a bounced plate must reach before its shards are given a resting point (see the tau test
// in throwPlate).
constexpr float kFarEdge = 6.87f;

// Indexes kThrowers, so the order here must match the table's rows.
enum Kind { kKick, kLeft, kCentre, kRight };

struct Thrower {
  TerracePoint hand;
  float nearest, farthest;  // along the wall
  // Peak height the arc adds above the straight line to the wall: platePosition adds 4·arc·g(1−g),
  // which equals arc at g = 0.5.
  float arc;
  int number;
};

// Rows in Kind order: the kick lob, left, centre and right. The lob and the centre both write
// thrower number 1.
constexpr Thrower kThrowers[4] = {{{1.2f, 2.4f, -0.2f}, 2.4f, 5.6f, 1.3f, 1},
                                  {{-3.0f, 1.5f, 1.2f}, 3.6f, 6.2f, 0.35f, 0},
                                  {{0.0f, 0.9f, 0.4f}, 2.4f, 6.0f, 0.35f, 1},
                                  {{2.8f, 1.3f, 0.4f}, 2.4f, 6.0f, 0.35f, 2}};

// a + scale·b; a scale of −1 gives the difference a − b.
TerracePoint add(TerracePoint a, TerracePoint b, float scale = 1.0f) {
  return {a[0] + scale * b[0], a[1] + scale * b[1], a[2] + scale * b[2]};
}
float dot(TerracePoint a, TerracePoint b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float distance(TerracePoint a, TerracePoint b) {
  const TerracePoint d = add(a, b, -1.0f);
  return std::sqrt(dot(d, d));
}
TerracePoint xyz(const std::array<float, 4>& row) { return {row[0], row[1], row[2]}; }

// Maps a distance along the wall and a height to a world point. Along 0 gives (−3.4, h, 3.4);
// along 4 gives about (−0.09, h, 5.65).
TerracePoint wallPoint(float along, float height) {
  return {0.8274758f * along - 3.4f, height, 0.5615013f * along + 3.4f};
}

// The bounce's start (just off the wall) and its velocity off the wall.
void bounce(const TavernaUniforms& block, std::size_t slot, TerracePoint& start, TerracePoint& velocity) {
  const TerracePoint landing = xyz(block.rows[TavernaUniforms::kLanding + slot]);
  const float flight = block.rows[TavernaUniforms::kFlight + slot][0];
  const TerracePoint toWall = add(landing, xyz(block.rows[TavernaUniforms::kOrigin + slot]), -1.0f);
  // Average velocity of the throw: the straight origin-to-landing offset divided by the flight
  // time. The arc's rise is left out.
  const TerracePoint v = {toWall[0] / flight, toWall[1] / flight, toWall[2] / flight};
  // s is the speed into the wall. A throw heading into the wall gives a negative s, so −0.35·s
  // pushes the plate back out along the normal.
  const float s = dot(v, kWallNormal);
  const TerracePoint along = add(v, kWallNormal, -s);
  // Keeps 85% of the sliding part, returns 35% of the speed into the wall, and adds an upward 2.4.
  // For example, s = −6 leaves the wall at 2.1 along the normal.
  velocity = add(add({0.85f * along[0], 0.85f * along[1], 0.85f * along[2]}, kWallNormal, -0.35f * s), {0, 2.4f, 0});
  // Offsets the landing by 0.03 along kWallNormal (0.03·0.5615013 and −0.03·0.8274758), so the
  // bounce starts just off the wall's surface.
  start = add(landing, {0.01684504f, 0.0f, -0.0248242728f});
}

bool bouncesBack(const TavernaUniforms& block, std::size_t slot) {
  // Reads the flag throwPlate stores in the origin row's fourth float: 1 when the plate bounces
  // back, 0 when it does not.
  return block.rows[TavernaUniforms::kOrigin + slot][3] > 0.5f;
}

}  // namespace

TerracePoint platePosition(const TavernaUniforms& block, std::size_t slot, float c) {
  const float flight = block.rows[TavernaUniforms::kFlight + slot][0];
  const TerracePoint origin = xyz(block.rows[TavernaUniforms::kOrigin + slot]);
  // Before the wall is reached, and at every c for a plate that does not bounce back, g = c /
  // flight runs 0 to 1 along the straight line. The parabola adds the arc on top of it.
  if (c <= flight || !bouncesBack(block, slot)) {
    const float g = c / flight;
    const TerracePoint toWall = add(xyz(block.rows[TavernaUniforms::kLanding + slot]), origin, -1.0f);
    const float arc = block.rows[TavernaUniforms::kFlight + slot][3];
    return add(add(origin, toWall, g), {0.0f, 4.0f * arc * g * (1.0f - g), 0.0f});
  }
  TerracePoint start, velocity;
  bounce(block, slot, start, velocity);
  const float after = c - flight;
  // After the wall the motion is ballistic, with y falling by after² (an acceleration of 2). Half
  // a second after the strike, the plate has dropped 0.25 below the start plus velocity line.
  return add(add(start, velocity, after), {0.0f, -after * after, 0.0f});
}

void TavernaThrows::gather(float kick, float lowMid, float highMid, float hat) {
  // The sums build up over the frames between throws; balance reads them and sets them back to
  // zero.
  gathered_[0] += kick + lowMid + highMid;
  gathered_[1] += 2.0f * hat;
}

// How much the low drums lead the hats since the last throw, each against its own usual level: 0.5 even.
float TavernaThrows::balance() {
  std::array<float, 2> ratio{};
  for (int lane = 0; lane < 2; ++lane) {
    // smoothed holds an 8%-a-throw running mean of each lane's sums. The ratio compares this
    // throw's sum with that usual level. For example, smoothed 1.0 and gathered 2 gives smoothed
    // 1.08 and a ratio of about 1.85.
    smoothed_[lane] += (gathered_[lane] - smoothed_[lane]) * 0.08f;
    // A lane with no usual level yet counts as exactly usual, which also avoids dividing by near
    // zero.
    ratio[lane] = smoothed_[lane] > 0.001f ? gathered_[lane] / smoothed_[lane] : 1.0f;
    gathered_[lane] = 0;
  }
  // Ratios of 1.85 and 1 give 0.649. Silence in both lanes gives the even 0.5.
  return ratio[0] + ratio[1] > 0.001f ? ratio[0] / (ratio[0] + ratio[1]) : 0.5f;
}

void TavernaThrows::hear(double beats, bool kickEvent, float kickStrength, const ThrowMoment& moment,
                         TavernaUniforms& block) {
  // floor(beats/2) rises once every two beats. lastPair_ starts at 0, so the first beat-driven
  // throw comes at beat 2. A jump over several pairs still throws only once.
  const double pair = std::floor(beats * 0.5);
  if (pair > lastPair_) {
    lastPair_ = pair;
    throwPlate(false, moment, block);
  }
  // A kick throw needs a strong kick, more than 0.6 s since any throw, and no plate still on its
  // way to the wall.
  if (kickEvent && kickStrength > 1.5f && moment.musicTime - lastThrow_ > 0.6 &&
      !plateInFlight(moment.musicTime, block)) {
    throwPlate(true, moment, block);
  }
}

std::size_t TavernaThrows::throwPlate(bool kick, const ThrowMoment& moment, TavernaUniforms& block) {
  std::size_t slot = 0;
  // Picks the slot with the earliest throw time (the landing row's fourth float). On a tie, the
  // lowest index wins. Slots never used hold zeros, so they are taken first.
  for (std::size_t i = 1; i < TavernaUniforms::kSlots; ++i) {
    if (block.rows[TavernaUniforms::kLanding + i][3] < block.rows[TavernaUniforms::kLanding + slot][3]) slot = i;
  }
  // Every draw of this throw hashes the same counter value with its own stream number. The throw's
  // choices therefore depend only on the counter and the inputs passed in.
  const std::uint32_t k = counter_++;
  lastThrow_ = moment.musicTime;
  auto draw = [k](std::uint32_t stream) { return terraceDraw(k, stream); };
  const float b = balance();
  // Left's share grows with b², right's with (1−b)², and centre always gets a 0.4 band. At b =
  // 0.5: l = 0.575, m = 0.975, q = 0.575, which is about 37% left, 26% centre and 37% right. At b
  // = 1, left is about 77%.
  const float l = 0.15f + 1.7f * b * b, m = l + 0.4f, q = 0.15f + 1.7f * (1.0f - b) * (1.0f - b);
  const float u = draw(0x278DC) * (m + q);
  const Kind kind = kick ? kKick : (u < l ? kLeft : (u < m ? kCentre : kRight));
  const Thrower& thrower = kThrowers[kind];
  // Melody pitch 50 maps to 0 and 80 maps to 1. With no melody, e is a random draw instead.
  const float e = moment.pitch > 0 ? std::clamp((moment.pitch - 50.0f) / 30.0f, 0.0f, 1.0f) : draw(0x13C6E);
  // The left thrower aims 1.5 to 2.2 high; the others aim 0.7 to 2.1. A further ±0.04 follows.
  float height = kind == kLeft ? 1.5f + 0.7f * e : 0.7f + 1.4f * e;
  height += (draw(0x4F1B8) - 0.5f) * 0.08f;
  const TerracePoint jitter = {draw(0x31713) - 0.5f, (draw(0x3B54A) - 0.5f) * 0.3f, (draw(0x45381) - 0.5f) * 0.4f};
  // After the 0.6 scale, the hand moves by up to ±0.3 in x, ±0.09 in y and ±0.12 in z.
  TerracePoint origin = add(thrower.hand, jitter, 0.6f);
  TerracePoint landing =
      wallPoint(thrower.nearest + (thrower.farthest - thrower.nearest) * draw(0x9E37), height);
  // A centre or right throw is redirected at the amphora with a 10% chance. This only happens when
  // no break is pending and the amphora will still be standing 1.5 s from now.
  const bool atAmphora = (kind == kCentre || kind == kRight) && amphora_.pending < 0 &&
                         !amphora_.downAt(moment.musicTime + 1.5) && draw(0x58FEF) < 0.1f;
  if (atAmphora) {
    origin = kAmphoraHand;
    landing = kAmphoraAim;
  }
  const TerracePoint toWall = add(landing, origin, -1.0f);
  const float length = std::sqrt(dot(toWall, toWall));
  // The cosine between the throw and the wall normal: a head-on throw gives −1 and does not
  // bounce. Throws more than 60° away from head-on, and all non-amphora throws of that kind,
  // bounce back.
  const bool back = !atAmphora && dot(toWall, kWallNormal) / length > -0.5f;
  const float force = std::clamp(moment.smoothLoud, 0.0f, 1.0f);
  // Speed is 6 for a kick lob, otherwise 7 to 12 rising with loudness. For example, a length of 6
  // at force 0.5 flies 6/9.5 ≈ 0.63 s.
  const float flight = length / (kind == kKick ? 6.0f : 7.0f + 5.0f * force);
  auto& rows = block.rows;
  rows[TavernaUniforms::kLanding + slot] = {landing[0], landing[1], landing[2], float(moment.musicTime)};
  rows[TavernaUniforms::kFlight + slot] = {flight, force, float(k % 997), thrower.arc};
  rows[TavernaUniforms::kOrigin + slot] = {origin[0], origin[1], origin[2], back ? 1.0f : 0.0f};
  // A fourth float of −1 marks "no second point". The shard rest below, or an amphora hit, may
  // fill it.
  rows[TavernaUniforms::kSecond + slot] = {0, 0, 0, -1};
  // Amphora throws store thrower number 1 in place of the table's number.
  rows[TavernaUniforms::kThrower + slot] = {float(atAmphora ? 1 : thrower.number), 0, 0, 0};
  if (log_) {
    // Centre and right share a label path: their hands sit at x near 0 and 2.8, so origin x > 1
    // tells them apart.
    const char* side = kind == kKick ? "lob"
                       : kind == kLeft ? "left"
                       : atAmphora     ? "amphora"
                       : origin[0] > 1 ? "right"
                                       : "centre";
    logErr("throw %.2f side %s drums %.2f pitch %.1f height %.2f force %.2f\n", moment.musicTime, side, b,
           moment.pitch, height, force);
  }
  if (back) {
    TerracePoint start, velocity;
    bounce(block, slot, start, velocity);
    // tau is how long the bounce takes to reach z = kFarEdge. It is −1 when the bounce moves away
    // from that edge.
    const float tau = velocity[2] > 0 ? (kFarEdge - start[2]) / velocity[2] : -1.0f;
    const TerracePoint rest = add(add(start, velocity, tau), {0.0f, -tau * tau, 0.0f});
    // Shards get a rest point only if they reach the far edge within 4 s and below height 1.08.
    // Their time is counted from the throw, so flight + tau.
    if (tau > 0 && tau < 4 && rest[1] < 1.08f) {
      rows[TavernaUniforms::kSecond + slot] = {rest[0], rest[1], rest[2], flight + tau};
    }
  }
  // When it finds a hit, the search overwrites the second row that was just written.
  if (amphora_.pending < 0) findAmphoraHit(slot, moment.musicTime, block);
  return slot;
}

// The first moment of the flight at which the plate passes through the amphora while it stands.
void TavernaThrows::findAmphoraHit(std::size_t slot, double musicTime, TavernaUniforms& block) {
  const float secondTime = block.rows[TavernaUniforms::kSecond + slot][3];
  const float flight = block.rows[TavernaUniforms::kFlight + slot][0];
  // The search runs to the shard rest time if there is one, to 4 s past the wall for a bouncing
  // plate, or to the wall itself otherwise.
  const float end = secondTime >= 0 ? secondTime : (bouncesBack(block, slot) ? flight + 4.0f : flight);
  // Samples the flight every 10 ms, so a plate must stay inside the amphora's volume for about
  // that long to be found.
  for (int step = 0; step * 0.01f <= end; ++step) {
    const float t = step * 0.01f;
    const TerracePoint at = platePosition(block, slot, t);
    const float across = std::hypot(at[0] - kAmphoraAim[0], at[2] - kAmphoraAim[2]);
    // A hit needs the plate within 0.28 of the amphora's axis in the ground plane, between heights
    // 0.93 and 1.64, and the amphora standing at that moment.
    if (across < 0.28f && at[1] > 0.93f && at[1] < 1.64f && !amphora_.downAt(musicTime + t)) {
      block.rows[TavernaUniforms::kSecond + slot] = {at[0], at[1], at[2], t};
      amphora_.pending = musicTime + t;
      return;
    }
  }
}

bool TavernaThrows::plateInFlight(double musicTime, const TavernaUniforms& block) const {
  const float now = float(musicTime);
  for (std::size_t i = 0; i < TavernaUniforms::kSlots; ++i) {
    const float thrown = block.rows[TavernaUniforms::kLanding + i][3];
    if (thrown < 0) continue;
    const float c = now - thrown;
    // Only the leg to the wall counts as flying; a bounce back does not block a kick throw.
    if (c >= 0 && c < block.rows[TavernaUniforms::kFlight + i][0]) return true;
  }
  return false;
}

bool TavernaThrows::danger(const TerracePoint& point, float time, const TavernaUniforms& block) const {
  for (std::size_t i = 0; i < TavernaUniforms::kSlots; ++i) {
    const float thrown = block.rows[TavernaUniforms::kLanding + i][3];
    if (thrown < 0) continue;
    const float c = time - thrown;
    const float flight = block.rows[TavernaUniforms::kFlight + i][0];
    const auto& second = block.rows[TavernaUniforms::kSecond + i];
    const bool back = bouncesBack(block, i);
    // The bounce is taken to be moving until its second point's time, or for 4 s after the wall
    // when it has none.
    const float end = second[3] >= 0 ? second[3] : flight + 4.0f;
    const bool moving = (c >= 0 && c <= flight) || (back && c > flight && c < end);
    if (moving && distance(platePosition(block, i, c), point) < 0.9f) return true;
    // Shards rest at the second point's time, or at the wall for a plate that does not bounce. A
    // bouncing plate with no second point never rests.
    const float rested = second[3] >= 0 ? second[3] : (back ? -1.0f : flight);
    // Resting shards are dangerous only for 0.8 s. For example, rested = 2.1 covers c from 2.1 up
    // to 2.9.
    if (rested < 0 || c < rested || c >= rested + 0.8f) continue;
    const TerracePoint rest = second[3] >= 0 ? xyz(second) : xyz(block.rows[TavernaUniforms::kLanding + i]);
    if (distance(rest, point) < 1.4f) return true;
  }
  return false;
}

}  // namespace lum
