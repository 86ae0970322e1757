#pragma once
// The Clothesline's two birds, built once on the processor when the place opens: seven meshes a bird in the
// bird's own frame (+y up, the beak towards -z, x across), posed every frame by ClotheslinePosing.h.
#include <array>

#include "places/common/BirdMeshing.h"

namespace lum {

// Body; inner section (or arm) and outer section (or hand) on +x; the same two on -x; tail half +x, tail half -x.
// Moving one moves each mesh's lists whole, so pointers into them stay valid.
using BirdModel = std::array<TriangleMesh, 7>;

enum class WingSection { Inner, Outer };

// The swallow: 2,100 vertices, 3,804 triangles, from the beak's tip at z = -0.0725 to the streamers at 0.14.
BirdModel swallowModel();
float swallowBodyDistance(const BirdPoint& p);
void swallowWingSection(TriangleMesh& mesh, WingSection section, float side);
void swallowTailHalf(TriangleMesh& mesh, float side);

// The hawk: 2,168 vertices, 3,636 triangles, from the hooked beak at z = -0.2345 to the tail's end at 0.35.
BirdModel hawkModel();
float hawkBodyDistance(const BirdPoint& p);
void hawkArm(TriangleMesh& mesh, float side);
// The hand sheet, then its five primary feathers.
void hawkHand(TriangleMesh& mesh, float side);
void hawkFeather(TriangleMesh& mesh, float side, int feather);
void hawkTailHalf(TriangleMesh& mesh, float side);

}  // namespace lum
