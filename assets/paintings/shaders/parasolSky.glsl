// The Parasol's sky as its live rows draw it: the kept cloud field (one density a cell, wrapping across) slid along
// by the drift, stirred by the swirl as the slow swell grows, and thickened while a gust blows through; and two
// kites dancing on the swirl, one flown by the child on the rise. The rise, the woman and the child stand in front
// of all of it. The clouds' row draws it, and so does the woman's veil under its gauze, since each row's draw
// replaces what the picture held where it draws. It needs paintingLive.glsl and parasolFigure.glsl before it.

layout(std430, set = 0, binding = 19) readonly buffer Clouds { float density[]; } clouds;

// The field's density at a point of the picture (x wrapping, y clamped), between its four nearest cells.
float fieldAt(vec2 at) {
  const uvec2 grid = uvec2(liveSize()) * uvec2(120u, 75u) / uvec2(1920u, 1200u);
  if (grid.x < 2u || grid.y < 2u || uint(clouds.density.length()) < grid.x * grid.y) return 0.0;
  const float rows = float(grid.y);
  const vec2 cell = vec2(fract(at.x) * float(grid.x) - 0.5, clamp(at.y * rows - 0.5, 0.0, rows - 1.001));
  const float x0 = floor(cell.x), fx = cell.x - x0;
  const uint a = uint(mod(x0, float(grid.x))), b = (a + 1u) % grid.x, row = uint(cell.y) * grid.x;
  const float fy = fract(cell.y);
  const float d = mix(mix(clouds.density[row + a], clouds.density[row + b], fx),
                      mix(clouds.density[row + grid.x + a], clouds.density[row + grid.x + b], fx), fy);
  return isnan(d) || isinf(d) ? 0.0 : clamp(d, 0.0, 1.0);
}

// Whether the rise or one of the two figures stands in front of the sky along this way.
bool parasolHidden(vec3 eye, vec3 way) {
  if (parasolRiseHit(eye, way) < 1e9) return true;
  for (int thing = 1; thing <= 2; ++thing) {
    const float scale = thingSize(thing).y / 1.626;
    if (frame.rows[15 + thing].w <= 0.0 || scale <= 0.0) continue;
    vec3 normal;
    int part;
    if (parasolFigureHit(eye, way, frame.rows[15 + thing].xyz, frame.rows[63 + thing].xy, scale, thing == 1, normal,
                         part) < 1e9) {
      return true;
    }
  }
  return false;
}

// A kite's centre in the world: its anchor high over the meadow, tugged about by the swirl as the swell grows.
vec3 kiteCentre(int k, float swirl, float swell) {
  const vec3 anchor = k == 0 ? vec3(3.4, 6.2, -14.0) : vec3(-7.5, 9.0, -18.0);
  const float f = float(k) * 1.7;
  return anchor + (0.25 + 1.6 * swell) * vec3(sin(swirl * 1.3 + f), 0.6 * sin(swirl * 2.1 + 1.0 + f), 0.0);
}

// The colour of a kite, its tail of bows or its string at this pixel; alpha 0 where none is.
vec4 kites(float swirl, float swell) {
  const vec3 hand = frame.rows[15 + 2].xyz + vec3(0.1, 0.62 * thingSize(2).y, 0.1);
  const vec3 faces[2] = vec3[2](vec3(0.86, 0.2, 0.14), vec3(0.16, 0.34, 0.7));
  vec4 drawn = vec4(0.0);
  for (int k = 0; k < 2; ++k) {
    const vec3 centre = kiteCentre(k, swirl, swell);
    const vec3 seen = seenAt(centre);
    if (seen.z <= 0.0) continue;
    const float metre = 1.0 / metresAPixel(seen.z), roll = (0.15 + 0.5 * swell) * sin(swirl * 1.7 + float(k) * 2.3);
    const vec2 d = (pictureCoordinate - seen.xy) * liveSize();
    const vec2 local = mat2(cos(roll), sin(roll), -sin(roll), cos(roll)) * d / metre;
    if (abs(local.x) / 0.42 + abs(local.y + 0.15) / 0.6 < 1.0) {
      return vec4(local.x * (local.y + 0.15) > 0.0 ? faces[k] : vec3(0.95, 0.85, 0.35), 1.0);
    }
    // The tail: six bows hanging from the kite's foot, swinging the later the further down.
    const vec3 foot = centre - vec3(0.0, 0.75, 0.0);
    for (int j = 1; j <= 6; ++j) {
      const vec3 bow = foot + vec3(0.35 * sin(swirl * 2.4 - float(j) * 0.8 + float(k)) * (0.3 + swell), -0.42 * float(j),
                                   0.0);
      const vec3 at = seenAt(bow);
      if (at.z > 0.0 && length((pictureCoordinate - at.xy) * liveSize()) < max(0.09 * metre, 0.8)) {
        return vec4(j % 2 == 0 ? faces[k] : vec3(0.95, 0.93, 0.88), 1.0);
      }
    }
    // The string, down to the child's hand for the first and out of the picture for the second.
    const vec3 end = k == 0 ? hand : centre + vec3(-6.0, -9.0, 14.0);
    const vec3 low = seenAt(end);
    // Soft over a drawn pixel (the clouds are drawn on a smaller picture), so that a string thinner than a pixel
    // stays one faint line and not a row of dots.
    const float reach = max(live.info.y, 1.0);
    const float string = low.z > 0.0 ? 0.75 / reach * clamp(1.0 - pixelsToSegment(seen.xy, low.xy) / reach, 0.0, 1.0) : 0.0;
    if (string > drawn.a) drawn = vec4(vec3(0.35, 0.33, 0.3), string);
  }
  return drawn;
}

// The sky's live things at a picture point, drawn with the clouds' values that start at value `first` of the row
// (the clouds' own row, or the woman's copy of them): a kite, its tail or string, over the clouds, their colour
// already times their cover, and that cover; nothing (alpha 0) where the rise or a figure stands in front.
vec4 parasolSky(vec2 at, int first) {
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(at);
  if (parasolHidden(eye, way)) return vec4(0.0);
  const float swell = clamp(liveValue(first + 6), 0.0, 1.0), swirl = liveValue(first + 4);
  const vec4 kite = kites(swirl, swell);
  if (kite.a >= 1.0) return kite;
  const vec2 stir = 0.012 * swell * vec2(sin(swirl + at.y * 9.0), 0.5 * cos(0.7 * swirl + at.x * 7.0));
  const vec2 from = vec2(at.x + liveValue(first + 1) / 1920.0, at.y) + stir;
  float density = fieldAt(from);
  const float gust = liveValue(first + 10) > 0.0 && liveValue(first + 9) < 1.0
                         ? sin(3.1415927 * clamp(liveValue(first + 9), 0.0, 1.0))
                         : 0.0;
  density = clamp(density * (1.0 + 0.45 * gust), 0.0, 1.0);
  // Only the sky holds them: they thin out to nothing as the eye's view comes down to the horizon.
  const float sky = smoothstep(0.0, 0.06, way.y);
  const float cover = smoothstep(0.18, 0.75, density) * 0.9 * sky;
  if (cover < 0.01) return vec4(kite.rgb * kite.a, kite.a);
  // Lit from above: a cloud's lower, thicker side is greyer.
  const float below = fieldAt(from + vec2(0.0, -0.02));
  const vec3 lit = mix(vec3(0.98, 0.97, 0.94), vec3(0.7, 0.73, 0.8), clamp(density - below + 0.3, 0.0, 1.0) * 0.6);
  // A kite's string runs in front of the clouds, which lie far behind it.
  return vec4(kite.rgb * kite.a, kite.a) + vec4(lit * cover, cover) * (1.0 - kite.a);
}
