// Terminal B's light, shared by its trace, its probe and its plate light: the pass's header, a random stream a
// pixel, and the light coming back along a line: the skylights, the shops and the dusk through the glass, bounced
// on by the pale stone; the polished floor and the pool's water turn part of it like a mirror.
#include "terminalScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer TerminalPass { float header[32]; vec4 still; } terminalPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "tracedStream.glsl"

void terminalSeed(uint salt) { tracedSeed(terminalPass.header[1], terminalPass.header[3], salt); }

vec3 terminalRadiance(vec3 origin, vec3 way, int bounces) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  for (int bounce = 0; bounce <= bounces; ++bounce) {
    const Hit hit = terminalTrace(origin, way);
    if (hit.t >= kNoHit) break;
    light += through * hit.light;
    const vec3 at = origin + way * hit.t;
    const float facing = 1.0 - abs(dot(way, hit.normal));
    const float mirror = hit.kind == 6.0 ? 0.05 + 0.95 * pow(facing, 5.0) : hit.kind == 1.0 ? 0.12 + 0.5 * pow(facing, 5.0) : 0.0;
    if (tracedRandom() < mirror) {
      origin = at + hit.normal * 1e-3;
      way = reflect(way, hit.normal);
      continue;
    }
    if (hit.kind == 7.0 || hit.kind == 6.0 || max(max(hit.albedo.r, hit.albedo.g), hit.albedo.b) <= 0.0) break;
    through *= hit.albedo;
    origin = at + hit.normal * 1e-3;
    way = tracedCosineWay(hit.normal);
  }
  return light;
}

vec2 terminalPixelPoint(bool jittered) {
  return tracedPixelPoint(vec2(terminalPass.header[6], terminalPass.header[7]), jittered);
}

float terminalAspect() { return max(terminalPass.header[0], 1e-3); }
