// The toy shop on Christmas Eve, seen from the snowy street: a painted shop front with a deep plate-glass window
// under a fascia and a snowy cornice, small panes with glazing bars above it, a garland looped along the fascia,
// snow heaped on the sill and the pavement, and inside, the display step in red felt on which the ten toys stand
// on their tin bases (the live draw poses them), shelves of boxes behind and two brass lamps hanging over it all.
// The plate glass is thin: the window is seen through it, the street faintly mirrored in it.
#include "paintingShapes.glsl"
#include "festiveShapes.glsl"

const float kShopGlass = 0.44;   // the glass's plane (z); the street side of the front is kShopFace
const float kShopFace = 0.62;
const vec2 kOpeningX = vec2(-1.25, 1.25), kOpeningY = vec2(0.5, 1.95);
const float kTransom = 1.56;

// The garland's sag under the fascia: its height at x.
float garlandHeight(float x) {
  const float loop = fract((x - kOpeningX.x) / 0.625);
  return 1.93 - 0.13 * 4.0 * loop * (1.0 - loop);
}

void shopFront(vec3 o, vec3 w, inout FestiveNear near) {
  if (!shapeCrosses(o, w, vec3(-3.2, 0.0, kShopGlass - 0.02), vec3(3.2, 3.6, kShopFace + 0.32), near.t)) return;
  // The wall round the opening, brick above and beside.
  festiveBox(o, w, vec3(-3.2, 2.45, kShopGlass), vec3(3.2, 3.6, kShopFace), 7, near);
  festiveBox(o, w, vec3(-3.2, 0.0, kShopGlass), vec3(-1.55, 2.45, kShopFace), 7, near);
  festiveBox(o, w, vec3(1.55, 0.0, kShopGlass), vec3(3.2, 2.45, kShopFace), 7, near);
  // Pilasters, the stall riser, the fascia, the cornice and their snow.
  festiveBox(o, w, vec3(-1.55, 0.0, kShopGlass), vec3(-1.25, 2.0, kShopFace + 0.06), 5, near);
  festiveBox(o, w, vec3(1.25, 0.0, kShopGlass), vec3(1.55, 2.0, kShopFace + 0.06), 5, near);
  festiveBox(o, w, vec3(-1.25, 0.0, kShopGlass), vec3(1.25, kOpeningY.x - 0.05, kShopFace - 0.04), 2, near);
  festiveBox(o, w, vec3(-1.36, kOpeningY.x - 0.05, kShopGlass), vec3(1.36, kOpeningY.x, kShopFace + 0.1), 3, near);
  festiveRoof(o, w, vec3(-1.3, kOpeningY.x, kShopGlass), vec3(1.3, kOpeningY.x + 0.07, kShopFace + 0.12), 4, near);
  festiveBox(o, w, vec3(-1.6, kOpeningY.y, kShopGlass), vec3(1.6, 2.35, kShopFace + 0.08), 5, near);
  festiveBox(o, w, vec3(-1.7, 2.35, kShopGlass), vec3(1.7, 2.45, kShopFace + 0.22), 8, near);
  festiveRoof(o, w, vec3(-1.68, 2.45, kShopGlass + 0.1), vec3(1.68, 2.56, kShopFace + 0.26), 9, near);
  dioramaPaneAcrossZ(o, w, kShopGlass, kOpeningX, vec2(kOpeningY.x, kOpeningY.y));
  // The transom and the small panes' bars over the plate glass.
  festiveBox(o, w, vec3(-1.25, kTransom, kShopGlass - 0.02), vec3(1.25, kTransom + 0.06, kShopGlass + 0.05), 10, near);
  for (int k = 1; k < 5; ++k) {
    const float x = kOpeningX.x + 0.5 * float(k);
    festiveBox(o, w, vec3(x - 0.018, kTransom, kShopGlass - 0.01), vec3(x + 0.018, kOpeningY.y, kShopGlass + 0.03), 10,
               near);
  }
  // An upstairs window, lit, over the cornice.
  festiveBox(o, w, vec3(-0.55, 2.75, kShopFace - 0.05), vec3(0.55, 3.45, kShopFace + 0.001), 21, near);
  // The garland: beads of greenery looped along the fascia, a red bow where the loops meet.
  if (shapeCrosses(o, w, vec3(-1.35, 1.74, kShopFace), vec3(1.35, 2.0, kShopFace + 0.2), near.t)) {
    for (int k = 0; k <= 40; ++k) {
      const float x = kOpeningX.x + 2.5 * float(k) / 40.0;
      festiveSphere(o, w, vec3(x, garlandHeight(x), kShopFace + 0.1), 0.055, 16, near);
    }
    for (int k = 0; k <= 4; ++k) {
      festiveSphere(o, w, vec3(kOpeningX.x + 0.625 * float(k), 1.93, kShopFace + 0.15), 0.05, 17, near);
    }
  }
}

void shopInside(vec3 o, vec3 w, inout FestiveNear near) {
  if (!shapeCrosses(o, w, vec3(-1.6, 0.0, -1.25), vec3(1.6, 2.45, kShopGlass + 0.01), near.t)) return;
  const vec3 display = row(15 + 1).xyz, size = thingSizeOf(1);
  const float top = display.y + size.y;
  // The display step in felt, and the well before it down to the riser.
  festiveBox(o, w, vec3(-1.25, 0.0, display.z - 0.5 * size.z), vec3(1.25, top, kShopGlass), 11, near);
  // A higher step at the back for the far toys' backdrop.
  festiveBox(o, w, vec3(-1.25, top, display.z - 0.5 * size.z - 0.1), vec3(1.25, top + 0.12, display.z - 0.5 * size.z + 0.02), 11,
             near);
  // The shop's walls, floor and ceiling behind the window.
  const float back = row(15 + 0).z;
  festiveBox(o, w, vec3(-1.6, 0.0, back - 0.05), vec3(1.6, 2.45, back), 12, near);
  festiveBox(o, w, vec3(-1.6, 0.0, back), vec3(-1.5, 2.45, kShopGlass), 14, near);
  festiveBox(o, w, vec3(1.5, 0.0, back), vec3(1.6, 2.45, kShopGlass), 14, near);
  festiveBox(o, w, vec3(-1.6, 2.3, back), vec3(1.6, 2.45, kShopGlass), 14, near);
  for (int k = 0; k < 3; ++k) {
    const float y = 1.0 + 0.42 * float(k);
    festiveBox(o, w, vec3(-1.5, y - 0.025, back), vec3(1.5, y, back + 0.3), 13, near);
  }
  // Each toy's tin base.
  for (int i = 2; i <= 11; ++i) {
    if (!thingShown(i)) continue;
    const vec3 at = row(15 + i).xyz;
    festiveCylinder(o, w, at, 0.075, 0.012, 18, near);
  }
  // The two lamps: a brass shade over each bulb on its cord.
  for (int l = 0; l < 2; ++l) {
    if (!lampOn(l)) continue;
    const vec3 bulb = lampPlace(l);
    festiveCone(o, w, bulb + vec3(0.0, 0.02, 0.0), 0.17, 0.04, 0.12, 15, near);
    festiveCylinder(o, w, bulb + vec3(0.0, 0.14, 0.0), 0.006, 2.3 - bulb.y - 0.14, 20, near);
  }
}

void street(vec3 o, vec3 w, inout FestiveNear near) {
  if (w.y < 0.0) {
    const float t = -o.y / w.y;
    if (t > 1e-4 && t < near.t) near = FestiveNear(t, vec3(0, 1, 0), 1, o + w * t);
  }
  // Snow drifted against the riser.
  festiveRoof(o, w, vec3(-3.2, 0.0, kShopFace - 0.3), vec3(3.2, 0.16, kShopFace + 0.3), 1, near);
}

vec3 brick(vec3 p) {
  const vec2 b = vec2(p.x / 0.22 + 0.5 * mod(floor(p.y / 0.075), 2.0), p.y / 0.075);
  const vec2 f = fract(b);
  const float mortar = step(f.x, 0.06) + step(f.y, 0.12);
  const vec3 red = mix(vec3(0.36, 0.13, 0.08), vec3(0.5, 0.22, 0.13), festiveCell(floor(b)));
  return mortar > 0.0 ? vec3(0.5, 0.48, 0.44) : red * (0.85 + 0.3 * festiveNoise(p * 40.0));
}

// The back wall's shelves of boxed toys: bright boxes standing in rows above each shelf.
vec3 boxedToys(vec3 p) {
  const float shelf = floor((p.y - 1.0) / 0.42);
  const float above = p.y - 1.0 - 0.42 * shelf;
  if (shelf < 0.0 || shelf > 2.0) return vec3(0.42, 0.3, 0.2) * (0.8 + 0.2 * festiveNoise(p * 20.0));
  const float cell = floor(p.x / 0.16 + shelf * 0.37), h = festiveCell(vec2(cell, shelf));
  if (above > 0.12 + 0.22 * h || fract(p.x / 0.16 + shelf * 0.37) < 0.08) return vec3(0.3, 0.2, 0.13);
  const vec3 paints[4] = vec3[4](vec3(0.7, 0.12, 0.1), vec3(0.12, 0.35, 0.6), vec3(0.85, 0.7, 0.25), vec3(0.15, 0.45, 0.22));
  return paints[int(h * 4.0) % 4] * (0.8 + 0.2 * step(0.5, fract(above * 12.0)));
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  FestiveNear near = festiveNone();
  street(origin, way, near);
  shopFront(origin, way, near);
  shopInside(origin, way, near);
  const vec3 p = near.at;
  vec3 albedo = vec3(0.5), emission = vec3(0.0);
  float mirror = 0.0;
  switch (near.material) {
    case 0: return festiveWithBulbs(dioramaMiss(), origin, way, bulbs);
    case 1: case 4: case 9: {
      albedo = festiveSnow(p);
      const float bump = festiveNoise(p * 9.0) - 0.5;
      near.normal = normalize(near.normal + vec3(bump, 0.0, festiveNoise(p * 9.0 + 5.0) - 0.5) * 0.25);
      break;
    }
    case 2: {  // the stall riser: panels framed in mouldings
      const vec2 q = vec2(fract((p.x + 1.25) / 0.625), p.y / (kOpeningY.x - 0.05));
      const float moulding = step(min(min(q.x, 1.0 - q.x), min(q.y, 1.0 - q.y)), 0.1);
      albedo = vec3(0.06, 0.2, 0.14) * (1.0 + 0.5 * moulding);
      break;
    }
    case 3: case 10: albedo = festiveWood(p, vec3(0.36, 0.22, 0.12), vec3(0.2, 0.11, 0.06)); break;
    case 5: {  // the painted front, with a gold line round the fascia
      const bool line = p.y > kOpeningY.y && (abs(p.y - kOpeningY.y - 0.05) < 0.012 || abs(p.y - 2.3) < 0.012);
      albedo = line ? vec3(0.75, 0.55, 0.2) : vec3(0.05, 0.18, 0.12) * (0.9 + 0.2 * festiveNoise(p * 30.0));
      mirror = line ? 0.3 : 0.04;
      break;
    }
    case 7: albedo = brick(p); break;
    case 8: albedo = vec3(0.7, 0.68, 0.62); break;
    case 11: albedo = vec3(0.45, 0.05, 0.05) * (0.85 + 0.3 * festiveNoise(p * 60.0)); break;
    case 12: albedo = boxedToys(p); break;
    case 13: albedo = festiveWood(p, vec3(0.42, 0.28, 0.16), vec3(0.25, 0.15, 0.08)); break;
    case 14: albedo = vec3(0.35, 0.25, 0.17) * (0.9 + 0.2 * festiveNoise(p * 8.0)); break;
    case 15: albedo = vec3(0.8, 0.6, 0.3); mirror = 0.35; break;
    case 16: albedo = mix(vec3(0.03, 0.16, 0.06), vec3(0.08, 0.3, 0.1), festiveNoise(p * 90.0)); break;
    case 17: albedo = vec3(0.6, 0.04, 0.05); break;
    case 18: albedo = vec3(0.55, 0.55, 0.58); mirror = 0.3; break;
    case 20: albedo = vec3(0.1); break;
    case 21: {  // the upstairs window: warm light behind a cross of bars
      const bool bar = abs(p.x) < 0.025 || abs(p.y - 3.1) < 0.025 || abs(p.x) > 0.5 || p.y < 2.8 || p.y > 3.4;
      albedo = bar ? vec3(0.85, 0.82, 0.75) : vec3(0.1);
      if (!bar && tracesLamps()) emission = vec3(1.0, 0.62, 0.3) * 0.5;
      break;
    }
  }
  return festiveWithBulbs(festiveLit(near, albedo, emission, mirror), origin, way, bulbs);
}
