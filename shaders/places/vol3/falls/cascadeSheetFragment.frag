#version 460
// The water: white where it falls fast and breaks at the bend, then running out shallow across the floor, the
// stone showing through it, the break's foam drawn out along it and its ripples catching the sky; streaked along
// its flow; its surface mirrors the sky, and the user's picture runs along with it, faintly.
#extension GL_GOOGLE_include_directive : require
#include "cascade.glsl"
#include "cascadeLight.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Block { CascadeBlock block; };
layout(set = 0, binding = 96) uniform texture2D rockTile;
layout(set = 0, binding = 97) uniform texture2D picture;
layout(set = 0, binding = 98) uniform texture2D previousPicture;
layout(set = 0, binding = 160) uniform sampler pictureSampler;
layout(set = 0, binding = 166) uniform sampler tileSampler;
layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec3 flow;
layout(location = 0) out vec4 colour;

// The floor under the running water, seen through it: the stone darkened wet and lit like the floor beside it,
// fading into the water's own green-blue the longer the eye's path through the water.
vec3 seenThrough(vec3 view) {
  const vec3 bed = texture(sampler2D(rockTile, tileSampler), worldPosition.xz * 0.12).rgb * 0.66;
  const vec3 litBed = cascadeLit(bed, vec3(0.0, 1.0, 0.0), worldPosition, block);
  const float path = max(worldPosition.y, 0.0) / max(-view.y, 0.15);
  return litBed * exp(-path * vec3(1.4, 0.55, 0.45));
}

void main() {
  // The sheet's sides are torn, not cut: near either edge the water breaks into strands that come and go as it
  // falls, so the curtain has no straight hard side.
  const float side = min(flow.z, 1.0 - flow.z) * 2.0 * block.halfWidth;
  const float tear = cascadeNoise(vec2(worldPosition.x * 6.0, worldPosition.y * 1.5 + block.time * 3.0));
  if (side < 0.45 * tear * tear + 0.04) discard;
  const vec3 view = normalize(worldPosition - block.eye);
  // The side towards the eye, told by the water's own normal rather than its triangles' winding: where the swells
  // fold a row of the sheet over, those triangles turn their backs and would be lit from below as dark specks.
  vec3 normal = normalize(worldNormal);
  if (dot(normal, view) > 0.0) normal = -normal;
  const float falling = smoothstep(0.4, 2.0, worldPosition.y) * (1.0 - smoothstep(block.bendEndZ, block.bendEndZ +
                        1.5, worldPosition.z));
  const float running = 1.0 - falling;
  // Streaks run down the sheet with the water, finer towards its foot.
  const float streak = cascadeFbm(vec2(flow.z * 70.0, worldPosition.y * 1.2 + block.time * 2.5));
  const float breaking = exp(-abs(worldPosition.z - block.bendEndZ) * 0.9);
  // Out on the floor the break's foam is drawn out into long streaks, laid out by the drops' age so that they ride
  // with the water, thinning as it runs out.
  const float age = flow.y * block.life;
  const float across = flow.z * block.halfWidth * 6.0;
  const float trail = smoothstep(0.45, 0.8, cascadeFbm(vec2(across, age * 0.8))) *
                      mix(0.55, 0.2, smoothstep(block.bendEndZ, block.farRun * 0.5, worldPosition.z));
  const float foam = clamp(falling * smoothstep(0.25, 0.75, streak) * (0.6 + 0.5 * flow.x) + breaking * 0.75 +
                           (flow.x * 0.2 + trail) * running, 0.0, 1.0);
  vec3 water = mix(vec3(0.03, 0.10, 0.12), vec3(0.72, 0.80, 0.86), foam);
  if (block.pictureShown > 0.5) {
    const vec2 along = vec2(flow.z, fract(worldPosition.z / max(block.farRun, 1.0) - block.pictureScroll));
    vec3 shown = texture(sampler2D(picture, pictureSampler), along).rgb;
    shown = mix(shown, texture(sampler2D(previousPicture, pictureSampler), along).rgb, block.pictureFade);
    water = mix(water, water * shown * 1.6, 0.35 * (1.0 - foam));
  }
  if (block.clay > 0.5) water = vec3(0.6);
  vec3 lit = cascadeLit(water, normal, worldPosition, block) + water * foam * 0.25;
  lit = mix(lit, seenThrough(view) + lit * 0.5, running * (1.0 - foam) * (1.0 - block.clay));
  // Ripples ride with the running water and tilt its mirror, so it catches the sky's dusky band in glints.
  const vec2 ripple = vec2(cascadeNoise(vec2(across * 2.0, age * 3.0)), cascadeNoise(vec2(across * 2.0 + 7.0,
                           age * 3.0 + 3.0))) - 0.5;
  const vec3 mirror = normalize(normal + running * 0.35 * vec3(ripple.x, 0.0, ripple.y));
  const float fresnel = 0.03 + 0.97 * pow(1.0 - abs(dot(view, mirror)), 5.0);
  lit = mix(lit, cascadeSky(reflect(view, mirror), block), fresnel * (1.0 - foam));
  // Falling water is thin: the low sun behind the falls shines through it, warm and brightest where the sheet is
  // clear between its streaks.
  const float through = pow(max(dot(view, normalize(block.sun)), 0.0), 2.0);
  lit += vec3(1.0, 0.62, 0.34) * through * falling * 0.35 * (1.0 - foam);
  colour = vec4(cascadeFogged(lit, worldPosition, block) * block.exposure * 1.6, 1.0);
}
