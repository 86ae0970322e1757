// The snow globe on a windowsill at night: a papered wall (thing 0) with a deep window in it (thing 1: its glass
// at the back of the reveal, a cross of glazing bars), the painted window board (thing 2) carrying the globe's
// turned wooden base (thing 3) and its glass (thing 4), a candle in a brass holder (thing 10), a little stack of
// books (thing 7), a potted fir (thing 8) and a bunch of keys (thing 11); beyond the glass the winter night.
// The water, the town inside the globe, its flakes, the flame and the view outside are the live draw's.
#include "paintingShapes.glsl"
#include "festiveShapes.glsl"

vec3 thingFoot(int i) { return row(15 + i).xyz; }

const float kReveal = 0.24;  // how deep the window stands in the wall

void wallAndWindow(vec3 o, vec3 w, inout FestiveNear near) {
  const vec3 ws = thingSizeOf(0);
  const vec3 win = thingFoot(1), gs = thingSizeOf(1);
  const float glass = win.z, face = glass + kReveal;
  const vec2 xs = vec2(win.x - 0.5 * gs.x, win.x + 0.5 * gs.x), ys = vec2(win.y, win.y + gs.y);
  // The wall round the opening, and the reveal's four sides.
  festiveBox(o, w, vec3(-0.5 * ws.x, 0.0, glass - 0.1), vec3(0.5 * ws.x, ys.x, face), 1, near);
  festiveBox(o, w, vec3(-0.5 * ws.x, ys.y, glass - 0.1), vec3(0.5 * ws.x, ws.y, face), 1, near);
  festiveBox(o, w, vec3(-0.5 * ws.x, ys.x, glass - 0.1), vec3(xs.x, ys.y, face), 1, near);
  festiveBox(o, w, vec3(xs.y, ys.x, glass - 0.1), vec3(0.5 * ws.x, ys.y, face), 1, near);
  // The sash: its frame and the cross of bars where the live draw puts them.
  if (shapeCrosses(o, w, vec3(xs.x, ys.x, glass - 0.04), vec3(xs.y, ys.y, glass + 0.04), near.t)) {
    const float bar = 0.028;
    dioramaPaneAcrossZ(o, w, glass, xs, ys);
    festiveBox(o, w, vec3(xs.x, ys.x, glass - 0.03), vec3(xs.x + 0.035 * gs.x, ys.y, glass + 0.02), 3, near);
    festiveBox(o, w, vec3(xs.y - 0.035 * gs.x, ys.x, glass - 0.03), vec3(xs.y, ys.y, glass + 0.02), 3, near);
    festiveBox(o, w, vec3(xs.x, ys.y - 0.04 * gs.y, glass - 0.03), vec3(xs.y, ys.y, glass + 0.02), 3, near);
    festiveBox(o, w, vec3(xs.x, ys.x, glass - 0.03), vec3(xs.y, ys.x + 0.03, glass + 0.03), 3, near);
    festiveBox(o, w, vec3(win.x - 0.5 * bar, ys.x, glass - 0.02), vec3(win.x + 0.5 * bar, ys.y, glass + 0.015), 3, near);
    const float across = ys.x + 0.55 * gs.y;
    festiveBox(o, w, vec3(xs.x, across - 0.5 * bar, glass - 0.02), vec3(xs.y, across + 0.5 * bar, glass + 0.015), 3, near);
  }
  // Outside: snow lying on the ledge and the night beyond.
  festiveRoof(o, w, vec3(xs.x - 0.1, ys.x - 0.06, glass - 0.4), vec3(xs.y + 0.1, ys.x + 0.04, glass - 0.1), 4, near);
  festiveBox(o, w, vec3(-8.0, -2.0, glass - 8.0), vec3(8.0, 8.0, glass - 7.9), 5, near);
}

void sillThings(vec3 o, vec3 w, inout FestiveNear near) {
  const vec3 sill = thingFoot(2), ss = thingSizeOf(2);
  const float top = sill.y + ss.y;
  festiveBox(o, w, vec3(sill.x - 0.5 * ss.x, sill.y, sill.z - 0.5 * ss.z), vec3(sill.x + 0.5 * ss.x, top, sill.z + 0.5 * ss.z), 2,
             near);
  // The apron under the board.
  festiveBox(o, w, vec3(sill.x - 0.45 * ss.x, sill.y - 0.12, sill.z + 0.5 * ss.z - 0.12),
             vec3(sill.x + 0.45 * ss.x, sill.y, sill.z + 0.5 * ss.z - 0.1), 2, near);
  if (!shapeCrosses(o, w, vec3(sill.x - 0.5 * ss.x, top - 0.01, sill.z - 0.5 * ss.z), vec3(sill.x + 0.5 * ss.x, top + 0.35, sill.z + 0.5 * ss.z),
                      near.t)) {
    return;
  }
  // The globe's base, turned in two steps with a brass ring, and the glass on it.
  if (thingShown(3)) {
    const vec3 base = thingFoot(3), bs = thingSizeOf(3);
    festiveCylinder(o, w, base, 0.5 * bs.x, 0.6 * bs.y, 10, near);
    festiveCone(o, w, base + vec3(0.0, 0.6 * bs.y, 0.0), 0.5 * bs.x, 0.4 * bs.x, 0.3 * bs.y, 10, near);
    festiveCylinder(o, w, base + vec3(0.0, 0.9 * bs.y, 0.0), 0.42 * bs.x, 0.1 * bs.y, 11, near);
  }
  if (thingShown(4)) {
    const float r = 0.5 * thingSizeOf(4).y;
    festiveSphere(o, w, thingFoot(4) + vec3(0.0, r, 0.0), r, 12, near);
  }
  // The candle in its holder: a brass dish, a stem and a cream candle.
  if (thingShown(10)) {
    const vec3 c = thingFoot(10), cs = thingSizeOf(10);
    festiveCylinder(o, w, c, 0.05, 0.008, 11, near);
    festiveCylinder(o, w, c, 0.012, 0.03, 11, near);
    festiveCylinder(o, w, c + vec3(0.0, 0.03, 0.0), 0.022, 0.01, 11, near);
    festiveCylinder(o, w, c + vec3(0.0, 0.04, 0.0), 0.5 * cs.x, cs.y - 0.04, 13, near);
  }
  // The books, lying in a little stack.
  if (thingShown(7)) {
    const vec3 lo = thingLocal(7, o), lw = thingLocalWay(7, w), s = thingSizeOf(7);
    FestiveNear mine = near;
    for (int k = 0; k < 3; ++k) {
      const float h = s.y / 3.0, shrink = 1.0 - 0.08 * float(k), slide = 0.015 * sin(float(k) * 2.3);
      festiveBox(lo, lw, vec3(-0.5 * s.x * shrink + slide, h * float(k), -0.5 * s.z * shrink),
                 vec3(0.5 * s.x * shrink + slide, h * float(k + 1), 0.5 * s.z * shrink), 20 + k, mine);
    }
    if (mine.t < near.t) near = FestiveNear(mine.t, thingWorldWay(7, mine.normal), mine.material, mine.at);
  }
  // The potted fir.
  if (thingShown(8)) {
    const vec3 f = thingFoot(8), fs = thingSizeOf(8);
    festiveCone(o, w, f, 0.7 * fs.x, 0.9 * fs.x, fs.y, 14, near);
    festiveCylinder(o, w, f + vec3(0.0, fs.y, 0.0), 0.06 * fs.x + 0.003, 0.02, 15, near);
    for (int k = 0; k < 3; ++k) {
      const float y = fs.y + 0.015 + 0.045 * float(k);
      festiveCone(o, w, f + vec3(0.0, y, 0.0), (1.3 - 0.3 * float(k)) * fs.x, 0.0, 0.08, 16, near);
    }
  }
  // The keys on their ring.
  if (thingShown(11)) {
    const vec3 lo = thingLocal(11, o), lw = thingLocalWay(11, w), s = thingSizeOf(11);
    FestiveNear mine = near;
    festiveCylinder(lo, lw, vec3(-0.35 * s.x, 0.0, 0.0), 0.012, 0.004, 17, mine);
    festiveBox(lo, lw, vec3(-0.3 * s.x, 0.0, -0.005), vec3(0.5 * s.x, 0.004, 0.005), 17, mine);
    festiveBox(lo, lw, vec3(-0.2 * s.x, 0.0, 0.004), vec3(0.35 * s.x, 0.005, 0.016), 18, mine);
    if (mine.t < near.t) near = FestiveNear(mine.t, thingWorldWay(11, mine.normal), mine.material, mine.at);
  }
}

void roomRest(vec3 o, vec3 w, inout FestiveNear near) {
  if (w.y < 0.0) {
    const float t = -o.y / w.y;
    if (t > 1e-4 && t < near.t) near = FestiveNear(t, vec3(0, 1, 0), 30, o + w * t);
  }
  // The room's other walls and ceiling, out of sight, so the lamp's light comes back off them.
  festiveBox(o, w, vec3(-2.2, 0.0, -1.0), vec3(-2.1, 2.6, 3.0), 31, near);
  festiveBox(o, w, vec3(2.1, 0.0, -1.0), vec3(2.2, 2.6, 3.0), 31, near);
  festiveBox(o, w, vec3(-2.2, 0.0, 3.0), vec3(2.2, 2.6, 3.1), 31, near);
  festiveBox(o, w, vec3(-2.2, 2.6, -1.0), vec3(2.2, 2.7, 3.1), 32, near);
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  FestiveNear near = festiveNone();
  roomRest(origin, way, near);
  wallAndWindow(origin, way, near);
  sillThings(origin, way, near);
  const vec3 p = near.at;
  vec3 albedo = vec3(0.5), emission = vec3(0.0);
  float mirror = 0.0;
  switch (near.material) {
    case 0: return festiveWithBulbs(dioramaMiss(), origin, way, bulbs);
    case 1: {  // papered wall: a small sprig pattern on cream
      const vec2 q = vec2(p.x, p.y) * 14.0;
      const float sprig = step(length(fract(q + vec2(0.5 * mod(floor(q.y), 2.0), 0.0)) - 0.5), 0.12);
      albedo = mix(vec3(0.55, 0.53, 0.48), vec3(0.3, 0.36, 0.3), sprig * 0.6) * (0.9 + 0.1 * festiveNoise(p * 50.0));
      if (abs(near.normal.z) < 0.5) albedo = vec3(0.7, 0.68, 0.62);  // the plastered reveal
      break;
    }
    case 2: albedo = vec3(0.72, 0.7, 0.64) * (0.95 + 0.05 * festiveNoise(p * 40.0)); mirror = 0.05; break;
    case 3: albedo = vec3(0.68, 0.66, 0.6); break;
    case 4: albedo = festiveSnow(p); break;
    case 5: {  // the night: a deep sky over a snowy field
      albedo = vec3(0.0);
      if (tracesFarLight()) {
        emission = p.y < thingFoot(1).y - 0.3 ? vec3(0.12, 0.14, 0.2) : mix(vec3(0.08, 0.11, 0.24), vec3(0.03, 0.04, 0.1), clamp(p.y / 6.0, 0.0, 1.0));
      }
      break;
    }
    case 10: albedo = festiveWood(p * vec3(1.0, 4.0, 1.0), vec3(0.35, 0.16, 0.08), vec3(0.18, 0.07, 0.03)); mirror = 0.1; break;
    case 11: albedo = vec3(0.8, 0.6, 0.28); mirror = 0.25; break;
    case 12: albedo = vec3(0.75, 0.8, 0.85); mirror = 0.35; break;
    case 13: {  // wax; its top, right under the flame, glows through rather than being lit from so near
      albedo = vec3(0.8, 0.74, 0.6);
      if (p.y > thingFoot(10).y + thingSizeOf(10).y - 0.06) {
        albedo = vec3(0.05);
        if (tracesLamps()) emission = vec3(1.0, 0.62, 0.3) * 1.5;
      }
      break;
    }
    case 14: albedo = vec3(0.55, 0.25, 0.14) * (0.9 + 0.2 * festiveNoise(p * 90.0)); break;
    case 15: albedo = vec3(0.25, 0.16, 0.08); break;
    case 16: albedo = mix(vec3(0.03, 0.12, 0.05), vec3(0.08, 0.25, 0.1), festiveNoise(p * 200.0)); break;
    case 17: albedo = vec3(0.7, 0.62, 0.4); mirror = 0.5; break;
    case 18: albedo = vec3(0.65, 0.66, 0.7); mirror = 0.5; break;
    case 20: case 21: case 22: {
      const vec3 covers[3] = vec3[3](vec3(0.35, 0.08, 0.07), vec3(0.1, 0.2, 0.32), vec3(0.22, 0.3, 0.14));
      albedo = abs(near.normal.y) > 0.5 || abs(near.normal.x) > 0.5 ? covers[near.material - 20] : vec3(0.85, 0.8, 0.66);
      break;
    }
    case 30: albedo = festiveWood(p.zyx * vec3(1.0, 1.0, 6.0), vec3(0.3, 0.18, 0.1), vec3(0.16, 0.09, 0.05)); break;
    case 31: albedo = vec3(0.5, 0.45, 0.36); break;
    case 32: albedo = vec3(0.6, 0.58, 0.54); break;
  }
  return festiveWithBulbs(festiveLit(near, albedo, emission, mirror), origin, way, bulbs);
}
