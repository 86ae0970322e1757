#version 460
// The fire's neighbourhood at the traced size: the backdrop behind, seen through the live fire's smoke, with the
// fire's light added; a gust leans the flames. Writes the traced frame's colour, a far depth, how new each pixel
// is (flames are always new) and a mask of where the fire is.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#define CAMPING_FRAME_BINDING 1
#include "campingFrame.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Traced { uvec2 tracedSize; };
layout(set = 0, binding = 32) uniform texture2D plain;
layout(set = 0, binding = 33) uniform texture2D lit;
layout(set = 0, binding = 34) uniform texture2D fireLive;
layout(set = 0, binding = 35, rgba16f) uniform writeonly image2D colour;
layout(set = 0, binding = 36, r32f) uniform writeonly image2D depth;
layout(set = 0, binding = 37, rg16f) uniform writeonly image2D pair;
layout(set = 0, binding = 38, r8) uniform writeonly image2D mask;
layout(set = 0, binding = 160) uniform sampler linearClamp;

void main() {
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy);
  if (at.x >= int(tracedSize.x) || at.y >= int(tracedSize.y)) return;
  const vec2 pixel = fireRect().xy + (vec2(at) + traceJitter()) * traceStretch();
  const vec3 behind = backdropAt(plain, lit, linearClamp, pixel, scene.lightScale);
  // A gust leans the flames: the higher, the further they are carried sideways.
  const float rise = clamp((fireRect().w - pixel.y) / max(fireRect().w - fireRect().y, 1.0), 0.0, 1.0);
  const float lean = frame.gustEnvelope * frame.gustA[0] * rise * rise * 6.0;
  const vec2 live = clamp(vec2(at) + vec2(-lean, 0.0) + 0.5, vec2(0.5), vec2(tracedSize) - 0.5);
  const vec4 fire = texture(sampler2D(fireLive, linearClamp), live / vec2(textureSize(fireLive, 0)));
  imageStore(colour, at, vec4(behind * fire.a + fire.rgb, 1.0));
  imageStore(depth, at, vec4(1.0));
  imageStore(pair, at, vec4(0.0, 0.55, 0.0, 0.0));
  imageStore(mask, at, vec4(clamp(4.0 * (1.0 - fire.a) + dot(fire.rgb, vec3(0.3)), 0.0, 1.0)));
}
