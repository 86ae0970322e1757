// What every kernel of the mist's sheet shares: the music's block and the two grids. The sheet's cells run from
// the rod at row 0 downward; velocities are in cells a second.
layout(std430, set = 0, binding = 0) readonly buffer MistBlock { vec4 rows[4]; } block;

const ivec2 kSheet = ivec2(480, 336);
const ivec2 kWave = ivec2(512, 512);
const float kPullScale = 4096.0;  // pull words hold cells a second times this, as whole numbers

float sheetStep() { return block.rows[0].x; }
float lampLevel() { return block.rows[0].y; }
float sheetFrame() { return block.rows[0].z; }
float lowLevel() { return block.rows[0].w; }
float highLevel() { return block.rows[1].x; }
float swell() { return block.rows[1].y; }
vec2 gustDirection() { return block.rows[1].zw; }
vec2 gustPoint() { return block.rows[2].xy; }
float gustReach() { return block.rows[2].z; }
float gustLight() { return block.rows[2].w; }
float beatPulse() { return block.rows[3].x; }
float stir() { return block.rows[3].y; }
vec2 stirPoint() { return block.rows[3].zw * vec2(kSheet) / 512.0; }

bool outside(ivec2 cell, ivec2 size) { return any(greaterThanEqual(cell, size)); }

uint mistHash(uint x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  return x ^ (x >> 16);
}
float mistUnit(uint x) { return float(mistHash(x) >> 8) * (1.0 / 16777216.0); }
