// What every wood fire kernel shares: the 144-byte block at binding 0, with a name for what each of its values
// does here, the cell a thread stands on and a small value noise. Gas cells hold heat, smoke, fuel and flame;
// velocity is in metres a second; pressure is in metres a second times cells, so the solve needs no cell size.
layout(std430, set = 0, binding = 0) readonly buffer GasBlock {
  uint cellsX, cellsY, cellsZ, steps;
  float stepSeconds, cell, flameClock, relax;
  float originX, originY, originZ;
  float buoyancy;     // upward push of heat, m/s^2 a unit
  float heatRelease;  // heat a unit of burnt fuel gives
  float vorticity;    // strength of the swirl given back
  float burnRate;     // share of the fuel a lit cell burns a second
  float coolRate;     // how fast heat leaves, a second
  float wallFade;     // how fast gas fades near the box's walls, a second
  float smokeYield;   // smoke a unit of burnt fuel leaves
  float fuelFeed;     // fuel the logs give off a second
  float ignition;     // heat at which fuel burns
  float lift;         // extra draught over the logs, m/s^2
  float glow;         // extra heat of the embers
  uint spare0, spare1;
  float kickGlow;     // a flare of the embers on a kick
  float melodyLean;   // sideways lean of the flames, -1..1
  float melodyPresence;
  float jetStrength;  // a puff of air, m/s
  float jetX, jetY, jetZ;
  float jetSpread;    // the puff's width in cells
  float jetDirX, jetDirY, jetDirZ;
  float spare2;
} gas;

ivec3 gasCells() { return ivec3(gas.cellsX, gas.cellsY, gas.cellsZ); }

bool outsideGrid(ivec3 c) { return any(greaterThanEqual(c, gasCells())); }

// A cell's centre in the room, in metres.
vec3 cellMetres(ivec3 c) { return vec3(gas.originX, gas.originY, gas.originZ) + (vec3(c) + 0.5) * gas.cell; }

float gasHash(vec3 p) {
  vec3 q = fract(p * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float gasNoise(vec3 p) {
  const vec3 i = floor(p), f = fract(p);
  const vec3 u = f * f * (3.0 - 2.0 * f);
  const float a = mix(gasHash(i), gasHash(i + vec3(1, 0, 0)), u.x);
  const float b = mix(gasHash(i + vec3(0, 1, 0)), gasHash(i + vec3(1, 1, 0)), u.x);
  const float c = mix(gasHash(i + vec3(0, 0, 1)), gasHash(i + vec3(1, 0, 1)), u.x);
  const float d = mix(gasHash(i + vec3(0, 1, 1)), gasHash(i + vec3(1, 1, 1)), u.x);
  return mix(mix(a, b, u.y), mix(c, d, u.y), u.z);
}

// The light a gas cell sends out: the flame's own and the glow of hot gas.
float gasLight(vec4 cell) {
  const float hot = max(cell.x - 0.4, 0.0);
  return 0.1 * max(cell.w, 0.0) + 0.004 * hot * hot;
}
