#version 460
// The curtain as the eye sees it, drawn into its box of the picture at twice the picture's pixels: each particle
// is stood on its framing thing and seen through the painting's camera, as the traced picture sees the room, and
// its depth grows with its distance from the eye so that the nearest fold is the one kept.
layout(std430, set = 0, binding = 0) readonly buffer ClothPositions { vec4 positions[]; } cloth;
layout(std430, set = 0, binding = 1) readonly buffer SeenBox {
  vec4 box;      // the cloth's box in pixels of the picture: left, top, width, height
  vec4 picture;  // the picture's width and height, the nearest distance drawn, the framing thing
} seen;
layout(std430, set = 0, binding = 2) readonly buffer FrameBlock { vec4 rows[88]; } frame;

void main() {
  const int thing = clamp(int(seen.picture.w), 0, 23);
  const vec3 local = cloth.positions[gl_VertexIndex].xyz;
  const vec4 place = frame.rows[15 + thing], turn = frame.rows[63 + thing];
  const vec3 world = place.xyz + vec3(local.x * turn.x - local.z * turn.y, local.y, local.x * turn.y + local.z * turn.x);
  const vec3 eye = frame.rows[0].xyz, forward = normalize(frame.rows[1].xyz - eye);
  const float level = max(length(forward.xz), 1e-6);
  const vec3 right = vec3(-forward.z / level, 0.0, forward.x / level);
  const vec3 up = vec3(-forward.x * forward.y / level, level, -forward.z * forward.y / level);
  const float c = cos(frame.rows[1].w), s = sin(frame.rows[1].w);
  const vec3 d = world - eye;
  const float depth = max(dot(forward, d), 1e-6), halfHeight = frame.rows[0].w;
  const vec2 size = max(seen.picture.xy, vec2(1.0));
  const float aspect = size.x / size.y;
  const vec2 onPicture = vec2(0.5 + dot(c * right + s * up, d) / (2.0 * aspect * halfHeight * depth),
                              0.5 - dot(c * up - s * right, d) / (2.0 * halfHeight * depth));
  const vec2 inBox = (onPicture * size - seen.box.xy) / max(seen.box.zw, vec2(1.0));
  const float nearest = max(seen.picture.z, 1e-4);
  // The graphics' pictures have their first row at the top, where y is 1.
  gl_Position = vec4(inBox.x * 2.0 - 1.0, 1.0 - inBox.y * 2.0, clamp(1.0 - nearest / depth, 0.0, 1.0), 1.0);
}
