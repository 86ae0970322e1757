#pragma once
// The bead maze's fixed shapes: the five wires the beads run on, the table of the sixteen beads and the toy
// mesh (a rounded wooden base and a tube round each wire) that the place uploads once when it opens. Scene
// units, y up, the base's top face at y = 0, the camera looking from +z towards -z.
#include <array>
#include <cstdint>
#include <vector>

#include "places/common/CpuMesh.h"

namespace lum {

struct BeadVec {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct BeadWire {
  static constexpr std::uint32_t kPoints = 480;

  std::vector<BeadVec> points;    // evenly spaced by arc length
  std::vector<BeadVec> tangents;  // unit
  std::vector<BeadVec> normals;   // unit, at right angles to the tangent, carried along the wire
  float length = 0;
};

struct BeadSpec {
  float across;  // radius across the wire
  float along;   // half-length along the wire
  std::uint32_t colour;
  std::uint32_t secondColour;
  std::uint32_t shape;
};

inline constexpr std::uint32_t kBeadWires = 5;
inline constexpr std::uint32_t kBeads = 16;

// The sixteen beads in order; beads 0-3 ride wire 0, then three a wire.
const std::array<BeadSpec, kBeads>& beadTable();
std::uint32_t firstBeadOf(std::uint32_t wire);
std::uint32_t beadsOn(std::uint32_t wire);
// The length the wire's beads take when pushed together, with a margin at the ends.
float packedLength(std::uint32_t wire);

// Vertices of eight floats (position, material, normal, along) and three indices a triangle.
using TriangleMesh = CpuMesh;
inline constexpr std::uint32_t kToyVertexFloats = 8;

struct BeadWireSample {
  BeadVec centre;
  BeadVec tangent{0, 1, 0};
  BeadVec normal{0, 0, 1};
};

BeadWire makeBeadWire(std::uint32_t wire);
// The wire at `s` units from its first point (clamped to the wire; 0 when not finite), mixed between the two
// points around it; a wire without length gives the origin, up and towards the camera.
BeadWireSample sampleWire(const BeadWire& wire, double s);
std::array<BeadWire, kBeadWires> makeBeadWires();
// The 21 coordinates along one axis of the rounded base: a quarter circle, nine flat steps, a quarter circle.
std::array<float, 21> roundedAxis(float half, float radius);
// Adds the rounded base; six faces of 21x21 vertices each.
void makeToyBox(TriangleMesh& mesh);
// Appends the tube round wire i; a wire without points adds nothing.
void addWireTube(TriangleMesh& mesh, const BeadWire& wire, std::uint32_t i);

}  // namespace lum
