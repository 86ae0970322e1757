#pragma once
// The valley's hot-air balloons, built on the processor once: an ordinary envelope, and a cow made of
// ellipsoids for the special-shape balloon, each over the same basket rig. Plain triangle lists without
// indices; the shader tells the parts apart by the part number every vertex carries.
#include <array>
#include <cstdint>
#include <vector>

namespace lum {

// 32 bytes, as the balloon shader reads them.
struct BalloonVertex {
  float x = 0, y = 0, z = 0;
  float part = 0;
  float nx = 0, ny = 0, nz = 0;
  float around = 0;  // the fraction of the turn at this vertex's segment, for envelopes and ellipsoids; else 0
};
static_assert(sizeof(BalloonVertex) == 32);

enum class BalloonPart : std::uint8_t {
  envelope = 0,
  basket = 1,
  lines = 2,  // from the burner frame up to the envelope's mouth
  upright = 3,  // the block from the burner up into the mouth
  smallBlock = 4,
  cow = 5,
  muzzle = 6,
  rim = 7,
  rigging = 8,  // ropes from the rim to the burner frame, the frame, the burner
};

using BalloonPoint = std::array<float, 3>;

// The size both meshes are built at: about 9 units across the envelope.
inline constexpr float kBalloonSize = 9;

// How finely the ordinary envelope is cut: rings from the crown to the mouth, segments round it. A device that draws
// with the processor runs every vertex of every balloon in the sky itself, so it cuts half as many rings and
// segments; the gores and the band are painted by the fragments and stay as they are.
struct BalloonEnvelopeCut {
  int rings = 20;
  int segments = 24;
};

constexpr BalloonEnvelopeCut balloonEnvelopeCut(bool processor) {
  return processor ? BalloonEnvelopeCut{10, 12} : BalloonEnvelopeCut{};
}

std::vector<BalloonVertex> plainBalloon(float size, BalloonEnvelopeCut cut = {});
std::vector<BalloonVertex> cowBalloon(float size);
void addRig(std::vector<BalloonVertex>& vertices, float size);

void addEllipsoid(std::vector<BalloonVertex>& vertices, BalloonPoint centre, BalloonPoint radii, BalloonPart part,
                  int segments, int rings);
void addBox(std::vector<BalloonVertex>& vertices, BalloonPoint centre, BalloonPoint halfSizes, BalloonPart part);
// A four-sided prism whose square section is turned 45 degrees about its axis.
void addTube(std::vector<BalloonVertex>& vertices, BalloonPoint from, BalloonPoint to, float halfWidth,
             BalloonPart part);

}  // namespace lum
