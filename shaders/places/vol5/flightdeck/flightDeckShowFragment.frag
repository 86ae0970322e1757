#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The Flight Deck on screen: the baked night, and over it every needle the music moves. Luminous needles and
// ticks glow on the black faces: airspeed, the artificial horizon banking and pitching, the altimeter winding
// with the flight clock, the turn needle, the heading card, the rate of climb, the twelve engine gauges (one for
// each twelfth of the bands) and the clock. Outside, a shooting star crosses the sky now and then, and once in a
// while another aircraft's lights go by over the cloud.
#include "flightDeckScene.glsl"
#include "filmShoulder.glsl"
layout(std430, set = 0, binding = 16) readonly buffer DeckBlock { vec4 rows[11]; } deckBlock;
layout(set = 0, binding = 96) uniform texture2D shownPicture;
layout(set = 0, binding = 97) uniform texture2D bestPicture;
layout(set = 0, binding = 98) uniform texture2D meetsPicture;
layout(set = 0, binding = 160) uniform sampler deckLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const vec3 kLuminous = vec3(0.75, 0.95, 0.7);

float meter(int i) { return deckBlock.rows[4 + i / 4][i % 4]; }

// How near a point of a face lies to a needle from its middle toward `angle` (clockwise from twelve o'clock).
float needle(vec2 at, float angle, float reach, float width) {
  const vec2 way = vec2(sin(angle), cos(angle));
  const float along = clamp(dot(at, way), -0.12, reach);
  const float off = length(at - way * along);
  return 1.0 - smoothstep(width * 0.6, width * 1.4, off);
}

float sweep(float value) { return (-0.75 + 1.5 * clamp(value, 0.0, 1.0)) * PI; }

vec3 faceOf(int number, vec2 at, vec3 light) {
  const float r = length(at);
  const float glow = 0.55 + 0.5 * deckBlock.rows[1].w;
  const float angle = atan(at.x, at.y);
  const float ticks = number == 4 ? 36.0 : number >= 6 && number < 18 ? 10.0 : 20.0;
  if (r > 1.0) return light;
  float lit = 0.0;
  if (number == 1) {  // the horizon: sky above, earth below, banked and pitched
    const vec4 attitude = deckBlock.rows[1];
    const vec2 turned = vec2(cos(attitude.y) * at.x - sin(attitude.y) * at.y, sin(attitude.y) * at.x + cos(attitude.y) * at.y);
    if (r < 0.8) {
      light = turned.y > -attitude.z * 0.35 ? vec3(0.06, 0.12, 0.26) : vec3(0.16, 0.08, 0.03);
      lit += (1.0 - smoothstep(0.015, 0.04, abs(turned.y + attitude.z * 0.35))) * 0.8;
      const float wings = step(abs(at.y + 0.05), 0.03) * step(0.15, abs(at.x)) * step(abs(at.x), 0.5);
      light = mix(light, vec3(1.2, 0.55, 0.12), wings);
    }
  } else {
    lit += step(0.78, r) * step(r, 0.95) *
           step(abs(fract(angle / (2.0 * PI) * ticks + 0.5) - 0.5), r > 0.86 ? 0.09 : 0.05) * 0.35;
  }
  if (number == 0) lit += needle(at, sweep(deckBlock.rows[1].x), 0.85, 0.05);
  if (number == 2) {
    lit += needle(at, deckBlock.rows[0].y / 64.0 * 2.0 * PI, 0.85, 0.04);
    lit += needle(at, deckBlock.rows[2].w * 2.0 * PI, 0.55, 0.07);
  }
  if (number == 3) lit += needle(at, PI * 0.5 + deckBlock.rows[1].y * 1.4, 0.7, 0.05) +
                          needle(at, -PI * 0.5 + deckBlock.rows[1].y * 1.4, 0.7, 0.05);
  if (number == 4) {  // the card turns under a fixed lubber line; its north is marked
    const float north = abs(mod(angle + deckBlock.rows[0].z + PI, 2.0 * PI) - PI);
    lit += step(north, 0.12) * step(0.6, r) * step(r, 0.78) * 1.4;
    lit += needle(at, 0.0, 0.95, 0.03) * step(0.8, r);
  }
  if (number == 5) lit += needle(at, -PI * 0.5 + deckBlock.rows[0].w * 0.8 * PI, 0.85, 0.05);
  if (number >= 6 && number < 18) lit += needle(at, sweep(meter(number - 6)), 0.85, 0.08);
  if (number == 18) {
    lit += needle(at, deckBlock.rows[2].x * 2.0 * PI, 0.9, 0.03);
    lit += needle(at, deckBlock.rows[2].y * 2.0 * PI, 0.75, 0.05);
    lit += needle(at, deckBlock.rows[2].z * 2.0 * PI, 0.5, 0.07);
  }
  lit += (1.0 - smoothstep(0.05, 0.09, r)) * 0.6;  // the needles' hub
  return light + kLuminous * lit * glow;
}

// A point of the sky as the streak's and the pass's coordinates see it: across and up from ahead.
vec2 skyPoint(vec3 way) { return vec2(way.x, way.y) / max(-way.z, 1e-3); }

float segmentNearness(vec2 p, vec2 a, vec2 b, float width) {
  const vec2 ab = b - a;
  const float along = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-8), 0.0, 1.0);
  return exp(-pow(length(p - a - ab * along) / width, 2.0)) * (0.25 + 0.75 * along);
}

vec3 outside(vec3 way, vec3 light) {
  const vec2 p = skyPoint(way);
  const vec4 streak = deckBlock.rows[10];
  if (deckBlock.rows[7].x > 0.0) {
    const vec2 head = streak.xy * vec2(1.4, 1.2) + vec2(0.22, 0.12), tail = streak.zw * vec2(1.4, 1.2) + vec2(0.22, 0.12);
    light += vec3(0.9, 0.95, 1.0) * 3.0 * deckBlock.rows[7].x * segmentNearness(p, tail, head, 0.004);
  }
  const float q = deckBlock.rows[7].y;
  if (q >= 0.0 && deckBlock.rows[9].z > 0.0) {
    const vec4 pass = deckBlock.rows[9];
    const vec2 centre = vec2(pass.x * mix(1.3, -1.3, q) + 0.22, -0.06 + 0.012 * pass.y);
    const float span = pass.z * 0.0016, nose = pass.w * 0.0022;
    const vec2 d = p - centre;
    const float body = 1.0 - smoothstep(0.8, 1.0, length(d / vec2(nose, span * 0.12)));
    const float wing = 1.0 - smoothstep(0.8, 1.0, length(d / vec2(span * 0.1, span)));
    light = mix(light, vec3(0.012, 0.014, 0.02), max(body, wing) * 0.9);
    const float strobe = step(fract(deckBlock.rows[7].z * 2.0), 0.08) * (0.6 + abs(deckBlock.rows[8].x));
    light += vec3(2.0, 0.1, 0.05) * exp(-pow(length(d - vec2(0.0, -span)) / 0.0025, 2.0));
    light += vec3(0.1, 2.0, 0.4) * exp(-pow(length(d - vec2(0.0, span)) / 0.0025, 2.0));
    light += vec3(3.0) * strobe * exp(-pow(length(d - vec2(-nose, 0.0)) / 0.003, 2.0));
  }
  return light;
}

vec3 tone(vec3 light) {
  return filmShoulder(light * 2.4);
}

void main() {
  vec3 light = texture(sampler2D(shownPicture, deckLinear), pictureCoordinate).rgb;
  const ivec2 size = textureSize(meetsPicture, 0);
  const vec4 meets = texelFetch(meetsPicture, clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1), 0);
  if (meets.x == 2.0) light = faceOf(int(meets.y + 0.5), meets.zw, light);
  else if (meets.x == 0.0) light = outside(meets.yzw, light);
  else light *= 1.0 + 0.3 * abs(deckBlock.rows[8].x);  // the flood lamp breathes with the beat
  colour = vec4(tone(light), 1.0);
}
