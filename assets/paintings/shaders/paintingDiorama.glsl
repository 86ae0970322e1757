#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_control_flow_attributes : require
// The path tracer behind every painting's trace and guide fragments. A painting with a scene of its own defines
// PAINTING_OWN_SCENE and, after this include, `DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs)`:
// the nearest surface along the ray, with its colour, what it gives off in this block (`emission`, for flames,
// neon and lit windows of this block's own group) and how much of it is a mirror (`mirror`: copper, water,
// glass). Without one, the framing's things are drawn as boxes in a room (or on open ground under the sky).
// Either is lit by the far light and the three free lamps. A scene's window panes are thin glass: where a ray
// passes through one, the scene marks the crossing with `dioramaPane` and goes on to what lies beyond.
// A scene whose lamps are its own (not the framing's free lamps) defines PAINTING_SCENE_LAMP too, and
// `bool paintingSceneLamp(out vec3 lamp, out float radius, out vec3 power)`: the lamp of this sample, a small ball of
// `radius` and `power` at `lamp`, or false where none of its lamps lights this block. Each surface a path meets
// is lit from it, and in the paint guide the light it gives a surface counts as what that surface gives off.
// Each lamp group traces its own light, so that the music can weigh the lights against each other: the named
// groups trace the far light and the sky, each at its own hour (the first at the framing's light, each next one
// with the light further round, lower and warmer), and the free lamps' own group (the index rows 12 to 14 hold)
// traces the three free lamps together. A block for no named group traces every light at once.
// The knobs: knob 0 the walls' colour and the room's half width (0: open ground), knob 1 the floor's colour and
// the room's depth, knob 2 and knob 3 the two colours the things are painted between; knob 2's fourth number is
// the room's height, knob 3's the sky's brightness. A painting with a scene of its own draws its own walls, so
// there knob 0's colour is the far light's hue instead (all zero: the colour the air gives the light).
layout(std430, set = 0, binding = 16) readonly buffer PaintingPass {
  float header[32];
  vec4 rows[88];
} paintingPass;
#ifdef DIORAMA_FOLDED
// A fragment that traces the passes of rays and draws the smoothing's guides alike (DIORAMA_FOLDED) draws a guide
// where header float 22 asks for one.
bool dioramaGuidesNow() { return paintingPass.header[22] >= 0.5; }
#endif
// What a scene does in the guides alone: DIORAMA_GUIDES_ONLY(statement) runs the statement only when drawing a
// guide, and DIORAMA_GUIDE_OR(guide, traced) is the first value in a guide and the second in a pass of rays.
#if defined(DIORAMA_GUIDE)
#define DIORAMA_GUIDES_ONLY(statement) statement
#define DIORAMA_GUIDE_OR(guide, traced) guide
#elif defined(DIORAMA_FOLDED)
#define DIORAMA_GUIDES_ONLY(statement) if (dioramaGuidesNow()) { statement }
#define DIORAMA_GUIDE_OR(guide, traced) (dioramaGuidesNow() ? (guide) : (traced))
#else
#define DIORAMA_GUIDES_ONLY(statement)
#define DIORAMA_GUIDE_OR(guide, traced) traced
#endif
#ifndef DIORAMA_GUIDE
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput paintingFilm;
// The steering picture, one texel a tile (fragment texture 30): a tile marked 1 is still grainy and takes more rays
// this pass. Where nothing steers, no picture is bound and the graphics lend a blank one.
layout(set = 0, binding = 126) uniform texture2D paintingSteering[2];
#endif
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float dioramaNoHit = 1e9;
const float dioramaPi = 3.14159265;
const int dioramaBounces = 3;

struct DioramaHit {
  float t;
  vec3 normal;
  vec3 albedo;
  float glow;      // the light index + 2 of a lamp's bulb met, else 0
  vec3 emission;   // light the surface itself gives off in this block
  float mirror;    // the share of the light it reflects as a mirror, tinted by its colour
};

DioramaHit dioramaMiss() { return DioramaHit(dioramaNoHit, vec3(0.0), vec3(0.0), 0.0, vec3(0.0), 0.0); }
// A plain painted surface: diffuse, giving off nothing.
DioramaHit dioramaSurface(float t, vec3 normal, vec3 albedo) {
  return DioramaHit(t, normal, albedo, 0.0, vec3(0.0), 0.0);
}
#ifdef PAINTING_OWN_SCENE
DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs);
#endif
#ifdef PAINTING_SCENE_LAMP
bool paintingSceneLamp(out vec3 lamp, out float radius, out vec3 power);
#endif
#ifdef PAINTING_SCENE_FAR_HUE
// A scene that colours its far light by the block traced answers the hue here, in place of the framing's.
vec3 paintingSceneFarHue();
#endif

uint dioramaState;
uint dioramaHash(uint x) {
  x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
  return x;
}
float dioramaRandom() {
  dioramaState = dioramaHash(dioramaState + 0x9e3779b9u);
  return float(dioramaState >> 8) / 16777216.0;
}

vec4 row(int i) { return paintingPass.rows[i]; }
int dioramaGroup() { return int(row(2).w); }
bool lampOn(int l) { return row(9 + l).w > 0.0; }
bool roomInside() { return row(5).w > 0.0; }

// The free lamps' own group: the index a lit lamp's colour row holds; none when no lamp is lit.
int freeGroup() {
  const float index = max(max(row(12).w, row(13).w), row(14).w);
  return lampOn(0) || lampOn(1) || lampOn(2) ? int(index) : -1;
}
bool tracesFarLight() { return dioramaGroup() < 0 || dioramaGroup() != freeGroup(); }
bool tracesLamps() { return dioramaGroup() < 0 || dioramaGroup() == freeGroup(); }
float lightHour() { return tracesLamps() ? 0.0 : float(dioramaGroup()); }

float farLightElevation() { return max(row(3).y * (1.0 - 0.09 * lightHour()), radians(3.0)); }
vec3 farLightWay() {
  const float azimuth = row(3).x + radians(18.0) * lightHour(), elevation = farLightElevation();
  return normalize(vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth)));
}
// A low sun comes through more air and reaches the room warmer. A framing may give the light a hue of its own
// (the moon's cool light, which no air warms); it keeps the brightness the air would give it at that height.
vec3 farLightColour() {
  const vec3 high = vec3(1.0, 0.93, 0.82), low = vec3(1.0, 0.6, 0.34);
  vec3 colour = mix(low, high, smoothstep(radians(4.0), radians(30.0), farLightElevation()));
#ifdef PAINTING_OWN_SCENE
  const vec3 luminance = vec3(0.2126, 0.7152, 0.0722);
#ifdef PAINTING_SCENE_FAR_HUE
  const vec3 hue = max(paintingSceneFarHue(), vec3(0.0));
#else
  const vec3 hue = max(row(5).rgb, vec3(0.0));
#endif
  if (dot(hue, luminance) > 0.0) colour = hue * dot(colour, luminance) / dot(hue, luminance);
#endif
  return colour * row(3).z * 2.0;
}
vec3 skyColour(vec3 way) {
  const float up = clamp(way.y, 0.0, 1.0);
  return mix(vec3(0.8, 0.78, 0.74), vec3(0.22, 0.42, 0.85), sqrt(up)) * row(8).w * max(row(3).z, 0.05);
}
vec3 lampPlace(int l) { return row(9 + l).xyz; }

void dioramaBox(vec3 origin, vec3 way, vec3 low, vec3 high, vec3 albedo, inout DioramaHit hit, mat2 turn, vec3 at) {
  // Into the box's own frame: the thing turns about the vertical through its place.
  const vec3 o = origin - at;
  const vec2 oxz = turn * o.xz, wxz = turn * way.xz;
  const vec3 lo = vec3(oxz.x, o.y, oxz.y), lw = vec3(wxz.x, way.y, wxz.y);
  const vec3 inverse = 1.0 / lw;
  const vec3 t0 = (low - lo) * inverse, t1 = (high - lo) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > 1e-4 && enter < leave && enter < hit.t) {
    const vec3 n = -sign(lw) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
    const vec2 back = transpose(turn) * n.xz;
    hit = dioramaSurface(enter, vec3(back.x, n.y, back.y), albedo);
  }
}

void dioramaBulb(vec3 origin, vec3 way, int l, inout DioramaHit hit) {
  if (!lampOn(l) || !tracesLamps()) return;
  const vec3 centre = lampPlace(l);
  const float radius = row(9 + l).w;
  const vec3 oc = origin - centre;
  const float b = dot(oc, way), c = dot(oc, oc) - radius * radius, d = b * b - c;
  if (d < 0.0) return;
  const float t = -b - sqrt(d);
  if (t > 1e-4 && t < hit.t) hit = DioramaHit(t, normalize(oc + way * t), vec3(0.0), float(l + 2), vec3(0.0), 0.0);
}

vec3 thingColour(int i) {
  const float h = float(dioramaHash(uint(i) * 2654435761u + 17u) >> 8) / 16777216.0;
  return mix(row(7).rgb, row(8).rgb, h) * (0.75 + 0.25 * fract(h * 7.31));
}

void dioramaRoom(vec3 origin, vec3 way, inout DioramaHit hit) {
  if (!roomInside()) {
    if (way.y < 0.0) {
      const float t = -origin.y / way.y;
      if (t > 1e-4 && t < hit.t) hit = dioramaSurface(t, vec3(0, 1, 0), row(6).rgb);
    }
    return;
  }
  const float w = row(5).w, depth = max(row(6).w, 1.0), height = max(row(7).w, 2.0);
  const vec3 low = vec3(-w, 0.0, -depth), high = vec3(w, height, 6.0);
  const vec3 inverse = 1.0 / way;
  const vec3 far = max((low - origin) * inverse, (high - origin) * inverse);
  const float leave = min(min(far.x, far.y), far.z);
  if (leave <= 1e-4 || leave >= hit.t) return;
  const vec3 at = origin + way * leave;
  // A window in the left wall lets the far light and the sky in.
  const bool window = at.x < -w + 1e-3 && at.y > 0.9 && at.y < height - 0.5 && at.z > -depth * 0.75 &&
                      at.z < -depth * 0.15 && abs(fract(at.z * 1.4) - 0.5) < 0.46 && abs(fract(at.y * 1.6) - 0.5) < 0.46;
  if (window) return;
  const vec3 n = at.y < 1e-3 ? vec3(0, 1, 0) : at.y > height - 1e-3 ? vec3(0, -1, 0)
               : at.x < -w + 1e-3 ? vec3(1, 0, 0) : at.x > w - 1e-3 ? vec3(-1, 0, 0) : vec3(0, 0, 1);
  vec3 albedo = n.y > 0.5 ? row(6).rgb : row(5).rgb;
  if (n.y > 0.5) albedo *= 0.85 + 0.15 * step(0.5, fract(floor(at.x * 2.0) * 0.5 + floor(at.z * 2.0) * 0.5));
  hit = dioramaSurface(leave, n, albedo);
}

DioramaHit dioramaBoxesTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  dioramaRoom(origin, way, hit);
  for (int i = 0; i < 24; ++i) {
    const vec4 place = row(15 + i);
    const vec4 size = row(39 + i);
    if (place.w < 0.5 || size.x <= 0.0 || size.y <= 0.0 || size.z <= 0.0) continue;
    // A moving thing's phase (0..1, its size row's fourth number) turns it up to a quarter turn further.
    const float angle = row(63 + i).z + size.w * 1.5707963;
    const vec4 turn = size.w > 0.0 ? vec4(cos(angle), sin(angle), 0.0, 0.0) : row(63 + i);
    const mat2 inverseTurn = mat2(turn.x, -turn.y, turn.y, turn.x);
    dioramaBox(origin, way, vec3(-0.5 * size.x, 0.0, -0.5 * size.z), vec3(0.5 * size.x, size.y, 0.5 * size.z),
               thingColour(i), hit, inverseTurn, place.xyz);
  }
  if (bulbs) {
    for (int l = 0; l < 3; ++l) dioramaBulb(origin, way, l, hit);
  }
  return hit;
}

// The nearest pane of glass the last trace passed through (its distance along the ray and its normal), where a
// scene marked one nearer than anything it met.
float dioramaPaneT = dioramaNoHit;
vec3 dioramaPaneNormal = vec3(0.0, 0.0, 1.0);
void dioramaPane(float t, vec3 normal) {
  if (t > 1e-4 && t < dioramaPaneT) dioramaPaneT = t, dioramaPaneNormal = normal;
}
// A pane upright across the room, in the plane z = `z`, from xs.x to xs.y across and ys.x to ys.y up.
void dioramaPaneAcrossZ(vec3 origin, vec3 way, float z, vec2 xs, vec2 ys) {
  const float t = (z - origin.z) / way.z;
  const vec2 at = origin.xy + way.xy * t;
  if (at.x > xs.x && at.x < xs.y && at.y > ys.x && at.y < ys.y) dioramaPane(t, vec3(0.0, 0.0, 1.0));
}
// The share of the light a thin pane sends back: each of its faces reflects by Schlick's rule (4 percent head on,
// all of it at a grazing angle), the light passing to and fro between the two faces.
float dioramaPaneReflectance(vec3 way, vec3 normal) {
  const float face = 0.04 + 0.96 * pow(1.0 - min(abs(dot(way, normal)), 1.0), 5.0);
  return 2.0 * face / (1.0 + face);
}

DioramaHit dioramaTrace(vec3 origin, vec3 way, bool bulbs) {
  dioramaPaneT = dioramaNoHit;
#ifdef PAINTING_OWN_SCENE
  return paintingSceneTrace(origin, way, bulbs);
#else
  return dioramaBoxesTrace(origin, way, bulbs);
#endif
}

// The rays that test this block's lights from a surface, one sample each: where each starts, its way, how far it
// must see unhindered (below 0: not cast) and the light it then brings, by the path's `through` so far. The first
// is the far light's, the next three the free lamps', the last the scene's own lamp's.
const int dioramaShadowCount = 5;
struct DioramaShadows {
  vec3 starts[dioramaShadowCount];
  vec3 ways[dioramaShadowCount];
  float reach[dioramaShadowCount];
  vec3 light[dioramaShadowCount];
};

DioramaShadows dioramaNoShadows() {
  DioramaShadows shadows;
  for (int k = 0; k < dioramaShadowCount; ++k) shadows.reach[k] = -1.0;
  return shadows;
}

void dioramaShadowRays(inout DioramaShadows shadows, vec3 at, vec3 normal, vec3 through) {
  if (tracesFarLight()) {
    const vec3 sun = normalize(farLightWay() + 0.02 * vec3(dioramaRandom() - 0.5, dioramaRandom() - 0.5,
                                                             dioramaRandom() - 0.5));
    const float cosine = dot(normal, sun);
    if (cosine > 0.0) {
      shadows.starts[0] = at, shadows.ways[0] = sun, shadows.reach[0] = dioramaNoHit;
      shadows.light[0] = through * farLightColour() * cosine;
    }
  }
  for (int l = 0; l < 3; ++l) {
    if (!tracesLamps() || !lampOn(l)) continue;
    const float radius = row(9 + l).w;
    const vec3 jitter = normalize(vec3(dioramaRandom(), dioramaRandom(), dioramaRandom()) - 0.5) * radius;
    const vec3 toLamp = lampPlace(l) + jitter - at;
    const float r = max(length(toLamp), radius);
    const float cosine = dot(normal, toLamp) / r;
    if (cosine > 0.0) {
      shadows.starts[1 + l] = at, shadows.ways[1 + l] = toLamp / r, shadows.reach[1 + l] = r - radius;
      shadows.light[1 + l] = through * row(12 + l).rgb * cosine / (r * r);
    }
  }
}

#ifdef PAINTING_SCENE_LAMP
// The ray that tests the scene's lamp of this sample from the surface `hit` met at `at`, coming along `way`: the
// surface's diffuse share of the lamp's light and, on a mirror, the lamp's highlight, which the mirror's own bounce
// would seldom find. The surface is lit on the side the ray came from.
void dioramaSceneLampRay(inout DioramaShadows shadows, DioramaHit hit, vec3 at, vec3 way, vec3 through) {
  vec3 lamp, power;
  float radius;
  if (!paintingSceneLamp(lamp, radius, power) || hit.t >= dioramaNoHit || hit.glow > 0.0) return;
  const vec3 normal = dot(hit.normal, way) > 0.0 ? -hit.normal : hit.normal;
  const vec3 jitter = normalize(vec3(dioramaRandom(), dioramaRandom(), dioramaRandom()) - 0.5) * radius;
  const vec3 to = lamp + jitter - at;
  const float r = max(length(to), radius);
  const float cosine = dot(normal, to) / r;
  if (cosine <= 0.0) return;
  const float shine = pow(max(dot(reflect(way, normal), normalize(lamp - at)), 0.0), 60.0) * 3.0;
  shadows.starts[4] = at + normal * 1e-3, shadows.ways[4] = to / r, shadows.reach[4] = r - radius;
  shadows.light[4] = through * hit.albedo * power * cosine / (r * r) * ((1.0 - hit.mirror) + hit.mirror * shine);
}
#endif

vec3 dioramaCosineWay(vec3 normal) {
  const float a = 2.0 * dioramaPi * dioramaRandom(), r = sqrt(dioramaRandom());
  const vec3 side = normalize(abs(normal.x) < 0.5 ? cross(normal, vec3(1, 0, 0)) : cross(normal, vec3(0, 1, 0)));
  const vec3 other = cross(normal, side);
  return normalize(side * cos(a) * r + other * sin(a) * r + normal * sqrt(max(0.0, 1.0 - r * r)));
}

#ifdef DIORAMA_FOLDED
// The first surface a guide's sub-sample met.
DioramaHit dioramaGuideSeen;
#endif

// Every ray of a path, the rays that test its lights too, goes through the one call of the scene's trace below:
// the graphics compile a scene's trace code once for each place it is called from, and on a device that draws
// with the processor that compile is most of a painting's opening. A surface's light rays are traced before the
// path goes on from it.
vec3 dioramaRadiance(vec3 origin, vec3 way) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  DioramaShadows shadows = dioramaNoShadows();
  int shadow = dioramaShadowCount;
  int bounce = 0;
  [[dont_unroll]] while (true) {
    while (shadow < dioramaShadowCount && shadows.reach[shadow] < 0.0) ++shadow;
    const bool tests = shadow < dioramaShadowCount;
    if (!tests && bounce > dioramaBounces) break;
    const DioramaHit hit = dioramaTrace(tests ? shadows.starts[shadow] : origin, tests ? shadows.ways[shadow] : way,
                                        !tests && bounce == 0);
    // Light passes panes of glass unhindered: they let all but a few percent through.
    if (tests) {
      if (hit.t >= shadows.reach[shadow]) light += shadows.light[shadow];
      ++shadow;
      continue;
    }
#ifdef DIORAMA_FOLDED
    // A guide keeps the first surface and tests the scene's lamp from it, as a guide fragment does, and goes no
    // further: the light it returns is the lamp's, which the surface gives off in the paint guide.
    if (dioramaGuidesNow()) {
      dioramaGuideSeen = hit;
#ifdef PAINTING_SCENE_LAMP
      dioramaSceneLampRay(shadows, hit, origin + way * hit.t, way, vec3(1.0));
#endif
      shadow = 0;
      bounce = dioramaBounces + 1;
      continue;
    }
#endif
    ++bounce;
    // A pane before the surface: thin glass sends its share of the light back off its face, and lets the rest
    // through straight to the surface beyond, neither bent nor offset.
    if (dioramaPaneT < hit.t && dioramaRandom() < dioramaPaneReflectance(way, dioramaPaneNormal)) {
      const vec3 face = faceforward(dioramaPaneNormal, way, dioramaPaneNormal);
      origin = origin + way * dioramaPaneT + face * 1e-3;
      way = reflect(way, face);
      continue;
    }
    if (hit.t >= dioramaNoHit) {
      if (tracesFarLight()) light += through * skyColour(way);
      break;
    }
    if (hit.glow > 0.0) {
      const int l = int(hit.glow) - 2;
      if (tracesLamps()) light += through * row(12 + l).rgb * 0.25 / max(row(9 + l).w * row(9 + l).w, 1e-3);
      break;
    }
    light += through * hit.emission;
    shadows = dioramaNoShadows();
    shadow = 0;
#ifdef PAINTING_SCENE_LAMP
    dioramaSceneLampRay(shadows, hit, origin + way * hit.t, way, through);
#endif
    origin = origin + way * hit.t + hit.normal * 1e-3;
    through *= hit.albedo;
    if (dioramaRandom() < hit.mirror) {
      way = reflect(way, hit.normal);
      continue;
    }
    dioramaShadowRays(shadows, origin, hit.normal, through);
    way = dioramaCosineWay(hit.normal);
  }
  return light;
}

// The eye's way through a point of the picture (0..1 from the top left), by the framing's camera and tilt.
vec3 dioramaEyeWay(vec2 picture) {
  // A gathering traces only its thing's box: row 4 places the box (left, top, width, height) in the picture.
  if (row(4).z > 0.0) picture = row(4).xy + picture * row(4).zw;
  const vec3 eye = row(0).xyz, look = row(1).xyz;
  const vec3 forward = normalize(look - eye);
  const float h = max(length(forward.xz), 1e-6);
  vec3 right = vec3(-forward.z / h, 0.0, forward.x / h);
  vec3 up = cross(right, forward);
  const float c = cos(row(1).w), s = sin(row(1).w);
  const vec3 r2 = c * right + s * up, u2 = c * up - s * right;
  const float aspect = max(paintingPass.header[0], 1e-3), t = row(0).w;
  const vec2 centred = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  return normalize(forward + r2 * centred.x * aspect * t + u2 * centred.y * t);
}

#if defined(DIORAMA_GUIDE) || defined(DIORAMA_FOLDED)
// The smoothing's guides, taken over each pixel's whole square as its traced rays are: the tracer spreads a
// pixel's rays over its square, so a guide taken at its middle alone would set a fine thread, a fleck of paint or
// a flame's tip apart from neighbours that saw much the same. A pixel's guide is the mean of a few sub-samples,
// each in a cell of a grid over the square and placed at random within it.
const int dioramaGuideSide = 3;

// The facing guide: the first surface's normal and distance; the open sky faces nowhere, far off.
vec4 dioramaFacingGuide(DioramaHit hit) {
  return hit.t >= dioramaNoHit ? vec4(0.0, 0.0, 0.0, 1000.0) : vec4(hit.normal, min(hit.t, 1000.0));
}

// The paint guide: the first surface's colour, and in alpha the light it gives off in this block pressed into
// 0..1, so that a flame's or a lit window's edge is kept while neighbours of the same paint and glow are evened
// together; a lamp's bulb and the open sky get colours no painted surface has, so that their edges are kept too.
vec4 dioramaPaintGuide(DioramaHit hit) {
  if (hit.t >= dioramaNoHit) return vec4(vec3(-1.0), 0.0);
  if (hit.glow > 0.0) return vec4(vec3(2.0), 1.0);
  const float glow = dot(max(hit.emission, vec3(0.0)), vec3(0.2126, 0.7152, 0.0722));
  return vec4(hit.albedo, glow / (1.0 + glow));
}
#endif

#ifdef DIORAMA_GUIDE
// Header float 14 chooses the facing guide (0) or the paint guide (1). A sub-sample's first surface and the ray that
// tests the scene's own lamp from it go through the one call of the scene's trace, as a path's rays do.
void dioramaGuide() {
  // Fixed seeds: a guide drawn again for the same scene is the same guide.
  dioramaState = dioramaHash(uint(gl_FragCoord.x) * 73856093u ^ uint(gl_FragCoord.y) * 19349663u);
  const vec2 size = vec2(paintingPass.header[6], paintingPass.header[7]);
  const bool paint = paintingPass.header[14] >= 0.5;
  vec4 sum = vec4(0.0);
  DioramaHit seen = dioramaMiss();
  DioramaShadows lamp = dioramaNoShadows();
  int cell = 0;
  [[dont_unroll]] while (cell < dioramaGuideSide * dioramaGuideSide) {
    const bool tests = lamp.reach[4] >= 0.0;
    vec3 origin = row(0).xyz, way;
    if (tests) {
      origin = lamp.starts[4], way = lamp.ways[4];
    } else {
      const vec2 gridCell = vec2(cell % dioramaGuideSide, cell / dioramaGuideSide);
      const vec2 within = (gridCell + vec2(dioramaRandom(), dioramaRandom())) / float(dioramaGuideSide);
      way = dioramaEyeWay((floor(gl_FragCoord.xy) + within) / size);
    }
    const DioramaHit hit = dioramaTrace(origin, way, !tests);
    if (tests) {
      if (hit.t >= lamp.reach[4]) seen.emission += lamp.light[4];
      lamp.reach[4] = -1.0;
    } else {
      seen = hit;
#ifdef PAINTING_SCENE_LAMP
      dioramaSceneLampRay(lamp, hit, origin + way * hit.t, way, vec3(1.0));
#endif
    }
    if (lamp.reach[4] < 0.0) {
      sum += paint ? dioramaPaintGuide(seen) : dioramaFacingGuide(seen);
      ++cell;
    }
  }
  colour = sum / float(dioramaGuideSide * dioramaGuideSide);
}
#else
// How many times the pass's rays this pixel takes. The block's last row steers: (1, the tile's side in pixels, 0,
// a seed). A steered tile averages four times the rays into the same share of the running mean, so the picture
// keeps its light and only loses grain where it was grainiest.
int dioramaSteeredRays() {
  const vec4 steer = row(87);
  if (steer.x < 0.5) return 1;
  const ivec2 tile = ivec2(floor(gl_FragCoord.xy / max(steer.y, 1.0)));
  const ivec2 tiles = textureSize(paintingSteering[0], 0);
  if (any(greaterThanEqual(tile, tiles))) return 1;
  return texelFetch(paintingSteering[0], tile, 0).r > 0.5 ? 4 : 1;
}

#ifndef DIORAMA_FOLDED
// One pass: a few rays a pixel mixed into the film's running mean by the pass's weight.
void dioramaPass() {
  dioramaState = dioramaHash(uint(gl_FragCoord.x) * 73856093u ^ uint(gl_FragCoord.y) * 19349663u ^
                             uint(paintingPass.header[1]) * 83492791u ^ uint(paintingPass.header[3]) * 2246822519u);
  const vec2 size = vec2(paintingPass.header[6], paintingPass.header[7]);
  const int rays = max(int(paintingPass.header[5]), 1) * dioramaSteeredRays();
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec2 point = (floor(gl_FragCoord.xy) + vec2(dioramaRandom(), dioramaRandom())) / size;
    const vec3 light = min(dioramaRadiance(row(0).xyz, dioramaEyeWay(point)), vec3(64.0));
    sum += light;
    const float luminance = dot(light, vec3(0.2126, 0.7152, 0.0722));
    squares += luminance * luminance;
  }
  colour = mix(subpassLoad(paintingFilm), vec4(sum, squares) / float(rays), paintingPass.header[2]);
}
#endif
#endif

#ifdef DIORAMA_FOLDED
// A guide's value as a guide picture of its own holds it, so that the smoothing sees the same guides whichever
// fragment drew them: the graphics that draw with the processor keep a half float by cutting the bits it has no
// room for (toward zero), and below the half floats' normal range on the coarser grid of their smallest steps.
float dioramaAsHalf(float value) {
  const float kept = clamp(value, -65504.0, 65504.0);
  if (abs(kept) < 6.103515625e-5) return trunc(kept * 16777216.0) / 16777216.0;
  return uintBitsToFloat(floatBitsToUint(kept) & 0xFFFFE000u);
}
vec4 dioramaAsHalves(vec4 value) {
  return vec4(dioramaAsHalf(value.x), dioramaAsHalf(value.y), dioramaAsHalf(value.z), dioramaAsHalf(value.w));
}

// A pass of rays as dioramaPass draws it or, where header float 22 asks, a guide as dioramaGuide draws it (header
// float 14 choosing which). Both take their samples through the one call of the path below, and so through the
// path's one call of the scene's trace: the scene's code is compiled once for the passes and the guides.
void dioramaFolded() {
  const bool guides = dioramaGuidesNow();
  const uint seed = uint(gl_FragCoord.x) * 73856093u ^ uint(gl_FragCoord.y) * 19349663u;
  dioramaState = guides ? dioramaHash(seed)
                        : dioramaHash(seed ^ uint(paintingPass.header[1]) * 83492791u ^
                                      uint(paintingPass.header[3]) * 2246822519u);
  const vec2 size = vec2(paintingPass.header[6], paintingPass.header[7]);
  const bool paint = paintingPass.header[14] >= 0.5;
  const int samples = guides ? dioramaGuideSide * dioramaGuideSide
                             : max(int(paintingPass.header[5]), 1) * dioramaSteeredRays();
  vec4 sum = vec4(0.0);
  float squares = 0.0;
  [[dont_unroll]] for (int taken = 0; taken < samples; ++taken) {
    vec2 within;
    if (guides) {
      const vec2 gridCell = vec2(taken % dioramaGuideSide, taken / dioramaGuideSide);
      within = (gridCell + vec2(dioramaRandom(), dioramaRandom())) / float(dioramaGuideSide);
    } else {
      within = vec2(dioramaRandom(), dioramaRandom());
    }
    const vec3 light = dioramaRadiance(row(0).xyz, dioramaEyeWay((floor(gl_FragCoord.xy) + within) / size));
    if (guides) {
      DioramaHit seen = dioramaGuideSeen;
      seen.emission += light;
      sum += paint ? dioramaPaintGuide(seen) : dioramaFacingGuide(seen);
    } else {
      const vec3 kept = min(light, vec3(64.0));
      sum.rgb += kept;
      const float luminance = dot(kept, vec3(0.2126, 0.7152, 0.0722));
      squares += luminance * luminance;
    }
  }
  if (guides) {
    colour = dioramaAsHalves(sum / float(dioramaGuideSide * dioramaGuideSide));
  } else {
    colour = mix(subpassLoad(paintingFilm), vec4(sum.rgb, squares) / float(samples), paintingPass.header[2]);
  }
}
#endif
