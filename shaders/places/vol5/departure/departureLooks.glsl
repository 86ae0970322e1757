// What each of the station hall's materials looks like, the same to every pass that traces or draws the hall:
// its colour, its own glow, and the share of light it turns like a mirror when met head on.
#ifndef DEPARTURE_LOOKS_GLSL
#define DEPARTURE_LOOKS_GLSL

const float PI = 3.14159265;

// Material numbers, as the hall is built.
const uint kFloor = 0u, kStone = 1u, kDado = 2u, kVault = 3u, kIron = 4u, kNightGlass = 5u, kPolishedWood = 6u;
const uint kBrass = 7u, kLampGlow = 8u, kUpperWall = 9u, kBoardFace = 10u, kBoardSurround = 11u, kWood = 12u;
const uint kTicketFrame = 13u, kTicketGlass = 14u, kClockPanel = 15u, kPilaster = 16u;

// The lamps: stacked glowing drums under each fixture, taken as a ball for the light they give.
const int kLamps = 4;
const float kLampRadius = 0.6;
const vec3 kLampLight = vec3(1.0, 0.72, 0.4) * 70.0;
vec3 lampCentre(int i) { return vec3(0.0, 15.0, 12.0 * float(i + 1)); }

struct Look {
  vec3 albedo;
  vec3 glow;
  float shine;  // the share turned like a mirror when met head on
};

float cellHash(vec2 cell) { return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453); }

Look hallLook(uint material, vec3 at) {
  if (material == kFloor) {
    // Terrazzo in large squares, a darker border along the walls, flecks in the stone.
    const vec2 tile = floor(at.xz / 1.5);
    const float checker = mod(tile.x + tile.y, 2.0);
    const float fleck = step(0.93, cellHash(floor(at.xz * 40.0)));
    vec3 stone = mix(vec3(0.46, 0.42, 0.36), vec3(0.30, 0.27, 0.24), checker) + fleck * 0.08;
    if (abs(at.x) > 12.5) stone = vec3(0.16, 0.2, 0.17);
    return Look(stone, vec3(0.0), 0.35);
  }
  if (material == kStone || material == kUpperWall || material == kPilaster) {
    const float course = step(0.96, fract(at.y / 0.75)) * 0.12;
    return Look(vec3(0.62, 0.56, 0.45) - course, vec3(0.0), 0.0);
  }
  if (material == kDado) return Look(vec3(0.07, 0.16, 0.12), vec3(0.0), 0.22);
  if (material == kVault) {
    const float coffer = step(0.9, fract(at.z / 1.5)) * 0.1;
    return Look(vec3(0.66, 0.6, 0.5) - coffer, vec3(0.0), 0.0);
  }
  if (material == kIron) return Look(vec3(0.07, 0.075, 0.08), vec3(0.0), 0.05);
  if (material == kNightGlass) return Look(vec3(0.02), vec3(0.012, 0.02, 0.05), 0.3);
  if (material == kPolishedWood) return Look(vec3(0.26, 0.12, 0.05), vec3(0.0), 0.15);
  if (material == kBrass) return Look(vec3(0.62, 0.44, 0.18), vec3(0.0), 0.45);
  if (material == kLampGlow) return Look(vec3(0.9), kLampLight, 0.0);
  if (material == kBoardFace) return Look(vec3(0.03), vec3(0.05, 0.04, 0.02), 0.1);
  if (material == kBoardSurround) return Look(vec3(0.22, 0.16, 0.08), vec3(0.0), 0.3);
  if (material == kWood || material == kTicketFrame) return Look(vec3(0.3, 0.16, 0.07), vec3(0.0), 0.04);
  if (material == kTicketGlass) return Look(vec3(0.1), vec3(0.8, 0.58, 0.3), 0.1);
  if (material == kClockPanel) return Look(vec3(0.8), vec3(1.6, 1.45, 1.1), 0.0);
  // The cloth, paper, luggage and people about the hall: muted, each its own tint.
  const float h = cellHash(vec2(float(material), 7.0));
  return Look(vec3(0.25 + 0.3 * h, 0.2 + 0.2 * fract(h * 7.0), 0.15 + 0.25 * fract(h * 13.0)), vec3(0.0), 0.0);
}

#endif
