#version 460
// The final picture: the backdrop lit by the fire's present light, the stretched fire frame over its rectangle,
// the herd over its own (premultiplied), the embers added, and a gust's sheen running over the grass.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#define CAMPING_FRAME_BINDING 1
#include "campingFrame.glsl"
layout(set = 0, binding = 32) uniform texture2D plain;
layout(set = 0, binding = 33) uniform texture2D lit;
layout(set = 0, binding = 34) uniform texture2D stretched;
layout(set = 0, binding = 35) uniform texture2D fireLive;
layout(set = 0, binding = 36) uniform texture2D embers;
layout(set = 0, binding = 37) uniform texture2D herd;
layout(set = 0, binding = 38, rgba16f) uniform writeonly image2D picture;
layout(set = 0, binding = 160) uniform sampler linearClamp;

void main() {
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy);
  if (at.x >= int(scene.width) || at.y >= int(scene.height)) return;
  const vec2 pixel = vec2(at) + 0.5;
  vec3 colour = backdropAt(plain, lit, linearClamp, pixel, scene.lightScale);
  if (frame.gustEnvelope > 0.0) {
    const vec3 rd = sceneRay(pixel);
    if (rd.y < 0.0) {
      const vec2 ground = (sceneEye() + (-sceneEye().y / rd.y) * rd).xz;
      const vec2 along = normalize(vec2(frame.gustA[0], frame.gustA[2]) + 1e-4);
      const float front = dot(ground, along) - mix(-4.0, 6.0, frame.gustRise);
      colour *= 1.0 + 0.35 * frame.gustEnvelope * exp(-front * front * 1.5) * valueNoise(ground * 9.0);
    }
  }
  const vec4 rect = fireRect();
  if (pixel.x >= rect.x && pixel.y >= rect.y && pixel.x < rect.z && pixel.y < rect.w) {
    colour = texelFetch(stretched, ivec2(pixel - rect.xy), 0).rgb;
  }
  const vec4 herdArea = herdRect();
  if (pixel.x >= herdArea.x && pixel.y >= herdArea.y && pixel.x < herdArea.z && pixel.y < herdArea.w) {
    const vec4 cows = texelFetch(herd, ivec2(pixel - herdArea.xy), 0);
    colour = colour * (1.0 - cows.a) + cows.rgb;
  }
  colour += texelFetch(embers, at, 0).rgb;
  imageStore(picture, at, vec4(colour, 1.0));
}
