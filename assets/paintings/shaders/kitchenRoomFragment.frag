#version 460
#extension GL_GOOGLE_include_directive : require
// The kitchen lit and moved by the music: a string of ten lights swagged along the shelf (thing 6), playing their
// pattern a beat at a time and throwing their glow on the wall, six glints on the copper over it following the
// music's centre, bursts and flares over the oven (thing 3), the wall clock's pendulum (thing 5) kicked by the bass,
// the rocking chair (thing 7) rocking on its runners with the beat, and steam from the oven as thick as the air
// level. The chair is drawn here whole, lit as the room around it is lit, so that it can rock.
#define PAINTING_LIVE_COMPOSED
#define FESTIVE_PLATE
#include "festiveLive.glsl"
layout(set = 0, binding = 147) uniform texture2D plateThing;  // the thing met, its index + 1 over 24

const float kPi = 3.14159265;

bool dot3(vec3 world, float metres, out float shade) {
  const vec3 seen = seenAt(world);
  shade = 0.0;
  if (seen.z <= 0.0) return false;
  const float r = max(metres / metresAPixel(seen.z), 1.0), d = pixelsToSegment(seen.xy, seen.xy);
  shade = 1.0 - d / r;
  return d < r;
}

// The string of lights: each bulb hangs 5 cm under the shelf's front edge, the wire looping up in a swag to a hook
// between bulbs. A bulb is a glass globe, dim coloured glass when out and a bright core when lit, and a lit bulb
// throws its glow on the wall around it (but not on the window's glass, whose rain is drawn before).
const float kBulbRadius = 0.03, kBulbDrop = 0.05, kGlowReach = 0.16;

vec3 bulbWorld(int i) {
  const vec3 shelf = thingSize(6);
  return thingWorld(6, vec3(-0.45 * shelf.x + 0.1 * shelf.x * float(i), -kBulbDrop, shelf.z * 0.5));
}
vec3 hookWorld(int i) {  // the hook before bulb i; hook 10 is after the last
  const vec3 shelf = thingSize(6);
  return thingWorld(6, vec3(-0.5 * shelf.x + 0.1 * shelf.x * float(i), 0.0, shelf.z * 0.5));
}
vec3 bulbHue(int i) {
  return i % 3 == 0 ? vec3(1.0, 0.5, 0.16) : i % 3 == 1 ? vec3(1.0, 0.8, 0.32) : vec3(1.0, 0.24, 0.14);
}

// Whether this pixel looks through the window's glass.
bool onTheGlass() {
  const vec3 size = thingSize(1);
  const vec3 met = frontMet(1, size.z * 0.5 + 0.005);
  if (met.z <= 0.0) return false;
  const vec2 at = vec2(met.x / size.x + 0.5, met.y / size.y);
  return all(greaterThan(at, vec2(0.05))) && all(lessThan(at, vec2(0.95)));
}

// The lights' band of the picture, and in it the bulb, the wire or the glow met here; false where none is.
bool stringOfLights(out vec4 drawn) {
  drawn = vec4(0.0);
  const vec3 first = seenAt(bulbWorld(0)), last = seenAt(bulbWorld(9));
  if (first.z <= 0.0 || last.z <= 0.0) return false;
  const vec2 size = liveSize();
  const float reach = kGlowReach / metresAPixel(min(first.z, last.z)) / size.y;
  const float top = min(first.y, last.y) - reach, bottom = max(first.y, last.y) + reach;
  if (pictureCoordinate.y < top || pictureCoordinate.y > bottom) return false;
  if (pictureCoordinate.x < min(first.x, last.x) - reach * size.y / size.x || pictureCoordinate.x > max(first.x, last.x) + reach * size.y / size.x) return false;
  vec3 glow = vec3(0.0);
  for (int i = 0; i < 10; ++i) {
    const vec3 seen = seenAt(bulbWorld(i));
    const float perPixel = metresAPixel(seen.z), d = pixelsToSegment(seen.xy, seen.xy) * perPixel;
    const float level = clamp(liveValue(7 + i) / 0.035, 0.0, 1.0);
    const float radius = max(kBulbRadius, 1.2 * perPixel);
    if (d < radius) {
      // The globe: a core as bright as the light is lit, fading to coloured glass at its rim.
      const float across = d / radius;
      const vec3 glass = bulbHue(i) * (0.22 + 0.12 * (1.0 - across));
      const vec3 lit = mix(vec3(1.0, 0.95, 0.85), bulbHue(i), smoothstep(0.0, 0.9, across)) * (1.0 - 0.35 * across * across);
      drawn = vec4(mix(glass, lit, level), 1.0);
      return true;
    }
    glow += bulbHue(i) * level * 0.9 * exp(-3.0 * (d / kGlowReach) * (d / kGlowReach)) * step(d, kGlowReach);
    // The wire's swag from each hook down to the bulb, in two pieces a side. A wire thinner than a pixel darkens
    // the pixels it crosses by the share of them it covers, so that it reads as a fine line rather than a trail of
    // dark dots where its pieces meet.
    for (int side = 0; side < 2; ++side) {
      const vec3 hook = hookWorld(i + side), bend = mix(hook, bulbWorld(i), vec3(0.5, 0.75, 0.5));
      const vec2 a = seenAt(hook).xy, m = seenAt(bend).xy;
      const float width = 0.004 / perPixel, away = min(pixelsToSegment(a, m), pixelsToSegment(m, seen.xy));
      const float cover = min(width, 1.0) * clamp(0.5 * (width + 1.0) - away, 0.0, 1.0);
      if (cover > 0.0) {
        drawn = vec4(filmShoulder(mix(composedLight(pictureCoordinate), vec3(0.03, 0.024, 0.018), cover)), 1.0);
        return true;
      }
    }
  }
  if (max(glow.r, max(glow.g, glow.b)) < 0.004 || onTheGlass()) return false;
  drawn = vec4(filmShoulder(composedLight(pictureCoordinate) + glow), 1.0);
  return true;
}

// The rocking chair, in its own frame: facing +z, its runners' arcs of radius kRunner touching the floor under the
// seat's middle at rest. Rocked back by `angle` it rolls on them: turned about the arcs' centre and carried back
// along the floor by as much arc as rolled under it.
const float kRunner = 0.85;
const int kChair = 7;

vec3 chairLocalWay(vec3 w) {
  const vec4 turn = frame.rows[63 + kChair];
  return vec3(w.x * turn.x + w.z * turn.y, w.y, -w.x * turn.y + w.z * turn.x);
}
vec3 chairWorldWay(vec3 n) {
  const vec4 turn = frame.rows[63 + kChair];
  return vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x);
}
// From the floor's frame of the chair at rest into the rocked chair's own; `unrock` with a negative angle goes back.
vec3 unrock(vec3 p, float angle, bool point) {
  const vec3 q = point ? p - vec3(0.0, kRunner, -kRunner * angle) : p;
  const float c = cos(angle), s = sin(angle);
  return vec3(q.x, q.y * c - q.z * s, q.y * s + q.z * c) + (point ? vec3(0.0, kRunner, 0.0) : vec3(0.0));
}
vec3 rockWay(vec3 n, float angle) {  // a way in the rocked chair's frame back into the floor's
  const float c = cos(angle), s = sin(angle);
  return vec3(n.x, n.y * c + n.z * s, -n.y * s + n.z * c);
}

void chairBox(vec3 o, vec3 w, vec3 low, vec3 high, inout float nearest, inout vec3 normal) {
  const vec3 inverse = 1.0 / mix(w, vec3(1e-9), lessThan(abs(w), vec3(1e-9)));
  const vec3 t0 = (low - o) * inverse, t1 = (high - o) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter <= 1e-4 || enter >= leave || enter >= nearest) return;
  nearest = enter;
  normal = -sign(w) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
}

// A runner at x = `x`: the band of the arc between kRunner and 3 cm inside it, 3.5 cm thick, met on its flat
// sides or its top and bottom curves.
void chairRunner(vec3 o, vec3 w, float x, inout float nearest, inout vec3 normal) {
  const float halfThick = 0.0175, reach = 0.44;
  const vec2 centre = vec2(kRunner, 0.0);
  if (abs(w.x) > 1e-6) {
    for (int side = 0; side < 2; ++side) {
      const float t = (x + (side == 0 ? -halfThick : halfThick) - o.x) / w.x;
      const vec3 p = o + w * t;
      const float r = length(p.yz - centre);
      if (t > 1e-4 && t < nearest && r < kRunner && r > kRunner - 0.03 && abs(p.z) < reach && p.y < 0.4) {
        nearest = t;
        normal = vec3(side == 0 ? -1.0 : 1.0, 0.0, 0.0);
      }
    }
  }
  const vec2 oc = o.yz - centre, wc = w.yz;
  const float a = dot(wc, wc);
  if (a < 1e-9) return;
  for (int ring = 0; ring < 2; ++ring) {
    const float radius = ring == 0 ? kRunner : kRunner - 0.03;
    const float b = dot(oc, wc), d = b * b - a * (dot(oc, oc) - radius * radius);
    if (d < 0.0) continue;
    for (int k = 0; k < 2; ++k) {
      const float t = (-b + (k == 0 ? -1.0 : 1.0) * sqrt(d)) / a;
      const vec3 p = o + w * t;
      if (t > 1e-4 && t < nearest && abs(p.x - x) < halfThick && abs(p.z) < reach && p.y < 0.4) {
        nearest = t;
        normal = vec3(0.0, (p.yz - centre) / radius) * (ring == 0 ? 1.0 : -1.0);
      }
    }
  }
}

// The chair's parts, in its rocked frame: runners, legs, seat, arms, and a back of spindles under a top rail that
// leans back from the seat.
void chairParts(vec3 o, vec3 w, inout float nearest, inout vec3 normal) {
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.21 : 0.21;
    chairRunner(o, w, x, nearest, normal);
    chairBox(o, w, vec3(x - 0.02, 0.02, 0.16), vec3(x + 0.02, 0.62, 0.2), nearest, normal);     // front leg and arm post
    chairBox(o, w, vec3(x - 0.02, 0.01, -0.22), vec3(x + 0.02, 0.42, -0.18), nearest, normal);  // back leg
    chairBox(o, w, vec3(x - 0.03, 0.62, -0.26), vec3(x + 0.03, 0.66, 0.25), nearest, normal);   // arm
  }
  chairBox(o, w, vec3(-0.24, 0.4, -0.24), vec3(0.24, 0.45, 0.22), nearest, normal);  // seat
  // The back, leaning 0.22 radians back about the seat's back edge.
  const float lean = 0.22, c = cos(lean), s = sin(lean);
  const vec3 pivot = vec3(0.0, 0.43, -0.22);
  const vec3 ob = o - pivot;
  const vec3 bo = vec3(ob.x, ob.y * c - ob.z * s, ob.y * s + ob.z * c), bw = vec3(w.x, w.y * c - w.z * s, w.y * s + w.z * c);
  float back = nearest;
  vec3 backNormal = vec3(0.0);
  for (int side = 0; side < 2; ++side) {
    chairBox(bo, bw, vec3((side == 0 ? -0.23 : 0.19), 0.0, -0.04), vec3((side == 0 ? -0.19 : 0.23), 0.66, 0.0), back, backNormal);
  }
  chairBox(bo, bw, vec3(-0.25, 0.56, -0.05), vec3(0.25, 0.66, 0.01), back, backNormal);  // top rail
  for (int k = 0; k < 5; ++k) {
    const float x = -0.14 + 0.07 * float(k);
    chairBox(bo, bw, vec3(x - 0.012, 0.02, -0.03), vec3(x + 0.012, 0.56, -0.01), back, backNormal);
  }
  if (back < nearest) {
    nearest = back;
    normal = vec3(backNormal.x, backNormal.y * c + backNormal.z * s, -backNormal.y * s + backNormal.z * c);
  }
}

// Where the way from the eye meets the table's top or legs or one of the two pumpkins on it, as the scene traces
// them (1e9 for none): the room's things that may stand before the chair. The table's own box on the plate would
// hide the chair under its top, where only its legs are.
const int kTable = 4;
float tableMet(vec3 eye, vec3 way) {
  const vec4 place = frame.rows[15 + kTable], turn = frame.rows[63 + kTable];
  if (place.w <= 0.0) return 1e9;
  const vec3 size = thingSize(kTable), d = eye - place.xyz;
  const vec3 o = vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x);
  const vec3 w = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
  const vec3 top = vec3(0.5 * size.x, size.y, 0.5 * size.z);
  float nearest = 1e9;
  vec3 normal;
  chairBox(o, w, vec3(-top.x, size.y - 0.05, -top.z), top, nearest, normal);
  for (int k = 0; k < 4; ++k) {
    const vec2 leg = vec2(k % 2 == 0 ? -1.0 : 1.0, k < 2 ? -1.0 : 1.0) * (top.xz - 0.08);
    chairBox(o, w, vec3(leg.x - 0.035, 0.0, leg.y - 0.035), vec3(leg.x + 0.035, size.y - 0.05, leg.y + 0.035), nearest, normal);
  }
  for (int k = 0; k < 2; ++k) {
    const vec3 centre = place.xyz + vec3(0.0, size.y, 0.0) + (k == 0 ? vec3(-0.45, 0.1, 0.1) : vec3(-0.22, 0.07, 0.22));
    const vec3 radii = vec3(0.15, 0.1, 0.15) * (k == 0 ? 1.0 : 0.72);
    const vec3 oc = (eye - centre) / radii, wc = way / radii;
    const float a = dot(wc, wc), b = dot(oc, wc), c = dot(oc, oc) - 1.0, disc = b * b - a * c;
    if (disc < 0.0) continue;
    const float t = (-b - sqrt(disc)) / a;
    if (t > 1e-4) nearest = min(nearest, t);
  }
  return nearest;
}

// The room stands before the chair here, more than 5 cm nearer the eye than `distance`: the table and its
// pumpkins, or any other thing on the plate but the table's box and the chair's own.
bool chairHidden(vec3 eye, vec3 way, float distance) {
  if (tableMet(eye, way) < distance - 0.05) return true;
  const ivec2 size = textureSize(plateThing, 0);
  if (!hidden(distance, 0.05) || size.x < 1 || size.y < 1) return false;
  const ivec2 texel = clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1);
  const int thing = int(texelFetch(plateThing, texel, 0).a * 24.0 + 0.5) - 1;
  return thing != kChair && thing != kTable;
}

// The chair met here, drawn lit, or its shadow on the floor; false where neither is.
bool rockingChair(out vec4 drawn) {
  drawn = vec4(0.0);
  const vec4 place = frame.rows[15 + kChair];
  if (place.w <= 0.0) return false;
  // A cheap first look: the pixel within the chair's reach on the picture.
  const vec3 middle = seenAt(place.xyz + vec3(0.0, 0.55, 0.0));
  if (middle.z <= 0.0) return false;
  const float reach = 0.75 / metresAPixel(middle.z);
  if (pixelsToSegment(middle.xy, middle.xy) > reach) return false;
  const float angle = 0.2 * liveValue(5) * liveValue(6) + 0.08 * liveValue(4);
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const vec3 o = unrock(chairLocalWay(eye - place.xyz), angle, true), w = unrock(chairLocalWay(way), angle, false);
  float nearest = 1e9;
  vec3 normal = vec3(0.0);
  chairParts(o, w, nearest, normal);
  // The room's light where the chair stands, from the back wall's face behind it (thing 0), and the window's light
  // on its faces.
  const vec3 wall = vec3(place.x, 1.1, frame.rows[15].z + 0.5 * thingSize(0).z);
  const vec3 roomLight = composedLight(seenAt(wall).xy) / 0.75;
  if (nearest < 1e8) {
    if (chairHidden(eye, way, nearest)) return false;
    const vec3 n = chairWorldWay(rockWay(normal, angle));
    const vec3 at = eye + way * nearest;
    const vec3 window = thingWorld(1, vec3(0.0, 0.5 * thingSize(1).y, 0.0));
    const float facing = max(dot(n, normalize(window - at)), 0.0), above = max(n.y, 0.0);
    const vec3 oak = vec3(0.42, 0.25, 0.12) * (0.9 + 0.2 * festiveHash(vec2(floor(at.y * 40.0), floor((at.x + at.z) * 9.0))));
    drawn = vec4(filmShoulder(oak * roomLight * (0.4 + 1.1 * facing + 0.3 * above)), 1.0);
    return true;
  }
  // Its shadow on the floor under it, soft, following the chair as it rolls.
  if (way.y >= 0.0) return false;
  const float t = -eye.y / way.y;
  if (chairHidden(eye, way, t)) return false;
  const vec3 floorAt = chairLocalWay(eye + way * t - place.xyz) + vec3(0.0, 0.0, kRunner * angle);
  const float d = length(floorAt.xz / vec2(0.3, 0.42));
  const float shadow = 0.55 * (1.0 - smoothstep(0.5, 1.15, d));
  if (shadow < 0.01) return false;
  drawn = vec4(filmShoulder(composedLight(pictureCoordinate) * (1.0 - shadow)), 1.0);
  return true;
}

// The copper pans standing on the shelf against the wall, their insides to the room, where the scene stands them:
// each a round pan with a flat rolled rim, a base a shade deeper than its sloping side, and an iron handle rising
// to the right with a hole to hang it by. Copper is darker than the cream wall and lit as the wall beside it is;
// the six glints the music's centre moves shine on their rims. Their outlines are shaded by how much of a pixel
// they cover, so that a small picture shows round pans and straight handles.
const float kPanDepth = 0.05, kPanRim = 0.011, kHandleLength = 0.12, kHandleWidth = 0.018;
const vec2 kHandleWay = vec2(0.574, 0.819);
const vec3 kCopper = vec3(0.5, 0.24, 0.11), kHandleIron = vec3(0.06, 0.055, 0.05), kWallCream = vec3(0.77, 0.71, 0.58);

float panRadius(int k) { return 0.07 + 0.01 * float(k % 3); }
vec2 panLocal(int k) {  // the pan's middle across the shelf and up from its foot
  const vec3 shelf = thingSize(6);
  return vec2(-0.5 * shelf.x + 0.2 * shelf.x * (float(k) + 0.5) / 1.2, shelf.y + panRadius(k));
}
vec3 panWorld(int k) { return thingWorld(6, vec3(panLocal(k), 0.0)); }

bool alongThePans() {
  const vec3 first = seenAt(panWorld(0)), last = seenAt(panWorld(5));
  if (first.z <= 0.0 || last.z <= 0.0) return false;
  const vec2 reach = 0.3 / metresAPixel(min(first.z, last.z)) / liveSize();
  const vec2 low = min(first.xy, last.xy) - reach, high = max(first.xy, last.xy) + reach;
  return all(greaterThanEqual(pictureCoordinate, low)) && all(lessThanEqual(pictureCoordinate, high));
}

// How far a point of the pans' plane (`q` from pan k's middle) lies outside its handle: a strap from under the rim
// out along the handle's way, its end rounded, with a hole near the end.
float handleOutside(vec2 q, float radius) {
  const float along = dot(q, kHandleWay), side = dot(q, vec2(-kHandleWay.y, kHandleWay.x));
  const float from = 0.85 * radius, to = radius + kHandleLength - 0.5 * kHandleWidth;
  const float strap = length(vec2(max(max(from - along, along - to), 0.0), side)) - 0.5 * kHandleWidth;
  const float hole = 0.0045 - length(vec2(along - to + 0.004, side));
  return max(strap, hole);
}

// Pan k as this pixel sees it: its colour, lit by `light`, and in alpha how much of the pixel it covers.
vec4 copperPan(int k, vec3 met, vec3 light) {
  const float radius = panRadius(k), pixel = metresAPixel(met.z);
  const vec2 q = met.xy - panLocal(k);
  const float r = length(q), body = r - radius, handle = handleOutside(q, radius);
  const float cover = clamp(0.5 - min(body, handle) / pixel, 0.0, 1.0);
  if (cover <= 0.0) return vec4(0.0);
  if (handle < body) {
    // The iron strap, its upper edge catching the light.
    const float side = dot(q, vec2(-kHandleWay.y, kHandleWay.x)) / (0.5 * kHandleWidth);
    return vec4(kHandleIron * light * (1.0 + 0.8 * smoothstep(0.0, 1.0, -side)), cover);
  }
  const float glint = liveValue(17 + k);
  const vec2 toGlint = q - radius * vec2(-0.62, 0.62);
  const vec3 shine = vec3(1.0, 0.78, 0.5) * glint * exp(-dot(toGlint, toGlint) / (0.0004 + 4.0 * pixel * pixel));
  if (r > radius - kPanRim) {
    // The flat rim faces the room and takes its light whole.
    return vec4(kCopper * light * 1.15 + shine, cover);
  }
  // Inside: the way into the pan carries this point back to its base, or to the sloping side round it. The side's
  // upper part looks down at the room and the window below, so it is the brighter; the base, deep in the pan, a
  // shade darker than the rim.
  const vec3 way = viewThrough(pictureCoordinate);
  const vec3 across = thingWorld(6, vec3(1.0, 0.0, 0.0)) - thingWorld(6, vec3(0.0));
  const vec3 out_ = thingWorld(6, vec3(0.0, 0.0, 1.0)) - thingWorld(6, vec3(0.0));
  const float into = max(-dot(way, out_), 0.05);
  const vec2 base = q + vec2(dot(way, across), way.y) * kPanDepth / into;
  const float baseRadius = 0.72 * radius;
  if (length(base) < baseRadius) {
    const float hammered = 0.9 + 0.2 * festiveHash(floor(base * 120.0));
    return vec4(kCopper * light * 0.72 * hammered + 0.4 * shine, cover);
  }
  const vec2 toward = normalize(q + 1e-6);
  const float side = 0.55 + 0.45 * toward.y, streak = exp(-8.0 * pow(dot(toward, vec2(-0.8, 0.6)) - 1.0, 2.0));
  return vec4(kCopper * light * (side + 0.5 * streak) + shine, cover);
}

// The pan this pixel meets, drawn over what lies behind its outline; false where none is.
bool copperPans(out vec4 drawn) {
  drawn = vec4(0.0);
  if (!alongThePans()) return false;
  const vec3 met = frontMet(6, 0.5 * kPanDepth);
  if (met.z <= 0.0) return false;
  const float wall = frame.rows[15].z + 0.5 * thingSize(0).z;
  for (int k = 0; k < 6; ++k) {
    const vec3 beside = vec3(panWorld(k).x - panRadius(k) - 0.06, panWorld(k).y, wall);
    const vec3 light = composedLight(seenAt(beside).xy) / kWallCream;
    const vec4 pan = copperPan(k, met, light);
    if (pan.a <= 0.0) continue;
    drawn = vec4(filmShoulder(mix(composedLight(pictureCoordinate), pan.rgb, pan.a)), 1.0);
    return true;
  }
  return false;
}

// A lone dark speck of the traced light, a pixel far darker than each of its eight neighbours, is a ray or two
// that met a shadow where an edge crosses the pixel, not a dark thing of the room: no thing here is a single pixel
// dark against light all round it. The window's white sash against the farm beyond holds many such edges, and the
// room's light there is drawn again with the light of the speck's darkest neighbour.
bool liftedSpeck(out vec4 drawn) {
  drawn = vec4(0.0);
  const vec2 size = liveSize(), texel = 1.0 / size;
  const vec2 at = (floor(pictureCoordinate * size) + 0.5) * texel;
  const vec3 luminance = vec3(0.2126, 0.7152, 0.0722);
  const float here = dot(composedLight(at), luminance);
  float darkest = 1e9;
  vec3 lifted = vec3(0.0);
  for (int k = 0; k < 9; ++k) {
    if (k == 4) continue;
    const vec3 light = composedLight(at + vec2(k % 3 - 1, k / 3 - 1) * texel);
    const float l = dot(light, luminance);
    if (l < darkest) darkest = l, lifted = light;
  }
  if (here >= 0.5 * darkest - 0.002) return false;
  drawn = vec4(filmShoulder(lifted), 1.0);
  return true;
}

void main() {
  float shade;
  vec4 drawn;
  if (stringOfLights(drawn)) {
    colour = drawn;
    return;
  }
  if (copperPans(drawn)) {
    colour = drawn;
    return;
  }
  const vec3 oven = thingSize(3);
  for (int j = 0; j < 8; ++j) {
    const float flare = liveValue(29 + j) + (j >= 1 && j <= 6 ? liveValue(22 + j) : 0.0);
    if (flare < 0.01) continue;
    const vec3 spark = thingWorld(3, vec3(-0.4 * oven.x + 0.11 * oven.x * float(j), oven.y + 0.05 + 0.5 * flare, 0.0));
    if (dot3(spark, 0.012 + 0.05 * flare, shade)) {
      colour = vec4(vec3(1.0, 0.7, 0.35) * (0.6 + 3.0 * flare) * shade, 1.0);
      return;
    }
  }
  // Steam rising from the oven's top.
  const float air = liveValue(40);
  if (air > 0.02) {
    const vec3 top = seenAt(thingWorld(3, vec3(0.0, oven.y, 0.0)));
    const vec2 d = (pictureCoordinate - top.xy) * liveSize() * metresAPixel(max(top.z, 1e-3));
    const float puff = sin(d.y * 20.0 + liveValue(1) * 40.0 + sin(d.x * 30.0)) * 0.5 + 0.5;
    if (d.y < 0.0 && d.y > -0.6 * air && abs(d.x + 0.05 * sin(d.y * 8.0)) < 0.08 * puff * air) {
      colour = vec4(vec3(0.86, 0.86, 0.84), 1.0);
      return;
    }
  }
  // The wall clock's pendulum.
  const vec3 clock = thingSize(5);
  const vec3 pivot = thingWorld(5, vec3(0.0, clock.y * 0.7, clock.z * 0.5 + 0.01));
  const float angle = liveValue(39) * 3.0 + liveValue(38) * 2.0;
  const vec3 bob = pivot + vec3(sin(angle), -cos(angle), 0.0) * clock.y * 0.55;
  if (dot3(bob, 0.035, shade)) {
    colour = vec4(vec3(0.8, 0.6, 0.25) * (0.5 + 0.5 * shade) + vec3(0.3) * liveValue(2), 1.0);
    return;
  }
  const vec3 p = seenAt(pivot), b = seenAt(bob);
  if (p.z > 0.0 && pixelsToSegment(p.xy, b.xy) < max(0.006 / metresAPixel(p.z), 0.7)) {
    colour = vec4(0.3, 0.22, 0.12, 1.0);
    return;
  }
  if (rockingChair(drawn)) {
    colour = drawn;
    return;
  }
  if (liftedSpeck(drawn)) {
    colour = drawn;
    return;
  }
  discard;
}
