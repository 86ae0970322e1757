// The 1906 arrival's frame block and view: the eye stands in the crowd at 1.74 m looking along +z, tilted a
// little down; the deck's roll and pitch move the harbour against the eye, never the crowd that stands with it.
// The includer names the block's binding (ARRIVAL_BLOCK_BINDING).
#ifndef ARRIVAL_VIEW_GLSL
#define ARRIVAL_VIEW_GLSL

layout(std430, set = 0, binding = ARRIVAL_BLOCK_BINDING) readonly buffer ArrivalBlock {
  vec4 view;     // aspect, tangent of half the vertical view, height in pixels, parts left out
  vec4 eye;      // the eye point and the downward tilt
  vec4 motion;   // roll, pitch, the harbour's margin in pixels, 0
  vec4 sunward;  // a unit direction toward the light
  vec4 flyers[9];      // across, up, size, flap
  vec4 flyerPoses[9];  // lean, facing, own value, 0
} arrival;

const float kArrivalDepthNear = 0.05;
const float kArrivalDepthFar = 200.0;

// A world point in the eye's frame: x right, y up, z ahead.
vec3 arrivalToEye(vec3 world) {
  const vec3 r = world - arrival.eye.xyz;
  const float c = cos(arrival.eye.w), s = sin(arrival.eye.w);
  return vec3(r.x, r.y * c + r.z * s, r.z * c - r.y * s);
}

// The world direction of the ray through a point of the picture (0..1 from the top left).
vec3 arrivalRay(vec2 place) {
  const vec3 local = vec3(arrival.view.x * arrival.view.y * (2.0 * place.x - 1.0), arrival.view.y * (1.0 - 2.0 * place.y), 1.0);
  const float c = cos(arrival.eye.w), s = sin(arrival.eye.w);
  return normalize(vec3(local.x, local.y * c - local.z * s, local.y * s + local.z * c));
}

vec4 arrivalClip(vec3 world) {
  const vec3 e = arrivalToEye(world);
  const float z = max(e.z, 1e-4);
  const vec2 ndc = vec2(e.x / (arrival.view.x * arrival.view.y), e.y / arrival.view.y);
  const float depth = (z - kArrivalDepthNear) * kArrivalDepthFar / (kArrivalDepthFar - kArrivalDepthNear);  // over w: 0 near, 1 far
  return vec4(ndc.x * z, ndc.y * z, depth, z);
}

#endif
