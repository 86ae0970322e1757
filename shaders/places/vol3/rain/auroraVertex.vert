#version 460
// One drop of Rain a quad of six corners round its centre. Heights run from -1 at the bottom of the picture to
// +1 at the top and widths from -aspect to +aspect. The quad reaches just past where the drop's head fades out:
// a swollen drop covers much of the picture, and every pixel of its quad is blended.
struct AuroraInstance {
  vec2 position;
  float size;
  float brightness;
  vec3 colour;
  float unused;
};
layout(std430, set = 0, binding = 0) readonly buffer FrameBlock { float words[552]; } frame;
layout(std430, set = 0, binding = 2) readonly buffer Drops { AuroraInstance drops[]; } rain;
// Across the quad in units of the drop's size, (0, 0) at its centre.
layout(location = 0) out vec2 dropOffset;
layout(location = 1) flat out vec3 dropColour;

const float kReach = 1.3;  // the quad's half side, in drop sizes

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                  vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
  const AuroraInstance drop = rain.drops[gl_InstanceIndex];
  const float aspect = max(frame.words[6], 1e-3);
  const vec2 offset = corners[gl_VertexIndex % 6] * kReach;
  const vec2 point = drop.position + offset * drop.size;
  gl_Position = vec4(point.x / aspect, point.y, 0.0, 1.0);
  dropOffset = offset;
  dropColour = drop.colour * drop.brightness;
}
