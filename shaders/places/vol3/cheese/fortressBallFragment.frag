#version 460
// A billiard ball: a shiny sphere in its number's colour (striped from 9 up) with the number in a white spot,
// hidden where the scenery stands nearer than it.
#extension GL_GOOGLE_include_directive : require
#define FORTRESS_BLOCK_BINDING 16
#include "fortress.glsl"
#include "fortressBlock.glsl"
layout(set = 0, binding = 97) uniform texture2D distances;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 ball;
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(corner, corner);
  if (r2 > 1.0) discard;
  const vec2 picture = gl_FragCoord.xy / vec2(block.head.w, block.head.w / block.head.x);
  if (texture(sampler2D(distances, linearClamp), picture).r < ball.z - 1.0) discard;
  const vec3 n = vec3(corner.x, corner.y, -sqrt(1.0 - r2));
  // The sun seen from the eye: to the left, a little up, behind the eye.
  const vec3 light = normalize(vec3(-0.55, 0.4, -0.75));
  const float number = ball.x;
  // The spot with the number turns with the ball.
  const vec2 spotAt = vec2(sin(ball.y) * 0.45, 0.15 * cos(ball.y * 0.7));
  vec3 paint = billiardColour(number);
  if (number >= 8.5 && abs(corner.y - 0.1 * sin(ball.y)) > 0.42) paint = vec3(0.95, 0.93, 0.88);
  const vec2 inSpot = (corner - spotAt) / 0.34;
  if (length(inSpot) < 1.0) {
    paint = vec3(0.96, 0.95, 0.9);
    const int n = int(number + 0.5);
    const vec2 q = inSpot * vec2(1.0, -1.0);
    const float ink = n >= 10 ? max(digit(n / 10, (q + vec2(0.32, 0.0)) * 1.6), digit(n % 10, (q - vec2(0.32, 0.0)) * 1.6))
                              : digit(n, q * 1.4);
    paint = mix(paint, vec3(0.05), ink);
  }
  const float diffuse = max(dot(n, light), 0.0);
  const float shine = pow(max(dot(reflect(vec3(0.0, 0.0, 1.0), n), light), 0.0), 40.0);
  colour = vec4(paint * (0.3 + 0.85 * diffuse) + vec3(1.0, 0.9, 0.8) * shine * 0.8, 1.0);
}
