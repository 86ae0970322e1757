#version 460
// A stroke of spring steel: the stick's centre line bent by its three flexes (the middle bowing, each end curling
// on its own), lit soft and bright at its core and fading over its half width, with ends that taper, added to the
// canvas. A smeared stroke is wider and fainter, so that its echoes blur into a ribbon. Its strongest channel
// goes to alpha, where the canvas keeps how much of its light was drawn this frame.
layout(location = 0) in vec2 across;
layout(location = 1) flat in vec4 strokeShape;
layout(location = 2) flat in vec3 strokeColour;
layout(location = 3) flat in float strokeLength;
layout(location = 0) out vec4 colour;
void main() {
  const float s = across.x;
  const float east = max(s, 0.0);
  const float west = max(-s, 0.0);
  const float centre = strokeShape.x * (1.0 - s * s) + strokeShape.y * east * east * east +
                       strokeShape.z * west * west * west;
  const float distanceOff = abs(across.y - centre) / max(strokeShape.w, 1e-4);
  const float core = exp(-3.0 * distanceOff * distanceOff);
  const float ends = 1.0 - smoothstep(0.9, 1.08, abs(s));
  const float strength = core * ends;
  if (strength < 0.002) discard;
  const vec3 light = strokeColour * (0.5 * strength);
  colour = vec4(light, max(max(light.r, light.g), light.b));
}
