// The body of the strand fragment functions: a hair lit by the lamp behind the audience (through the shadow the
// hair nearer the lamp casts, when HAIR_SHADOWED and the atlas is ready) and glowing at its edges against the
// film's light in front, soft across its width.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
#include "hairLamp.glsl"
#include "lowbias32.glsl"
layout(set = 0, binding = 96) uniform texture2D filmLight;
#ifdef HAIR_SHADOWED
layout(set = 0, binding = 97) uniform texture2D lampLayers;
layout(set = 0, binding = 98) uniform texture2D lampDepth;
#endif
layout(set = 0, binding = 160) uniform sampler hairLinear;
#define HAIR_PASSES in
#include "hairStrandPasses.glsl"
layout(location = 0) out vec4 colour;

// The film's light where the hair is across the picture: the left of the screen lights the left of the room.
vec3 filmGlow() {
  const float across = clamp(gl_FragCoord.x / hairPictureSize().x, 0.0, 1.0);
  return textureLod(sampler2D(filmLight, hairLinear), vec2((0.5 + 2.0 * across) / 3.0, 0.5), 0.0).rgb;
}

// How much of the lamp's light reaches here through the hair nearer the lamp.
float lampThrough() {
#ifdef HAIR_SHADOWED
  if (!hairLampReady()) return 1.0;
  const float nearest = textureLod(sampler2D(lampDepth, hairLinear), strandLamp.xy, 0.0).r;
  const vec4 layers = textureLod(sampler2D(lampLayers, hairLinear), strandLamp.xy, 0.0);
  const float behind = max(strandLamp.z - nearest, 0.0) / kHairLayerDepth;
  const vec4 reached = clamp(vec4(behind) - vec4(0.0, 1.0, 2.0, 3.0), 0.0, 1.0);
  return exp(-1.6 * dot(layers, reached));
#else
  return 1.0;
#endif
}

void main() {
  const vec3 t = normalize(strandAlong);
  const vec3 toEye = normalize(hairEye() - strandPoint);
  const float tint = unit24(strandId * 2654435761u + 17u);
  vec3 base = mix(hairDeepColour(), hairColour(), clamp(0.25 + 0.55 * strandT + 0.4 * (tint - 0.5), 0.0, 1.0));
  base *= base;
  // Hair scatters light around its strand: a soft diffuse and a shifted highlight along it.
  const float lampAlong = dot(t, kHairLampLight);
  const float diffuse = sqrt(max(1.0 - lampAlong * lampAlong, 0.0));
  const vec3 halfway = normalize(kHairLampLight + toEye);
  const float sheen = pow(sqrt(max(1.0 - pow(dot(t, halfway) + 0.08, 2.0), 0.0)), 60.0);
  const float shade = lampThrough();
  vec3 lit = kHairLampColour * (0.55 * diffuse * base + 0.35 * sheen * mix(base, vec3(1.0), 0.5)) * shade;
  // The screen in front lights the hair from behind: a rim where the strand crosses the view.
  const float screenAlong = dot(t, kHairScreenLight);
  const float rim = sqrt(max(1.0 - screenAlong * screenAlong, 0.0)) * pow(max(dot(-toEye, kHairScreenLight), 0.0), 3.0);
  lit += filmGlow() * base * (0.25 + 1.4 * rim);
  lit += base * 0.018;
  const float edge = 1.0 - smoothstep(0.55, 1.0, abs(strandSide));
  const float body = hairFirstDraw() > 0.0 ? hairFirstDraw() : 1.0;
  const float alpha = clamp(strandCover * (0.35 + 0.65 * edge) * body, 0.0, 1.0);
  colour = vec4(lit, alpha);
}
