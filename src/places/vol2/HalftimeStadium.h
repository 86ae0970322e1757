#pragma once
// The Sports stadium built on the processor once: a bowl of two tiers swept round a rounded-rectangle plan,
// eight tunnels into the lower tier, the pitch, four light towers, the glows of their lamps and of the roof's
// edge, and forty flagpoles with their flags. Metres, y up, the pitch's centre at the origin, its long axis x.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lum {

// Materials the bowl's shaders tell apart.
enum class StadiumMaterial : std::uint8_t { standsAndPitch = 0, roof = 1, tunnel = 2, steel = 3, lampFace = 4 };

struct StadiumVertex {
  float x = 0, y = 0, z = 0;
  float material = 0;
  float nx = 0, ny = 0, nz = 0;
  float zero = 0;
};
static_assert(sizeof(StadiumVertex) == 32);

struct GlowSprite {
  float x = 0, y = 0, z = 0;
  float radius = 0;
};
static_assert(sizeof(GlowSprite) == 16);

struct FlagInstance {
  float x = 0, y = 0, z = 0;  // the top of the pole
  float phase = 0;
  float r = 0, g = 0, b = 0;
  float zero = 0;
};
static_assert(sizeof(FlagInstance) == 32);

// A point of the first quarter's plan and the stand's outward direction there.
struct SidePoint {
  float x = 0, z = 0;
  float dx = 0, dz = 0;
};

// The point `radial` metres out from the plan's outline: kind 0 a long side (`along` in metres), 1 a corner
// (`along` an angle), 2 an end. Any other kind leaves `point` untouched.
void sidePoint(int kind, float along, float radial, SidePoint& point);

// The four quarters' mirror signs (x, z), in the order every walk over the quarters takes.
inline constexpr std::array<std::array<float, 2>, 4> kQuarterSigns{{{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}};

struct StadiumMesh {
  // Pass 0 of the bowl, the tunnels, the pitch, the towers and the flagpoles, then pass 1 of the bowl (the
  // lower tier's rows where the tunnels open, drawn by a pipeline that cuts their mouths).
  std::vector<StadiumVertex> vertices;
  std::size_t firstPart = 0;
  std::vector<GlowSprite> glows;  // the four towers' lamps, then the roof edge's lights quarter by quarter
  std::vector<FlagInstance> flags;
};

StadiumMesh stadiumMesh();

}  // namespace lum
