// The Filling Station on screen: the baked blue hour, and over it what the music moves. The sign's five neon
// letters glow each with its fifth of the bands; the pumps' glass globes fill with amber fuel; each pump's
// figure rolls to a new price every 16 beats and sways between; people in the diner's window nod with the music,
// mirrored in the puddles; the lamp pulses every four beats and its flies circle it, gathering in silence. The
// including fragment says how many of the flies it draws, STATION_FLIES_DRAWN, the first of them.
#include "stationScene.glsl"
#include "filmShoulder.glsl"
layout(std430, set = 0, binding = 16) readonly buffer StationBlock { vec4 rows[6]; float flies[900]; } block;
layout(set = 0, binding = 96) uniform texture2D shownPicture;
layout(set = 0, binding = 97) uniform texture2D bestPicture;
// The bake's paint guide, when its pixels are those of the shown picture (guided.x 1), else none (0).
layout(std430, set = 0, binding = 17) readonly buffer StationGuided { vec4 guided; } guidance;
layout(set = 0, binding = 98) uniform texture2D paintGuide;
layout(set = 0, binding = 160) uniform sampler stationLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// "DINER" in rows of five cells, top row first, the leftmost cell the highest bit.
const int kGlyphs[35] = int[35](30, 17, 17, 17, 17, 17, 30,  14, 4, 4, 4, 4, 4, 14,  17, 25, 21, 19, 17, 17, 17,
                                31, 16, 16, 30, 16, 16, 31,  30, 17, 17, 30, 20, 18, 17);

float letterGlow(int letter) { return letter < 4 ? block.rows[1][letter] : block.rows[2].x; }

// Where the line from `origin` crosses the upright plane z = planeZ ahead of it, or none.
bool onPlaneFrom(vec3 origin, vec3 way, float planeZ, out vec2 at) {
  at = vec2(0.0);
  if (way.z >= -1e-5) return false;
  const float t = (planeZ - origin.z) / way.z;
  at = (origin + way * t).xy;
  return t > 0.0;
}

bool onPlane(vec3 way, float planeZ, out vec2 at) { return onPlaneFrom(kEye, way, planeZ, at); }

vec3 sign(vec3 way, vec3 light) {
  vec2 at;
  if (!onPlane(way, kSignZ, at)) return light;
  const vec2 size = kSignHigh - kSignLow;
  const vec2 u = (at - kSignLow) / size;
  if (any(lessThan(u, vec2(-0.05))) || any(greaterThan(u, vec2(1.05)))) return light;
  const int letter = clamp(int(floor(u.x * 5.0)), 0, 4);
  const vec2 cell = vec2(fract(u.x * 5.0) * 7.0 - 1.0, (1.0 - u.y) * 9.0 - 1.0);  // 5 by 7 cells with margins
  float nearest = 9.0;
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 5; ++column) {
      if ((kGlyphs[letter * 7 + row] & (16 >> column)) == 0) continue;
      nearest = min(nearest, length(cell - vec2(float(column) + 0.5, float(row) + 0.5)));
    }
  }
  const float glow = letterGlow(letter);
  const bool inside = all(greaterThanEqual(u, vec2(0.0))) && all(lessThanEqual(u, vec2(1.0)));
  const float tube = inside ? 1.0 - smoothstep(0.55, 0.75, nearest) : 0.0;
  return light + vec3(1.7, 0.22, 0.32) * glow * (tube * 2.2 + exp(-nearest * 1.1) * 0.35) * (0.2 + 0.8 * glow);
}

// One digit of seven segments in a cell 0..1 wide and 0..1 high.
float digit(int value, vec2 p) {
  const int segments[10] = int[10](0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F);
  const int lit = segments[clamp(value, 0, 9)];
  const vec2 q = (p - 0.5) * vec2(2.0, 2.0);
  float on = 0.0;
  const vec4 bars[7] = vec4[7](vec4(0.0, 0.9, 1.0, 0.0), vec4(0.7, 0.45, 0.0, 1.0), vec4(0.7, -0.45, 0.0, 1.0),
                               vec4(0.0, -0.9, 1.0, 0.0), vec4(-0.7, -0.45, 0.0, 1.0), vec4(-0.7, 0.45, 0.0, 1.0),
                               vec4(0.0, 0.0, 1.0, 0.0));
  for (int s = 0; s < 7; ++s) {
    if ((lit & (1 << s)) == 0) continue;
    const vec2 d = abs(q - bars[s].xy);
    const vec2 extent = bars[s].z > 0.5 ? vec2(0.55, 0.1) : vec2(0.1, 0.4);
    on = max(on, step(d.x, extent.x) * step(d.y, extent.y));
  }
  return on;
}

vec3 pumps(vec3 way, vec3 light) {
  const vec4 pump = block.rows[4];
  for (int p = 0; p < 2; ++p) {
    // The glass globe fills from below with amber fuel, each with its own glass's level.
    const vec3 o = kEye - stGlobeCentre(p);
    const float b = dot(o, way), disc = b * b - (dot(o, o) - kGlobeRadius * kGlobeRadius);
    if (disc > 0.0) {
      const float height = (o + way * (-b - sqrt(disc))).y / kGlobeRadius * 0.5 + 0.5;
      const float level = block.rows[3][p];
      light += vec3(1.4, 0.7, 0.15) * (1.0 - smoothstep(level - 0.03, level + 0.03, height)) * 0.9;
    }
    // The figure on the pump's face: four digits, a point before the last two, rolling and swaying.
    vec2 at;
    if (!onPlane(way, -0.5 + kPumpSize.z, at)) continue;
    vec2 local = (at - vec2(kPumpX[p], 1.22)) / vec2(0.26, 0.1);
    local = mat2(cos(pump.z * 0.06), -sin(pump.z * 0.06), sin(pump.z * 0.06), cos(pump.z * 0.06)) * local;
    if (abs(local.x) > 1.1 || abs(local.y) > 1.2) continue;
    light = mix(light, vec3(0.01, 0.012, 0.01), 0.85);
    local.y += pump.y * 0.5;
    const int cents = int(floor(pump.x * 100.0 + 0.5)) + p * 7;
    const int column = int(floor((local.x + 1.0) * 2.0));
    if (column >= (cents < 1000 ? 1 : 0) && column < 4 && abs(local.y) < 0.9) {
      const int value = (cents / int(pow(10.0, float(3 - column)))) % 10;
      const vec2 cell = vec2(fract((local.x + 1.0) * 2.0), local.y * 0.55 + 0.5);
      const float lit = digit(value, vec2((cell.x - 0.15) / 0.7, cell.y));
      light += vec3(0.4, 1.6, 0.5) * lit * (1.0 - abs(pump.y) * 0.5);
    }
    if (length(local - vec2(0.0, -0.75)) < 0.07) light += vec3(0.4, 1.6, 0.5);
  }
  return light;
}

bool inWindow(vec2 at) { return all(greaterThan(at, kWindowLow)) && all(lessThan(at, kWindowHigh)); }

// Whether one of the three people, nodding with the music, stands at the window's point `at`. They sit too far
// apart ever to overlap.
bool someoneAt(vec2 at) {
  const float presence = block.rows[2].w * 2.0 - 1.0;
  const float phase = block.rows[5].x;
  const float seats[3] = float[3](-5.3, -3.6, -1.7);
  for (int i = 0; i < 3; ++i) {
    const float nod = sin(phase * (1.0 + 0.3 * float(i)) * 2.0 + float(i)) * 0.06 * presence;
    const vec2 head = vec2(seats[i] + nod * 0.5, 1.86 + nod);
    const float body = length((at - vec2(seats[i], 1.2)) / vec2(0.42, 0.5));
    if (length(at - head) < 0.16 || (body < 1.0 && at.y < 1.62)) return true;
  }
  return false;
}

// A person standing dark before the light behind them.
vec3 personBefore(vec3 light) { return mix(light, vec3(0.03, 0.02, 0.02), 0.97); }

vec3 people(vec3 way, vec3 light) {
  vec2 at;
  return onPlane(way, -1.0, at) && inWindow(at) && someoneAt(at) ? personBefore(light) : light;
}

// The people again where a puddle mirrors the window: in the share of the light that the puddle turns back from
// the window, they stand dark before it.
vec3 mirroredPeople(vec3 way, vec3 light) {
  if (way.y > -1e-4) return light;
  const vec3 ground = kEye + way * (kEye.y / -way.y);
  const vec3 back = vec3(way.x, -way.y, way.z);
  vec2 at;
  // Only a mirrored person changes the light: the wetness and the two traces, the costliest steps here, are spared
  // over the rest of the mirrored window and over dry ground.
  if (!onPlaneFrom(ground, back, -1.0, at) || !inWindow(at) || !someoneAt(at)) return light;
  const float wetness = stWetness(ground.xz);
  if (wetness <= 0.0) return light;
  if (stTrace(kEye, way).kind != 1.0 || stTrace(ground + vec3(0.0, 1e-3, 0.0), back).kind != 3.0) return light;
  const float share = stSheen(ground.xz, wetness, way.y) * wetness;
  const float mirrored = clamp(share * stLuminance(kWindowGlow) / max(stLuminance(light), 1e-4), 0.0, 1.0);
  return mix(light, personBefore(light), mirrored);
}

vec3 lampAndFlies(vec3 way, vec3 light) {
  const vec3 toLamp = kLamp - kEye;
  const float along = dot(toLamp, way);
  const float miss = length(toLamp - way * along);
  light += kLampLight * block.rows[4].w * exp(-miss * miss / 0.5) * 0.35;
  if (miss > 2.2) return light;
  const float speed = block.rows[5].y;
  float specks = 0.0;
  for (int k = 0; k < STATION_FLIES_DRAWN; ++k) {
    const vec3 fly = kLamp + vec3(block.flies[3 * k], block.flies[3 * k + 1], block.flies[3 * k + 2]) * 2.4;
    const vec3 to = fly - kEye;
    const float d = length(to - way * dot(to, way));
    specks += exp(-d * d / 0.00025);
  }
  return light + vec3(1.4, 1.1, 0.6) * min(specks, 2.0) * (0.3 + 0.7 * speed);
}

vec3 tone(vec3 light) {
  return filmShoulder(light * 1.8);
}

// How much of this pixel, `pixel` picture units across, lies in still water: its wetness against the water's
// line, over how much the wetness changes across the pixel.
float stillWaterShare(vec2 pixel, float aspect) {
  const float wetness = stWetnessSeen(pictureCoordinate, aspect);
  const float change = abs(stWetnessSeen(pictureCoordinate + vec2(pixel.x, 0.0), aspect) - wetness) +
                       abs(stWetnessSeen(pictureCoordinate + vec2(0.0, pixel.y), aspect) - wetness);
  return clamp((wetness - 0.5) / max(change, 1e-4) + 0.5, 0.0, 1.0);
}

// What a pixel of the small picture shows of the ground, by its paint guide's kind and red: 1 still water, which
// guides as what it mirrors with the kind of the mirrored thing marked apart from the things' own (the open sky
// mirrored guides black), 0 the forecourt's asphalt or the field, -1 anything else (a thing of the scene, the sky,
// or a pixel an outline crosses).
int groundSide(float paintKind, float paintRed) {
  const float kind = paintKind * 7.0, mirrored = (kind - 1.0) / 0.3;
  if (abs(kind - 1.0) < 0.01) return paintRed < 0.005 ? 1 : 0;
  return abs(mirrored - round(mirrored)) < 0.05 && mirrored > 0.5 && mirrored < 7.5 ? 1 : -1;
}

// The baked picture at this pixel. It is traced at half the screen's size or less and smoothed on either side of
// each puddle's edge apart, so a plain stretch would step along that edge in the small picture's pixels. Where the
// nearest four of them are all forecourt and lie on both sides of the edge, as the paint guide tells, each side is
// stretched from its own pixels alone, and the two are blended by how much of this pixel lies in the water, which
// the pixel asks of the forecourt itself: the edge follows the puddle's own outline at the screen's pixels.
vec3 baked(vec3 way, float aspect) {
  const vec2 pixel = fwidth(pictureCoordinate);
  const vec3 plain = texture(sampler2D(shownPicture, stationLinear), pictureCoordinate).rgb;
  const ivec2 size = textureSize(shownPicture, 0);
  if (way.y > -1e-4 || guidance.guided.x < 0.5 || textureSize(paintGuide, 0) != size) return plain;
  // The four small pixels a plain stretch blends here, in the gather's order: (0, 1), (1, 1), (1, 0), (0, 0) from
  // the lowest.
  const vec4 kinds = textureGather(sampler2D(paintGuide, stationLinear), pictureCoordinate, 3);
  const vec4 reds = textureGather(sampler2D(paintGuide, stationLinear), pictureCoordinate, 0);
  const ivec2 corners[4] = ivec2[4](ivec2(0, 1), ivec2(1, 1), ivec2(1, 0), ivec2(0, 0));
  int sides[4];
  for (int k = 0; k < 4; ++k) {
    sides[k] = groundSide(kinds[k], reds[k]);
    if (sides[k] < 0) return plain;
  }
  if (sides[0] == sides[1] && sides[1] == sides[2] && sides[2] == sides[3]) return plain;
  const vec2 at = pictureCoordinate * vec2(size) - 0.5;
  const vec2 f = fract(at);
  vec3 sums[2] = vec3[2](vec3(0.0), vec3(0.0));
  float weights[2] = float[2](0.0, 0.0);
  for (int k = 0; k < 4; ++k) {
    const ivec2 texel = clamp(ivec2(floor(at)) + corners[k], ivec2(0), size - 1);
    const vec2 share = mix(1.0 - f, f, vec2(corners[k]));
    sums[sides[k]] += texelFetch(shownPicture, texel, 0).rgb * share.x * share.y;
    weights[sides[k]] += share.x * share.y;
  }
  return mix(sums[0] / weights[0], sums[1] / weights[1], stillWaterShare(pixel, aspect));
}

void main() {
  const float aspect = max(block.rows[0].x, 1e-3);
  const vec3 way = stEyeWay(pictureCoordinate, aspect);
  vec3 light = baked(way, aspect);
  light = people(way, light);
  light = mirroredPeople(way, light);
  light = sign(way, light);
  light = pumps(way, light);
  light = lampAndFlies(way, light);
  vec3 shown = tone(light);
  if (block.rows[0].y > 0.5) {
    const vec2 third = abs(fract(pictureCoordinate * 3.0 + 0.5) - 0.5) / (3.0 * fwidth(pictureCoordinate));
    if (min(third.x, third.y) < 0.5 && max(pictureCoordinate.x, pictureCoordinate.y) < 0.999) {
      shown = mix(shown, vec3(1.0), 0.35);
    }
  }
  colour = vec4(shown, 1.0);
}
