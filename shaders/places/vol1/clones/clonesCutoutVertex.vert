#version 460
// One corner of the field's cards, laid out without any card data from the processor: 55 columns across the
// camera's gaze by 31 rows along it, on the field's 3-unit spacing around the eye's cell. Where a card that is
// a rigid body stands (or stood, before it was knocked flying) the drawn card is left out.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define CLONES_BLOCK_BINDING 0
#include "clonesShared.glsl"
#include "clonesCard.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Table { float values[516]; } table;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec2 picture;
layout(location = 2) flat out vec3 normal;

const int kColumns = 55;
const int kBehind = 1;

bool takenByABody(vec2 place) {
  const uint count = floatBitsToUint(table.values[0]);
  [[dont_unroll]] for (uint i = 0u; i < min(count, 256u); ++i) {
    const vec2 card = vec2(table.values[4u + 2u * i], table.values[5u + 2u * i]);
    if (all(lessThan(abs(card - place), vec2(0.1)))) return true;
  }
  return false;
}

void main() {
  const int card = gl_VertexIndex / 6;
  const vec2 corner = clonesCardCorner(gl_VertexIndex % 6);
  const vec3 look = clonesLook();
  const bool alongZ = abs(look.z) >= abs(look.x);
  const float ahead = alongZ ? sign(look.z + 1e-6) : sign(look.x + 1e-6);
  const float row = float(card / kColumns - kBehind) * ahead;
  const float column = float(card % kColumns - kColumns / 2);
  const vec2 place = clonesCell() + 3.0 * (alongZ ? vec2(column, row) : vec2(row, column));
  if (takenByABody(place)) {
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  // Every card turns about its upright to face back along the camera's level gaze, so the field reads as cutouts
  // from whichever way the camera heads: a card turned edge-on to the camera would show as a thin sliver. Facing
  // the gaze rather than the eye keeps the cards parallel, and no card in view is turned from the eye by more than
  // half the field of view.
  const vec2 level = vec2(look.x, look.z);
  const vec2 gaze = length(level) > 1e-4 ? normalize(level) : vec2(0.0, -1.0);
  normal = vec3(-gaze.x, 0.0, -gaze.y);
  const vec3 across = vec3(normal.z, 0.0, -normal.x);
  worldPoint = vec3(place.x, corner.y * kCardSide - kCardFeet, place.y) + (corner.x - 0.5) * kCardSide * across;
  picture = vec2(corner.x, 1.0 - corner.y);
  gl_Position = clonesViewProjection() * vec4(worldPoint, 1.0);
}
