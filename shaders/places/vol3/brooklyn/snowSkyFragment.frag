#version 460
// Behind everything: the row of brownstones across the street's far side, traced for each pixel. Two stoops in
// the middle climb to their doors, lanterns burn beside them, the houses' parlour windows glow here and there
// and the corner shops' windows are lit; snow lies on the treads and sills as deep as the street's.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define SNOW_BLOCK_BINDING 16
#include "snow.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// The nearest hit of a box by the ray (distance, or -1) and the box's face normal there.
float hitBox(vec3 origin, vec3 ray, vec3 low, vec3 high, inout vec3 normal) {
  const vec3 inverse = 1.0 / ray;
  const vec3 a = (low - origin) * inverse, b = (high - origin) * inverse;
  const vec3 near = min(a, b), far = max(a, b);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > leave || enter <= 0.0) return -1.0;
  normal = enter == near.x ? vec3(-sign(ray.x), 0.0, 0.0)
                           : (enter == near.y ? vec3(0.0, -sign(ray.y), 0.0) : vec3(0.0, 0.0, -sign(ray.z)));
  return enter;
}

vec3 brick(vec2 at) {
  const vec2 course = vec2(0.24, 0.085);
  const float row = floor(at.y / course.y);
  const vec2 cell = vec2(at.x / course.x + 0.5 * mod(row, 2.0), at.y / course.y);
  const vec2 f = fract(cell);
  const float mortar = step(f.x, 0.05) + step(f.y, 0.1);
  const float tone = 0.8 + 0.25 * unit24(uint(floor(cell.x)) * 977u + uint(row + 400.0) * 131u);
  return mix(vec3(0.20, 0.095, 0.06) * tone, vec3(0.13, 0.11, 0.10), min(mortar, 1.0));
}

// A window's glass, lit or dark by the house and window, with a sash bar and curtains.
vec3 windowGlass(vec2 at, vec2 low, vec2 size, uint id) {
  const vec2 f = (at - low) / size;
  const float lit = step(0.35, unit24(id * 31u + 5u));
  const vec3 warm = mix(vec3(1.0, 0.58, 0.22), vec3(1.0, 0.80, 0.50), unit24(id * 17u)) * 1.4;
  const float curtain = smoothstep(0.22, 0.18, f.x) + smoothstep(0.78, 0.82, f.x);
  vec3 glass = mix(vec3(0.02, 0.025, 0.04), warm * (0.7 + 0.3 * f.y), lit) * (1.0 - 0.55 * curtain);
  const float bars = step(abs(f.y - 0.55), 0.02) + step(abs(f.x - 0.5), 0.015);
  return mix(glass, vec3(0.05, 0.04, 0.035), min(bars, 1.0));
}

// The house fronts: brownstone with windows, a door at each stoop's top and a shop window each side.
vec3 facade(vec2 at, out float sill) {
  sill = 0.0;
  vec3 c = brick(at) * vec3(1.0, 0.95, 0.9);
  const float house = floor(at.x / 3.0);
  const float local = at.x - house * 3.0;
  const uint id = uint(house + 40.0);
  const bool shop = abs(house + 0.5) > 1.0;
  if (shop) {
    if (at.y > 0.35 && at.y < 1.9 && local > 0.3 && local < 2.7) {
      return windowGlass(at, vec2(house * 3.0 + 0.3, 0.35), vec2(2.4, 1.55), id) * 1.2 + 0.15 * vec3(1.0, 0.7, 0.4);
    }
    if (at.y > 2.0 && at.y < 2.8 && local > 0.2 && local < 2.8) return vec3(0.02, 0.07, 0.05);
    sill = step(abs(at.y - 0.3), 0.05);
    return c;
  }
  const bool left = house < 0.0;
  const float door = left ? -0.75 : 0.75;
  if (at.y > kStoopTop && at.y < 2.85 && abs(at.x - door) < 0.42) {
    const float panel = step(0.06, abs(at.x - door)) * step(abs(at.x - door), 0.36);
    return mix(vec3(0.06, 0.03, 0.02), vec3(0.10, 0.05, 0.03), panel) + vec3(0.9, 0.6, 0.3) * 0.4 *
           step(2.55, at.y);
  }
  const float windowX = left ? -2.1 : 2.1;
  if (at.y > 1.45 && at.y < 2.9 && abs(at.x - windowX) < 0.42) {
    return windowGlass(at, vec2(windowX - 0.42, 1.45), vec2(0.84, 1.45), id * 3u + 1u);
  }
  if (at.y > 0.2 && at.y < 0.8 && abs(at.x - windowX) < 0.35) {
    return windowGlass(at, vec2(windowX - 0.35, 0.2), vec2(0.7, 0.6), id * 3u + 2u) * 0.5;
  }
  sill = step(abs(at.y - 1.42), 0.04) * step(abs(at.x - windowX), 0.5);
  return c;
}

void main() {
  const vec3 origin = snow.rows[1].xyz;
  const vec3 ray = snowRay(pictureCoordinate);
  // Where the ray meets the sidewalk's level well before the stoops, the street drawn next covers the pixel.
  if (ray.y < 0.0 && origin.z + ray.z * (kWalk - origin.y) / ray.y < kStoopFoot - 0.1) {
    colour = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  const float depth = 0.6 * snowCount();
  vec3 normal = vec3(0.0, 0.0, -1.0);
  float nearest = ray.z > 0.0 ? (kFront - origin.z) / ray.z : 1e9;
  bool stoop = false;
  vec3 unused;
  const bool nearStoops = hitBox(origin, ray, vec3(-kStoopOuter, 0.0, kStoopFoot), vec3(kStoopOuter, kStoopTop, kFront),
                                 unused) > 0.0;
  for (int side = 0; side < 2 && nearStoops; ++side) {
    const float s = side == 0 ? -1.0 : 1.0;
    const float lowX = s < 0.0 ? -kStoopOuter : kStoopInner, highX = s < 0.0 ? -kStoopInner : kStoopOuter;
    [[dont_unroll]] for (int step = 0; step < 5; ++step) {
      const float top = kWalk + float(step + 1) * (kStoopTop - kWalk) / 5.0;
      const float fromZ = step == 4 ? kLanding : kStoopFoot + float(step) * (kLanding - kStoopFoot) / 4.0;
      vec3 n;
      const float t = hitBox(origin, ray, vec3(lowX, 0.0, fromZ), vec3(highX, top, kFront), n);
      if (t > 0.0 && t < nearest) {
        nearest = t;
        normal = n;
        stoop = true;
      }
    }
  }
  const vec3 p = origin + ray * nearest;
  vec3 surface;
  float sill = 0.0;
  if (stoop) {
    surface = vec3(0.30, 0.17, 0.11) * (0.85 + 0.3 * unit24(uint(p.z * 40.0) + uint(p.y * 50.0) * 7u));
    sill = normal.y > 0.5 ? 1.0 : 0.0;
  } else {
    surface = facade(p.xy, sill);
  }
  const float snowCover = sill * smoothstep(0.0, 0.02, depth + 0.004 * unit24(uint(p.x * 90.0)));
  const vec3 lit = mix(surface, vec3(0.82, 0.86, 0.95), snowCover) * snowLight(p, normal) * 3.0;
  const bool glowing = !stoop && (surface.r > 0.25);
  colour = vec4(glowing ? surface : lit + surface * 0.02, 1.0);
}
