// The animals: far ones flat and plain, the close ones (VALLEY_HERO 1) with their wool's curls and a rim of
// light, or (VALLEY_HERO 2) only the shade they cast on the ground.
#include "valleyLive.glsl"
#include "valleyAnimal.glsl"
#include "valleyLand.glsl"

layout(set = 0, binding = 97) uniform texture2D liveViewRest;
layout(location = 0) in vec2 local;
layout(location = 1) flat in vec4 traits;
layout(location = 2) flat in float id;
layout(location = 3) in float range;
layout(location = 0) out vec4 colour;

void main() {
  if (behindLand(range)) discard;
#if VALLEY_HERO == 2
  if (animalFigure(local, traits.x, traits.y, traits.z, traits.w, id, true).a < 0.5) discard;
  const vec4 sun = texture(sampler2D(liveViewSun, liveNearest), viewCoordinate());
  const vec4 rest = texture(sampler2D(liveViewRest, liveNearest), viewCoordinate());
  colour = vec4(hazed(rest.rgb + 0.25 * sun.rgb, range), 1.0);
#else
  const vec4 figure = animalFigure(local, traits.x, traits.y, traits.z, traits.w, id, false);
  if (figure.a < 0.5) discard;
  vec3 albedo = figure.rgb;
#if VALLEY_HERO == 1
  if (traits.w < 0.5 && albedo.r > 0.5) albedo *= 0.86 + 0.14 * valleyNoise(local * 9.0 + id);
#endif
  const vec3 n = normalize(vec3(0.0, 0.6, 0.0) + vec3(local.x, 0.0, -0.5) * 0.8);
  colour = vec4(hazed(lit(albedo, n), range), 1.0);
#endif
}
