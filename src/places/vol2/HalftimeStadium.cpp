/*
 * Builds the stadium's geometry once as plain triangle lists. A stepped cross-section is swept
 * round a plan of four corner arcs joined by straight sides. The tunnels, pitch, towers and
 * flagpoles are added as quads and boxes, and the lamps and roof-edge lights as glow sprites. The
 * bowl's card rows are swept last, so they form the mesh's tail from firstPart on.
 */
#include "places/vol2/HalftimeStadium.h"

#include <cmath>
#include <numbers>

#include "places/vol2/HalftimeSeats.h"

namespace lum {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using Vec3 = std::array<float, 3>;

// One step of the stand's cross-section, from the pitch outward: where it starts and ends (radial, height) and
// its normal as (radial, height).
struct ProfileStep {
  float radialStart, heightStart, radialEnd, heightEnd;
  float normalRadial, normalHeight;
  bool roof;
  int pass;
};

struct OutlinePoint {
  float x, z, nx, nz;
};

constexpr float kCornerRadius = 24;
// With radius 24 these centres put the long sides at z = ±34 and the ends at x = ±62, as sidePoint
// assumes.
constexpr std::array<std::array<float, 2>, 4> kCornerCentres{{{38, 10}, {38, -10}, {-38, -10}, {-38, 10}}};

// The lower tier's rows where the tunnels open; the bowl-cut pipeline draws them.
bool cutRow(int k) { return k >= 9 && k <= 13; }

// Outward: the pitch wall and a 1 m ledge; 32 lower rows ending at radial 28.2 and height 14.3;
// the upper tier's front wall up to 19 and a 2 m walkway; 30 upper rows ending at 54.2 and 34.6;
// the back wall up to 44; then the roof's underside, front face and top between radial 44 and
// 54.2.
std::vector<ProfileStep> profile() {
  std::vector<ProfileStep> steps;
  const auto wall = [&](float radial, float from, float to, int pass) {
    steps.push_back({radial, from, radial, to, -1, 0, false, pass});
  };
  const auto floor = [&](float height, float from, float to, int pass) {
    steps.push_back({from, height, to, height, 0, 1, false, pass});
  };
  wall(0, 0, 1.5f, 0);
  floor(1.5f, 0, 1, 0);
  for (int k = 0; k < 32; ++k) {
    const int pass = cutRow(k) ? 1 : 0;
    // Row k's riser stands at radial 1 + 0.85k; its tread runs back to the next riser at the
    // height the riser reaches.
    wall(1 + 0.85f * k, 1.5f + 0.4f * k, 1.5f + 0.4f * (k + 1), pass);
    floor(1.5f + 0.4f * (k + 1), 1 + 0.85f * k, 1 + 0.85f * (k + 1), pass);
  }
  wall(28.2f, 14.3f, 19, 0);
  floor(19, 28.2f, 30.2f, 0);
  for (int k = 0; k < 30; ++k) {
    wall(30.2f + 0.8f * k, 19 + 0.52f * k, 19 + 0.52f * (k + 1), 0);
    floor(19 + 0.52f * (k + 1), 30.2f + 0.8f * k, 30.2f + 0.8f * (k + 1), 0);
  }
  wall(54.2f, 34.6f, 44, 0);
  steps.push_back({44, 42, 54.2f, 42, 0, -1, true, 0});
  steps.push_back({44, 42, 44, 44, -1, 0, true, 0});
  steps.push_back({44, 44, 54.2f, 44, 0, 1, true, 0});
  return steps;
}

// Quarter 0's arc runs from (38, 34) to (62, 10). The straight sides get no points of their own:
// each is one segment from an arc's last point to the next arc's first, and the wrap closes the
// fourth. Both ends of such a segment share one normal, so the sides sweep flat.
std::vector<OutlinePoint> outline() {
  std::vector<OutlinePoint> points;
  for (int q = 0; q < 4; ++q) {
    for (int k = 0; k < 25; ++k) {
      const float a = kPi / 2 * (q + k / 24.0f);
      const float s = std::sin(a), c = std::cos(a);
      points.push_back({kCornerCentres[q][0] + kCornerRadius * s, kCornerCentres[q][1] + kCornerRadius * c, s, c});
    }
  }
  return points;
}

class StadiumBuilder {
 public:
  explicit StadiumBuilder(StadiumMesh& mesh) : mesh_(mesh), steps_(profile()), outline_(outline()) {}

  // Every outline segment and every step of the pass becomes two unshared triangles; pass 0 has
  // 122 steps, pass 1 the ten of rows 9–13.
  void sweepProfile(int pass) {
    for (std::size_t i = 0; i < outline_.size(); ++i) {
      const OutlinePoint& a = outline_[i];
      const OutlinePoint& b = outline_[(i + 1) % outline_.size()];
      for (const ProfileStep& step : steps_) {
        if (step.pass != pass) continue;
        const StadiumVertex as = swept(a, step, false), ae = swept(a, step, true);
        const StadiumVertex bs = swept(b, step, false), be = swept(b, step, true);
        for (const StadiumVertex& v : {as, bs, be, as, be, ae}) mesh_.vertices.push_back(v);
      }
    }
  }

  void addTunnels() {
    std::vector<float> longTunnels;
    // Only y = 2, at 31.1 m, fits 2.2 m short of 38 m; that is the block whose seats 7–14 the seat
    // layout leaves empty. With the corner's tunnel this makes two tunnels a quarter.
    for (int y = 2; 6.7f + 12.2f * y + 2.2f <= 38; y += 3) longTunnels.push_back(6.7f + 12.2f * y);
    for (int q = 0; q < 4; ++q) {
      for (float along : longTunnels) addTunnel(q, 0, along);
      addTunnel(q, 1, kPi / 4);
    }
  }

  void addPitch() {
    const StadiumVertex corners[4] = {at({-62, 0, -34}, {0, 1, 0}, 0), at({62, 0, -34}, {0, 1, 0}, 0),
                                      at({62, 0, 34}, {0, 1, 0}, 0), at({-62, 0, 34}, {0, 1, 0}, 0)};
    for (int k : {0, 1, 2, 0, 2, 3}) mesh_.vertices.push_back(corners[k]);
  }

  void addTowers() {
    for (const auto& signs : kQuarterSigns) {
      // (v, w) is a unit bearing; the tower stands 86.2 m out along it from the corner's centre,
      // at (67.48, 91.0) in quarter 0.
      const float v = 0.342020154f * signs[0], w = 0.939692616f * signs[1];
      const float x = 38 * signs[0] + 86.2f * v, z = 10 * signs[1] + 86.2f * w;
      addStadiumBox({x, 25, z}, {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}}, {1.2f, 1.2f, 25}, 3);
      const Vec3 across{w, 0, -v};
      const Vec3 up{-0.42261827f * v, 0.906307757f, -0.42261827f * w};
      const Vec3 facing{-0.906307757f * v, -0.42261827f, -0.906307757f * w};
      const Vec3 head{x, 54.5f, z};
      // facing is the head's third axis, so the lamp-face material lands on the side toward the
      // pitch; the glow sits 1 m in front of it.
      addStadiumBox(head, {across, up, facing}, {8, 4.5f, 0.6f}, 4);
      mesh_.glows.push_back({head[0] + facing[0], head[1] + facing[1], head[2] + facing[2], 13});
    }
  }

  void addRimLights() {
    // The path 43.9 m out from the outline, along a long side, round the corner and down the end.
    constexpr float kLength = 154.81415f;
    // Each quarter's path runs from x = 0 on the long side to z = 0 on the end, so the four
    // mirrored copies close the ring just in front of the roof's front face at radial 44.
    for (int q = 0; q < 4; ++q) {
      for (float s = 0.825f; s < kLength; s += 3) {
        float x, z;
        if (s <= 38) {
          x = s, z = 77.9f;
        } else if (s <= 144.81415f) {
          const float b = (s - 38) / 68;
          x = 38 + 67.9f * std::sin(b), z = 10 + 67.9f * std::cos(b);
        } else {
          x = 105.9f, z = 10 - (s - 38 - 106.814156f);
        }
        mesh_.glows.push_back({kQuarterSigns[q][0] * x, 42.6f, kQuarterSigns[q][1] * z, 2.2f});
      }
    }
  }

  void addFlagpoles() {
    constexpr std::array<std::array<float, 3>, 6> kColours{{{0.6f, 0.03f, 0.03f},
                                                            {0.02f, 0.08f, 0.45f},
                                                            {0.75f, 0.52f, 0.03f},
                                                            {0.03f, 0.3f, 0.08f},
                                                            {0.8f, 0.8f, 0.78f},
                                                            {0.8f, 0.2f, 0.02f}}};
    for (int q = 0; q < 4; ++q) {
      const float sx = kQuarterSigns[q][0], sz = kQuarterSigns[q][1];
      for (int m = 0; m < 12; ++m) {
        const float s = 155.44247f * (0.5f + m) / 12;
        float x, z;
        if (s <= 38) {
          x = s, z = 78.4f;
        } else if (s <= 145.44247f) {
          const float b = (s - 38) / 68.4f;
          x = 38 + 68.4f * std::sin(b), z = 10 + 68.4f * std::cos(b);
        } else {
          x = 106.4f, z = 10 - (s - 38 - 107.442474f);
        }
        // The tower stands where the line meets its bearing.
        if (std::hypot(x - 61.39418f, z - 74.27498f) < 12) continue;
        addStadiumBox({sx * x, 47.5f, sz * z}, {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}}, {0.12f, 0.12f, 3.5f},
                      3);
        // 12q is a multiple of 6, so each quarter repeats one colour order by m, with skipped
        // poles still counted.
        const auto& colour = kColours[std::size_t((m + 12 * q) % 6)];
        mesh_.flags.push_back({sx * x, 51, sz * z, hashUnit4(std::uint32_t(q), std::uint32_t(m), 7, 17996),
                               colour[0], colour[1], colour[2], 0});
      }
    }
  }

 private:
  static StadiumVertex at(const Vec3& p, const Vec3& n, float material) {
    return {p[0], p[1], p[2], material, n[0], n[1], n[2], 0};
  }

  static StadiumVertex swept(const OutlinePoint& o, const ProfileStep& step, bool end) {
    const float r = end ? step.radialEnd : step.radialStart;
    const float y = end ? step.heightEnd : step.heightStart;
    return at({o.x + o.nx * r, y, o.z + o.nz * r}, {o.nx * step.normalRadial, step.normalHeight, o.nz * step.normalRadial},
              step.roof ? 1.0f : 0.0f);
  }

  // One tunnel's frame: a point (across, radial) maps to the plan; its directions mirror with the quarter.
  struct TunnelFrame {
    int kind;
    float along;
    float sx, sz;

    // On a straight side, across slides the point along the side. In the corner it moves along the
    // tangent (dz, −dx) at the tunnel's angle, so the tunnel runs straight instead of bending with
    // the arc.
    Vec3 point(float across, float radial, float height) const {
      SidePoint p;
      if (kind == 1) {
        sidePoint(1, along, radial, p);
        p.x += across * p.dz;
        p.z -= across * p.dx;
      } else {
        sidePoint(kind, along + across, radial, p);
      }
      return {sx * p.x, height, sz * p.z};
    }
    // A direction given as (across, radial, up).
    Vec3 direction(float across, float radial, float up) const {
      SidePoint p;
      sidePoint(kind, along, 0, p);
      const float ax = kind == 1 ? p.dz : (kind == 0 ? 1.0f : 0.0f);
      const float az = kind == 1 ? -p.dx : (kind == 0 ? 0.0f : 1.0f);
      return {sx * (across * ax + radial * p.dx), up, sz * (across * az + radial * p.dz)};
    }
  };

  void addTunnel(int quarter, int kind, float along) {
    const TunnelFrame frame{kind, along, kQuarterSigns[quarter][0], kQuarterSigns[quarter][1]};
    // The floor at 5.1, where row 9's riser starts, runs from radial 8.65 to 15.9. The ceiling at
    // 7.1 covers 12.9 to 15.9, beneath row 14 onward, which pass 0 still draws. The back wall
    // closes the tunnel at 15.9.
    for (int m = 0; m < 4; ++m) {
      const float a0 = -2.2f + 1.1f * m, a1 = a0 + 1.1f;
      for (int w = 0; w < 4; ++w) {
        const float r0 = 8.65f + 7.25f * w / 4, r1 = 8.65f + 7.25f * (w + 1) / 4;
        addTunnelQuad(frame, {Vec3{a0, r0, 5.1f}, Vec3{a1, r0, 5.1f}, Vec3{a1, r1, 5.1f}, Vec3{a0, r1, 5.1f}},
                      {0, 0, 1});
      }
      addTunnelQuad(frame, {Vec3{a0, 12.9f, 7.1f}, Vec3{a1, 12.9f, 7.1f}, Vec3{a1, 15.9f, 7.1f}, Vec3{a0, 15.9f, 7.1f}},
                    {0, 0, -1});
      addTunnelQuad(frame, {Vec3{a0, 15.9f, 5.1f}, Vec3{a1, 15.9f, 5.1f}, Vec3{a1, 15.9f, 7.1f}, Vec3{a0, 15.9f, 7.1f}},
                    {0, -1, 0});
    }
    // Side walls step with the cut rows, from the floor up to each row's tread height; row 14's
    // piece reaches back under the ceiling.
    for (int m = 9; m <= 14; ++m) {
      const float r0 = 1 + 0.85f * m, r1 = m == 14 ? 15.9f : 1 + 0.85f * (m + 1);
      const float top = m == 14 ? 7.1f : 1.5f + 0.4f * (m + 1);
      for (float side : {-2.2f, 2.2f}) {
        addTunnelQuad(frame, {Vec3{side, r0, 5.1f}, Vec3{side, r1, 5.1f}, Vec3{side, r1, top}, Vec3{side, r0, top}},
                      {side < 0 ? 1.0f : -1.0f, 0, 0});
      }
    }
  }

  // A quad of the tunnel given by its corners as (across, radial, height) and its normal as (across, radial, up).
  void addTunnelQuad(const TunnelFrame& frame, const std::array<Vec3, 4>& corners, const Vec3& normal) {
    const Vec3 n = frame.direction(normal[0], normal[1], normal[2]);
    StadiumVertex v[4];
    for (int k = 0; k < 4; ++k) v[k] = at(frame.point(corners[k][0], corners[k][1], corners[k][2]), n, 2);
    for (int k : {0, 1, 2, 0, 2, 3}) mesh_.vertices.push_back(v[k]);
  }

  void addStadiumBox(const Vec3& centre, const std::array<Vec3, 3>& axes, const Vec3& half, float material) {
    for (int b = 0; b < 3; ++b) {
      const int c = (b + 1) % 3, d = (b + 2) % 3;
      for (float s : {1.0f, -1.0f}) {
        Vec3 face, normal;
        for (int i = 0; i < 3; ++i) {
          face[i] = centre[i] + s * half[b] * axes[b][i];
          normal[i] = s * axes[b][i];
        }
        // Only the face on the positive side of the third axis takes the given material; all other
        // faces are steel.
        const float m = b == 2 && s > 0 ? material : 3.0f;
        StadiumVertex corner[4];
        constexpr float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
          Vec3 p;
          for (int i = 0; i < 3; ++i) {
            p[i] = face[i] + kSigns[k][0] * half[c] * axes[c][i] + kSigns[k][1] * half[d] * axes[d][i];
          }
          corner[k] = at(p, normal, m);
        }
        for (int k : {0, 1, 2, 0, 2, 3}) mesh_.vertices.push_back(corner[k]);
      }
    }
  }

  StadiumMesh& mesh_;
  std::vector<ProfileStep> steps_;
  std::vector<OutlinePoint> outline_;
};

}  // namespace

void sidePoint(int kind, float along, float radial, SidePoint& point) {
  switch (kind) {
    case 0:
      point = {along, 34 + radial, 0, 1};
      break;
    case 1: {
      const float s = std::sin(along), c = std::cos(along);
      point = {38 + (radial + kCornerRadius) * s, 10 + (radial + kCornerRadius) * c, s, c};
      break;
    }
    case 2:
      point = {62 + radial, along, 1, 0};
      break;
    default:
      break;
  }
}

StadiumMesh stadiumMesh() {
  StadiumMesh mesh;
  StadiumBuilder builder(mesh);
  builder.sweepProfile(0);
  builder.addTunnels();
  builder.addPitch();
  builder.addTowers();
  builder.addRimLights();
  builder.addFlagpoles();
  // Taken after every pass-0 part, so the cut rows run from firstPart to the end.
  mesh.firstPart = mesh.vertices.size();
  builder.sweepProfile(1);
  return mesh;
}

}  // namespace lum
