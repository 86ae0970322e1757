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
  worldPoint = vec3(place.x + (corner.x - 0.5) * kCardSide, corner.y * kCardSide - kCardFeet, place.y);
  picture = vec2(corner.x, 1.0 - corner.y);
  normal = vec3(0.0, 0.0, 1.0);
  gl_Position = clonesViewProjection() * vec4(worldPoint, 1.0);
}
