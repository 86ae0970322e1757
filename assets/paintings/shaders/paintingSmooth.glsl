// One round of a painting's smoothing: a 3 by 3 a-trous filter at a spacing of header float 12 pixels; five
// rounds reach 31 pixels each way at a third of the taps of a 5 by 5 filter, which software graphics feel. A
// tap counts as much as its facing and paint guides are like the middle's, and as its brightness lies within
// the middle's noise, so that shadows and the edges of lit patches keep their shape while flat noise is evened
// out.
// The rounds even the light falling on the paint (the film divided by the paint guide), and the last puts the
// paint back. The noise travels in alpha: the first round reads the film's mean of squares over header float 13
// rays a pixel, and where a pixel has too few rays to tell its own spread, takes the spread of its neighbours;
// each round after it reads the spread the round before left. The first round also pulls a lone speck of the film,
// one stray ray that met a bright light, down to its neighbours.
#extension GL_EXT_samplerless_texture_functions : require
layout(std430, set = 0, binding = 16) readonly buffer SmoothPass { float header[32]; } smoothPass;
layout(set = 0, binding = 96) uniform texture2D smoothRead;
layout(set = 0, binding = 97) uniform texture2D smoothFacing;
layout(set = 0, binding = 98) uniform texture2D smoothPaint;
layout(location = 0) out vec4 colour;

float smoothLuminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// The fifth and last round, at a spacing of 16 pixels, puts the paint back.
bool smoothLastRound() { return int(smoothPass.header[12]) >= 16; }

// The share of the light a pixel's paint gives back: what the rounds even out is the light falling on the paint,
// not the paint, so a fine pattern, a thread or a fleck keeps its own colour, put back by the last round. The open
// sky and a lamp's bulb (colours no paint has), and a pixel mostly of either, are evened as they are.
vec3 paintShare(vec4 paint) {
  const bool painted = all(greaterThanEqual(paint.rgb, vec3(0.0))) && all(lessThanEqual(paint.rgb, vec3(1.0)));
  return painted ? max(paint.rgb, vec3(0.02)) : vec3(1.0);
}

// A tap as this round works on it: the light on its paint and the spread of that light's mean. The first round
// reads the film: its light divided by the paint, and the spread from the mean of its rays' squared brightness
// over header float 13 rays a pixel; each round after it reads what the round before left.
vec4 lightOnPaint(vec4 texel, ivec2 tap, float rays) {
  const vec3 share = paintShare(texelFetch(smoothPaint, tap, 0));
  const float l = smoothLuminance(texel.rgb), s = smoothLuminance(share);
  return vec4(texel.rgb / share, max(texel.a - l * l, 0.0) / (max(rays, 1.0) * s * s));
}

vec4 smoothTap(ivec2 tap, bool firstRound, float rays) {
  const vec4 texel = texelFetch(smoothRead, tap, 0);
  return firstRound ? lightOnPaint(texel, tap, rays) : texel;
}

// How unlike a tap's guides are the middle's, in the units the weights fall off by.
float guidesUnlike(vec4 f, vec4 p, vec4 facing, vec4 paint) {
  return 4.0 * length(f.xyz - facing.xyz) + 8.0 * length(p.rgb - paint.rgb) + 8.0 * abs(p.a - paint.a);
}

// The film about the middle, 5 by 5 pixels, so that each of the first round's 3 by 3 taps is seen with its own eight
// neighbours: the light on its paint, and the film's own brightness; and those taps as the first round weighs them.
vec4 filmAbout[25];
float filmBrightness[25];
vec4 filmTaps[9];

// A pixel of the film far brighter than each of its eight neighbours is one stray ray in a few that met a bright
// light, not a bright thing: a flame or a lit bulb is several pixels, each with bright neighbours. Left as it is,
// the narrow rounds would spread its light over their reach as a bright square; it is pulled down to its brightest
// neighbour. Once a pixel has rays enough to tell its own spread, a lone highlight its rays agree on is kept.
// A speck stands out of the film itself, not only out of the light on the paint: a pixel on a bright thing's outline
// whose paint guide is the dark ground's, its rays part thing and part ground, is no brighter than the outline
// beside it, and keeps its light, which the last round puts back on its dark paint.
vec4 despecked(ivec2 offset, float rays) {
  const int middle = (offset.y + 2) * 5 + offset.x + 2;
  const vec4 tap = filmAbout[middle];
  float brightest = 0.0, brightestFilm = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const int neighbour = (offset.y + y + 2) * 5 + offset.x + x + 2;
      if (x == 0 && y == 0) continue;
      brightest = max(brightest, smoothLuminance(filmAbout[neighbour].rgb));
      brightestFilm = max(brightestFilm, filmBrightness[neighbour]);
    }
  }
  const float l = smoothLuminance(tap.rgb), bound = 4.0 * brightest + 0.01;
  const bool raysAgree = rays >= 8.0 && l - bound > 2.0 * sqrt(tap.a);
  const bool alone = l > bound && filmBrightness[middle] > 4.0 * brightestFilm + 0.01;
  if (!alone || raysAgree) return tap;
  const float pulled = brightest / l;
  return vec4(tap.rgb * pulled, tap.a * pulled * pulled);
}

void readFilmAbout(ivec2 at, ivec2 last, float rays) {
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y), ivec2(0), last);
      const vec4 texel = texelFetch(smoothRead, tap, 0);
      filmAbout[(y + 2) * 5 + x + 2] = lightOnPaint(texel, tap, rays);
      filmBrightness[(y + 2) * 5 + x + 2] = smoothLuminance(texel.rgb);
    }
  }
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) filmTaps[(y + 1) * 3 + x + 1] = despecked(ivec2(x, y), rays);
  }
}

// A tap as this round reads it: the first round's from the film about the middle, the others' from the round before.
vec4 roundTap(ivec2 at, ivec2 offset, int spacing, ivec2 last, float rays) {
  if (spacing == 1) return filmTaps[(offset.y + 1) * 3 + offset.x + 1];
  return smoothTap(clamp(at + offset * spacing, ivec2(0), last), false, rays);
}

// The spread of the means of the 3 by 3 pixels about `at`, each counted as much as its guides are like the
// middle's: a neighbour of other paint or facing differs by what the scene shows there, not by grain.
float neighboursSpread(ivec2 at, ivec2 last, vec4 facing, vec4 paint) {
  float count = 0.0, sum = 0.0, squares = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y), ivec2(0), last);
      const float w =
          exp(-guidesUnlike(texelFetch(smoothFacing, tap, 0), texelFetch(smoothPaint, tap, 0), facing, paint));
      const float l = smoothLuminance(filmTaps[(y + 1) * 3 + x + 1].rgb);
      count += w, sum += w * l, squares += w * l * l;
    }
  }
  const float mean = sum / count;
  return max(squares / count - mean * mean, 0.0);
}

void smoothRound() {
  const ivec2 at = ivec2(gl_FragCoord.xy), last = textureSize(smoothRead, 0) - 1;
  const int spacing = max(int(smoothPass.header[12]), 1);
  const bool firstRound = spacing == 1;
  const float rays = smoothPass.header[13];
  if (firstRound) readFilmAbout(at, last, rays);
  const vec4 middle = roundTap(at, ivec2(0), spacing, last, rays);
  const vec4 facing = texelFetch(smoothFacing, at, 0), paint = texelFetch(smoothPaint, at, 0);
  const float brightness = smoothLuminance(middle.rgb);
  float middleSpread = middle.a;
  if (firstRound) {
    const float own = clamp((rays - 1.0) / 7.0, 0.0, 1.0);
    middleSpread = mix(neighboursSpread(at, last, facing, paint), middleSpread, own);
  }
  // The spread carried from round to round counts the pixels a round evened as if their noise were apart; the
  // blotches left after a few rounds are as wide as the rounds' spacing, so the tolerance widens with it.
  const float widening = sqrt(float(spacing));
  // The narrow rounds have evened the grains into blotches the size of their reach; a tap of the wide rounds far
  // brighter than the middle's own spread allows is a small bright thing (a candle's top, the wall beside its
  // flame), not a grain, however noisy it is. Weighed by the middle's spread alone it stays where it is, whereas each
  // wide round would print it once at each of the taps about it, a grid of dots at the spacing.
  const bool wide = spacing >= 8;
  const float depthTolerance = 0.03 * facing.w * float(spacing) + 1e-3;
  const float taps[2] = float[2](0.5, 0.25);
  vec3 sum = vec3(0.0);
  float weights = 0.0, spread = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y) * spacing, ivec2(0), last);
      const vec4 read = tap == at ? vec4(middle.rgb, middleSpread) : roundTap(at, ivec2(x, y), spacing, last, rays);
      const vec4 f = texelFetch(smoothFacing, tap, 0), p = texelFetch(smoothPaint, tap, 0);
      const float tapSpread = read.a;
      const float tapBrightness = smoothLuminance(read.rgb);
      // In the narrow rounds, alike both ways: a bright grain and its dark neighbour take each other in as much, so
      // no light is lost.
      const float counted = wide ? middleSpread : max(middleSpread, tapSpread);
      const float tolerance = (4.0 * sqrt(counted) + 0.002 + 0.02 * max(brightness, tapBrightness)) * widening;
      const float unlike = guidesUnlike(f, p, facing, paint) + abs(f.w - facing.w) / depthTolerance +
                           abs(tapBrightness - brightness) / tolerance;
      const float w = taps[abs(x)] * taps[abs(y)] * exp(-unlike);
      sum += read.rgb * w;
      spread += tapSpread * w * w;
      weights += w;
    }
  }
  const float total = max(weights, 1e-6);
  vec4 evened = vec4(sum / total, spread / (total * total));
  if (smoothLastRound()) {
    const vec3 share = paintShare(paint);
    const float s = smoothLuminance(share);
    evened = vec4(evened.rgb * share, evened.a * s * s);
  }
  colour = evened;
}
