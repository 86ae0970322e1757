#version 460
// A rounded stroke of the dancer: a tube lit from the upper left with a soft sheen, outlined by a thin dark ink
// line so that a near limb stands out against the body behind it; the edge is smoothed over one pixel. The
// colour is premultiplied by its cover.
layout(location = 0) flat in vec4 ends;
layout(location = 1) flat in vec2 radii;
layout(location = 2) flat in vec4 tint;
layout(location = 0) out vec4 colour;

const vec3 kLight = vec3(-0.45, 0.62, 0.64);

void main() {
  const vec2 p = gl_FragCoord.xy;
  const vec2 a = ends.xy;
  const vec2 along = ends.zw - a;
  const float length2 = dot(along, along);
  const float h = length2 > 0.0 ? clamp(dot(p - a, along) / length2, 0.0, 1.0) : 0.0;
  const float radius = mix(radii.x, radii.y, h);
  const vec2 offset = p - (a + h * along);
  const float distance = length(offset) - radius;
  const float cover = clamp(0.5 - distance, 0.0, 1.0);
  if (cover <= 0.0) discard;
  // The tube's normal: across the stroke in the picture (y down there), out of it at the middle.
  const vec2 across = offset / max(radius, 0.5);
  const vec3 normal = vec3(across.x, -across.y, sqrt(max(1.0 - dot(across, across), 0.0)));
  const float light = max(dot(normal, kLight), 0.0);
  const float sheen = pow(max(dot(reflect(-kLight, normal), vec3(0.0, 0.0, 1.0)), 0.0), 24.0);
  const vec3 body = tint.rgb * (0.38 + 0.72 * light) + vec3(0.55) * sheen;
  const float inkWidth = clamp(radius * 0.22, 0.8, 2.2);
  const float ink = smoothstep(-inkWidth - 0.8, -inkWidth + 0.4, distance);
  const vec3 shaded = mix(body, tint.rgb * 0.08, ink);
  colour = vec4(shaded * cover * tint.a, cover * tint.a);
}
