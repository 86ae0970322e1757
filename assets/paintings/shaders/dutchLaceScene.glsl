// The Rived Aroz: a weaver's room of Rived Aroz. A lacemaker in a yellow jacket and white cap sits at the end of
// her table, bent over the lace pillow her bobbins hang from; daylight comes through the window in the left wall
// past a pleated linen curtain; a bed under a blue cover at the back, a framed picture on the back wall, a
// sewing box beside the pillow, whitewashed walls and red and grey tiles.
#include "paintingShapes.glsl"

const int weaveTable = 1, weaveChair = 2, weaveBed = 3, weaveBox = 4, weaveMaker = 5, weaveCurtain = 6,
          weavePicture = 7, weavePillow = 8;
const vec3 weaveLow = vec3(-2.5, 0.0, -4.5), weaveHigh = vec3(2.5, 2.9, 2.5);
const vec4 weaveWindow = vec4(-3.2, -1.35, 0.9, 2.4);  // along the left wall: z0, z1, y0, y1

const float wWood = 1.0, wJacket = 2.0, wSkin = 3.0, wCap = 4.0, wSkirt = 5.0, wHair = 6.0, wLinen = 7.0,
            wPillow = 8.0, wCover = 9.0, wGilt = 10.0, wCanvas = 11.0, wCollar = 12.0, wBox = 13.0;

// ---- the lacemaker, seated and bent forward (her frame: facing +z, her seat at the origin's height 0.46) ----
vec2 weaveMakerGroup(vec3 p) {
  // Bent forward about her hips.
  const float lean = 0.28;
  const vec3 hip = vec3(0.0, 0.52, 0.0);
  const vec3 h = p - hip;
  const vec3 b = vec3(h.x, h.y * cos(lean) + h.z * sin(lean), -h.y * sin(lean) + h.z * cos(lean)) + hip;
  // The skirt: over the seat, the lap and falling to the floor.
  const float waist = clamp((0.6 - p.y) / 0.6, 0.0, 1.0);
  float skirt = shapeLathe(p - vec3(0.0, 0.0, 0.04), 0.15 + 0.18 * waist, 0.0, 0.6);
  skirt = shapeSmoothUnion(skirt, shapeEllipsoid(p - vec3(0.0, 0.52, 0.2), vec3(0.21, 0.09, 0.27)), 0.06);
  skirt = shapeSmoothUnion(skirt, shapeEllipsoid(p - vec3(0.0, 0.25, 0.4), vec3(0.22, 0.3, 0.1)), 0.08);
  skirt += 0.006 * sin(atan(p.x, p.z - 0.04) * 14.0) * waist;
  vec2 best = vec2(skirt, wSkirt);
  const float torso = shapeEllipsoid(b - vec3(0.0, 0.83, 0.02), vec3(0.155, 0.25, 0.11));
  best = shapeNearer(best, vec2(torso, wJacket));
  const float collar = shapeTorus(b - vec3(0.0, 1.04, 0.03), 0.06, 0.022);
  best = shapeNearer(best, vec2(collar, wCollar));
  const float neck = shapeCapsule(b, vec3(0.0, 1.0, 0.03), vec3(0.0, 1.1, 0.06), 0.04);
  // The head bowed over the work.
  const vec3 c = b - vec3(0.0, 1.17, 0.1);
  const float bow = 0.45;
  const vec3 hd = vec3(c.x, c.y * cos(bow) + c.z * sin(bow), -c.y * sin(bow) + c.z * cos(bow));
  const float head = shapeEllipsoid(hd, vec3(0.072, 0.092, 0.085));
  const float nose = shapeCapsule(hd, vec3(0.0, 0.0, 0.08), vec3(0.0, -0.025, 0.095), 0.011);
  best = shapeNearer(best, vec2(min(min(neck, head), nose), wSkin));
  // Her cap covers the crown and the back of her head, her hair shows at the brow.
  const float cap = max(shapeEllipsoid(hd - vec3(0.0, 0.015, -0.012), vec3(0.08, 0.098, 0.088)), 0.02 - hd.y + 0.35 * hd.z);
  best = shapeNearer(best, vec2(cap, wCap));
  const float hair = max(shapeEllipsoid(hd - vec3(0.0, 0.01, 0.0), vec3(0.076, 0.094, 0.088)), -hd.y - 0.01 + 0.2 * hd.z);
  best = shapeNearer(best, vec2(hair, wHair));
  // Arms reaching forward to the pillow, the hands among the bobbins.
  for (int side = -1; side <= 1; side += 2) {
    const float s = float(side);
    const vec3 shoulder = vec3(0.15 * s, 1.0, 0.0), elbow = vec3(0.2 * s, 0.78, 0.16), hand = vec3(0.07 * s, 0.8, 0.4);
    const vec3 bs = vec3(b.x, b.y, b.z);
    const float arm = min(shapeCapsule(bs, shoulder, elbow, 0.045), shapeCapsule(p, vec3(0.2 * s, 0.74, 0.2), hand + vec3(0, -0.03, -0.06), 0.038));
    best = shapeNearer(best, vec2(arm, wJacket));
    best = shapeNearer(best, vec2(shapeEllipsoid(p - hand - vec3(0, -0.02, 0), vec3(0.035, 0.02, 0.05)), wSkin));
  }
  return best;
}

// ---- the table, the lace pillow on its stand and the sewing box (the table's frame) ----
vec2 weaveTableGroup(vec3 p) {
  const vec3 size = thingSizeOf(weaveTable);
  const float top = size.y;
  float d = shapeRoundBox(p - vec3(0, top - 0.02, 0), vec3(0.5 * size.x, 0.02, 0.5 * size.z), 0.006);
  d = min(d, shapeBox(vec3(abs(p.x) - 0.5 * size.x + 0.06, p.y - 0.5 * top, abs(p.z) - 0.5 * size.z + 0.06), vec3(0.03, 0.5 * top, 0.03)));
  d = min(d, shapeBox(p - vec3(0, top - 0.08, 0), vec3(0.5 * size.x - 0.06, 0.05, 0.5 * size.z - 0.06)));
  vec2 best = vec2(d, wWood);
  if (thingShown(weavePillow)) {
    const vec2 tt = thingTurn(weaveTable), pt = thingTurn(weavePillow);
    const vec2 rel = vec2(pt.x * tt.x + pt.y * tt.y, pt.y * tt.x - pt.x * tt.y);
    const vec3 at = shapeLocal(thingAt(weavePillow), thingAt(weaveTable), tt);
    const vec3 q = shapeLocal(p, at, rel);
    const vec3 ps = thingSizeOf(weavePillow);
    const float s = max(min(min(ps.x / 0.4, ps.z / 0.24), ps.y / 0.32), 0.05);
    // A bolster lying across, its front over the bobbins' pins, on a slanted wooden stand.
    const vec3 r = q / s;
    const float bolster = shapeCapsule(r, vec3(-0.17, 0.155, 0.0), vec3(0.17, 0.155, 0.0), 0.075) * s;
    const float stand = shapeBox(r - vec3(0.0, 0.04, -0.01), vec3(0.19, 0.04, 0.1)) * s;
    best = shapeNearer(best, vec2(bolster, wPillow));
    best = shapeNearer(best, vec2(stand, wWood));
  }
  if (thingShown(weaveBox)) {
    const vec3 q = shapeLocal(p, shapeLocal(thingAt(weaveBox), thingAt(weaveTable), thingTurn(weaveTable)), vec2(1, 0));
    const vec3 bs = thingSizeOf(weaveBox);
    const float box = max(shapeRoundBox(q - vec3(0, 0.5 * bs.y, 0), vec3(0.5 * bs.x, 0.5 * bs.y, 0.5 * bs.z), 0.01),
                          -shapeBox(q - vec3(0, bs.y, 0), vec3(0.5 * bs.x - 0.015, 0.5 * bs.y, 0.5 * bs.z - 0.015)));
    best = shapeNearer(best, vec2(box, wBox));
    const float skeins = shapeCapsule(q, vec3(-0.06, bs.y - 0.02, 0.0), vec3(0.06, bs.y - 0.01, 0.03), 0.025);
    best = shapeNearer(best, vec2(skeins, wCap));
  }
  return best;
}

// ---- her chair, the bed, the picture's frame (each its own frame) ----
vec2 weaveChairGroup(vec3 p) {
  float d = shapeBox(p - vec3(0, 0.44, 0), vec3(0.2, 0.02, 0.2));
  d = min(d, shapeBox(vec3(abs(p.x) - 0.18, p.y - 0.22, abs(p.z) - 0.18), vec3(0.018, 0.22, 0.018)));
  d = min(d, shapeBox(vec3(abs(p.x) - 0.18, p.y - 0.7, p.z + 0.18), vec3(0.018, 0.28, 0.018)));
  d = min(d, shapeBox(vec3(p.x, abs(p.y - 0.8) - 0.12, p.z + 0.18), vec3(0.18, 0.02, 0.012)));
  return vec2(d, wWood);
}
vec2 weaveBedGroup(vec3 p) {
  const vec3 s = thingSizeOf(weaveBed);
  float frame = shapeBox(p - vec3(0, 0.2, 0), vec3(0.5 * s.x, 0.2, 0.5 * s.z));
  frame = min(frame, shapeBox(p - vec3(0, 0.6, -0.5 * s.z + 0.03), vec3(0.5 * s.x, 0.6, 0.03)));
  vec2 best = vec2(frame, wWood);
  const float quilt = shapeRoundBox(p - vec3(0, 0.5 + 0.02 * sin(p.z * 7.0) * sin(p.x * 5.0), 0.08), vec3(0.5 * s.x + 0.03, 0.1, 0.5 * s.z - 0.06), 0.07);
  best = shapeNearer(best, vec2(quilt, wCover));
  const float bolster = shapeCapsule(p, vec3(-0.5 * s.x + 0.15, 0.66, -0.5 * s.z + 0.2), vec3(0.5 * s.x - 0.15, 0.66, -0.5 * s.z + 0.2), 0.1);
  return shapeNearer(best, vec2(bolster, wLinen));
}
vec2 weaveFrameGroup(vec3 p) {
  const vec3 size = thingSizeOf(weavePicture);
  const float border = min(0.25 * min(size.x, size.y), 0.0635);
  const float outer = shapeRoundBox(p - vec3(0, 0.5 * size.y, 0), vec3(0.5 * size.x, 0.5 * size.y, 0.5 * size.z), 0.008);
  const float inner = shapeBox(p - vec3(0, 0.5 * size.y, 0.5 * size.z), vec3(0.5 * size.x - border, 0.5 * size.y - border, 0.7 * size.z));
  const float canvas = shapeBox(p - vec3(0, 0.5 * size.y, -0.3 * size.z), vec3(0.5 * size.x - border, 0.5 * size.y - border, 0.2 * size.z));
  return shapeNearer(vec2(max(outer, -inner), wGilt), vec2(canvas, wCanvas));
}

// ---- the curtain at rest, pleated as its cloth is made, for the eye only: the light passes the thin linen ----
float weavePleat(float x, float y, float height, float depth) {
  const float phase = 6.2831853 * x / 0.1016 + 0.6 * sin(7.3 * x) + 0.8 * sin(2.3 * y + 5.0 * x);
  const float amplitude = 0.5 * depth * (1.0 - 0.22 * (0.5 + 0.5 * sin(11.0 * x + 1.0)));
  return (1.0 - 0.15 * clamp(y / height, 0.0, 1.0)) * amplitude * sin(phase);
}
vec2 weaveCurtainGroup(vec3 p) {
  const vec3 s = thingSizeOf(weaveCurtain);
  const float width = max(s.x, 0.05), height = max(s.y, 0.1);
  const float sheet = abs(p.z - weavePleat(p.x, p.y, height, s.z)) - 0.002;
  return vec2(0.45 * max(sheet, max(abs(p.x) - 0.5 * width, max(-p.y, p.y - height))), wLinen);
}

vec2 sceneShapeMaterial(int group, vec3 p) {
  if (group == 1) return weaveTableGroup(p);
  if (group == 2) return weaveMakerGroup(p);
  if (group == 3) return weaveChairGroup(p);
  if (group == 4) return weaveBedGroup(p);
  if (group == 5) return weaveFrameGroup(p);
  return weaveCurtainGroup(p);
}

vec3 weaveRoom(vec3 at, vec3 n) {
  if (n.y > 0.5) {
    const vec2 tile = at.xz / 0.28;
    const vec2 f = abs(fract(tile) - 0.5);
    const float red = mod(floor(tile.x) + floor(tile.y), 2.0);
    const vec3 c = mix(vec3(0.36, 0.34, 0.31), vec3(0.5, 0.2, 0.12), red) * (0.85 + 0.2 * shapeFbm(at * 5.0));
    return mix(c, vec3(0.25, 0.23, 0.2), step(0.47, max(f.x, f.y)));
  }
  if (n.y < -0.5) return vec3(0.42, 0.36, 0.28) * (0.85 + 0.15 * shapeFbm(at * 2.0));
  return shapePlaster(at, vec3(0.8, 0.77, 0.68));
}
bool weaveGlass(vec3 at) {
  const vec4 w = weaveWindow;
  if (at.x > weaveLow.x + 1e-3 || at.z < w.x + 0.05 || at.z > w.y - 0.05 || at.y < w.z + 0.05 || at.y > w.w - 0.05) return false;
  // Small square panes in lead.
  const vec2 pane = vec2(at.z, at.y) / vec2(0.16, 0.2);
  return min(abs(fract(pane.x) - 0.5), abs(fract(pane.y) - 0.5)) < 0.46 && abs(at.y - 1.65) > 0.03;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  vec3 inward;
  const float wall = roomInside(origin, way, weaveLow, weaveHigh, inward);
  if (wall > 1e-4) {
    const vec3 at = origin + way * wall;
    if (weaveGlass(at)) {
      dioramaPane(wall, inward);
    } else {
      const vec4 w = weaveWindow;
      const bool frame = at.x < weaveLow.x + 1e-3 && at.z > w.x && at.z < w.y && at.y > w.z && at.y < w.w;
      hit = dioramaSurface(wall, inward, frame ? vec3(0.22, 0.16, 0.1) : weaveRoom(at, inward));
    }
  }
  ShapeMet met = ShapeMet(0, hit.t, 0.0, vec3(0.0));
  int metThing = 0;
  [[dont_unroll]] for (int g = 1; g <= 6; ++g) {
    const int thing = g == 1 ? weaveTable : g == 2 ? weaveMaker : g == 3 ? weaveChair : g == 4 ? weaveBed
                    : g == 5 ? weavePicture : weaveCurtain;
    if (!thingShown(thing) || (g == 6 && !bulbs)) continue;
    const vec3 size = thingSizeOf(thing);
    vec3 low = vec3(-0.5 * size.x, 0.0, -0.5 * size.z) - 0.03, high = vec3(0.5 * size.x, size.y, 0.5 * size.z) + 0.03;
    if (g == 1) low -= vec3(0.1, 0.0, 0.1), high += vec3(0.1, 0.35, 0.1);
    if (g == 2) low = vec3(-0.36, 0.0, -0.25), high = vec3(0.36, 1.32, 0.58);
    if (g == 3) low = vec3(-0.24, 0.0, -0.24), high = vec3(0.24, 1.0, 0.24);
    if (g == 6) low.z = -0.1, high.z = 0.1;
    shapeThingGroup(g, thing, origin, way, low, high, met, metThing);
  }
  if (met.group != 0) {
    vec3 at, local;
    hit = shapeMetSurface(met, metThing, origin, way, at, local);
    const float m = met.material;
    if (m == wWood) {
      hit.albedo = shapeWood(local, vec3(1, 0, 0), vec3(0.16, 0.09, 0.045), vec3(0.34, 0.21, 0.1));
      hit.mirror = 0.04;
    } else if (m == wJacket) {
      hit.albedo = vec3(0.78, 0.6, 0.16) * (0.85 + 0.15 * shapeFbm(at * 25.0));
      hit.mirror = 0.04;
    } else if (m == wSkin) {
      hit.albedo = vec3(0.78, 0.55, 0.42);
    } else if (m == wCap || m == wCollar) {
      hit.albedo = vec3(0.88, 0.87, 0.82);
    } else if (m == wHair) {
      hit.albedo = vec3(0.35, 0.22, 0.1);
    } else if (m == wSkirt) {
      hit.albedo = vec3(0.2, 0.26, 0.38) * (0.85 + 0.15 * shapeFbm(at * 20.0));
    } else if (m == wLinen) {
      const vec2 lace = vec2(local.x, local.y) / 0.03;
      const float thread = max(step(0.34, abs(fract(lace.x + lace.y * 0.5) - 0.5)), step(0.34, abs(fract(lace.y - lace.x * 0.5) - 0.5)));
      hit.albedo = vec3(0.9, 0.87, 0.78) * (0.75 + 0.25 * thread);
      // The daylight through the thin linen from behind.
      if (metThing == weaveCurtain && tracesFarLight()) hit.emission = farLightColour() * 0.18 * hit.albedo;
    } else if (m == wPillow) {
      // The pillow's blue-green cloth.
      hit.albedo = vec3(0.2, 0.34, 0.33) * (0.85 + 0.15 * shapeFbm(at * 60.0));
    } else if (m == wCover) {
      const float check = step(0.5, fract(local.x * 4.0)) * step(0.5, fract(local.z * 4.0));
      hit.albedo = mix(vec3(0.15, 0.22, 0.45), vec3(0.3, 0.38, 0.6), check);
    } else if (m == wGilt) {
      hit.albedo = vec3(0.6, 0.42, 0.16);
      hit.mirror = 0.4;
    } else if (m == wCanvas) {
      hit.albedo = vec3(0.35, 0.32, 0.25);
    } else if (m == wBox) {
      hit.albedo = vec3(0.45, 0.12, 0.08);
      hit.mirror = 0.1;
    }
  }
  return hit;
}
