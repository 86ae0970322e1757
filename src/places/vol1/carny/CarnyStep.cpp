// The stall's frame: the bulbs' chase, throws on the music, targets raised again, flyers and shards aged out,
// knocked pyramids and broken porcelain set up again; and the throws themselves and the breaking of porcelain.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "os/Random.h"
#include "places/vol1/carny/CarnyStall.h"

namespace lum {
namespace {

constexpr double kThrownLife = 5.0;
constexpr double kShardLife = 5.5;
constexpr double kPyramidWait = 5.0;
constexpr double kMendWait = 6.0;
constexpr double kTargetWait = 1.4;
constexpr std::size_t kMostInFlight = 30;
constexpr float kThrowRadius = 0.045f;
constexpr float kThrowerZ = 4.05f;
constexpr Vec3f kUpright[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Tracks a decaying peak and answers the level relative to it, clamped to 0..1. Each frame the
// peak shrinks by exp(−dt/timeConstant), never below floor, and jumps at once to any louder level.
// Example: with a peak near 0.8, a level of 0.4 answers about 0.5, and a level of 1.0 lifts the
// peak to 1.0 and answers 1.
double follow(CarnyPeakFollow& f, double level, double dt) {
  f.peak = std::max(f.floor, std::max(f.peak * std::exp(-dt / f.timeConstant), level));
  return std::clamp(level / f.peak, 0.0, 1.0);
}

Vec3f plus(Vec3f a, Vec3f b, float scale) { return {a.x + scale * b.x, a.y + scale * b.y, a.z + scale * b.z}; }
Vec3f crossOf(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// R·c for the rotation whose columns are `axes`.
Vec3f turned(const Vec3f (&axes)[3], const CarnyPoint& c) {
  return {axes[0].x * c[0] + axes[1].x * c[1] + axes[2].x * c[2],
          axes[0].y * c[0] + axes[1].y * c[1] + axes[2].y * c[2],
          axes[0].z * c[0] + axes[1].z * c[1] + axes[2].z * c[2]};
}

// The shared start of a free body for a thrown ball or a shard; the caller fills in the velocities
// afterwards.
BodyDescription looseBody(Vec3f position, const Vec3f (&axes)[3], float restitution, float friction) {
  BodyDescription description{};
  description.position = position;
  for (int k = 0; k < 3; ++k) description.axes[k] = axes[k];
  description.restitution = restitution;
  description.friction = friction;
  description.linearDamping = -1;
  description.angularDamping = -1;
  description.mayRest = true;
  return description;
}

bool isPorcelain(const CarnyPiece& piece) { return piece.kind == CarnyKind::plate || piece.kind == CarnyKind::cup; }

}  // namespace

// Uses the top 24 bits of the next xorshift32 value over 2^24, giving [0, 1) and never 1. Each
// call advances random_, so the order of calls shapes every later throw.
double CarnyStall::draw() { return static_cast<double>(xorshift32(random_) >> 8) / 16777216.0; }

void CarnyStall::step(const CarnyHeard& heard, const CarnyVisitor& visitor, double dt) {
  // The negated test also turns away a NaN dt.
  if (!(dt > 0 && dt < 1)) return;
  clock_ += dt;
  // The bulbs move two phase units per beat, wrapping at 4. At 120 bpm that is 4 units a second;
  // without a tempo it is 3.
  const double rate = heard.tempo > 0 ? 2.0 * heard.tempo / 60.0 : 3.0;
  bulbPhase_ = std::fmod(bulbPhase_ + dt * rate, 4.0);
  throwOnTheMusic(heard, dt);
  visit(visitor, dt);
  // Throws and the dancer are handled first: toss does nothing without a world, and visit never
  // boards without one.
  if (!world_) return;
  ride(dt);
  tendTargets(dt);
  ageFlyers(dt);
  resetPyramids(dt);
  mendPorcelain(dt);
}

void CarnyStall::throwOnTheMusic(const CarnyHeard& heard, double dt) {
  const double low = follow(lowFollow_, heard.low, dt);
  const double middle = follow(midFollow_, heard.middle, dt);
  const double high = follow(highFollow_, heard.high, dt);
  // The rise is measured against the smoothed level from before this frame's update, so a jump of
  // more than 0.2 above it counts once.
  const bool rises = high > 0.35 && high - highSmooth_ > 0.2;
  // Exponential smoothing at 4 per second.
  highSmooth_ += (high - highSmooth_) * (1 - std::exp(-4 * dt));
  for (double& since : sinceThrow_) since += dt;
  // The shortest wait between two throws of one kind. At 120 bpm it is 0.875 s, or 1.75 beats;
  // without a tempo it is 1 s.
  const double gap = heard.tempo > 0 ? 105.0 / heard.tempo : 1.0;
  const auto tossIf = [&](bool wanted, CarnyToss kind, double strength) {
    // sinceThrow_ is indexed by the toss kind's enum value.
    double& since = sinceThrow_[static_cast<int>(kind)];
    if (!wanted || since < gap) return;
    since = 0;
    toss(kind, static_cast<float>(strength));
  };
  tossIf(heard.kick, CarnyToss::ball, low);
  // A ring needs an onset that is not a kick, so one beat never throws both a ball and a ring.
  tossIf(heard.onset && !heard.kick, CarnyToss::ring, middle);
  tossIf(rises, CarnyToss::dart, high);
}

void CarnyStall::tendTargets(double dt) {
  for (CarnyPiece& piece : pieces_) {
    // Targets without a hinge (no world, or the world refused it) are left alone.
    if (piece.kind != CarnyKind::target || piece.hinge == 0) continue;
    const float angle = world_->hingeAngle(piece.hinge);
    // While raising, the body is woken each frame until the hinge is within 0.03 rad of upright;
    // then the motor is released.
    if (piece.raising) {
      if (angle > -0.03f) {
        world_->hingeMotorOff(piece.hinge);
        piece.raising = false;
        piece.downTime = 0;
      } else {
        world_->wake(piece.body);
      }
    } else if (angle < -0.15f) {
      piece.downTime += dt;
      if (piece.downTime >= kTargetWait) {
        world_->hingeMotorTo(piece.hinge, 0);
        world_->wake(piece.body);
        piece.raising = true;
      }
    } else {
      piece.downTime = 0;
    }
  }
}

void CarnyStall::ageFlyers(double dt) {
  for (CarnyThrow& flyer : thrown_) flyer.age += dt;
  for (CarnyShard& shard : shards_) shard.age += dt;
  // A generic lambda, so one rule removes both expired throws (5 s) and shards (5.5 s), taking
  // each body out of the world as it goes.
  const auto old = [this](auto& list, double life) {
    std::erase_if(list, [&](const auto& item) {
      if (item.age < life) return false;
      world_->removeBody(item.body);
      return true;
    });
  };
  old(thrown_, kThrownLife);
  old(shards_, kShardLife);
}

void CarnyStall::resetPyramids(double dt) {
  for (int g = 0; g < 3; ++g) {
    int down = 0;
    for (const CarnyPiece& piece : pieces_) {
      BodyPose pose;
      // Only bottles the world can pose are counted.
      if (piece.pyramid == g && world_->poseOf(piece.body, pose) && !stands(piece)) ++down;
    }
    // A pyramid must have more than three bottles off their homes for a full 5 s without a break.
    // Any frame with three or fewer resets its timer; then every bottle of the pyramid is rebuilt
    // at home.
    if (down <= 3) {
      pyramidTimers_[g] = 0;
      continue;
    }
    pyramidTimers_[g] += dt;
    if (pyramidTimers_[g] < kPyramidWait) continue;
    pyramidTimers_[g] = 0;
    for (CarnyPiece& piece : pieces_) {
      if (piece.pyramid != g) continue;
      world_->removeBody(piece.body);
      piece.body = makePieceBody(piece);
    }
  }
}

void CarnyStall::mendPorcelain(double dt) {
  for (CarnyPiece& piece : pieces_) {
    if (!isPorcelain(piece) || piece.whole) continue;
    piece.brokenTime += dt;
    // Once 6 s have passed since breaking, the piece gets a body at its home again through
    // makePieceBody.
    if (piece.brokenTime >= kMendWait) piece.body = makePieceBody(piece);
  }
}

bool CarnyStall::aimsAtVisitor(CarnyToss kind) {
  // Only darts ever aim at the dancer, and only while it rides the rail with a body. Unless
  // forced, it takes 5 s on the rail, then one dart in three. Because of the short circuit, the
  // random draw is taken only once those 5 s have passed.
  if (kind != CarnyToss::dart || visitorState_ != CarnyVisit::walking || visitorBody_ == 0) return false;
  if (aimAtVisitor_) return true;
  return railTime_ >= 5 && draw() < 1.0 / 3;
}

Vec3f CarnyStall::aimPoint(CarnyToss kind, bool atVisitor) {
  BodyPose pose;
  if (atVisitor && world_->poseOf(visitorBody_, pose)) {
    // The aim is 0.075 m above the card's centre, halfway up its upper half.
    return {pose.position.x, pose.position.y + 0.075f, pose.position.z};
  }
  std::vector<const CarnyPiece*> candidates;
  if (!atVisitor) {
    for (const CarnyPiece& piece : pieces_) {
      const bool fits = kind == CarnyToss::ball   ? piece.kind == CarnyKind::bottle && stands(piece)
                        : kind == CarnyToss::ring ? piece.kind == CarnyKind::target && isUp(piece)
                                                  : isPorcelain(piece) && piece.whole;
      if (fits) candidates.push_back(&piece);
    }
  }
  // Also reached when aiming at the dancer fails to find its pose. The fallback is a random x
  // within ±1.6 m, at a height set by kind, near the back wall.
  if (candidates.empty()) {
    const float heights[3] = {0.95f, 1.75f, 2.35f};
    return {static_cast<float>((2 * draw() - 1) * 1.6), heights[static_cast<int>(kind)], -0.35f};
  }
  const std::size_t n = candidates.size();
  // draw()*n lies in [0, n); the min guards the last index.
  const CarnyPiece& aimed = *candidates[std::min(n - 1, static_cast<std::size_t>(draw() * n))];
  Vec3f position = aimed.home;
  Vec3f up = aimed.homeAxes[1];
  // A piece's live pose is preferred over its home, so knocked pieces are aimed at where they lie.
  if (world_->poseOf(aimed.body, pose)) {
    position = pose.position;
    up = pose.axes[1];
  }
  // The offset is indexed by the piece's kind and applied along its own up axis. The table's order
  // must follow the enum's order.
  const float offsets[4] = {0.122f, 0, 0.012f, meshes_.cupHeight / 2};
  return plus(position, up, offsets[static_cast<int>(aimed.kind)]);
}

void CarnyStall::toss(CarnyToss kind, float strength) {
  if (!world_) return;
  const bool atVisitor = aimsAtVisitor(kind);
  if (atVisitor) ++aimedAt_;
  const Vec3f aim = aimPoint(kind, atVisitor);
  double q[10];
  // Nine draws are always taken (q[0] unused), so every throw uses the random sequence equally.
  for (int i = 1; i <= 9; ++i) q[i] = draw();
  const float starts[3][2] = {{-0.42f, 1.3f}, {0.05f, 1.18f}, {0.4f, 1.32f}};
  const float* start = starts[static_cast<int>(kind)];
  const Vec3f from{static_cast<float>(start[0] + 0.1 * (q[5] - 0.5)), static_cast<float>(start[1] + 0.1 * (q[6] - 0.5)),
                   kThrowerZ};
  // Flight time: 0.78 s at strength 0, down to 0.42 s at strength 1.
  const double t = 0.78 - 0.36 * std::clamp(strength, 0.0f, 1.0f);
  // Solves the ballistic path so the throw reaches the jittered aim after t. The vertical part
  // adds g·t/2, with 4.905 = 9.81/2. Example: from y 1.3 to 0.95 with t 0.6 gives −0.583 + 2.943 =
  // 2.36 m/s. The jitter of up to ±0.08 m is the sum of two draws.
  const Vec3f velocity{static_cast<float>((aim.x + 0.08 * (q[1] + q[2] - 1) - from.x) / t),
                       static_cast<float>((aim.y + 0.08 * (q[3] + q[4] - 1) - from.y) / t + 4.905 * t),
                       static_cast<float>((aim.z - kThrowerZ) / t)};
  const Vec3f spin{static_cast<float>(4 * q[7] - 8), static_cast<float>(4 * (q[8] - 0.5)),
                   static_cast<float>(4 * (q[9] - 0.5))};
  // At 30 in flight, the oldest throw is removed to make room.
  if (thrown_.size() >= kMostInFlight) {
    world_->removeBody(thrown_.front().body);
    thrown_.erase(thrown_.begin());
  }
  BodyDescription description = looseBody(from, kUpright, 0.5f, 0.6f);
  description.linearVelocity = velocity;
  description.angularVelocity = spin;
  description.motionQuality = 1;
  description.convexRadius = -1;
  const std::uint32_t body = world_->addSphere(kThrowRadius, description);
  // A refused body is neither recorded nor counted.
  if (body == 0) return;
  thrown_.push_back({body, kind, 0});
  ++thrownCount_[static_cast<int>(kind)];
}

void CarnyStall::shatter(CarnyPiece& piece) {
  if (!world_ || !piece.whole || !isPorcelain(piece)) return;
  Vec3f v;
  Vec3f w;
  float energy = 0;
  float mass = 0;
  BodyPose pose;
  // Without a pose the piece stays whole. Its motion is read before the body goes, so the shards
  // can inherit it.
  if (!world_->poseOf(piece.body, pose)) return;
  world_->motionOf(piece.body, v, w, energy, mass);
  if (contacts_) contacts_->forget(piece.body);
  world_->removeBody(piece.body);
  piece.body = 0;
  piece.whole = false;
  piece.brokenTime = 0;
  ++brokenCount_;
  const bool plate = piece.kind == CarnyKind::plate;
  const CarnyShards& set = plate ? meshes_.plateShards : meshes_.cupShards;
  // Each shard starts at its centroid, turned into the world. Its velocity is the piece's own at
  // that point (v + w×r) plus an outward push of 0.35 to 1.05 m/s along r. Each spin axis gains up
  // to ±4.5 rad/s.
  for (std::size_t i = 0; i < set.ranges.size(); ++i) {
    const Vec3f r = turned(pose.axes, set.centroids[i]);
    double q[7];
    for (int k = 1; k <= 6; ++k) q[k] = draw();
    // The tiny addition keeps a centroid at the origin from dividing by zero.
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z) + 1e-6f;
    const Vec3f swing = crossOf(w, r);
    BodyDescription description = looseBody(plus(pose.position, r, 1), pose.axes, 0.25f, 0.55f);
    description.linearVelocity = {v.x + swing.x + 0.7f * r.x / length * static_cast<float>(0.5 + q[1]),
                                  v.y + swing.y + 0.7f * r.y / length * static_cast<float>(0.5 + q[3]),
                                  v.z + swing.z + 0.7f * r.z / length * static_cast<float>(0.5 + q[5])};
    description.angularVelocity = {w.x + 9 * static_cast<float>(q[2] - 0.5), w.y + 9 * static_cast<float>(q[4] - 0.5),
                                   w.z + 9 * static_cast<float>(q[6] - 0.5)};
    description.convexRadius = 0.0005f;
    const std::vector<CarnyPoint>& hull = set.hulls[i];
    std::vector<Vec3f> points(hull.size());
    for (std::size_t k = 0; k < hull.size(); ++k) points[k] = {hull[k][0], hull[k][1], hull[k][2]};
    const std::uint32_t body = world_->addHull(points.data(), static_cast<int>(points.size()), description);
    if (body != 0) shards_.push_back({body, plate, static_cast<std::int32_t>(i), piece.colour, piece.look, 0});
  }
}

bool CarnyStall::stands(const CarnyPiece& bottle) const {
  BodyPose pose;
  if (!world_ || !world_->poseOf(bottle.body, pose)) return true;
  const float dx = pose.position.x - bottle.home.x;
  const float dy = pose.position.y - bottle.home.y;
  const float dz = pose.position.z - bottle.home.z;
  // A bottle stands within 0.05 m of home (0.0025 = 0.05²) and with its up axis tilted no more
  // than about 26° (y ≥ 0.9). Without a world or pose it counts as standing.
  return dx * dx + dy * dy + dz * dz <= 0.0025f && pose.axes[1].y >= 0.9f;
}

bool CarnyStall::isUp(const CarnyPiece& target) const {
  return target.hinge != 0 && world_ && world_->hingeAngle(target.hinge) > -0.15f;
}

int CarnyStall::bottlesStanding() const {
  return static_cast<int>(std::count_if(pieces_.begin(), pieces_.end(), [this](const CarnyPiece& p) {
    return p.kind == CarnyKind::bottle && stands(p);
  }));
}

int CarnyStall::targetsUp() const {
  return static_cast<int>(std::count_if(pieces_.begin(), pieces_.end(), [this](const CarnyPiece& p) {
    return p.kind == CarnyKind::target && isUp(p);
  }));
}

int CarnyStall::porcelainWhole() const {
  return static_cast<int>(
      std::count_if(pieces_.begin(), pieces_.end(), [](const CarnyPiece& p) { return isPorcelain(p) && p.whole; }));
}

std::string CarnyStall::targetsText() const {
  std::string text;
  for (const CarnyPiece& piece : pieces_) {
    if (piece.kind != CarnyKind::target || piece.hinge == 0) continue;
    char entry[48];
    // Each entry shows the angle, then R while raising, A or S for awake or asleep, and the motor
    // value in brackets.
    std::snprintf(entry, sizeof(entry), "%s%.2f%s(%s%d)", text.empty() ? "" : " ",
                  static_cast<double>(world_->hingeAngle(piece.hinge)), piece.raising ? "R" : "",
                  world_->isAwake(piece.body) ? "A" : "S", static_cast<int>(world_->hingeMotor(piece.hinge)));
    text += entry;
  }
  return text;
}

std::string CarnyStall::danceCardText() const {
  // Indexed by CarnyVisit's value, so the order must match the enum.
  static constexpr const char* kStates[4] = {"away", "walking", "falling", "resting"};
  char text[128];
  std::snprintf(text, sizeof(text), "%s at x %+.2f, visibility %.2f; aimed at %d times, knocked off %d",
                visitorShown_ ? kStates[static_cast<int>(visitorState_)] : "not visiting",
                static_cast<double>(visitorX_), static_cast<double>(visibility_), aimedAt_, knockedOff_);
  return text;
}

}  // namespace lum
