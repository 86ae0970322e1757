#version 460
// The live fire seen from the camera, one thread a traced pixel of the fire's frame: the ray is marched through
// the fire's box, gathering the light of its flames and hot gas (coloured by heat, from deep red to yellow-white)
// and losing what lies behind to the smoke. Writes the gathered light and what is left of the light behind.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
#include "../../common/fire/campingFireShared.glsl"
#define CAMPING_VIEW_BINDING 1
#include "campingView.glsl"
layout(std430, set = 0, binding = 3) readonly buffer Placement { vec2 origin; vec2 stretch; } placement;
layout(set = 0, binding = 32) uniform texture3D scalars;
layout(set = 0, binding = 33) uniform texture3D lightVolume;
layout(set = 0, binding = 34, rgba16f) uniform writeonly image2D fireLive;
layout(set = 0, binding = 160) uniform sampler linearClamp;

const int kSteps = 56;

vec3 flameColour(float heat) {
  const float h = clamp(heat / 3.0, 0.0, 1.0);
  return mix(mix(vec3(0.9, 0.12, 0.02), vec3(1.0, 0.45, 0.08), smoothstep(0.0, 0.45, h)), vec3(1.0, 0.85, 0.55),
             smoothstep(0.45, 1.0, h));
}

void main() {
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(fireLive);
  if (at.x >= size.x || at.y >= size.y) return;
  const vec2 pixel = placement.origin + (vec2(at) + view.jitter) * placement.stretch;
  const CameraBasis basis = cameraBasis();
  const vec3 ro = view.eyeFov.xyz, rd = rayThrough(basis, pixel);
  const vec3 box = vec3(fireCells()) * fire.cellSize;
  const vec3 low = vec3(-0.5 * box.x, 0.0, -0.5 * box.z), high = vec3(0.5 * box.x, box.y, 0.5 * box.z);
  const vec3 t0 = (low - ro) / rd, t1 = (high - ro) / rd;
  const float near = max(max(min(t0.x, t1.x), min(t0.y, t1.y)), min(t0.z, t1.z));
  const float far = min(min(max(t0.x, t1.x), max(t0.y, t1.y)), max(t0.z, t1.z));
  vec3 gathered = vec3(0.0);
  float through = 1.0;
  if (far > max(near, 0.0)) {
    const float start = max(near, 0.0), stepLength = (far - start) / float(kSteps);
    float t = start + stepLength * fract(sin(dot(vec2(at) + float(view.sizeFrame.z % 64u), vec2(12.9898, 78.233))) * 43758.5);
    for (int i = 0; i < kSteps && through > 0.01; ++i, t += stepLength) {
      const vec3 uvw = (ro + t * rd - low) / box;
      const vec4 cell = texture(sampler3D(scalars, linearClamp), uvw);
      const float smoke = max(cell.y, 0.0) * 38.0 * (1.0 + fire.placeValue);
      const float light = emitted(cell) * 110.0 + fire.lightPassOn * texture(sampler3D(lightVolume, linearClamp), uvw).x;
      const float keep = exp(-smoke * stepLength);
      gathered += through * flameColour(cell.x) * light * stepLength;
      through *= keep;
    }
  }
  imageStore(fireLive, at, vec4(gathered, through));
}
