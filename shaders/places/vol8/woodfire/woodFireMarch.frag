#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// The flames: the eye's ray is marched through the gas box, stopping at the room's surface, gathering the light
// of the burning gas (coloured by the table from how hot it burns, broken into finer tongues by the detail
// noise, and tinted near the cones by the colours they have taken) and losing some of it to the smoke in front.
// Colour is the light gathered; alpha is how much the smoke hides what lies behind.
#include "woodFireView.glsl"
layout(std430, set = 0, binding = 17) readonly buffer View { WoodFireViewBlock view; };
layout(std430, set = 0, binding = 18) readonly buffer Scene { vec4 rows[142]; } scene;
layout(set = 0, binding = 96) uniform texture3D gasNow;
layout(set = 0, binding = 97) uniform texture2D table;
layout(set = 0, binding = 98) uniform texture3D detail;
layout(set = 0, binding = 99) uniform texture2D roomSecond;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(set = 0, binding = 165) uniform sampler linearRepeat;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 flameColour(float hot) { return textureLod(sampler2D(table, linearClamp), vec2(hot, 0.25), 0.0).rgb; }

// How much the cones colour the flame at a point, and the colour they give.
vec4 coneTint(vec3 p) {
  vec4 tint = vec4(0.0);
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    const vec4 place = scene.rows[2 * i], shown = scene.rows[2 * i + 1];
    const vec3 d = p - coneMiddle(place, i);
    const float near = exp(-dot(d, d) / (place.w * place.w * 0.55));
    tint += vec4(shown.rgb * near, near);
  }
  return tint;
}

// The flames thin out towards the box's lid and its sides, ragged with the broad detail noise (`ragged`, about
// -0.5..0.5), so what burns high in the box or against its walls fades into the dark in uneven tongues instead of
// stopping at a flat top or a straight side.
float edgeFade(vec3 p, float ragged) {
  const vec3 low = view.boxLow, high = view.boxHigh;
  const float shift = 0.08 * ragged;
  const float sides = smoothstep(0.0, 0.09, min(p.x - low.x, high.x - p.x) + shift) *
                      smoothstep(0.0, 0.06, min(p.z - low.z, high.z - p.z));
  const float top = smoothstep(high.y - 0.02, high.y - 0.24, p.y - 2.0 * shift);
  return sides * top * top;
}

void main() {
  const vec3 ray = viewRay(view, pictureCoordinate);
  const float room = textureLod(sampler2D(roomSecond, linearClamp), pictureCoordinate, 0.0).w;
  const vec2 span = boxCrossing(view.eye, ray, view.boxLow, view.boxHigh);
  const float end = min(span.y, room);
  if (!(span.x < end) || view.fade <= 0.0) {
    colour = vec4(0.0);
    return;
  }
  const float step = view.marchStep;
  const float jitter = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233)) + view.stepNumber * 0.618) * 43758.5453);
  const vec3 extent = view.boxHigh - view.boxLow;
  const int most = int(min(view.marchSteps, ceil((end - span.x) / step)));
  vec3 light = vec3(0.0);
  float clear = 1.0;
  [[dont_unroll]] for (int i = 0; i < most; ++i) {
    const float t = span.x + (float(i) + jitter) * step;
    if (t > end) break;
    const vec3 p = view.eye + ray * t;
    const vec4 g = textureLod(sampler3D(gasNow, linearClamp), (p - view.boxLow) / extent, 0.0);
    // Most of the box holds no flame and gas too cool to glow: only the smoke is counted there.
    if (g.w > 0.002 || g.x > 0.6) {
      const vec4 fine = textureLod(sampler3D(detail, linearRepeat),
                                   p * vec3(2.2, 1.3, 2.2) - vec3(0.0, view.fireTime * 2.6, 0.0), 0.0);
      // Tongues with dark gaps between them: the finer noise cuts the flame, not just brightens it.
      const float tongues = 2.1 * smoothstep(0.22, 0.72, fine.g * (0.6 + 0.8 * fine.b));
      const float flame = max(g.w, 0.0) * tongues * edgeFade(p, fine.r - 0.5);
      const float hot = clamp(0.1 * g.x + 0.22 * flame, 0.0, 1.0);
      vec3 glow = flameColour(hot) * (flame * 1.6 + 0.05 * max(g.x - 0.6, 0.0));
      const vec4 tint = coneTint(p);
      glow = mix(glow, tint.rgb / max(tint.a, 1e-3) * dot(glow, vec3(0.45, 0.45, 0.1)) * 2.4, min(0.85, tint.a * 1.4));
      light += clear * glow * (step / 0.012);
    }
    clear *= exp(-max(g.y, 0.0) * view.smokeShade * step * 14.0);
    if (clear < 0.02) break;
  }
  colour = vec4(light * view.exposure * view.fade, (1.0 - clear) * view.fade);
}
