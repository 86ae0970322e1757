// Out in the snow, for the winter paintings: snowy ground, spruces of stacked cones with snow on their tiers, and
// the evening sky seen where the eye meets nothing. Include after shapeDistances.glsl.

// A spruce of three stacked cones standing at `foot`, `height` tall and `radius` wide at its lowest tier.
bool snowSpruce(vec3 origin, vec3 way, vec3 foot, float height, float radius, inout DioramaHit hit) {
  float enter, leave;
  if (!shapeSpan(origin, way, foot - vec3(radius, 0.0, radius), foot + vec3(radius, height, radius), enter, leave)) return false;
  if (enter >= hit.t) return false;
  DioramaHit tree = dioramaMiss();
  tree.t = hit.t;
  bool met = shapeCylinder(origin, way, foot + vec3(0.0, 0.1 * height, 0.0), 1, 0.04 * radius + 0.04, 0.1 * height, tree);
  if (met) shapePaint(tree, vec3(0.16, 0.1, 0.06));
  for (int k = 0; k < 4; ++k) {
    const float low = height * (0.12 + 0.22 * float(k)), r = radius * (1.0 - 0.22 * float(k));
    if (shapeCone(origin, way, foot + vec3(0.0, low, 0.0), r, height * (0.42 - 0.03 * float(k)) + (k == 3 ? height * 0.1 : 0.0), tree)) {
      met = true;
      const vec3 at = origin + way * tree.t;
      const float snow = smoothstep(0.45, 0.75, shapeNoise(at * 3.0) + 0.3 * (at.y - foot.y - low) / height);
      const float boughs = 0.7 + 0.3 * shapeNoise(at * 9.0);
      shapePaint(tree, mix(vec3(0.03, 0.09, 0.05) * boughs, vec3(0.8, 0.83, 0.88), snow));
    }
  }
  if (met) hit = tree;
  return met;
}

// Snowy ground at height `level`, softly drifted.
bool snowGround(vec3 origin, vec3 way, float level, inout DioramaHit hit) {
  if (way.y >= -1e-6) return false;
  const float t = (level - origin.y) / way.y;
  if (t <= 1e-4 || t >= hit.t) return false;
  const vec3 at = origin + way * t;
  const float e = 0.3;
  const float h = shapeNoise(at * 0.4), hx = shapeNoise((at + vec3(e, 0.0, 0.0)) * 0.4), hz = shapeNoise((at + vec3(0.0, 0.0, e)) * 0.4);
  hit = dioramaSurface(t, normalize(vec3(-(hx - h) * 0.5, 1.0, -(hz - h) * 0.5)), vec3(0.86, 0.88, 0.93) * (0.94 + 0.06 * shapeNoise(at * 7.0)));
  return true;
}

// The sky at the blue hour and after: deep blue overhead, paler towards a glow low in the west, a few stars.
vec3 eveningSky(vec3 way, vec3 low, vec3 high, float stars) {
  const float up = clamp(way.y, 0.0, 1.0);
  vec3 sky = mix(low, high, pow(up, 0.45));
  const vec3 cell = floor(way * 260.0);
  const float twinkle = float(dioramaHash(uint(cell.x + 300.0) * 73856093u ^ uint(cell.y + 300.0) * 19349663u ^ uint(cell.z + 300.0) * 83492791u) >> 8) / 16777216.0;
  if (twinkle > 0.997 && up > 0.12) sky += vec3(0.8, 0.85, 1.0) * stars * (twinkle - 0.997) * 300.0;
  return sky;
}

// The sky as the eye sees it: a surface of no colour that gives off the sky's light in the far light's block.
DioramaHit skySeen(vec3 way, vec3 light, bool bulbs) {
  if (!bulbs) return dioramaMiss();
  DioramaHit sky = dioramaSurface(9e8, -way, vec3(0.0));
  sky.emission = shapeSkyGlow(bulbs, light);
  return sky;
}
