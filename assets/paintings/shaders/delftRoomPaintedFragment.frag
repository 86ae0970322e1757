#version 460
#extension GL_GOOGLE_include_directive : require
// The picture on the Delft room's wall: a town seen across still water, its roofs and towers dark against a
// pale, cloud-heavy sky and mirrored below.
#include "paintingPainted.glsl"

float roofline(float x) {
  const float cell = floor(x * 14.0), inCell = fract(x * 14.0);
  const float high = 0.06 + 0.05 * fract(sin(cell * 12.9898) * 43758.547);
  const float gable = high + 0.03 * (1.0 - abs(inCell - 0.5) * 2.0);
  const float tower = step(0.93, fract(sin(cell * 78.233) * 43758.547)) * step(abs(inCell - 0.5), 0.12) * 0.16;
  return gable + tower;
}

vec3 paintedCanvas(vec2 at, float aspect, float turn) {
  const float water = 0.68;
  const float up = water - at.y;
  vec3 sky = mix(vec3(0.78, 0.8, 0.78), vec3(0.46, 0.55, 0.64), smoothstep(0.5, 0.0, at.y));
  sky = mix(sky, vec3(0.9, 0.88, 0.8), 0.4 * smoothstep(0.3, 0.8, sin(at.x * aspect * 9.0 + at.y * 7.0 + turn) * 0.5 + 0.5));
  const vec3 town = mix(vec3(0.28, 0.22, 0.18), vec3(0.5, 0.32, 0.22), step(0.5, fract(at.x * 14.0 + 0.3)));
  vec3 c = sky;
  if (up > 0.0 && up < roofline(at.x)) c = town * (0.7 + 0.3 * smoothstep(0.0, 0.05, up));
  if (up <= 0.0) {
    const float mirrored = -up;
    const vec3 reflected = mirrored < roofline(at.x) ? town * 0.7 : sky * 0.8;
    c = mix(reflected, vec3(0.3, 0.36, 0.38), 0.35 + 0.1 * sin(at.y * 240.0));
  }
  const vec2 edge = min(at, 1.0 - at);
  return c * vec3(1.0, 0.95, 0.84) * (0.72 + 0.28 * smoothstep(0.0, 0.1, min(edge.x, edge.y)));
}

void main() { paintedPass(); }
