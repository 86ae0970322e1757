#version 460
// A plate, white glaze with a blue rim and a painted band whose pattern follows its variety, turning as it flies;
// or a shard of one, a jagged triangle of the same glaze. Drawn without blending, so what is outside is dropped.
#extension GL_GOOGLE_include_directive : require
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 look;
layout(location = 0) out vec4 colour;

void main() {
  if (look.z < 0.5) discard;  // faded shards leave no outline: the pass has no blending
  const float spin = look.w;
  const vec2 p = mat2(cos(spin), sin(spin), -sin(spin), cos(spin)) * corner;
  const vec3 glaze = vec3(0.95, 0.93, 0.88);
  const vec3 blue = vec3(0.12, 0.3, 0.7);
  if (look.y > 0.5) {
    if (p.y < -0.6 || p.y > 1.4 - 2.0 * abs(p.x) * (1.2 + 0.4 * sin(look.y * 3.0))) discard;
    colour = vec4(mix(glaze, blue, step(0.55, fract(look.y * 0.37))) * (0.7 + 0.3 * p.y), 1.0);
    return;
  }
  // Seen tilted: a flattened disc.
  const vec2 q = vec2(p.x, p.y * 1.6);
  const float r = length(q);
  if (r > 1.0) discard;
  vec3 paint = glaze;
  if (r > 0.82) paint = blue;
  else if (r > 0.55 && r < 0.68) {
    const float petals = 5.0 + mod(look.x, 4.0);
    paint = mix(glaze, blue, step(0.0, sin(atan(q.y, q.x) * petals)));
  }
  colour = vec4(paint * (0.75 + 0.25 * q.y + 0.1), 1.0);
}
