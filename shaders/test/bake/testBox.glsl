// The box the bake tests trace: a white room four metres on a side with a red wall on the left and a green wall on
// the right, two pale blocks on its floor, and one point lamp under the ceiling; seen from just inside the front
// wall. Everything is matte. Light from the lamp is its strength times the albedo times the cosine over the
// squared distance, so that a surface's direct light is exactly that, as the plate's reader models it.
layout(std430, set = 0, binding = 16) readonly buffer BoxPass { float header[32]; } boxPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const vec3 boxLamp = vec3(0.0, 1.0, -0.4);
const float boxLampStrength = 2.0;
const vec3 boxEye = vec3(0.0, 0.0, 1.96);
const float boxNoHit = 1e9;
const int boxBounces = 2;
const float PI = 3.14159265;

struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  float object;
};

void boxBlock(vec3 origin, vec3 way, vec3 low, vec3 high, vec3 albedo, float object, inout Hit hit) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > 1e-4 && enter < leave && enter < hit.t) {
    hit.t = enter;
    hit.normal = -sign(way) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
    hit.albedo = albedo;
    hit.object = object;
  }
}

void boxRoom(vec3 origin, vec3 way, inout Hit hit) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (vec3(-2.0) - origin) * inverse, t1 = (vec3(2.0) - origin) * inverse;
  const vec3 far = max(t0, t1);
  const float leave = min(min(far.x, far.y), far.z);
  if (leave > 1e-4 && leave < hit.t) {
    hit.t = leave;
    const vec3 at = origin + way * leave;
    hit.normal = -step(vec3(1.9999), abs(at)) * sign(at);
    hit.albedo = at.x < -1.9999 ? vec3(0.75, 0.2, 0.15) : at.x > 1.9999 ? vec3(0.2, 0.6, 0.25) : vec3(0.75);
    hit.object = 2.0;
  }
}

Hit boxTrace(vec3 origin, vec3 way) {
  Hit hit = Hit(boxNoHit, vec3(0.0), vec3(0.0), 0.0);
  boxRoom(origin, way, hit);
  boxBlock(origin, way, vec3(-1.2, -2.0, -1.4), vec3(-0.2, -0.4, -0.4), vec3(0.8, 0.75, 0.6), 3.0, hit);
  boxBlock(origin, way, vec3(0.3, -2.0, -0.7), vec3(1.3, -1.1, 0.3), vec3(0.6, 0.7, 0.85), 4.0, hit);
  return hit;
}

// The distance to the first surface along the way, or the lamp's distance when nothing is nearer.
bool boxSeesLamp(vec3 at) {
  const vec3 toLamp = boxLamp - at;
  const float distance = length(toLamp);
  return boxTrace(at, toLamp / distance).t >= distance;
}

// The lamp's light a surface sends on, per unit albedo and strength already applied.
vec3 boxDirect(vec3 at, vec3 normal, vec3 albedo) {
  const vec3 toLamp = boxLamp - at;
  const float r = max(length(toLamp), 0.001);
  const float cosine = dot(normal, toLamp) / r;
  if (cosine <= 0.0 || !boxSeesLamp(at + normal * 1e-3)) return vec3(0.0);
  return boxLampStrength * albedo * cosine / (r * r);
}

uint boxState;
uint boxHash(uint x) {
  x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
  return x;
}
float boxRandom() {
  boxState = boxHash(boxState + 0x9e3779b9u);
  return float(boxState >> 8) / 16777216.0;
}
void boxSeed(uint salt) {
  boxState = boxHash(uint(gl_FragCoord.x) * 73856093u ^ uint(gl_FragCoord.y) * 19349663u ^
                     uint(boxPass.header[1]) * 83492791u ^ salt);
}

vec3 boxCosineWay(vec3 normal) {
  const float a = 2.0 * PI * boxRandom(), r = sqrt(boxRandom());
  const vec3 side = normalize(abs(normal.x) < 0.5 ? cross(normal, vec3(1, 0, 0)) : cross(normal, vec3(0, 1, 0)));
  const vec3 other = cross(normal, side);
  return normalize(side * cos(a) * r + other * sin(a) * r + normal * sqrt(max(0.0, 1.0 - r * r)));
}

// The light coming back along the way: the lamp's light at each surface met and its bounces.
vec3 boxRadiance(vec3 origin, vec3 way) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  for (int bounce = 0; bounce <= boxBounces; ++bounce) {
    const Hit hit = boxTrace(origin, way);
    if (hit.t >= boxNoHit) break;
    origin = origin + way * hit.t + hit.normal * 1e-3;
    light += through * boxDirect(origin, hit.normal, hit.albedo);
    through *= hit.albedo;
    way = boxCosineWay(hit.normal);
  }
  return light;
}

// The eye's way through a point of the picture (0..1 from the top left); the height sees 73.7 degrees.
vec3 boxEyeWay(vec2 picture) {
  const float aspect = max(boxPass.header[0], 1e-3);
  const vec2 centred = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  return normalize(vec3(centred.x * aspect * 0.75, centred.y * 0.75, -1.0));
}

vec2 boxPixelPoint(bool jittered) {
  const vec2 size = vec2(boxPass.header[6], boxPass.header[7]);
  const vec2 offset = jittered ? vec2(boxRandom(), boxRandom()) : vec2(0.5);
  return (floor(gl_FragCoord.xy) + offset) / size;
}

float boxLuminance(vec3 c) { return dot(c, vec3(0.229, 0.6917, 0.0793)); }
