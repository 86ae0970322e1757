// What Dancing's stages share: the 208-byte block (define FEET_BLOCK_BINDING first), the shoe records, the baked
// vertices, and the stage light: a warm key from high to the right behind the eye whose pool of light falls on
// the middle of the floor, a dim cool fill, and the shadow map (define FEET_SHADOW_LOOKUP where it is read).
struct FeetBlock {
  mat4 viewProjection;
  mat4 light;
  vec3 eye;
  float clock;
  vec3 forward;
  float pixelScale;
  uint drawWidth;
  uint drawHeight;
  float ink;
  float unused43;
  vec4 spot;        // the gum blob: x, depth, radius, shown
  vec4 strandTop;   // the strand's top (x, height, depth) and its thickness
};
layout(std430, set = 0, binding = FEET_BLOCK_BINDING) readonly buffer FeetBlockBuffer { FeetBlock feet; };

struct FeetInstance {
  mat4 model;
  vec3 colourA;
  float kind;
  vec3 colourB;
  float scale;
  vec3 colourC;
  float number;  // from 1
};

struct BakedVertex {
  vec4 position;
  vec4 normal;
};

const vec3 kFeetToKey = vec3(0.4061643, 0.7671993, -0.4964231);
const vec3 kFeetKeyColour = vec3(1.55, 1.30, 1.02);
const vec3 kFeetFillColour = vec3(0.11, 0.12, 0.16);
const vec2 kFeetPoolCentre = vec2(0.0, 1.45);  // x, depth
// The number the shoe-number target holds at the gum, so that the ink outlines it too.
const uint kFeetGumNumber = 30u;

// How much of the key reaches a point of the floor or a shoe: the spotlight's pool with a soft edge.
float feetPool(vec3 world) {
  const vec2 d = (world.xz - kFeetPoolCentre) / vec2(2.1, 1.7);
  return 0.10 + 0.90 * exp(-dot(d, d) * 1.3);
}

#ifdef FEET_SHADOW_LOOKUP
layout(set = 0, binding = 96) uniform texture2D feetShadowMap;
layout(set = 0, binding = 172) uniform samplerShadow feetShadowCompare;

// 1 where the key light reaches `world`, 0 in a shoe's shadow; a few taps soften the edge.
float feetLit(vec3 world, float bias) {
  const vec4 light = feet.light * vec4(world, 1.0);
  if (light.z >= 1.0) return 1.0;
  // The shadow map's rows run with the light's y.
  const vec2 at = vec2(0.5 + 0.5 * light.x, 0.5 - 0.5 * light.y);
  const float texel = 1.0 / 2048.0;
  float lit = 0.0;
  for (int i = 0; i < 9; ++i) {
    const vec2 offset = vec2(float(i % 3) - 1.0, float(i / 3) - 1.0) * 1.5 * texel;
    lit += texture(sampler2DShadow(feetShadowMap, feetShadowCompare), vec3(at + offset, light.z - bias));
  }
  return lit / 9.0;
}
#endif
