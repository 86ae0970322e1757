// The tunnel of holiday lights as seen from the car: arches of bulbs every 0.75 units along the road, three
// arches in a row of one colour and four colours in turn, each group as bright as its channel of the block, the
// bulbs twinkling with the highs and haloed by the glow. The including file declares `view` with its five rows:
// (aspect, mask, width, height), (wiper sweeps, wiping, tunnel), (glow, level, high, twinkle phase), the four
// groups' levels and their shares near the car.
#ifndef FROST_TUNNEL_GLSL
#define FROST_TUNNEL_GLSL
#include "lowbias32.glsl"

const vec3 kGroupColours[4] = vec3[4](vec3(1.0, 0.22, 0.12), vec3(0.25, 1.0, 0.35), vec3(0.3, 0.5, 1.0),
                                      vec3(1.0, 0.72, 0.28));
const float kArchRadius = 3.2;
const float kRoadBelow = 1.2;
const float kArchSpacing = 0.75;
const int kArchesSeen = 48;
const int kBulbsAcross = 20;

int groupOf(int arch) { return ((arch + 4092) / 3) % 4; }

vec3 groupLight(int group) { return kGroupColours[group] * view.rows[3][group] * (0.7 + 0.6 * view.rows[2].y); }

// The light of the cars' surroundings: each group's colour by its share among the arches near the car.
vec3 nearbyLight() {
  vec3 sum = vec3(0.0);
  for (int group = 0; group < 4; ++group) sum += groupLight(group) * view.rows[4][group];
  return sum;
}

// The ray through the picture point `at` (0 to 1, top left first) from the driver's eye.
vec3 viewRay(vec2 at) {
  const float aspect = max(view.rows[0].x, 0.1);
  return normalize(vec3((at.x - 0.5) * aspect * 0.95, (0.5 - at.y) * 0.95 + 0.08, 1.0));
}

// The arches' bulbs along `ray`; `footprint` is a pixel's width at unit distance.
vec3 archLights(vec3 ray, float footprint) {
  const float tunnel = view.rows[1].w;
  const float twinkle = view.rows[2].z;
  const float halo = view.rows[2].x;
  const int first = int(ceil((tunnel + 0.35) / kArchSpacing));
  vec3 sum = vec3(0.0);
  for (int index = 0; index < kArchesSeen; ++index) {
    const int arch = first + index;
    const float ahead = float(arch) * kArchSpacing - tunnel;
    const vec2 hit = ray.xy * (ahead / ray.z) + vec2(0.0, kRoadBelow);
    if (hit.y < -0.05) continue;
    // Far from the arch's ring its bulbs add almost nothing.
    const float ring = abs(length(hit) - kArchRadius);
    if (ring > 0.6 + footprint * ahead) continue;
    const float angle = atan(max(hit.y, 0.0), hit.x);
    const float bulb = clamp(round(angle / 3.14159265 * float(kBulbsAcross)), 0.0, float(kBulbsAcross));
    const float bulbAngle = bulb * 3.14159265 / float(kBulbsAcross);
    const float apart = length(hit - kArchRadius * vec2(cos(bulbAngle), sin(bulbAngle)));
    const float size = max(0.035, footprint * ahead * 0.9);
    const float spread = (0.035 * 0.035) / (size * size);
    const float key = unit24(uint(arch) * 0x2c1b3c6du ^ uint(bulb) * 0x297a2d39u);
    const float wave = 0.5 + 0.5 * sin(6.2831853 * (view.rows[2].w * 14.0 * (0.6 + key) + key));
    const float flicker = 1.0 - 0.55 * twinkle + 0.55 * twinkle * wave;
    const float core = exp(-apart * apart / (size * size)) * spread * 9.0;
    const float glowAround = halo * 0.012 / (apart * apart + 0.012) * 0.5;
    const float wire = exp(-ring * 40.0) * 0.02;
    const float fade = exp(-ahead * 0.035);
    sum += groupLight(groupOf(arch)) * ((core + glowAround) * flicker + wire) * fade;
  }
  return sum;
}

// The wet road under the arches, lit by the nearest ones, its centre line running past.
vec3 roadSeen(vec3 ray) {
  const float tunnel = view.rows[1].w;
  const float ahead = kRoadBelow / max(-ray.y, 1e-4);
  const vec2 hit = vec2(ray.x * ahead, ahead);
  const float along = hit.y + tunnel;
  vec3 colour = vec3(0.012, 0.012, 0.016) * (abs(hit.x) < kArchRadius ? 1.0 : 0.5);
  const float dash = step(fract(along / 3.0), 0.45) * smoothstep(0.09, 0.05, abs(hit.x));
  const float edgeLine = smoothstep(0.08, 0.04, abs(abs(hit.x) - 2.6));
  const int nearest = int(floor(along / kArchSpacing));
  vec3 lit = vec3(0.0);
  for (int offset = -3; offset <= 4; ++offset) {
    const int arch = nearest + offset;
    const float gap = float(arch) * kArchSpacing - along;
    lit += groupLight(groupOf(arch)) * exp(-gap * gap * 2.5);
  }
  lit *= 0.05 * exp(-hit.x * hit.x * 0.08);
  colour += lit + (dash + edgeLine) * (0.05 + lit * 4.0);
  return colour * exp(-ahead * 0.03);
}

// The night above and beyond the tunnel: deep blue with a few stars and the far arches' haze at its end.
vec3 skySeen(vec3 ray) {
  vec3 colour = mix(vec3(0.01, 0.015, 0.04), vec3(0.002, 0.003, 0.012), clamp(ray.y * 2.0, 0.0, 1.0));
  const vec2 at = ray.xy / ray.z * 60.0;
  const vec2 cell = floor(at);
  const float star = unit24(uint(cell.x + 4096.0) * 0x8da6b343u ^ uint(cell.y + 4096.0) * 0xd8163841u);
  const float dot = smoothstep(0.12, 0.0, length(fract(at) - 0.5));
  colour += vec3(0.6, 0.65, 0.8) * step(0.985, star) * dot * step(0.35, ray.y);
  return colour;
}

vec3 tunnelSeen(vec2 at, float footprint) {
  const vec3 ray = viewRay(at);
  const vec3 far = ray.y < 0.0 ? roadSeen(ray) : skySeen(ray);
  const vec3 haze = nearbyLight() * 0.05 * exp(-length(ray.xy / ray.z) * 5.0);
  return far + haze + archLights(ray, footprint);
}

#endif
