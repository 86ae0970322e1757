#version 460
// Rain onto the screen: a deep night sky that lightens a little towards the horizon and towards where the
// music's high bands sit, under the canvas of drops and their trails, brought into range with a soft shoulder
// and darkened at the corners.
layout(std430, set = 0, binding = 16) readonly buffer FrameBlock { float words[552]; } frame;
layout(set = 0, binding = 96) uniform texture2D rainCanvas;
layout(set = 0, binding = 160) uniform sampler rainLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 shoulder(vec3 light) { return light / (1.0 + light); }

void main() {
  const float aspect = max(frame.words[6], 1e-3);
  const float low = clamp(frame.words[9], 0.0, 1.0);
  const float high = clamp(frame.words[11], 0.0, 1.0);
  const vec3 light = max(texture(sampler2D(rainCanvas, rainLinear), pictureCoordinate).rgb, vec3(0.0));
  const float horizon = smoothstep(0.2, 1.0, pictureCoordinate.y);
  const vec3 sky = mix(vec3(0.006, 0.008, 0.028), vec3(0.020, 0.030, 0.070), horizon) * (1.0 + 0.8 * low) +
                   vec3(0.010, 0.030, 0.035) * high * (1.0 - horizon);
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(aspect, 1.0);
  const float vignette = 1.0 - 0.4 * smoothstep(0.3, 1.1, length(centred));
  colour = vec4(shoulder((sky + light) * 1.3) * vignette, 1.0);
}
