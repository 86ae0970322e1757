/*
 * Runs a cat on a terrace wall. It stays away until dared, walks home along the wall, settles,
 * grooms at drawn intervals, and leaps off and runs out of sight whenever a plate would come near
 * its head within three seconds. step is called each frame with the throws, advances the state
 * from the time spent in it, and writes the pose into rows 81 to 83 of the block. threatened polls
 * throws.danger along the path the cat will take, so the decision to set out, to keep walking and
 * to stay home all rest on the same prediction.
 */
#include "places/vol3/calderine/TavernaCat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr TerracePoint kHomePlace = {2.9f, 0.98f, 7.2f};
constexpr float kOutOfSight = 8.0f;
constexpr float kHomeWalk = 0.55f;

float smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  // Smoothstep on [0, 1]; for example, 0.5 gives 0.5.
  return float(x * x * (3 - 2 * x));
}

bool catLog() {
  static const bool on = std::getenv("LUM_TAV_CAT_LOG") != nullptr;
  return on;
}

// Where the cat is and how it holds itself this frame.
struct CatPose {
  TerracePoint place = kHomePlace;
  float heading = kPi;
  float settleA = 0, settleB = 0;
  float stride = 0;
  bool running = false;
  bool seen = true;
};

}  // namespace

// The dare only holds while the cat is away; a call in any other state clears it.
void TavernaCat::dare(bool dared) { dare_ = state_ == kAway && (dare_ || dared); }

// Whether a plate comes near the head on its way home along the wall within the next three seconds, the head
// `secondsAlong` seconds along that way (-1 when it sits at home).
bool TavernaCat::threatened(double musicTime, double secondsAlong, const TavernaThrows& throws,
                            const TavernaUniforms& block) const {
  // 61 samples spaced 0.05 s apart cover 0 to 3 s, with the head at height 1.13. On the way home x
  // is clamped at home, so sampling from 0 s gives 6.35 at the 3 s mark.
  for (int step = 0; step <= 60; ++step) {
    const double s = 0.05 * step;
    const float x = secondsAlong < 0 ? kHomePlace[0]
                                     : std::max(kHomePlace[0], kOutOfSight - kHomeWalk * float(secondsAlong + s));
    if (throws.danger({x, 1.13f, 7.2f}, float(musicTime + s), block)) return true;
  }
  return false;
}

void TavernaCat::begin(State state, double musicTime) {
  state_ = state;
  stateStart_ = musicTime;
  distance_ = 0;
}

void TavernaCat::leap(const TerracePoint& from, double musicTime) {
  begin(kRunningOff, musicTime);
  leapOrigin_ = from;
}

void TavernaCat::groom(double musicTime, float& groomTime) {
  groomTime = -1;
  // Away from home there is no grooming, and the last groom is forgotten.
  if (state_ != kHome) {
    lastGroom_ = -1e9;
    return;
  }
  if (musicTime >= nextGroom_) {
    lastGroom_ = nextGroom_;
    // The next groom comes 9 s plus 5 times a fresh draw later; the counter advances so that each
    // draw differs.
    nextGroom_ += 9 + 5 * double(terraceDraw(groomCounter_++, 0x9E50D080));
  }
  // groomTime counts seconds into a groom for 6 s, and is −1 otherwise.
  if (musicTime - lastGroom_ < 6) groomTime = float(musicTime - lastGroom_);
}

void TavernaCat::step(const CatMoment& moment, const TavernaThrows& throws, TavernaUniforms& block) {
  const double t = moment.musicTime;
  const double d = t - stateStart_;
  CatPose pose;
  switch (state_) {
    case kRunningOff: {
      const TerracePoint landing = {leapOrigin_[0] + 0.35f, 0.0f, 6.55f};
      pose.running = true;
      // For 0.45 s the cat arcs 0.35 forward from the wall down to the ground at depth 6.55,
      // lifted by f(1−f), which peaks at 0.25. It then runs 4 units per second along x until it
      // passes 8.
      if (d < 0.45) {
        const float f = float(d / 0.45);
        for (int i = 0; i < 3; ++i) pose.place[i] = leapOrigin_[i] + f * (landing[i] - leapOrigin_[i]);
        pose.place[1] += f * (1 - f);
        pose.heading = std::atan2(6.55f - leapOrigin_[2], 0.35f);
        pose.stride = kPi / 2;
        distance_ = 0;
      } else {
        distance_ = float(4 * (d - 0.45));
        pose.place = {landing[0] + distance_, 0.0f, 6.55f};
        pose.heading = 0;
        pose.stride = distance_ * 2 * kPi / 0.8f;
        if (pose.place[0] > kOutOfSight) {
          begin(kAway, t);
          pose.seen = false;
        }
      }
      break;
    }
    case kAway:
      pose.seen = false;
      // The cat sets out only when dared and only when the whole walk from the start is clear for
      // 3 s.
      if (dare_ && !threatened(t, 0, throws, block)) {
        if (std::getenv("LUM_TAV_THROW_LOG")) {
          logErr("cat sets out %.2f (bar %u, quiet %d)\n", t, moment.bar, int(moment.donkeyQuiet));
        }
        ++trips_;
        begin(kComingHome, t);
      }
      break;
    case kComingHome: {
      // At 0.55 units per second from x = 8, the cat reaches home at 2.9 after about 9.3 s; a
      // threat along the way sends it leaping from where it is.
      distance_ = float(kHomeWalk * d);
      const float x = kOutOfSight - distance_;
      if (x <= kHomePlace[0]) {
        begin(kSettling, t);
        break;
      }
      pose.place = {x, 0.98f, 7.2f};
      pose.stride = distance_ * 2 * kPi / 0.36f;
      if (threatened(t, d, throws, block)) leap(pose.place, t);
      break;
    }
    case kSettling:
      // settleB eases in over the first 0.7 s and settleA from 0.7 to 1.6 s. Once home, the first
      // groom comes 3 s plus 5 times a draw later.
      pose.settleA = 1.05f * smooth((d - 0.7) / 0.9);
      pose.settleB = smooth(d / 0.7);
      if (d > 1.6) {
        begin(kHome, t);
        nextGroom_ = t + 3 + 5 * double(terraceDraw(groomCounter_, 0x1956CF));
      }
      break;
    case kHome: break;
  }
  if (state_ == kHome || state_ == kSettling) {
    pose.place = kHomePlace;
    pose.heading = kPi;
    if (state_ == kHome) {
      pose.settleA = 1.05f;
      pose.settleB = 1;
    }
    // Settling and home pin the pose to the home place, and a threat there sends the cat leaping
    // from home.
    if (threatened(t, -1, throws, block)) leap(kHomePlace, t);
  }
  float groomTime = -1;
  groom(t, groomTime);
  block.rows[81] = {pose.place[0], pose.place[1], pose.place[2], pose.heading};
  block.rows[82] = {pose.settleA, pose.settleB, pose.stride, pose.running ? 1.0f : 0.0f};
  block.rows[83] = {float(trips_ % 4), groomTime, 0, pose.seen ? 1.0f : 0.0f};
  if (pose.seen && catLog()) {
    // The log probes danger 0.15 above the pose.
    const bool now = throws.danger({pose.place[0], pose.place[1] + 0.15f, pose.place[2]}, float(t), block);
    logErr("cat %.2f state %d at %.2f %.2f %.2f danger-now %d\n", t, int(state_), pose.place[0], pose.place[1],
           pose.place[2], now ? 1 : 0);
  }
}

}  // namespace lum
