// What every fire kernel shares: the 96-byte block at binding 0 with a name for each constant, the cell a thread
// stands on, the light of a cell and a small value noise. Scalar cells hold heat, smoke, fuel and flame; velocity
// is in metres a second; pressure is in metres a second times cells, so that the solve needs no cell size.
layout(std430, set = 0, binding = 0) readonly buffer FireBlock {
  uint cellsX, cellsY, cellsZ, steps;
  float stepSeconds, cellSize, fireTime, relax;
  float buoyancy;       // upward push of heat, m/s^2 a unit
  float smokeWeight;    // downward pull of smoke, m/s^2 a unit
  float vorticity;      // strength of the swirl kept alive
  float burnRate;       // share of the fuel a burning cell uses a second
  float heatRelease;    // heat a unit of fuel gives
  float lightPassOn;
  float fuelFeed;       // fuel the log bed feeds a second
  float ignition;       // heat at which fuel burns
  float intensity;      // brightness of the flame
  float bedRadius;      // the log bed's radius, as a share of half the box's width
  float smokeYield;     // smoke a unit of burnt fuel leaves
  float coolRate;       // how fast heat leaves, a second
  float placeValue;     // 0 a campfire in the open, 0.5 a fire in a cave (smokier, slower)
  uint reserved0, reserved1, reserved2;
} fire;

ivec3 fireCells() { return ivec3(fire.cellsX, fire.cellsY, fire.cellsZ); }

bool outsideGrid(ivec3 c) { return any(greaterThanEqual(c, fireCells())); }

// A cell's centre in metres, from the middle of the box's floor.
vec3 cellMetres(ivec3 c) {
  return (vec3(c) + 0.5 - vec3(0.5 * float(fire.cellsX), 0.0, 0.5 * float(fire.cellsZ))) * fire.cellSize;
}

#include "campingFireLight.glsl"

// A cell's light at the fire's present brightness.
float emitted(vec4 cell) { return fire.intensity * flameLight(cell); }

float fireHash(vec3 p) {
  vec3 q = fract(p * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float valueNoise(vec3 p) {
  const vec3 i = floor(p), f = fract(p);
  const vec3 u = f * f * (3.0 - 2.0 * f);
  float corners[8];
  for (int k = 0; k < 8; ++k) corners[k] = fireHash(i + vec3(k & 1, (k >> 1) & 1, (k >> 2) & 1));
  return mix(mix(mix(corners[0], corners[1], u.x), mix(corners[2], corners[3], u.x), u.y),
             mix(mix(corners[4], corners[5], u.x), mix(corners[6], corners[7], u.x), u.y), u.z);
}
