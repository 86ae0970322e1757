#version 460
// The surface lit from above left and a little in front, both of its sides alike, with a soft sheen; parts
// with no normal (the axis tripod) glow in their own colour.
layout(location = 0) in vec3 worldNormal;
layout(location = 1) in vec3 surfaceColour;
layout(location = 2) in vec3 towardEye;
layout(location = 0) out vec4 colour;

const vec3 kLight = vec3(-0.45, 0.75, 0.48);

void main() {
  const float size = length(worldNormal);
  if (size < 1e-5) {
    colour = vec4(surfaceColour, 1.0);
    return;
  }
  vec3 n = worldNormal / size;
  const vec3 v = normalize(towardEye);
  if (dot(n, v) < 0.0) n = -n;
  const vec3 l = normalize(kLight);
  const float diffuse = max(dot(n, l), 0.0);
  const float sheen = pow(max(dot(n, normalize(l + v)), 0.0), 40.0);
  const float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
  colour = vec4(surfaceColour * (0.12 + 0.85 * diffuse) + vec3(0.6 * sheen) + surfaceColour * 0.35 * rim, 1.0);
}
