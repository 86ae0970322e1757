#version 460
// A shoe's surface: its upper in the shoe's own colour, the sole, the trim (stitching, laces, strap, the spat's
// cloth) and the dark inside, lit by the key with its shadows, the fill and a rim from behind, with a polish
// that suits the leather (patent clown shoes shine, a sneaker's cloth barely does). Writes the picture, the
// normal and view depth, and the shoe's number for the ink.
#extension GL_GOOGLE_include_directive : require
#define FEET_BLOCK_BINDING 17
#define FEET_SHADOW_LOOKUP
#include "feetShared.glsl"
#include "feetShapes.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Instances { FeetInstance instances[]; } shoes;
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec3 shoePoint;
layout(location = 3) flat in uint instanceIndex;
layout(location = 0) out vec4 colour;
layout(location = 1) out vec4 normalDepth;
layout(location = 2) out uint number;

const float kGloss[8] = float[8](0.25, 0.75, 0.65, 0.8, 0.9, 1.0, 0.12, 0.85);

vec3 soleColour(uint kind, FeetInstance shoe) {
  if (kind == 5u) return shoe.colourC;
  if (kind == 6u || kind == 7u) return shoe.colourB;
  return mix(vec3(0.035, 0.025, 0.02), shoe.colourA * 0.35, 0.4);
}

vec3 trimColour(uint kind, FeetInstance shoe) {
  if (kind == 7u) return shoe.colourC;
  if (kind == 1u || kind == 2u || kind == 3u || kind == 5u || kind == 6u) return shoe.colourB;
  return shoe.colourA * 0.45;
}

vec3 upperColour(uint kind, FeetInstance shoe, vec3 p) {
  if ((kind == 1u || kind == 3u) && p.y > feetLast(kind).collar) return shoe.colourC;
  return shoe.colourA;
}

void main() {
  const FeetInstance shoe = shoes.instances[instanceIndex];
  const uint kind = uint(clamp(shoe.kind + 0.5, 0.0, 7.0));
  vec3 n = normalize(worldNormal);
  const vec3 toEye = normalize(feet.eye - worldPoint);
  if (dot(n, toEye) < 0.0) n = -n;
  const vec3 parts = feetShoeParts(kind, shoePoint);
  vec3 base = mix(upperColour(kind, shoe, shoePoint), trimColour(kind, shoe), parts.y);
  base = mix(base, soleColour(kind, shoe), parts.x);
  if (kind == 7u && parts.y > 0.5) {
    // The spat's four buttons up its outer side.
    const float k = clamp(floor((shoePoint.y - 0.036) / 0.028 + 0.5), 0.0, 3.0);
    const vec3 button = vec3(-0.012, 0.036 + 0.028 * k, 0.043);
    base = mix(base, vec3(0.04), 1.0 - smoothstep(0.0032, 0.0042, distance(shoePoint, button)));
  }
  const float gloss = kGloss[kind] * (1.0 - parts.x) * (kind == 7u ? 1.0 - 0.8 * parts.y : 1.0);
  const float lit = feetLit(worldPoint, 0.0015);
  const float key = max(dot(n, kFeetToKey), 0.0) * lit * feetPool(worldPoint);
  const vec3 halfway = normalize(kFeetToKey + toEye);
  const float shine = pow(max(dot(n, halfway), 0.0), mix(12.0, 90.0, gloss)) * gloss * 1.6 * lit;
  const float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.35;
  const float sky = 0.5 + 0.5 * n.y;
  vec3 light = base * (kFeetKeyColour * key + kFeetFillColour * sky * 2.2) + kFeetKeyColour * shine * feetPool(worldPoint);
  light += vec3(0.55, 0.35, 0.28) * rim * (0.3 + gloss);
  light *= 1.0 - 0.88 * parts.z;
  colour = vec4(light, 1.0);
  normalDepth = vec4(n, 1.0 / gl_FragCoord.w);
  number = uint(shoe.number + 0.5);
}
