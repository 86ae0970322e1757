// What the crossing's two frame passes share: the wet ground finished with this frame's rain rings and the
// walkers' shadows, then the figures and the falling rain over it.
vec3 wetGround(Street s, vec2 ground, float clock) {
  const float ring = ripples(ground, clock) * s.puddle;
  const float shine = 0.55 + 0.45 * s.grain;
  return s.colour + s.puddle * s.reflected * shine * (0.7 + 0.6 * ring) + ring * s.puddle * 0.04 * s.light;
}

vec3 finish(vec3 ground, Figure seen, vec2 at, vec3 light, float clock) {
  vec3 colour = mix(ground, seen.colour.rgb, seen.colour.a);
  colour += rainOver(at, light, clock);
  return colour;
}
