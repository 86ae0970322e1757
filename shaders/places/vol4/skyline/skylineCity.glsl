// The Skyline's values block, its camera on the near bank of the river and the towers' layout, shared by the
// sky, tower and lamp draws so that a tower's lamps sit on its roof and its reflection under it.
#ifndef SKYLINE_CITY_GLSL
#define SKYLINE_CITY_GLSL

#include "lowbias32.glsl"

#ifdef SKYLINE_VERTEX
layout(std430, set = 0, binding = 0) readonly buffer SkylineBlock { vec4 rows[20]; } city;
#else
layout(std430, set = 0, binding = 16) readonly buffer SkylineBlock { vec4 rows[20]; } city;
#endif

const float kEyeHeight = 9.0;
const float kFarBank = 1600.0;
const float kGround = 4.0;
const float kSlot = 44.0;
const float kStorey = 4.5;
const float kColumn = 4.0;  // a window and the wall beside it, across a face
const float kPi = 3.14159265;

float halfView() { return city.rows[0].z; }
float pictureAspect() { return max(city.rows[0].w, 0.1); }
vec2 tilt() { return city.rows[1].xy; }
bool mirrored() { return city.rows[1].z > 0.5; }
int firstSlot() { return floatBitsToInt(city.rows[2].x); }
int towerCount() { return floatBitsToInt(city.rows[2].y); }
int partsPerTower() { return floatBitsToInt(city.rows[2].z); }
int eventCount() { return floatBitsToInt(city.rows[2].w); }
vec3 moonDirection() { return city.rows[3].xyz; }
float moonRadius() { return city.rows[3].w; }
vec4 levels() { return city.rows[4]; }
vec4 holds() { return city.rows[5]; }
float skyGlow() { return city.rows[6].x; }
float barPhase() { return city.rows[6].y; }
float flash() { return city.rows[6].z; }
vec4 melody() { return city.rows[7]; }
vec4 cityEvent(int i) { return city.rows[8 + i]; }
// The city's slide in units; a quarter of it is the time in seconds.
float slide() { return float(firstSlot()) * kSlot + city.rows[0].x; }

float unitOf(uint x) { return float(x & 0xFFFFFFu) / 16777216.0; }
float towerRandom(uint id, uint salt) { return unitOf(lowbias32(id * 0x9E3779B9u + salt * 0x85EBCA6Bu + 0x165667B1u)); }

// The view's axes: the camera looks along +z, tilted up a little, from kEyeHeight over the water.
vec3 viewForward() { return vec3(0.0, tilt().x, tilt().y); }
vec3 viewUp() { return vec3(0.0, tilt().y, -tilt().x); }

vec4 clipOf(vec3 world) {
  const vec3 p = world - vec3(0.0, kEyeHeight, 0.0);
  const float depth = dot(p, viewForward());
  const float across = p.x / (halfView() * pictureAspect());
  const float up = dot(p, viewUp()) / halfView();
  // Depth 0 at 10 units, toward 1 far away: less-or-equal keeps the nearer surface.
  return vec4(across, up, depth - 10.0, depth);
}

// The ray of a picture coordinate ((0, 0) top left).
vec3 viewRay(vec2 picture) {
  const vec2 screen = vec2((picture.x * 2.0 - 1.0) * pictureAspect(), 1.0 - picture.y * 2.0) * halfView();
  return normalize(viewForward() + vec3(screen.x, 0.0, 0.0) + viewUp() * screen.y);
}

// One tower: where it stands, its size, its storeys and its style, from its place in the draw and the slide.
struct Tower {
  uint id;
  vec3 base;  // the middle of its footprint at ground level
  vec2 size;  // width across, depth away
  int parts;  // parts of two storeys each
  int setback;  // the part from which it narrows
  int crown;  // 0 flat roof, 1 stepped crown, 2 spire, 3 mast
  int band;  // 0 low, 1 middle, 2 high
  float warmth;  // share of its windows lit warm rather than cool
};

uint towerIdOf(int index) { return uint(((index >> 1) + firstSlot()) * 2 + (index & 1)); }

// Its parts alone: cheap enough for the many vertices of the draw that have nothing to draw.
int towerParts(int index) {
  const uint id = towerIdOf(index);
  const float r2 = towerRandom(id, 3u);
  const float tall = (index & 1) == 0 ? 5.0 + 20.0 * r2 * r2 : 9.0 + 33.0 * r2 * sqrt(r2);
  return clamp(int(tall), 3, partsPerTower());
}

Tower towerOf(int index) {
  Tower tower;
  const int row = index & 1;
  const int column = index >> 1;
  const int columns = max(towerCount() / 2, 1);
  tower.id = towerIdOf(index);
  const float x = (float(column) - float(columns) * 0.5) * kSlot + float(row) * kSlot * 0.5 - city.rows[0].x;
  const float r0 = towerRandom(tower.id, 1u), r1 = towerRandom(tower.id, 2u), r2 = towerRandom(tower.id, 3u);
  const float r3 = towerRandom(tower.id, 4u), r4 = towerRandom(tower.id, 5u);
  const float z = row == 0 ? 1700.0 + 130.0 * r0 : 1880.0 + 220.0 * r0;
  tower.base = vec3(x + (r1 - 0.5) * 6.0, kGround, z);
  tower.size = row == 0 ? vec2(20.0 + 14.0 * r1, 18.0 + 14.0 * r2) : vec2(26.0 + 16.0 * r1, 24.0 + 14.0 * r2);
  tower.parts = towerParts(index);
  tower.setback = r3 < 0.45 ? tower.parts : int(float(tower.parts) * (0.55 + 0.3 * r4));
  tower.crown = tower.parts > 18 ? int(r3 * 4.0) : (r3 < 0.7 ? 0 : 1);
  tower.band = int(r4 * 3.0);
  tower.warmth = fract(r0 * 7.13 + r3);
  return tower;
}

// The tower's width at a part: narrower above its setback, narrower again near the top of a tall one.
float widthAt(Tower tower, int part) {
  float w = tower.size.x;
  if (part >= tower.setback) w *= 0.74;
  if (tower.parts > 20 && part >= tower.parts - 3 && tower.crown == 1) w *= 0.8;
  return w;
}

float roofHeight(Tower tower) { return kGround + float(tower.parts) * 2.0 * kStorey; }

// A full colour of a hue, 0 to 1 round the colour circle.
vec3 rgbOfHue(float hue) { return clamp(abs(fract(hue + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0); }

#endif
