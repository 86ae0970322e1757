// Ze Zero's ships as the eye sees them: two ships on the harbour's water, each a hull with its bow, a deckhouse
// with its bridge and a mast or a funnel, lifted, rolled and pitched by the waves; ship B's smoke trailing behind
// it; the ships and the smoke mirrored in the water; and the waves themselves, swelling with the three bands,
// glinting where they catch the sun. The held picture gives each ship's frame and the smoke's puffs. Pixels the
// quay, the houses or the open water fill as the traced picture shows them are left as they are.
#include "paintingLive.glsl"
#include "laBocaShips.glsl"

layout(set = 0, binding = 144) uniform texture2D held;

vec4 heldAt(int i) { return texelFetch(held, ivec2(i, 0), 0); }

struct Seen {
  float t;
  vec3 normal, paint;
};

// The way into a box given in a frame (origin and axes), from `from` along `way`; the hit's distance and normal.
void boxHit(vec3 from, vec3 way, vec3 low, vec3 high, vec3 paint, inout Seen seen) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - from) * inverse, t1 = (high - from) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > 1e-3 && enter < leave && enter < seen.t) {
    seen = Seen(enter, -sign(way) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz), paint);
  }
}

// The nearest of the framing's traced things along a way: the quay, the houses and the rest.
float tracedThing(vec3 from, vec3 way) {
  Seen seen = Seen(1e9, vec3(0.0), vec3(0.0));
  for (int i = 0; i < 24; ++i) {
    const vec4 place = frame.rows[15 + i];
    const vec3 size = thingSize(i);
    if (place.w < 0.5 || size.x <= 0.0 || size.y <= 0.0 || size.z <= 0.0) continue;
    const vec4 turn = frame.rows[63 + i];
    const vec3 o = from - place.xyz;
    const vec3 local = vec3(o.x * turn.x + o.z * turn.y, o.y, -o.x * turn.y + o.z * turn.x);
    const vec3 localWay = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
    boxHit(local, localWay, vec3(-0.5 * size.x, 0.0, -0.5 * size.z), vec3(0.5 * size.x, size.y, 0.5 * size.z),
           vec3(0.0), seen);
  }
  return seen.t;
}

// One ship along a way, in its own frame: its hull and narrower bow, its deckhouse and bridge, and ship A's mast
// or ship B's funnel; the hit's normal is turned back into the world.
void shipHit(int ship, vec3 from, vec3 way, inout Seen seen) {
  const vec4 middle = heldAt(kHeldShips + 4 * ship);
  if (middle.w < 0.5) return;
  const vec3 across = heldAt(kHeldShips + 4 * ship + 1).xyz, up = heldAt(kHeldShips + 4 * ship + 2).xyz;
  const vec3 forward = heldAt(kHeldShips + 4 * ship + 3).xyz;
  const vec3 o = from - middle.xyz;
  const vec3 local = vec3(dot(o, across), dot(o, up), dot(o, forward));
  const vec3 localWay = vec3(dot(way, across), dot(way, up), dot(way, forward));
  const ShipRule rule = shipRule(ship);
  const vec3 size = thingSize(rule.thing);
  const float w = max(size.x, 1.0), l = max(size.z, 4.0), h = rule.heightBase, deck = 0.3 * h;
  const vec3 hull = ship == 0 ? vec3(0.5, 0.1, 0.08) : vec3(0.1, 0.13, 0.2), white = vec3(0.86, 0.84, 0.78);
  Seen mine = Seen(seen.t, vec3(0.0), vec3(0.0));
  boxHit(local, localWay, vec3(-0.5 * w, -1.5, -0.5 * l), vec3(0.5 * w, deck, 0.3 * l), hull, mine);
  boxHit(local, localWay, vec3(-0.3 * w, -1.5, 0.3 * l), vec3(0.3 * w, deck + 0.3, 0.5 * l + rule.bow), hull, mine);
  boxHit(local, localWay, vec3(-0.35 * w, deck, -0.35 * l), vec3(0.35 * w, deck + 0.25 * h, -0.05 * l), white, mine);
  boxHit(local, localWay, vec3(-0.42 * w, deck + 0.25 * h, -0.14 * l), vec3(0.42 * w, deck + 0.38 * h, -0.05 * l),
         white * 0.95, mine);
  if (ship == 0) {
    boxHit(local, localWay, vec3(-0.12, deck, 0.2 * l - 0.12), vec3(0.12, h, 0.2 * l + 0.12), vec3(0.3, 0.2, 0.12),
           mine);
  } else {
    const float stern = -0.3 - 0.06 * l, top = 0.7 * size.y + 4.6;
    boxHit(local, localWay, vec3(-0.5, deck, stern - 0.6), vec3(0.5, top, stern + 0.6), vec3(0.08), mine);
    // The funnel's red band.
    if (mine.t < seen.t && mine.paint == vec3(0.08) && local.y + localWay.y * mine.t > top - 0.7) {
      mine.paint = vec3(0.6, 0.12, 0.08);
    }
  }
  if (mine.t < seen.t) {
    seen = Seen(mine.t, mine.normal.x * across + mine.normal.y * up + mine.normal.z * forward, mine.paint);
  }
}

vec3 sunWay() {
  const float azimuth = frame.rows[3].x, elevation = max(frame.rows[3].y, 0.05);
  return normalize(vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth)));
}

vec3 litShip(Seen seen) {
  const float sun = max(dot(seen.normal, sunWay()), 0.0);
  return seen.paint * (0.38 + 0.62 * sun * min(frame.rows[3].z, 1.5)) + 0.05 * max(seen.normal.y, 0.0);
}

// The smoke's cover along a way up to a distance, and the grey it adds, from the held puffs.
vec2 smokeAlong(vec3 from, vec3 way, float until) {
  float clear = 1.0, grey = 0.0;
  for (int j = 0; j < kPuffs; ++j) {
    const float strength = heldAt(kHeldStrengths + j / 4)[j % 4];
    if (strength <= 0.0) continue;
    const vec4 puff = heldAt(kHeldPuffs + j);
    const float along = dot(puff.xyz - from, way);
    if (along <= 0.0 || along >= until) continue;
    const float apart = length(from + way * along - puff.xyz) / max(puff.w, 0.1);
    const float cover = clamp(0.55 * strength * exp(-apart * apart), 0.0, 0.95);
    grey += clear * cover * (0.55 + 0.25 * float(j) / float(kPuffs));
    clear *= 1.0 - cover;
  }
  return vec2(1.0 - clear, grey);
}

void main() {
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const float thing = tracedThing(eye, way);
  Seen seen = Seen(thing, vec3(0.0), vec3(0.0));
  shipHit(0, eye, way, seen);
  shipHit(1, eye, way, seen);
  const float water = way.y < -1e-4 ? -eye.y / way.y : 1e9;
  vec3 drawn = vec3(-1.0);
  float until = min(seen.t, water);
  if (seen.t < thing && seen.t < water) {
    drawn = litShip(seen);
  } else if (water < thing) {
    // The water: its waves' slope tilts the sky and the ships it mirrors.
    const vec4 music = heldAt(kHeldMusic);
    const vec3 met = eye + way * water;
    const vec3 sea = seaAt(met.xz, music.xyz, music.w, LA_BOCA_WAVES, metresAPixel(water) / max(-way.y, 0.05));
    const vec3 normal = normalize(vec3(-sea.y, 1.0, -sea.z));
    const vec3 mirrored = reflect(way, normal);
    Seen image = Seen(1e9, vec3(0.0), vec3(0.0));
    shipHit(0, met, mirrored, image);
    shipHit(1, met, mirrored, image);
    // Only waves the music raises glint and break: the still water is the traced picture's.
    const float swell = clamp(music.x + music.y + music.z, 0.0, 3.0) / 3.0;
    const float glint = pow(max(dot(mirrored, sunWay()), 0.0), 400.0) * 2.5 * frame.rows[3].z * min(3.0 * swell, 1.0);
    const float crest = smoothstep(0.09, 0.18, length(sea.yz)) * swell;
    const vec2 smoke = smokeAlong(met, mirrored, 1e9);
    if (image.t < 1e9) {
      drawn = mix(vec3(0.05, 0.12, 0.15), litShip(image), 0.55);
    } else if (glint + crest > 0.2) {
      drawn = mix(vec3(0.24, 0.36, 0.42), vec3(0.86, 0.9, 0.9), clamp(glint + crest, 0.0, 1.0));
    }
    if (smoke.x > 0.02) {
      drawn = mix(drawn.x < 0.0 ? vec3(0.2, 0.3, 0.35) : drawn, vec3(smoke.y / smoke.x) * 0.6, smoke.x);
    }
  }
  const vec2 smoke = smokeAlong(eye, way, until);
  if (smoke.x > 0.02) {
    const vec3 grey = vec3(smoke.y / smoke.x);
    if (drawn.x >= 0.0) {
      drawn = mix(drawn, grey, smoke.x);
    } else if (smoke.x > fract(52.98292 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))))) {
      // Over what the traced picture shows the thin smoke is stippled: drawn at as many pixels as it covers.
      drawn = grey;
    }
  }
  if (drawn.x < 0.0) discard;
  colour = vec4(drawn, 1.0);
}
