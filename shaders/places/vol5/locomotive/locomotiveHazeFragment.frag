#version 460
// The steam train's haze drawn into two smaller pictures: the smoke's light and what it leaves showing in the
// first, the headlight's beam in the second. The ray stops at the train's rough outline or the ground.
#extension GL_GOOGLE_include_directive : require
#include "locomotiveScene.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 smoke;
layout(location = 1) out vec4 beam;

void main() {
  const vec3 direction = eyeRay(pictureCoordinate);
  const float reach = roughReach(eyeAt(), direction);
  const float jitter = jitterAt(pictureCoordinate, ceil(loco.rows[11].yz / max(loco.rows[11].x, 1.0)));
  smoke = smokeAlong(eyeAt(), direction, reach, jitter);
  beam = vec4(beamAlong(eyeAt(), direction, reach, jitter), 1.0);
}
