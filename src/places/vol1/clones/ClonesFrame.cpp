// The clones' frame: the dancer every card shows, the camera, the trebuchet, the stone and the ball carried on
// their throws and handed to the world just before they land, the cards near them made into bodies and knocked
// flying, and the buffers and uniform words the drawing reads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Random.h"
#include "os/Tunables.h"
#include "places/vol1/clones/ClonesEffect.h"
#include "render/Resources.h"

namespace lum {
namespace {

constexpr std::uint32_t kDancerTag = 0x5EED7A04u;
constexpr float kLookTilt = 0.20943952f;
constexpr Vec3f kCardHalf{0.45f, 0.95f, 0.04f};
// With kCardHalf.y this puts a card's foot at y 0 and its top at 1.9, the height cardsNear tests
// the ball against.
constexpr float kCardCentre = 0.95f;
// Pitch of the card rows and columns, and of the camera cell written to the uniforms.
constexpr float kSpacing = 3;
constexpr double kHandOver = 0.05;  // a throw becomes a body this long before it lands

// Byte offsets of the words the drawing reads, as float indices into the block.
constexpr std::size_t kViewProjectionWord = 192 / 4;
constexpr std::size_t kEyeWord = 256 / 4;
constexpr std::size_t kCellWord = 336 / 4;
constexpr std::size_t kLookWord = 2028 / 4;
constexpr std::size_t kTrebuchetWord = 2040 / 4;

float* words(FrameUniforms& uniforms) { return reinterpret_cast<float*>(&uniforms); }

// The frame step is held to [0, 0.1] s, so a long stall moves the flight and the physics on by at
// most a tenth of a second.
double clampedStep(double dt) { return std::clamp(dt, 0.0, 0.1); }

// Zero counts as positive, so a throw with no z speed still gets a roll direction.
float signOf(float v) { return v < 0 ? -1.0f : 1.0f; }

// Tag mixed with the launch seed by seedFor to make the dancer's floor seed.
Vec3f vec(ClonesPoint p) { return {p.x, p.y, p.z}; }

}  // namespace

// Each frame copies the host's uniforms, moves the dancer, advances the flight, then places
// camera, trebuchet, projectiles and cards and writes them into buffers and uniform words. The
// order matters: carry makes the bodies cardsNear reads, the world steps before readOut takes
// poses, and the trebuchet and view-projection words go onto the copied block last.
void ClonesEffect::hear(const Hearing& hearing) {
  // Per-frame state is reset first, so an early return leaves nothing watched and no portrait
  // claimed.
  watcherCount_ = 0;
  portraitPrepared_ = false;
  if (!hearing.uniforms || !flight_) return;
  uniforms_ = *hearing.uniforms;
  moveDancer(hearing);
  // A paused frame uses a zero step: the flight clock stands still and the world is stepped by 0.
  const double step = hearing.paused ? 0.0 : clampedStep(hearing.dt);
  if (!hearing.paused) flight_->advance(step, hearing.beats);
  moveCamera();
  buildTrebuchet();
  // Set by carry when either projectile is a body this frame; with no bodies and no cards the
  // world is not stepped at all.
  bool moving = false;
  carry(stone_, flight_->stoneThrow(), clonesStoneSlot(), moving);
  const ClonesThrow handThrow = flight_->handThrow();
  carry(ball_, handThrow, clonesBallSlot(handThrow.kind), moving);
  // The stone knocks at full strength; the ball at half, and only once low enough to reach the
  // cards.
  cardsNear(stone_, flight_->stoneThrow(), 1.0f);
  cardsNear(ball_, handThrow, 0.5f);
  if (world_ && (moving || !cards_.empty())) world_->step(static_cast<float>(step));
  readOut(stone_, "stone", step);
  readOut(ball_, "ball", step);
  if (stone_.shown) sendVertices(stone_, *clonesStoneSlot().mesh, flight_->stoneThrow().radius, 0);
  if (ball_.shown) {
    const ClonesSlot slot = clonesBallSlot(handThrow.kind);
    sendVertices(ball_, *slot.mesh, handThrow.radius, slot.material);
  }
  sendCards();
  float* block = words(uniforms_);
  block[kTrebuchetWord] = flight_->trebuchetX();
  block[kTrebuchetWord + 1] = flight_->trebuchetZ();
  // The third word is 2.7 while the trebuchet stands and 0 otherwise; the fourth is always 5.1.
  block[kTrebuchetWord + 2] = flight_->trebuchetStanding() ? 2.7f : 0.0f;
  block[kTrebuchetWord + 3] = 5.1f;
  // Written last, over whatever the copied block held at these words.
  const Matrix4 viewProjection = clonesViewProjection(pose_.eye, pose_.look, hearing.width, hearing.height);
  std::memcpy(block + kViewProjectionWord, viewProjection.m.data(), sizeof(viewProjection.m));
}

void ClonesEffect::moveDancer(const Hearing& hearing) {
  // With no dancer or nothing heard, portraitPrepared_ stays false from hear and nothing of the
  // dancer is watched.
  if (!dancerBuilt_ || !hearing.heard) return;
  // The first seed shifted into the high 32 bits, the second ORed below; both depend only on the
  // launch, so the floor seed is the same every frame of a launch.
  const std::uint64_t seed = static_cast<std::uint64_t>(seedFor(launch_, kDancerTag)) << 32 |
                             seedFor(launch_, kDancerTag ^ 0xA5A5A5A5u);
  dancer_.standOn(ShoetapFloor{30, 1, true, seed, false, true});
  // In study mode the study's own clock, not the music's beats, drives the dance; it is given the
  // dancer's heading so it can time the turn.
  const double beats =
      study_ ? study_->follow(hearing.dt, hearing.paused, dancer_.dancer().walk().facing) : hearing.beats;
  const ShoetapSound sound{hearing.heard->stream, uniforms_.capturePeak, hearing.onset};
  dancer_.dance(ShoetapClock{hearing.seconds, hearing.dt}, sound, beats);
  portraitPrepared_ = dancer_.preparePortrait(512, 2, beats);
  if (portraitPrepared_) watch(dancer_.vertexBuffer());
}

void ClonesEffect::moveCamera() {
  const ClonesPose pose = flight_->cameraPose();
  // The flight's look direction is tilted down by kLookTilt before the uniforms and the
  // view-projection use it.
  pose_ = {pose.eye, pitchDown(pose.look, kLookTilt)};
  // Logs once a change of the event flag, not every frame it stays on.
  if (flight_->eventOn() != lastEventOn_) {
    lastEventOn_ = flight_->eventOn();
    if (verbose()) {
      logOut("%s: event %d %s at x %.1f z %.1f, looking %+.2f %+.2f\n", kTag,
             static_cast<int>(flight_->eventNumber()), lastEventOn_ ? "BEGINS" : "ENDS",
             static_cast<double>(pose_.eye.x), static_cast<double>(pose_.eye.z), static_cast<double>(pose_.look.x),
             static_cast<double>(pose_.look.z));
    }
  }
  float* block = words(uniforms_);
  block[kEyeWord] = pose_.eye.x;
  block[kEyeWord + 1] = pose_.eye.y;
  block[kEyeWord + 2] = pose_.eye.z;
  // The camera's cell is eye x and z floored to a multiple of kSpacing: eye.x -4.2 gives
  // floor(-1.4) × 3 = -6, eye.z 7.5 gives 6.
  block[kCellWord] = std::floor(pose_.eye.x / kSpacing) * kSpacing;
  block[kCellWord + 1] = std::floor(pose_.eye.z / kSpacing) * kSpacing;
  block[kLookWord] = pose_.look.x;
  block[kLookWord + 1] = pose_.look.y;
  block[kLookWord + 2] = pose_.look.z;
}

void ClonesEffect::buildTrebuchet() {
  // Starts at 0, so nothing is drawn unless the trebuchet stands, the buffer exists and the upload
  // succeeds.
  partCount_ = 0;
  const bool standing = flight_->trebuchetStanding();
  if (standing && partsBuffer_) {
    const float x = flight_->trebuchetX();
    const float z = flight_->trebuchetZ();
    // Logs when the trebuchet first stands or moves, judged against last frame's values kept at
    // the end of this method.
    if (verbose() && (!hadTrebuchet_ || x != lastTrebuchetX_ || z != lastTrebuchetZ_)) {
      logOut("%s: trebuchet placed at x %.1f z %.1f, throwing %+.0f Z, released at %.2f s (now %.2f s)\n", kTag,
             static_cast<double>(x), static_cast<double>(z), static_cast<double>(flight_->trebuchetSide()),
             flight_->releaseTime(), flight_->clock());
    }
    // The arm's swing is timed from when it was let go, so that it stands upright as the stone leaves the sling.
    const float angle =
        flight_->launched() ? clonesArmAngle(flight_->clock() - flight_->swingStart()) : kTrebuchetCocked;
    // Rebuilt from nothing each frame, since the arm angle changes each frame.
    parts_.clear();
    addTrebuchet(parts_, x, z, flight_->trebuchetSide(), angle);
    if (partsBuffer_->update(parts_.data(), parts_.size() * sizeof(ClonesPart))) {
      watch(partsBuffer_);
      partCount_ = static_cast<std::uint32_t>(parts_.size());
    }
  }
  // Recorded even when not standing, so the next placement is logged as new.
  hadTrebuchet_ = standing;
  lastTrebuchetX_ = flight_->trebuchetX();
  lastTrebuchetZ_ = flight_->trebuchetZ();
}

void ClonesEffect::dropBodyIfStale(ClonesProjectile& projectile, const ClonesThrow& plan) {
  // A body is kept while its plan is active with the same start time it was made for; a new throw
  // or an ended plan removes it.
  if (projectile.body == 0 || (plan.active && plan.start() == projectile.throwStart)) return;
  world_->removeBody(projectile.body);
  projectile.body = 0;
  // Cards live only while some projectile is a body; when the last body goes they all go.
  if (stone_.body == 0 && ball_.body == 0) dropCards();
}

void ClonesEffect::dropCards() {
  for (const ClonesCard& card : cards_) world_->removeBody(card.body);
  cards_.clear();
}

void ClonesEffect::carry(ClonesProjectile& projectile, const ClonesThrow& plan, const ClonesSlot& slot,
                         bool& moving) {
  // Hidden by default each frame; it is shown by the flight branch below, or by readOut once it is
  // a body.
  projectile.shown = false;
  projectile.vertexCount = 0;
  // With no world nothing is shown, not even a throw still in flight.
  if (!world_) return;
  dropBodyIfStale(projectile, plan);
  const double t = flight_->clock();
  if (!plan.active || t < plan.start()) return;
  const bool anvil = plan.kind == 3 && slot.mesh == &clonesAnvilMesh();
  // Until kHandOver before landing the projectile follows the planned arc; the anvil also takes
  // its tumble's axes, the others keep the axes they had.
  if (projectile.body == 0 && t < plan.landing() - kHandOver) {
    const ClonesArc arc = plan.arc(t);
    projectile.position = vec(arc.position);
    if (anvil) {
      const ClonesTumble tumble = clonesTumble(plan.start(), t - plan.start());
      std::copy(tumble.axes, tumble.axes + 3, projectile.axes);
    }
    projectile.shown = true;
    return;
  }
  // From the handover on a body is made once; if the world refuses, the projectile stays hidden
  // and makeBody is tried again next frame.
  if (projectile.body == 0 && !makeBody(projectile, plan, slot)) return;
  moving = true;
  // From landing on a stone or ball is driven each frame: it keeps the vertical speed readOut
  // measured, rolls along z at slot.rollSpeed in the throw's z direction (a handover z speed of
  // -12 gives -rollSpeed), and spins about x at roll / radius so it rolls without sliding. The
  // anvil is left to the physics.
  if (t >= plan.landing() && !anvil) {
    const float roll = signOf(plan.arc(plan.landing() - kHandOver).velocity.z) * slot.rollSpeed;
    world_->setVelocity(projectile.body, {0, projectile.riseSpeed, roll}, {roll / plan.radius, 0, 0});
  }
}

bool ClonesEffect::makeBody(ClonesProjectile& projectile, const ClonesThrow& plan, const ClonesSlot& slot) {
  // The body starts from the arc's state kHandOver before landing, even if the clock is already
  // past that moment.
  const double at = plan.landing() - kHandOver;
  const ClonesArc arc = plan.arc(at);
  BodyDescription body{};
  body.position = vec(arc.position);
  body.axes[0] = {1, 0, 0};
  body.axes[1] = {0, 1, 0};
  body.axes[2] = {0, 0, 1};
  body.linearVelocity = vec(arc.velocity);
  // Spin about x of vz / radius: the rate at which a sphere of that radius rolls along z at that
  // speed without slipping.
  body.angularVelocity = {arc.velocity.z / plan.radius, 0, 0};
  body.restitution = slot.restitution;
  body.friction = slot.friction;
  body.motionQuality = 1;
  body.kinematic = false;
  body.convexRadius = -1;
  body.planar = 0;
  body.linearDamping = -1;
  body.angularDamping = -1;
  body.mayRest = true;
  body.meetsOnlyFixed = false;
  const bool anvil = slot.mesh == &clonesAnvilMesh();
  // The anvil goes on with the tumble shown in flight, taking its axes and spin at the handover,
  // and gets a convex hull of the mesh's hull points, three floats a point, instead of a sphere.
  if (anvil) {
    const ClonesTumble tumble = clonesTumble(plan.start(), at - plan.start());
    std::copy(tumble.axes, tumble.axes + 3, body.axes);
    body.angularVelocity = tumble.spin;
    const std::vector<float>& hull = slot.mesh->hullPoints;
    projectile.body = world_->addHull(reinterpret_cast<const Vec3f*>(hull.data()),
                                      static_cast<int>(hull.size() / 3), body);
  } else {
    projectile.body = world_->addSphere(plan.radius, body);
  }
  if (projectile.body == 0) return false;
  // throwStart ties the body to this throw for dropBodyIfStale; height and riseSpeed seed
  // readOut's measure of vertical speed.
  projectile.throwStart = plan.start();
  projectile.height = arc.position.y;
  projectile.riseSpeed = arc.velocity.y;
  return true;
}

void ClonesEffect::cardsNear(const ClonesProjectile& projectile, const ClonesThrow& plan, float strength) {
  BodyPose pose;
  if (!world_ || projectile.body == 0 || !world_->poseOf(projectile.body, pose)) return;
  // Cards stand in four columns about the throw's target x, not the projectile's present x.
  raiseCards(pose.position, plan.radius, plan.path.to.x);
  // Card tops are at kCardCentre + kCardHalf.y = 1.9, so the ball knocks only when its lowest
  // point is at or below them; the stone, at strength 1, knocks wherever it is.
  const bool knocks = strength >= 1 || pose.position.y - plan.radius <= 1.9f;
  if (knocks) knockCards(pose.position, plan.radius, strength, plan.arc(plan.landing() - kHandOver).velocity.z);
}

void ClonesEffect::raiseCards(Vec3f at, float radius, float landingX) {
  // Rows run each kSpacing in z from the first multiple within reach: at.z 10 with radius 1 gives
  // reach 4 and rows at z 6, 9 and 12.
  const float reach = kSpacing + radius;
  for (float z = kSpacing * std::ceil((at.z - reach) / kSpacing); z <= at.z + reach; z += kSpacing) {
    for (const float offset : {-4.5f, -1.5f, 1.5f, 4.5f}) {
      const float x = landingX + offset;
      // A place within 0.1 of an existing card is taken, so calling this each frame adds no
      // duplicates; new cards stop at kMostCards.
      const bool taken = std::any_of(cards_.begin(), cards_.end(), [&](const ClonesCard& card) {
        return std::fabs(card.x - x) < 0.1f && std::fabs(card.z - z) < 0.1f;
      });
      if (taken || cards_.size() >= kMostCards) continue;
      const std::uint32_t body = world_->addBox(kCardHalf, {x, kCardCentre, z}, {}, {});
      // A box the world fails to add (body 0) is not kept, so that place is tried again next
      // frame.
      if (body != 0) cards_.push_back({body, x, z, false});
    }
  }
}

// The top 24 bits of the next xorshift32 value scaled by 2^-24: an even draw in [0, 1).
float ClonesEffect::knockDraw() { return static_cast<float>((xorshift32(knockState_) >> 8) * 0x1.0p-24); }

void ClonesEffect::knockCards(Vec3f at, float radius, float strength, float along) {
  // Cards within 0.6 + radius in both x and z are hit, each once, since knocked stays set.
  const float near = 0.6f + radius;
  const float alongSign = signOf(along);
  for (ClonesCard& card : cards_) {
    if (card.knocked || std::fabs(card.x - at.x) > near || std::fabs(card.z - at.z) > near) continue;
    float u[6];
    for (float& draw : u) draw = knockDraw();
    // A card is sent to the side of the projectile it stands on (one exactly level goes to -x), up
    // at 6 to 11 and along the throw's z direction at 3 to 8, all times strength, spinning -9 to 9
    // about each axis; at strength 0.5 the upward speed is 3 to 5.5.
    const float sideSign = card.x > at.x ? 1.0f : -1.0f;
    world_->setVelocity(card.body,
                        {sideSign * strength * (2 + 4 * u[0]), strength * (6 + 5 * u[1]),
                         alongSign * strength * (3 + 5 * u[2])},
                        {18 * u[3] - 9, 18 * u[4] - 9, 18 * u[5] - 9});
    card.knocked = true;
    ++knocked_;
  }
}

void ClonesEffect::readOut(ClonesProjectile& projectile, const char* name, double step) {
  BodyPose pose;
  if (!world_ || projectile.body == 0 || !world_->poseOf(projectile.body, pose)) return;
  // Vertical speed by difference of heights over the step; the floor of 0.001 keeps a paused step
  // of 0 from dividing by zero.
  projectile.riseSpeed = static_cast<float>((pose.position.y - projectile.height) / std::max(step, 0.001));
  projectile.height = pose.position.y;
  projectile.position = pose.position;
  std::copy(pose.axes, pose.axes + 3, projectile.axes);
  projectile.shown = true;
  if (verbose() && tunableSet("LUM_CLONES_STONE_LOG")) {
    logOut("%s: %s at %.2f %.2f %.2f, eye at %.1f %.1f %.1f, %zu cards knocked\n", kTag, name,
           static_cast<double>(pose.position.x), static_cast<double>(pose.position.y),
           static_cast<double>(pose.position.z), static_cast<double>(pose_.eye.x), static_cast<double>(pose_.eye.y),
           static_cast<double>(pose_.eye.z), cards_.size());
  }
}

void ClonesEffect::sendVertices(ClonesProjectile& projectile, const ClonesMesh& mesh, float radius,
                                float material) {
  // Without a buffer vertexCount stays 0 from carry, so nothing is drawn.
  if (!projectile.buffer) return;
  const std::size_t count = mesh.positions.size() / 3;
  const Vec3f* axes = projectile.axes;
  // Applies the rotation whose columns are the body's axes, taking a mesh-local vector into world
  // orientation.
  const auto turn = [axes](const float* v) {
    return Vec3f{axes[0].x * v[0] + axes[1].x * v[1] + axes[2].x * v[2],
                 axes[0].y * v[0] + axes[1].y * v[1] + axes[2].y * v[2],
                 axes[0].z * v[0] + axes[1].z * v[1] + axes[2].z * v[2]};
  };
  projectile.vertices.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float* local = &mesh.positions[3 * i];
    const Vec3f p = turn(local);
    const Vec3f n = turn(&mesh.normals[3 * i]);
    const Vec3f& at = projectile.position;
    // Position turned, scaled by radius and moved to the projectile; the normal only turned;
    // shade, material and the unscaled local position passed through.
    projectile.vertices[i] = {{at.x + radius * p.x, at.y + radius * p.y, at.z + radius * p.z}, mesh.shades[i],
                              {n.x, n.y, n.z}, material, {local[0], local[1], local[2]}, 0};
  }
  if (projectile.buffer->update(projectile.vertices.data(), count * sizeof(ClonesVertex))) {
    watch(projectile.buffer);
    projectile.vertexCount = static_cast<std::uint32_t>(count);
  }
}

void ClonesEffect::sendCards() {
  // Layout: the card count as raw uint32 bits in word 0, words 1 to 3 zero, then x and z a card
  // from word 4; the card at index 2 is at words 8 and 9.
  table_.fill(0);
  const auto count = static_cast<std::uint32_t>(cards_.size());
  // memcpy puts the integer's bits into the float array without reading it as a float.
  std::memcpy(&table_[0], &count, sizeof(count));
  poses_.clear();
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    table_[4 + 2 * i] = cards_[i].x;
    table_[5 + 2 * i] = cards_[i].z;
    BodyPose pose;
    if (!world_ || !world_->poseOf(cards_[i].body, pose)) continue;
    const Vec3f& p = pose.position;
    const Vec3f* a = pose.axes;
    // Four columns, the position with w 1 and the three axes with w 0: the card box's world
    // matrix.
    poses_.push_back({{p.x, p.y, p.z, 1}, {a[0].x, a[0].y, a[0].z, 0}, {a[1].x, a[1].y, a[1].z, 0},
                      {a[2].x, a[2].y, a[2].z, 0}});
  }
  tableSent_ = tableBuffer_ && tableBuffer_->update(table_.data(), sizeof(table_));
  if (tableSent_) watch(tableBuffer_);
  poseCount_ = 0;
  // Uploaded only when there is at least one pose; poseCount_ stays 0 otherwise or if the upload
  // fails.
  if (!poses_.empty() && posesBuffer_ && posesBuffer_->update(poses_.data(), poses_.size() * sizeof(ClonesCardPose))) {
    watch(posesBuffer_);
    poseCount_ = static_cast<std::uint32_t>(poses_.size());
  }
}

}  // namespace lum
