#version 460
// The live stage over the baked hall: the stage lamps brighten with the players, each player's meter lights its
// lamps from the foot up in green, amber and red with its hold mark above, and throws its light on the boards
// around it; the conductor's arm and baton beat the bar, the baton's tip catching the light, brightest as a
// new phrase begins. Live figures hide behind the hall by the distance the bake stored along each ray.
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
#include "orchestraHall.glsl"

layout(set = 0, binding = 96) uniform texture2D housePicture;
layout(set = 0, binding = 97) uniform texture2D stagePicture;
layout(set = 0, binding = 161) uniform sampler hallNearest;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kLamps = 16;

vec3 lampColour(float height) {
  return height < 0.6 ? vec3(0.25, 2.2, 0.45) : height < 0.85 ? vec3(2.4, 1.3, 0.12) : vec3(3.0, 0.25, 0.12);
}

// Where the ray crosses a meter's lamp face, and the lamps' light there; the distance along the ray in w.
vec4 meterFace(vec3 ray, int i, float hallDistance) {
  const vec3 centre = meterCentre(i);
  const float face = centre.z - kMeterHalf.z - 0.013;
  if (ray.z <= 0.0) return vec4(0.0, 0.0, 0.0, -1.0);
  const float t = (face - kEye.z) / ray.z;
  if (t <= 0.0 || t > hallDistance + 0.03) return vec4(0.0, 0.0, 0.0, -1.0);
  const vec3 at = kEye + ray * t - centre;
  const vec2 local = vec2(at.x / (kMeterHalf.x - 0.018), (at.y + kMeterHalf.y) / (2.0 * kMeterHalf.y));
  if (abs(local.x) > 1.0 || local.y < 0.03 || local.y > 0.97) return vec4(0.0, 0.0, 0.0, -1.0);
  const float height = (local.y - 0.03) / 0.94;
  const float lamp = floor(height * float(kLamps));
  const float middle = (lamp + 0.5) / float(kLamps);
  const vec2 inLamp = vec2(local.x, fract(height * float(kLamps)) * 2.0 - 1.0);
  const float shape = smoothstep(1.0, 0.7, max(abs(inLamp.x), abs(inLamp.y)));
  const float holdLamp = floor(clamp(meterHold(i), 0.0, 0.999) * float(kLamps));
  const float lit = middle < meterLevel(i) ? 1.0 : 0.0;
  const float held = lamp == holdLamp && meterHold(i) > 0.02 ? 1.0 : 0.0;
  const vec3 light = lampColour(middle) * (0.05 + max(lit, held * 1.2)) * shape;
  return vec4(light, t);
}

// The closest approach of the ray to a segment from a to b: the distance between them and the ray's distance.
vec2 nearSegment(vec3 ray, vec3 a, vec3 b) {
  const vec3 along = b - a;
  const vec3 fromA = kEye - a;
  const float aa = dot(along, along), ab = dot(along, ray);
  const float denominator = aa - ab * ab;
  const float s = denominator > 1e-9 ? clamp((dot(along, fromA) - ab * dot(ray, fromA)) / denominator, 0.0, 1.0)
                                     : 0.0;
  const vec3 onSegment = a + along * s;
  const float t = max(dot(onSegment - kEye, ray), 0.0);
  return vec2(length(kEye + ray * t - onSegment), t);
}

// How much of a pixel a rod of radius r covers at the ray's closest approach, a pixel being `pixel` radians
// across: thin rods fade rather than break up into steps.
float coverage(vec2 near, float r, float pixel) {
  const float across = max(pixel * near.y, 1e-5);
  return clamp((r + 0.5 * across - near.x) / across, 0.0, 1.0) * min(2.0 * r / across + 0.35, 1.0);
}

void main() {
  const ivec2 texel = ivec2(gl_FragCoord.xy);
  const vec4 house = texelFetch(sampler2D(housePicture, hallNearest), texel, 0);
  const vec4 stage = texelFetch(sampler2D(stagePicture, hallNearest), texel, 0);
  const vec3 ray = hallRay(pictureCoordinate);
  const float hallDistance = stage.w;
  const vec3 surface = kEye + ray * hallDistance;
  float loudness = 0.0;
  [[dont_unroll]] for (int i = 0; i < kPlayers; ++i) loudness += meterLevel(i);
  loudness /= float(kPlayers);
  const float flourish = orchestra.rows[4].x;
  const float bloom = flourish >= 0.0 ? sin(3.14159 * flourish) : 0.0;
  vec3 light = house.rgb + stage.rgb * (0.55 + 0.9 * loudness + 0.25 * bloom);

  // The meters' own light on what lies around them: it fades within a seat or two, so only the two meters
  // nearest across light a point.
  const float upward = clamp(house.a, 0.0, 1.0);
  // The hall keeps no colours of its surfaces, so how bright a surface came out stands for how much it reflects:
  // the boards take the meters' light, the players' dark clothes hardly any.
  const float reflects = clamp(2.0 * dot(house.rgb + stage.rgb, vec3(0.3, 0.5, 0.2)), 0.0, 1.0);
  const float across = clamp((surface.x - kMeterOffset.x + 2.9) / (5.8 / 7.0), 0.0, 7.0);
  const int nearest = int(floor(across));
  [[dont_unroll]] for (int i = nearest; i <= min(nearest + 1, kPlayers - 1); ++i) {
    const float level = meterLevel(i);
    const vec3 source = meterCentre(i) + vec3(0.0, (level - 0.5) * kMeterHalf.y, -0.12);
    const vec3 toSource = source - surface;
    const float d2 = dot(toSource, toSource);
    const float facing = mix(0.1, max(toSource.y, 0.0) * inversesqrt(d2) * 0.5 + 0.5, upward);
    light += lampColour(0.5 * level) * level * level * 0.05 * facing * reflects / (0.1 + d2);
  }
  // The lamp faces stand nearly in one plane across the stage, so where the ray crosses it picks the one or two
  // meters it can meet.
  const float crossing = (3.1 - kEye.z) / max(ray.z, 1e-4);
  const float seen = clamp((kEye.x + ray.x * crossing - kMeterOffset.x + 2.9) / (5.8 / 7.0), 0.0, 7.0);
  const int first = int(floor(seen));
  [[dont_unroll]] for (int i = first; i <= min(first + 1, kPlayers - 1); ++i) {
    const vec4 lamps = meterFace(ray, i, hallDistance);
    if (lamps.w > 0.0) light = lamps.rgb;
  }

  // The conductor's right arm and the baton, in front of whatever of the hall they pass.
  const float pixel = 2.0 * abs(dFdy(pictureCoordinate.y)) / kFocal;
  const vec3 hand = vec3(orchestra.rows[2].xy, orchestra.rows[2].z);
  const vec3 tip = orchestra.rows[3].xyz;
  const vec2 arm = nearSegment(ray, kShoulder, hand);
  if (arm.y < hallDistance) {
    const float cover = coverage(arm, 0.055, pixel);
    light = mix(light, vec3(0.035, 0.032, 0.034) * (0.6 + 0.9 * loudness), cover);
  }
  const vec2 baton = nearSegment(ray, hand, tip);
  if (baton.y < hallDistance + 0.02) {
    light = mix(light, vec3(1.6, 1.5, 1.3), coverage(baton, 0.008, pixel));
  }
  const vec2 spark = nearSegment(ray, tip, tip);
  const float sparkle = 0.25 + max(bloom, 0.0) * 2.0;
  if (spark.y < hallDistance + 0.05) light += vec3(2.0, 1.7, 1.2) * sparkle * exp(-spark.x * spark.x / 0.0004);

  // A soft shoulder that keeps the lamps from clipping, and a darkened edge round the box's view.
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(hallAspect(), 1.0);
  const float vignette = 1.0 - 0.4 * smoothstep(0.35, 1.0, length(centred));
  colour = vec4(light / (1.0 + 0.25 * light) * vignette, 1.0);
}
