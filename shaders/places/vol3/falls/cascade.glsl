// What the Falls' functions share: its 320-byte block, the drop record, the path a drop follows, the carved rock
// (cut into the same 13,830 points by the mesh kernel and the rock's vertex function) and the sky.

struct CascadeBlock {
  mat4 viewProjection;
  vec3 eye;
  float time;
  float gravity, speed, turn, keep;
  float jet, lipY, lipZ, spray;
  float halfWidth, height, farRun, life;
  vec3 sun;
  float exposure;
  vec3 right;
  float tanHalfFov;
  vec3 up;
  float mistReach;
  vec3 forward;
  float foamShare;
  float fog, sheen, wire, clay;
  uint columns, ranks, newestRank, aliveRanks;
  float isoHalfHeight, aspect, scoreLift, bendEndZ;
  float surge, surgeKeep, runSpeed, runKeep;
  float bandLift, pictureShown, pictureFade, pictureScroll;
  float cyclePhase, previousTime;
  float beatTimes[8];
  float unused0, unused1;
};

// A drop: the lip point it left from and its speed; its birth time, its column's level, where across the lip it
// left (0 to 1) and a spare word.
struct CascadeDrop {
  vec4 lipAndSpeed;
  vec4 birthLevelAcross;
};

// Position and velocity (y, z) of a drop `age` seconds after it left `lip` at `speed`.
struct FallsPoint {
  vec3 position;
  vec2 velocity;
};

FallsPoint fallsPath(vec3 lip, float speed, float age, float gravity, float turn, float keep, float jet) {
  const float g = max(gravity, 0.01);
  const float v = max(speed, 0.01);
  const float a = max(age, 0.0);
  const float R = min(max(lip.y, 0.01) * 0.5, max(turn, 0.002));
  const float T = sqrt(max(lip.y - R, 0.0) * 2.0 / g);
  if (T > a) return FallsPoint(vec3(lip.x, lip.y - 0.5 * g * a * a, lip.z + v * a), vec2(-g * a, v));
  const float U = sqrt(g * T * g * T + v * v);
  const float theta = atan(g * T, v);
  const float B = R / max(1.0 - cos(theta), 0.001);
  const float V2 = max(keep, 0.05) * sqrt(U * U + 2.0 * g * R);
  const float zb = lip.z + v * T + B * sin(theta);
  const float yb = R + B * cos(theta);
  const float Tb = theta * B / max((U + V2) * 0.5, 0.05);
  const float q = v * v * v / g;
  const float tau = a - T;
  if (Tb > tau) {
    const float s = Tb > 0.0 ? tau / Tb : 1.0;
    const float phi = theta * (1.0 - s);
    const float w = U + s * (V2 - U);
    return FallsPoint(vec3(lip.x, s * q / max(V2, 0.05) + yb - B * cos(phi), zb - B * sin(phi)),
                      vec2(-w * sin(phi), w * cos(phi)));
  }
  const float j = max(jet, 0.05);
  const float Q = 1.0 + V2 * (tau - Tb) / j;
  const float w = V2 / Q;
  return FallsPoint(vec3(lip.x, q / max(w, 0.05), zb + j * log(Q)), vec2(0.0, w));
}

float cascadeHash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float cascadeNoise(vec2 p) {
  const vec2 i = floor(p);
  const vec2 f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(cascadeHash(i), cascadeHash(i + vec2(1, 0)), u.x),
             mix(cascadeHash(i + vec2(0, 1)), cascadeHash(i + vec2(1, 1)), u.x), u.y);
}

float cascadeFbm(vec2 p) {
  float sum = 0.0, amplitude = 0.5;
  for (int i = 0; i < 5; ++i) {
    sum += amplitude * cascadeNoise(p);
    p = p * 2.03 + vec2(17.1, 9.3);
    amplitude *= 0.5;
  }
  return sum;
}

// The rock: a carved face of 48 by 40 quads behind the water, rising to a ledge that runs back from the lip, and
// a floor apron of 35 by 11 quads out to the far run; 13,830 points, three to a triangle.
const uint kRockPoints = 13830u;
const uint kCliffQuads = 48u * 40u;

vec3 cliffPoint(vec2 uv, float halfWidth, float height) {
  const float x = mix(-(halfWidth + 9.0), halfWidth + 9.0, uv.x);
  // The flanks step forward beyond the water's edges, so the falls pours from a notch in the rock.
  const float flank = min(max(abs(x) - halfWidth - 0.4, 0.0) * 0.7, 1.6);
  if (uv.y < 0.8) {
    const float y = uv.y / 0.8 * height;
    const float carve = 0.25 + 0.9 * cascadeFbm(vec2(x * 0.45, y * 0.35)) + 0.3 * sin(y * 1.7 + x * 0.2);
    return vec3(x, y, -0.3 - carve * (0.4 + 0.6 * uv.y) + flank);
  }
  const float back = (uv.y - 0.8) / 0.2;
  const float rise = 0.5 * cascadeFbm(vec2(x * 0.3, back * 3.0)) + 2.5 * flank * back;
  return vec3(x, height + rise * back, -0.1 - back * 10.0 + flank * (1.0 - back));
}

vec3 floorPoint(vec2 uv, float halfWidth, float farRun) {
  const float x = mix(-(halfWidth + 30.0), halfWidth + 30.0, uv.x);
  const float z = mix(-1.0, farRun, uv.y * uv.y);
  return vec3(x, -0.02, z);
}

vec3 rockSurface(bool cliff, vec2 uv, float halfWidth, float height, float farRun) {
  return cliff ? cliffPoint(uv, halfWidth, height) : floorPoint(uv, halfWidth, farRun);
}

// The rock's point `index`: its position and normal.
void rockPoint(uint index, float halfWidth, float height, float farRun, out vec3 position, out vec3 normal) {
  const uint triangle = index / 3u;
  const uint corner = index % 3u;
  const uint quad = triangle / 2u;
  const bool cliff = quad < kCliffQuads;
  const uint local = cliff ? quad : quad - kCliffQuads;
  const uvec2 cells = cliff ? uvec2(48u, 40u) : uvec2(35u, 11u);
  const uvec2 cell = uvec2(local % cells.x, local / cells.x);
  const uvec2 offsets[6] = uvec2[6](uvec2(0, 0), uvec2(1, 0), uvec2(0, 1), uvec2(0, 1), uvec2(1, 0), uvec2(1, 1));
  const vec2 uv = vec2(cell + offsets[(triangle % 2u) * 3u + corner]) / vec2(cells);
  position = rockSurface(cliff, uv, halfWidth, height, farRun);
  const vec2 e = 0.5 / vec2(cells);
  const vec3 du = rockSurface(cliff, uv + vec2(e.x, 0.0), halfWidth, height, farRun) -
                  rockSurface(cliff, uv - vec2(e.x, 0.0), halfWidth, height, farRun);
  const vec3 dv = rockSurface(cliff, uv + vec2(0.0, e.y), halfWidth, height, farRun) -
                  rockSurface(cliff, uv - vec2(0.0, e.y), halfWidth, height, farRun);
  normal = normalize(cross(du, dv));
  if (!cliff) normal = vec3(0.0, 1.0, 0.0);
}

// The sky along a direction: night blue overhead, a dusky band at the horizon, the low sun behind the falls.
vec3 cascadeSky(vec3 direction, CascadeBlock block) {
  const float up = clamp(direction.y, -1.0, 1.0);
  vec3 sky = mix(vec3(0.035, 0.045, 0.08), vec3(0.004, 0.008, 0.03), smoothstep(0.0, 0.5, up));
  sky += vec3(0.16, 0.07, 0.035) * exp(-abs(up) * 12.0);
  const float toSun = max(dot(direction, normalize(block.sun)), 0.0);
  sky += vec3(1.0, 0.5, 0.22) * (pow(toSun, 24.0) * 0.18 + pow(toSun, 900.0) * 5.0);
  return sky;
}
