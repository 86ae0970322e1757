/*
 * Lays out the stall in a fixed order: static boxes for walls, shelves and counter, then the ring
 * of bulbs, then 33 pieces with a convex-hull body each. Fixtures must come first, because the
 * middle shelf's board body is the anchor each target's hinge attaches to. Fixtures and bulbs
 * become drawn instances whether or not a physics world exists; without one, bodies and hinges
 * stay 0 and build returns false. clear undoes build, detaching the contact watcher before the
 * watcher and the world are released.
 */
#include "places/vol1/carny/CarnyStall.h"

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {
namespace {

constexpr Vec3f kNavy{0.02f, 0.032f, 0.075f};
constexpr Vec3f kWood{0.3f, 0.16f, 0.075f};
constexpr Vec3f kRed{0.5f, 0.035f, 0.03f};
constexpr Vec3f kCream{0.78f, 0.77f, 0.74f};
constexpr Vec3f kBottleWhite{0.86f, 0.86f, 0.83f};
constexpr Vec3f kPorcelain{0.84f, 0.83f, 0.79f};
constexpr Vec3f kBulbColour{1.0f, 0.74f, 0.44f};
constexpr float kBulbRadius = 0.022f;
constexpr float kBulbGlow = 14;
constexpr float kFixtureRestitution = 0.25f;
constexpr float kFixtureFriction = 0.55f;
constexpr float kShelfFriction = 0.6f;
constexpr std::array<float, 3> kShelves = {0.8f, 1.6f, 2.2f};
constexpr float kBulbStep = 0.15923077f;

constexpr Vec3f kUp[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// A target disc turned about 93 degrees about x, its face towards the thrower.
constexpr Vec3f kTargetAxes[3] = {{1, 0, 0}, {0, -0.051977f, 0.998648f}, {0, -0.998648f, -0.051977f}};
// A plate standing on its edge, leaning back about 15 degrees.
constexpr Vec3f kPlateAxes[3] = {{1, 0, 0}, {0, 0.25708f, 0.96639f}, {0, -0.96639f, 0.25708f}};

CarnyPiece piece(CarnyKind kind, Vec3f home, const Vec3f (&axes)[3], Vec3f colour, float look, int pyramid) {
  CarnyPiece made;
  made.kind = kind;
  made.home = home;
  for (int k = 0; k < 3; ++k) made.homeAxes[k] = axes[k];
  made.colour = colour;
  made.look = look;
  made.pyramid = pyramid;
  return made;
}

struct PieceMaterial {
  const std::vector<CarnyPoint>* hull;
  float restitution;
  float friction;
};

// The return after the switch covers a value outside the four kinds.
PieceMaterial materialOf(const CarnyMeshes& meshes, CarnyKind kind) {
  switch (kind) {
    case CarnyKind::bottle:
      return {&meshes.bottleHull, 0.25f, 0.55f};
    case CarnyKind::target:
      return {&meshes.targetHull, 0.15f, 0.5f};
    case CarnyKind::plate:
      return {&meshes.plateHull, 0.2f, 0.6f};
    case CarnyKind::cup:
      return {&meshes.cupHull, 0.2f, 0.6f};
  }
  return {&meshes.bottleHull, 0.25f, 0.55f};
}

}  // namespace

CarnyStall::CarnyStall() { buildCarnyMeshes(meshes_); }

CarnyStall::~CarnyStall() { clear(); }

// Clearing first lets a second build start from nothing; gravity and the contact watcher are set
// before any body is added.
bool CarnyStall::build(std::uint32_t seed, std::unique_ptr<PhysicsWorld> world) {
  clear();
  random_ = seed | 1u;
  aimAtVisitor_ = tunableSet("LUM_CARNY_AIM_AT_DANCER");
  world_ = std::move(world);
  if (world_) {
    world_->setGravity({0, -9.81f, 0});
    contacts_ = std::make_unique<CarnyContacts>();
    world_->setContactWatcher(contacts_.get());
  }
  layFixtures();
  layBulbs();
  layPieces();
  if (verbose()) {
    logOut("CarnyStall %s: %zu bottles, targets and porcelain, %zu bulbs, %zu vertices, physics %s\n", kVersion,
           pieces_.size(), bulbs_.size(), meshes_.vertices.size(),
           world_ ? "running" : "UNAVAILABLE, drawn standing still");
  }
  return world_ != nullptr;
}

void CarnyStall::clear() {
  if (world_) {
    // The world drops its pointer to the watcher before contacts_ is destroyed below, and the
    // hinges go before the world that made them.
    world_->setContactWatcher(nullptr);
    for (CarnyPiece& piece : pieces_) {
      world_->removeHinge(piece.hinge);
      piece.hinge = 0;
    }
  }
  pyramidTimers_.clear();
  thrown_.clear();
  shards_.clear();
  visitorState_ = CarnyVisit::away;
  visitorBody_ = 0;
  pieces_.clear();
  bulbs_.clear();
  fixtures_.clear();
  hingeAnchor_ = 0;
  contacts_.reset();
  world_.reset();
}

// The unit box spans −0.5 to 0.5, so the drawn axes take the full size while the static physics
// box takes half of it. Returns the body, or 0 with no world.
std::uint32_t CarnyStall::addFixture(Vec3f centre, Vec3f size, Vec3f colour, bool wooden, float friction) {
  CarnyInstance fixture;
  fixture.axisX = {size.x, 0, 0};
  fixture.axisY = {0, size.y, 0};
  fixture.axisZ = {0, 0, size.z};
  fixture.position = centre;
  fixture.colour = colour;
  fixture.material = wooden ? 1.0f : 0.0f;
  fixture.finish = wooden ? 0.45f : 0.15f;
  fixtures_.push_back(fixture);
  if (!world_) return 0;
  return world_->addStaticBox({size.x / 2, size.y / 2, size.z / 2}, centre, kFixtureRestitution, friction);
}

void CarnyStall::layFixtures() {
  const float plain = kFixtureFriction;
  addFixture({0, -0.05f, 1.0f}, {6.0f, 0.1f, 5.2f}, {0.06f, 0.04f, 0.025f}, true, plain);
  addFixture({0, 1.45f, -0.63f}, {4.9f, 2.9f, 0.06f}, kNavy, false, plain);
  addFixture({-2.36f, 1.4295f, -0.15f}, {0.08f, 2.859f, 0.9f}, kNavy, false, plain);
  addFixture({2.36f, 1.4295f, -0.15f}, {0.08f, 2.859f, 0.9f}, kNavy, false, plain);
  for (const float h : kShelves) {
    // A board's centre is 0.02 below its shelf height and it is 0.04 thick, so its top lies
    // exactly at 0.8, 1.6 or 2.2.
    const std::uint32_t board = addFixture({0, h - 0.02f, -0.4f}, {4.2f, 0.04f, 0.4f}, kWood, true, kShelfFriction);
    // The targets hang from the middle shelf's board.
    if (h == kMiddleShelf) hingeAnchor_ = board;
    addFixture({0, h - 0.07f, -0.204f}, {4.198f, 0.1f, 0.012f}, kRed, false, plain);
  }
  addFixture({0, 2.212f, -0.215f}, {4.2f, 0.024f, 0.012f}, kWood, true, plain);
  addFixture({0, 2.37f, -0.37f}, {4.64f, 0.04f, 0.04f}, kWood, true, plain);
  addFixture({-2.25f, 1.36f, 0.3f}, {0.1f, 2.72f, 0.1f}, kCream, false, plain);
  addFixture({2.25f, 1.36f, 0.3f}, {0.1f, 2.72f, 0.1f}, kCream, false, plain);
  addFixture({0, 2.68f, 0.241f}, {4.802f, 0.24f, 0.12f}, kRed, false, plain);
  addFixture({0, 2.84f, -0.149f}, {4.9f, 0.04f, 0.9f}, kCream, false, plain);
  addFixture({0, 0.98f, 1.7f}, {5.0f, 0.04f, 0.32f}, kWood, true, plain);
  addFixture({0, 0.48f, 1.55f}, {5.0f, 0.96f, 0.02f}, kRed, false, plain);
}

void CarnyStall::layBulbs() {
  const auto bulb = [this](Vec3f at) {
    CarnyInstance made;
    made.axisX = {kBulbRadius, 0, 0};
    made.axisY = {0, kBulbRadius, 0};
    made.axisZ = {0, 0, kBulbRadius};
    made.material = 6;
    made.glow = kBulbGlow;
    made.position = at;
    made.colour = kBulbColour;
    made.bulbIndex = static_cast<float>(bulbs_.size());
    bulbs_.push_back(made);
  };
  // Fourteen bulbs up the left post, 29 across the top and fourteen down the right post, so the
  // indices run once round the frame in order; post bulbs span 0.4 to 0.4 + 13 × kBulbStep ≈ 2.47.
  for (int i = 0; i < 14; ++i) bulb({-2.25f, 0.4f + i * kBulbStep, 0.36f});
  for (int j = 0; j < 29; ++j) bulb({-2.1f + j * 0.15f, 2.62f, 0.31f});
  for (int i = 13; i >= 0; --i) bulb({2.25f, 0.4f + i * kBulbStep, 0.36f});
}

// Three pyramids of 3 + 2 + 1 bottles, 1.3 apart. Row r has 3 − r bottles at (b − (2 − r)/2) ×
// 0.098: row 0 at −0.098, 0, 0.098, row 1 at ±0.049 over the gaps. Rows rise 0.246 for a
// 0.244-tall bottle, the first at 0.802, 2 mm over the bottom board.
void CarnyStall::layPieces() {
  for (int g = 0; g < 3; ++g) {
    const float centre = (g - 1) * 1.3f;
    for (int r = 0; r < 3; ++r) {
      for (int b = 0; b < 3 - r; ++b) {
        const Vec3f home{centre + 0.098f * (b - (2 - r) / 2.0f), 0.802f + 0.246f * r, -0.4f};
        pieces_.push_back(piece(CarnyKind::bottle, home, kUp, kBottleWhite, 3, g));
      }
    }
  }
  for (const float x : {-1.5f, -0.9f, -0.3f, 0.3f, 0.9f, 1.5f}) {
    pieces_.push_back(piece(CarnyKind::target, {x, 1.7338f, -0.31324f}, kTargetAxes, kCream, 0, -1));
  }
  for (const float x : {-1.6f, -0.8f, 0.0f, 0.8f, 1.6f}) {
    pieces_.push_back(piece(CarnyKind::plate, {x, 2.3077f, -0.325f}, kPlateAxes, kPorcelain, 1, -1));
  }
  for (const float x : {-1.2f, -0.4f, 0.4f, 1.2f}) {
    pieces_.push_back(piece(CarnyKind::cup, {x, 2.202f, -0.29f}, kUp, kPorcelain, 2, -1));
  }
  // Bodies are made in a second loop, after every push, because makePieceBody takes a reference
  // into pieces_ that a later push_back could move.
  pyramidTimers_.assign(3, 0.0);
  for (CarnyPiece& made : pieces_) made.body = makePieceBody(made);
}

std::uint32_t CarnyStall::makePieceBody(CarnyPiece& piece) {
  if (!world_) return 0;
  const PieceMaterial material = materialOf(meshes_, piece.kind);
  BodyDescription description{};
  description.position = piece.home;
  for (int k = 0; k < 3; ++k) description.axes[k] = piece.homeAxes[k];
  description.restitution = material.restitution;
  description.friction = material.friction;
  description.convexRadius = 0.003f;
  description.linearDamping = -1;
  description.angularDamping = -1;
  description.mayRest = true;
  const std::vector<CarnyPoint>& hull = *material.hull;
  std::vector<Vec3f> points(hull.size());
  for (std::size_t i = 0; i < hull.size(); ++i) points[i] = {hull[i][0], hull[i][1], hull[i][2]};
  const std::uint32_t body = world_->addHull(points.data(), static_cast<int>(points.size()), description);
  // The piece is reset to whole even when no body results.
  piece.whole = true;
  piece.brokenTime = 0;
  if (body == 0) return 0;
  // Set up by hand, a piece waits asleep at home for its first knock: the bottles' stacks on their narrow caps
  // and the plates leaning on the rail would otherwise settle and slide down on their own.
  world_->sleep(body);
  const bool porcelain = piece.kind == CarnyKind::plate || piece.kind == CarnyKind::cup;
  // Only plates and cups, the two kinds with shards, are watched for contacts.
  if (porcelain && contacts_) contacts_->watch(body);
  // A target is hinged once, and only if the middle shelf's anchor exists. Its pivot on x sits at
  // 1.604, just above that board's top, and lets it swing from 0 back to −1.22 radians, about 70
  // degrees.
  if (piece.kind == CarnyKind::target && hingeAnchor_ != 0 && piece.hinge == 0) {
    HingeDescription hinge;
    hinge.first = hingeAnchor_;
    hinge.second = body;
    hinge.pivot = {piece.home.x, 1.604f, -0.32f};
    hinge.axis = {1, 0, 0};
    hinge.normal = {0, 1, 0};
    hinge.lowerLimit = -1.22f;
    hinge.upperLimit = 0;
    hinge.stiffness = 5;
    hinge.damping = 0.67f;
    hinge.torqueLimit = 25;
    piece.hinge = world_->addHinge(hinge);
  }
  return body;
}

}  // namespace lum
