// The workshop at the North Pole by lamplight: a timbered room of dark posts, rails and a crossbeam (thing 14)
// over whitewashed plaster, floorboards and rafters; three windows in the back wall (things 7 to 9) onto the
// snow under the northern lights; the lathe's, the saw's and the sewing benches (things 1 to 3) with their
// machines, a stool, a crate of toys, the anvil, shelves of toys along the side walls (things 10 to 13), tools
// hung from the beam (things 15 and 16) and two oil lanterns (the free lamps). The turning pieces, the hammer,
// the tin bird and the moving lights are the live draw's.
#include "paintingShapes.glsl"
#include "festiveShapes.glsl"

const float kCeiling = 3.0;
const float kSideWall = 3.1;

float backWall() { return row(15 + 0).z + 0.5 * thingSizeOf(0).z; }

// The northern lights over the snow, as the windows see them on the far sky (x across, y up, in metres there).
vec3 northernSky(vec2 q) {
  vec3 sky = mix(vec3(0.02, 0.03, 0.08), vec3(0.005, 0.01, 0.03), clamp(q.y / 14.0, 0.0, 1.0));
  const float curtain = sin(q.x * 0.55 + sin(q.x * 0.23) * 1.5);
  const float band = exp(-pow((q.y - 4.6 - 1.2 * curtain) / 1.6, 2.0));
  const float rays = 0.6 + 0.4 * sin(q.x * 5.0 + 2.0 * festiveNoise(vec3(q.x * 0.8, 0.0, 0.0)));
  sky += band * rays * mix(vec3(0.06, 0.75, 0.35), vec3(0.45, 0.15, 0.7), smoothstep(4.0, 7.0, q.y + 0.8 * curtain)) * 0.9;
  return sky;
}

// A bench of thing i: a thick top, four legs, a low shelf, in the thing's frame.
void bench(vec3 lo, vec3 lw, vec3 s, inout FestiveNear near) {
  const vec3 h = 0.5 * vec3(s.x, 0.0, s.z);
  festiveBox(lo, lw, vec3(-h.x, s.y - 0.07, -h.z), vec3(h.x, s.y, h.z), 10, near);
  for (int k = 0; k < 4; ++k) {
    const vec2 c = vec2(k % 2 == 0 ? -h.x + 0.1 : h.x - 0.1, k < 2 ? -h.z + 0.08 : h.z - 0.08);
    festiveBox(lo, lw, vec3(c.x - 0.04, 0.0, c.y - 0.04), vec3(c.x + 0.04, s.y - 0.07, c.y + 0.04), 11, near);
  }
  festiveBox(lo, lw, vec3(-h.x + 0.08, 0.16, -h.z + 0.06), vec3(h.x - 0.08, 0.2, h.z - 0.06), 11, near);
}

void machines(vec3 o, vec3 w, inout FestiveNear near) {
  for (int i = 1; i <= 3; ++i) {
    if (!thingShown(i)) continue;
    const vec3 s = thingSizeOf(i), lo = thingLocal(i, o), lw = thingLocalWay(i, w);
    if (!shapeCrosses(lo, lw, vec3(-0.5 * s.x - 0.05, 0.0, -0.5 * s.z - 0.05), vec3(0.5 * s.x + 0.05, s.y + 0.5, 0.5 * s.z + 0.05),
                        near.t)) {
      continue;
    }
    FestiveNear mine = near;
    bench(lo, lw, s, mine);
    const float top = s.y;
    if (i == 1) {  // the lathe: its bed, headstock and tailstock; the piece turns between them
      festiveBox(lo, lw, vec3(-0.75, top, -0.08), vec3(0.55, top + 0.05, 0.08), 12, mine);
      festiveBox(lo, lw, vec3(-0.75, top, -0.12), vec3(-0.45, top + 0.26, 0.12), 13, mine);
      festiveBox(lo, lw, vec3(0.15, top, -0.08), vec3(0.3, top + 0.2, 0.08), 13, mine);
    } else if (i == 2) {  // the saw's table and its guard; the blade stands in the slot
      festiveBox(lo, lw, vec3(-0.45, top, -0.25), vec3(0.55, top + 0.04, 0.25), 12, mine);
      festiveBox(lo, lw, vec3(0.05, top + 0.3, -0.05), vec3(0.15, top + 0.34, 0.05), 13, mine);
    } else {  // the sewing machine's arched arm and the grindstone's frame
      festiveBox(lo, lw, vec3(-0.38, top, -0.1), vec3(-0.02, top + 0.05, 0.1), 13, mine);
      festiveBox(lo, lw, vec3(-0.1, top + 0.05, -0.06), vec3(-0.02, top + 0.26, 0.06), 13, mine);
      festiveBox(lo, lw, vec3(-0.3, top + 0.22, -0.05), vec3(-0.02, top + 0.28, 0.05), 13, mine);
      festiveBox(lo, lw, vec3(0.3, top, -0.1), vec3(0.34, top + 0.16, 0.1), 11, mine);
      festiveBox(lo, lw, vec3(0.56, top, -0.1), vec3(0.6, top + 0.16, 0.1), 11, mine);
      // A bolt of red cloth under the needle.
      festiveBox(lo, lw, vec3(-0.5, top, -0.2), vec3(-0.05, top + 0.012, 0.22), 14, mine);
    }
    if (mine.t < near.t) near = FestiveNear(mine.t, thingWorldWay(i, mine.normal), mine.material, mine.at);
  }
  // The stool, the crate and the anvil.
  if (thingShown(4)) {
    const vec3 c = row(15 + 4).xyz, s = thingSizeOf(4);
    festiveCylinder(o, w, c + vec3(0.0, s.y - 0.05, 0.0), 0.5 * s.x, 0.05, 10, near);
    for (int k = 0; k < 3; ++k) {
      const float a = 2.094 * float(k);
      festiveCylinder(o, w, c + 0.13 * vec3(cos(a), 0.0, sin(a)), 0.022, s.y - 0.05, 11, near);
    }
  }
  if (thingShown(5)) {
    const vec3 s = thingSizeOf(5), lo = thingLocal(5, o), lw = thingLocalWay(5, w);
    FestiveNear mine = near;
    festiveBox(lo, lw, vec3(-0.5 * s.x, 0.0, -0.5 * s.z), vec3(0.5 * s.x, s.y, 0.5 * s.z), 15, mine);
    festiveSphere(lo, lw, vec3(-0.1, s.y + 0.02, 0.0), 0.09, 16, mine);
    festiveBox(lo, lw, vec3(0.05, s.y - 0.05, -0.12), vec3(0.2, s.y + 0.1, 0.05), 17, mine);
    if (mine.t < near.t) near = FestiveNear(mine.t, thingWorldWay(5, mine.normal), mine.material, mine.at);
  }
  if (thingShown(6)) {
    const vec3 s = thingSizeOf(6), lo = thingLocal(6, o), lw = thingLocalWay(6, w);
    FestiveNear mine = near;
    festiveBox(lo, lw, vec3(-0.2, 0.0, -0.15), vec3(0.2, 0.3, 0.15), 11, mine);  // the stump
    festiveBox(lo, lw, vec3(-0.12, 0.3, -0.07), vec3(0.12, 0.4, 0.07), 18, mine);
    festiveBox(lo, lw, vec3(-0.2, 0.4, -0.08), vec3(0.16, s.y, 0.08), 18, mine);
    FestiveSpan horn = festiveSpan();
    festiveCutBox(horn, lo, lw, vec3(0.16, 0.44, -0.06), vec3(0.32, s.y, 0.06));
    festiveCut(horn, lo, lw, normalize(vec3(0.11, 1.0, 0.0)), dot(normalize(vec3(0.11, 1.0, 0.0)), vec3(0.16, s.y, 0.0)));
    festiveTake(horn, lo, lw, 18, mine);
    if (mine.t < near.t) near = FestiveNear(mine.t, thingWorldWay(6, mine.normal), mine.material, mine.at);
  }
}

// The shelves along the side walls and the toys on them.
void shelves(vec3 o, vec3 w, inout FestiveNear near) {
  for (int i = 10; i <= 13; ++i) {
    if (!thingShown(i)) continue;
    const vec3 s = thingSizeOf(i), lo = thingLocal(i, o), lw = thingLocalWay(i, w);
    if (!shapeCrosses(lo, lw, vec3(-0.5 * s.x, 0.0, -0.5 * s.z), vec3(0.5 * s.x, s.y, 0.5 * s.z), near.t)) continue;
    FestiveNear mine = near;
    festiveBox(lo, lw, vec3(-0.5 * s.x, 0.0, -0.5 * s.z), vec3(-0.5 * s.x + 0.04, s.y, 0.5 * s.z), 10, mine);
    festiveBox(lo, lw, vec3(0.5 * s.x - 0.04, 0.0, -0.5 * s.z), vec3(0.5 * s.x, s.y, 0.5 * s.z), 10, mine);
    // The back against the wall (the thing's +z side, as the framing turns it), open to the room.
    festiveBox(lo, lw, vec3(-0.5 * s.x, 0.0, 0.5 * s.z - 0.02), vec3(0.5 * s.x, s.y, 0.5 * s.z), 11, mine);
    const int planks = max(int(s.y / 0.4), 1);
    for (int k = 0; k <= planks; ++k) {
      const float y = min(0.05 + 0.4 * float(k), s.y - 0.03);
      festiveBox(lo, lw, vec3(-0.5 * s.x, y, -0.5 * s.z), vec3(0.5 * s.x, y + 0.03, 0.5 * s.z), 10, mine);
      if (k == planks) break;
      for (int j = 0; j < 4; ++j) {
        const float x = -0.5 * s.x + (float(j) + 0.5) * s.x / 4.0, pick = festiveCell(vec2(float(i * 7 + j), float(k)));
        const vec3 foot = vec3(x, y + 0.03, 0.0);
        if (pick < 0.4) {
          festiveBox(lo, lw, foot - vec3(0.07, 0.0, 0.07), foot + vec3(0.07, 0.1 + 0.12 * pick, 0.07), 20 + j, mine);
        } else if (pick < 0.7) {
          festiveSphere(lo, lw, foot + vec3(0.0, 0.07, 0.0), 0.07, 20 + j, mine);
        } else {
          festiveCylinder(lo, lw, foot, 0.06, 0.16, 20 + j, mine);
        }
      }
    }
    if (mine.t < near.t) near = FestiveNear(mine.t, thingWorldWay(i, mine.normal), mine.material, mine.at);
  }
}

void timbers(vec3 o, vec3 w, inout FestiveNear near) {
  const float back = backWall();
  // Floor, walls, ceiling.
  festiveBox(o, w, vec3(-kSideWall, -0.1, back), vec3(kSideWall, 0.0, 4.5), 1, near);
  festiveBox(o, w, vec3(-kSideWall - 0.1, 0.0, back), vec3(-kSideWall, kCeiling, 4.5), 2, near);
  festiveBox(o, w, vec3(kSideWall, 0.0, back), vec3(kSideWall + 0.1, kCeiling, 4.5), 2, near);
  festiveBox(o, w, vec3(-kSideWall, 0.0, 4.4), vec3(kSideWall, kCeiling, 4.5), 2, near);
  festiveBox(o, w, vec3(-kSideWall, kCeiling, back), vec3(kSideWall, kCeiling + 0.1, 4.5), 3, near);
  // The back wall with its three window openings.
  const float low = row(15 + 7).y, high = low + thingSizeOf(7).y;
  festiveBox(o, w, vec3(-kSideWall, 0.0, back - 0.25), vec3(kSideWall, low, back), 2, near);
  festiveBox(o, w, vec3(-kSideWall, high, back - 0.25), vec3(kSideWall, kCeiling, back), 2, near);
  float left = -kSideWall;
  for (int i = 7; i <= 9; ++i) {
    const float x = row(15 + i).x, half_ = 0.5 * thingSizeOf(i).x;
    festiveBox(o, w, vec3(left, low, back - 0.25), vec3(x - half_, high, back), 2, near);
    left = x + half_;
    dioramaPaneAcrossZ(o, w, back - 0.14, vec2(x - half_, x + half_), vec2(low, high));
    // The window's frame and its cross of bars.
    festiveBox(o, w, vec3(x - half_, low, back - 0.2), vec3(x + half_, low + 0.06, back + 0.06), 4, near);
    festiveBox(o, w, vec3(x - 0.02, low, back - 0.16), vec3(x + 0.02, high, back - 0.12), 4, near);
    festiveBox(o, w, vec3(x - half_, 0.5 * (low + high) - 0.02, back - 0.16), vec3(x + half_, 0.5 * (low + high) + 0.02, back - 0.12),
               4, near);
  }
  festiveBox(o, w, vec3(left, low, back - 0.25), vec3(kSideWall, high, back), 2, near);
  // Posts and rails of the timber frame standing out of the plaster.
  if (shapeCrosses(o, w, vec3(-kSideWall, 0.0, back), vec3(kSideWall, kCeiling, back + 0.1), near.t)) {
    // A post at each end and between the windows.
    for (int k = 0; k < 4; ++k) {
      const float x = k == 0 ? -2.95 : k == 3 ? 2.95 : 0.5 * (row(15 + 6 + k).x + row(15 + 7 + k).x);
      festiveBox(o, w, vec3(x - 0.1, 0.0, back), vec3(x + 0.1, kCeiling, back + 0.08), 4, near);
    }
    festiveBox(o, w, vec3(-kSideWall, low - 0.1, back), vec3(kSideWall, low, back + 0.08), 4, near);
    festiveBox(o, w, vec3(-kSideWall, high, back), vec3(kSideWall, high + 0.12, back + 0.08), 4, near);
    festiveBox(o, w, vec3(-kSideWall, 0.0, back), vec3(kSideWall, 0.15, back + 0.06), 4, near);
  }
  // Posts along the side walls, the crossbeam on its two posts, the rafters.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -kSideWall : kSideWall - 0.08;
    if (!shapeCrosses(o, w, vec3(x, 0.0, back), vec3(x + 0.08, kCeiling, 4.5), near.t)) continue;
    for (int k = 0; k < 6; ++k) {
      const float z = back + 0.4 + 1.35 * float(k);
      festiveBox(o, w, vec3(x, 0.0, z - 0.1), vec3(x + 0.08, kCeiling, z + 0.1), 4, near);
    }
    festiveBox(o, w, vec3(x, 1.0, back), vec3(x + 0.08, 1.1, 4.5), 4, near);
  }
  if (thingShown(14)) {
    const vec3 b = row(15 + 14).xyz, s = thingSizeOf(14);
    festiveBox(o, w, b - vec3(0.5 * s.x, 0.0, 0.5 * s.z), b + vec3(0.5 * s.x, s.y, 0.5 * s.z), 4, near);
    for (int side = -1; side <= 1; side += 2) {
      const float x = float(side) * (kSideWall - 0.2);
      festiveBox(o, w, vec3(x - 0.1, 0.0, b.z - 0.1), vec3(x + 0.1, b.y, b.z + 0.1), 4, near);
    }
  }
  if (shapeCrosses(o, w, vec3(-kSideWall, kCeiling - 0.2, back), vec3(kSideWall, kCeiling, 4.5), near.t)) {
    for (int k = 0; k < 8; ++k) {
      const float z = back + 0.3 + 1.0 * float(k);
      festiveBox(o, w, vec3(-kSideWall, kCeiling - 0.18, z - 0.08), vec3(kSideWall, kCeiling, z + 0.08), 4, near);
    }
  }
  // Outside: the snow and the sky under the northern lights.
  festiveBox(o, w, vec3(-30.0, -1.0, back - 40.0), vec3(30.0, 0.3, back - 0.3), 30, near);
  festiveBox(o, w, vec3(-40.0, -1.0, back - 41.0), vec3(40.0, 40.0, back - 40.0), 31, near);
}

void hanging(vec3 o, vec3 w, inout FestiveNear near) {
  for (int i = 15; i <= 16; ++i) {
    if (!thingShown(i)) continue;
    const vec3 c = row(15 + i).xyz, s = thingSizeOf(i);
    festiveBox(o, w, c + vec3(-0.5 * s.x, -0.02, -0.02), c + vec3(0.5 * s.x, 0.02, 0.02), 4, near);
    for (int k = 0; k < 3; ++k) {
      const float x = c.x - 0.5 * s.x + (float(k) + 0.5) * s.x / 3.0, drop = 0.25 + 0.12 * float((k + i) % 3);
      festiveBox(o, w, vec3(x - 0.012, c.y - drop, c.z - 0.01), vec3(x + 0.012, c.y, c.z + 0.01), 11, near);
      festiveBox(o, w, vec3(x - 0.05, c.y - drop - 0.04, c.z - 0.015), vec3(x + 0.05, c.y - drop, c.z + 0.015), 18, near);
    }
  }
  // The lanterns: a cap and a chain over each lamp's flame, and a drip tray under it.
  for (int l = 0; l < 2; ++l) {
    if (!lampOn(l)) continue;
    const vec3 flame = lampPlace(l);
    const float r = row(9 + l).w;
    festiveCone(o, w, flame + vec3(0.0, r + 0.05, 0.0), 0.11, 0.03, 0.1, 19, near);
    festiveCylinder(o, w, flame + vec3(0.0, -r - 0.08, 0.0), 0.09, 0.03, 19, near);
    festiveCylinder(o, w, flame + vec3(0.0, r + 0.15, 0.0), 0.008, kCeiling - flame.y - r - 0.15, 19, near);
  }
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  FestiveNear near = festiveNone();
  timbers(origin, way, near);
  machines(origin, way, near);
  shelves(origin, way, near);
  hanging(origin, way, near);
  const vec3 p = near.at;
  vec3 albedo = vec3(0.5), emission = vec3(0.0);
  float mirror = 0.0;
  switch (near.material) {
    case 0: return festiveWithBulbs(dioramaMiss(), origin, way, bulbs);
    case 1: {
      const float plank = floor(p.x / 0.22);
      albedo = festiveWood(vec3(p.z * 0.5 + 7.0 * festiveCell(vec2(plank, 3.0)), p.x * 4.0, 0.0), vec3(0.34, 0.2, 0.1), vec3(0.17, 0.09, 0.04));
      albedo *= fract(p.x / 0.22) < 0.04 ? 0.45 : 1.0;
      break;
    }
    case 2: albedo = vec3(0.72, 0.64, 0.5) * (0.85 + 0.15 * festiveFbm(p * 6.0)); break;
    case 3: albedo = vec3(0.3, 0.22, 0.15); break;
    case 4: albedo = festiveWood(p.yxz * 2.0, vec3(0.26, 0.15, 0.08), vec3(0.12, 0.06, 0.03)); break;
    case 10: albedo = festiveWood(p * 3.0, vec3(0.46, 0.3, 0.16), vec3(0.26, 0.15, 0.07)); break;
    case 11: albedo = vec3(0.28, 0.17, 0.09); break;
    case 12: albedo = vec3(0.32, 0.34, 0.36); mirror = 0.25; break;
    case 13: albedo = vec3(0.1, 0.22, 0.16); mirror = 0.1; break;  // green enamelled iron
    case 14: albedo = vec3(0.55, 0.05, 0.06); break;
    case 15: albedo = festiveWood(p * 5.0, vec3(0.5, 0.38, 0.22), vec3(0.33, 0.22, 0.12)); break;
    case 16: albedo = vec3(0.7, 0.1, 0.1); mirror = 0.2; break;
    case 17: albedo = vec3(0.15, 0.3, 0.55); break;
    case 18: albedo = vec3(0.13, 0.13, 0.14); mirror = 0.2; break;
    case 19: albedo = vec3(0.2, 0.16, 0.1); mirror = 0.2; break;
    case 20: albedo = vec3(0.65, 0.1, 0.08); break;
    case 21: albedo = vec3(0.12, 0.35, 0.18); break;
    case 22: albedo = vec3(0.8, 0.62, 0.2); mirror = 0.2; break;
    case 23: albedo = vec3(0.2, 0.3, 0.6); break;
    case 30: albedo = festiveSnow(p * 0.3); break;
    case 31: {
      albedo = vec3(0.0);
      if (tracesFarLight()) emission = northernSky(vec2(p.x, p.y));
      break;
    }
  }
  return festiveWithBulbs(festiveLit(near, albedo, emission, mirror), origin, way, bulbs);
}
