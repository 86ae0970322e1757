// The trucks on the road in the dawn: a box body and a cab, headlamps lit, each its own colour.
#include "valleyLive.glsl"

#if VALLEY_VERTEX
layout(std430, set = 0, binding = 3) readonly buffer ValleyTrucks { vec4 rows[]; } trucks;
layout(location = 0) out vec2 local;
layout(location = 1) flat out vec2 traits;  // facing the viewer's right, the truck's index
layout(location = 2) out float range;

void main() {
  const int row = 333 + 2 * (gl_InstanceIndex - 111);
  const vec4 place = trucks.rows[row], heading = trucks.rows[row + 1];
  local = quadCorner(gl_VertexIndex);
  const vec2 land = place.xz;
  const vec3 world = vec3(land.x + local.x * 2.2, landTop(land) + (local.y * 0.5 + 0.5) * 2.6, land.y);
  traits = vec2(sign(heading.x + 0.0001), heading.z);
  range = length(world - kEye);
  gl_Position = clipOf(world);
}
#else
layout(location = 0) in vec2 local;
layout(location = 1) flat in vec2 traits;
layout(location = 2) in float range;
layout(location = 0) out vec4 colour;

const vec3 kPaint[6] = vec3[6](vec3(0.7, 0.1, 0.08), vec3(0.9, 0.88, 0.82), vec3(0.1, 0.3, 0.6),
                               vec3(0.15, 0.45, 0.2), vec3(0.85, 0.6, 0.1), vec3(0.3, 0.3, 0.32));

void main() {
  if (behindLand(range)) discard;
  const float x = local.x * traits.x;  // the cab towards +x
  vec3 shade;
  if (local.y < -0.55) {
    const vec2 wheel = vec2(abs(x) - 0.55, local.y + 0.72);
    if (dot(wheel, wheel) > 0.03) discard;
    shade = vec3(0.02);
  } else if (x > 0.45) {
    if (local.y > 0.35) discard;
    shade = lit(vec3(0.2, 0.22, 0.25), vec3(0.0, 0.4, -0.9));
    if (x > 0.85 && local.y < -0.2) shade = vec3(3.0, 2.6, 1.8);
  } else {
    shade = lit(kPaint[int(traits.y) % 6], vec3(0.0, 0.4, -0.9));
  }
  colour = vec4(hazed(shade, range), 1.0);
}
#endif
