#version 460
// The blimp: a silver hull with its fins and gondola, a screen on its flank showing what the cards show.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"

layout(set = 0, binding = 96) uniform texture2D shownPicture;
layout(set = 0, binding = 160) uniform sampler linearClamp;

layout(location = 0) in vec2 hullPlace;
layout(location = 1) in vec3 scenePoint;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 h = hullPlace;
  const float hull = h.x * h.x / 0.92 + h.y * h.y / 0.36;
  const bool fin = h.x < -0.62 && abs(h.y) < 0.95 - (h.x + 1.0) * 1.4 && abs(h.y) > 0.2;
  const bool gondola = abs(h.x + 0.05) < 0.14 && h.y < -0.5 && h.y > -0.72;
  if (hull > 1.0 && !fin && !gondola) discard;
  // The hull's roundness: light from above on its upper half, shadow underneath.
  const float round = sqrt(max(1.0 - hull, 0.0));
  const vec3 normal = normalize(vec3(0.0, h.y / 0.6, -max(round, 0.15)));
  vec3 albedo = fin ? vec3(0.55, 0.06, 0.06) : (gondola ? vec3(0.12, 0.12, 0.14) : vec3(0.7, 0.72, 0.75));
  vec3 glow = vec3(0.0);
  // The screen on the flank, as wide as the picture it shows allows.
  const float screenHeight = 0.34;
  const float screenWidth = min(screenHeight * blimpAspect() * 10.0 / 28.0, 0.5);
  const vec2 onScreen = vec2(h.x / screenWidth, h.y / screenHeight) * 0.5 + 0.5;
  if (hull <= 1.0 && all(greaterThan(onScreen, vec2(0.0))) && all(lessThan(onScreen, vec2(1.0)))) {
    const int kind = blimpKind();
    // Chosen pictures keep their rows from the bottom up; the card picture and projected places from the top.
    const float across = blimpHeading() < 0.0 ? 1.0 - onScreen.x : onScreen.x;
    const vec2 spot = vec2(across, kind == 2 ? onScreen.y : 1.0 - onScreen.y);
    const vec4 texel = textureLod(sampler2D(shownPicture, linearClamp), spot, 0.0);
    vec3 picture = kind == 0 ? vec3(0.86) : (kind == 1 ? mix(vec3(0.86), vec3(0.62, 0.03, 0.05), texel.r) : texel.rgb);
    if (kind == 3) picture = picture / (1.0 + picture);
    albedo = vec3(0.0);
    glow = picture * 1.1;
  }
  const vec3 lit = albedo * lightAt(normal, scenePoint) * (0.6 + 0.4 * round) + glow;
  colour = vec4(exposed(inAir(lit, scenePoint)), 1.0);
}
