// The balloons: the round ones in gores of two colours with a band about the middle, each of eight patterns its
// own pair; the big one a cow; baskets, ropes and burners below. Each glows from within while its burner burns,
// brightest near the mouth. Lit by the low sun of dawn.
#include "valleyLive.glsl"

#if VALLEY_VERTEX
layout(std430, set = 0, binding = 3) readonly buffer ValleySky { vec4 rows[]; } sky;
layout(std430, set = 0, binding = 4) readonly buffer ValleyMesh { vec4 rows[]; } mesh;
layout(location = 0) out vec3 normal;
layout(location = 1) out vec2 surface;  // around the envelope, height in the balloon
layout(location = 2) flat out vec4 traits;  // part, pattern, glow, close pass
layout(location = 3) out float range;

void main() {
  const vec4 place = sky.rows[3 * gl_InstanceIndex];
  const vec4 look = sky.rows[3 * gl_InstanceIndex + 1];
  const vec4 kind = sky.rows[3 * gl_InstanceIndex + 2];
  const vec4 corner = mesh.rows[2 * gl_VertexIndex], turn = mesh.rows[2 * gl_VertexIndex + 1];
  // A gentle sway about the basket's hanging point.
  const float sway = look.y * 0.3, c = cos(sway), s = sin(sway);
  const vec3 p = vec3(corner.x * c - corner.y * s, corner.x * s + corner.y * c, corner.z);
  const vec3 world = place.xyz + p;
  normal = vec3(turn.x * c - turn.y * s, turn.x * s + turn.y * c, turn.z);
  surface = vec2(turn.w, corner.y / 9.0);
  traits = vec4(corner.w, look.z, look.x, kind.z);
  range = length(world - kEye);
  gl_Position = clipOf(world);
}
#else
layout(location = 0) in vec3 normal;
layout(location = 1) in vec2 surface;
layout(location = 2) flat in vec4 traits;
layout(location = 3) in float range;
layout(location = 0) out vec4 colour;

const vec3 kPairs[16] = vec3[16](vec3(0.75, 0.06, 0.05), vec3(0.95, 0.78, 0.1), vec3(0.05, 0.25, 0.7),
                                 vec3(0.92, 0.9, 0.85), vec3(0.1, 0.5, 0.2), vec3(0.95, 0.55, 0.1),
                                 vec3(0.45, 0.1, 0.5), vec3(0.95, 0.85, 0.3), vec3(0.9, 0.3, 0.45),
                                 vec3(0.2, 0.15, 0.5), vec3(0.05, 0.55, 0.6), vec3(0.95, 0.95, 0.9),
                                 vec3(0.85, 0.2, 0.05), vec3(0.1, 0.1, 0.12), vec3(0.3, 0.65, 0.9),
                                 vec3(0.98, 0.9, 0.7));

float cowPatches(vec3 n) {
  const vec3 p = n * 3.1;
  return step(0.55, fract(sin(dot(floor(p), vec3(12.9898, 78.233, 37.719))) * 43758.5453));
}

void main() {
  if (behindLand(range)) discard;
  const int part = int(traits.x + 0.5);
  const int pattern = int(traits.y + 0.5) & 7;
  const vec3 n = normalize(normal);
  vec3 albedo;
  float inner = 0.0;
  if (part == 0) {
    const bool gore = fract(surface.x * 8.0) < 0.5;
    const bool band = abs(surface.y - 0.15) < 0.12;
    albedo = (gore != band) ? kPairs[2 * pattern] : kPairs[2 * pattern + 1];
    inner = smoothstep(0.6, -1.0, surface.y);
  } else if (part == 5) {
    albedo = mix(vec3(0.92, 0.9, 0.86), vec3(0.06), cowPatches(n));
    inner = smoothstep(0.6, -1.0, surface.y) * 0.6;
  } else if (part == 6) {
    albedo = vec3(0.9, 0.55, 0.55);
  } else if (part == 1 || part == 7) {
    albedo = vec3(0.42, 0.28, 0.14);
  } else if (part == 3 || part == 4) {
    albedo = vec3(0.15, 0.14, 0.13);
    inner = 2.5;
  } else {
    albedo = vec3(0.08, 0.07, 0.06);
  }
  const float glow = traits.z;
  // The close-pass balloon is near enough for its envelope to show the light through the fabric.
  const float through = traits.w > 0.5 ? 0.35 : 0.2;
  vec3 shade = lit(albedo, n) + albedo * kSunLight * through * max(dot(-n, kTowardSun), 0.0);
  shade += glow * inner * vec3(2.2, 0.95, 0.3) * (0.4 + albedo);
  colour = vec4(hazed(shade, range), 1.0);
}
#endif
