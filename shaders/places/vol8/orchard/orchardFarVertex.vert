#version 460
// One triangle over the whole picture on the far plane, so the sky and the ground are drawn only where nothing
// nearer was; it hands on the picture's corner in clip units to find each pixel's ray.
layout(location = 0) out vec2 clip;

void main() {
  const vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
  clip = corner * 2.0 - 1.0;
  gl_Position = vec4(clip, 1.0, 1.0);
}
