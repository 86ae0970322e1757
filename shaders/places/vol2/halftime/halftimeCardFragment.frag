#version 460
// A card's face: one colour taken from the middle of its share of the slot's picture, so the block reads as a
// mosaic. A plain slot shows white cards; the silence message inks its letters red on white; chosen pictures
// and projected places give their own colours. Held long, the picture tires toward grey.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"

layout(set = 0, binding = 96) uniform texture2D firstPicture;
layout(set = 0, binding = 97) uniform texture2D secondPicture;
layout(set = 0, binding = 160) uniform sampler linearClamp;

layout(location = 0) in vec3 scenePoint;
layout(location = 1) in vec3 sceneNormal;
layout(location = 2) flat in vec2 pictureSpot;
layout(location = 3) flat in int slot;
layout(location = 4) in float turnShade;
layout(location = 0) out vec4 colour;

const vec3 kWhiteCard = vec3(0.86, 0.86, 0.84);
const vec3 kInk = vec3(0.62, 0.03, 0.05);

vec3 cardFace() {
  const int kind = slotKind(slot);
  if (kind == 0) return kWhiteCard;
  // Chosen pictures keep their rows from the bottom up; the card picture and projected places from the top.
  const vec2 spot = kind == 2 ? vec2(pictureSpot.x, 1.0 - pictureSpot.y) : pictureSpot;
  const vec4 texel = slot == 0 ? textureLod(sampler2D(firstPicture, linearClamp), spot, 0.0)
                               : textureLod(sampler2D(secondPicture, linearClamp), spot, 0.0);
  if (kind == 1) return mix(kWhiteCard, kInk, texel.r);
  vec3 c = max(texel.rgb, vec3(0.0));
  if (kind == 3) c = c / (1.0 + c);  // a projected place's light is open-ended
  return c;
}

void main() {
  vec3 face = cardFace();
  const float grey = dot(face, vec3(0.3, 0.59, 0.11));
  face = mix(face, vec3(grey * 0.8), cardFade() * 0.6);
  // Cards are read, not modelled: the light of the hour tints them, but never hides the picture.
  const vec3 light = lightAt(normalize(sceneNormal), scenePoint);
  const vec3 lit = face * (0.45 + 0.55 * min(light, vec3(1.6))) * (0.55 + 0.45 * turnShade);
  colour = vec4(exposed(inAir(lit, scenePoint)), 1.0);
}
