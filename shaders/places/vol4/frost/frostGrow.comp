#version 460
// One grow step of the frost. A clear cell freezes with a chance given by its frozen neighbours, most along the
// six arms of a neighbour's crystal, so that branches run straight and split at sixty degrees; the chance rises
// with the step's speed-up and the onset flash and fades along a branch as its vigour runs out. New crystals
// start by themselves near the glass's edges and, rarely, anywhere; a kick's crystal is stamped as a six-armed
// star. Frozen cells thicken.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16) in;
#include "frostGlass.glsl"

// (step number, onset flash, speed-up, crystal angle), (crystal point, crystal size, seeded now),
// (wiper rises, aspect, frosted squared).
layout(std430, set = 0, binding = 0) readonly buffer GrowBlock { vec4 rows[3]; } grow;
layout(set = 0, binding = 32) uniform texture2D before;
layout(set = 0, binding = 33, rgba32f) uniform writeonly image2D after;
layout(set = 0, binding = 34, r16f) uniform writeonly image2D cover;

const float kPi = 3.14159265;

// The seeded crystal's star: six arms, each thinning towards its tip, with short side branches.
bool inStar(vec2 cell) {
  const vec2 offset = cell - grow.rows[1].xy;
  const float reach = 0.5 * grow.rows[1].z;
  const float along = length(offset);
  if (along > reach) return false;
  float angle = atan(offset.y, offset.x) - grow.rows[0].w;
  angle = mod(angle + kPi / 6.0, kPi / 3.0) - kPi / 6.0;
  const float across = abs(sin(angle)) * along;
  return across < 1.6 * (1.0 - along / reach) + 0.6;
}

void store(ivec2 cell, vec4 state) {
  imageStore(after, cell, state);
  imageStore(cover, cell, vec4(coverOf(state)));
}

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = textureSize(before, 0);
  if (any(greaterThanEqual(cell, size))) return;
  vec4 state = texelFetch(before, cell, 0);
  const vec4 head = grow.rows[0];
  const float speedUp = head.z;
  if (state.r > 0.0) {
    state.r = min(1.0, state.r + 0.25);
    state.b = min(1.0, state.b + 0.001 * speedUp);
    store(cell, state);
    return;
  }
  const vec2 centre = vec2(cell) + 0.5;
  const float inside = insideGlass(centre);
  if (inside < 0.0) {
    store(cell, state);
    return;
  }
  if (grow.rows[1].w > 0.5 && inStar(centre)) {
    store(cell, vec4(0.4, grow.rows[0].w, 0.05, 1.0));
    return;
  }
  float chance = 0.0;
  float best = 0.0;
  int frozen = 0;
  vec4 parent = vec4(0.0);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const vec4 neighbour = texelFetch(before, clamp(cell + ivec2(dx, dy), ivec2(0), size - 1), 0);
      if (neighbour.r < 0.5) continue;
      frozen += 1;
      const float away = atan(float(-dy), float(-dx)) - neighbour.g;
      const float along = pow(max(0.0, cos(3.0 * away)), 2.0);
      const float pull = neighbour.a * (0.008 + 0.25 * along);
      if (pull > best) {
        best = pull;
        parent = neighbour;
      }
    }
  }
  // Ice grows from the tips: a cell touching a single frozen cell follows its branch, while one among several
  // fills in only slowly, as the frost thickens late.
  chance = frozen == 1 ? best : 0.004 * float(frozen) * grow.rows[2].w;
  // Some cells of the glass take ice less readily, which frays the fronts.
  const float porous = unit24(cellKey(cell) ^ 0x3c6ef372u) < 0.25 ? 0.2 : 1.0;
  chance *= speedUp * (1.0 + 1.5 * head.y) * porous;
  const uint key = cellKey(cell) ^ lowbias32(uint(head.x) * 0x9E3779B9u);
  const float draw = unit24(key);
  if (draw < chance) {
    // Now and then a branch bends; its vigour runs out over a few hundred cells.
    const float bend = unit24(key ^ 0x5bd1e995u);
    const float turn = (bend - 0.5) * (bend > 0.97 || bend < 0.03 ? 0.6 : 0.06);
    store(cell, vec4(0.4, parent.g + turn, 0.0, parent.a * 0.992));
    return;
  }
  const float edge = max(0.0, 1.0 - inside / 24.0);
  const float start = speedUp * (4e-6 * edge * edge + 2e-8);
  if (unit24(key ^ 0x68e31da4u) < start) {
    store(cell, vec4(0.4, unit24(key ^ 0xb5297a4du) * kPi / 3.0, 0.0, 0.7 + 0.3 * unit24(key ^ 0x1b56c4e9u)));
    return;
  }
  store(cell, state);
}
