#version 460
// The cave as seen: the wall's rock and the paint sprayed on it in the light of the fire, the walker's
// footprints pressed into the floor, and the two clubs held up against the rock from below the picture.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(std430, set = 0, binding = 16) readonly buffer Compose {
  vec4 light, colour, glow;
  vec4 clubBase[2];
  vec4 clubTip[2];
  vec4 shape;       // aspect, wall ready
  vec4 printCount;
  vec4 printBox;
  vec4 prints[12];  // x, depth, angle, alpha (negative for a left foot)
} compose;
layout(set = 0, binding = 96) uniform texture2D wall0;
layout(set = 0, binding = 97) uniform texture2D wall1;
layout(set = 0, binding = 98) uniform texture2D fireLight;
layout(set = 0, binding = 99) uniform texture2D paint;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
#include "cave.glsl"

// A bare foot pressed into the earth, in the print's own frame (toes up the y axis), 0 outside, 1 deep inside.
float footprint(vec2 q, bool left) {
  q.x = left ? -q.x : q.x;
  float sole = length(vec2(q.x * 1.9, q.y * 1.0 + 0.01)) - 0.055;
  sole = min(sole, length(vec2((q.x + 0.008) * 2.2, q.y + 0.04)) - 0.04);
  float toes = 1.0;
  for (int t = 0; t < 5; ++t) {
    const vec2 toe = vec2(-0.025 + 0.0125 * float(t), 0.075 - 0.005 * abs(float(t) - 1.0));
    toes = min(toes, length(q - toe) - (t == 0 ? 0.011 : 0.007));
  }
  return 1.0 - smoothstep(-0.004, 0.004, min(sole, toes));
}

float prints(vec2 wall) {
  float pressed = 0.0;
  const int count = int(compose.printCount.x);
  for (int i = 0; i < count; ++i) {
    const vec4 print = compose.prints[i];
    const vec2 at = floorWall(print.xy);
    const vec2 d = wall - at;
    if (dot(d, d) > 0.04) continue;
    const float c = cos(print.z), s = sin(print.z);
    const float scale = 1.0 + 0.35 * clamp((print.y - 2.2) / 0.8, 0.0, 1.0);
    const vec2 q = vec2(c * d.x - s * d.y, (s * d.x + c * d.y) * 2.2) / scale;
    pressed = max(pressed, abs(print.w) * footprint(q, print.w < 0.0));
  }
  return pressed;
}

// A club seen from its hand below the picture: (the club's darkness, across it from -1 to 1).
vec2 club(vec2 wall, int which, float aspect) {
  const vec3 base = compose.clubBase[which].xyz, tip = compose.clubTip[which].xyz;
  const vec2 a = vec2(base.x, base.y) * 4.35 / base.z - vec2(0.0, 0.5);
  const vec2 b = vec2(tip.x, tip.y) * 4.35 / tip.z - vec2(0.0, 0.5);
  const vec2 ab = b - a;
  const float t = clamp(dot(wall - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  const vec2 back = a - ab * 2.4;
  const vec2 along = b - back;
  const float u = clamp(dot(wall - back, along) / max(dot(along, along), 1e-6), 0.0, 1.0);
  const float radius = mix(0.05, 0.085, u) * (t > 0.0 ? 1.0 : 1.0);
  const float d = length(wall - (back + along * u));
  return vec2(1.0 - smoothstep(radius * 0.8, radius, d), clamp((wall - back - along * u).x / radius, -1.0, 1.0));
}

void main() {
  const float aspect = compose.shape.x;
  const vec2 wall = pictureWall(pictureCoordinate, aspect);
  const vec4 rock = texture(sampler2D(wall0, linearClamp), pictureCoordinate);
  const vec4 facing = texture(sampler2D(wall1, linearClamp), pictureCoordinate);
  const vec3 traced = max(texture(sampler2D(fireLight, linearClamp), pictureCoordinate).rgb, vec3(0.0));
  vec3 albedo = rock.rgb;
  if (compose.glow.z > 0.5) {
    const vec4 sprayed = max(texture(sampler2D(paint, linearClamp), pictureCoordinate), vec4(0.0));
    const float cover = clamp(sprayed.a, 0.0, 1.0) * (0.7 + 0.3 * rock.a);
    albedo = mix(albedo, sprayed.rgb / max(sprayed.a, 1e-3), cover);
  }
  vec4 pressedFacing = facing;
  if (compose.printCount.x > 0.0 && wall.x > compose.printBox.x * 1.4 - 0.3 && wall.x < compose.printBox.z * 1.4 + 0.3) {
    const float pressed = prints(wall);
    albedo *= 1.0 - 0.45 * pressed;
    pressedFacing.w -= 0.3 * pressed;
  }
  vec3 radiance = albedo * caveLight(wall, pressedFacing, compose.light, compose.colour, compose.glow, traced) *
                  mix(0.55, 1.0, rock.a);
  for (int which = 0; which < 2; ++which) {
    const vec2 stick = club(wall, which, aspect);
    if (stick.x <= 0.0) continue;
    const vec3 wood = vec3(0.2, 0.12, 0.07) * (0.75 + 0.25 * cellNoise(wall * vec2(6.0, 40.0)));
    const vec3 round = normalize(vec3(stick.y, 0.0, sqrt(max(1.0 - stick.y * stick.y, 0.0))));
    const vec3 lit = wood * caveLight(wall, vec4(round, 0.6), compose.light, compose.colour, compose.glow, traced);
    radiance = mix(radiance, lit * 1.3, stick.x);
  }
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(aspect, 1.0);
  const float vignette = 1.0 - 0.35 * dot(centred, centred);
  colour = vec4(caveToneMap(radiance * vignette, compose.colour.w), 1.0);
}
