// The lacemaker's bobbins: sixteen turned bobbins in eight pairs hanging on their threads from the front of the
// lace pillow, each swinging round in a small circle as its eighth of the music plays. And her curtain as the music
// blows it: at each pixel the cloth's triangle the eye meets there (from the cloth as the eye sees it), its lace
// laid by where that point hung when the curtain was made, lit by the far light of each hour through the window
// behind it, where no fold nearer the light shades it (the curtain's cover), and left out where the room's own
// things stand before it (the plate). DUTCH_LACE_BOBBINS_NEAR 1 looks for the bobbins only where the eye's way
// passes near them, 0 at every pixel.
#include "paintingLive.glsl"
#include "dutchLaceCurtain.glsl"

layout(std430, set = 0, binding = 16) readonly buffer ComposeUniforms {
  vec4 head;  // exposure, 1, named groups, group count
  vec4 weights[4];
} compose;
layout(std430, set = 0, binding = 21) readonly buffer ClothPositions { vec4 positions[]; } cloth;
layout(std430, set = 0, binding = 22) readonly buffer ClothTriangles { uint indices[]; } triangles;
layout(std430, set = 0, binding = 23) readonly buffer ClothRest { vec4 rest[]; } made;
layout(std430, set = 0, binding = 24) readonly buffer ClothNormals { vec4 normals[]; } bent;
// Until the cloth is first seen, a picture too small to hold it stands for it.
layout(set = 0, binding = 144) uniform utexture2D seenTriangles;
layout(set = 0, binding = 145) uniform texture2DArray cover;
layout(set = 0, binding = 146) uniform texture2D plateDistance;
layout(set = 0, binding = 147) uniform texture2D plateThing;

const int pillow = 8;

vec3 clothWorld(vec3 local) { return thingWorld(kCurtain, local); }

// The cloth's triangle the eye meets at this pixel, or 0: the cloth's box begins at the corner the live bytes
// give, in the picture's pixels, and is seen at twice the traced picture's pixels.
uint seenTriangle() {
  const ivec2 seenSize = textureSize(seenTriangles, 0);
  if (seenSize.x < 4 || seenSize.y < 4 || frame.rows[15 + kCurtain].w < 0.5) return 0u;
  const vec2 picture = gl_FragCoord.xy / max(pictureCoordinate, vec2(1e-4));
  const vec2 corner = live.info.zw / picture;
  const ivec2 texel = ivec2(floor((pictureCoordinate - corner) * liveSize() * 2.0 + 0.5));
  if (any(lessThan(texel, ivec2(0))) || any(greaterThanEqual(texel, seenSize))) return 0u;
  return texelFetch(seenTriangles, texel, 0).r;
}

// How much of the far light of `hour` reaches a point of the curtain past its nearer folds.
float curtainLit(vec3 world, int hour) {
  if (hour >= textureSize(cover, 0).z) return 1.0;
  const CoverSquare square = coverSquare(frame.rows[15 + kCurtain], frame.rows[63 + kCurtain],
                                         thingSize(kCurtain), hour, frame.rows[3]);
  const vec3 at = inCoverSquare(square, world);
  if (any(lessThan(at.xy, vec2(0.0))) || any(greaterThan(at.xy, vec2(1.0)))) return 1.0;
  const vec2 size = vec2(textureSize(cover, 0).xy);
  const float nearest = texelFetch(cover, ivec3(at.xy * size, hour), 0).r;
  return at.z <= nearest + 0.04 ? 1.0 : 0.35;
}

// The curtain where the eye meets it: its colour, or a negative red where it is not seen here.
vec4 curtain() {
  const uint seen = seenTriangle();
  if (seen == 0u || 3u * seen > uint(triangles.indices.length())) return vec4(-1.0);
  const uint first = 3u * (seen - 1u);
  const uvec3 corner = uvec3(triangles.indices[first], triangles.indices[first + 1u], triangles.indices[first + 2u]);
  const vec3 a = clothWorld(cloth.positions[corner.x].xyz), b = clothWorld(cloth.positions[corner.y].xyz);
  const vec3 c = clothWorld(cloth.positions[corner.z].xyz);
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  // Where the eye's way meets the triangle's plane, and that point's share of each corner.
  const vec3 across = b - a, down = c - a, plane = cross(across, down);
  const float facing = dot(plane, way);
  if (abs(facing) < 1e-9) return vec4(-1.0);
  const float t = dot(plane, a - eye) / facing;
  const vec3 met = eye + way * t, d = met - a;
  const float area = dot(plane, plane);
  const float v = clamp(dot(cross(d, down), plane) / area, 0.0, 1.0);
  const float w = clamp(dot(cross(across, d), plane) / area, 0.0, 1.0);
  const vec3 share = vec3(1.0 - v - w, v, w);
  // The room's own things before the curtain hide it; the traced stand-in of the curtain itself does not.
  if (textureSize(plateDistance, 0).x > 1) {
    const ivec2 laid = ivec2(pictureCoordinate * vec2(textureSize(plateDistance, 0)));
    const float room = texelFetch(plateDistance, laid, 0).r;
    const int met = int(texelFetch(plateThing, laid, 0).a * 24.0 + 0.5) - 1;
    if (room > 0.0 && room < t - 0.06 && met != kCurtain) return vec4(-1.0);
  }
  const vec3 hung =
      share.x * made.rest[corner.x].xyz + share.y * made.rest[corner.y].xyz + share.z * made.rest[corner.z].xyz;
  const vec4 turn = frame.rows[63 + kCurtain];
  const vec3 n0 = share.x * bent.normals[corner.x].xyz + share.y * bent.normals[corner.y].xyz +
                  share.z * bent.normals[corner.z].xyz;
  vec3 normal = length(n0) > 1e-6 ? normalize(n0) : normalize(plane);
  normal = vec3(normal.x * turn.x - normal.z * turn.y, normal.y, normal.x * turn.y + normal.z * turn.x);
  if (dot(normal, way) > 0.0) normal = -normal;
  // Linen lace: a net of threads with a band of flowers, laid by where the point hung as the curtain was made.
  const vec2 lace = hung.xy / 0.03;
  const float thread = max(smoothstep(0.32, 0.5, abs(fract(lace.x + lace.y * 0.5) - 0.5)),
                           smoothstep(0.32, 0.5, abs(fract(lace.y - lace.x * 0.5) - 0.5)));
  const vec2 flower = fract(hung.xy / vec2(0.07, 0.07)) - 0.5;
  const float bloom = step(hung.y, 0.35 * thingSize(kCurtain).y) * smoothstep(0.22, 0.15, length(flower));
  const float cloth = clamp(thread * 0.8 + bloom + 0.35, 0.0, 1.0);
  // Each named hour's far light, in front and through the thin linen from behind, weighed as the frame weighs its
  // groups; the room's light all round.
  const int named = clamp(int(compose.head.z), 0, 16);
  vec3 light = vec3(0.3, 0.27, 0.24);
  float total = 0.0;
  for (int hour = 0; hour < max(named, 1); ++hour) {
    const float weight = named > 0 ? compose.weights[hour / 4][hour % 4] : 1.0;
    if (weight <= 0.0) continue;
    const vec3 sun = curtainLightWay(frame.rows[3], hour);
    const float lit = curtainLit(met, hour);
    const float front = max(dot(normal, sun), 0.0), behind = max(-dot(normal, sun), 0.0) * 0.9;
    light += weight * lit * vec3(1.0, 0.92, 0.8) * frame.rows[3].z * (front + behind);
    total += weight;
  }
  light /= max(total, 1.0);
  const vec3 linen = vec3(0.93, 0.9, 0.82) * cloth;
  const vec3 seenLight = linen * light * max(compose.head.x, 0.05) * 1.6;
  return vec4(filmShoulder(seenLight), t);
}

// Whether the eye's way through this pixel passes through the room the bobbins of a pillow of scale `s` may swing
// in, grown by their thickness and a few pixels: the threads and heads are drawn within a quarter of a pixel and
// a head's thickness of their lines, so a way that misses that room meets none of them. The way is taken into the
// pillow's own frame, where that room is a box.
bool nearBobbins(float s) {
  float swing = 0.0;
  for (int i = 0; i < 32; ++i) swing = max(swing, abs(liveValue(i)));
  const vec4 place = frame.rows[15 + pillow], turn = frame.rows[63 + pillow];
  const float turned = max(dot(turn.xy, turn.xy), 1e-12);
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate), from = eye - place.xyz;
  const vec3 undo = vec3(turned, 1.0, turned);
  const vec3 o = vec3(from.x * turn.x + from.z * turn.y, from.y, from.z * turn.x - from.x * turn.y) / undo;
  const vec3 w = vec3(way.x * turn.x + way.z * turn.y, way.y, way.z * turn.x - way.x * turn.y) / undo;
  const float far = length(from) + s;
  const float grown = 0.015 * s + 2.0 * metresAPixel(far) * max(1.0, 1.0 / sqrt(turned));
  const float reach = 1.1 * swing * s;
  const vec3 low = vec3(-0.15 * s - reach, 0.025 * s, 0.095 * s - reach) - grown;
  const vec3 high = vec3(0.15 * s + reach, 0.2165 * s, 0.095 * s + reach) + grown;
  const vec3 inverse = 1.0 / mix(w, vec3(1e-9), lessThan(abs(w), vec3(1e-9)));
  const vec3 a = (low - o) * inverse, b = (high - o) * inverse;
  const vec3 near = min(a, b), beyond = max(a, b);
  return max(max(near.x, near.y), max(near.z, 0.0)) <= min(min(beyond.x, beyond.y), beyond.z);
}

float bobbinHash(int k) { return fract(sin(float(k) * 12.9898 + 78.233) * 43758.547); }

// A turned bobbin hanging from `head` to `tail` (picture points) at this pixel, `metre` pixels a metre: its
// colour, alpha 0 where it is not. A knob, a neck wound with thread, a shank that swells and narrows, and on every
// other pair a spangle, a ring of glass beads hung from its foot to weight it; in bone, honey or dark wood.
vec4 bobbinAt(int k, vec2 head, vec2 tail, float metre) {
  const vec2 size = liveSize(), p = pictureCoordinate * size, h = head * size, axis = (tail - head) * size;
  const float length2 = max(dot(axis, axis), 1e-6), t = dot(p - h, axis) / length2;
  const float across = length(p - h - axis * clamp(t, 0.0, 1.0));
  const int pair = k / 2;
  const float kind = bobbinHash(pair + 11);
  const vec3 wood = kind < 0.3 ? vec3(0.86, 0.8, 0.66) : kind < 0.7 ? vec3(0.66, 0.42, 0.2) : vec3(0.3, 0.16, 0.07);
  if (t >= 0.0 && t <= 1.0) {
    const float radius = (t < 0.07 ? 0.0034 : t < 0.32 ? 0.0026 : t < 0.86 ? 0.0033 + 0.0016 * sin(3.14159 * (t - 0.32) / 0.54) : 0.0022) * metre;
    const float r = max(radius, 0.45);
    if (across < r) {
      const float round = sqrt(max(1.0 - across * across / (r * r), 0.0));
      const vec3 paint = t >= 0.07 && t < 0.32 ? vec3(0.9, 0.87, 0.78) * (0.85 + 0.15 * step(0.5, fract(t * 60.0))) : wood;
      return vec4(paint * (0.45 + 0.55 * round), 1.0);
    }
  }
  // The spangle below its foot.
  if (pair % 2 == 0) {
    const vec2 ring = tail * size + normalize(axis) * 0.0075 * metre;
    const float around = abs(length(p - ring) - 0.005 * metre);
    if (around < max(0.0016 * metre, 0.45)) {
      const vec3 glass = bobbinHash(pair + 3) < 0.5 ? vec3(0.7, 0.12, 0.1) : vec3(0.85, 0.6, 0.2);
      return vec4(glass * (0.7 + 0.3 * sin(atan(p.y - ring.y, p.x - ring.x) * 9.0)), 1.0);
    }
  }
  return vec4(0.0);
}

void main() {
  const vec4 blown = curtain();
  const vec3 pillowSize = thingSize(pillow);
  const float s = max(min(min(pillowSize.x / 0.4, pillowSize.z / 0.24), pillowSize.y / 0.32), 0.0);
  vec3 best = blown.rgb;
  float nearest = blown.r >= 0.0 ? blown.w : 1e9;
  const bool looked = s > 0.0 && (DUTCH_LACE_BOBBINS_NEAR == 0 || nearBobbins(s));
  for (int k = 0; k < 16 && looked; ++k) {
    // Worked in pairs: each pair hangs close together, a little apart from the next, its two threads fanning out
    // from pins gathered near the middle of the lace.
    const float pair = float(k / 2), within = float(k % 2) - 0.5;
    const float across = s * (-0.1365 + 0.039 * pair + 0.0135 * within);
    const vec3 pin = thingWorld(pillow, vec3(s * (-0.06 + 0.008 * float(k)), s * 0.2165, s * 0.095));
    const vec2 swing = vec2(liveValue(2 * k), liveValue(2 * k + 1)) * s;
    const float hang = s * (0.112 - 0.012 * bobbinHash(k + 5));
    const vec3 head = thingWorld(pillow, vec3(across + swing.x * 0.55, hang, s * 0.095 + swing.y * 0.55));
    const vec3 tail = thingWorld(pillow, vec3(across + swing.x * 1.1, s * 0.038, s * 0.095 + swing.y * 1.1));
    const vec3 a = seenAt(pin), b = seenAt(head), c = seenAt(tail);
    if (a.z <= 0.0 || c.z <= 0.0) continue;
    const float pixel = metresAPixel(c.z);
    // Fine linen threads: a hair of a pixel, so that sixteen side by side stay threads and not a sheet.
    if (pixelsToSegment(a.xy, b.xy) < 0.25 && c.z < nearest) {
      nearest = c.z;
      best = vec3(0.82, 0.8, 0.72);
    }
    const vec4 turned = bobbinAt(k, b.xy, c.xy, s / pixel);
    if (turned.a > 0.0 && c.z <= nearest + 0.01) {
      nearest = c.z;
      best = turned.rgb;
    }
  }
  if (nearest >= 1e9) discard;
  colour = vec4(best, 1.0);
}
