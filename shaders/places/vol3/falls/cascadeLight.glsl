// The light the Falls' surfaces share: a warm low sun, a cool sky fill, fog towards the horizon, and the spray
// that hangs over the foot of the falls.

vec3 cascadeLit(vec3 albedo, vec3 normal, vec3 position, CascadeBlock block) {
  const vec3 sun = normalize(block.sun);
  const float direct = max(dot(normal, sun), 0.0);
  const float fill = 0.5 + 0.5 * normal.y;
  // The last light from the horizon behind the viewer, so the faces that look out are not black.
  const float front = max(dot(normal, normalize(vec3(0.3, 0.35, 1.0))), 0.0);
  return albedo * (vec3(1.0, 0.62, 0.36) * direct * 1.3 + vec3(0.07, 0.09, 0.16) * fill +
                   vec3(0.20, 0.15, 0.14) * front);
}

// How thick the spray is at a point: a cloud of fine drops thrown up where the sheet breaks on the floor,
// thickest at the bend, thinning as it rises and drifts out over the run, billowing upwards with the water's
// time, and thrown higher while a hit holds the lip up. There is none until the first water has come down.
float cascadeSprayDensity(vec3 p, CascadeBlock block) {
  const float poured = float(block.aliveRanks) / float(max(block.ranks, 1u)) * block.life;
  const float fall = sqrt(2.0 * max(block.lipY - block.turn, 0.0) / max(block.gravity, 0.01));
  const float landed = smoothstep(fall, fall + 1.0, poured);
  if (landed <= 0.0) return 0.0;
  const float hit = clamp((block.lipY - block.height) / 0.9, 0.0, 1.0);
  const float tall = 1.8 + 0.15 * block.height + 1.5 * hit;
  const vec3 d = (p - vec3(0.0, 0.0, block.bendEndZ - 0.3)) / vec3(block.halfWidth + 0.7, tall, 2.4);
  // Eased to nothing rather than cut, so the cloud has no edge.
  const float body = max(exp(-2.2 * dot(d, d)) - 0.02, 0.0);
  if (body <= 0.0) return 0.0;
  const vec2 q = vec2(p.x * 0.8 + p.z * 0.3, p.y * 0.7 - block.time * 0.9);
  const float billow = 0.6 * cascadeNoise(q) + 0.4 * cascadeNoise(q * 2.3 + vec2(5.2, block.time * 0.7));
  return body * smoothstep(0.2, 0.75, billow) * (0.8 + 0.6 * hit) * landed;
}

// The spray between `from` and `to`: how much of what lies behind it it hides (0 to 1) and the light it adds,
// marched in twelve steps through the box the spray can fill.
vec4 cascadeSpray(vec3 from, vec3 to, CascadeBlock block) {
  const vec3 low = vec3(-(block.halfWidth + 3.0), -0.1, block.bendEndZ - 4.5);
  const vec3 high = vec3(block.halfWidth + 3.0, 4.5 + 0.25 * block.height, block.bendEndZ + 4.5);
  const vec3 ray = to - from;
  const vec3 inverse = 1.0 / (ray + vec3(equal(ray, vec3(0.0))) * 1e-6);
  const vec3 t0 = (low - from) * inverse, t1 = (high - from) * inverse;
  const float enter = max(max(max(min(t0.x, t1.x), min(t0.y, t1.y)), min(t0.z, t1.z)), 0.0);
  const float leave = min(min(min(max(t0.x, t1.x), max(t0.y, t1.y)), max(t0.z, t1.z)), 1.0);
  if (leave <= enter) return vec4(0.0);
  const float length_ = length(ray) * (leave - enter);
  const float start = cascadeHash(to.xz * 13.1 + to.y * 7.3);
  float depth = 0.0;
  for (int i = 0; i < 12; ++i) {
    const float t = mix(enter, leave, (float(i) + start) / 12.0);
    depth += cascadeSprayDensity(from + ray * t, block);
  }
  depth *= length_ / 12.0 * 1.5;
  const float hidden = 1.0 - exp(-depth);
  // Fine drops scatter the low sun forwards: the spray glows warm when seen against it, pale grey otherwise.
  const vec3 look = normalize(ray);
  const float towardsSun = pow(max(dot(look, normalize(block.sun)), 0.0), 3.0);
  const vec3 light = vec3(0.42, 0.44, 0.48) + vec3(0.9, 0.55, 0.3) * towardsSun;
  return vec4(light * hidden, hidden);
}

vec3 cascadeFogged(vec3 lit, vec3 position, CascadeBlock block) {
  const vec3 toPoint = position - block.eye;
  const float distance = length(toPoint);
  const float fog = 1.0 - exp(-distance * block.fog);
  const vec4 spray = cascadeSpray(block.eye, position, block);
  return mix(lit * (1.0 - spray.a) + spray.rgb, cascadeSky(toPoint / max(distance, 1e-4), block), fog);
}
