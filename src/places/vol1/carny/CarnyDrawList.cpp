// The stall as instances and instanced draws: fixtures, bulbs, things in flight, the pieces by kind, the live
// shards by their shard number, the dancer's card, and on wide pictures a dressed, lifeless stall on each side.
#include "places/vol1/carny/CarnyStall.h"

namespace lum {
namespace {

// Thrown things are drawn with the ball shape scaled by this radius.
constexpr float kThrowRadius = 0.045f;
constexpr float kCardScale = 0.54545456f;
constexpr float kCardDrop = 0.17727274f;
// The side stalls stand this far along -x and +x.
constexpr float kSideStall = 6.0f;
// The card's axes when the visitor's body has no readable pose.
constexpr Vec3f kUpright[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

Vec3f scaled(Vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Writes instances one after another, dropping those beyond its room; a group's draw covers what it wrote.
class InstanceWriter {
 public:
  InstanceWriter(CarnyInstance* instances, std::size_t capacity) : instances_(instances), capacity_(capacity) {}

  bool add(const CarnyInstance& instance) {
    if (written_ >= capacity_) return false;
    instances_[written_++] = instance;
    return true;
  }
  std::size_t written() const { return written_; }
  // Marks where the next group starts, so end covers only what is written after it.
  void begin() { groupStart_ = written_; }
  void end(const MeshRange& shape, std::vector<CarnyDraw>& draws) const { endFrom(groupStart_, shape, draws); }
  // No draw is added for an empty group. Instances dropped for lack of room are never counted, so
  // the draw covers only those written.
  void endFrom(std::size_t start, const MeshRange& shape, std::vector<CarnyDraw>& draws) const {
    if (written_ > start) {
      draws.push_back({shape.first, shape.count, static_cast<std::uint32_t>(start),
                       static_cast<std::uint32_t>(written_ - start)});
    }
  }

 private:
  CarnyInstance* instances_;
  std::size_t capacity_;
  std::size_t written_ = 0;
  std::size_t groupStart_ = 0;
};

struct KindLook {
  MeshRange shape;
  float material;
  float finish;
};

// Material number and finish per kind. The return after the switch serves values outside the four
// cases.
KindLook lookOf(const CarnyMeshes& meshes, CarnyKind kind) {
  switch (kind) {
    case CarnyKind::bottle:
      return {meshes.bottle, 3, 0.85f};
    case CarnyKind::target:
      return {meshes.target, 5, 0.3f};
    case CarnyKind::plate:
      return {meshes.plate, 2, 0.92f};
    case CarnyKind::cup:
      return {meshes.cup, 2, 0.92f};
  }
  return {meshes.bottle, 3, 0.85f};
}

// Scales the three axes but not the position, so the shape grows about its own origin.
CarnyInstance posed(const BodyPose& pose, float scale) {
  CarnyInstance instance;
  instance.axisX = scaled(pose.axes[0], scale);
  instance.axisY = scaled(pose.axes[1], scale);
  instance.axisZ = scaled(pose.axes[2], scale);
  instance.position = pose.position;
  return instance;
}

// The piece's resting pose, moved along x by shift for the side stalls.
BodyPose homePose(const CarnyPiece& piece, float shift) {
  BodyPose pose;
  pose.position = {piece.home.x + shift, piece.home.y, piece.home.z};
  for (int k = 0; k < 3; ++k) pose.axes[k] = piece.homeAxes[k];
  return pose;
}

CarnyInstance pieceInstance(const CarnyPiece& piece, const BodyPose& pose, const KindLook& look) {
  CarnyInstance instance = posed(pose, 1);
  instance.material = look.material;
  instance.finish = look.finish;
  instance.colour = piece.colour;
  instance.look = piece.look;
  return instance;
}

Vec3f throwColour(CarnyToss kind) {
  switch (kind) {
    case CarnyToss::ring:
      return {0.95f, 0.62f, 0.02f};
    case CarnyToss::dart:
      return {0.03f, 0.22f, 0.9f};
    default:
      return {0.8f, 0.04f, 0.03f};
  }
}

}  // namespace

std::size_t CarnyStall::drawList(CarnyInstance* instances, std::size_t capacity, std::vector<CarnyDraw>& draws,
                                 CarnyDraw& glowDraw, CarnyDraw& cardDraw, bool sideStalls) const {
  // Cleared first so a caller sees zero instances in every draw that nothing fills.
  draws.clear();
  glowDraw = CarnyDraw{};
  cardDraw = CarnyDraw{};
  InstanceWriter out(instances, capacity);
  BodyPose pose;
  // Writes the pose it reads into the shared pose, so each use must read pose right after the
  // call. Body 0 counts as no body.
  const auto readable = [&](std::uint32_t body) { return world_ && body != 0 && world_->poseOf(body, pose); };

  out.begin();
  for (const CarnyInstance& fixture : fixtures_) out.add(fixture);
  out.end(meshes_.box, draws);

  const std::size_t firstBulb = out.written();
  for (const CarnyInstance& bulb : bulbs_) out.add(bulb);
  // The glow covers the bulbs only: six vertices from vertex 0 per bulb, counted before any thrown
  // thing is written.
  glowDraw = {0, 6, static_cast<std::uint32_t>(firstBulb), static_cast<std::uint32_t>(out.written() - firstBulb)};
  for (const CarnyThrow& flyer : thrown_) {
    if (!readable(flyer.body)) continue;
    CarnyInstance instance = posed(pose, kThrowRadius);
    instance.material = 4;
    instance.finish = 0.35f;
    instance.colour = throwColour(flyer.kind);
    out.add(instance);
  }
  // Bulbs and things in flight share one ball draw, starting from the first bulb.
  out.endFrom(firstBulb, meshes_.ball, draws);

  for (const CarnyKind kind : {CarnyKind::bottle, CarnyKind::target, CarnyKind::plate, CarnyKind::cup}) {
    const KindLook look = lookOf(meshes_, kind);
    out.begin();
    for (const CarnyPiece& piece : pieces_) {
      if (piece.kind != kind || !piece.whole) continue;
      // A whole piece without a readable body is drawn at its home.
      out.add(pieceInstance(piece, readable(piece.body) ? pose : homePose(piece, 0), look));
    }
    out.end(look.shape, draws);
  }

  for (const bool plate : {true, false}) {
    const CarnyShards& set = plate ? meshes_.plateShards : meshes_.cupShards;
    // With no shards there is nothing to write for either set.
    if (shards_.empty()) break;
    // One draw per shard number, because each number has its own mesh range.
    for (std::size_t i = 0; i < set.ranges.size(); ++i) {
      out.begin();
      for (const CarnyShard& shard : shards_) {
        if (shard.fromPlate != plate || shard.index != static_cast<std::int32_t>(i) || !readable(shard.body)) continue;
        CarnyInstance instance = posed(pose, 1);
        const CarnyPoint& c = set.centroids[i];
        // The shard mesh keeps the shard where it sat in the whole piece, at its centroid c, while
        // the body sits at the shard's centroid. Subtracting the posed c puts that vertex on the
        // body.
        for (int k = 0; k < 3; ++k) {
          instance.position.x -= pose.axes[k].x * c[k];
          instance.position.y -= pose.axes[k].y * c[k];
          instance.position.z -= pose.axes[k].z * c[k];
        }
        instance.material = 2;
        instance.finish = 0.92f;
        instance.colour = shard.colour;
        instance.look = shard.look;
        out.add(instance);
      }
      out.end(set.ranges[i], draws);
    }
  }

  // Shown while the visitor is anywhere but away, or while it is still fading out.
  if (visitorState_ != CarnyVisit::away || (visitorShown_ && visibility_ > 0)) {
    if (!readable(visitorBody_)) {
      pose.position = {visitorX_, 2.541f, -0.38f};
      for (int k = 0; k < 3; ++k) pose.axes[k] = kUpright[k];
    }
    CarnyInstance card;
    card.axisX = scaled(pose.axes[0], kCardScale);
    card.axisY = scaled(pose.axes[1], kCardScale);
    // Only the card's face is scaled; its depth axis stays at unit length.
    card.axisZ = pose.axes[2];
    card.material = 7;
    card.finish = 0.15f;
    card.glow = 0.35f;
    card.position = {pose.position.x - kCardDrop * pose.axes[1].x, pose.position.y - kCardDrop * pose.axes[1].y,
                     pose.position.z - kCardDrop * pose.axes[1].z};
    card.colour = {0.78f, 0.77f, 0.74f};
    // The visibility goes to the shader through look.
    card.look = visibility_;
    const std::size_t at = out.written();
    // The card is never added to draws, so the mesh pass does not draw it with the others. It gets
    // its own one-instance draw only if there was room.
    if (out.add(card)) cardDraw = {meshes_.card.first, meshes_.card.count, static_cast<std::uint32_t>(at), 1};
  }

  if (!sideStalls) return out.written();
  // The side stalls get fixtures, bulbs and every piece at home, whole or not. They get no glow,
  // flyers, shards or card, and their bulbs use the plain ball draw.
  for (const float shift : {-kSideStall, kSideStall}) {
    out.begin();
    for (CarnyInstance fixture : fixtures_) {
      fixture.position.x += shift;
      out.add(fixture);
    }
    out.end(meshes_.box, draws);
    out.begin();
    for (CarnyInstance bulb : bulbs_) {
      bulb.position.x += shift;
      out.add(bulb);
    }
    out.end(meshes_.ball, draws);
    for (const CarnyKind kind : {CarnyKind::bottle, CarnyKind::target, CarnyKind::plate, CarnyKind::cup}) {
      const KindLook look = lookOf(meshes_, kind);
      out.begin();
      for (const CarnyPiece& piece : pieces_) {
        if (piece.kind == kind) out.add(pieceInstance(piece, homePose(piece, shift), look));
      }
      out.end(look.shape, draws);
    }
  }
  return out.written();
}

}  // namespace lum
