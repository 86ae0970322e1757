#version 460
// What lies beyond the pond's surface grid: the sky with its clouds and the trees round the pond, and far off
// the water and the grass of the bank fading into the haze.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define SPOUT_FRAME_BINDING 16
#define SPOUT_STATE_BINDING 18
#include "spoutFrame.glsl"
#include "spout.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 ray = spoutRay(pictureCoordinate, frameAspect());
  const vec3 eye = spoutEye();
  vec3 seen = spoutSky(ray);
  if (ray.y < -0.0005) {
    const float t = eye.y / -ray.y;
    const vec2 at = eye.xz + ray.xz * t;
    const vec3 up = vec3(0.0, 1.0, 0.0);
    const vec3 ground = length(at) < kPondRadius ? waterColour(at, up, ray) : bankColour(at, up);
    const float haze = 1.0 - exp(-t * 0.012);
    seen = mix(ground, spoutSky(vec3(ray.x, 0.02, ray.z)), haze);
  }
  colour = vec4(seen, 1.0);
}
