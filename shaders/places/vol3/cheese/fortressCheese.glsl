// The cheeses' faces: each its own paste, rind and eyes, and the holes the balls leave (the cheddar's dents).

vec3 paste(float number, vec2 p) {
  const int n = int(number + 0.5);
  const float grain = cellNoise(p * 1.3) * 0.5 + cellNoise(p * 5.0) * 0.5;
  if (n == 0) return mix(vec3(0.98, 0.86, 0.45), vec3(1.0, 0.9, 0.55), grain);
  if (n == 1) return mix(vec3(0.95, 0.55, 0.12), vec3(1.0, 0.62, 0.18), grain);
  if (n == 2) return mix(vec3(0.98, 0.94, 0.78), vec3(1.0, 0.97, 0.85), grain);
  if (n == 3) {
    const float vein = smoothstep(0.62, 0.7, cellNoise(p * 0.35 + 3.0) * 0.6 + cellNoise(p * 1.7) * 0.4);
    return mix(mix(vec3(0.96, 0.92, 0.78), vec3(0.9, 0.85, 0.7), grain), vec3(0.25, 0.35, 0.45), vein);
  }
  if (n == 4) {
    const float fleck = cellHash(floor(p * 0.8));
    vec3 base = mix(vec3(0.98, 0.9, 0.62), vec3(1.0, 0.94, 0.7), grain);
    const vec2 inCell = fract(p * 0.8) - 0.5;
    if (length(inCell) < 0.16 && fleck > 0.7) base = fleck > 0.86 ? vec3(0.8, 0.12, 0.08) : vec3(0.2, 0.55, 0.12);
    return base;
  }
  if (n == 5) {
    const float strand = 0.5 + 0.5 * sin(p.x * 1.2 + 4.0 * sin(p.y * 0.3) + cellNoise(p * 0.5) * 3.0);
    return mix(vec3(0.97, 0.95, 0.88), vec3(0.9, 0.88, 0.8), strand * 0.7);
  }
  return mix(vec3(1.0, 0.6, 0.15), vec3(1.0, 0.65, 0.2), grain * 0.3);
}

vec3 rind(float number) {
  const vec3 rinds[7] = vec3[7](vec3(0.85, 0.7, 0.3), vec3(0.55, 0.15, 0.08), vec3(0.97, 0.97, 0.92),
                                vec3(0.55, 0.45, 0.3), vec3(0.85, 0.75, 0.45), vec3(0.92, 0.9, 0.82),
                                vec3(1.0, 0.6, 0.15));
  return rinds[int(number + 0.5) % 7];
}

// The Emmental's own eyes, closed little caves in the paste.
float ownEyes(vec2 p) {
  const vec2 cell = floor(p / 9.0);
  const vec2 centre = (cell + 0.25 + 0.5 * vec2(cellHash(cell), cellHash(cell + 7.1))) * 9.0;
  const float radius = 1.0 + 1.8 * cellHash(cell + 3.3);
  return 1.0 - smoothstep(radius - 0.15, radius, length(p - centre));
}

// The face's colour at face point p (y measured from the face's middle), lit by the evening sun.
vec3 cheeseFace(vec2 p, float time) {
  const float number = block.cheese.w;
  vec3 colour = paste(number, p);
  const vec2 edge = kCheeseHalf - abs(p);
  const float rindBand = 1.0 - smoothstep(0.8, 1.6, min(edge.x, edge.y));
  colour = mix(colour, rind(number), rindBand * (number > 5.5 ? 0.0 : 1.0));
  if (int(number + 0.5) == 0) colour *= 1.0 - 0.55 * ownEyes(p);
  const int holes = min(int(block.head.z + 0.5), 64);
  [[dont_unroll]] for (int i = 0; i < holes; ++i) {
    const vec4 hole = block.holes[i];
    const vec2 d = p - vec2(hole.x, hole.y);
    const float r = length(d);
    if (abs(hole.w - 1.0) < 0.01) {
      // A dent: the paste pressed in, its far side lit and its near side shaded.
      if (r < hole.z) colour *= 0.8 + 0.35 * dot(normalize(d + 1e-4), normalize(vec2(-0.55, 0.2))) * (r / hole.z);
      continue;
    }
    const float opened = hole.w > 1.5 ? smoothstep(hole.w - 2.0, hole.w - 1.75, time) : 1.0;
    const float radius = hole.z * opened;
    if (r < radius) {
      const float depth = r / max(radius, 1e-3);
      colour = mix(vec3(0.08, 0.05, 0.02), paste(number, p) * 0.55, depth * depth);
    } else if (hole.w > 1.5 && r < radius * 1.3) {
      const float scorch = (1.0 - (r - radius) / (0.3 * radius)) * exp(-(time - hole.w + 2.0) * 0.3);
      colour *= 1.0 - 0.6 * clamp(scorch, 0.0, 1.0);
    }
  }
  return colour * (0.75 + 0.35 * max(dot(vec3(0.0, 0.0, -1.0), kToSun), 0.0));
}
