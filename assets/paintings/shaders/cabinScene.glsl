// A log cabin in deep snow among the spruces at the blue hour: walls of stacked logs crossing at the corners, a
// steep roof under a thick blanket of snow, a stone chimney, two windows lit from within by a lamp behind each,
// a woodpile and a snowman; spruces all round and the blue sky of a winter dusk.
#include "paintingShapes.glsl"
#include "snowSpruces.glsl"

// The cabin's walls and roof, in the frame of its framing thing (0): walls 6 m by 5 m, their front towards +z.
const float kLogs = 0.3, kEaves = 2.75, kRidge = 4.75, kHalfWidth = 3.0, kHalfDepth = 2.5, kOverhang = 0.65;
vec3 cabinAt() { return row(15).xyz; }
bool cabinWindow(vec2 p) { return abs(abs(p.x) - 1.3) < 0.55 && abs(p.y - 1.6) < 0.5; }
bool cabinDoor(vec2 p) { return abs(p.x) < 0.45 && p.y < 2.05; }

vec3 logColour(float along, float up) {
  const float log = fract(up / kLogs);
  const float grain = 0.85 + 0.15 * sin(along * 9.0 + 3.0 * floor(up / kLogs));
  return log < 0.12 || log > 0.92 ? vec3(0.56, 0.52, 0.46) : vec3(0.3, 0.18, 0.1) * grain;
}

// The inside of the cabin as the lamps light it: floor, walls and ceiling of a plain room.
DioramaHit cabinInside(vec3 origin, vec3 way) {
  const vec3 c = cabinAt();
  float enter, leave;
  shapeSpan(origin, way, c + vec3(-kHalfWidth + 0.3, 0.0, -kHalfDepth + 0.3), c + vec3(kHalfWidth - 0.3, kEaves - 0.1, kHalfDepth - 0.3), enter, leave);
  const vec3 at = origin + way * leave - c;
  const vec3 n = at.y < 0.01 ? vec3(0, 1, 0) : at.y > kEaves - 0.11 ? vec3(0, -1, 0)
               : abs(at.x) > kHalfWidth - 0.31 ? vec3(-sign(at.x), 0, 0) : vec3(0, 0, -sign(at.z));
  return dioramaSurface(leave, n, n.y > 0.5 ? vec3(0.35, 0.2, 0.1) : vec3(0.5, 0.32, 0.18));
}

// The walls: a box of logs with the windows and the door cut through the front.
void cabinWalls(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  const vec3 c = cabinAt();
  DioramaHit wall = dioramaMiss();
  wall.t = hit.t;
  if (shapeBox(origin, way, c + vec3(-kHalfWidth, -0.3, -kHalfDepth), c + vec3(kHalfWidth, kEaves, kHalfDepth), wall)) shapePaint(wall, vec3(1.0));
  if (wall.t >= hit.t) return;
  const vec3 p = origin + way * wall.t - c;
  if (wall.normal.z > 0.5 && cabinWindow(p.xy)) {
    if (!bulbs) {
      // The light of the lamps comes out through the open pane; a bounce looks in on the room.
      const DioramaHit inside = cabinInside(origin + way * (wall.t + 0.01), way);
      if (inside.t < dioramaNoHit) {
        hit = inside;
        hit.t += wall.t + 0.01;
      }
      return;
    }
    const vec2 d = abs(p.xy - vec2(sign(p.x) * 1.3, 1.6));
    const bool bar = d.x < 0.035 || d.y < 0.035 || d.x > 0.5 || d.y > 0.45;
    hit = wall;
    shapePaint(hit, bar ? vec3(0.2, 0.12, 0.06) : vec3(0.0));
    if (!bar) hit.emission = shapeGlow(bulbs, vec3(1.0, 0.6, 0.26) * (3.2 - 1.6 * (p.y - 1.1)));
    return;
  }
  hit = wall;
  const float along = abs(wall.normal.x) > 0.5 ? p.z : p.x;
  shapePaint(hit, logColour(along, p.y + 0.3));
  if (wall.normal.z > 0.5 && cabinDoor(p.xy)) hit.albedo = abs(fract(p.x * 5.0) - 0.5) > 0.45 ? vec3(0.15, 0.08, 0.04) : vec3(0.3, 0.16, 0.08);
  // Each log's round face.
  if (wall.normal.y == 0.0) {
    const float s = fract((p.y + 0.3) / kLogs) * 2.0 - 1.0;
    hit.normal = normalize(hit.normal + vec3(0.0, s * 0.8, 0.0));
  }
  // The sills carry a little snow.
  if (wall.normal.z > 0.5 && abs(abs(p.x) - 1.3) < 0.6 && p.y > 1.02 && p.y < 1.1) hit.albedo = vec3(0.85, 0.88, 0.94);
}

// The log ends crossing at the two front corners.
void cabinCorners(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 c = cabinAt();
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -kHalfWidth : kHalfWidth;
    float enter, leave;
    if (!shapeSpan(origin, way, c + vec3(x - 0.4, -0.3, kHalfDepth - 0.4), c + vec3(x + 0.4, kEaves, kHalfDepth + 0.4), enter, leave) || enter >= hit.t) continue;
    for (int k = 0; k < 9; ++k) {
      const float y = 0.15 + kLogs * float(k);
      const bool alongX = k % 2 == 0;
      const vec3 centre = c + (alongX ? vec3(x, y, kHalfDepth - 0.15) : vec3(x - sign(x) * 0.15, y + 0.15, kHalfDepth));
      if (shapeCylinder(origin, way, centre, alongX ? 0 : 2, 0.15, 0.35, hit)) {
        const vec3 p = origin + way * hit.t - centre;
        const bool end = abs(alongX ? p.x : p.z) > 0.34;
        shapePaint(hit, end ? vec3(0.55, 0.4, 0.25) * (0.8 + 0.2 * sin(length(alongX ? p.yz : p.xy) * 90.0)) : vec3(0.3, 0.18, 0.1));
        if (p.y > 0.1) hit.albedo = vec3(0.82, 0.85, 0.92);
      }
    }
  }
}

// The roof: a steep ridge along the cabin's width, its two slopes under a thick blanket of snow that overhangs
// the walls, the log gables beneath.
void cabinRoof(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 c = cabinAt();
  const float run = kHalfDepth + kOverhang, rise = kRidge - kEaves, thick = 0.32;
  const vec3 ridge = c + vec3(0.0, kRidge, 0.0);
  float enter, leave;
  if (!shapeSpan(origin, way, c + vec3(-kHalfWidth - kOverhang, kEaves - 0.5, -run), c + vec3(kHalfWidth + kOverhang, kRidge + 0.1, run), enter, leave) ||
      enter >= hit.t) return;
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? 1.0 : -1.0;
    const vec3 slope = normalize(vec3(0.0, run, s * rise));
    vec4 planes[6];
    planes[0] = vec4(slope, dot(slope, ridge));
    planes[1] = vec4(-slope, -dot(slope, ridge) + thick);
    planes[2] = vec4(0.0, 0.0, -s, -s * c.z);
    planes[3] = vec4(0.0, 0.0, s, s * c.z + run);
    planes[4] = vec4(1.0, 0.0, 0.0, c.x + kHalfWidth + kOverhang);
    planes[5] = vec4(-1.0, 0.0, 0.0, -(c.x - kHalfWidth - kOverhang));
    if (shapeConvex(origin, way, planes, 6, hit)) {
      const vec3 p = origin + way * hit.t;
      const bool top = dot(hit.normal, slope) > 0.9;
      shapePaint(hit, top || abs(hit.normal.z) > 0.9 || abs(hit.normal.x) > 0.9 ? vec3(0.86, 0.89, 0.95) * (0.95 + 0.05 * shapeNoise(p * 4.0))
                                                                                  : vec3(0.2, 0.12, 0.06));
      if (top) hit.normal = normalize(hit.normal + 0.08 * vec3(shapeNoise(p * 1.5) - 0.5, 0.0, shapeNoise(p * 1.7) - 0.5));
    }
  }
  // The gables, logs under the snow.
  vec4 gable[6];
  const vec3 front = normalize(vec3(0.0, run, rise)), back = normalize(vec3(0.0, run, -rise));
  gable[0] = vec4(front, dot(front, ridge) - 0.3);
  gable[1] = vec4(back, dot(back, ridge) - 0.3);
  gable[2] = vec4(0.0, -1.0, 0.0, -(c.y + kEaves - 0.01));
  gable[3] = vec4(1.0, 0.0, 0.0, c.x + kHalfWidth);
  gable[4] = vec4(-1.0, 0.0, 0.0, -(c.x - kHalfWidth));
  gable[5] = gable[4];
  if (shapeConvex(origin, way, gable, 5, hit)) {
    const vec3 p = origin + way * hit.t - c;
    shapePaint(hit, logColour(p.z, p.y + 0.3));
  }
}

void chimney(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 at = row(16).xyz, size = row(40).xyz;
  DioramaHit stone = dioramaMiss();
  stone.t = hit.t;
  if (shapeBox(origin, way, at - vec3(0.5 * size.x, 0.0, 0.5 * size.z), at + vec3(0.5 * size.x, size.y, 0.5 * size.z), stone)) shapePaint(stone, vec3(1.0));
  if (stone.t >= hit.t) return;
  const vec3 p = origin + way * stone.t;
  const vec2 course = vec2(p.x + p.z + 0.5 * floor(p.y * 5.0) / 2.0, p.y * 5.0);
  const float mortar = min(abs(fract(course.x * 2.5) - 0.5), abs(fract(course.y) - 0.5));
  hit = stone;
  shapePaint(hit, (mortar > 0.42 ? vec3(0.3, 0.3, 0.3) : vec3(0.42, 0.38, 0.34)) * (0.8 + 0.3 * shapeNoise(floor(vec3(course, p.y)) * 3.1)));
  if (p.y > at.y + size.y - 0.06 && stone.normal.y > 0.5) hit.albedo = vec3(0.82, 0.85, 0.92);
}

void woodpile(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 at = row(22).xyz, size = row(46).xyz;
  float enter, leave;
  if (!shapeSpan(origin, way, at - vec3(0.5 * size.x, 0.0, 0.5 * size.z), at + vec3(0.5 * size.x, size.y + 0.2, 0.5 * size.z), enter, leave) || enter >= hit.t) return;
  for (int k = 0; k < 10; ++k) {
    const int tier = k < 4 ? 0 : k < 7 ? 1 : k < 9 ? 2 : 3;
    const int first = tier == 0 ? 0 : tier == 1 ? 4 : tier == 2 ? 7 : 9;
    const float across = (float(k - first) - 0.5 * float(3 - tier)) * 0.3;
    const vec3 centre = at + vec3(across, 0.15 + 0.26 * float(tier), 0.0);
    if (shapeCylinder(origin, way, centre, 2, 0.15, 0.5 * size.z, hit)) {
      const vec3 p = origin + way * hit.t - centre;
      const bool end = abs(p.z) > 0.5 * size.z - 0.01;
      shapePaint(hit, end ? vec3(0.62, 0.46, 0.28) * (0.8 + 0.2 * sin(length(p.xy) * 110.0)) : vec3(0.28, 0.18, 0.1));
      if (p.y > 0.11 && !end) hit.albedo = vec3(0.84, 0.87, 0.93);
    }
  }
}

// The snowman as he stands at rest (the live drawing moves him).
void snowman(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 foot = row(23).xyz;
  const vec4 balls[3] = vec4[3](vec4(0.0, 0.38, 0.0, 0.4), vec4(0.0, 0.85, 0.0, 0.28), vec4(0.0, 1.3, 0.0, 0.2));
  for (int k = 0; k < 3; ++k) {
    if (shapeSphere(origin, way, foot + balls[k].xyz, balls[k].w, hit)) shapePaint(hit, vec3(0.86, 0.88, 0.94));
  }
}

DioramaHit cabinOutside(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  snowGround(origin, way, 0.0, hit);
  cabinWalls(origin, way, bulbs, hit);
  cabinCorners(origin, way, hit);
  cabinRoof(origin, way, hit);
  chimney(origin, way, hit);
  woodpile(origin, way, hit);
  snowman(origin, way, hit);
  for (int t = 2; t <= 6; ++t) {
    const float height = row(39 + t).y;
    snowSpruce(origin, way, row(15 + t).xyz, height, 0.3 * height, hit);
  }
  // The wood beyond: more spruces standing close behind the clearing.
  for (int k = 0; k < 12; ++k) {
    const float a = float(k), height = 8.0 + 4.0 * fract(a * 0.618);
    const vec3 foot = vec3(-30.0 + 5.5 * a + 2.0 * sin(a * 3.1), 0.0, -26.0 - 7.0 * fract(a * 0.377));
    snowSpruce(origin, way, foot, height, 0.28 * height, hit);
  }
  if (hit.t >= dioramaNoHit) hit = skySeen(way, eveningSky(way, vec3(0.26, 0.32, 0.55), vec3(0.03, 0.06, 0.2), 0.6), bulbs);
  return hit;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  // A ray that starts inside the cabin (a bounce off its walls) sees the room, or leaves through a window.
  const vec3 local = origin - cabinAt();
  if (abs(local.x) < kHalfWidth - 0.29 && abs(local.z) < kHalfDepth - 0.29 && local.y < kEaves && local.y > -0.01) {
    const DioramaHit inside = cabinInside(origin, way);
    const vec3 at = origin + way * inside.t - cabinAt();
    if (!(inside.normal.z < -0.5 && cabinWindow(at.xy))) return inside;
    DioramaHit hit = cabinOutside(origin + way * (inside.t + 0.35), way, bulbs);
    if (hit.t < dioramaNoHit) hit.t += inside.t + 0.35;
    return hit;
  }
  return cabinOutside(origin, way, bulbs);
}
