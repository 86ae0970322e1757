// The hearth on screen: the room lit by the twelve lights gathered from the gas and by a faint blue night, the
// coals and the logs glowing where the gas over them is hot and where the kicks have breathed on them, the
// chestnuts in their pan, the pine cones on the logs glowing in the melody's colours, the kettle's lid, the steam,
// and the flames with the sparks over everything, their glow spread from the flames' smaller levels. The including
// fragment defines WOOD_FIRE_OUTLINE_STRETCHED when the picture is composed smaller for a stretch that draws the
// kettle's outline at the screen's pixels: the compose then leaves that outline as met, without the soft edge it
// gives the kettle otherwise, which the stretch would spread into a halo.
#include "woodFireView.glsl"
#include "woodFirePlace.glsl"
#include "woodFireKettle.glsl"
layout(std430, set = 0, binding = 16) readonly buffer View { WoodFireViewBlock view; };
layout(std430, set = 0, binding = 17) readonly buffer Lights { vec4 lights[24]; };
layout(std430, set = 0, binding = 18) readonly buffer Scene { vec4 rows[142]; } scene;
layout(set = 0, binding = 96) uniform texture2D roomColour;
layout(set = 0, binding = 97) uniform texture2D roomSecond;
layout(set = 0, binding = 98) uniform texture2D flames;
layout(set = 0, binding = 99) uniform texture3D gasNow;
layout(set = 0, binding = 100) uniform texture3D detail;
layout(set = 0, binding = 101) uniform texture2D table;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(set = 0, binding = 164) uniform sampler levelsClamp;
layout(set = 0, binding = 165) uniform sampler linearRepeat;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kChestnut = 11, kShell = 12, kCone = 13;
const int kPuffs = 66, kBreaths = 130, kLid = 138, kPuffLow = 140, kPuffHigh = 141;

// What the eye meets: where, facing which way, its colour and material.
struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  int material;
  float glow;
};

void chestnuts(vec3 ray, inout Hit hit) {
  if (sphereHit(view.eye, ray, vec3(0.135, 0.1, 0.175), 0.14) < 0.0) return;
  [[dont_unroll]] for (int i = 0; i < 30; ++i) {
    const vec4 a = scene.rows[6 + 2 * i], b = scene.rows[7 + 2 * i];
    vec3 normal, local;
    const mat3 turn = turnAbout(a.w, b.xy);
    const float t = ellipsoidHit(view.eye, ray, a.xyz, vec3(0.0145, 0.0115, 0.0125), turn, normal, local);
    if (t <= 0.0 || t >= hit.t) continue;
    const bool opened = b.z > 0.0 && local.y > 0.2 && min(abs(local.x), abs(local.z)) < 0.45 * b.z;
    const vec3 shell = mix(vec3(0.2, 0.075, 0.035), vec3(0.34, 0.14, 0.06), b.w) * (local.y > 0.75 ? 0.75 : 1.0);
    hit = Hit(t, normal, opened ? vec3(0.8, 0.66, 0.38) : shell, opened ? kChestnut : kShell, 0.0);
  }
}

// The pine cones: brown scales in the two spirals of a cone, each scale's lip catching the light and the gaps
// between them dark; the glow's fraction is how deep a point lies in a gap, where the cone's colour burns.
void cones(vec3 ray, inout Hit hit) {
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    const vec4 place = scene.rows[2 * i];
    vec3 normal, local;
    const mat3 turn = turnAbout(0.6 * float(i) - 0.4, vec2(0.0, 0.25));
    const vec3 r = vec3(0.5, 0.3, 0.3) * place.w;
    const float t = ellipsoidHit(view.eye, ray, coneMiddle(place, i), r, turn, normal, local);
    if (t <= 0.0 || t >= hit.t) continue;
    const float turnRound = atan(local.y, local.z) / 6.2832;
    const vec2 spirals = fract(vec2(turnRound * 8.0 + local.x * 4.0, turnRound * 5.0 - local.x * 6.0));
    const float lip = max(spirals.x, spirals.y);
    const float gap = 1.0 - smoothstep(0.0, 0.22, min(spirals.x, spirals.y));
    const vec3 wood = mix(vec3(0.16, 0.085, 0.04), vec3(0.36, 0.2, 0.09), lip * lip) * (1.0 - 0.85 * gap);
    hit = Hit(t, normal, wood, kCone, float(i) + 0.999 * gap);
  }
}

// The coloured flames the cones give off as the salts they were soaked in burn: from each, a small flickering
// tongue of its colour rising over the fire, hidden where something stands before the cone.
vec3 coneFlames(vec3 ray, float seenT) {
  vec3 sum = vec3(0.0);
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    const vec4 place = scene.rows[2 * i], shown = scene.rows[2 * i + 1];
    const vec3 middle = coneMiddle(place, i);
    // Where the ray passes the cone, in metres right of and above its middle.
    const float along = dot(middle - view.eye, ray);
    const vec2 d = (view.eye + ray * along - middle).xy;
    const float h = (d.y - 0.3 * place.w) / 0.08;
    if (h < -0.3 || h > 1.3 || abs(d.x) > 0.06 || seenT < along - 0.04) continue;
    const vec3 at = vec3(d * vec2(7.0, 5.0) - vec2(0.0, 1.3 * view.fireTime), 0.3 * float(i));
    const vec4 n = textureLod(sampler3D(detail, linearRepeat), at, 0.0);
    const float sway = (n.g - 0.5) * 0.035 * max(h, 0.0);
    const float width = 0.013 * (1.0 - 0.8 * clamp(h, 0.0, 1.0)) * (0.7 + 0.6 * n.r);
    const float body = smoothstep(width, 0.3 * width, abs(d.x - sway)) * smoothstep(-0.25, 0.05, h) *
                       smoothstep(0.85 + 0.4 * n.b, 0.15, h);
    sum += shown.rgb * body * (0.6 + 0.8 * n.a);
  }
  return sum * 2.2 * (0.5 + 0.5 * view.heat) * view.fade;
}

void lid(vec3 ray, inout Hit hit) {
  vec3 facing;
  const float t = kettleLidMet(view.eye, ray, scene.rows[kLid], hit.t, facing);
  if (t > 0.0) hit = Hit(t, facing, vec3(0.85, 0.45, 0.28), kCopper, 0.0);
}

// The fire's light on a surface from the twelve gathered lights, with a little reflected from metal.
vec3 fireLight(vec3 p, vec3 n, vec3 toEye, bool metal) {
  vec3 sum = vec3(0.0);
  [[dont_unroll]] for (int i = 0; i < 12; ++i) {
    const vec4 place = lights[2 * i], hue = lights[2 * i + 1];
    vec3 toLight = place.xyz + vec3(0.0, 0.03, 0.0) - p;
    const float d2 = dot(toLight, toLight);
    toLight *= inversesqrt(max(d2, 1e-6));
    const float facing = max(dot(n, toLight) * 0.8 + 0.2, 0.0);
    float shine = 1.0;
    if (metal) shine = 0.25 + 6.0 * pow(max(dot(n, normalize(toLight + toEye)), 0.0), 40.0);
    sum += hue.rgb * max(place.w, 0.0) * facing * shine / (d2 + 0.02);
  }
  return sum;
}

// The firebox's own warm glow over the room, swelling with how hot the fire burns and after the kicks: the coals'
// and flames' light as a whole, which the twelve gathered lights sharpen.
vec3 hearthGlow(vec3 p, vec3 n) {
  vec3 toFire = vec3(0.0, 0.16, -0.04) - p;
  const float d2 = dot(toFire, toFire);
  toFire *= inversesqrt(max(d2, 1e-6));
  const float strength = 0.5 + 0.35 * view.heat + 0.35 * view.afterglow + 0.1 * view.swell;
  return vec3(1.0, 0.42, 0.13) * (max(dot(n, toFire), 0.0) * 0.85 + 0.15) * strength * 0.05 / (d2 + 0.03);
}

// Embers glow, they do not blaze: the hottest are held under the screen's white, their red rising to at most 0.75
// on a soft shoulder from 0.45 up, so a bed of them keeps its cracks and lumps instead of one clipped bar. Dull
// embers are left as they are.
vec3 emberShoulder(vec3 glow) {
  const float red = max(glow.r, 1e-5);
  if (red <= 0.45) return glow;
  return glow * (0.45 + 0.3 * (1.0 - exp(-(red - 0.45) / 0.3))) / red;
}

// The glow of a surface in the fire: coals and log faces where the gas over them is hot or a breath has landed,
// brightest in the cracks of the detail noise, and the coals under the logs always a little alight.
vec3 emberGlow(vec3 p, vec3 n, int material, float fissure) {
  if (material != kCoals && material != kBark && material != kCutWood && material != kCone) return vec3(0.0);
  const vec3 extent = view.boxHigh - view.boxLow;
  const vec4 g = textureLod(sampler3D(gasNow, levelsClamp), (p + n * 0.015 - view.boxLow) / extent, 1.0);
  float breath = 0.0;
  [[dont_unroll]] for (int i = 0; i < 8; ++i) {
    const vec4 mark = scene.rows[kBreaths + i];
    const vec3 d = p - mark.xyz;
    breath += mark.w * exp(-dot(d, d) / 0.0025);
  }
  const vec4 cracks = textureLod(sampler3D(detail, linearRepeat), p * vec3(2.3, 3.1, 2.3), 0.0);
  const float crack = smoothstep(0.42, 0.78, cracks.b * 0.55 + cracks.a * 0.65);
  const vec2 bed = vec2(p.x / 0.3, (p.z + 0.07) / 0.17);
  // The bed under the logs glows in lumps whose edge breaks up where the coals' noise runs out, not in a ruled band.
  const float underLogs = smoothstep(0.3, 0.7, max(0.0, 1.0 - dot(bed, bed)) + 0.7 * (cracks.g - 0.5));
  const float low = material == kCoals ? 0.5 + 0.5 * underLogs : smoothstep(0.2, 0.1, p.y + 0.04 * n.y);
  const float heat = clamp(0.1 * g.x + 0.45 * breath + 0.3 * view.afterglow * low + 0.35 * low * view.heat, 0.0, 1.0);
  // A log glows in the fissures of its bark, most on its underside over the coals, its face to the eye dark
  // between them: round, not lit evenly from top to bottom. A sawn end glows faintly, its pale wood kept.
  const float under = smoothstep(0.0, -0.7, n.y);
  const float wood = material == kBark ? 0.8 * fissure * crack * under
                                       : (0.12 + 1.0 * crack) * (material == kCutWood ? 0.3 : 1.0);
  const float ember = (material == kBark ? min(heat, 0.6) : heat) * (material == kCoals ? 0.55 + 0.6 * crack : wood) *
                      (0.4 + 0.6 * low);
  const vec3 glow = textureLod(sampler2D(table, linearClamp), vec2(ember, 0.75), 0.0).rgb * 2.4;
  return emberShoulder(glow);
}

// Whether a point of the kettle lies on its handle, a thin rod a pixel or two across that mirrors plainly and less
// than the broad body: dents on it, or the body's brighter mirror along its edges, would flash from pixel to pixel
// along it.
bool onKettleHandle(vec3 p) {
  const vec3 h = p - vec3(-0.3, 0.175, 0.45);
  return h.y > 0.0 && abs(length(h.xy) - 0.065) < 0.012 && abs(h.z) < 0.012;
}

// What polished copper mirrors: the opening of the firebox, bright and warm low down where the fire burns and
// swelling with it, the sooty brick around it dim, and the dark room elsewhere; the copper tints what it mirrors,
// and a grazing view mirrors more. The kettle's round body squeezes the opening's edges into a few pixels, so
// they are mirrored soft: hard ones step from pixel to pixel across the copper.
vec3 copperMirror(vec3 p, vec3 ray, vec3 n, vec3 tint) {
  const vec3 r = reflect(ray, n);
  const float grazing = 0.45 + 0.55 * pow(1.0 - max(dot(-ray, n), 0.0), 3.0);
  vec3 seen = vec3(0.01, 0.011, 0.016) * (0.5 + 0.5 * r.y);
  const float back = smoothstep(0.15, -0.45, r.z);
  if (back > 0.0) {
    const vec3 q = p + r * ((0.2 - p.z) / min(r.z, -0.05));
    const float opening = smoothstep(0.62, 0.26, abs(q.x)) * smoothstep(0.85, 0.45, q.y) * smoothstep(-0.15, 0.1, q.y);
    const float strength = 0.6 + 0.35 * view.heat + 0.35 * view.afterglow + 0.1 * view.swell;
    const float core = exp(-(q.y - 0.14) * (q.y - 0.14) / 0.014 - q.x * q.x / 0.05);
    const vec3 fire = vec3(1.0, 0.46, 0.15) * strength * (0.12 + 1.3 * core) * view.fade;
    seen = mix(seen, mix(vec3(0.035, 0.02, 0.014) * strength * view.fade + seen, fire, opening), back);
  }
  return seen * tint * grazing;
}

#ifndef WOOD_FIRE_OUTLINE_STRETCHED
// The kettle's outline, softened. A pixel whose ray passes by the kettle within the pixel's own width takes the
// kettle's colour by the share of the pixel it would cover (up to a half), so that its round body and handle,
// drawn into a smaller picture that is stretched onto the screen, are not stepped pixel by pixel. The share, with
// the point the ray passes nearest and the kettle's facing there.
float kettleFringe(vec3 ray, float before, out vec3 nearPoint, out vec3 facing) {
  nearPoint = vec3(0.0);
  facing = vec3(0.0, 0.0, 1.0);
  float t = sphereHit(view.eye, ray, vec3(-0.3, 0.1, 0.45), 0.17);
  if (t < 0.0) return 0.0;
  float nearest = 1e9, at = t;
  [[dont_unroll]] for (int i = 0; i < 24 && t < before; ++i) {
    const float d = kettleDistance(view.eye + ray * t);
    if (d < 0.0005 * t) return 0.0;
    if (d / t < nearest) nearest = d / t, at = t;
    t += max(d, 0.002);
  }
  const float share = clamp(0.5 - nearest * max(view.size.y, 1.0) / (2.0 * view.lens), 0.0, 0.5);
  if (share <= 0.0) return 0.0;
  nearPoint = view.eye + ray * at;
  const vec2 e = vec2(0.0007, -0.0007);
  facing = normalize(e.xyy * kettleDistance(nearPoint + e.xyy) + e.yyx * kettleDistance(nearPoint + e.yyx) +
                     e.yxy * kettleDistance(nearPoint + e.yxy) + e.xxx * kettleDistance(nearPoint + e.xxx));
  return share;
}
#endif

vec3 steam(vec3 ray, float far, vec3 behind, vec3 warmth) {
  const vec2 span = boxCrossing(view.eye, ray, scene.rows[kPuffLow].xyz, scene.rows[kPuffHigh].xyz);
  if (!(span.x < min(span.y, far))) return behind;
  const int live = int(scene.rows[kLid].w);
  vec3 result = behind;
  [[dont_unroll]] for (int i = live - 1; i >= 0; --i) {
    const vec4 puff = scene.rows[kPuffs + 2 * i], look = scene.rows[kPuffs + 2 * i + 1];
    const float along = dot(puff.xyz - view.eye, ray);
    if (along > far || along < 0.0) continue;
    const vec3 nearest = view.eye + ray * along - puff.xyz;
    const vec3 wisp = textureLod(sampler3D(detail, linearRepeat), (puff.xyz + nearest) * 9.0 + look.y * 0.3, 0.0).rgb;
    const float cover = look.x * exp(-dot(nearest, nearest) / (puff.w * puff.w)) * (0.8 + 1.2 * wisp.g);
    // Steam is lit by what it stands in: the firebox's glow scattered through it, pale against the dark room.
    const vec3 toFire = normalize(vec3(0.0, 0.16, -0.04) - puff.xyz);
    const vec3 scattered = hearthGlow(puff.xyz, toFire) * 2.8 * view.fade + vec3(0.06, 0.065, 0.075);
    result = mix(result, scattered + warmth * 0.5, clamp(cover, 0.0, 0.9));
  }
  return result;
}

void main() {
  const vec2 uv = pictureCoordinate;
  const vec3 ray = viewRay(view, uv);
  const vec4 surface = textureLod(sampler2D(roomColour, linearClamp), uv, 0.0);
  const vec4 facing = textureLod(sampler2D(roomSecond, linearClamp), uv, 0.0);
  const vec3 facingNormal = normalize(facing.xyz + vec3(0.0, 1e-5, 0.0));
  Hit hit = Hit(facing.w, facingNormal, surface.rgb, int(surface.a * 16.0 + 0.5), 0.0);
  const float roomT = hit.t;
  chestnuts(ray, hit);
  cones(ray, hit);
  lid(ray, hit);
  const vec3 p = view.eye + ray * hit.t;
  const bool metal = hit.material == kCopper || hit.material == kIron;
  const float music = 0.85 + 0.3 * view.afterglow + 0.15 * view.swell;
  const vec3 fire = (fireLight(p, hit.normal, -ray, metal) * 0.9 * music + hearthGlow(p, hit.normal)) * view.fade;
  const vec3 night = vec3(0.010, 0.012, 0.02) * (0.6 + 0.4 * hit.normal.y) + vec3(0.012, 0.006, 0.003);
  vec3 lit = hit.albedo * (fire + night);
  // The flames stand over and behind the logs, so a log's upper side takes their light and its face to the eye
  // falls off round to a dark underside: each log reads as a cylinder, lit along its top, with a soft warm rim
  // where its outline turns from the eye against the flames behind it.
  if (hit.material == kBark) {
    const float upper = smoothstep(-0.35, 0.95, hit.normal.y);
    lit *= 0.05 + 1.25 * upper * upper;
    const float topLight = 1.7 * pow(smoothstep(0.15, 0.98, hit.normal.y), 1.5) * (0.7 + 0.3 * view.heat);
    const float rim = pow(1.0 - max(dot(hit.normal, -ray), 0.0), 3.0) * smoothstep(-0.3, 0.5, hit.normal.y);
    lit += hit.albedo * vec3(1.0, 0.42, 0.12) * (topLight + 1.2 * rim) * view.fade;
  }
  // A sawn end turns from the fire, but the firebox's glow round it still shows its pale wood and rings.
  if (hit.material == kCutWood) lit += hit.albedo * vec3(1.0, 0.5, 0.22) * 0.45 * (0.7 + 0.3 * view.heat) * view.fade;
  if (hit.material == kCopper) {
    // The kettle is hand-beaten: broad, shallow dents ripple what its body mirrors.
    const bool handle = onKettleHandle(p);
    const vec3 dents = textureLod(sampler3D(detail, linearRepeat), p * 4.0, 0.0).rgb - 0.5;
    const vec3 beaten = normalize(hit.normal + (handle ? 0.0 : 0.1) * (dents - hit.normal * dot(dents, hit.normal)));
    lit += copperMirror(p, ray, beaten, hit.albedo) * (handle ? 1.0 : 1.8);
  }
#ifndef WOOD_FIRE_OUTLINE_STRETCHED
  if (hit.material != kCopper) {
    vec3 edge, edgeFacing;
    const float share = kettleFringe(ray, hit.t, edge, edgeFacing);
    if (share > 0.0) {
      const vec3 copper = vec3(0.85, 0.45, 0.28);
      const vec3 edgeFire = (fireLight(edge, edgeFacing, -ray, true) * 0.9 * music + hearthGlow(edge, edgeFacing)) * view.fade;
      const vec3 edgeNight = vec3(0.010, 0.012, 0.02) * (0.6 + 0.4 * edgeFacing.y) + vec3(0.012, 0.006, 0.003);
      const float mirrored = onKettleHandle(edge) ? 1.0 : 1.8;
      lit = mix(lit, copper * (edgeFire + edgeNight) + copperMirror(edge, ray, edgeFacing, copper) * mirrored, share);
    }
  }
#endif
  const float fissure = hit.material == kBark ? clamp((surface.a * 16.0 - float(kBark)) / 0.45, 0.0, 1.0) : 0.0;
  lit += emberGlow(p, hit.normal, hit.material, fissure) * view.fade * (hit.material == kCone ? 0.5 : 1.0);
  if (hit.material == kCone) {
    const vec4 shown = scene.rows[2 * int(hit.glow) + 1];
    lit += shown.rgb * (0.03 + 0.15 * fract(hit.glow)) * (0.4 + 0.6 * view.heat) * view.fade;
  }
  lit = steam(ray, hit.t, lit, fire * 0.3);
  const vec4 flame = textureLod(sampler2D(flames, levelsClamp), uv, 0.0);
  const bool inFront = hit.t < roomT - 0.002 && hit.t < boxCrossing(view.eye, ray, view.boxLow, view.boxHigh).y;
  // Things before the firebox dim the flames behind them; a cone lies in the fire, its flames playing over it.
  // The flames before a log are a thin sheet licking up its bark, so the log shows through them.
  const bool log = hit.material == kBark || hit.material == kCutWood;
  const float flameShare = inFront ? (hit.material == kCone ? 0.75 : 0.25) : (log ? 0.25 : 1.0);
  vec3 shown = lit * (1.0 - 0.55 * flame.a * flameShare) + flame.rgb * flameShare;
  vec3 bloom = vec3(0.0);
  [[dont_unroll]] for (int level = 2; level < 7; ++level) {
    bloom += textureLod(sampler2D(flames, levelsClamp), uv, float(level)).rgb;
  }
  shown += bloom * 0.05 + coneFlames(ray, hit.t);
  // The bed of coals seen under the logs, with the foot of the flames and their glow over it, glows as embers do:
  // under white.
  if (hit.material == kCoals) shown = emberShoulder(shown);
  colour = vec4(shown / (1.0 + 0.2 * dot(shown, vec3(0.2126, 0.7152, 0.0722))), 1.0);
}
