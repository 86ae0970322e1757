#version 460
// Terminal B on screen: the live frame, drawn at a share of the picture's sides, scaled up to the whole screen
// and sharpened a little by as much as it was scaled.
layout(std430, set = 0, binding = 16) readonly buffer TerminalCopy { vec2 size; } frameSize;
layout(set = 0, binding = 96) uniform texture2D liveFrame;
layout(set = 0, binding = 160) uniform sampler terminalLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
vec3 at(vec2 offset) { return texture(sampler2D(liveFrame, terminalLinear), pictureCoordinate + offset / frameSize.size).rgb; }
void main() {
  const float scaled = clamp(1.0 / max(fwidth(pictureCoordinate.x) * frameSize.size.x, 1e-3) - 1.0, 0.0, 1.0);
  const vec3 middle = at(vec2(0.0));
  const vec3 around = (at(vec2(1, 0)) + at(vec2(-1, 0)) + at(vec2(0, 1)) + at(vec2(0, -1))) * 0.25;
  colour = vec4(max(middle + (middle - around) * 0.3 * scaled, vec3(0.0)), 1.0);
}
