/*
 * Runs the camera flight on a fixed clock of `kTick`: `advance` splits each frame's time into
 * ticks and hands each tick the beat position interpolated to its end. A tick checks whether an
 * event is due, on each new 8-beat bar or every 4 seconds while the beats stand still, steers
 * heading and look, fires a standing trebuchet once it is in sight, ends finished events and drops
 * things that have left the view. An event is either a trebuchet placed to one side that fires a
 * stone, or a thing thrown in by hand; both fly along `ballisticAt` arcs. `cameraPose` blends the
 * last two ticks so frames between ticks move smoothly.
 */
#include "places/vol1/clones/ClonesFlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"
#include "places/vol1/clones/ClonesMeshes.h"

namespace lum {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Height of the eye above the floor, used for the pose and for the view test.
constexpr float kEyeHeight = 8;
// Forward speed in units a second along the heading.
constexpr float kSpeed = 7;
constexpr float kSixth = 1.0471976f;  // sixty degrees
constexpr float kLookTilt = 0.20943952f;
// Half of the 9.81 gravity that `ballisticAt` uses.
constexpr float kHalfGravity = 4.905f;
// Distance the camera circles at around an event's aim point.
constexpr float kOrbit = 28;

float wrap(double angle) {
  // Maps any angle to [-π, π); fmod can return a negative value, hence the second step: 3π/2 comes
  // out as -π/2.
  double a = std::fmod(angle + std::numbers::pi, kTwoPi);
  if (a < 0) a += kTwoPi;
  return static_cast<float>(a - std::numbers::pi);
}

double smoothstep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

float distanceFromOrigin(float x, float z) { return std::sqrt(x * x + z * z); }

}  // namespace

ClonesArc ballisticAt(const ClonesPath& path, double t) {
  const double span = path.end - path.start;
  // Time is clamped to the path, and `max` keeps the clamp valid when end is before start.
  const double d = std::clamp(t, path.start, std::max(path.end, path.start)) - path.start;
  // A zero span avoids a division; d is then 0 and the answer is `from`.
  const double safeSpan = span > 0 ? span : 1;
  const double ux = (path.to.x - path.from.x) / safeSpan;
  // The launch speed is chosen so the arc reaches `to` at `end`: for a drop of 19.62 over 2
  // seconds, uy = -9.81 + 9.81 = 0, a fall from rest.
  const double uy = (path.to.y - path.from.y) / safeSpan + kHalfGravity * span;
  const double uz = (path.to.z - path.from.z) / safeSpan;
  ClonesArc arc;
  arc.position = {static_cast<float>(path.from.x + ux * d),
                  static_cast<float>(path.from.y + uy * d - kHalfGravity * d * d),
                  static_cast<float>(path.from.z + uz * d)};
  arc.velocity = {static_cast<float>(ux), static_cast<float>(uy - 9.81 * d), static_cast<float>(uz)};
  arc.elapsed = d;
  return arc;
}

ClonesPoint pitchDown(ClonesPoint v, float angle) {
  const float flat = std::sqrt(v.x * v.x + v.z * v.z);
  const float length = std::sqrt(flat * flat + v.y * v.y);
  if (length <= 0 || flat <= 0) return v;
  // Only the elevation changes; x and z are rescaled so the horizontal direction stays the same.
  const float elevation = std::atan2(v.y, flat) - angle;
  const float across = length * std::cos(elevation) / flat;
  return {v.x * across, length * std::sin(elevation), v.z * across};
}

float verticalFov(float horizontal, float aspect) {
  // The aspect is floored at 0.001 to keep the division finite.
  return 2 * std::atan(std::tan(horizontal / 2) / std::max(aspect, 0.001f));
}

ClonesFlight::ClonesFlight(const ClonesSettings& settings)
    : random_(settings.seed != 0 ? settings.seed : 0x9e3779b9u),
      trebuchetOn_(settings.trebuchetOn),
      ballsOn_(settings.ballsOn),
      kind_(settings.kind),
      demo_(settings.demo) {
  countdown_ = freshCountdown();
}

double ClonesFlight::draw() { return (xorshift32(random_) >> 8) * 0x1.0p-24; }

// One in demo mode, otherwise 2, 3 or 4.
int ClonesFlight::freshCountdown() { return demo_ ? 1 : 2 + static_cast<int>(std::floor(3 * draw())); }

double ClonesFlight::advance(double dt, double beats) {
  // The first call takes the current bar as known, so starting mid-song does not count as a new
  // bar.
  if (!beatsKnown_) {
    beatsKnown_ = true;
    lastBeats_ = beats;
    bar_ = static_cast<std::int64_t>(std::floor(beats / 8 + 1e-9));
  }
  // A negative dt is treated as zero; the 1e-9 slack keeps rounding from adding an extra tick.
  const double newPlay = playTime_ + std::max(0.0, dt);
  while (current_.time < newPlay - 1e-9) {
    if (dt > 0) {
      // Share of the frame at this tick's end: with dt = 1/60 the four ticks get beats at 0.25,
      // 0.5, 0.75 and 1 of the way.
      const double share = std::clamp((current_.time + kTick - playTime_) / dt, 0.0, 1.0);
      tick(lastBeats_ + (beats - lastBeats_) * share);
    } else {
      tick(beats);
    }
  }
  playTime_ = newPlay;
  lastBeats_ = beats;
  return playTime_;
}

bool ClonesFlight::checkDue(double beats, double now) {
  const auto bar = static_cast<std::int64_t>(std::floor(beats / 8 + 1e-9));
  if (bar != bar_) {
    bar_ = bar;
    return true;
  }
  // Without a bar change, a check falls due only if the beats have not moved for over 2 seconds
  // and 4 seconds have passed since the last check.
  return now - beatsMovedAt_ > 2 && now - lastCheck_ >= 4;
}

void ClonesFlight::tick(double beats) {
  // The old tick is kept so `cameraPose` can blend between the two.
  previous_ = current_;
  const double now = current_.time + kTick;
  current_.time = now;
  if (beats > lastBeatsSeen_ + 1e-6) {
    lastBeatsSeen_ = beats;
    beatsMovedAt_ = now;
  }
  if (checkDue(beats, now)) {
    lastCheck_ = now;
    if (!event_.active) {
      drift_ = static_cast<float>((2 * draw() - 1) / 24);
      // An event is chosen when the countdown was 1 or less: from 3 this happens on the third due
      // check. If no event starts, the count keeps falling and every later check tries again.
      if (countdown_-- < 2) chooseEvent(now);
    }
  }
  const float turn = std::clamp(wantedTurn(now), -0.4375f, 0.4375f);
  // The turn rate eases a 192nd of the way to the wanted turn each tick, so heading changes are
  // slow.
  current_.turnRate += (turn - current_.turnRate) / 192;
  current_.heading = wrap(current_.heading + current_.turnRate * kTick);
  // Heading 0 moves along +z; x follows the sine.
  current_.x += static_cast<float>(kSpeed * std::sin(current_.heading) * kTick);
  current_.z += static_cast<float>(kSpeed * std::cos(current_.heading) * kTick);
  turnLook(now);
  maybeFire(now);
  endEvent(now);
  // Things are cleared from view only between events.
  if (!event_.active) clearView(now);
}

float ClonesFlight::wantedTurn(double now) const {
  ClonesPoint at;
  if (event_.active && target(now, at)) {
    const float dx0 = current_.x - event_.aimX;
    const float dz0 = current_.z - event_.aimZ;
    const float g = std::max(std::sqrt(dx0 * dx0 + dz0 * dz0), 0.001f);
    const float dx = dx0 / g;
    const float dz = dz0 / g;
    // Radial pull: at twice the orbit distance q is -1.5, steering inward; at the orbit distance
    // it is 0 and the heading is pure tangent.
    const float q = -(g - kOrbit) * 1.5f / kOrbit;
    const float wx = event_.orbitSide * dz + q * dx;
    const float wz = -event_.orbitSide * dx + q * dz;
    return 0.9f * wrap(std::atan2(wx, wz) - current_.heading);
  }
  float c = 7 * drift_;
  const float home = distanceFromOrigin(current_.x, current_.z);
  if (home > 25) {
    // Beyond 25 units from the origin the heading blends toward home, fully so at 37.
    const auto s = static_cast<float>(smoothstep((home - 25) / 12));
    c = (1 - s) * c + 0.9f * s * wrap(std::atan2(-current_.x, -current_.z) - current_.heading);
  }
  return c;
}

void ClonesFlight::turnLook(double now) {
  ClonesPoint at;
  const bool onEvent = event_.active && target(now, at);
  const float wanted = onEvent ? std::atan2(at.x - current_.x, at.z - current_.z) : current_.heading;
  // Feed-forward of how fast the target's bearing turns, per second; zero on the tick the mode
  // switches, where the jump in target is not motion.
  const float speed = onEvent == event_.lastWasEvent
                          ? std::clamp(wrap(wanted - event_.lastLookTarget) * 240.0f, -1.5f, 1.5f)
                          : 0.0f;
  event_.lastLookTarget = wanted;
  event_.lastWasEvent = onEvent;
  const float k = onEvent ? 2.56f : 0.81f;
  const float m = onEvent ? 3.2f : 1.8f;
  // A spring toward the wanted angle with damping toward the target's own speed; both are stiffer
  // during an event.
  current_.lookRate += static_cast<float>(kTick * (k * wrap(wanted - current_.look) + m * (speed - current_.lookRate)));
  current_.lookRate = std::clamp(current_.lookRate, -1.2f, 1.2f);
  current_.look = wrap(current_.look + current_.lookRate * kTick);
}

void ClonesFlight::maybeFire(double now) {
  if (!event_.active || !trebuchet_.standing || event_.launched) return;
  const float dx = trebuchet_.x - current_.x;
  const float dz = trebuchet_.z - current_.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  const float bearing = wrap(std::atan2(dx, dz) - current_.look);
  // Fires once the trebuchet is within 36 units and within 0.15 radians of the look, or regardless
  // once the event is over 25 seconds old.
  if (!(distance < 36 && std::fabs(bearing) < 0.15f) && now - event_.start <= 25) return;
  event_.launched = true;
  trebuchet_.fireAt = now + 1;
  trebuchet_.stoneFlying = true;
  trebuchet_.stoneRadius = 2;
  trebuchet_.release = trebuchet_.fireAt + clonesReleaseTime();
  // The arm starts a second after firing is decided; the stone lands 2.4 seconds after release, 14
  // units beyond the trebuchet on its side.
  trebuchet_.landing = trebuchet_.release + 2.4;
  trebuchet_.from = clonesReleasePoint(trebuchet_.x, trebuchet_.z, trebuchet_.side,
                                       clonesArmAngle(clonesReleaseTime()));
  trebuchet_.to = {trebuchet_.x, 2, trebuchet_.z + 14 * trebuchet_.side};
  event_.end = trebuchet_.landing + 7;
  event_.aimX = trebuchet_.x;
  // The camera's orbit moves to halfway between the trebuchet and the landing.
  event_.aimZ = trebuchet_.z + 7 * trebuchet_.side;
}

void ClonesFlight::endEvent(double now) {
  if (!event_.active || event_.end < 0 || now < event_.end) return;
  event_.active = false;
  // Demo mode chains its first two events; a new one starts here only if nothing from the last is
  // still standing or flying.
  event_.chain = demo_ && events_ < 2;
  countdown_ = event_.chain ? 1 : freshCountdown();
  if (event_.chain && !trebuchet_.standing && !trebuchet_.stoneFlying && !hand_.flying) chooseEvent(now);
}

void ClonesFlight::clearView(double now) {
  constexpr float kMargin = 0.0698f;
  constexpr float kFar = 4;
  // The trebuchet, the stone and the thrown thing are each dropped once they leave the view
  // widened by the margin.
  if (trebuchet_.standing && !inView({trebuchet_.x, 4, trebuchet_.z}, 5, kMargin, kFar)) {
    trebuchet_.standing = false;
  }
  if (trebuchet_.stoneFlying && !inView(stoneAt(now), trebuchet_.stoneRadius, kMargin, kFar)) {
    trebuchet_.stoneFlying = false;
  }
  if (hand_.flying && !inView(handAt(now), hand_.radius, kMargin, kFar)) hand_.flying = false;
}

ClonesPoint ClonesFlight::stoneAt(double now) const {
  const Trebuchet& t = trebuchet_;
  // Before release the stone is reported at its landing point; after landing it rolls on along z
  // at 9 units a second.
  if (now < t.release) return t.to;
  if (now <= t.landing) return ballisticAt({t.release, t.landing, t.from, t.to}, now).position;
  const float along = t.to.z >= t.from.z ? 1.0f : -1.0f;
  return {t.to.x, t.to.y, t.to.z + along * 9 * static_cast<float>(now - t.landing)};
}

ClonesPoint ClonesFlight::handAt(double now) const {
  if (now < hand_.start) return hand_.to;
  if (now <= hand_.landing) return ballisticAt({hand_.start, hand_.landing, hand_.from, hand_.to}, now).position;
  // The anvil stays where it lands; other kinds roll on at 6 units a second.
  if (hand_.kind == 3) return hand_.to;
  const float along = hand_.to.z >= hand_.from.z ? 1.0f : -1.0f;
  return {hand_.to.x, hand_.to.y, hand_.to.z + along * 6 * static_cast<float>(now - hand_.landing)};
}

bool ClonesFlight::target(double now, ClonesPoint& at) const {
  // The look follows the trebuchet until its stone is released, then the stone, then a thrown
  // thing.
  if (trebuchet_.standing && !(event_.launched && now >= trebuchet_.release)) {
    at = {trebuchet_.x, 0, trebuchet_.z};
    return true;
  }
  if (trebuchet_.stoneFlying) {
    at = stoneAt(now);
    return true;
  }
  if (hand_.flying) {
    at = handAt(now);
    return true;
  }
  return false;
}

bool ClonesFlight::inView(ClonesPoint p, float radius, float margin, float far) const {
  const ClonesPoint look = pitchDown({std::sin(current_.look), 0, std::cos(current_.look)}, kLookTilt);
  const float dx = p.x - current_.x;
  const float dy = p.y - kEyeHeight;
  const float dz = p.z - current_.z;
  const float w = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Anything whose near edge is over `far` + 64 away is out, however it is aimed.
  if (w - radius > far + 64) return false;
  if (w <= radius) return true;
  const float cosine = std::clamp((dx * look.x + dy * look.y + dz * look.z) / w, -1.0f, 1.0f);
  // Visible when the angle to the centre, less the angular radius of the sphere, is under the
  // fixed half-angle plus the margin.
  return margin + 0.4363323f > std::acos(cosine) - std::asin(radius / w);
}

bool ClonesFlight::spotFor(bool trebuchet, float& x, float& z) const {
  bool found = false;
  float best = 0;
  const auto consider = [&](float angle, float reach) {
    const float sx = current_.x + reach * std::sin(angle);
    const float sz = current_.z + reach * std::cos(angle);
    const float home = distanceFromOrigin(sx, sz);
    if (found && home >= best) return;
    found = true;
    best = home;
    x = sx;
    z = sz;
  };
  if (trebuchet) {
    // A trebuchet is offered only two spots, 36 units out at 60 degrees either side of the look;
    // the one nearer the origin wins and one is always found.
    consider(current_.look - kSixth, 36);
    consider(current_.look + kSixth, 36);
    return true;
  }
  for (int n = 0; n <= 6; ++n) {
    // Seven angles from look - 60 to look + 60 degrees in 20-degree steps, each skipped if it lies
    // too far from the direction of travel.
    const float angle = current_.look + static_cast<float>(n - 3) * kSixth / 3;
    if (std::cos(angle - current_.heading) < 0.2f) continue;
    consider(angle, 46);
  }
  return found;
}

void ClonesFlight::chooseEvent(double now) {
  if (trebuchet_.standing || trebuchet_.stoneFlying || hand_.flying) return;
  // g is 0 to 5; 5 means a trebuchet when balls are off, and otherwise draws a fresh kind from 0
  // to 4.
  const int g = static_cast<int>(std::floor(6 * draw()));
  const bool trebuchet = !ballsOn_ && (trebuchetOn_ || (demo_ && events_ == 0) || g == 5);
  int kind = kind_;
  if (!trebuchet && kind < 0) kind = g <= 4 ? g : std::min(static_cast<int>(std::floor(5 * draw())), 4);
  // Demo mode never repeats the last kind twice in a row.
  if (!trebuchet && demo_ && kind == lastKind_) kind = (kind + 1) % 5;
  float x = 0;
  float z = 0;
  if (!spotFor(trebuchet, x, z)) return;
  // A spot over 40 from the origin is refused, except for demo's first two events.
  if (distanceFromOrigin(x, z) > 40 && !(demo_ && events_ < 2)) return;
  ++events_;
  event_.active = true;
  event_.start = now;
  event_.end = -1;
  event_.launched = false;
  // The aim snaps to the middle of a 3-unit column: x = 7.9 becomes 7.5.
  event_.aimX = (std::floor(x / 3) + 0.5f) * 3;
  event_.aimZ = z;
  if (trebuchet) {
    trebuchet_.standing = true;
    trebuchet_.x = event_.aimX;
    trebuchet_.z = event_.aimZ;
    trebuchet_.side = trebuchet_.z >= current_.z ? 1.0f : -1.0f;
    trebuchet_.stoneRadius = 0.4f;
    ++trebuchetCount_;
  } else {
    startHandThrow(now, kind);
  }
  const float dx = current_.x - event_.aimX;
  const float dz = current_.z - event_.aimZ;
  const float d = std::max(std::sqrt(dx * dx + dz * dz), 0.001f);
  // The sign of the cross product of the heading with the aim-to-camera direction picks which way
  // the orbit runs.
  const float across = std::sin(current_.heading) * dz / d - std::cos(current_.heading) * dx / d;
  event_.orbitSide = across >= 0 ? 1.0f : -1.0f;
}

void ClonesFlight::startHandThrow(double now, int kind) {
  const bool anvil = kind == 3;
  const float h = anvil ? clonesAnvilReach() : 2.0f;
  hand_.flying = true;
  hand_.kind = kind;
  // Thrown 1.5 seconds from now, landing 2 seconds later; released 19.62 above the landing height,
  // so it starts with no vertical speed.
  hand_.start = now + 1.5;
  hand_.landing = now + 3.5;
  hand_.to = {event_.aimX, h, event_.aimZ};
  // Other kinds start 12 units back in z on the camera's side and fly away from it; the anvil
  // falls straight down.
  const float back = anvil ? 0.0f : (current_.z <= event_.aimZ ? -12.0f : 12.0f);
  hand_.from = {event_.aimX, h + 19.62f, event_.aimZ + back};
  hand_.radius = anvil ? 1.0f : 2.0f;
  event_.end = hand_.landing + 7;
  lastKind_ = kind;
  ++handThrows_;
}

ClonesPose ClonesFlight::cameraPose() const {
  // Fraction of a tick that play time lies past the previous tick, clamped to 0..1.
  const auto u = static_cast<float>(std::clamp((playTime_ - previous_.time) / kTick, 0.0, 1.0));
  const float x = previous_.x + u * (current_.x - previous_.x);
  const float z = previous_.z + u * (current_.z - previous_.z);
  // `wrap` makes the look blend the short way round across ±π.
  const float h = previous_.look + u * wrap(current_.look - previous_.look);
  return {{x, kEyeHeight, z}, {std::sin(h), 0, std::cos(h)}};
}

ClonesThrow ClonesFlight::stoneThrow() const {
  const Trebuchet& t = trebuchet_;
  // The stone is always kind 0.
  return {t.stoneFlying, {t.release, t.landing, t.from, t.to}, t.stoneRadius, 0};
}

ClonesThrow ClonesFlight::handThrow() const {
  return {hand_.flying, {hand_.start, hand_.landing, hand_.from, hand_.to}, hand_.radius, hand_.kind};
}

}  // namespace lum
