#version 460
// The Narrows: the view from the bow of a bulk carrier at dusk, sailing up a strait between dark hills under
// one bridge after another. The three bridges ahead stand in upright planes across the channel at their
// distances, so each pixel finds where its ray meets each plane and draws what stands there: the towers or
// piers, the deck, the main cable and the vertical cables. Every vertical cable is a meter of the music, lit from
// the deck upwards as far as its level reaches. The water reflects the sky and the lit cables; a streak crosses
// the sky while the music is silent.
//
// The picture is also drawn on software graphics, so every pixel does little: the cable nearest the pixel is
// found by division rather than by a search, and the water's reflection looks only at the lights.
layout(std430, set = 0, binding = 16) readonly buffer Narrows { vec4 rows[25]; } narrows;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kEye = 24.0;        // the eye's height over the water, metres
const float kDeckHeight = 20.5; // the ship's foredeck
const float kFocal = 1.15;      // picture heights
const float kHorizon = -0.14;   // the horizon's height on the picture, picture heights from the centre
const float kDeckDepth = 15.0;  // halfSpan the bridge deck's width along the channel
const int kCables = 64;

const vec3 kSkyTop = vec3(0.020, 0.028, 0.085);
const vec3 kSkyMiddle = vec3(0.16, 0.085, 0.20);
const vec3 kSkyLow = vec3(0.95, 0.36, 0.10);
const vec3 kHaze = vec3(0.36, 0.17, 0.17);
const vec3 kSteel = vec3(0.030, 0.030, 0.045);
const vec3 kSodium = vec3(1.0, 0.55, 0.16);

float aspect() { return narrows.rows[0].x; }
float distanceAhead() { return narrows.rows[0].y; }
float metresMod() { return narrows.rows[0].w; }
float phase() { return narrows.rows[1].x; }
float lowLevel() { return narrows.rows[1].y; }
float highLevel() { return narrows.rows[1].z; }
float cableLevel(int index) {
  const int i = clamp(index, 0, kCables - 1);
  return narrows.rows[3 + i / 4][i % 4];
}

float hash(vec2 cell) {
  uvec2 v = uvec2(ivec2(cell) + 32768);
  uint h = v.x * 0x8da6b343u ^ v.y * 0xd8163841u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return float(h >> 8) * (1.0 / 16777216.0);
}

// The meter's colour along the bridge: the bass cables warm, the treble cables cool.
vec3 cableColour(int index) {
  const float t = float(index) / float(kCables - 1);
  return mix(mix(vec3(1.0, 0.32, 0.10), vec3(1.0, 0.80, 0.30), smoothstep(0.0, 0.45, t)),
             vec3(0.35, 0.75, 1.0), smoothstep(0.45, 1.0, t));
}

// The dusk sky for a direction's height over the horizon (picture heights) and sideways position.
vec3 sky(vec2 p, float up) {
  vec3 light = mix(kSkyLow, kSkyMiddle, smoothstep(0.0, 0.22, up));
  light = mix(light, kSkyTop, smoothstep(0.16, 0.75, up));
  const vec2 sun = vec2(0.42, -0.02);
  const float glow = exp(-3.5 * length((vec2(p.x, up) - sun) * vec2(0.6, 1.6)));
  light += vec3(1.0, 0.45, 0.15) * glow * (0.55 + 0.25 * lowLevel());
  return light;
}

// Stars and the silent streak, added over the sky above the hills.
vec3 skyLights(vec2 p, float up, float pixel) {
  vec3 light = vec3(0.0);
  const vec2 cell = floor(p / (pixel * 3.0));
  const float star = hash(cell);
  if (star > 0.9965) {
    const float twinkle = 0.6 + 0.4 * sin(star * 4000.0 + phase() * 50.2655);
    light += vec3(0.8, 0.85, 1.0) * smoothstep(0.12, 0.5, up) * twinkle * (0.35 + 0.5 * highLevel());
  }
  const float strength = narrows.rows[1].w;
  if (strength > 0.0) {
    const vec2 head = narrows.rows[2].xy, tail = narrows.rows[2].zw;
    const vec2 along = head - tail;
    const float span = max(dot(along, along), 1e-8);
    const float s = clamp(dot(p - tail, along) / span, 0.0, 1.0);
    const float away = length(p - tail - along * s);
    const float core = exp(-away * away / (pixel * pixel * 2.5));
    light += vec3(0.9, 0.95, 1.0) * strength * (core * (0.2 + 1.6 * s * s) + 0.4 * exp(-away / (pixel * 6.0)) * s);
  }
  return light;
}

// The hills on both banks, as a height on the picture for a sideways position: the strait opens in the middle.
float hillLine(float x) {
  const float banks = smoothstep(0.12, 0.9, abs(x + 0.06));
  const float ridges = 0.045 * sin(x * 7.0 + 1.3) + 0.025 * sin(x * 17.0 + 0.4) + 0.012 * sin(x * 41.0);
  return kHorizon + 0.004 + banks * (0.16 + ridges);
}

// What one bridge puts on a pixel: its steel over what lies behind, as much as it covers, and its lights added.
struct Part {
  vec3 solid;
  float cover;
  vec3 glow;
};

// One cable, drawn across `pixel` metres: how much of the pixel it covers.
float line(float away, float width, float pixel) {
  return clamp((0.5 * (width + pixel) - abs(away)) / pixel, 0.0, 1.0) * min(width / pixel, 1.0);
}

// The parts of one bridge on its plane, as colour and cover, at world (x, y) with `pixel` metres a pixel.
// Measures: a the main span, b the deck's top, c the towers' tops (kind 2: the truss's top chord), d the main
// cable's lowest point; w the deck girder's depth.
Part bridge(vec2 at, float pixel, vec4 measures, vec4 shape, float haze, bool lightsOnly) {
  const float a = measures.x, b = measures.y, c = measures.z, d = measures.w;
  const int kind = int(shape.x + 0.5);
  const float w = shape.y;
  const float halfSpan = 0.5 * a;
  const float x = at.x, y = at.y;
  float cover = 0.0;
  vec3 light = vec3(0.0);
  vec3 glow = vec3(0.0);
  // Nothing stands under the water or above the towers' lights.
  if (y < -pixel || y > c + 6.0 + 8.0 * pixel) return Part(vec3(0.0), 0.0, vec3(0.0));
  const float ax = abs(x);
  const float rim = 0.35 + 0.65 * smoothstep(-30.0, 220.0, y);  // dusk light on the upper steel

  // The cables: 64 across the main span, each a meter from the deck up to its cable or chord.
  if (ax < halfSpan + pixel) {
    const float spacing = a / float(kCables);
    const float slot = (x + halfSpan) / spacing - 0.5;
    const int nearest = int(floor(slot + 0.5));
    for (int k = nearest - 1; k <= nearest + 1; ++k) {
      if (k < 0 || k >= kCables) continue;
      const float cx = -halfSpan + (float(k) + 0.5) * spacing;
      const float top = kind == 2 ? c : d + (c - d) * (cx / halfSpan) * (cx / halfSpan);
      if (y < b - pixel || y > top + pixel) continue;
      const float level = cableLevel(k);
      const float lit = b + level * (top - b);
      const float away = x - cx;
      const float meter = smoothstep(lit + pixel, lit - pixel, y);
      const float core = line(away, kind == 2 ? 1.2 : 0.7, pixel);
      const vec3 tint = cableColour(k);
      if (!lightsOnly) {
        cover = max(cover, core);
        light = mix(light, kSteel * 2.0 * rim, core);
      }
      const float halo = exp(-away * away / (pixel * pixel * 3.0 + 1.0));
      const float cap = exp(-(y - lit) * (y - lit) / (pixel * pixel * 2.0 + 0.5)) * step(0.02, level);
      glow += tint * (meter * (core * 5.0 + halo * 0.45) * (0.3 + 0.9 * level) + cap * (core * 6.0 + halo));
    }
  }
  if (lightsOnly) return Part(vec3(0.0), 0.0, glow * (1.0 - haze));

  // The deck and its girder; for kind 1 a deep truss with a web of diagonals.
  if (y > b - w - pixel && y < b + 2.5 + pixel) {
    float deck = clamp((b + 2.5 - y) / pixel + 0.5, 0.0, 1.0) * clamp((y - (b - w)) / pixel + 0.5, 0.0, 1.0);
    if (kind == 1 && y < b - 1.5) {
      const float panel = fract((x + 1000.0) / (2.0 * w));
      const float diagonal = abs(panel - (b - y) / (2.0 * w));
      const float web = min(diagonal, 1.0 - diagonal) * 2.0 * w;
      deck *= max(line(web, 1.5, pixel), line(y - (b - w + 0.8), 1.6, pixel));
    }
    cover = max(cover, deck);
    light = mix(light, kSteel * 1.4 * rim, deck);
    const float lamp = line(fract(x / 36.0 + 0.5) * 36.0 - 18.0, 1.0, pixel) * line(y - (b + 2.2), 0.8, pixel);
    glow += kSodium * lamp * 4.0;
  }

  if (kind == 2) {
    // A through truss: top chord, diagonals between the verticals, and piers under the span's ends.
    if (ax < halfSpan && y > b && y < c + pixel) {
      const float chord = line(y - c, 2.4, pixel);
      const float panel = fract((x + halfSpan) / (a / float(kCables)) * 0.25);
      const float t = (y - b) / (c - b);
      const float diagonal = abs(panel - t) * a / float(kCables) * 4.0;
      const float web = max(chord, line(min(diagonal, abs(1.0 - panel - t) * a / float(kCables) * 4.0), 0.9, pixel));
      cover = max(cover, web);
      light = mix(light, kSteel * 2.2 * rim, web);
    }
    const float pier = line(ax - halfSpan, 9.0, pixel) * step(y, b - w);
    cover = max(cover, pier);
    light = mix(light, kSteel * 0.8, pier);
  } else {
    // Two towers, their portal beams, the main cable over the span and the side cables down to the deck.
    const float fromTower = abs(ax - halfSpan);
    if (fromTower < 8.0 + pixel) {
      const float legs = max(line(ax - halfSpan + 5.0, 4.0, pixel), line(ax - halfSpan - 5.0, 4.0, pixel));
      float tower = legs * step(y, c);
      const float beamAt = kind == 1 ? c - 0.5 * (c - b) * abs(fract((ax - halfSpan + 5.0) / 10.0) - 0.5) : c - 6.0;
      tower = max(tower, line(ax - halfSpan, 14.0, pixel) * (line(y - (c - 4.0), 5.0, pixel) +
                  line(y - beamAt, 3.0, pixel) + line(y - 0.5 * (b + c), 3.0, pixel)));
      tower = min(tower, 1.0) * step(y, c + pixel);
      cover = max(cover, tower);
      light = mix(light, kSteel * 1.6 * rim, tower);
    }
    float cableY;
    if (ax < halfSpan) {
      cableY = d + (c - d) * (x / halfSpan) * (x / halfSpan);
    } else {
      const float beyond = (ax - halfSpan) / (0.42 * a);
      cableY = beyond < 1.0 ? c - (c - b) * beyond * (2.0 - beyond) * 0.98 : -1000.0;
    }
    const float cable = line(y - cableY, 1.1, pixel);
    cover = max(cover, cable);
    light = mix(light, kSteel * 2.4 * rim + vec3(0.05, 0.02, 0.01), cable);
    // The warning lights on the towers' tops, which blink with the beat.
    if (fromTower < 8.0 * pixel + 4.0) {
      const vec2 fromLight = vec2(ax - halfSpan, y - c - 2.0);
      const float beacon = exp(-dot(fromLight, fromLight) / (pixel * pixel * 4.0 + 1.0));
      glow += vec3(1.0, 0.08, 0.04) * beacon * (step(fract(phase() * 8.0), 0.25) * 3.0 + 0.3);
    }
  }
  const float above = clamp(y / pixel + 0.5, 0.0, 1.0);
  return Part(mix(light, kHaze * 0.5, haze), cover * above, glow * (1.0 - haze) * above);
}

Part bridgeAt(int index, vec2 p, float pixel, float depth, bool lightsOnly) {
  const vec4 measures = narrows.rows[19 + index];
  const vec4 shape = narrows.rows[22 + index];
  const float scale = depth / kFocal;
  const vec2 at = vec2(p.x * scale, kEye + (p.y - kHorizon) * scale);
  const float haze = 1.0 - exp(-depth / 2600.0);
  return bridge(at, pixel * scale, measures, shape, haze, lightsOnly);
}

// The deck's underside over the eye while the ship passes beneath a bridge.
vec4 underside(vec2 p, float pixel, float ahead) {
  const float b = narrows.rows[19].y, w = narrows.rows[22].y;
  const float rise = p.y - kHorizon;
  if (rise <= 0.0) return vec4(0.0);
  const float scale = (b - w - kEye) / rise;  // the depth where the ray meets the girder's underside
  const float depth = scale * kFocal;
  if (depth < ahead - kDeckDepth || depth > ahead + kDeckDepth) return vec4(0.0);
  const float x = p.x * scale;
  const float beams = line(fract((depth - ahead) / 5.0) * 5.0 - 2.5, 0.6, pixel * scale * 2.0);
  const float lamps = line(fract(x / 24.0) * 24.0 - 12.0, 1.0, pixel * scale) *
                      line(fract((depth - ahead) / 10.0) * 10.0 - 5.0, 1.0, pixel * scale);
  vec3 light = kSteel * (0.7 + 0.6 * beams) + kSodium * (0.05 + lamps * 3.0) * (0.6 + 0.4 * lowLevel());
  return vec4(light, 1.0);
}

// The ship's foredeck below the eye, narrowing to the stem, with its bulwark and foremast.
vec4 foredeck(vec2 p, float pixel) {
  const float drop = kHorizon - p.y;
  vec4 result = vec4(0.0);
  if (drop > 0.0) {
    const float scale = (kEye - kDeckHeight) / drop;
    const float z = scale * kFocal;
    const float x = p.x * scale;
    const float beam = 16.0 * sqrt(max(0.0, 1.0 - max(z - 4.0, 0.0) / 34.0));
    const float inside = clamp((beam - abs(x)) / (pixel * scale) + 0.5, 0.0, 1.0);
    if (inside > 0.0) {
      const float plates = 0.9 + 0.1 * step(0.5, fract(z / 3.0)) + 0.05 * step(0.5, fract(x / 2.5));
      const float edge = line(abs(x) - beam + 0.5, 0.8, pixel * scale);
      const float hatch = step(abs(x), 7.0) * step(abs(fract((z - 2.0) / 16.0) - 0.5), 0.32) * step(z, 26.0);
      const float coaming = hatch * line(abs(x) - 7.0, 0.5, pixel * scale);
      const float ridges = hatch * line(fract(z / 2.0) * 2.0 - 1.0, 0.15, pixel * scale);
      vec3 steel = mix(vec3(0.032, 0.016, 0.014), vec3(0.012, 0.024, 0.022), hatch) * plates;
      steel += vec3(0.04, 0.06, 0.05) * ridges;
      steel += vec3(0.55, 0.24, 0.08) * edge * 0.3 + vec3(0.3, 0.15, 0.08) * coaming * 0.3;
      steel += kSkyLow * 0.05 * smoothstep(6.0, 40.0, z);
      steel += mix(vec3(0.8, 0.3, 0.1), vec3(0.3, 0.5, 1.0), highLevel()) * lowLevel() * 0.05 * exp(-z / 25.0);
      result = vec4(steel, inside);
    }
  }
  // The foremast, 9 metres tall near the stem, with its white light.
  const float mastScale = 33.0 / kFocal;
  const vec2 mast = vec2(p.x * mastScale, kEye + (p.y - kHorizon) * mastScale);
  if (abs(mast.x) < 3.0 && mast.y < kDeckHeight + 12.0) {
    const float pole = line(mast.x, 0.3, pixel * mastScale) * step(kDeckHeight, mast.y) *
                       step(mast.y, kDeckHeight + 9.0);
    result.rgb = mix(result.rgb, vec3(0.03, 0.025, 0.03), pole);
    result.a = max(result.a, pole);
    const vec2 bulb = mast - vec2(0.0, kDeckHeight + 9.2);
    const float spread = 0.05 + pixel * mastScale * pixel * mastScale * 3.0;
    result.rgb += vec3(1.0, 0.95, 0.85) * exp(-dot(bulb, bulb) / spread) * 2.0;
  }
  return result;
}

void main() {
  const float aspectRatio = aspect();
  const vec2 p = vec2((pictureCoordinate.x - 0.5) * aspectRatio, 0.5 - pictureCoordinate.y);
  const float pixel = abs(dFdy(pictureCoordinate.y));
  const float up = p.y - kHorizon;
  const float ahead = distanceAhead();

  vec3 light;
  if (up >= 0.0) {
    light = sky(p, up) + skyLights(p, up, pixel);
    const float hill = hillLine(p.x);
    if (p.y < hill) {
      const float town = hash(floor(vec2(p.x, p.y) / (pixel * 2.0)));
      const float lights = step(0.985, town) * smoothstep(hill, kHorizon, p.y + 0.02);
      light = mix(kHaze * 0.35, vec3(0.018, 0.014, 0.03), smoothstep(kHorizon, hill, p.y));
      light += kSodium * lights * (0.6 + 0.8 * lowLevel());
    }
  } else {
    // The water: the sky and the bridges' lights seen in a surface rippled by the ship's way.
    const float scale = kEye / -up;
    const float z = scale * kFocal;
    const vec2 at = vec2(p.x * scale, z + metresMod());
    const float swell = 0.6 + 0.8 * lowLevel();
    const float ripple = sin(at.y * 0.21 + at.x * 0.05) * 0.6 + sin(at.y * 0.57 - at.x * 0.31) * 0.3 +
                         sin(at.y * 1.3 + at.x * 0.9) * 0.15;
    const float bend = ripple * swell * 0.012 * min(z / 60.0, 1.0);
    const vec2 mirrored = vec2(p.x + bend * 0.4, kHorizon - up * 0.9 + bend);
    const float fresnel = 0.25 + 0.65 * pow(1.0 - min(-up * 2.2, 1.0), 4.0);
    light = sky(mirrored, max(-up, 0.0)) * fresnel * 0.8;
    // The two nearer bridges shine in the water; the farthest is too faint to.
    vec3 shine = vec3(0.0);
    for (int i = 1; i >= 0; --i) {
      const float depth = ahead + 1024.0 * float(i);
      if (depth <= 1.0) continue;
      shine += bridgeAt(i, mirrored, pixel * 3.0, depth, true).glow;
    }
    light += shine * fresnel * 0.6;
    const float glint = step(0.992, hash(floor(at * vec2(0.5, 0.08)))) * highLevel() * smoothstep(30.0, 400.0, z);
    light += vec3(1.0, 0.7, 0.4) * glint * 0.4;
    light = mix(light, kHaze * 0.3, (1.0 - exp(-z / 3000.0)) * 0.5);
  }

  // The bridges from the farthest to the nearest; a bridge behind the eye is gone.
  for (int i = 2; i >= 0; --i) {
    const float depth = ahead + 1024.0 * float(i);
    if (depth > 1.0) {
      const Part part = bridgeAt(i, p, pixel, depth, false);
      light = mix(light, part.solid, part.cover) + part.glow;
    }
  }
  // Under the deck the dusk light dims and the deck's lamps warm the scene.
  const float shade = smoothstep(60.0, 10.0, abs(ahead));
  light = mix(light, light * 0.55 + kSodium * 0.02, shade);
  const vec4 over = underside(p, pixel, ahead);
  light = mix(light, over.rgb, over.a);
  const vec4 ship = foredeck(p, pixel);
  light = mix(light, ship.rgb, ship.a);
  colour = vec4(light, 1.0);
}
