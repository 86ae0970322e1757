// The windshield as the frost sees it: 1872 by 768 cells, row 0 at the top. The glass narrows towards its top
// edge; cells outside it never freeze. A cell's state: how frozen it is, its crystal's axis, how thick its ice
// has grown, and the vigour its branch still has.
#ifndef FROST_GLASS_GLSL
#define FROST_GLASS_GLSL
#include "lowbias32.glsl"

const vec2 kGlassCells = vec2(1872.0, 768.0);

// How far inside the glass a cell lies, in cells; negative outside it.
float insideGlass(vec2 cell) {
  const vec2 at = cell / kGlassCells;
  const float halfWidth = 0.5 * (0.4245 + 0.5755 * at.y) + 0.12;
  const float side = (halfWidth - abs(at.x - 0.5)) * kGlassCells.x;
  const float top = cell.y - 6.0;
  const float bottom = kGlassCells.y - 10.0 - cell.y;
  return min(side, min(top, bottom));
}

uint cellKey(ivec2 cell) { return uint(cell.x) * 0x8da6b343u ^ uint(cell.y) * 0xd8163841u; }

// What the frozen state shows: thin ice is faint, thick ice nearly opaque.
float coverOf(vec4 state) { return clamp(state.r * (0.3 + 0.7 * state.b), 0.0, 1.0); }

// The area a wiper pivoting at `pivot` with arm `reach` has swept by `angle` radians up from resting to the right.
bool sweptBy(vec2 cell, vec2 pivot, float reach, float angle) {
  const vec2 arm = vec2(cell.x - pivot.x, pivot.y - cell.y);
  const float along = length(arm);
  if (along > reach || along < 40.0 || angle <= 0.0) return false;
  return atan(arm.y, arm.x) <= angle + 0.02;
}

const vec2 kDriverPivot = vec2(0.27 * 1872.0, 790.0);
const vec2 kPassengerPivot = vec2(0.66 * 1872.0, 790.0);
const float kDriverReach = 700.0;
const float kPassengerReach = 630.0;

#endif
