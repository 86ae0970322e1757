// The formation seen from its wandering eye some 20,000 feet over the country: the sky, the cloud deck below,
// the country scrolling past under them, the eight jets seen from behind and above with their smoke trails in
// the colours of their bands, and the jets that pass. Places come from the frame record in metres in a frame
// that moves with the eye (x right, y up, z ahead); the smoke is found in the picture's own plane, each trail a
// chain of 24 samples projected and widened with age.
layout(std430, set = 0, binding = 16) readonly buffer Formation { float words[352]; } record;

const float kHalfView = 0.189;
// Looking up at the jets from below, the view widens so that the country still shows in its lowest fifth.
const float kHorizonAtMost = 0.6;
const float kAltitude = 6100.0;
const int kJetPlaces = 8;
const int kSmoke = 48;
const int kGlow = 56;
const int kPassingJets = 64;
const int kAttitudes = 84;
const int kTrails = 116;
const int kCovered = 316;
const int kCoveredCount = 348;
const vec3 kSun = vec3(0.45, 0.55, 0.70);

const vec3 kBandColours[8] = vec3[8](vec3(1.0, 0.18, 0.12), vec3(1.0, 0.5, 0.1), vec3(1.0, 0.88, 0.2),
    vec3(0.35, 0.95, 0.3), vec3(0.2, 0.85, 0.95), vec3(0.25, 0.45, 1.0), vec3(0.6, 0.3, 1.0), vec3(1.0, 0.35, 0.8));

float word(int i) { return record.words[i]; }
vec3 jetAt(int j) { return vec3(word(kJetPlaces + 4 * j), word(kJetPlaces + 4 * j + 1), word(kJetPlaces + 4 * j + 2)); }

// The eye's frame: looking toward the echelon's middle, banked while it moves sideways.
struct Eye {
  vec3 right, up, forward;
  float spread;
};

Eye eyeFrame() {
  Eye eye;
  eye.forward = normalize(vec3(word(41), -word(4), 1.0));
  eye.spread = max(kHalfView, -word(4) / kHorizonAtMost);
  const vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), eye.forward));
  const vec3 up = cross(eye.forward, right);
  const float bank = word(42);
  eye.right = right * cos(bank) + up * sin(bank);
  eye.up = up * cos(bank) - right * sin(bank);
  return eye;
}

vec2 picturePoint(vec2 picture) { return vec2((picture.x * 2.0 - 1.0) * word(0), 1.0 - picture.y * 2.0); }

vec3 rayOf(Eye eye, vec2 p) { return normalize(eye.forward + (p.x * eye.right + p.y * eye.up) * eye.spread); }

// A place seen in the picture: its point in picture units and its depth (negative behind the eye).
vec3 project(Eye eye, vec3 place) {
  const float depth = dot(place, eye.forward);
  return vec3(vec2(dot(place, eye.right), dot(place, eye.up)) / (max(depth, 0.01) * eye.spread), depth);
}

float hash2(vec2 p) {
  uvec2 v = uvec2(ivec2(floor(p)) + 1048576);
  uint h = v.x * 0x8da6b343u ^ v.y * 0xd8163841u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return float(h >> 8) * (1.0 / 16777216.0);
}

float noise2(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1, 0)), u.x), mix(hash2(i + vec2(0, 1)), hash2(i + 1.0), u.x), u.y);
}

vec3 skyColour(vec3 direction) {
  const float up = max(direction.y, 0.0);
  vec3 light = mix(vec3(0.62, 0.75, 0.92), vec3(0.12, 0.26, 0.62), pow(up, 0.5));
  const float toSun = max(dot(direction, kSun), 0.0);
  light += vec3(1.0, 0.9, 0.7) * (pow(toSun, 300.0) * 4.0 + pow(toSun, 8.0) * 0.25);
  return light;
}

// The country far below: fields in a patchwork, woods, a winding river and roads, scrolled by the distance flown.
vec3 country(vec2 at) {
  const vec2 cell = floor(at / vec2(900.0, 650.0));
  const float kind = hash2(cell);
  vec3 field = kind < 0.3 ? vec3(0.30, 0.42, 0.16) : (kind < 0.55 ? vec3(0.52, 0.48, 0.24)
                                                     : (kind < 0.8 ? vec3(0.22, 0.30, 0.12) : vec3(0.45, 0.36, 0.24)));
  field *= 0.75 + 0.4 * noise2(at / 300.0);
  const float woods = smoothstep(0.55, 0.68, noise2(at / 4000.0));
  field = mix(field, vec3(0.10, 0.18, 0.08), woods);
  // The river bends at most 2500 metres either way: only near its course is its bend worth finding.
  if (abs(mod(at.x, 14000.0) - 7000.0) < 2800.0) {
    const float bend = (noise2(vec2(at.y / 3000.0, 3.0)) - 0.5) * 5000.0;
    const float river = abs(mod(at.x + bend, 14000.0) - 7000.0);
    field = mix(field, vec3(0.25, 0.38, 0.5), 1.0 - smoothstep(150.0, 260.0, river));
  }
  const vec2 road = abs(mod(at, vec2(2200.0, 3100.0)) - vec2(1100.0, 1550.0));
  field = mix(field, vec3(0.55, 0.52, 0.48), (1.0 - smoothstep(6.0, 14.0, min(road.x, road.y))) * 0.6);
  return field;
}

// What lies behind the jets along a ray: the sky, or the country seen through the cloud deck and the haze.
vec3 backdrop(vec3 direction) {
  if (direction.y >= -0.005) return skyColour(direction);
  const vec2 flown = vec2(0.0, word(1));
  const float t = kAltitude / -direction.y;
  vec3 light = country(direction.xz * t + flown) * vec3(1.0, 0.97, 0.92) * 0.9;
  const float haze = 1.0 - exp(-t / 110000.0);
  light = mix(light, vec3(0.62, 0.72, 0.86), haze);
  const float deck = 2600.0 / -direction.y;
  const vec2 at = (direction.xz * deck + flown) / 1400.0;
  const float cover = smoothstep(0.5, 0.7, noise2(at) * 0.7 + noise2(at * 3.3 + 7.0) * 0.3);
  if (cover <= 0.0) return light;
  const vec3 cloud = mix(vec3(0.78, 0.82, 0.9), vec3(1.0), noise2(at * 7.0));
  return mix(light, cloud, cover * (1.0 - 0.6 * haze));
}

// Whether a picture point lies in one of the rectangles something else covers.
bool covered(vec2 picture) {
  const int count = int(word(kCoveredCount));
  for (int r = 0; r < count; ++r) {
    const vec4 rect = vec4(word(kCovered + 4 * r), word(kCovered + 4 * r + 1), word(kCovered + 4 * r + 2),
                           word(kCovered + 4 * r + 3));
    if (all(greaterThanEqual(picture, rect.xy)) && all(lessThan(picture, rect.zw))) return true;
  }
  return false;
}

float segmentDistance(vec2 p, vec2 a, vec2 b) {
  const vec2 pa = p - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-9), 0.0, 1.0);
  return length(pa - ba * h);
}

// The smoke over a picture point: its light, already weighted, and how much it hides (a).
vec4 smokeAt(vec2 picture) {
  const Eye eye = eyeFrame();
  const vec2 p = picturePoint(picture);
  const float phase = word(3);
  const float present = word(5) * clamp(word(6), 0.0, 1.0);
  vec3 light = vec3(0.0);
  float clear = 1.0;
  for (int j = 0; j < 8; ++j) {
    const float strength = word(kSmoke + j) * present;
    if (strength <= 0.001) continue;
    const vec3 jet = jetAt(j);
    vec3 from = project(eye, jet);
    float best = 0.0;
    for (int k = 0; k < 24; ++k) {
      const float back = 14.0 * (float(k) + phase);
      const vec3 place = vec3(jet.x, word(kTrails + 24 * j + k), jet.z - back);
      const vec3 to = project(eye, place);
      if (to.z < 2.0) break;
      const float width = (1.2 + 0.04 * back) / (to.z * eye.spread);
      const float d = segmentDistance(p, from.xy, to.xy);
      // Older smoke thins, and smoke passing close by the eye is not drawn over the whole picture.
      const float fade = (1.0 - float(k) / 24.0) * smoothstep(25.0, 90.0, to.z);
      best = max(best, (1.0 - smoothstep(0.2 * width, width, d)) * fade * 0.9);
      from = to;
    }
    const float taken = best * strength * 0.85;
    const vec3 colour = mix(kBandColours[j], vec3(1.0), 0.25) * 1.1;
    light += clear * taken * colour;
    clear *= 1.0 - taken;
  }
  if (covered(picture)) {
    light *= 0.35;
    clear = 1.0 - (1.0 - clear) * 0.35;
  }
  return vec4(light, 1.0 - clear);
}

// One jet seen from behind and above, rolled: its wings, tail fin, body and planform. Answers its cover (a) and
// colour.
vec4 jetShape(Eye eye, vec2 p, vec3 place, float roll, float glow, vec3 tint) {
  const vec3 seen = project(eye, place);
  if (seen.z < 5.0) return vec4(0.0);
  const float metre = 1.0 / (seen.z * eye.spread);
  vec2 q = (p - seen.xy) / metre;
  if (dot(q, q) > 64.0) return vec4(0.0);
  const float c = cos(roll), s = sin(roll);
  q = vec2(c * q.x + s * q.y, -s * q.x + c * q.y);
  const float pixel = 1.0 / (metre * 360.0);
  const float wings = segmentDistance(q, vec2(-4.6, -0.4), vec2(4.6, -0.4)) - 0.3;
  const float plan = max(abs(q.x) * 0.35 + (q.y + 0.4) * 1.2 - 1.6, -(q.y + 1.2));
  const float fin = segmentDistance(q, vec2(0.0, 0.1), vec2(0.0, 2.1)) - 0.18;
  const float body = length(q * vec2(1.0, 1.3)) - 0.75;
  const float d = min(min(wings, plan), min(fin, body));
  const float cover = 1.0 - smoothstep(-pixel, pixel, d);
  vec3 colour = mix(vec3(0.75, 0.08, 0.06), vec3(0.92), step(abs(q.x), 1.2) * step(q.y, -0.2));
  // A loud band deepens the jet toward its own colour, squared so that the tone curve keeps it saturated.
  colour = mix(colour, tint * tint * 2.2, glow * 0.6);
  const float nozzle = 1.0 - smoothstep(0.0, 0.4, length(q - vec2(0.0, -0.2)));
  colour += tint * nozzle * (1.0 + 3.0 * glow);
  return vec4(colour, cover);
}

// The eight jets and those passing, laid over what lies behind them.
vec3 jetsOver(vec3 behind, vec2 picture) {
  const Eye eye = eyeFrame();
  const vec2 p = picturePoint(picture);
  const float present = word(5) * clamp(word(6), 0.0, 1.0);
  const float flash = max(word(6) - 1.0, 0.0);
  vec3 light = behind;
  for (int j = 7; j >= 0; --j) {
    const vec4 jet = jetShape(eye, p, jetAt(j), word(kAttitudes + 4 * j) + word(7) - word(42), word(kGlow + j),
                              kBandColours[j]);
    light = mix(light, jet.rgb * (1.0 + flash), jet.a * present);
  }
  const float fade = word(83);
  for (int m = 0; m < 4; ++m) {
    const float kind = word(kPassingJets + 4 * m + 3);
    if (kind == 0.0 || fade <= 0.0) continue;
    const vec3 place = vec3(word(kPassingJets + 4 * m), word(kPassingJets + 4 * m + 1), word(kPassingJets + 4 * m + 2));
    const vec4 jet = jetShape(eye, p, place, 0.0, kind == 1.0 ? 0.3 : 0.0, vec3(0.9));
    light = mix(light, jet.rgb * vec3(0.55, 0.6, 0.7), jet.a * fade);
  }
  return light;
}

vec3 finish(vec3 light, vec2 picture) {
  const vec2 centred = picture - 0.5;
  light *= 1.0 - 0.3 * dot(centred, centred);
  return light * (1.0 + light / 8.0) / (1.0 + light);
}
