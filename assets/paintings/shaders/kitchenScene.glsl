// A farmhouse kitchen on a rainy Thanksgiving morning: a sash window in the back wall with a pie cooling on its
// sill and the wet farm beyond (fields, a fence, a red barn and its silo, bare trees in the rain), copper pans on the
// shelf above it, the enamel range to the right with dinner roasting behind its glowing oven door, a clock over it,
// and the scrubbed table with its pumpkins. The rocking chair rocks with the music, so the live draw makes it.
#include "paintingShapes.glsl"
#include "snowSpruces.glsl"

const int kPieGroup = 0, kPumpkinGroup = 1;
const float kWall = -3.5, kCeilingHeight = 2.7;
const vec3 kCream = vec3(0.8, 0.74, 0.6), kBeadboard = vec3(0.5, 0.58, 0.48), kOak = vec3(0.46, 0.3, 0.16);

vec3 thingSized(int i) { return row(39 + i).xyz; }

// The pie's middle on the sill (thing 8 stands on the sill's top), and its size: its stand's plate is as wide as
// the thing.
vec3 pieAt() { return thingAt(8); }
float pieRadius() { return 0.5 * thingSized(8).x; }
const float kStandHeight = 0.085;

// The slice cut out of the pie, on its right towards the room, so that the eye meets the crust in front and the red
// of the cut at its side: a point's depth inside the wedge (positive inside).
float pieCut(vec3 q) {
  const vec2 toward = normalize(vec2(1.0, 0.75)), side = vec2(toward.y, -toward.x);
  const float half_ = 0.3;  // half the slice's angle, in radians
  const vec2 d = q.xz;
  return min(dot(d, cos(half_) * side + sin(half_) * toward), dot(d, -cos(half_) * side + sin(half_) * toward));
}

// A lattice-topped cherry pie, a slice of it taken, on a glass cake stand. Seen from across the kitchen nearly edge
// on, it reads by its outline against the bright window: a tin, a thick fluted rim of crust and a high golden dome
// over it, with the red of the cut.
const float kPieRim = 0.04, kPieDome = 0.085;
float pieShape(vec3 p) {
  const vec3 q = p - pieAt();
  const float r = pieRadius();
  const float stem = shapeCapsule(q, vec3(0.0, 0.01, 0.0), vec3(0.0, kStandHeight - 0.01, 0.0), 0.016);
  const float foot = shapeCylinder(q, 0.33 * r, 0.012);
  const float plate = shapeCylinder(q - vec3(0.0, kStandHeight - 0.01, 0.0), r, 0.01);
  const float stand = min(min(stem, foot), plate);
  const vec3 u = q - vec3(0.0, kStandHeight, 0.0);
  const float flutes = 0.5 + 0.5 * sin(atan(u.z, u.x) * 18.0);
  const float tin = max(length(u.xz) - 0.78 * r - 0.3 * u.y, abs(u.y - 0.5 * kPieRim) - 0.5 * kPieRim);
  const float dome = max(shapeEllipsoid(u - vec3(0.0, kPieRim - 0.01, 0.0), vec3(0.8 * r, kPieDome - kPieRim + 0.01, 0.8 * r)), kPieRim - 0.01 - u.y);
  const float rim = shapeTorus(u - vec3(0.0, kPieRim, 0.0), 0.86 * r, 0.014 + 0.008 * flutes);
  const float pie = max(min(min(tin, dome), rim), pieCut(u));
  return min(stand, pie);
}

DioramaHit pieSurface(vec3 p, vec3 normal, float t) {
  const vec3 q = p - pieAt();
  const float r = pieRadius();
  if (q.y < kStandHeight + 0.001) return dioramaSurface(t, normal, vec3(0.82, 0.86, 0.84));  // the stand's pressed glass
  const vec3 u = q - vec3(0.0, kStandHeight, 0.0);
  // Golden crust, browner where it rises most in the oven.
  vec3 crust = mix(vec3(0.9, 0.64, 0.3), vec3(0.62, 0.36, 0.14), smoothstep(0.05, kPieDome, u.y));
  if (pieCut(u) > -0.004 && u.y > 0.008) {
    crust = u.y < 0.016 ? vec3(0.88, 0.68, 0.4) : vec3(0.52, 0.05, 0.08);  // the cut: bottom crust, then the cherries
  } else if (u.y < kPieRim - 0.012 && length(u.xz) < 0.84 * r) {
    crust = vec3(0.7, 0.72, 0.76);  // the tin's side
  } else if (length(u.xz) < 0.76 * r) {
    const vec2 lattice = abs(fract(vec2(u.x + u.z, u.x - u.z) * 9.0) - 0.5);
    if (min(lattice.x, lattice.y) > 0.3) crust = vec3(0.46, 0.04, 0.07);  // cherries between the strips
  }
  crust *= 0.88 + 0.2 * shapeNoise(u * 90.0);
  return dioramaSurface(t, normal, crust);
}

// Two pumpkins on the table, ribbed and squat.
float pumpkinShape(vec3 p) {
  const vec3 table = thingAt(4) + vec3(0.0, thingSized(4).y, 0.0);
  float d = 1e9;
  for (int k = 0; k < 2; ++k) {
    const vec3 c = table + (k == 0 ? vec3(-0.45, 0.1, 0.1) : vec3(-0.22, 0.07, 0.22));
    const float size = k == 0 ? 1.0 : 0.72;
    const vec3 q = (p - c) / size;
    const float ribs = 0.008 * abs(sin(atan(q.z, q.x) * 5.0));
    d = min(d, (shapeEllipsoid(q, vec3(0.15, 0.1, 0.15)) + ribs) * size);
    d = min(d, shapeCapsule(q, vec3(0.0, 0.08, 0.0), vec3(0.01, 0.14, 0.0), 0.012) * size);
  }
  return d;
}

float sceneShape(int group, vec3 p) { return group == kPieGroup ? pieShape(p) : pumpkinShape(p); }

DioramaHit sceneShapeSurface(int group, vec3 p, vec3 normal, float t, bool bulbs) {
  if (group == kPieGroup) return pieSurface(p, normal, t);
  const float stem = p.y - thingAt(4).y - thingSized(4).y;
  return dioramaSurface(t, normal, normal.y > 0.9 && length(normal.xz) < 0.3 && stem > 0.12 ? vec3(0.3, 0.25, 0.1)
                                                                                          : vec3(0.8, 0.38, 0.08));
}

// The farm beyond the glass, laid out for the narrow view the window gives from across the kitchen: the wet yard
// and a post-and-rail fence, ploughed and stubbled fields behind it, a red barn with a gambrel roof and a silo
// beside it, bare trees along the muddy lane and a line of woods on the horizon, all softened by the rain's veil.
const float kFarmGround = -0.4;

// A bare tree's trunk; its crown of twigs is `crownCover`'s.
void bareTree(vec3 origin, vec3 way, vec3 foot, float height, inout DioramaHit hit) {
  if (shapeCylinder(origin, way, foot + vec3(0.0, 0.3 * height, 0.0), 1, 0.025 * height, 0.3 * height, hit)) shapePaint(hit, vec3(0.14, 0.12, 0.1));
}

// How much of what lies beyond a bare tree's crown its twigs hide from a ray, 0 to 1: most through the crown's
// middle, thinning out towards its edge, in clumps. The twigs are painted over what lies beyond, as the rain's veil
// is, not met one ray at a time: a crown the rays pass or meet at random is a black-and-white speckle until many
// rays a pixel have been taken, where this one is the same soft grey lace at the first ray.
float crownCover(vec3 origin, vec3 way, vec3 foot, float height, float before) {
  const vec3 crown = foot + vec3(0.0, 0.62 * height, 0.0);
  const float radius = 0.34 * height;
  const vec3 oc = origin - crown;
  const float b = dot(oc, way), d = b * b - dot(oc, oc) + radius * radius;
  if (d <= 0.0 || -b - sqrt(d) >= before || -b + sqrt(d) <= 0.0) return 0.0;
  const float chord = sqrt(d) / radius;
  const vec3 middle = origin + way * max(-b, 0.0) - crown;
  const float clumps = smoothstep(0.3, 0.7, shapeNoise(middle * 1.3 + foot));
  return sqrt(chord) * (0.5 + 0.4 * clumps);
}

// The barn, far across the fields: red boards with white corners, a white-framed big door with its cross brace,
// and a gambrel roof whose gable holds the hayloft door; the silo stands beside it under its dome.
void barn(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 at = vec3(-12.8, kFarmGround, -80.0);
  const float half_ = 5.5, deep = 7.0, eaves = 5.5, knee = 8.0, ridge = 9.8, shoulder = 3.7, overhang = deep + 0.3;
  if (!shapeCrosses(origin, way, at - vec3(16.0, 0.0, 10.0), at + vec3(7.0, 14.0, 10.0), hit.t)) return;
  const vec3 trim = vec3(0.9, 0.8, 0.66), boards = vec3(0.56, 0.1, 0.07);  // the trim warm, that the grey day cools
  DioramaHit shed = dioramaMiss();
  shed.t = hit.t;
  if (shapeBox(origin, way, at + vec3(-half_, 0.0, -deep), at + vec3(half_, eaves, deep), shed)) {
    shapePaint(shed, boards);
    const vec3 p = origin + way * shed.t - at;
    const vec2 door = vec2(abs(p.x), p.y);
    if (shed.normal.z > 0.5) {
      const bool frame = (door.x < 2.1 && door.x > 1.8 && door.y < 4.3) || (door.x < 2.1 && abs(door.y - 4.15) < 0.15);
      const bool brace = door.x < 1.85 && door.y < 4.0 && abs(door.x - abs(door.y - 2.0) * 0.92) < 0.16;
      if (frame || brace || door.x > half_ - 0.25) shed.albedo = trim;
    } else if (abs(abs(p.z) - deep) < 0.25) {
      shed.albedo = trim;
    }
  }
  vec4 lower[6], upper[6];
  const float slope = (half_ + 0.3 - shoulder) / (knee - eaves);
  const vec3 side = normalize(vec3(1.0, slope, 0.0)), otherSide = normalize(vec3(-1.0, slope, 0.0));
  lower[0] = vec4(0.0, -1.0, 0.0, -(at.y + eaves));
  lower[1] = vec4(0.0, 1.0, 0.0, at.y + knee);
  lower[2] = vec4(side, dot(side, at + vec3(half_ + 0.3, eaves, 0.0)));
  lower[3] = vec4(otherSide, dot(otherSide, at + vec3(-half_ - 0.3, eaves, 0.0)));
  lower[4] = vec4(0.0, 0.0, 1.0, at.z + overhang);
  lower[5] = vec4(0.0, 0.0, -1.0, -(at.z - overhang));
  const vec3 right = normalize(vec3(ridge - knee, shoulder, 0.0)), left = normalize(vec3(-(ridge - knee), shoulder, 0.0));
  upper[0] = vec4(0.0, -1.0, 0.0, -(at.y + knee));
  upper[1] = vec4(right, dot(right, at + vec3(shoulder, knee, 0.0)));
  upper[2] = vec4(left, dot(left, at + vec3(-shoulder, knee, 0.0)));
  upper[3] = lower[4];
  upper[4] = lower[5];
  upper[5] = lower[5];
  if (shapeConvex(origin, way, lower, 6, shed) || shapeConvex(origin, way, upper, 5, shed)) {
    shapePaint(shed, vec3(0.22, 0.22, 0.24));
    const vec3 p = origin + way * shed.t - at;
    if (shed.normal.z > 0.5) {  // the gable, and its hayloft door
      const vec2 loft = vec2(abs(p.x), p.y - 7.0);
      shed.albedo = loft.x < 1.1 && abs(loft.y) < 1.0 ? (loft.x > 0.9 || abs(loft.y) > 0.82 ? trim : boards * 0.5) : boards;
    }
  }
  if (shed.t < hit.t) hit = shed;
  const vec3 silo = vec3(-24.3, kFarmGround, -84.6);
  if (shapeCylinder(origin, way, silo + vec3(0.0, 5.5, 0.0), 1, 2.2, 5.5, hit)) {
    const vec3 p = origin + way * hit.t - silo;
    shapePaint(hit, vec3(0.6, 0.62, 0.64) * (fract(p.y / 1.1) < 0.1 ? 0.78 : 1.0));
  }
  if (shapeSphere(origin, way, silo + vec3(0.0, 11.0, 0.0), 2.2, hit)) shapePaint(hit, vec3(0.46, 0.48, 0.5));
}

// The lane from the yard out to the barn: its middle's x at a depth z.
float laneAt(float z) { return -2.0 + 0.185 * min(z + 18.0, 0.0); }

// The ground: the yard's wet grass, the muddy lane with puddles mirroring the sky, and beyond the fence a ploughed
// field in furrows right of the lane and a stubble field in rows left of it, then pasture out to the woods.
DioramaHit farmGround(vec3 origin, vec3 way) {
  if (way.y >= 0.0) return dioramaMiss();
  const float t = (kFarmGround - origin.y) / way.y;
  const vec3 at = origin + way * t;
  const float grain = 0.8 + 0.3 * shapeNoise(at * vec3(0.7, 0.7, 0.25));
  DioramaHit hit = dioramaSurface(t, vec3(0.0, 1.0, 0.0), vec3(0.2, 0.27, 0.12) * grain);
  const float lane = at.x - laneAt(at.z);
  if (abs(lane) < 1.5 && at.z > -80.0) {
    hit.albedo = vec3(0.3, 0.23, 0.15) * grain;
    if (shapeNoise(at * vec3(0.9, 1.0, 0.45)) > 0.6) hit.mirror = 0.7;  // a puddle
  } else if (at.z < -19.0 && at.z > -90.0) {
    if (lane > 0.0) {
      hit.albedo = vec3(0.26, 0.16, 0.1) * (fract(at.x * 1.2) < 0.45 ? 0.55 : 1.0) * grain;  // ploughed furrows
    } else {
      hit.albedo = vec3(0.6, 0.5, 0.28) * (fract(at.x * 0.9) < 0.3 ? 0.7 : 1.0) * grain;  // stubble
    }
  }
  return hit;
}

// `outdoors` for a path that goes on from the farm's own surfaces: they are lit by the overcast sky of the rain.
DioramaHit farmOutside(vec3 origin, vec3 way, bool bulbs, bool outdoors) {
  DioramaHit hit = farmGround(origin, way);
  // The fence across the yard's end: posts and two rails.
  const float fence = -18.0;
  if (shapeCrosses(origin, way, vec3(-9.0, kFarmGround, fence - 0.1), vec3(1.0, 0.9, fence + 0.1), hit.t)) {
    for (int k = 0; k < 6; ++k) {
      const float x = -8.0 + 1.6 * float(k);
      if (shapeBox(origin, way, vec3(x - 0.07, kFarmGround, fence - 0.07), vec3(x + 0.07, 0.85, fence + 0.07), hit)) shapePaint(hit, vec3(0.3, 0.25, 0.19));
    }
    for (int k = 0; k < 2; ++k) {
      if (shapeBox(origin, way, vec3(-9.0, 0.05 + 0.45 * float(k), fence - 0.03), vec3(1.0, 0.15 + 0.45 * float(k), fence + 0.03), hit)) shapePaint(hit, vec3(0.4, 0.33, 0.24));
    }
  }
  barn(origin, way, hit);
  const vec3 trees[3] = vec3[3](vec3(-14.0, kFarmGround, -42.0), vec3(-8.6, kFarmGround, -33.0), vec3(-4.4, kFarmGround, -56.0));
  const float heights[3] = float[3](9.0, 7.0, 10.0);
  for (int k = 0; k < 3; ++k) bareTree(origin, way, trees[k], heights[k], hit);
  // The woods along the horizon.
  const float woods = 5.0 + 3.0 * shapeNoise(vec3(origin.x + way.x * 150.0 / max(-way.z, 1e-3), 0.0, 0.0) * 0.25);
  if (shapeBox(origin, way, vec3(-120.0, kFarmGround, -151.0), vec3(40.0, kFarmGround + woods, -150.0), hit)) shapePaint(hit, vec3(0.15, 0.16, 0.12));
  // The rain's veil: what lies further off fades into it. The veil is painted over the surface, lit as it is,
  // rather than given off: light given off by a surface would be smoothed as if its paint had lit it, and tint
  // its pale neighbours with its own paint's opposite.
  const vec3 veil = vec3(0.36, 0.36, 0.37);
  const vec3 overcast = mix(veil, vec3(0.28, 0.29, 0.32), clamp(way.y * 3.0, 0.0, 1.0));
  float twigs = 0.0;
  for (int k = 0; k < 3; ++k) twigs = 1.0 - (1.0 - twigs) * (1.0 - crownCover(origin, way, trees[k], heights[k], hit.t));
  const vec3 twigPaint = vec3(0.17, 0.15, 0.13);
  // Against the sky the twigs show dark, greyed a little by the rain between.
  const vec3 skyThroughTwigs = mix(overcast, mix(twigPaint * 0.5, overcast, 0.3), twigs);
  if (hit.t >= dioramaNoHit && (bulbs || !outdoors)) {
    // The smoothing's paint guide takes the rainy sky for a grey paint of its own light, not for black paint:
    // taken for black, a pixel on the sash's white edge that saw the sky through its single ray was evened as light
    // on the sash's paint and showed as a lone dark speck.
    DioramaHit sky = skySeen(way, skyThroughTwigs, bulbs);
    DIORAMA_GUIDES_ONLY(if (sky.t < dioramaNoHit) sky.albedo = min(skyThroughTwigs, vec3(1.0));)
    return sky;
  }
  if (hit.t >= dioramaNoHit) {
    DioramaHit sky = dioramaSurface(9e8, -way, vec3(0.0));
    sky.emission = tracesFarLight() ? skyThroughTwigs : vec3(0.0);
    return sky;
  }
  hit.albedo = mix(hit.albedo, twigPaint, twigs);
  if (bulbs) hit.albedo = mix(hit.albedo, vec3(0.92, 0.92, 0.94), 1.0 - exp(-hit.t / 160.0));
  return hit;
}

// The back wall with its window: the sash's frame and bars, or the view through a pane's glass.
// `hit` is where the ray meets the back wall.
void kitchenWindow(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  const vec3 at = thingAt(1), size = thingSized(1);
  const float t = hit.t;
  const vec3 p = origin + way * t - at;
  if (abs(p.x) > 0.5 * size.x || p.y < 0.0 || p.y > size.y) return;
  const vec2 u = vec2(p.x / size.x + 0.5, p.y / size.y);
  const bool frame = u.x < 0.05 || u.x > 0.95 || u.y < 0.05 || u.y > 0.95 || abs(u.x - 0.5) < 0.015 || abs(u.y - 0.5) < 0.015;
  if (frame) {
    hit = dioramaSurface(t, vec3(0.0, 0.0, 1.0), vec3(0.82, 0.8, 0.74));
    return;
  }
  dioramaPane(t, vec3(0.0, 0.0, 1.0));
  hit = farmOutside(origin, way, bulbs, false);
}

// The room's shell: walls with beadboard below the rail, plank floor, plaster ceiling.
void kitchenShell(vec3 origin, vec3 way, inout DioramaHit hit) {
  float enter, leave;
  shapeSpan(origin, way, vec3(-3.0, 0.0, kWall), vec3(3.0, kCeilingHeight, 4.0), enter, leave);
  if (leave >= hit.t) return;
  const vec3 at = origin + way * leave;
  const vec3 n = at.y < 1e-3 ? vec3(0, 1, 0) : at.y > kCeilingHeight - 1e-3 ? vec3(0, -1, 0) : at.x < -3.0 + 1e-3 ? vec3(1, 0, 0)
               : at.x > 3.0 - 1e-3 ? vec3(-1, 0, 0) : at.z < kWall + 1e-3 ? vec3(0, 0, 1) : vec3(0, 0, -1);
  vec3 albedo = kCream * (0.93 + 0.07 * shapeNoise(at * 4.0));
  if (n.y > 0.5) {
    albedo = vec3(0.38, 0.25, 0.14) * (0.8 + 0.3 * fract(sin(floor(at.x * 4.0) * 12.9898) * 43758.5));
    if (fract(at.x * 4.0) < 0.03) albedo *= 0.5;
  } else if (n.y < -0.5) {
    albedo = vec3(0.75, 0.7, 0.6);
  } else if (at.y < 0.95) {
    albedo = kBeadboard * (fract((n.z != 0.0 ? at.x : at.z) * 12.0) < 0.12 ? 0.75 : 1.0);
    if (at.y > 0.9) albedo = vec3(0.8, 0.78, 0.7);
  }
  hit = dioramaSurface(leave, n, albedo);
}

// The range: cream enamel panels held in a cast-iron frame, a band of green enamel under its black top, a nickel
// rail, the stovepipe and a pot on the back of the top, and on its front the oven door, whose window shows the roast
// in its glow, beside the firebox's iron door with the fire behind its draught. The enamel is glazed: it gives back
// a little of the room's light as a sheen where the window's light falls on it, and it darkens towards the floor,
// where less of the room's light reaches under the top's overhang, and in the grooves round its doors. The iron,
// the green and the doors' nickel frames break up its front.
const vec3 kEnamel = vec3(0.74, 0.7, 0.58), kGreenEnamel = vec3(0.2, 0.34, 0.26), kIron = vec3(0.05, 0.048, 0.045),
           kNickel = vec3(0.72, 0.72, 0.7);
// The share of the light the glazed enamel gives back as a mirror does.
const float kEnamelGlaze = 0.06;

// The cream enamel at a height `y` on a panel running from `bottom` to `top`: darker towards the floor.
vec3 enamelAt(vec3 p, float bottom, float top) {
  const float low = 1.0 - smoothstep(bottom, top, p.y);
  return kEnamel * (0.94 + 0.08 * shapeNoise(p * 40.0)) * (1.0 - 0.35 * low * low);
}

// The enamel a point of the range's front (`p` from its foot's middle, its face `size` wide) shows, and how much
// of it is glaze.
vec3 rangeFront(vec3 p, vec3 size, bool bulbs, inout vec3 emission, out float glaze) {
  const float across = abs(p.x) - 0.5 * size.x, top = p.y - size.y;
  vec3 paint = enamelAt(p, 0.15, size.y - 0.16);
  glaze = kEnamelGlaze;
  if (top > -0.16) paint = kGreenEnamel;
  const vec2 door = vec2(p.x + 0.1, p.y - 0.45), firebox = vec2(p.x - 0.38, p.y - 0.45);
  // The groove between each door and the body round it, in shadow.
  const float doorGap = max(abs(door.x) - 0.3, abs(door.y) - 0.25);
  const float fireboxGap = max(abs(firebox.x) - 0.12, abs(firebox.y) - 0.2);
  if ((doorGap > 0.0 && doorGap < 0.01) || (fireboxGap > 0.0 && fireboxGap < 0.01)) paint *= 0.35;
  if (across > -0.035 || p.y < 0.15 || top > -0.045 || abs(p.x - 0.23) < 0.015) {
    paint = kIron;
    glaze = 0.0;
  }
  if (doorGap <= 0.0) {
    const float edge = -doorGap;
    paint = edge < 0.012 ? kNickel : enamelAt(p, 0.2, 0.7) * (edge < 0.03 ? 0.62 : 1.0);
  }
  if (abs(door.x) < 0.16 && abs(door.y) < 0.1) {
    // The oven's window: the roast dark against the glow of the oven, in a nickel frame.
    const float roast = length((door - vec2(0.0, -0.04)) / vec2(0.1, 0.045));
    const bool frame = min(0.16 - abs(door.x), 0.1 - abs(door.y)) < 0.012;
    paint = frame ? kNickel : vec3(0.02);
    glaze = 0.0;
    if (!frame) emission = shapeGlow(bulbs, (roast < 1.0 ? vec3(0.5, 0.2, 0.05) : vec3(1.0, 0.45, 0.12) * 2.6) * (1.0 - 2.0 * max(0.0, door.y)));
  }
  if (abs(door.x) < 0.31 && abs(door.y - 0.2) < 0.015) paint = kNickel;  // the handle
  if (fireboxGap <= 0.0) {
    paint = -fireboxGap < 0.01 ? kNickel * 0.6 : kIron * 1.6;
    glaze = 0.0;
    if (abs(firebox.x) < 0.08 && abs(firebox.y + 0.1) < 0.02) emission = shapeGlow(bulbs, vec3(1.0, 0.35, 0.08) * 3.0);
  }
  return paint;
}

void range(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  const vec3 at = thingAt(3), size = thingSized(3);
  float enter, leave;
  if (!shapeSpan(origin, way, at - vec3(0.5 * size.x + 0.1, 0.0, 0.5 * size.z + 0.1), at + vec3(0.5 * size.x + 0.1, kCeilingHeight, 0.5 * size.z + 0.1), enter, leave) || enter >= hit.t) return;
  DioramaHit body = dioramaMiss();
  body.t = hit.t;
  if (shapeBox(origin, way, at + vec3(-0.5 * size.x, 0.1, -0.5 * size.z), at + vec3(0.5 * size.x, size.y - 0.04, 0.5 * size.z), body)) shapePaint(body, kEnamel);
  if (shapeBox(origin, way, at + vec3(-0.5 * size.x - 0.02, size.y - 0.04, -0.5 * size.z - 0.02), at + vec3(0.5 * size.x + 0.02, size.y, 0.5 * size.z + 0.02), body)) shapePaint(body, vec3(0.06));
  for (int k = 0; k < 4; ++k) {
    const vec2 corner = vec2(k % 2 == 0 ? -0.45 : 0.45, k < 2 ? -0.3 : 0.3) * size.xz / vec2(1.1, 0.7);
    if (shapeCylinder(origin, way, at + vec3(corner.x, 0.05, corner.y), 1, 0.03, 0.05, body)) shapePaint(body, vec3(0.08));
  }
  if (shapeCylinder(origin, way, at + vec3(0.0, size.y - 0.2, 0.5 * size.z + 0.05), 0, 0.012, 0.5 * size.x - 0.05, body)) {
    shapePaint(body, kNickel);
    body.mirror = 0.6;
  }
  // The stovepipe and a pot on the back of the top.
  if (shapeCylinder(origin, way, at + vec3(0.3, 0.5 * (size.y + kCeilingHeight), -0.2), 1, 0.07, 0.5 * (kCeilingHeight - size.y), body)) shapePaint(body, vec3(0.07));
  if (shapeCylinder(origin, way, at + vec3(-0.22, size.y + 0.09, 0.0), 1, 0.13, 0.09, body)) shapePaint(body, vec3(0.3, 0.32, 0.34));
  if (body.t >= hit.t) return;
  hit = body;
  const vec3 p = origin + way * hit.t - at;
  if (hit.mirror > 0.0 || p.y > size.y - 0.04 || p.y < 0.1) return;
  if (hit.normal.z > 0.5 && p.z > 0.5 * size.z - 0.01) {
    hit.albedo = rangeFront(p, size, bulbs, hit.emission, hit.mirror);
  } else if (abs(hit.normal.x) > 0.5) {
    // Its sides: enamel in the iron frame, the green band along the top.
    const float edge = min(0.5 * size.z - abs(p.z), min(p.y - 0.1, size.y - 0.04 - p.y));
    const bool enamel = edge >= 0.035 && p.y <= size.y - 0.16;
    hit.albedo = edge < 0.035 ? kIron : p.y > size.y - 0.16 ? kGreenEnamel : enamelAt(p, 0.1, size.y - 0.16);
    hit.mirror = enamel ? kEnamelGlaze : 0.0;
  }
}

// The shelf over the window with its copper pans, the clock over the range. The pans stand on the shelf against
// the wall, their insides to the room, each with its iron handle rising to the right; the room's fragment draws
// them over the picture in these places and sizes (it shines them with the music), so the trace only has to give
// the wall their shadows and their copper's warmth.
const float kPanDepth = 0.05, kHandleLength = 0.12, kHandleWidth = 0.018;
const vec2 kHandleWay = vec2(0.574, 0.819);
float panRadius(int k) { return 0.07 + 0.01 * float(k % 3); }
vec3 panMiddle(int k) {
  const vec3 shelf = thingAt(6), size = thingSized(6);
  return shelf + vec3(-0.5 * size.x + 0.2 * size.x * (float(k) + 0.5) / 1.2, size.y + panRadius(k), 0.0);
}

void copperPan(vec3 origin, vec3 way, int k, inout DioramaHit hit) {
  const vec3 middle = panMiddle(k);
  const float r = panRadius(k);
  if (shapeCylinder(origin, way, middle, 2, r, 0.5 * kPanDepth, hit)) shapePaint(hit, vec3(0.5, 0.24, 0.11));
  const vec3 along = vec3(kHandleWay, 0.0), side = vec3(-kHandleWay.y, kHandleWay.x, 0.0);
  vec4 handle[6];
  handle[0] = vec4(along, dot(along, middle) + r + kHandleLength);
  handle[1] = vec4(-along, -dot(along, middle) - 0.85 * r);
  handle[2] = vec4(side, dot(side, middle) + 0.5 * kHandleWidth);
  handle[3] = vec4(-side, -dot(side, middle) + 0.5 * kHandleWidth);
  handle[4] = vec4(0.0, 0.0, 1.0, middle.z + 0.5 * kPanDepth);
  handle[5] = vec4(0.0, 0.0, -1.0, -(middle.z + 0.5 * kPanDepth - 0.008));
  if (shapeConvex(origin, way, handle, 6, hit)) shapePaint(hit, vec3(0.06, 0.055, 0.05));
}

void shelfAndClock(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 shelf = thingAt(6), size = thingSized(6);
  if (shapeBox(origin, way, shelf - vec3(0.5 * size.x, 0.0, 0.5 * size.z), shelf + vec3(0.5 * size.x, size.y, 0.5 * size.z), hit)) shapePaint(hit, kOak);
  if (shapeCrosses(origin, way, shelf + vec3(-0.5 * size.x, size.y, -0.5 * size.z), shelf + vec3(0.5 * size.x + 0.15, size.y + 0.45, 0.5 * size.z), hit.t)) {
    for (int k = 0; k < 6; ++k) copperPan(origin, way, k, hit);
  }
  const vec3 clock = thingAt(5), face = thingSized(5);
  if (shapeBox(origin, way, clock - vec3(0.5 * face.x, 0.0, 0.5 * face.z), clock + vec3(0.5 * face.x, face.y, 0.5 * face.z), hit)) shapePaint(hit, kOak * 0.7);
  if (shapeCylinder(origin, way, clock + vec3(0.0, face.y * 0.78, 0.5 * face.z), 2, 0.11, 0.012, hit)) {
    const vec3 p = origin + way * hit.t - clock - vec3(0.0, face.y * 0.78, 0.0);
    const float a = atan(p.y, p.x);
    shapePaint(hit, abs(fract(a / 6.2831853 * 12.0) - 0.5) > 0.45 && length(p.xy) > 0.085 ? vec3(0.05) : vec3(0.9, 0.88, 0.8));
  }
}

void kitchenTable(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 table = thingAt(4), size = thingSized(4);
  const float degrees = 4.0;
  const vec3 top = vec3(0.5 * size.x, size.y, 0.5 * size.z);
  if (shapeTurnedBox(origin, way, table, degrees, vec3(-top.x, size.y - 0.05, -top.z), top, hit)) shapePaint(hit, vec3(0.62, 0.48, 0.3));
  for (int k = 0; k < 4; ++k) {
    const vec2 leg = vec2(k % 2 == 0 ? -1.0 : 1.0, k < 2 ? -1.0 : 1.0) * (top.xz - 0.08);
    if (shapeTurnedBox(origin, way, table, degrees, vec3(leg.x - 0.035, 0.0, leg.y - 0.035), vec3(leg.x + 0.035, size.y - 0.05, leg.y + 0.035), hit)) shapePaint(hit, kOak * 0.8);
  }
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  if (origin.z < kWall - 0.01) return farmOutside(origin, way, bulbs, true);
  kitchenShell(origin, way, hit);
  if (hit.normal.z > 0.5) kitchenWindow(origin, way, bulbs, hit);
  // The deep sill the pie cools on.
  const vec3 sill = thingAt(2), sillSize = thingSized(2);
  if (shapeBox(origin, way, sill - vec3(0.5 * sillSize.x, 0.0, 0.5 * sillSize.z), sill + vec3(0.5 * sillSize.x, sillSize.y, 0.5 * sillSize.z), hit)) shapePaint(hit, vec3(0.84, 0.82, 0.76));
  const float pieReach = pieRadius() + 0.02;
  shapeMarch(kPieGroup, origin, way, pieAt() - vec3(pieReach, 0.01, pieReach), pieAt() + vec3(pieReach, kStandHeight + kPieDome + 0.02, pieReach), 48, hit, bulbs);
  range(origin, way, bulbs, hit);
  shelfAndClock(origin, way, hit);
  kitchenTable(origin, way, hit);
  const vec3 table = thingAt(4) + vec3(0.0, thingSized(4).y, 0.0);
  shapeMarch(kPumpkinGroup, origin, way, table + vec3(-0.65, 0.0, -0.1), table + vec3(-0.05, 0.3, 0.4), 40, hit, bulbs);
  return hit;
}
