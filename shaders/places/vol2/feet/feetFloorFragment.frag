#version 460
// The stage: varnished boards of warm wood running away from the eye, each plank its own shade with its grain
// and joints, the key's pool of light on them with the shoes' shadows and a soft gleam of the varnish, the gum
// blob where it lies, and a deep red curtain in folds at the back, fading into the dark above the light.
#extension GL_GOOGLE_include_directive : require
#define FEET_BLOCK_BINDING 16
#define FEET_SHADOW_LOOKUP
#include "feetShared.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) flat in uint curtain;
layout(location = 0) out vec4 colour;
layout(location = 1) out vec4 normalDepth;
layout(location = 2) out uint number;

float feetHash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

vec3 boards(vec2 xz) {
  const float width = 0.115;
  const float plank = floor(xz.x / width);
  const float offset = feetHash(vec2(plank, 3.0)) * 1.3;
  const float pieceLength = 1.3;
  const float piece = floor((xz.y + offset) / pieceLength);
  const float tone = feetHash(vec2(plank, piece));
  vec3 wood = mix(vec3(0.36, 0.19, 0.09), vec3(0.52, 0.30, 0.15), tone);
  const float grain = sin((xz.x - plank * width) * 210.0 + 6.0 * sin(xz.y * 3.1 + tone * 9.0) + tone * 40.0);
  // Grain and seams fade where they would be finer than a pixel: nearer in a picture drawn smaller than the
  // screen's 1280 pixels across (a pixel scale below 1).
  const float near = 1.0 - smoothstep(1.8, 4.0, xz.y / clamp(feet.pixelScale, 0.25, 1.0));
  wood *= 1.0 + 0.12 * (grain - 0.5) * near;
  const float across = abs(fract(xz.x / width) - 0.5) * width;
  const float along = abs(fract((xz.y + offset) / pieceLength) - 0.5) * pieceLength;
  const float seam = smoothstep(0.0018, 0.0005, width * 0.5 - across) + smoothstep(0.0025, 0.0008, pieceLength * 0.5 - along);
  return wood * (1.0 - 0.7 * clamp(seam, 0.0, 1.0) * mix(0.35, 1.0, near));
}

vec3 curtainColour(vec3 p) {
  const float folds = 0.5 + 0.5 * sin(p.x * 9.0 + 1.7 * sin(p.x * 2.3));
  const vec3 velvet = vec3(0.30, 0.025, 0.035) * (0.35 + 0.65 * folds);
  const float pool = exp(-pow(p.x / 3.2, 2.0)) * exp(-p.y * 0.9);
  return velvet * (0.15 + 1.3 * pool);
}

void main() {
  const float depth = 1.0 / gl_FragCoord.w;
  number = 0u;
  if (curtain == 1u) {
    colour = vec4(curtainColour(worldPoint), 1.0);
    normalDepth = vec4(0.0, 0.0, -1.0, depth);
    return;
  }
  const vec3 toEye = normalize(feet.eye - worldPoint);
  const float lit = feetLit(worldPoint, 0.002);
  const float pool = feetPool(worldPoint);
  vec3 base = boards(worldPoint.xz);
  // The varnish mirrors the key as a broad gleam and the curtain's red toward the back.
  const vec3 halfway = normalize(kFeetToKey + toEye);
  const float gleam = pow(max(halfway.y, 0.0), 60.0) * 0.5;
  const float fresnel = 0.04 + 0.5 * pow(1.0 - max(toEye.y, 0.0), 5.0);
  vec3 light = base * (kFeetKeyColour * kFeetToKey.y * lit * pool + kFeetFillColour * 1.6);
  light += kFeetKeyColour * gleam * lit * pool + vec3(0.16, 0.015, 0.02) * fresnel * smoothstep(1.0, 5.0, worldPoint.z);
  if (feet.spot.w > 0.5) {
    const float d = length(worldPoint.xz - feet.spot.xy) / max(feet.spot.z, 1e-4);
    const float blob = 1.0 - smoothstep(0.85, 1.0, d);
    const vec3 gum = vec3(0.95, 0.36, 0.55) * (0.25 + 0.9 * lit * pool) + vec3(0.5) * pow(max(1.0 - d, 0.0), 6.0) * lit;
    light = mix(light, gum, blob);
    if (blob > 0.5) number = kFeetGumNumber;
  }
  colour = vec4(light, 1.0);
  normalDepth = vec4(0.0, 1.0, 0.0, depth);
}
