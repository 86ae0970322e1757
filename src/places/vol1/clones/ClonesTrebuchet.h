#pragma once
// The clones' wooden trebuchet: the damped swing of its arm from cocked through upright, the moment and point
// where the stone leaves the sling, and the machine itself as coloured boxes (wheels, base, uprights and braces,
// the arm with its counterweight, the rest, and while cocked the sling) facing either way along z.
#include <array>
#include <vector>

namespace lum {

// An oriented box: it spans centre ± each half-axis. Twenty floats, as the place's part pipeline reads them.
struct ClonesPart {
  std::array<float, 4> centre{};  // x, y, z, 0
  std::array<float, 4> axisX{};
  std::array<float, 4> axisY{};
  std::array<float, 4> axisZ{};
  std::array<float, 4> colour{};  // red, green, blue, 1
};
static_assert(sizeof(ClonesPart) == 80);

struct ClonesPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct ClonesColour {
  float red = 0;
  float green = 0;
  float blue = 0;
};

inline constexpr float kTrebuchetCocked = 3.752458f;  // pi/2 + 2.1816616

// The arm's angle from the ground, t seconds into the swing; the cocked angle before it.
float clonesArmAngle(double t);
// The time in [0, 1] at which the arm stands upright, where the stone is let go (about 0.611 s).
double clonesReleaseTime();
// Where the sling's end is at `angle` for a trebuchet at (x, z) throwing towards `side` along z.
ClonesPoint clonesReleasePoint(float x, float z, float side, float angle);

// A trebuchet at (x, z) throwing towards `side` (+1 or −1) along z, its arm at `angle`.
void addTrebuchet(std::vector<ClonesPart>& parts, float x, float z, float side, float angle);
// One beam from local point a to b of half-thickness `half`, for a trebuchet at (x, z) facing `side`.
void addBeam(std::vector<ClonesPart>& parts, float x, float z, float side, ClonesPoint a, ClonesPoint b,
             float half, ClonesColour colour);

}  // namespace lum
