#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#extension GL_EXT_samplerless_texture_functions : require
// The pond on screen: the traced dusk, the lines every blade has cut into the ice (kept in the ice's layer),
// the five skaters and the learner with its push frame drawn as tapered capsules and lit by the sky, the ice
// and the lamps, their mirror images and soft shadows on the ice, the spray they throw, and the string lights
// of the big fir and the eaves with their reflections, glowing with the music's middle and high notes.
#include "skatingScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer SkatingShow { vec4 rows[39]; } show;
layout(std430, set = 0, binding = 17) readonly buffer SkatingFigures { vec4 scene[620]; } figures;
layout(std430, set = 0, binding = 18) readonly buffer SkatingBulbs { vec4 bulbs[325]; } lights;
layout(set = 0, binding = 96) uniform texture2D tracedPicture;
layout(set = 0, binding = 99) uniform texture2D iceLayer;
layout(set = 0, binding = 100) uniform texture2D facePicture;
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kSkaterRows = 98;       // one skater's block, in rows of four floats
const int kLearnerFirst = 490;    // the learner's block after the five skaters
const float kMissed = 1e9;

float roundCone(vec3 p, vec3 a, vec3 b, float r1, float r2) {
  const vec3 ba = b - a;
  const float l2 = dot(ba, ba), rr = r1 - r2, a2 = l2 - rr * rr, il2 = 1.0 / l2;
  const vec3 pa = p - a;
  const float y = dot(pa, ba), z = y - l2;
  const vec3 xv = pa * l2 - ba * y;
  const float x2 = dot(xv, xv), y2 = y * y * l2, z2 = z * z * l2;
  const float k = sign(rr) * rr * rr * x2;
  if (sign(z) * a2 * z2 > k) return sqrt(x2 + z2) * il2 - r2;
  if (sign(y) * a2 * y2 < k) return sqrt(x2 + y2) * il2 - r1;
  return (sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

// A figure's block: its first row, capsule count and the rows where its capsules' ends and colours begin.
struct Figure {
  int bounds, count, starts, ends, colours;
};

Figure skater(int i) {
  const int base = i * kSkaterRows;
  return Figure(base, 26, base + 7, base + 33, base + 59);
}

Figure learner() { return Figure(kLearnerFirst + 2, 37, kLearnerFirst + 19, kLearnerFirst + 56, kLearnerFirst + 93); }

// The learner's push frame board, a box turned with the learner.
float board(vec3 p) {
  const vec4 centre = figures.scene[kLearnerFirst + 13], axes = figures.scene[kLearnerFirst + 14];
  const vec3 q = p - centre.xyz;
  const vec3 local = vec3(q.x * axes.y - q.z * axes.x, q.y, q.x * axes.x + q.z * axes.y);
  const vec3 d = abs(local) - vec3(axes.z, centre.w, axes.w);
  return length(max(d, 0.0)) + min(max(d.x, max(d.y, d.z)), 0.0) - 0.004;
}

float figureDistance(Figure f, vec3 p, bool withBoard, out int nearest) {
  float best = kMissed;
  nearest = -1;
  [[dont_unroll]] for (int i = 0; i < f.count; ++i) {
    const vec4 a = figures.scene[f.starts + i], b = figures.scene[f.ends + i];
    const float d = roundCone(p, a.xyz, b.xyz, a.w, b.w);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (withBoard) {
    const float d = board(p);
    if (d < best) {
      best = d;
      nearest = 99;
    }
  }
  return best;
}

bool sphereSpan(vec3 o, vec3 w, vec4 sphere, out float t0, out float t1) {
  const vec3 rel = o - sphere.xyz;
  const float b = dot(rel, w), c = dot(rel, rel) - sphere.w * sphere.w, d = b * b - c;
  if (d <= 0.0 || sphere.w <= 0.0) return false;
  const float r = sqrt(d);
  t0 = max(-b - r, 0.0);
  t1 = -b + r;
  return t1 > 0.0;
}

// Marches the way through one figure; the distance along it where it meets the figure, or kMissed.
float marchFigure(Figure f, vec3 o, vec3 w, bool withBoard, float limit, out int part) {
  part = -1;
  float t0, t1;
  if (!sphereSpan(o, w, figures.scene[f.bounds], t0, t1) || t0 >= limit) return kMissed;
  float t = t0;
  [[dont_unroll]] for (int step = 0; step < 48 && t < min(t1, limit); ++step) {
    const float d = figureDistance(f, o + w * t, withBoard, part);
    if (d < 0.0015 * t + 0.0005) return t;
    t += d;
  }
  return kMissed;
}

vec3 figureNormal(Figure f, vec3 p, bool withBoard) {
  const vec2 e = vec2(0.0015, -0.0015);
  int ignored;
  return normalize(e.xyy * figureDistance(f, p + e.xyy, withBoard, ignored) +
                   e.yyx * figureDistance(f, p + e.yyx, withBoard, ignored) +
                   e.yxy * figureDistance(f, p + e.yxy, withBoard, ignored) +
                   e.xxx * figureDistance(f, p + e.xxx, withBoard, ignored));
}

float shTerm(int k, vec3 n) {
  if (k == 0) return 0.282095;
  if (k == 1) return 0.488603 * n.y;
  if (k == 2) return 0.488603 * n.z;
  if (k == 3) return 0.488603 * n.x;
  if (k == 4) return 1.092548 * n.x * n.y;
  if (k == 5) return 1.092548 * n.y * n.z;
  if (k == 6) return 0.315392 * (3.0 * n.z * n.z - 1.0);
  if (k == 7) return 1.092548 * n.x * n.z;
  return 0.546274 * (n.x * n.x - n.y * n.y);
}

float rowFloat(int first, int index) { return show.rows[first + index / 4][index % 4]; }

// The light a record of nine terms (red, green, blue each) sends onto a face turned to n, over pi.
vec3 shIrradiance(int first, vec3 n) {
  const float band[3] = float[3](1.0, 2.0 / 3.0, 0.25);
  vec3 sum = vec3(0.0);
  [[dont_unroll]] for (int k = 0; k < 9; ++k) {
    const float weight = band[k == 0 ? 0 : (k < 4 ? 1 : 2)] * shTerm(k, n);
    sum += weight * vec3(rowFloat(first, 3 * k), rowFloat(first, 3 * k + 1), rowFloat(first, 3 * k + 2));
  }
  return max(sum, vec3(0.0));
}

vec3 shadeFigure(int figure, vec3 p, vec3 n, vec3 view, vec4 paint) {
  const vec4 own = show.rows[27 + figure], more = show.rows[33 + figure];
  vec3 light = shIrradiance(3, n) * own.x + shIrradiance(10, n) * 1.3;
  vec3 shine = vec3(0.0);
  const vec3 mirror = reflect(view, n);
  [[dont_unroll]] for (int j = 0; j < 5; ++j) {
    const vec3 toLamp = show.rows[22 + j].xyz - p;
    const float d2 = max(dot(toLamp, toLamp), 0.25);
    const vec3 l = toLamp * inversesqrt(d2);
    const float seen = j == 0 ? own.y : more[j - 1];
    const vec3 lamp = show.rows[17 + j].rgb * seen * 5.0 / (PI * d2);
    light += lamp * max(dot(n, l), 0.0);
    shine += lamp * pow(max(dot(mirror, l), 0.0), 24.0);
  }
  // The sunset's glow catches the edges turned towards it.
  const vec3 glow = normalize(vec3(sin(0.3), 0.12, cos(0.3)));
  shine += duskSky(glow) * 0.25 * pow(max(dot(mirror, glow), 0.0), 6.0);
  const float rim = pow(1.0 - max(dot(-view, n), 0.0), 3.0);
  return paint.rgb * light + paint.w * shine + rim * paint.rgb * duskSky(glow) * 0.35;
}

// The learner's face: the picture when one was read, else two dark eyes and rosy cheeks of its own.
vec3 faceOn(vec3 p, vec3 skin) {
  const vec4 head = figures.scene[kLearnerFirst + 16];
  const vec3 forward = figures.scene[kLearnerFirst + 17].xyz, up = figures.scene[kLearnerFirst + 18].xyz;
  const vec3 side = cross(up, forward);
  const vec3 q = (p - head.xyz) / head.w;
  if (dot(q, forward) < 0.35) return skin;
  const vec2 at = vec2(dot(q, side), dot(q, up));
  if (show.rows[1].w > 0.5) {
    return texture(sampler2D(facePicture, linearSampler), vec2(0.5 + 0.5 * at.x, 0.5 - 0.5 * at.y)).rgb;
  }
  const float eyes = min(length(at - vec2(0.32, 0.12)), length(at - vec2(-0.32, 0.12)));
  const float cheeks = min(length(at - vec2(0.45, -0.2)), length(at - vec2(-0.45, -0.2)));
  return mix(mix(skin, vec3(0.62, 0.22, 0.2), 0.5 * (1.0 - smoothstep(0.1, 0.25, cheeks))), vec3(0.02),
             1.0 - smoothstep(0.07, 0.1, eyes));
}

// The nearest figure along a way: which one (0 to 4 skaters, 5 the learner; -1 none), where, and its colour.
float nearestFigure(vec3 o, vec3 w, out int which, out int part) {
  float best = kMissed;
  which = -1;
  part = -1;
  [[dont_unroll]] for (int i = 0; i < 6; ++i) {
    const Figure f = i < 5 ? skater(i) : learner();
    int met;
    const float t = marchFigure(f, o, w, i == 5, best, met);
    if (t < best) {
      best = t;
      which = i;
      part = met;
    }
  }
  return best;
}

vec3 figureColour(vec3 o, vec3 w, float t, int which, int part) {
  const Figure f = which < 5 ? skater(which) : learner();
  const vec3 p = o + w * t;
  const vec3 n = figureNormal(f, p, which == 5);
  vec4 paint = part == 99 ? figures.scene[kLearnerFirst + 15] : figures.scene[f.colours + part];
  if (which == 5 && part == 8) paint.rgb = faceOn(p, paint.rgb);
  return shadeFigure(which, p, n, w, paint);
}

// Spray thrown up by the skaters: small soft flecks of snow catching the light.
vec3 sprayOn(vec3 o, vec3 w, float limit, vec3 under) {
  vec3 result = under;
  [[dont_unroll]] for (int i = 0; i < 5; ++i) {
    const int base = i * kSkaterRows;
    float t0, t1;
    if (!sphereSpan(o, w, figures.scene[base + 85], t0, t1) || t0 > limit) continue;
    [[dont_unroll]] for (int k = 0; k < 12; ++k) {
      const vec4 fleck = figures.scene[base + 86 + k];
      if (fleck.w <= 0.0) continue;
      const vec3 rel = fleck.xyz - o;
      const float along = dot(rel, w);
      if (along <= 0.0 || along > limit) continue;
      const float miss = length(rel - w * along);
      const float cover = (1.0 - smoothstep(0.3 * fleck.w, fleck.w, miss)) * 0.7;
      result = mix(result, vec3(0.55, 0.58, 0.66), cover);
    }
  }
  return result;
}

// A soft shadow of each figure on the ice or snow under it.
float groundShade(vec2 xz) {
  float shade = 1.0;
  [[dont_unroll]] for (int i = 0; i < 6; ++i) {
    const vec4 sphere = figures.scene[i < 5 ? i * kSkaterRows : kLearnerFirst + 2];
    const vec2 d = xz - sphere.xz;
    const float r = max(sphere.w, 0.05) * 0.45;
    shade *= 1.0 - 0.45 * exp(-dot(d, d) / (r * r));
  }
  return shade;
}

// The layer's marks over the part of it one screen pixel covers: the layer is finer than the screen, and a
// scratch one layer pixel wide must not flicker in and out as it passes between the screen's samples.
vec4 layerMarks(vec2 layerAt, vec2 footprint) {
  const ivec2 layerSize = textureSize(iceLayer, 0);
  const vec2 centre = layerAt * vec2(layerSize);
  const ivec2 taps = clamp(ivec2(ceil(footprint)), ivec2(1), ivec2(6));
  vec4 sum = vec4(0.0), most = vec4(0.0);
  [[dont_unroll]] for (int y = 0; y < taps.y; ++y) {
    [[dont_unroll]] for (int x = 0; x < taps.x; ++x) {
      const vec2 offset = (vec2(x, y) + 0.5) / vec2(taps) - 0.5;
      const ivec2 texel = clamp(ivec2(centre + offset * footprint), ivec2(0), layerSize - 1);
      const vec4 mark = texelFetch(iceLayer, texel, 0);
      sum += mark;
      most = max(most, mark);
    }
  }
  return min(2.0 * sum / float(taps.x * taps.y), most) * 0.6 + most * 0.4;
}

vec2 toPicture(vec3 p, float aspect) {
  const vec3 rel = p - kEye;
  const float depth = dot(rel, kForward);
  const float v = viewHalfHeight(aspect);
  return vec2(dot(rel, kViewRight) / depth / (2.0 * v * aspect) + 0.5, 0.5 - dot(rel, kViewUp) / depth / (2.0 * v));
}

bool inBox(vec2 at, vec4 box) { return at.x >= box.x && at.x <= box.z && at.y >= box.y && at.y <= box.w; }

// How near a pixel lies to the segment from a to b, in pixels, and how far along it (0 at a, 1 at b).
float segmentDistance(vec2 p, vec2 a, vec2 b, out float along) {
  const vec2 ab = b - a;
  along = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  return length(p - a - ab * along);
}

// The big fir's string: its foot on the tree's axis, the height it climbs and its widest reach from the axis.
const vec3 kTreeFoot = vec3(2.4, 0.42, 81.6);
const float kTreeHeight = 7.6, kTreeReach = 2.3 * 0.8;
// Two neighbours on the tree's string hang near each other; between the last bulb of one turn's front and the
// first of the next the string runs round the back of the tree.
const float kStringGap = 0.55;
// The warm white the bulbs light their wire with, whatever their own colours.
const vec3 kWireWarmth = vec3(1.0, 0.74, 0.46);
// How wide, in pixels squared, a tree bulb's point of light and the wire's line spread: a pixel or so, so that
// the turns, a few pixels apart at a window's size, stay apart and the slope of each shows.
const float kTreeSpread = 0.22;

// How squarely a point of the tree's string faces the eye: 1 at the middle of a turn's front, falling to about
// 0.3 at the ends of the front, where the string turns away round the tree.
float treeFacing(vec3 p) { return dot(normalize(p.xz - kTreeFoot.xz), normalize(kEye.xz - kTreeFoot.xz)); }

// A tree bulb's share of its light: full at the middle of its turn's front, nearest the eye, fading toward the
// tree's sides, where the string turns away and the needles hide it, so each turn reads as a strand round the
// cone rather than a level row of even lights.
float treeShare(vec3 bulb) {
  const float facing = treeFacing(bulb);
  return 0.06 + 0.94 * facing * smoothstep(0.3, 1.0, facing);
}

// The tree's lights follow the music only a little, a calm swell over their steady glow, so that loud music
// never merges the turns into one blaze.
float treeLevel(float heard) { return 0.8 + 0.4 * heard; }

// Bulb i's light: its colour, its group's level and a twinkle of its own, and on the tree its share.
vec3 bulbGlow(int i, int group, float level) {
  const vec4 place = lights.bulbs[5 + 2 * i], paint = lights.bulbs[6 + 2 * i];
  const float twinkle = 0.75 + 0.25 * sin(float(i) * 12.9898 + show.rows[1].y * 9.0 + float(i % 7));
  return paint.rgb * level * twinkle * (group == 0 ? treeShare(place.xyz) : 1.0);
}

// The light tree bulb i throws on the wire beside it: its own colour eased toward a warm white, so that the
// strand reads as one line through bulbs of every colour, fading with the bulb toward the tree's sides.
vec3 wireLight(int i, float level) {
  return mix(bulbGlow(i, 0, level), kWireWarmth * level * treeShare(lights.bulbs[5 + 2 * i].xyz), 0.4);
}

// The way round the tree's trunk of a point on its string, in radians.
float roundTheTree(vec3 p) { return atan(p.x - kTreeFoot.x, p.z - kTreeFoot.z); }

// The string's point a share `s` of the way round the back of the tree from bulb `from` to bulb `to` (a turn
// apart on the spiral): it keeps winding the same way at the cone's radius for its height.
vec3 behindTheTree(vec3 from, vec3 to, float s) {
  const float start = roundTheTree(from), turn = mod(roundTheTree(to) - start, 6.2831853);
  const float y = mix(from.y, to.y, s), a = start + turn * s;
  const float r = pow(max(1.0 - (y - kTreeFoot.y) / kTreeHeight, 0.0), 1.02) * kTreeReach;
  return vec3(kTreeFoot.x + r * sin(a), y, kTreeFoot.z + r * cos(a));
}

// The string round the back of the tree between the end of one turn's front and the start of the next, a faint
// warm line seen through the needles: it crosses the front turns the other way, so that the turns read as one
// coil winding up the cone.
const int kBehindSteps = 10;
const float kBehindShare = 0.12;
vec3 farSide(vec2 here, vec3 from, vec3 to, float level, float aspect, vec2 pixel) {
  float nearest = 1e4;
  vec2 lastSpot = toPicture(from, aspect) * pixel;
  [[dont_unroll]] for (int k = 1; k <= kBehindSteps; ++k) {
    const vec2 spot = toPicture(behindTheTree(from, to, float(k) / float(kBehindSteps)), aspect) * pixel;
    float along;
    nearest = min(nearest, segmentDistance(here, lastSpot, spot, along));
    lastSpot = spot;
  }
  return kWireWarmth * level * kBehindShare * exp(-nearest * nearest / kTreeSpread);
}

// Tree bulb i's light over a pixel a squared distance r2 from it, with, when the bulb before it hangs on the same
// turn, the wire between them: fine points of colour on a faint line, so each turn's front shows as a thin strand
// climbing across the tree.
vec3 treeString(vec2 here, vec2 spot, vec2 previousSpot, float r2, int i, bool wired, float level) {
  vec3 sum = bulbGlow(i, 0, level) * 1.2 * exp(-r2 / kTreeSpread);
  if (wired) {
    float along;
    const float off = segmentDistance(here, previousSpot, spot, along);
    sum += mix(wireLight(i - 1, level), wireLight(i, level), along) * 0.5 * exp(-off * off / kTreeSpread);
  }
  return sum;
}

// The string lights: on the tree a fine strand a turn, brightest at its middle, and the string's faint way round
// the back between the turns; along the eaves a small bright core a bulb and a short halo; and the mirror images
// of both stretched down the ice. The light is gathered first and then eased toward each colour's brightest, so
// that crowded bulbs never burn to a white blot or fringe with rainbow colours.
vec3 stringLights(vec2 at, float aspect, vec2 pixel) {
  vec3 sum = vec3(0.0);
  const int total = int(lights.bulbs[0].x), tree = int(lights.bulbs[0].y);
  const float level[2] = float[2](treeLevel(show.rows[1].y), 0.45 + 1.6 * show.rows[1].x);
  const vec2 here = at * pixel;
  [[dont_unroll]] for (int group = 0; group < 2; ++group) {
    const bool direct = inBox(at, lights.bulbs[1 + 2 * group]);
    const bool mirrored = inBox(at, lights.bulbs[2 + 2 * group]);
    if (!direct && !mirrored) continue;
    const int first = group == 0 ? 0 : tree, last = group == 0 ? tree : total;
    vec2 previousSpot = vec2(-1e4);
    [[dont_unroll]] for (int i = first; i < last; ++i) {
      const vec4 place = lights.bulbs[5 + 2 * i];
      if (direct) {
        const vec2 spot = toPicture(place.xyz, aspect) * pixel;
        const vec2 d = spot - here;
        const float r2 = dot(d, d);
        const bool wired = group == 0 && i > first && distance(place.xyz, lights.bulbs[3 + 2 * i].xyz) < kStringGap;
        // The way round the back lies between the two turns' heights on the picture.
        if (group == 0 && i > first && !wired && here.y > min(spot.y, previousSpot.y) - 3.0 &&
            here.y < max(spot.y, previousSpot.y) + 3.0) {
          sum += farSide(here, lights.bulbs[3 + 2 * i].xyz, place.xyz, level[0], aspect, pixel);
        }
        // A bulb and the wire from its neighbour reach a few pixels at most.
        if (r2 < 100.0) {
          sum += group == 0 ? treeString(here, spot, previousSpot, r2, i, wired, level[0])
                            : bulbGlow(i, group, level[1]) * (1.6 * exp(-r2 / 0.6) + 0.12 * exp(-r2 / 5.0));
        }
        previousSpot = spot;
      }
      if (mirrored) {
        const vec3 image = vec3(place.x, -place.y, place.z);
        const vec2 d = (toPicture(image, aspect) * pixel - here) * vec2(1.0, 0.3);
        const float r2 = dot(d, d);
        if (r2 < 30.0) {
          const vec3 way = normalize(image - kEye);
          const vec2 ground = (kEye + way * (kEye.y / -way.y)).xz;
          if (way.y < 0.0 && onIce(ground)) sum += bulbGlow(i, group, level[group]) * 0.3 * exp(-r2 / 2.0);
        }
      }
    }
  }
  const float brightest = max(max(sum.r, sum.g), sum.b);
  return brightest > 1e-5 ? sum * (1.0 - exp(-1.2 * brightest)) / brightest : vec3(0.0);
}

void main() {
  const vec2 size = max(show.rows[0].yz, vec2(1.0));
  const float aspect = max(show.rows[0].x, 0.1);
  const vec2 at = gl_FragCoord.xy / size;
  const vec3 way = eyeWay(at, aspect);
  vec3 picture = texture(sampler2D(tracedPicture, linearSampler), at).rgb;
  float groundT = kMissed;
  if (way.y < 0.0) {
    groundT = kEye.y / -way.y;
    const vec3 ground = kEye + way * groundT;
    picture *= groundShade(ground.xz);
    if (onIce(ground.xz)) {
      const float v = viewHalfHeight(aspect);
      const vec2 view = vec2((at.x - 0.5) * 2.0 * v * aspect, (0.5 - at.y) * 2.0 * v);
      const vec2 layerAt = vec2((view.x + 0.66) / 1.32, (0.045 - view.y) / 0.465);
      const vec4 marks = layerMarks(layerAt, vec2(2.0 * v * aspect / 1.32 * 3072.0, 2.0 * v / 0.465 * 1536.0) / size);
      // Scratches are rough: they scatter the sky's light instead of mirroring it, and frost is loose snow.
      const vec3 scattered = duskSky(vec3(0.0, 0.35, 1.0)) * 1.6 + vec3(0.05, 0.05, 0.06);
      picture = mix(picture, scattered, clamp(marks.r * 1.5, 0.0, 0.9));
      picture = mix(picture, vec3(0.42, 0.44, 0.5), clamp(marks.g * 3.0, 0.0, 0.85));
      // The figures' mirror images in the ice, faint and dimmed by the scratches.
      const vec3 mirrorEye = vec3(kEye.x, -kEye.y, kEye.z), mirrorWay = vec3(way.x, -way.y, way.z);
      int which, part;
      const float t = nearestFigure(mirrorEye, mirrorWay, which, part);
      if (which >= 0) {
        const float fresnel = 0.05 + 0.95 * pow(1.0 - abs(way.y), 5.0);
        picture = mix(picture, figureColour(mirrorEye, mirrorWay, t, which, part),
                      clamp(fresnel * 1.6, 0.15, 0.6) * (1.0 - 0.6 * clamp(marks.r + marks.g, 0.0, 1.0)));
      }
    }
  }
  picture += stringLights(at, aspect, size);
  int which, part;
  const float t = nearestFigure(kEye, way, which, part);
  if (which >= 0) picture = figureColour(kEye, way, t, which, part);
  picture = sprayOn(kEye, way, min(t, groundT), picture);
  colour = vec4(picture, 1.0);
}
