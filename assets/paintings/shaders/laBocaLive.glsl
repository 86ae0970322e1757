// Ze Zero's ships as the eye sees them: two ships on the harbour's water, each a hull with its bow, a deckhouse
// with its bridge and a mast or a funnel, lifted, rolled and pitched by the waves; ship B's smoke trailing behind
// it; the ships and the smoke mirrored in the water; and the waves themselves, swelling with the three bands,
// glinting where they catch the sun. The held picture gives each ship's frame and the smoke's puffs. Pixels the
// quay, the houses or the open water fill as the traced picture shows them are left as they are.
#include "paintingLive.glsl"
#include "laBocaShips.glsl"
#include "paintingUnder.glsl"
#include "laBocaPieces.glsl"

layout(set = 0, binding = 144) uniform texture2D held;

vec4 heldAt(int i) { return texelFetch(held, ivec2(i, 0), 0); }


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

// The hull: a keel under the water, sides that flare a little, a raked stem drawn to a point and a rounded stern;
// painted above its red boot-top with a white band under its rail, its deck of planks.
void hullHit(vec3 o, vec3 w, float beam, float length, float bow, float deck, vec3 paint, inout Seen seen) {
  const float halfBeam = 0.5 * beam, stem = 0.5 * length + bow, shoulder = 0.2 * length;
  Piece piece = wholeWay();
  cut(o, w, vec3(0, -1, 0), 1.3, piece);
  cut(o, w, vec3(0, 1, -0.045), deck, piece);
  cut(o, w, vec3(1, -0.06, 0), halfBeam, piece);
  cut(o, w, vec3(-1, -0.06, 0), halfBeam, piece);
  cut(o, w, vec3(stem - shoulder, -0.35 * halfBeam, halfBeam), halfBeam * stem, piece);
  cut(o, w, vec3(shoulder - stem, -0.35 * halfBeam, halfBeam), halfBeam * stem, piece);
  cut(o, w, vec3(0.35, 0, -1), 0.5 * length, piece);
  cut(o, w, vec3(-0.35, 0, -1), 0.5 * length, piece);
  if (!(piece.enter > 1e-3 && piece.enter < piece.leave && piece.enter < seen.t)) return;
  const vec3 at = o + w * piece.enter;
  const vec3 n = normalize(piece.normal);
  vec3 colour = paint;
  if (n.y > 0.7) {
    colour = mix(vec3(0.42, 0.3, 0.18), vec3(0.36, 0.25, 0.15), evenStripe(at.x / 0.35, 0.5));
  } else {
    const float rail = deck + 0.045 * at.z;
    colour = mix(colour, vec3(0.86, 0.84, 0.78), evenStripe((at.y - rail + 0.55) / 4.0, 0.08));
    colour = mix(colour, vec3(0.5, 0.1, 0.07), 1.0 - smoothstep(0.15, 0.3, at.y));
  }
  seen = Seen(piece.enter, n, colour);
}

// Windows along a house of a ship: a band of dark panes, each evened over its pixel.
vec3 windowed(vec3 paint, vec3 at, float low, float high) {
  const float band = step(low, at.y) * step(at.y, high);
  const float panes = evenStripe((at.z + at.x) / 0.9, 0.55);
  return mix(paint, vec3(0.08, 0.1, 0.12), band * panes);
}

// One ship along a way, in its own frame: ship A a lighter with its deckhouse, wheelhouse and a mast with its
// yard; ship B a steamer with its long house, bridge, two masts and its funnel. The hit's normal is turned back
// into the world.
void shipHit(int ship, vec3 from, vec3 way, inout Seen seen) {
  const vec4 middle = heldAt(kHeldShips + 4 * ship);
  if (middle.w < 0.5) return;
  const vec3 across = heldAt(kHeldShips + 4 * ship + 1).xyz, up = heldAt(kHeldShips + 4 * ship + 2).xyz;
  const vec3 forward = heldAt(kHeldShips + 4 * ship + 3).xyz;
  const vec3 o = from - middle.xyz;
  const vec3 local = vec3(dot(o, across), dot(o, up), dot(o, forward));
  const vec3 w = vec3(dot(way, across), dot(way, up), dot(way, forward));
  const ShipRule rule = shipRule(ship);
  const vec3 size = thingSize(rule.thing);
  const float beam = max(size.x, 1.0), l = max(size.z, 4.0), top = 1.12 * size.y + rule.heightBase;
  const vec3 white = vec3(0.88, 0.86, 0.8), dark = vec3(0.08);
  Seen mine = Seen(seen.t, vec3(0.0), vec3(0.0));
  if (ship == 0) {
    const float deck = 1.8;
    hullHit(local, w, beam, l, rule.bow, deck, vec3(0.62, 0.12, 0.08), mine);
    boxPiece(local, w, vec3(-0.34 * beam, deck, -0.4 * l), vec3(0.34 * beam, deck + 2.3, 0.0), white, mine);
    boxPiece(local, w, vec3(-0.28 * beam, deck + 2.3, -0.18 * l), vec3(0.28 * beam, deck + 3.8, -0.02 * l),
             vec3(0.2, 0.35, 0.55), mine);
    boxPiece(local, w, vec3(-0.32 * beam, deck + 3.8, -0.2 * l), vec3(0.32 * beam, deck + 3.95, 0.0), dark, mine);
    postPiece(local, w, vec2(0.0, 0.22 * l), 0.14, deck, top, vec3(0.3, 0.2, 0.12), mine);
    boxPiece(local, w, vec3(-1.8, top - 1.5, 0.22 * l - 0.09), vec3(1.8, top - 1.32, 0.22 * l + 0.09),
             vec3(0.3, 0.2, 0.12), mine);
    boxPiece(local, w, vec3(-0.5 * beam + 0.35, deck, 0.04 * l), vec3(0.5 * beam - 0.35, deck + 1.0, 0.18 * l),
             vec3(0.45, 0.33, 0.2), mine);
  } else {
    const float deck = 1.6, funnel = -0.3 - 0.06 * l, funnelTop = 0.7 * size.y + 4.6;
    hullHit(local, w, beam, l, rule.bow, deck, vec3(0.1, 0.14, 0.24), mine);
    boxPiece(local, w, vec3(-0.36 * beam, deck, -0.36 * l), vec3(0.36 * beam, deck + 1.8, 0.1 * l), white, mine);
    boxPiece(local, w, vec3(-0.48 * beam, deck + 1.8, 0.03 * l), vec3(0.48 * beam, deck + 2.6, 0.1 * l), white, mine);
    postPiece(local, w, vec2(0.0, funnel), 0.85, deck + 1.8, funnelTop, dark, mine);
    postPiece(local, w, vec2(0.0, 0.3 * l), 0.13, deck, top, vec3(0.25, 0.2, 0.15), mine);
    postPiece(local, w, vec2(0.0, -0.4 * l), 0.11, deck, top - 0.8, vec3(0.25, 0.2, 0.15), mine);
    // The funnel's red band.
    if (mine.paint == dark && abs(local.y + w.y * mine.t - (funnelTop - 0.8)) < 0.35) mine.paint = vec3(0.62, 0.12, 0.08);
  }
  if (mine.t < seen.t) {
    const vec3 at = local + w * mine.t;
    if (mine.paint == white) mine.paint = windowed(white, at, ship == 0 ? 3.0 : 2.5, ship == 0 ? 3.6 : 3.0);
    seen = Seen(mine.t, mine.normal.x * across + mine.normal.y * up + mine.normal.z * forward, mine.paint);
  }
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

// A cover over what lies behind it: premultiplied colour and share.
vec4 over(vec4 near, vec4 far) { return vec4(near.rgb + far.rgb * (1.0 - near.a), near.a + far.a * (1.0 - near.a)); }

// The smoke along a way as a cover.
vec4 smokeCover(vec3 from, vec3 way, float until) {
  const vec2 smoke = smokeAlong(from, way, until);
  if (smoke.x <= 0.002) return vec4(0.0);
  return vec4(vec3(smoke.y), smoke.x);
}

void main() {
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const float thing = tracedThing(eye, way);
  Seen seen = Seen(thing, vec3(0.0), vec3(0.0));
  shipHit(0, eye, way, seen);
  shipHit(1, eye, way, seen);
  const float water = way.y < -1e-4 ? -eye.y / way.y : 1e9;
  vec4 drawn = vec4(0.0);
  if (seen.t < thing && seen.t < water) {
    drawn = vec4(litShip(seen), 1.0);
  } else if (water < thing) {
    // The water: the long waves' slope tilts the ships it mirrors and the smoke, as one smooth wavering image;
    // the short ones only glint, and only where the music raises them.
    const vec4 music = heldAt(kHeldMusic);
    const vec3 met = eye + way * water;
    const float footprint = metresAPixel(water) / max(-way.y, 0.05);
    vec3 swell;
    const vec3 sea = seaAt(met.xz, music.xyz, music.w, LA_BOCA_WAVES, footprint, 4.0 * footprint, swell);
    const vec3 mirrored = reflect(way, normalize(vec3(-swell.y, 1.0, -swell.z)));
    Seen image = Seen(1e9, vec3(0.0), vec3(0.0));
    shipHit(0, met, mirrored, image);
    shipHit(1, met, mirrored, image);
    if (image.t < 1e9) drawn = vec4(0.5 * litShip(image) * 0.6, 0.6);
    drawn = over(smokeCover(met, mirrored, 1e9) * 0.6, drawn);
    const float raised = clamp(music.x + music.y + music.z, 0.0, 3.0) / 3.0;
    const vec3 glinting = reflect(way, normalize(vec3(-sea.y, 1.0, -sea.z)));
    const float glint = pow(max(dot(glinting, sunWay()), 0.0), 400.0) * 2.5 * frame.rows[3].z * min(3.0 * raised, 1.0);
    const float crest = smoothstep(0.09, 0.18, length(sea.yz)) * raised;
    const float sparkle = clamp(glint + crest, 0.0, 1.0) * 0.7;
    drawn = over(vec4(vec3(0.86, 0.9, 0.9) * sparkle, sparkle), drawn);
  }
  drawn = over(smokeCover(eye, way, min(seen.t, water)), drawn);
  if (drawn.a <= 0.003) discard;
  colour = laidOver(drawn);
}
