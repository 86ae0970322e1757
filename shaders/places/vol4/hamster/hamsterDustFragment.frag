#version 460
// A mote catching the light: a soft disc, fainter the larger its blur, its light added to what lies behind.
layout(std430, set = 0, binding = 16) readonly buffer Dust { vec4 header[2]; vec4 motes[40]; } dust;
layout(location = 0) in vec2 inMote;
layout(location = 1) flat in float brightness;
layout(location = 0) out vec4 colour;

void main() {
  const float r = length(inMote) * 1.5;
  const float disc = 1.0 - smoothstep(0.6, 1.0, r);
  const vec3 tint = vec3(dust.header[0].zw, dust.header[1].x);
  const float glow = disc * min(brightness * 0.5, 0.7);
  // No coverage: the premultiplied blend then adds the mote's light.
  colour = vec4(vec3(1.0, 0.88, 0.68) * tint * glow, 0.0);
}
