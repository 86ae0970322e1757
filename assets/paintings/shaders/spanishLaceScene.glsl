// The Spanish lace: a candlelit room with a walnut table under a white lace runner, two brass candlesticks, a
// glazed jar and a closed fan on it; beside it a walnut chair with a black lace mantilla draped over its back and a
// tortoiseshell comb lying on its seat; a folding screen and a chest in the shadows, and the last of the dusk
// at the window. The black lace and the comb are open work: the eye and the light pass through their holes.
#include "paintingShapes.glsl"

const int laceTable = 1, laceCandle = 2, laceFan = 3, laceChair = 5, laceScreen = 6, laceJar = 7, laceCandle2 = 8,
          laceChest = 9;
const vec3 laceRoomLow = vec3(-2.2, 0.0, -3.0), laceRoomHigh = vec3(2.2, 2.9, 3.0);

// Materials.
const float mWalnut = 1.0, mRunner = 2.0, mBrass = 3.0, mWax = 4.0, mJar = 5.0, mFan = 6.0, mChair = 7.0,
            mMantilla = 8.0, mComb = 9.0, mChest = 10.0, mLeather = 11.0, mIron = 12.0;

// The chair's top rail, which the mantilla hangs over (height, depth in the chair's frame).
const vec2 laceRail = vec2(0.99, -0.25);

// ---- the table and what stands on it (world frame: the table stands unturned) ----
float laceLeg(vec3 p) {
  const float y = clamp(p.y, 0.0, 0.7);
  const float r = 0.026 + 0.012 * pow(sin(y * 18.0), 2.0) * step(0.12, y) * step(y, 0.55);
  return shapeLathe(p, r, 0.0, 0.7);
}
float laceCandlestick(vec3 p, float height, out float material) {
  const float stick = 0.45 * height;
  const float y = clamp(p.y, 0.0, stick);
  const float r = y < 0.015 ? 0.045 : y < 0.03 ? 0.03 - (y - 0.015) : 0.012 + 0.008 * pow(sin(y * 40.0), 2.0);
  float d = shapeLathe(p, r, 0.0, stick);
  d = min(d, shapeCylinder(p - vec3(0, stick - 0.006, 0), 0.034, 0.006));
  const float wax = shapeCylinder(p - vec3(0, stick, 0), 0.0115, height - stick);
  material = wax < d ? mWax : mBrass;
  return min(d, wax);
}
float laceJarShape(vec3 p, float height) {
  const float y = clamp(p.y / max(height, 0.01), 0.0, 1.0);
  const float r = (0.05 + 0.3 * sin(3.1 * (0.15 + 0.7 * y)) * (1.0 - 0.55 * smoothstep(0.6, 0.95, y)) +
                   0.06 * smoothstep(0.88, 1.0, y)) * height * 0.9;
  return shapeLathe(p, r, 0.0, height);
}

vec2 laceTableGroup(vec3 p) {
  const vec3 table = thingAt(laceTable), size = thingSizeOf(laceTable);
  const vec3 q = p - table;
  const float top = size.y;
  float d = shapeRoundBox(q - vec3(0, top - 0.02, 0), vec3(0.5 * size.x, 0.02, 0.5 * size.z), 0.008);
  d = min(d, shapeBox(q - vec3(0, top - 0.09, 0), vec3(0.5 * size.x - 0.06, 0.05, 0.5 * size.z - 0.06)));
  const vec2 legAt = vec2(0.5 * size.x - 0.07, 0.5 * size.z - 0.07);
  d = min(d, laceLeg(vec3(abs(q.x) - legAt.x, q.y, abs(q.z) - legAt.y)));
  vec2 best = vec2(d, mWalnut);
  // The runner, and its scalloped flap over the front edge.
  const float runner = shapeBox(q - vec3(0, top + 0.002, 0.02), vec3(0.36, 0.002, 0.5 * size.z - 0.02));
  const float flap = shapeBox(q - vec3(0, top - 0.06, 0.5 * size.z + 0.004), vec3(0.36, 0.062, 0.002));
  best = shapeNearer(best, vec2(min(runner, flap), mRunner));
  for (int c = 0; c < 2; ++c) {
    const int candle = c == 0 ? laceCandle : laceCandle2;
    if (!thingShown(candle)) continue;
    float material;
    const float stick = laceCandlestick(p - thingAt(candle), thingSizeOf(candle).y, material);
    best = shapeNearer(best, vec2(stick, material));
  }
  if (thingShown(laceJar)) best = shapeNearer(best, vec2(laceJarShape(p - thingAt(laceJar), thingSizeOf(laceJar).y), mJar));
  if (thingShown(laceFan)) {
    const vec3 f = shapeLocal(p, thingAt(laceFan), thingTurn(laceFan));
    const float span = max(thingSizeOf(laceFan).x, 0.05);
    // The closed fan: its sticks gathered, narrow at the rivet and a little wider at the tip.
    const float w = mix(0.008, 0.02, clamp(f.x / span + 0.5, 0.0, 1.0));
    best = shapeNearer(best, vec2(shapeRoundBox(f - vec3(0, 0.006, 0), vec3(0.5 * span, 0.006, w), 0.004), mFan));
  }
  return best;
}

// ---- the chair, its mantilla and its comb (the chair's frame: the seat's middle, its front towards +z) ----
float laceChairShape(vec3 p) {
  const float seat = shapeRoundBox(p - vec3(0, 0.44, 0.01), vec3(0.23, 0.025, 0.21), 0.01);
  // Front legs turned; back legs rise and lean back into the posts.
  const vec3 front = vec3(abs(p.x) - 0.2, p.y, p.z - 0.18);
  const float fy = clamp(p.y, 0.0, 0.44);
  const float frontLegs = shapeLathe(front, 0.02 + 0.008 * pow(sin(fy * 22.0), 2.0), 0.0, 0.44);
  const float posts = shapeCapsule(vec3(abs(p.x), p.y, p.z), vec3(0.2, 0.0, -0.17), vec3(0.2, 1.02, -0.26), 0.02);
  const float rail = shapeRoundBox(p - vec3(0, laceRail.x, laceRail.y), vec3(0.22, 0.045, 0.016), 0.012);
  // Turned knobs crown the posts above the rail, where the lace hangs clear of them.
  const float finials = length(vec3(abs(p.x) - 0.2, p.y - 1.075, p.z + 0.262) * vec3(1.0, 0.75, 1.0)) - 0.028;
  const float splat = shapeRoundBox(p - vec3(0, 0.75, -0.225), vec3(0.2, 0.03, 0.012), 0.008);
  const float stretchers = min(shapeCapsule(vec3(abs(p.x), p.y, p.z), vec3(0.2, 0.14, -0.17), vec3(0.2, 0.14, 0.18), 0.011),
                               shapeCapsule(p, vec3(-0.2, 0.2, 0.18), vec3(0.2, 0.2, 0.18), 0.013));
  return min(min(min(seat, frontLegs), min(posts, rail)), min(min(splat, stretchers), 0.75 * finials));
}

// The mantilla's hem before its scallops: longer at the corners, where the shawl falls past the seat.
float laceHem(float x, float middle, float corners, float reach) {
  const float s = clamp(abs(x) / reach, 0.0, 1.0);
  return middle - corners * s * s;
}
// The scallops hang below that line as round lobes, each 5 cm across and 2 cm deep; the shape reaches the lobes'
// lowest points and the open work cuts the rest away.
const float laceLobe = 0.02;
float laceScallop(float x) {
  const float u = fract(x / 0.05) * 2.0 - 1.0;
  return laceLobe * sqrt(max(1.0 - u * u, 0.0));
}
const vec3 laceFrontHem = vec3(0.58, 0.26, 0.36), laceBackHem = vec3(0.4, 0.2, 0.36);
// Where the shawl leaves the rail: past the rail's ends its fold slopes down, unheld, on either side.
float laceFold(float x) { return laceRail.x + 0.02 - 0.6 * max(abs(x) - 0.17, 0.0); }
float laceMantilla(vec3 p) {
  const float yR = laceFold(p.x), zR = laceRail.y;
  const float dx = abs(p.x) - 0.36;
  // Over the rail: a rounded shell.
  const float cap = max(abs(length(p.yz - vec2(yR, zR)) - 0.05) - 0.0025, max(yR - p.y, dx));
  // The front drop towards the seat and the longer drop behind, each folding deeper towards its hem.
  const float frontHem = laceHem(p.x, laceFrontHem.x, laceFrontHem.y, laceFrontHem.z) - laceLobe;
  const float backHem = laceHem(p.x, laceBackHem.x, laceBackHem.y, laceBackHem.z) - laceLobe;
  const float sf = clamp((yR - p.y) / 0.45, 0.0, 1.0), sb = clamp((yR - p.y) / 0.65, 0.0, 1.0);
  const float zf = zR + 0.05 + 0.03 * sf + 0.022 * sf * sin(p.x * 27.0 + 1.3);
  const float zb = zR - 0.05 - 0.05 * sb - 0.03 * sb * sin(p.x * 21.0 + 0.4);
  const float frontDrop = max(max(abs(p.z - zf) - 0.0025, max(frontHem - p.y, p.y - yR)), dx - 0.03 * sf);
  const float backDrop = max(max(abs(p.z - zb) - 0.0025, max(backHem - p.y, p.y - yR)), dx - 0.05 * sb);
  return 0.7 * min(cap, min(frontDrop, backDrop));
}
// The comb lies on the seat, turned across it, its crest towards the chair's back: its plate's own (across,
// along, through) of a point.
vec3 laceCombFrame(vec3 p) {
  const vec3 base = vec3(0.03, 0.4785, 0.13), along = normalize(vec3(-0.45, 0.0, -0.9));
  const vec3 q = p - base;
  return vec3(dot(q, vec3(-along.z, 0.0, along.x)), dot(q, along), q.y);
}
// The comb's teeth: ten, a finger's breadth apart, each tapering to its point, wide enough apart to be seen.
const float laceToothPitch = 0.016, laceToothLength = 0.05;
float laceComb(vec3 p) {
  const vec3 c = laceCombFrame(p);
  // The crest: reach an ellipse above a band of teeth.
  const float crest = length(vec2(c.x / 0.1, (c.y - laceToothLength) / 0.14)) - 1.0;
  const float tooth = abs(c.x - laceToothPitch * (floor(c.x / laceToothPitch) + 0.5)) -
                      0.0048 * (0.35 + 0.65 * smoothstep(0.0, 0.7 * laceToothLength, c.y));
  const float teeth = max(max(tooth, abs(c.x) - 0.08), -c.y);
  const float outline = c.y < laceToothLength ? teeth : crest * 0.09;
  return max(abs(c.z) - 0.0025, outline);
}

vec2 laceChairGroup(vec3 p) {
  vec2 best = vec2(laceChairShape(p), mChair);
  best = shapeNearer(best, vec2(laceMantilla(p), mMantilla));
  return shapeNearer(best, vec2(laceComb(p), mComb));
}

// The black lace: five-petalled flowers each ringed by an open halo, in a net of fine threads, and a solid band
// pierced by eyelets along the scalloped hem. Where it is not thread the eye and the light pass through. `fine`
// keeps the net's meshes, the flowers' eyes and the eyelets, which the smoothing's guides do not see: each covers
// so few pixels that keeping it apart would keep its grain. The guides see the halos and the scallops.
bool laceSolid(vec2 at, float fromHem, bool fine) {
  if (fromHem < 0.0) return false;
  if (fromHem < 0.042) return !fine || length(vec2(fract(at.x / 0.025) - 0.5, (fromHem - 0.022) / 0.025)) > 0.22;
  const vec2 cell = at / 0.12;
  const vec2 q = (fract(cell + vec2(0.5 * mod(floor(cell.y), 2.0), 0.0)) - 0.5) * 0.12;
  const float r = length(q), petal = 0.04 * (0.72 + 0.28 * cos(5.0 * atan(q.y, q.x)));
  if (r < petal) return r > 0.007 || !fine;
  if (r < petal + 0.011) return false;
  if (!fine) return true;
  const vec2 n = at / 0.018;
  return abs(fract(n.x + 0.5 * n.y) - 0.5) < 0.13 || abs(fract(n.x - 0.5 * n.y) - 0.5) < 0.13;
}
bool laceHole(vec3 p, float material) {
  const bool fine = DIORAMA_GUIDE_OR(false, true);
  if (material == mComb) {
    if (!fine) return false;
    const vec3 c = laceCombFrame(p);
    if (c.y < laceToothLength) return false;
    const vec2 o = vec2(c.x, c.y - 0.105);
    const float ring = length(o * vec2(1.0, 1.3));
    return (abs(ring - 0.044) < 0.01 && fract(atan(o.y, o.x) * 1.6) < 0.6) || ring < 0.018;
  }
  if (material != mMantilla) return false;
  // The cloth's own down-and-across, running on from the front drop over the rail and down the back.
  const float yR = laceFold(p.x);
  const bool front = p.z > laceRail.y;
  const float down = p.y > yR ? p.z - laceRail.y : front ? yR - p.y + 0.05 : p.y - yR - 0.05;
  const vec3 hem = front ? laceFrontHem : laceBackHem;
  const float edge = laceHem(p.x, hem.x, hem.y, hem.z) - laceScallop(p.x);
  return !laceSolid(vec2(p.x, down), p.y - edge, fine);
}

// ---- the chest and the screen ----
vec2 laceChestGroup(vec3 p) {
  const vec3 size = thingSizeOf(laceChest);
  float d = shapeRoundBox(p - vec3(0, 0.5 * size.y - 0.02, 0), vec3(0.5 * size.x, 0.5 * size.y - 0.02, 0.5 * size.z), 0.015);
  d = min(d, shapeRoundBox(p - vec3(0, size.y - 0.03, 0), vec3(0.5 * size.x + 0.015, 0.03, 0.5 * size.z + 0.015), 0.01));
  const float bands = shapeBox(vec3(abs(p.x) - 0.3 * size.x, p.y - 0.5 * size.y, p.z),
                               vec3(0.025, 0.5 * size.y + 0.005, 0.5 * size.z + 0.005));
  return shapeNearer(vec2(d, mChest), vec2(bands, mIron));
}
vec2 laceScreenGroup(vec3 p) {
  const vec3 size = thingSizeOf(laceScreen);
  const float leaf = size.x / 3.0;
  // Three leaves folded in a zigzag.
  float d = 1e9;
  for (int k = -1; k <= 1; ++k) {
    const float angle = float(k) * 0.5;
    const vec3 centre = vec3(float(k) * leaf * 0.88, 0.5 * size.y, abs(float(k)) * 0.12);
    const vec3 q = p - centre;
    const vec3 r = vec3(q.x * cos(angle) + q.z * sin(angle), q.y, -q.x * sin(angle) + q.z * cos(angle));
    d = min(d, shapeRoundBox(r, vec3(0.5 * leaf - 0.01, 0.5 * size.y, 0.02), 0.01));
  }
  return vec2(d, mLeather);
}

vec2 sceneShapeMaterial(int group, vec3 p) {
  if (group == 1) return laceTableGroup(p);
  if (group == 2) return laceChairGroup(p);
  if (group == 3) return laceChestGroup(p);
  return laceScreenGroup(p);
}

// ---- colours ----
vec3 laceFloor(vec3 at) {
  const vec2 tile = at.xz / 0.33;
  const vec2 f = abs(fract(tile) - 0.5);
  const float grout = step(0.47, max(f.x, f.y));
  const float shade = 0.8 + 0.35 * shapeHash(vec3(floor(tile), 3.0)) + 0.15 * shapeFbm(at * 6.0);
  return DIORAMA_GUIDE_OR(vec3(0.42, 0.19, 0.1) * shade,
                          mix(vec3(0.42, 0.19, 0.1) * shade, vec3(0.2, 0.16, 0.13), grout));
}
vec3 laceWall(vec3 at, vec3 normal) {
  if (normal.y < -0.5) return vec3(0.2, 0.14, 0.1) * (0.8 + 0.2 * shapeFbm(at * 3.0));
  // Warm lime above a dado of dark green tiles, so that the candles' light colours the room and not its paint.
  const vec3 plaster = shapePlaster(at, vec3(0.46, 0.4, 0.31));
  return at.y < 0.95 ? mix(vec3(0.07, 0.1, 0.09), plaster, step(0.92, at.y)) * (0.85 + 0.15 * shapeFbm(at * 5.0))
                     : plaster;
}
// The window in the left wall: an opening with a cross of glazing bars.
bool laceWindow(vec3 at) {
  if (at.x > laceRoomLow.x + 1e-3 || at.z < -2.4 || at.z > -1.3 || at.y < 1.0 || at.y > 2.4) return false;
  return abs(at.z + 1.85) > 0.03 && abs(at.y - 1.75) > 0.03 && at.z > -2.36 && at.z < -1.34 && at.y > 1.04 &&
         at.y < 2.36;
}

DioramaHit laceMaterial(ShapeMet met, int thing, vec3 origin, vec3 way) {
  vec3 at, local;
  DioramaHit hit = shapeMetSurface(met, thing, origin, way, at, local);
  const float material = met.material;
  if (material == mWalnut || material == mChair) {
    // Walnut: a warm dark brown, the chair waxed to a sheen that gives back the candles. The chair stands in the
    // dusk from the window, whose blue would grey a paler brown: its walnut is the deeper, redder heartwood.
    const bool chair = material == mChair;
    hit.albedo = shapeWood(local, met.group == 1 ? vec3(1, 0, 0) : vec3(0, 1, 0),
                           chair ? vec3(0.045, 0.018, 0.008) : vec3(0.07, 0.04, 0.025),
                           chair ? vec3(0.19, 0.075, 0.03) : vec3(0.24, 0.14, 0.08));
    hit.mirror = chair ? 0.16 : 0.06;
  } else if (material == mRunner) {
    const vec2 u = local.xz / 0.02;
    const float thread = DIORAMA_GUIDE_OR(0.5, max(step(0.38, abs(fract(u.x + u.y * 0.5) - 0.5)),
                                                   step(0.38, abs(fract(u.y - u.x * 0.5) - 0.5))));
    hit.albedo = mix(vec3(0.36, 0.16, 0.08), vec3(0.74, 0.71, 0.64), 0.55 + 0.45 * thread);
  } else if (material == mBrass) {
    hit.albedo = vec3(0.8, 0.58, 0.26);
    hit.mirror = 0.55;
  } else if (material == mWax) {
    hit.albedo = vec3(0.9, 0.84, 0.7);
  } else if (material == mJar) {
    const float band = DIORAMA_GUIDE_OR(0.0, step(0.5, fract(local.y * 14.0)));
    hit.albedo = mix(vec3(0.5, 0.22, 0.1), vec3(0.8, 0.76, 0.66), band * step(0.55, local.y / 0.3) * step(local.y / 0.3, 0.75));
    hit.mirror = 0.12;
  } else if (material == mFan) {
    hit.albedo = DIORAMA_GUIDE_OR(vec3(0.27, 0.045, 0.055),
                                  mix(vec3(0.05, 0.03, 0.03), vec3(0.5, 0.06, 0.08), step(0.5, fract(local.x * 60.0))));
    hit.mirror = 0.1;
  } else if (material == mMantilla) {
    hit.albedo = vec3(0.035, 0.03, 0.035);
    hit.mirror = 0.15;
  } else if (material == mComb) {
    // Tortoiseshell: honey amber clouded with dark brown, polished; mostly the amber, so that it reads against the
    // walnut it lies on and, smoothed, stays shell.
    const float mottle = shapeFbm(local * 45.0);
    hit.albedo = mix(vec3(0.78, 0.42, 0.1), vec3(0.16, 0.05, 0.015), smoothstep(0.5, 0.72, mottle));
    hit.mirror = 0.3;
  } else if (material == mChest) {
    hit.albedo = shapeWood(local, vec3(1, 0, 0), vec3(0.09, 0.05, 0.03), vec3(0.22, 0.12, 0.06));
  } else if (material == mLeather) {
    const vec2 u = local.xy / 0.09;
    const float figure =
        DIORAMA_GUIDE_OR(0.0, step(0.42, abs(fract(u.x + 0.5 * sin(u.y * 3.1)) - 0.5)) * step(0.2, fract(u.y)));
    hit.albedo = mix(vec3(0.22, 0.05, 0.03), vec3(0.55, 0.4, 0.12), figure * 0.8);
    hit.mirror = 0.05 + 0.15 * figure;
  } else if (material == mIron) {
    hit.albedo = vec3(0.08);
    hit.mirror = 0.1;
  }
  return hit;
}

// The candles' flames as small glowing drops, each given off in its own candle's block.
vec3 laceFlame(int candle) { return thingAt(candle) + vec3(0.0, thingSizeOf(candle).y + 0.022, 0.0); }
bool laceFlameLit(int c) { return dioramaGroup() < 0 || dioramaGroup() == 2 * c; }
void laceFlames(vec3 origin, vec3 way, inout DioramaHit hit) {
  for (int c = 0; c < 2; ++c) {
    const int candle = c == 0 ? laceCandle : laceCandle2;
    if (!thingShown(candle) || !laceFlameLit(c)) continue;
    const vec3 centre = laceFlame(candle);
    const vec3 radii = vec3(0.0075, 0.021, 0.0075);
    const vec3 o = (origin - centre) / radii, w = way / radii;
    const float a = dot(w, w), b = dot(o, w), cc = dot(o, o) - 1.0, d = b * b - a * cc;
    if (d < 0.0) continue;
    const float t = (-b - sqrt(d)) / a;
    if (t <= 1e-4 || t >= hit.t) continue;
    const vec3 n = normalize((o + w * t) / radii);
    const float core = clamp(dot(n, -way), 0.0, 1.0);
    // Bright but not so far above the lit table that a flame smaller than a pixel of a small picture is all its
    // grain.
    hit = shapeFlame(t, n, mix(vec3(2.4, 0.9, 0.25), vec3(4.0, 3.3, 2.2), core * core) * 1.2);
  }
}

// The candles' blocks: the first candle lights the first group's, the second the third group's. In a candle's
// block the dusk stays out: only the eye sees out of the window.
bool laceCandleBlock() { return dioramaGroup() == 0 || dioramaGroup() == 2; }

DioramaHit laceTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  vec3 inward;
  const float wall = roomInside(origin, way, laceRoomLow, laceRoomHigh, inward);
  if (wall > 1e-4) {
    const vec3 at = origin + way * wall;
    if (!laceWindow(at) || (!bulbs && laceCandleBlock())) {
      hit = dioramaSurface(wall, inward, inward.y > 0.5 ? laceFloor(at) : laceWall(at, inward));
    } else {
      dioramaPane(wall, inward);
    }
  }
  ShapeMet met = ShapeMet(0, hit.t, 0.0, vec3(0.0));
  // The table's group in the world's frame, the chest and the screen each in its own.
  vec2 metTurn = vec2(1.0, 0.0);
  [[dont_unroll]] for (int g = 1; g <= 3; ++g) {
    const int thing = g == 1 ? laceTable : g == 2 ? laceChest : laceScreen;
    if (!thingShown(thing)) continue;
    const vec3 size = thingSizeOf(thing);
    const vec2 turn = g == 1 ? vec2(1.0, 0.0) : thingTurn(thing);
    const vec3 at = g == 1 ? vec3(0.0) : thingAt(thing);
    vec3 low = vec3(-0.5 * size.x - 0.03, 0.0, -0.5 * size.z - 0.03), high = vec3(0.5 * size.x + 0.03, size.y + 0.01, 0.5 * size.z + 0.03);
    if (g == 1) low += thingAt(thing), high += thingAt(thing) + vec3(0.0, 0.45, 0.0);
    if (g == 3) low = vec3(-0.5 * size.x - 0.1, 0.0, -0.1), high = vec3(0.5 * size.x + 0.1, size.y + 0.01, 0.25);
    ShapeMet m = ShapeMet(0, met.t, 0.0, vec3(0.0));
    shapeGroup(g == 1 ? 1 : g + 1, shapeLocal(origin, at, turn), shapeLocalWay(way, turn), low, high, m);
    if (m.group != 0) met = m, metTurn = turn;
  }
  met.normal = shapeWorldWay(met.normal, metTurn);
  // The chair in its own frame; the ray passes on through the open work of its lace and comb.
  if (thingShown(laceChair)) {
    const vec2 turn = thingTurn(laceChair);
    const vec3 o = shapeLocal(origin, thingAt(laceChair), turn), w = shapeLocalWay(way, turn);
    ShapeMet chair = ShapeMet(0, met.t, 0.0, vec3(0.0));
    float from = 0.0;
    [[dont_unroll]] for (int pass = 0; pass < 4; ++pass) {
      ShapeMet next = ShapeMet(0, met.t - from, 0.0, vec3(0.0));
      shapeGroup(2, o + w * from, w, vec3(-0.4, 0.0, -0.42), vec3(0.4, 1.1, 0.3), next);
      if (next.group == 0) break;
      next.t += from;
      if (!laceHole(o + w * next.t, next.material)) {
        chair = next;
        break;
      }
      from = next.t + 0.007;
    }
    if (chair.group == 2) {
      met = chair;
      met.normal = shapeWorldWay(met.normal, turn);
    }
  }
  if (met.group != 0) {
    const int thing = met.group == 2 ? laceChair : met.group == 3 ? laceChest : met.group == 4 ? laceScreen : laceTable;
    hit = laceMaterial(met, thing, origin, way);
  }
  if (bulbs) laceFlames(origin, way, hit);
  return hit;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) { return laceTrace(origin, way, bulbs); }

// One candle a sample: its own block's, or either (weighed twice) in a block of all.
bool paintingSceneLamp(out vec3 lamp, out float radius, out vec3 power) {
  const int c = dioramaGroup() < 0 ? min(int(dioramaRandom() * 2.0), 1) : dioramaGroup() / 2;
  const int candle = c == 0 ? laceCandle : laceCandle2;
  lamp = laceFlame(candle), radius = 0.012, power = vec3(1.0, 0.62, 0.3) * (dioramaGroup() < 0 ? 2.2 : 1.1);
  return thingShown(candle) && laceFlameLit(c);
}
