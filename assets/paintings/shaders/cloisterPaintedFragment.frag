#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The cloister's sky above its roofs: where the eye's way leaves the ridge line's rectangle above the ridge, the
// sky is painted, with the sun and the sixteen clouds that drift across it as the music turns its phase (the
// painted thing's turn). The clouds are the ones the sunlit lamp group is dimmed by, from the same hashes,
// distances, sizes and drift, so a cloud is seen before the sun when the court's sunlight fades. Below the ridge
// the frame's own light is left as it is.
#include "lowbias32.glsl"
#include "paintingPainted.glsl"

layout(std430, set = 0, binding = 17) readonly buffer FrameBlock { vec4 rows[88]; } frame;

const float kPi = 3.14159265, kSixth = kPi / 3.0;

float smoothUnit(float t) { return t <= 0.0 ? 0.0 : (t >= 1.0 ? 1.0 : t * t * (3.0 - 2.0 * t)); }

float cloudNoise(vec2 p, uint seed) {
  float sum = 0.0, weights = 0.0, weight = 0.5;
  for (int o = 0; o < 2; ++o) {
    const vec2 f = floor(p);
    const uvec2 i = uvec2(ivec2(f));
    const float c00 = unit24((i.x * 0x8DA6B343u) ^ seed ^ (i.y * 0xD8163841u));
    const float c10 = unit24(((i.x + 1u) * 0x8DA6B343u) ^ seed ^ (i.y * 0xD8163841u));
    const float c01 = unit24((i.x * 0x8DA6B343u) ^ seed ^ ((i.y + 1u) * 0xD8163841u));
    const float c11 = unit24(((i.x + 1u) * 0x8DA6B343u) ^ seed ^ ((i.y + 1u) * 0xD8163841u));
    const float u = smoothUnit(p.x - f.x), v = smoothUnit(p.y - f.y);
    const float low = c00 + (c10 - c00) * u, high = c01 + (c11 - c01) * u;
    sum += weight * (low + (high - low) * v);
    weights += weight;
    weight *= 0.5;
    p = vec2(2.03 * p.x + 17.1, 2.03 * p.y - 5.3);
    seed -= 1640531527u;
  }
  return sum / weights;
}

float bottomLayer(float k, uint seed, uint salt) {
  return unit24((uint(int(k)) * 0x8DA6B343u ^ (seed + 9u)) ^ salt);
}

// A cloud's density at (across, up) metres in its own plane; its width e and thickness t.
float cloudPuff(uint seed, float e, float t, float x, float y) {
  if (y < -0.05 * t || y > 1.35 * t || abs(x) > 0.8 * e) return 0.0;
  float shape = 1.0 - length(vec2(x / (0.5 * e), y / (0.55 * t)));
  uint q = seed + 1640531534u;
  for (int j = 0; j < 5; ++j, q += 1640531527u) {
    const float centre = (float(j - 2) / 2.5) * 0.34 + (unit24(q - 2u) - 0.5) * 0.1;
    const float across = (0.15 + 0.13 * unit24(q - 1u)) * e;
    const float upward = t / (0.5 * e) * across * 0.85;
    const float height = max(1.0 - 2.6 * centre * centre, 0.2) * (t - upward) * (0.55 + 0.45 * unit24(q));
    shape = max(shape, 1.0 - length(vec2((x - centre * e) / across, (y - height) / upward)));
  }
  const float n = cloudNoise(vec2(x, y) / (0.16 * e), seed);
  const float r = x / (0.05 * e), cell = floor(r), f = smoothUnit(r - cell);
  const float first = mix(bottomLayer(cell, seed, 0x6058E104u), bottomLayer(cell + 1.0, seed, 0x6058E104u), f);
  const float second = mix(bottomLayer(cell, seed, 0x8842A8C3u), bottomLayer(cell + 1.0, seed, 0x8842A8C3u), f);
  const float bottom = (y + 0.03 * t * (0.784 * first + 0.216 * second - 0.5)) / (0.05 * t);
  return smoothUnit(((n - 0.5) * 0.6 + shape) / 0.22) * smoothUnit(bottom);
}

// The clouds along a way: how much of it they cover, and their light (sunlit tops, greyer bases).
vec2 cloudsAlong(vec3 way, float phase) {
  const float level = length(way.xz);
  if (way.y <= 0.001 || level <= 0.00001) return vec2(0.0);
  const float alpha = atan(way.x, -way.z), drift = fract(phase) * kSixth;
  float cover = 0.0, lit = 0.0;
  for (uint i = 0u; i < 16u; ++i) {
    const uint r = lowbias32(374761393u + i * 668265261u);
    const float distance = sqrt((unit24(r + 2u) + float((7u * i) % 16u)) / 16.0 * 1.4175e8 + 2.25e6);
    const float offset = (0.7 * unit24(r + 1u) + float(i) + 0.15) * kSixth / 16.0;
    float beta = alpha - (drift + offset);
    beta -= kSixth * floor(beta / kSixth + 0.5);
    const float e = 550.0 + 950.0 * unit24(r + 3u);
    if (distance * abs(beta) > 0.88 * e + 50.0) continue;
    const float facing = alpha - beta;
    const float pull = way.x * sin(facing) - way.z * cos(facing);
    if (pull <= 0.0001) continue;
    const float meet = distance / pull;
    const float across = meet * (way.z * sin(facing) + way.x * cos(facing)), up = meet * way.y - 1300.0;
    const float t = (0.42 + 0.3 * unit24(r + 4u)) * e;
    const float density = cloudPuff(r, e, t, across, up);
    if (density <= 0.0001) continue;
    lit += density * (1.0 - cover) * mix(0.62, 1.0, clamp(up / t, 0.0, 1.0));
    cover += density * (1.0 - cover);
  }
  return vec2(cover, lit);
}

float archRadius(float side) {
  const float bays = clamp(floor(side / 1.6255555 + 0.5), 1.0, 64.0), pitch = side / bays;
  return (pitch - min(0.20555556, pitch / 2.0)) / 2.0;
}

// Whether the eye's way leaves the rectangle of the roofs' ridge above the ridge: then it sees the sky.
bool aboveRidge(vec3 eye, vec3 way) {
  vec4 place = frame.rows[15], size = frame.rows[39], turn = frame.rows[63];
  if (place.w < 0.5) place = vec4(0.0), size = vec4(14.63, 4.88, 14.63, 0.0), turn = vec4(1.0, 0.0, 0.0, 0.0);
  const float scale = size.y / 4.88;
  const float crown = 1.98 * scale + max(archRadius(size.x), archRadius(size.z)) + 0.05499995;
  const float ridge = place.y + max(size.y, 1.47 * scale + max(crown, 2.8 * scale) + 0.30500007) + 1.4924;
  const vec3 o = eye - place.xyz;
  const vec2 from = vec2(o.x * turn.x + o.z * turn.y, -o.x * turn.y + o.z * turn.x);
  const vec2 along = vec2(way.x * turn.x + way.z * turn.y, -way.x * turn.y + way.z * turn.x);
  const vec2 halfSides = vec2(size.x, size.z) / 2.0 + 4.1;
  const vec2 leave = (halfSides - from * sign(along)) / max(abs(along), vec2(1e-6));
  const float t = max(min(leave.x, leave.y), 0.0);
  return eye.y + way.y * t > ridge;
}

vec3 viewThrough(vec2 at) {
  const vec3 eye = frame.rows[0].xyz, forward = normalize(frame.rows[1].xyz - eye);
  const float level = max(length(forward.xz), 1e-6);
  const vec3 right = vec3(-forward.z / level, 0.0, forward.x / level);
  const vec3 up = vec3(-forward.x * forward.y / level, level, -forward.z * forward.y / level);
  const float c = cos(frame.rows[1].w), s = sin(frame.rows[1].w);
  const vec2 size = vec2(max(textureSize(groupPictures[0], 0), ivec2(1)));
  const float a = (at.x - 0.5) * 2.0 * (size.x / size.y) * frame.rows[0].w, b = (0.5 - at.y) * 2.0 * frame.rows[0].w;
  return normalize(forward + a * (c * right + s * up) + b * (c * up - s * right));
}

vec3 paintedCanvas(vec2 at, float aspect, float turn) { return vec3(at, turn); }

void main() {
  const vec3 light = groupsLight();
  const vec3 way = viewThrough(pictureCoordinate);
  if (block.blend.z < 0.5 || !aboveRidge(frame.rows[0].xyz, way)) {
    colour = vec4(filmShoulder(light), 1.0);
    return;
  }
  const float azimuth = frame.rows[3].x, elevation = frame.rows[3].y;
  const vec3 sun = vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth));
  const float up = clamp(way.y, 0.0, 1.0);
  vec3 sky = mix(vec3(0.78, 0.82, 0.86), vec3(0.28, 0.48, 0.82), sqrt(up));
  const float toSun = max(dot(way, sun), 0.0);
  sky += vec3(1.0, 0.9, 0.7) * (0.25 * pow(toSun, 16.0) + 4.0 * smoothstep(0.9996, 0.99985, toSun));
  const vec2 clouds = cloudsAlong(way, block.blend.w);
  // The clouds are lit from the sun's side; one before the sun glows at its edge.
  const vec3 cloudy = vec3(0.95, 0.93, 0.9) * (clouds.x > 0.0 ? clouds.y / clouds.x : 1.0) + 0.3 * pow(toSun, 8.0);
  sky = mix(sky, cloudy, clouds.x);
  // The traced sky's brightness is the light the painting gets there.
  const float falling = dot(light, vec3(0.2126, 0.7152, 0.0722)) / 0.55;
  colour = vec4(filmShoulder(sky * max(falling, 0.05)), 1.0);
}
