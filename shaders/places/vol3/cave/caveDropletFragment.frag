#version 460
// A soft round droplet: paint mist, a paint spot on the wall, or a mote of dust, coloured by its vertex function;
// premultiplied by its opacity, as the blending expects.
layout(location = 0) in vec2 corner;  // -1 to 1 across the droplet
layout(location = 1) in vec4 tint;    // colour and opacity
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(corner, corner);
  if (r2 > 1.0) discard;
  const float alpha = tint.a * (1.0 - r2) * (1.0 - r2);
  colour = vec4(tint.rgb * alpha, alpha);
}
